// Every subsystem's menu items and settings pages: what both station
// programs (the newer and the older build) register, and what the assembly
// test checks.
#pragma once

#include "formulas/windows/registration.h"
#include "outbound/windows/registration.h"
#include "payments/windows/registration.h"
#include "shell/windows/program.h"
#include "tickets/windows/registration.h"

namespace station_program {

inline void register_every_subsystem(shell::Program& program) {
  shell::register_windows(program);
  formulas::register_windows(program);
  tickets::register_windows(program);
  payments::register_windows(program);
  outbound::register_windows(program);
}

}  // namespace station_program
