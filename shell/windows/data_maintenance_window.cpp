/*
 * Drives the maintenance actions on the data file, each started by a button and each doing nothing
 * once the station has stopped. The two clearings share one path: a question, on Ok a transaction
 * over a list of SQL steps, then a compaction. Restore and compaction both work on a closed file
 * and finish in the same reopening step, which also closes this window when the program is ending.
 */
#include "shell/windows/data_maintenance_window.h"

#include <QDateTime>

#include <vector>

#include "platform/db/compact.h"
#include "platform/db/transaction.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "shell/maintenance.h"
#include "shell/windows/data_file_session.h"
#include "shell/windows/station.h"

namespace shell {

namespace {

constexpr int kWidth = 545;
constexpr int kHeight = 447;

}  // namespace

// Holds what differs between the outbound and the purchase clearing, so that clear and
// empty_tables are written once for both.
struct DataMaintenanceWindow::Clearing {
  const char* question;
  const char* title;
  // Refers to the list without copying it, so the list must live as long as the Clearing; it must
  // also hold at least one step, because empty_tables calls back() on it.
  const std::vector<ClearingStep>& steps;  // the last step's failure also stands for a failed commit
  const char* success;
};

namespace {

// Expects a result other than kCompactDone; codes without a case of their own share the last text.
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
    : StationWindow(station, parent), compact_file(db::compact_database_file) {
  setObjectName("DataMaintenanceWindow");
  setWindowTitle("数据库维护");
  set_design_size(kWidth, kHeight);

  place_controls({
      {按钮_清空出库, "按钮_清空出库", "清空出库数据", 40, 52, 130, 36},
      {透明标签1, "透明标签1", "    此操作将请除出库数据。清空前请备份数据库，以防万一。", 190, 40, 320, 60},
      {按钮_清空, "按钮_清空", "清空收购数据", 40, 147, 130, 36},
      {透明标签2, "透明标签2", "    此操作将清除数据库中的收购数据，谨慎使用此功能。", 190, 135, 320, 60},
      {按钮_备份, "按钮_备份", "数据库备份", 40, 242, 130, 36},
      {透明标签3, "透明标签3", "    此操作将数据库文件备份到指定目录下，以防意外。名称为\"sg\"加备份日期.", 190, 230,
       320, 60},
      {按钮_恢复, "按钮_恢复", "数据库恢复", 40, 337, 130, 36},
      {透明标签4, "透明标签4", "    将以前备份过的数据恢复回来。", 190, 325, 320, 60},
  });
  for (ui::Label* label : {透明标签1, 透明标签2, 透明标签3, 透明标签4}) label->setWordWrap(true);

  connect(按钮_清空出库, &QPushButton::clicked, this, [this] { clear_outbound_data(); });
  connect(按钮_清空, &QPushButton::clicked, this, [this] { clear_purchase_data(); });
  connect(按钮_备份, &QPushButton::clicked, this, [this] { backup_data_file(); });
  connect(按钮_恢复, &QPushButton::clicked, this, [this] { restore_data_file(); });
}

std::string DataMaintenanceWindow::proposed_backup_name() {
  return "sg" + text::format_date_text(QDateTime(text::today(), QTime(0, 0))) + ".dat";
}

void DataMaintenanceWindow::backup_data_file() {
  if (station().stopped) return;
  ui::Dialogs::FileRequest request;
  request.filter = kFileFilter;
  request.initial_folder = station().path("back");
  request.proposed_name = proposed_backup_name();
  const std::string target = station().dialogs().save_file(request, this);
  // An empty path means no target was chosen, so nothing is copied and no message appears.
  if (target.empty()) return;
  // The connection stays open; the copy is of the last committed state, of
  // this program's saves and of any other process's.
  const bool copied = !station().database.in_transaction() && copy_data_file(station().data_file_path(), target);
  message(copied ? "备份成功" : "备份失败");
}

void DataMaintenanceWindow::restore_data_file() {
  if (station().stopped) return;
  // From here to reopen() there must be no early return: the file is already closed while the
  // dialog is up, and leaving would strand the station without its connection.
  close_data_file(station());
  ui::Dialogs::FileRequest request;
  request.filter = kFileFilter;
  request.initial_folder = station().path("back");
  const std::string source = station().dialogs().open_file(request, this);
  if (!source.empty()) {
    // A file this build would refuse at its reopen is refused here, before
    // it replaces the data file.
    const bool restored = restore_data_file_from(source, station().data_file_path(), station().data_file_password,
                                                 station().variants.get<SchemaFact>());
    message(restored ? "恢复成功" : "恢复失败");
  }
  // Runs after a successful restore, a failed one and a cancelled choice alike.
  reopen();
}

void DataMaintenanceWindow::clear_outbound_data() {
  static const Clearing outbound{"你确定要清除所有出库数据吗？", "清除出库数据？", outbound_clearing_steps(),
                                 "出库数据清除成功！"};
  clear(outbound);
}

void DataMaintenanceWindow::clear_purchase_data() {
  static const Clearing purchase{"你确定要清除所有收购数据吗？", "清除收购数据？", purchase_clearing_steps(),
                                 "收购数据清除完成！"};
  clear(purchase);
}

void DataMaintenanceWindow::clear(const Clearing& clearing) {
  if (station().stopped) return;
  const int answer =
      message(clearing.question, clearing.title, ui::Icon::None, ui::Buttons::OkCancel);
  // A clearing that failed has shown its message and changed nothing; the
  // file is then left as it is. Cancel still compacts.
  if (answer == ui::kOk && !empty_tables(clearing)) return;
  compact_data_file();
}

bool DataMaintenanceWindow::empty_tables(const Clearing& clearing) {
  db::Connection& database = station().database;
  database.close_all_recordsets();
  // Starts as the last step's text because a failed commit comes after every step has succeeded
  // and sets no text itself. With three steps, a failure in the second replaces it with the
  // second's text and the third never runs; if all three succeed but the commit fails, the third's
  // text is shown.
  const char* failure = clearing.steps.back().failure;
  // Rolled back before any message, so the file is not held while the clerk
  // reads it.
  const db::TransactionResult result = db::run_in_transaction(database, [&] {
    for (const ClearingStep& step : clearing.steps) {
      if (!database.execute(step.sql)) {
        failure = step.failure;
        return false;
      }
    }
    return true;
  });
  switch (result) {
    case db::TransactionResult::Committed:
      message(clearing.success);
      return true;
    // No step has run in this case, so a text of its own is shown instead of a step's.
    case db::TransactionResult::BeginFailed:
      message("启动事务失败");
      return false;
    case db::TransactionResult::BodyFailed:
    case db::TransactionResult::CommitFailed:
      message(failure);
      return false;
  }
  return false;
}

void DataMaintenanceWindow::compact_data_file() {
  close_data_file(station());
  // An empty compact_file is reported like a missing engine instead of being called, which would
  // throw.
  const int result = compact_file ? compact_file(station().data_file_path(), station().data_file_password, true)
                                  : db::kCompactNoEngine;
  if (result != db::kCompactDone) {
    message(compaction_failure(result), "", ui::Icon::Information);
  }
  // A failed compaction does not end the program by itself; that depends on whether the file opens
  // again.
  reopen();
}

void DataMaintenanceWindow::reopen() {
  if (reopen_data_file(station(), this)) return;
  // The program is ending; nothing in this window may run on.
  reject();
}

}  // namespace shell
