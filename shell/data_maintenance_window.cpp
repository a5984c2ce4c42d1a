/*
 * Builds the window for clearing, backing up and restoring the station's data file. The
 * constructor lays out four buttons with their explanations and ties each to one action, and every
 * action does nothing once the station has stopped. The two clearings share one path: ask, empty
 * the tables in one transaction, then compact the file. Restoring and compacting both close the
 * data file first and must end in reopen(), which closes this window if the file cannot be opened
 * again.
 */
#include "shell/data_maintenance_window.h"

#include <QDateTime>

#include <vector>

#include "platform/db/compact.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "shell/maintenance.h"
#include "shell/station.h"

namespace shell {

namespace {

constexpr int kWidth = 545;
constexpr int kHeight = 447;

// One SQL statement of a clearing; the steps run in the order they are listed.
struct Step {
  const char* sql;
  const char* failure;  // shown when the step fails
};

}  // namespace

// The texts of one clearing and its steps. The list of steps must not be empty, because a failed
// commit reads the last one.
struct DataMaintenanceWindow::Clearing {
  const char* question;
  const char* title;
  std::vector<Step> steps;  // the last step's failure also stands for a failed commit
  const char* success;
};

namespace {

// Called only for results other than kCompactDone; any code without a case of its own gets the
// message about file format or password.
const char* compaction_failure(int result) {
  switch (result) {
    case db::kCompactNoEngine:
      return "对不起，您的系统文件或系统函数被破坏！";
    case db::kCompactFileError:
      return "对不起，请先关闭数据库";
    default:
      return "对不起，您所选定文件格式或密码错误";
  }
}

}  // namespace

DataMaintenanceWindow::DataMaintenanceWindow(Station& station, QWidget* parent)
    : ui::Window(parent), compact_file(db::compact_database_file), station_(station) {
  setObjectName("DataMaintenanceWindow");
  setWindowTitle("数据库维护");
  set_design_size(kWidth, kHeight);

  // The references point at the window's own member pointers, so the loop below fills in the
  // members. The const on the array does not prevent this, since it covers the references and not
  // what they refer to.
  struct Row {
    ui::Button*& button;
    const char* button_name;
    const char* caption;
    ui::Label*& label;
    const char* label_name;
    const char* text;
  };
  const Row rows[] = {
      {按钮_清空出库, "按钮_清空出库", "清空出库数据", 透明标签1, "透明标签1",
       "    此操作将请除出库数据。清空前请备份数据库，以防万一。"},
      {按钮_清空, "按钮_清空", "清空收购数据", 透明标签2, "透明标签2",
       "    此操作将清除数据库中的收购数据，谨慎使用此功能。"},
      {按钮_备份, "按钮_备份", "数据库备份", 透明标签3, "透明标签3",
       "    此操作将数据库文件备份到指定目录下，以防意外。名称为\"sg\"加备份日期."},
      {按钮_恢复, "按钮_恢复", "数据库恢复", 透明标签4, "透明标签4", "    将以前备份过的数据恢复回来。"},
  };
  // Rows start at 40, 135, 230 and 325, so the last text ends at 385, inside the height of 447.
  // The offset of 12 centres a button of 36 on a text of 60.
  int top = 40;
  for (const Row& row : rows) {
    row.button = new ui::Button(QString::fromUtf8(row.caption), this);
    row.button->setObjectName(QString::fromUtf8(row.button_name));
    row.button->setGeometry(40, top + 12, 130, 36);
    row.label = new ui::Label(QString::fromUtf8(row.text), this);
    row.label->setObjectName(QString::fromUtf8(row.label_name));
    row.label->setGeometry(190, top, 320, 60);
    row.label->setWordWrap(true);
    top += 95;
  }

  // The buttons exist only after the loop above, so the connections must come after it.
  connect(按钮_清空出库, &QPushButton::clicked, this, [this] { clear_outbound_data(); });
  connect(按钮_清空, &QPushButton::clicked, this, [this] { clear_purchase_data(); });
  connect(按钮_备份, &QPushButton::clicked, this, [this] { backup_data_file(); });
  connect(按钮_恢复, &QPushButton::clicked, this, [this] { restore_data_file(); });
}

// The time is fixed at midnight, so the name depends on the day alone and a second backup on the
// same day proposes the same name.
std::string DataMaintenanceWindow::proposed_backup_name() {
  return "sg" + text::format_date_text(QDateTime(text::today(), QTime(0, 0))) + ".dat";
}

void DataMaintenanceWindow::message(const std::string& text) {
  station_.dialogs().message_box(text, "", ui::Buttons::Ok, ui::Icon::None, this);
}

void DataMaintenanceWindow::backup_data_file() {
  if (station_.stopped) return;
  ui::Dialogs::FileRequest request;
  request.filter = kFileFilter;
  request.initial_folder = station_.path("back");
  request.proposed_name = proposed_backup_name();
  const std::string target = station_.dialogs().save_file(request, this);
  // An empty path means no file was chosen: leave without a message.
  if (target.empty()) return;
  // The connection stays open; between transactions the file is whole.
  const bool copied = !station_.database.in_transaction() && copy_data_file(station_.data_file_path(), target);
  // An open transaction skips the copy altogether and is reported as a failed backup.
  message(copied ? "备份成功" : "备份失败");
}

void DataMaintenanceWindow::restore_data_file() {
  if (station_.stopped) return;
  // The file is closed before the clerk chooses, so from here on every path must reach reopen(),
  // also when no file is chosen or the restore fails.
  close_data_file(station_);
  ui::Dialogs::FileRequest request;
  request.filter = kFileFilter;
  request.initial_folder = station_.path("back");
  const std::string source = station_.dialogs().open_file(request, this);
  if (!source.empty()) {
    const bool restored =
        restore_data_file_from(source, station_.data_file_path(), station_.data_file_password);
    message(restored ? "恢复成功" : "恢复失败");
  }
  reopen();
}

void DataMaintenanceWindow::clear_outbound_data() {
  static const Clearing outbound{"你确定要清除所有出库数据吗？",
                                 "清除出库数据？",
                                 {{"delete * from 检斤出库单 ", "清空-检斤出库单-失败"},
                                  {"delete * from 出库检质", "清空-出库检质-失败"},
                                  {"delete * from 已改出库单", "清空-已改出库单-失败"}},
                                 "出库数据清除成功！"};
  clear(outbound);
}

// The inserts must follow the deletes, or the second delete would remove the new rows again.
void DataMaintenanceWindow::clear_purchase_data() {
  // The three rows with nothing but a 参数名 keep these columns present in
  // the stored queries of a file without tickets. Sellers and payments stay.
  static const Clearing purchase{"你确定要清除所有收购数据吗？",
                                 "清除收购数据？",
                                 {{"delete * from 收购数据表 ", "请除-收购数据表-失败"},
                                  {"delete * from 收购数据扩展表", "清除-收购扩展数据表-失败"},
                                  {"insert into 收购数据扩展表(参数名) values('等级')", "清除失败"},
                                  {"insert into 收购数据扩展表(参数名) values('水分')", "清除失败"},
                                  {"insert into 收购数据扩展表(参数名) values('水分扣量')", "清除失败"}},
                                 "收购数据清除完成！"};
  clear(purchase);
}

void DataMaintenanceWindow::clear(const Clearing& clearing) {
  if (station_.stopped) return;
  const int answer =
      station_.dialogs().message_box(clearing.question, clearing.title, ui::Buttons::OkCancel, ui::Icon::None, this);
  // A clearing that failed has shown its message and changed nothing; the
  // file is then left as it is. Cancel still compacts.
  if (answer == ui::kOk && !empty_tables(clearing)) return;
  // The transaction is over by now, or was never begun after Cancel, so the file can be closed.
  compact_data_file();
}

// Runs all steps in one transaction, so the tables are emptied together or not at all: if the
// third purchase step fails, the two deletes before it are undone. Returns true only after the
// commit.
bool DataMaintenanceWindow::empty_tables(const Clearing& clearing) {
  db::Connection& database = station_.database;
  // Closes the open recordsets first, so that none still reads the tables being emptied.
  database.close_all_recordsets();
  if (!database.begin_transaction()) {
    message("启动事务失败");
    return false;
  }
  for (const Step& step : clearing.steps) {
    if (!database.execute(step.sql)) {
      // Rolled back before the message, so the file is not held while the
      // clerk reads it.
      database.rollback();
      message(step.failure);
      return false;
    }
  }
  if (!database.commit()) {
    database.rollback();  // commit() has rolled back already; this is a no-op then
    message(clearing.steps.back().failure);
    return false;
  }
  // Shown before the compaction, so a compaction message can still follow it; the clearing stands
  // even then.
  message(clearing.success);
  return true;
}

void DataMaintenanceWindow::compact_data_file() {
  close_data_file(station_);
  // An empty compact_file is treated as a missing engine, so the clerk gets a message and the file
  // is still reopened.
  const int result = compact_file ? compact_file(station_.data_file_path(), station_.data_file_password, true)
                                  : db::kCompactNoEngine;
  if (result != db::kCompactDone) {
    station_.dialogs().message_box(compaction_failure(result), "", ui::Buttons::Ok, ui::Icon::Information, this);
  }
  reopen();
}

// Callers make this their last step, because after a failed reopening the window has been rejected
// and there is no open data file to work on.
void DataMaintenanceWindow::reopen() {
  if (reopen_data_file(station_, this)) return;
  // The program is ending; nothing in this window may run on.
  reject();
}

}  // namespace shell
