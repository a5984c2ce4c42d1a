// "数据库维护": backing up the data file, restoring a backup, emptying the
// purchase or the outbound data, and compacting the file after each clearing
// (also after a clearing the clerk cancelled). Opened modally from the menu.
//
// Around a restore and a compaction every connection to the data file is
// closed and the file opened again; when it does not open again the program
// ends after its message (see reopen_data_file). A clearing is one
// transaction: a failed step or commit rolls it all back, shows its message
// and skips the compaction.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "shell/maintenance.h"
#include "shell/windows/station_window.h"

namespace shell {

class DataMaintenanceWindow : public StationWindow {
  Q_OBJECT
 public:
  static constexpr const char* kFileFilter = "数据文件 *.dat|*.dat|";

  explicit DataMaintenanceWindow(Station& station, QWidget* parent = nullptr);

  // The four buttons.
  void clear_outbound_data();
  void clear_purchase_data();
  void backup_data_file();
  void restore_data_file();

  // The name the backup dialog offers: "sg" + today's date text + ".dat".
  static std::string proposed_backup_name();

  // The compaction of the closed data file (path, password, source has a
  // password) -> 0 done, 1 no engine, 2 not a data file or wrong password,
  // 3 a file step failed. db::compact_database_file; tests put their own.
  std::function<int(const std::string&, const std::string&, bool)> compact_file;

  ui::Button* 按钮_清空出库;
  ui::Label* 透明标签1;
  ui::Button* 按钮_清空;
  ui::Label* 透明标签2;
  ui::Button* 按钮_备份;
  ui::Label* 透明标签3;
  ui::Button* 按钮_恢复;
  ui::Label* 透明标签4;
  // 通用对话框1, the file dialog, is the station's dialog seam.

 private:
  struct Clearing;
  void clear(const Clearing& clearing);
  bool empty_tables(const Clearing& clearing);
  void compact_data_file();
  void reopen();
};

}  // namespace shell
