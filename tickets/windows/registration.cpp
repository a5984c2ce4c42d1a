#include "tickets/windows/registration.h"

namespace tickets {

// The ticket windows are wired in here as they are built; the ticket print
// opens from the saves, not from the menu.
void register_windows(shell::Program&) {}

}  // namespace tickets
