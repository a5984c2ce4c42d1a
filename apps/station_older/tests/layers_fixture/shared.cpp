// Returns the constant 0, independent of any state or input.
int shared() { return 0; }
