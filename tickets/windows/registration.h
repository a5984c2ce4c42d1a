// What the purchase tickets add to a build: their menu items and settings
// pages.
#pragma once

#include "shell/windows/program.h"

namespace tickets {

void register_windows(shell::Program& program);

}  // namespace tickets
