// The upgrade tool's one window: the path of the data file, the log, and
// the button that upgrades the file.
#pragma once

#include <string>

#include "platform/db/connection.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace upgrade_tool {

class UpgradeWindow : public ui::Window {
  Q_OBJECT
 public:
  // `folder` is the tool's own folder: sgdat.dat there is proposed, and its
  // config.ini holds the data-file password, as the station's does.
  explicit UpgradeWindow(std::string folder, QWidget* parent = nullptr);
  // close_database_on_destroy
  ~UpgradeWindow() override;

  ui::EditBox* 编辑框1 = nullptr;          // the data file's full path
  ui::MultiLineEditBox* 编辑框2 = nullptr;  // the log
  ui::Button* 按钮2 = nullptr;             // 修改表

  // The log as the window keeps it, CR LF line ends and all (the box shows
  // its lines).
  const std::string& log() const { return log_; }
  // The connection to the chosen file; open after a run that opened it.
  db::Connection& database() { return 数据库; }

  void upgrade_tables_clicked();

 private:
  void show_log(const std::string& log);

  std::string folder_;
  db::Connection 数据库;
  std::string log_;
};

}  // namespace upgrade_tool
