/*
 * Ends a run of the station, with or without asking first. Both functions test stopped before
 * anything else, and it is set before the work begins, so a call that arrives meanwhile neither
 * asks again nor repeats the sequence.
 */
#include "shell/windows/lifecycle.h"

#include "platform/ui/dialogs.h"
#include "shell/maintenance.h"
#include "shell/windows/station.h"

namespace shell {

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
  station.stopped = true;
  station.database.close_all_recordsets();
  station.database.close();
  // Comes after the close, so the backup is not taken while the station's connection has the file
  // open.
  rotate_auto_backups(station.program_folder);
  if (station.end_program) station.end_program();
}

}  // namespace shell
