/*
 * Guards both ends of a run: the start goes on only if the folder lock is held, and the stop
 * passes through one sequence that the station's stopped flag keeps from running twice.
 */
#include "shell/windows/lifecycle.h"

#include "platform/ui/dialogs.h"
#include "shell/maintenance.h"
#include "shell/windows/station.h"

namespace shell {

bool hold_program_folder(Station& station) {
  switch (station.folder_lock.acquire(station.program_folder)) {
    case db::FolderLock::Result::Held:
      return true;
    case db::FolderLock::Result::InUse:
      station.dialogs().message_box(std::string(kAlreadyRunning) + "\n" + station.program_folder, "错误消息");
      return false;
    case db::FolderLock::Result::Failed:
      break;
  }
  station.dialogs().message_box("打开数据库文件" + station.data_file_path() + "失败!", "错误消息");
  return false;
}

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
  // Set first, so that a close event raised by end_program is accepted without a second question
  // or backup.
  station.stopped = true;
  station.database.close_all_recordsets();
  station.database.close();
  // Copies after the connection is closed and before the lock is released, so another run cannot
  // take the folder meanwhile.
  rotate_auto_backups(station.program_folder);
  // Nothing of this run touches the folder any more.
  station.folder_lock.release();
  if (station.end_program) station.end_program();
}

}  // namespace shell
