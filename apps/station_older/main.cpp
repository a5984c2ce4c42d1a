// The station program of the older build: the same windows, with the older
// variants (older_build/) for the data files of the older schema.
#include "formulas/windows/registration.h"
#include "older_build/variants.h"
#include "outbound/windows/registration.h"
#include "payments/windows/registration.h"
#include "shell/windows/program.h"
#include "tickets/windows/registration.h"

int main(int argc, char** argv) {
  shell::Program program;
  program.variants = older_build::variants();
  shell::register_windows(program);
  formulas::register_windows(program);
  tickets::register_windows(program);
  payments::register_windows(program);
  outbound::register_windows(program);
  return shell::run_program(argc, argv, program);
}
