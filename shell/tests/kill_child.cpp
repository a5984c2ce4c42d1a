// The child of the kill test: runs one file step of the station on a
// program folder, as the station runs it, and is killed somewhere in it.
//
//   station_kill_child <step> <program folder> [argument]
//
// Steps: backup (the maintenance backup into back/sg.dat), rotate (the
// rolling backup at exit), restore <source> (the maintenance restore),
// compact (the compaction after a clearing), ini <value> (a setting written
// to config.ini). Before the step it writes one byte to its standard output,
// so the parent knows the step starts now. Exit code 0: the step succeeded.
#include <unistd.h>

#include <string>

#include "platform/db/compact.h"
#include "platform/ini/ini.h"
#include "shell/datafile.h"
#include "shell/maintenance.h"

namespace {

constexpr const char* kPassword = "kqm3857";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string step = argv[1];
  const std::string folder = argv[2];
  const std::string argument = argc > 3 ? argv[3] : "";
  const std::string data_file = folder + "/sgdat.dat";
  shell::datafile::install_station_views();

  if (::write(STDOUT_FILENO, "!", 1) != 1) return 2;
  bool ok = false;
  if (step == "backup") {
    ok = shell::copy_data_file(data_file, folder + "/back/sg.dat");
  } else if (step == "rotate") {
    shell::rotate_auto_backups(folder);
    ok = true;
  } else if (step == "restore") {
    ok = shell::restore_data_file_from(argument, data_file, kPassword);
  } else if (step == "compact") {
    ok = db::compact_database_file(data_file, kPassword, true) == db::kCompactDone;
  } else if (step == "ini") {
    ok = ini::write_key(folder + "/config.ini", "电子秤", "端口", argument);
  } else {
    return 2;
  }
  return ok ? 0 : 1;
}
