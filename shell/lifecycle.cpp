/*
 * Ends a run by confirming the exit, closing the database and then copying its file into numbered
 * backup slots, with the station's stopped flag keeping a second request from asking or closing
 * again.
 */
#include "shell/lifecycle.h"

#include <filesystem>
#include <system_error>

#include "platform/ui/dialogs.h"
#include "shell/station.h"

namespace shell {

namespace fs = std::filesystem;

bool confirm_and_exit(Station& station, QWidget* parent) {
  if (station.stopped) return true;
  const int answer =
      station.dialogs().message_box("确认退出吗？", "", ui::Buttons::YesNo, ui::Icon::Question, parent);
  if (answer == ui::kNo) return false;
  stop_station(station);
  return true;
}

void stop_station(Station& station) {
  if (station.stopped) return;
  // Set before the work below, so a nested call made during these steps returns at once.
  station.stopped = true;
  station.database.close_all_recordsets();
  station.database.close();
  // Copies the file by path, so it has to come after the connection is closed.
  rotate_auto_backups(station.program_folder);
  if (station.end_program) station.end_program();
}

void rotate_auto_backups(const std::string& program_folder) {
  const fs::path folder(program_folder);
  const fs::path data_file = folder / "sgdat.dat";
  const std::string stem = (folder / "back" / "autoBack").string();
  const auto slot = [&stem](int n) { return fs::path(stem + std::to_string(n)); };
  std::error_code ignored;

  for (int n = 1; n <= 10; ++n) {
    if (!fs::exists(slot(n), ignored)) {
      fs::copy_file(data_file, slot(n), fs::copy_options::overwrite_existing, ignored);
      return;
    }
  }
  // Ascending order matters: 1 goes to 0, then 2 into the freed 1, up to 10 into 9. Descending, 10
  // would replace copy 9.
  for (int j = 1; j <= 10; ++j) fs::rename(slot(j), slot(j - 1), ignored);
  fs::copy_file(data_file, slot(10), fs::copy_options::overwrite_existing, ignored);
  fs::remove(slot(0), ignored);
}

}  // namespace shell
