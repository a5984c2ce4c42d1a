// What the payments, the ticket query and the purchase reports add to a
// build: their menu items.
#pragma once

#include "shell/windows/program.h"

namespace payments {

void register_windows(shell::Program& program);

}  // namespace payments
