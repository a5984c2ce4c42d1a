// What the outbound sales add to a build: the menu items of 销售出库.
#pragma once

#include "shell/windows/program.h"

namespace outbound {

void register_windows(shell::Program& program);

}  // namespace outbound
