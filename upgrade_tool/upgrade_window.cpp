#include "upgrade_tool/upgrade_window.h"

#include <QApplication>
#include <QCursor>

#include "platform/db/settings.h"
#include "platform/ui/layout.h"
#include "upgrade_tool/upgrade.h"

namespace upgrade_tool {

UpgradeWindow::UpgradeWindow(std::string folder, QWidget* parent) : ui::Window(parent), folder_(std::move(folder)) {
  setWindowTitle(QString());
  set_design_size(380, 250);
  move(50, 50);
  const std::string path = data_file_in(folder_);
  ui::place_controls(this, {
                               {编辑框1, "编辑框1", path.c_str(), 8, 8, 352, 32},
                               {编辑框2, "编辑框2", "", 8, 48, 264, 160},
                               {按钮2, "按钮2", "修改表", 280, 48, 72, 56},
                           });
  // Typing into the log would change nothing.
  编辑框2->set_read_only(true);
  connect(按钮2, &QPushButton::clicked, this, [this] { upgrade_tables_clicked(); });
}

UpgradeWindow::~UpgradeWindow() { 数据库.close(); }

void UpgradeWindow::show_log(const std::string& log) {
  log_ = log;
  编辑框2->set_text(log_);
  // Painted now: the work that follows keeps the event loop waiting.
  编辑框2->viewport()->repaint();
}

void UpgradeWindow::upgrade_tables_clicked() {
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  // Read on every run, as the station reads its settings when it needs them.
  const std::string password = db::data_file_password(folder_);
  upgrade_data_file(数据库, 编辑框1->text_utf8(), password, [this](const std::string& log) { show_log(log); });
  QApplication::restoreOverrideCursor();
}

}  // namespace upgrade_tool
