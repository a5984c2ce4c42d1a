// The station program of the older build: the same windows, with the older
// variants (older_build/) for the data files of the older schema.
#include "apps/station/subsystems.h"
#include "older_build/variants.h"
#include "shell/windows/program.h"

int main(int argc, char** argv) {
  shell::Program program;
  program.variants = older_build::variants();
  station_program::register_every_subsystem(program);
  return shell::run_program(argc, argv, program);
}
