// What the payments add to a build: the menu item 付款记账.
#pragma once

#include "shell/windows/program.h"

namespace payments {

void register_windows(shell::Program& program);

}  // namespace payments
