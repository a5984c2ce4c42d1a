// Returns the constant 1, independent of any state or input.
int older_variant() { return 1; }
