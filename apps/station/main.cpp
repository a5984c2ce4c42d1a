// The station program: the newer build.
#include "apps/station/subsystems.h"
#include "shell/windows/program.h"

int main(int argc, char** argv) {
  shell::Program program;
  station_program::register_every_subsystem(program);
  return shell::run_program(argc, argv, program);
}
