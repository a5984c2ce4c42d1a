// The station program: the newer build.
#include "formulas/windows/registration.h"
#include "outbound/windows/registration.h"
#include "payments/windows/registration.h"
#include "shell/windows/program.h"
#include "tickets/windows/registration.h"

int main(int argc, char** argv) {
  shell::Program program;
  shell::register_windows(program);
  formulas::register_windows(program);
  tickets::register_windows(program);
  payments::register_windows(program);
  outbound::register_windows(program);
  return shell::run_program(argc, argv, program);
}
