/*
 * Drives the data maintenance window by clicking its buttons, then checks what backup, restore,
 * clearing and the compaction after a clearing leave on disk, in the tables and in the station's
 * connection. The expected prompts are scripted on `dialogs` before a click, because the click
 * runs the whole operation and returns when it is over. A wrapper around those dialogs records at
 * each prompt whether the connection was open, which pins down when the file is closed and
 * reopened. Files are compared by contents, by inode (a changed inode means the file was replaced)
 * and by folder listing (nothing temporary left). Many tests finish by writing a row through the
 * station's connection and reading it through a second one.
 */
#include <QDateTime>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/setup.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/data_maintenance_window.h"
#include "shell/windows/lifecycle.h"
#include "shell/windows/login_window.h"
#include "shell/windows/main_window.h"
#include "shell/maintenance.h"
#include "shell/windows/program.h"
#include "testing/build_variants.h"
#include "testing/read_only_files.h"
#include "testing/test_data_file.h"
#include "testing/test_files.h"
#include "testing/window_test.h"

namespace {

namespace fs = std::filesystem;
using harness::Rows;

// Hands every prompt on to the scripted dialogs, noting first whether the
// data connection was open when it came, and running the test's action.
class WatchingDialogs : public ui::Dialogs {
 public:
  // Both arguments are kept as references and have to outlive this object. In the fixture below
  // they come from the base class, so they exist before `watching` is built and go after it.
  WatchingDialogs(ui::Dialogs& inner, shell::Station& station) : inner_(inner), station_(station) {}

  // One entry per prompt, in order of appearance: {true, false} means open at the first prompt and
  // closed at the second. Comparing the whole vector therefore also fixes the number of prompts.
  std::vector<bool> open_at_prompt;   // the data connection's state, per prompt
  // Left empty it does nothing. It runs after the state has been recorded, so an action that opens
  // or closes the connection cannot change the entry of its own prompt.
  std::function<void()> at_prompt;    // runs at each prompt, before it is answered

 protected:
  // As in each override below, the state is noted before the call is handed on, so the entry shows
  // the connection as it was when the prompt came up, not after it was answered.
  int do_message_box(const std::string& text, const std::string& title, ui::Buttons buttons, ui::Icon icon,
                     QWidget* parent) override {
    note();
    return inner_.message_box(text, title, buttons, icon, parent);
  }
  std::string do_input_box(const std::string& prompt, const std::string& title, const std::string& default_text,
                           bool masked, QWidget* parent) override {
    note();
    return inner_.input_box(prompt, title, default_text, masked, parent);
  }
  std::string do_open_file(const FileRequest& request, QWidget* parent) override {
    note();
    return inner_.open_file(request, parent);
  }
  std::string do_save_file(const FileRequest& request, QWidget* parent) override {
    note();
    return inner_.save_file(request, parent);
  }
  std::optional<QColor> do_choose_colour(const QColor& initial, QWidget* parent) override {
    note();
    return inner_.choose_colour(initial, parent);
  }
  // A window run modally adds an entry too. The tests that compare open_at_prompt show their
  // window with open_window() instead, so their vectors hold message boxes and file dialogs alone.
  int do_run_modal(QDialog& window) override {
    note();
    return inner_.run_modal(window);
  }

 private:
  void note() {
    open_at_prompt.push_back(station_.database.is_open());
    if (at_prompt) at_prompt();
  }
  ui::Dialogs& inner_;
  shell::Station& station_;
};

// This list also tells the two clearings apart: the clearing test compares a case's `cleared` with
// it, because the purchase clearing puts seed rows back while the outbound one leaves its tables
// empty.
const std::vector<std::string> kPurchaseTables = {"收购数据表", "收购数据扩展表"};
const std::vector<std::string> kOutboundTables = {"检斤出库单", "出库检质", "已改出库单"};
// What neither clearing touches.
const std::vector<std::string> kKeptTables = {"售粮人", "付款单", "付款明细", "账户", "检斤员",
                                              "出库计划", "客户",   "运输单位", "系统参数"};

class DataMaintenanceTest : public harness::WindowTest {
 protected:
  // The base set-up runs first because path() and the station belong to it. The folder `back` is
  // where the file dialogs are expected to start, and the exact folder listings in the tests count
  // on it being there.
  void SetUp() override {
    WindowTest::SetUp();
    fs::create_directory(path("back"));
    station.use_dialogs(watching);
  }

  // The fixture owns the window. A second call builds the new window and then destroys the
  // previous one, so a reference from an earlier call must not be used any more.
  shell::DataMaintenanceWindow& open_window() {
    window_ = std::make_unique<shell::DataMaintenanceWindow>(station);
    show(*window_);
    return *window_;
  }

  // Finds the button by its object name, for the parameterised tests that carry the name as text.
  // Call open_window() first, since the search starts at window_.
  void click_button(const char* name) { click(find<ui::Button>(window_.get(), name)); }

  // Runs SQL on the file with a plain SQLite connection (what the data
  // layer refuses: triggers, several statements), the station's connection
  // closed meanwhile.
  void raw_sql(const std::string& sql) {
    station.database.close();
    // A failed ASSERT inside a called function returns from that function alone. The wrapper makes
    // raw_sql() stop here as well, instead of going on with a file that did not get its SQL.
    ASSERT_NO_FATAL_FAILURE(test_data::raw_exec(path("sgdat.dat"), sql));
    ASSERT_TRUE(station.database.open(station.data_file_path(), station.data_file_password));
  }

  // Adds two tickets with two parameter values each, and beside them rows in tables that a
  // clearing must leave alone. Payment F1 names ticket T1, so the purchase clearing is also
  // checked to keep a payment whose ticket it deletes.
  void seed_purchase() {
    const QDateTime day(QDate(2024, 3, 5), QTime(9, 15));
    for (const char* no : {"T1", "T2"}) {
      execute("insert into 收购数据表(检质证号, 日期, 品名, 姓名, 毛重) values(?, ?, '玉米', '王五', 30000)", {no, day});
      execute("insert into 收购数据扩展表(检质证号, 参数名, 参数值, 输入) values(?, '水分', 14.5, true)", {no});
      execute("insert into 收购数据扩展表(检质证号, 参数名, 参数值, 输入) values(?, '容重', 720, true)", {no});
    }
    execute("insert into 售粮人(姓名, 身份证号) values('王五', '230102199001011234')");
    execute("insert into 付款单(单号, 日期, 应付, 实付) values('F1', ?, 100, 100)", {day});
    execute("insert into 付款明细(付款单号, 检质证号, 应付金额, 实付金额, 余额) values('F1', 'T1', 100, 100, 0)");
    execute("insert into 账户(账号, 管理人, 密码保护, 密码) values('6222', '赵六', false, '')");
  }

  // The two tickets differ in 检斤状态 and just one of them has quality and change rows, so the
  // clearing is seen to empty the tables whatever the state of a ticket. The plan, the customer
  // and the carrier must survive it.
  void seed_outbound() {
    const QDateTime day(QDate(2024, 3, 6), QTime(10, 0));
    execute("insert into 检斤出库单(单号, 车号, 皮重, 检斤状态, 日期) values('C1', '黑A1', 9000, 1, ?)", {day});
    execute("insert into 检斤出库单(单号, 车号, 皮重, 检斤状态, 日期) values('C2', '黑A2', 9500, 2, ?)", {day});
    execute("insert into 出库检质(单号, 检质项目, 检质结果) values('C2', '水分', '13')");
    execute("insert into 已改出库单(单号, 车号, 修改时间) values('C2', '黑A2', ?)", {day});
    execute("insert into 出库计划(计划号, 数量) values('P1', 500)");
    execute("insert into 客户(单位名称) values('北方粮贸')");
    execute("insert into 运输单位(名称) values('顺达运输')");
  }

  // Free pages for the compaction to drop: rows written and deleted again.
  void leave_free_pages() {
    // By default SQLite keeps the pages of deleted rows in the file for reuse, so the size stays
    // up until a compaction. Here 200 rows of 3000 characters leave about 600,000 bytes to drop,
    // enough for the size comparisons to be clear. One transaction saves 200 separate commits, and
    // the delete goes by name so that the seeded carrier stays.
    ASSERT_TRUE(station.database.begin_transaction());
    const std::string filler(3000, 'x');
    for (int i = 0; i < 200; ++i) execute("insert into 运输单位(名称, 备注) values('填充', ?)", {filler});
    ASSERT_TRUE(station.database.commit());
    execute("delete from 运输单位 where 名称='填充'");
  }

  // Ordering by rowid gives two snapshots of unchanged tables the same row order, so they can be
  // compared with ==. The table name as key shows in a failure which table differs.
  std::map<std::string, Rows> snapshot(const std::vector<std::string>& tables) {
    std::map<std::string, Rows> rows;
    for (const std::string& t : tables) rows[t] = query("select * from " + t + " order by rowid");
    return rows;
  }

  // at() throws when the query gave no row, so a failed query ends the test with an error instead
  // of reading past the end.
  int count(const std::string& table) { return std::stoi(query("select count(*) from " + table).at(0).at(0)); }

  // Replacing a file by renaming another over it changes the inode, writing into it does not; the
  // tests use this to tell the two apart. stat() follows links, and 0 stands for a file that is
  // not there.
  ino_t inode(const std::string& name) const {
    struct stat st {};
    return ::stat(path(name).c_str(), &st) == 0 ? st.st_ino : 0;
  }
  // The mask drops the file type and keeps the permission bits, so a regular file that its owner
  // alone may read and write gives 0600. A missing file gives 0.
  unsigned mode(const std::string& name) const {
    struct stat st {};
    return ::stat(path(name).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }
  // The error_code overload does not throw. For a missing file it returns the largest value of the
  // type, so the checks that a file has become smaller fail, as they should.
  std::uintmax_t size(const std::string& name) const {
    std::error_code ignored;
    return fs::file_size(path(name), ignored);
  }

  // The station's connection is open on the file now at the data file's
  // path: a row written through it shows on a connection of its own.
  void expect_connection_on_the_file() {
    // Call this after the checks on the file's contents, because it adds a row that stays there.
    // The link test relies on that and looks for the row again after a compaction.
    ASSERT_TRUE(station.database.is_open());
    // This insert alone proves little: a descriptor still open on a replaced file goes on
    // accepting writes, which end up in a file no path leads to. Only the count through the second
    // connection, opened by path, shows that the row reached the current file.
    ASSERT_TRUE(station.database.execute("insert into 车种表 values('核对车')"));
    db::Connection own;
    ASSERT_TRUE(own.open(path("sgdat.dat"), station.data_file_password)) << own.last_error();
    const int handle = own.query("select count(*) from 车种表 where 车种='核对车'");
    // Fields are numbered from 1. A count of 0 would mean that the station writes to another file
    // than the one at the path.
    EXPECT_EQ(own.field(handle, 1).as_integer(), 1);
    own.close_recordset(handle);
  }

  std::string open_failure() const { return "打开数据库文件" + folder + "/sgdat.dat失败!"; }

  WatchingDialogs watching{dialogs, station};
  // Declared after `watching` and so destroyed before it: the window goes while the dialogs that
  // the station uses still exist.
  std::unique_ptr<shell::DataMaintenanceWindow> window_;
};

// ---- the window ------------------------------------------------------------------------

TEST_F(DataMaintenanceTest, WindowHasItsFourGroups) {
  auto& window = open_window();
  EXPECT_EQ(window.windowTitle().toStdString(), "数据库维护");
  EXPECT_EQ(window.size(), QSize(545, 447));
  // Each row holds the button's object name, its caption, the label's object name and the label's
  // text. The texts are compared exactly, leading spaces included.
  const std::vector<std::vector<std::string>> groups = {
      {"按钮_清空出库", "清空出库数据", "透明标签1", "    此操作将请除出库数据。清空前请备份数据库，以防万一。"},
      {"按钮_清空", "清空收购数据", "透明标签2", "    此操作将清除数据库中的收购数据，谨慎使用此功能。"},
      {"按钮_备份", "数据库备份", "透明标签3",
       "    此操作将数据库文件备份到指定目录下，以防意外。名称为\"sg\"加备份日期."},
      {"按钮_恢复", "数据库恢复", "透明标签4", "    将以前备份过的数据恢复回来。"},
  };
  for (const auto& g : groups) {
    auto* button = find<ui::Button>(&window, g[0]);
    auto* label = find<ui::Label>(&window, g[2]);
    ASSERT_TRUE(button && label);
    EXPECT_EQ(button->text().toStdString(), g[1]);
    EXPECT_EQ(label->text().toStdString(), g[3]);
    EXPECT_FALSE(button->geometry().intersects(label->geometry())) << g[0];
    EXPECT_TRUE(window.rect().contains(label->geometry())) << g[2];
  }
}

TEST_F(DataMaintenanceTest, MenuItemOpensTheWindowModallyOverTheMainWindow) {
  shell::Program program;
  shell::register_windows(program);
  shell::MainWindow main(station, program.menu);
  bool seen = false;
  // Scripted before the menu call, which returns only after the modal window has ended. `seen`
  // then proves that the checks in here ran at all; without it a menu item that opens nothing
  // could pass them unnoticed.
  dialogs.expect_window<shell::DataMaintenanceWindow>([&](shell::DataMaintenanceWindow& w) {
    seen = true;
    EXPECT_EQ(w.windowTitle().toStdString(), "数据库维护");
    EXPECT_EQ(w.parentWidget(), &main);
    EXPECT_TRUE(w.isModal());
  });
  // The same group and item that the whole-run test at the end reaches by clicking group_button(2)
  // and item_button(2, 2).
  main.open_menu_window(2, 2);
  EXPECT_TRUE(seen);
}

// ---- backup --------------------------------------------------------------------------

TEST_F(DataMaintenanceTest, BackupOffersTheDatedNameAndCopiesTheLatestCommittedRow) {
  // Fixes the date that goes into the proposed name: 5 March 2024 at 14:30:05 gives
  // sg2024年3月5日.dat, with no trace of the time.
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5)));
  ASSERT_TRUE(station.database.begin_transaction());
  // Committed just before the backup, through the connection that stays open during it. A copy
  // taken from an older state of the file would lack this row.
  execute("insert into 车种表 values('最后一车')");
  ASSERT_TRUE(station.database.commit());
  auto& window = open_window();
  const std::string target = path("back/sg2024年3月5日.dat");
  dialogs.expect_save_file()
      .filter("数据文件 *.dat|*.dat|")
      .initial_folder(path("back"))
      .proposed_name("sg2024年3月5日.dat")
      .answer(target);
  dialogs.expect_message("备份成功").title("").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
  const ino_t live = inode("sgdat.dat");
  click(window.按钮_备份);

  EXPECT_EQ(watching.open_at_prompt, (std::vector<bool>{true, true})) << "the connection stays open";
  EXPECT_EQ(inode("sgdat.dat"), live);
  EXPECT_EQ(list_folder("back"), std::vector<std::string>{"sg2024年3月5日.dat"}) << "no temporary file left";
  EXPECT_EQ(mode("back/sg2024年3月5日.dat"), 0600u);
  db::Connection copy;
  ASSERT_TRUE(copy.open(target, station.data_file_password)) << copy.last_error();
  const int handle = copy.query("select 车种 from 车种表");
  EXPECT_EQ(copy.field(handle, 1).as_text(), "最后一车");
  copy.close_recordset(handle);
  expect_connection_on_the_file();
}

TEST_F(DataMaintenanceTest, ProposedNameHasNoTimeAndPlainNumbers) {
  text::ScopedTestClock clock(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
  // One second before the new year the name still carries the old date. The second date, 9 January
  // at midnight, shows that month and day get no leading zero. The method is static, so no window
  // is needed.
  EXPECT_EQ(shell::DataMaintenanceWindow::proposed_backup_name(), "sg2025年12月31日.dat");
  clock.set(QDateTime(QDate(2024, 1, 9), QTime(0, 0)));
  EXPECT_EQ(shell::DataMaintenanceWindow::proposed_backup_name(), "sg2024年1月9日.dat");
}

TEST_F(DataMaintenanceTest, BackupOverAnExistingFileReplacesIt) {
  // Contents that do not open as a database: the backup has to replace the target whole, without
  // reading it as a data file first.
  write_file("back/old.dat", "an older file that is not a data file");
  auto& window = open_window();
  dialogs.expect_save_file().answer(path("back/old.dat"));
  dialogs.expect_message("备份成功");
  click(window.按钮_备份);
  EXPECT_TRUE(test_data::same_contents(path("back/old.dat"), path("sgdat.dat")));
  EXPECT_EQ(list_folder("back"), std::vector<std::string>{"old.dat"});
}

TEST_F(DataMaintenanceTest, CancelledBackupWritesNothing) {
  auto& window = open_window();
  dialogs.expect_save_file().cancel();
  click(window.按钮_备份);
  EXPECT_TRUE(list_folder("back").empty());
  // A cancelled dialog counts neither as a success nor as a failure, so no message at all may
  // appear.
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{});
  EXPECT_TRUE(station.database.is_open());
}

struct BackupFailure {
  const char* name;
  const char* target;          // in the program folder
  bool transaction_open;       // a transaction is open on the station's connection
};

// GoogleTest finds this function through the type of its argument and prints the case's name in
// its output instead of the raw bytes of the struct. The other PrintTo functions below serve their
// types in the same way.
void PrintTo(const BackupFailure& c, std::ostream* os) { *os << c.name; }

class BackupFailureTest : public DataMaintenanceTest, public ::testing::WithParamInterface<BackupFailure> {};

TEST_P(BackupFailureTest, ReportsTheFailureAndKeepsTheDataFile) {
  const BackupFailure& c = GetParam();
  const std::string before = read_file("sgdat.dat");
  const ino_t live = inode("sgdat.dat");
  auto& window = open_window();
  if (c.transaction_open) {
    // With a transaction open on the station's own connection the backup has to report a failure,
    // although the target folder exists and can be written.
    ASSERT_TRUE(station.database.begin_transaction());
  }
  dialogs.expect_save_file().answer(path(c.target));
  dialogs.expect_message("备份失败").title("").icon(ui::Icon::None);
  click(window.按钮_备份);
  // Ended before the checks: inside the transaction, the row that expect_connection_on_the_file()
  // inserts would stay uncommitted and the second connection would not see it.
  if (c.transaction_open) station.database.rollback();

  EXPECT_EQ(read_file("sgdat.dat"), before);
  EXPECT_EQ(inode("sgdat.dat"), live);
  EXPECT_TRUE(list_folder("back").empty());
  // The exact listing also shows that the folder `nowhere` was not created for the sake of the
  // MissingFolder case.
  EXPECT_EQ(list_folder("."), (std::vector<std::string>{"back", "sgdat.dat"}));
  expect_connection_on_the_file();
}

INSTANTIATE_TEST_SUITE_P(Targets, BackupFailureTest,
                         ::testing::Values(BackupFailure{"MissingFolder", "nowhere/sg.dat", false},
                                           BackupFailure{"TheDataFileItself", "sgdat.dat", false},
                                           BackupFailure{"TransactionOpen", "back/sg.dat", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy that cannot be made whole replaces nothing: the backup made before
// stays as it was and no temporary is left.
struct UnfinishedCopy {
  const char* name;
  // Sets the cause up for the copy; what it returns lives while the copy runs.
  std::function<std::shared_ptr<void>(DataMaintenanceTest& t, const std::string& data_file)> cause;
};

void PrintTo(const UnfinishedCopy& c, std::ostream* os) { *os << c.name; }

class UnfinishedBackupTest : public DataMaintenanceTest, public ::testing::WithParamInterface<UnfinishedCopy> {};

TEST_P(UnfinishedBackupTest, SaysSoAndKeepsTheEarlierBackup) {
  auto& window = open_window();
  // The first backup has to succeed, so that there is an earlier file which the failing second
  // one, aimed at the same name, could damage.
  dialogs.expect_save_file().answer(path("back/sg.dat"));
  dialogs.expect_message("备份成功");
  click(window.按钮_备份);
  const std::string earlier = read_file("back/sg.dat");
  ASSERT_FALSE(earlier.empty());
  // Makes the live file differ from the first backup. Without this row a second copy would hold
  // the same data, and the comparison with `earlier` could not tell a kept backup from a replaced
  // one.
  execute("insert into 车种表 values('后来的车')");
  const std::string data_before = read_file("sgdat.dat");

  dialogs.expect_save_file().answer(path("back/sg.dat"));
  dialogs.expect_message("备份失败").title("").icon(ui::Icon::None);
  {
    // The block ends the cause right after the click. expect_connection_on_the_file() has to write
    // to the data file further down, which a size limit or another program's lock could prevent.
    const std::shared_ptr<void> cause = GetParam().cause(*this, path("sgdat.dat"));
    click(window.按钮_备份);
  }
  EXPECT_EQ(read_file("back/sg.dat"), earlier);
  EXPECT_EQ(list_folder("back"), std::vector<std::string>{"sg.dat"}) << "no temporary left";
  EXPECT_EQ(read_file("sgdat.dat"), data_before);
  expect_connection_on_the_file();
}

// Room on the disk for a third of the data file.
std::shared_ptr<void> full_disk(DataMaintenanceTest&, const std::string& data_file) {
  // For a data file of 300,000 bytes the limit is 100,000, so a copy starts well and fails on the
  // way, with a partial file to clean up. The shared_ptr<void> made from make_shared still runs
  // the limit's own destructor, which lifts it.
  return std::make_shared<test_files::ScopedFileSizeLimit>(fs::file_size(data_file) / 3);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnfinishedBackupTest,
    ::testing::Values(
        UnfinishedCopy{"FullDisk", full_disk},
        // Another program in its commit holds the file past the copy's wait.
        UnfinishedCopy{"HeldByAnotherWriter",
                       [](DataMaintenanceTest&, const std::string& data_file) -> std::shared_ptr<void> {
                         sqlite3* other = nullptr;
                         // EXPECT and not ASSERT: a failing ASSERT returns without a value, which
                         // does not compile in a function that returns one.
                         EXPECT_EQ(sqlite3_open_v2(data_file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
                                   SQLITE_OK);
                         // With a rollback journal, a writer that has only reserved the file still
                         // lets others read it. EXCLUSIVE keeps readers out as well, so the copy
                         // cannot get at the file for as long as this lock is held.
                         EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
                         // The deleter ends the hold: it runs when the test's `cause` goes out of
                         // scope, gives the lock back and closes the connection.
                         return std::shared_ptr<void>(other, [](void* h) {
                           sqlite3_exec(static_cast<sqlite3*>(h), "ROLLBACK", nullptr, nullptr, nullptr);
                           sqlite3_close(static_cast<sqlite3*>(h));
                         });
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- restore -------------------------------------------------------------------------

TEST_F(DataMaintenanceTest, RestoreOfAGoodBackupReplacesTheDataFile) {
  // The row '备份后' is added after this copy. That it is missing at the end proves that the backup's
  // contents are in use, not merely that a file was opened again.
  fs::copy_file(path("sgdat.dat"), path("back/b.dat"));
  execute("insert into 车种表 values('备份后')");
  // A journal left beside the closed data file must not outlive it.
  watching.at_prompt = [this] {
    // Runs at both prompts, the file dialog and the success message, and the connection is closed
    // at each. SQLite takes a file of this name for the unfinished transaction of the database
    // beside it and could roll its pages into the restored file, so none may be left once the
    // restore is over.
    if (!exists("sgdat.dat-journal")) write_file("sgdat.dat-journal", "stale journal");
  };
  auto& window = open_window();
  dialogs.expect_open_file()
      .filter("数据文件 *.dat|*.dat|")
      .initial_folder(path("back"))
      .proposed_name("")
      .answer(path("back/b.dat"));
  dialogs.expect_message("恢复成功").title("").icon(ui::Icon::None);
  click(window.按钮_恢复);

  EXPECT_EQ(watching.open_at_prompt, (std::vector<bool>{false, false})) << "closed from before the dialog";
  EXPECT_TRUE(test_data::same_contents(path("sgdat.dat"), path("back/b.dat")));
  EXPECT_EQ(query("select count(*) from 车种表 where 车种='备份后'"), (Rows{{"0"}}));
  EXPECT_EQ(mode("sgdat.dat"), 0600u);
  EXPECT_EQ(list_folder("."), (std::vector<std::string>{"back", "sgdat.dat"})) << "no journal or temporary file";
  EXPECT_EQ(program_ends, 0);
  expect_connection_on_the_file();
}

TEST_F(DataMaintenanceTest, RestoreThroughALinkReplacesTheTargetAndKeepsTheLink) {
  // sgdat.dat is a link to the file kept in another folder.
  station.database.close();
  fs::create_directory(path("store"));
  fs::rename(path("sgdat.dat"), path("store/粮站.dat"));
  // The link is relative, so it is resolved from the folder that holds sgdat.dat and not from the
  // working directory.
  fs::create_symlink("store/粮站.dat", path("sgdat.dat"));
  ASSERT_TRUE(station.database.open(station.data_file_path(), station.data_file_password));
  fs::copy_file(path("store/粮站.dat"), path("back/b.dat"));
  execute("insert into 车种表 values('备份后')");
  auto& window = open_window();
  dialogs.expect_open_file().answer(path("back/b.dat"));
  dialogs.expect_message("恢复成功");
  click(window.按钮_恢复);

  // A rename onto the link's own path would turn sgdat.dat into a regular file and leave the old
  // data in store. The new contents have to arrive at the link's target.
  EXPECT_TRUE(fs::is_symlink(path("sgdat.dat")));
  EXPECT_EQ(fs::read_symlink(path("sgdat.dat")), fs::path("store/粮站.dat"));
  EXPECT_TRUE(test_data::same_contents(path("store/粮站.dat"), path("back/b.dat")));
  EXPECT_EQ(mode("store/粮站.dat"), 0600u);
  EXPECT_EQ(list_folder("."), (std::vector<std::string>{"back", "sgdat.dat", "store"}));
  EXPECT_EQ(list_folder("store"), (std::vector<std::string>{"粮站.dat"})) << "no temporary left";
  EXPECT_EQ(query("select count(*) from 车种表 where 车种='备份后'"), (Rows{{"0"}}));
  expect_connection_on_the_file();

  // The compaction after a clearing goes through the link as well.
  dialogs.expect_message("你确定要清除所有出库数据吗？").answer(ui::kCancel);
  click(window.按钮_清空出库);
  EXPECT_TRUE(fs::is_symlink(path("sgdat.dat")));
  EXPECT_EQ(list_folder("store"), (std::vector<std::string>{"粮站.dat"}));
  ASSERT_TRUE(station.database.is_open());
  // The row that expect_connection_on_the_file() wrote above is still there once, so the compacted
  // file behind the link kept its contents.
  EXPECT_EQ(query("select count(*) from 车种表 where 车种='核对车'"), (Rows{{"1"}}));
}

// Declared ahead because the two types need each other: RestoreRefusal holds a function that takes
// the fixture, and the fixture has RestoreRefusal as its parameter type.
class RestoreRefusalTest;

struct RestoreRefusal {
  const char* name;
  // In the last two cases this leads to the live file itself, once by its own path and once
  // through a link. Comparing the path texts would catch the first and miss the second.
  const char* source;  // in the program folder
  std::function<void(RestoreRefusalTest&)> make;  // puts the source there
};

void PrintTo(const RestoreRefusal& c, std::ostream* os) { *os << c.name; }

// The using-declarations make these members public. The `make` functions are lambdas outside the
// class and could not reach them while they are protected.
class RestoreRefusalTest : public DataMaintenanceTest, public ::testing::WithParamInterface<RestoreRefusal> {
 public:
  using DataMaintenanceTest::station;
  using DataMaintenanceTest::path;
  using DataMaintenanceTest::read_file;
  using DataMaintenanceTest::write_file;
};

TEST_P(RestoreRefusalTest, KeepsTheLiveFileAndGoesOn) {
  const RestoreRefusal& c = GetParam();
  // Comes before the snapshots, so that the source it creates is part of back_before and the later
  // listing shows nothing but what the restore itself changed.
  c.make(*this);
  const std::string source_before = read_file(c.source);
  const std::string before = read_file("sgdat.dat");
  const ino_t live = inode("sgdat.dat");
  const std::vector<std::string> back_before = list_folder("back");
  auto& window = open_window();
  dialogs.expect_open_file().answer(path(c.source));
  dialogs.expect_message("恢复失败").title("").icon(ui::Icon::None);
  click(window.按钮_恢复);

  EXPECT_EQ(read_file("sgdat.dat"), before);
  EXPECT_EQ(inode("sgdat.dat"), live);
  EXPECT_EQ(read_file(c.source), source_before) << "the chosen file is only read";
  EXPECT_EQ(list_folder("back"), back_before);
  EXPECT_EQ(list_folder("."), (std::vector<std::string>{"back", "sgdat.dat"}));
  EXPECT_EQ(program_ends, 0);
  EXPECT_FALSE(station.stopped);
  // The operator is still the one of the test's own file. A refused source with operators of its
  // own, such as the one of AnotherPassword with 李四, must not show through here.
  EXPECT_EQ(query("select 检斤员 from 检斤员"), (Rows{{kOperatorName}}));
  expect_connection_on_the_file();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RestoreRefusalTest,
    ::testing::Values(
        RestoreRefusal{"JunkFile", "back/junk.dat",
                       [](RestoreRefusalTest& t) { t.write_file("back/junk.dat", "this is no data file"); }},
        RestoreRefusal{"EmptyFile", "back/empty.dat",
                       [](RestoreRefusalTest& t) { t.write_file("back/empty.dat", ""); }},
        RestoreRefusal{"AnotherPassword", "back/other.dat",
                       [](RestoreRefusalTest& t) {
                         // A complete data file made by the same function that makes good ones,
                         // but under another password. Put in place, it could not be opened again
                         // with the password in the station's settings.
                         db::NewDataFile new_file;
                         new_file.unit_name = "别的粮库";
                         new_file.operator_name = "李四";
                         new_file.operator_password = "ls";
                         new_file.data_password = "another1";
                         std::string error;
                         ASSERT_TRUE(db::create_data_file(t.path("back/other.dat"), new_file, &error)) << error;
                       }},
        RestoreRefusal{"TruncatedBackup", "back/cut.dat",
                       [](RestoreRefusalTest& t) {
                         // The first 4096 bytes are those of a good file and the rest is missing,
                         // so a look at the beginning alone would accept it.
                         t.write_file("back/cut.dat", t.read_file("sgdat.dat").substr(0, 4096));
                       }},
        RestoreRefusal{"WithoutTheOperatorsTable", "back/no_operators.dat",
                       [](RestoreRefusalTest& t) {
                         // This copy opens with the right password and is an intact database. Only
                         // a look at its tables can turn it down.
                         fs::copy_file(t.path("sgdat.dat"), t.path("back/no_operators.dat"));
                         db::Connection other;
                         ASSERT_TRUE(other.open(t.path("back/no_operators.dat"), t.station.data_file_password));
                         ASSERT_TRUE(other.execute("drop table 检斤员")) << other.last_error();
                       }},
        RestoreRefusal{"TheLiveFileItself", "sgdat.dat", [](RestoreRefusalTest&) {}},
        RestoreRefusal{"ALinkToTheLiveFile", "back/link.dat",
                       [](RestoreRefusalTest& t) { fs::create_symlink(t.path("sgdat.dat"), t.path("back/link.dat")); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataMaintenanceTest, RestoreOnAFullDiskKeepsTheDataFile) {
  fs::copy_file(path("sgdat.dat"), path("back/b.dat"));
  execute("insert into 车种表 values('备份后')");
  const std::string before = read_file("sgdat.dat");
  auto& window = open_window();
  dialogs.expect_open_file().answer(path("back/b.dat"));
  dialogs.expect_message("恢复失败").title("").icon(ui::Icon::None);
  {
    // The backup is about as large as the live file, so a limit of a third stops the copying
    // partway. The limit ends with the block, before the checks that write to the data file.
    const std::shared_ptr<void> full = full_disk(*this, path("sgdat.dat"));
    click(window.按钮_恢复);
  }
  EXPECT_EQ(read_file("sgdat.dat"), before);
  EXPECT_EQ(list_folder("."), (std::vector<std::string>{"back", "sgdat.dat"})) << "no temporary left";
  // 1 here, where a successful restore gives 0: the newer live file is still the one in use.
  EXPECT_EQ(query("select count(*) from 车种表 where 车种='备份后'"), (Rows{{"1"}}));
  EXPECT_EQ(program_ends, 0);
  expect_connection_on_the_file();
}

// The file put back or compacted must open for writing again: a file that
// cannot be written is refused at the reopen as one that does not open.
TEST_F(DataMaintenanceTest, AReopenedFileThatCannotBeWrittenEndsTheProgram) {
  // The two operations reach the same reopen by different ways. Each pass ends the program once,
  // so the count is compared with its value at the start of the pass and the station is set
  // running again at the end.
  for (const char* step : {"restore", "compaction"}) {
    SCOPED_TRACE(step);
    auto& window = open_window();
    ASSERT_TRUE(station.database.is_open());
    const int ends_before = program_ends;
    {
      // The file is read-only for the length of this inner block, so that the next pass can open
      // it for writing again.
      test_files::ScopedReadOnlyFiles read_only;
      read_only.file(path("sgdat.dat"));
      if (std::string(step) == "restore") {
        // Cancelling is enough to get to the reopen: the restore closes the file before it asks
        // for a name and opens it again whatever the answer.
        dialogs.expect_open_file().cancel();
        dialogs.expect_message(open_failure()).title("错误消息").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
        click(window.按钮_恢复);
      } else {
        // Cancelling the question skips the deletion but not the compaction, and with it not the
        // reopen either.
        dialogs.expect_message("你确定要清除所有出库数据吗？").answer(ui::kCancel);
        dialogs.expect_message(open_failure()).title("错误消息").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
        click(window.按钮_清空出库);
      }
      EXPECT_FALSE(station.database.is_open());
    }
    EXPECT_EQ(program_ends, ends_before + 1);
    EXPECT_TRUE(station.stopped);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(list_folder("back").empty()) << "no rolling backup of a file refused";
    // The next run, with the file writable again.
    station.stopped = false;
    ASSERT_TRUE(station.database.open(station.data_file_path(), station.data_file_password));
  }
}

TEST_F(DataMaintenanceTest, CancelledRestoreClosesAndReopensTheDataFile) {
  const std::string before = read_file("sgdat.dat");
  auto& window = open_window();
  // This recordset is still open when the restore closes the connection. The next line makes sure
  // that it has a row, otherwise is_eof() being true afterwards would prove nothing.
  const int handle = station.database.query("select 检斤员 from 检斤员");
  ASSERT_FALSE(station.database.is_eof(handle));
  dialogs.expect_open_file().cancel();
  click(window.按钮_恢复);

  EXPECT_EQ(watching.open_at_prompt, std::vector<bool>{false});
  EXPECT_TRUE(station.database.is_eof(handle)) << "its recordsets went with the closed connection";
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{});
  EXPECT_EQ(read_file("sgdat.dat"), before);
  EXPECT_EQ(query("select 检斤员 from 检斤员"), (Rows{{kOperatorName}}));
  expect_connection_on_the_file();
}

TEST_F(DataMaintenanceTest, OtherConnectionsAreClosedBeforeTheFileIsReplaced) {
  fs::copy_file(path("sgdat.dat"), path("back/b.dat"));
  std::vector<bool> station_open_when_called;
  // Notes the state of the station's own connection when the others are told to close. It must
  // still be open then, so the others go first and the station's connection last.
  station.close_other_connections.push_back(
      [&] { station_open_when_called.push_back(station.database.is_open()); });
  auto& window = open_window();
  dialogs.expect_open_file().answer(path("back/b.dat"));
  dialogs.expect_message("恢复成功");
  click(window.按钮_恢复);
  dialogs.expect_message("你确定要清除所有出库数据吗？").answer(ui::kCancel);
  click(window.按钮_清空出库);
  EXPECT_EQ(station_open_when_called, (std::vector<bool>{true, true})) << "once per restore and per compaction";
}

TEST_F(DataMaintenanceTest, FailedReopenEndsTheProgramWithoutARollingBackup) {
  const std::string before = read_file("sgdat.dat");
  auto& window = open_window();
  // The setting no longer matches the file: it cannot be opened again.
  station.data_file_password = "not the password";
  dialogs.expect_open_file().cancel();
  dialogs.expect_message(open_failure()).title("错误消息").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
  click(window.按钮_恢复);

  EXPECT_EQ(program_ends, 1);
  EXPECT_TRUE(station.stopped);
  EXPECT_FALSE(station.database.is_open());
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(list_folder("back").empty()) << "no copy of a file that did not open";
  EXPECT_EQ(read_file("sgdat.dat"), before);
  // The exit that follows asks nothing and does not run the stop sequence again.
  EXPECT_TRUE(shell::confirm_and_exit(station));
  EXPECT_EQ(program_ends, 1);
  EXPECT_TRUE(list_folder("back").empty());
}

// ---- clearing ------------------------------------------------------------------------

struct Clearing {
  const char* name;
  const char* button;
  const char* question;
  const char* title;
  const char* success;
  // The tables that must lose their rows. The tests compare all other tables with a snapshot taken
  // before the click.
  std::vector<std::string> cleared;
};

void PrintTo(const Clearing& c, std::ostream* os) { *os << c.name; }

const Clearing kPurchase{"Purchase", "按钮_清空", "你确定要清除所有收购数据吗？", "清除收购数据？",
                         "收购数据清除完成！", kPurchaseTables};
const Clearing kOutbound{"Outbound", "按钮_清空出库", "你确定要清除所有出库数据吗？", "清除出库数据？",
                         "出库数据清除成功！", kOutboundTables};

class ClearingTest : public DataMaintenanceTest, public ::testing::WithParamInterface<Clearing> {
 protected:
  void SetUp() override {
    DataMaintenanceTest::SetUp();
    // Read before the seeding adds rows, because the purchase clearing has to bring this table
    // back to exactly this state.
    fresh_values = query("select * from 收购数据扩展表 order by rowid");
    seed_purchase();
    seed_outbound();
  }
  std::vector<std::string> all_tables() const {
    std::vector<std::string> all = kPurchaseTables;
    all.insert(all.end(), kOutboundTables.begin(), kOutboundTables.end());
    all.insert(all.end(), kKeptTables.begin(), kKeptTables.end());
    return all;
  }
  Rows fresh_values;  // 收购数据扩展表 of a fresh file
};

TEST_P(ClearingTest, OkEmptiesItsTablesOnlyThenCompacts) {
  const Clearing& c = GetParam();
  leave_free_pages();
  std::vector<std::string> others = all_tables();
  // Leaves all tables except those of this clearing: the 3 outbound and 9 kept ones for the
  // purchase case, the 2 purchase and 9 kept ones for the outbound case.
  others.erase(std::remove_if(others.begin(), others.end(),
                              [&](const std::string& t) {
                                return std::find(c.cleared.begin(), c.cleared.end(), t) != c.cleared.end();
                              }),
               others.end());
  const auto kept = snapshot(others);
  const std::uintmax_t size_before = size("sgdat.dat");
  const ino_t live = inode("sgdat.dat");
  open_window();
  dialogs.expect_message(c.question).title(c.title).buttons(ui::Buttons::OkCancel).icon(ui::Icon::None).answer(ui::kOk);
  dialogs.expect_message(c.success).title("").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
  click_button(c.button);

  if (c.cleared == kPurchaseTables) {
    EXPECT_EQ(count("收购数据表"), 0);
    EXPECT_EQ(query("select 参数名 from 收购数据扩展表 order by rowid"), (Rows{{"等级"}, {"水分"}, {"水分扣量"}}));
    EXPECT_EQ(query("select count(*) from 收购数据扩展表 "
                    "where 检质证号 is null and 参数值 is null and 输入 = false"),
              (Rows{{"3"}}))
        << "the seed rows hold nothing but their name (a boolean is never NULL)";
    // Compares all columns and not just the names, so a number kept in a column has to start again
    // as it does in a fresh file.
    EXPECT_EQ(query("select * from 收购数据扩展表 order by rowid"), fresh_values) << "as in a fresh file";
  } else {
    for (const std::string& t : c.cleared) EXPECT_EQ(count(t), 0) << t;
  }
  EXPECT_EQ(snapshot(others), kept);
  EXPECT_NE(inode("sgdat.dat"), live) << "compacted into a new file";
  EXPECT_LT(size("sgdat.dat"), size_before);
  EXPECT_EQ(mode("sgdat.dat"), 0600u);
  EXPECT_EQ(list_folder("."), (std::vector<std::string>{"back", "sgdat.dat"})) << "no temporary or journal file";
  EXPECT_TRUE(list_folder("back").empty());
  EXPECT_EQ(program_ends, 0);
  expect_connection_on_the_file();
}

TEST_P(ClearingTest, CancelDeletesNothingButStillCompacts) {
  const Clearing& c = GetParam();
  leave_free_pages();
  const auto before = snapshot(all_tables());
  const std::uintmax_t size_before = size("sgdat.dat");
  const ino_t live = inode("sgdat.dat");
  open_window();
  dialogs.expect_message(c.question).title(c.title).answer(ui::kCancel);
  click_button(c.button);

  // The question is the one message: a compaction that succeeds says nothing, and no success text
  // for the clearing may appear after Cancel.
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.question});
  EXPECT_EQ(snapshot(all_tables()), before);
  EXPECT_NE(inode("sgdat.dat"), live);
  EXPECT_LT(size("sgdat.dat"), size_before);
  EXPECT_EQ(list_folder("."), (std::vector<std::string>{"back", "sgdat.dat"}));
  expect_connection_on_the_file();
}

TEST_P(ClearingTest, TransactionThatCannotBeginDeletesNothing) {
  const Clearing& c = GetParam();
  const auto before = snapshot(all_tables());
  const ino_t live = inode("sgdat.dat");
  // Another connection is writing: the clearing's transaction cannot take
  // the file (after the busy wait).
  db::Connection writer;
  ASSERT_TRUE(writer.open(path("sgdat.dat"), station.data_file_password));
  // The writer changes nothing after this, yet the clearing's own begin has to fail:
  // begin_transaction() takes the write lock at once and not at the first statement that writes.
  ASSERT_TRUE(writer.begin_transaction());
  open_window();
  dialogs.expect_message(c.question).answer(ui::kOk);
  dialogs.expect_message("启动事务失败").title("").icon(ui::Icon::None);
  click_button(c.button);
  // Gives the file free before the checks, since expect_connection_on_the_file() has to write to
  // it.
  writer.rollback();
  writer.close();

  EXPECT_EQ(dialogs.messages().size(), 2u) << "no compaction message";
  EXPECT_EQ(snapshot(all_tables()), before);
  EXPECT_EQ(inode("sgdat.dat"), live) << "no compaction";
  expect_connection_on_the_file();
}

INSTANTIATE_TEST_SUITE_P(Both, ClearingTest, ::testing::Values(kPurchase, kOutbound),
                         [](const auto& info) { return std::string(info.param.name); });

// A trigger that makes the statement fail.
std::string refuse(const std::string& when) {
  // refuse("BEFORE DELETE ON 出库检质") gives a trigger that fails a delete from that table. It fires
  // once per row, so the table must hold rows, which the seeding provides. ABORT undoes the
  // failing statement but leaves the transaction open, so what the earlier statements deleted
  // comes back only through a rollback.
  return "CREATE TRIGGER 拒绝 " + when + " BEGIN SELECT RAISE(ABORT, 'refused'); END";
}

struct ClearingFault {
  const char* name;
  Clearing clearing;
  // May hold several statements, as in the commit cases, which is why it goes through raw_sql()
  // and not through the station's connection.
  std::string fault;  // SQL run on the file beforehand
  bool foreign_keys;  // the station's connection checks foreign keys
  const char* message;
};

void PrintTo(const ClearingFault& c, std::ostream* os) { *os << c.name; }

class ClearingFaultCases : public DataMaintenanceTest, public ::testing::WithParamInterface<ClearingFault> {
 protected:
  void SetUp() override {
    DataMaintenanceTest::SetUp();
    seed_purchase();
    seed_outbound();
  }
};

TEST_P(ClearingFaultCases, RollsBackShowsItsMessageAndSkipsTheCompaction) {
  const ClearingFault& c = GetParam();
  raw_sql(c.fault);
  // SQLite checks foreign keys only on a connection that has this switched on. In the commit cases
  // a row in 钉 refers to a ticket through a deferred key, so the deletes pass and the COMMIT is
  // what fails, with the transaction still open. The line has to follow raw_sql(), whose reopen
  // would drop the setting.
  if (c.foreign_keys) execute("PRAGMA foreign_keys = ON");
  std::vector<std::string> tables = kPurchaseTables;
  tables.insert(tables.end(), kOutboundTables.begin(), kOutboundTables.end());
  tables.insert(tables.end(), kKeptTables.begin(), kKeptTables.end());
  const auto before = snapshot(tables);
  const ino_t live = inode("sgdat.dat");
  open_window();
  dialogs.expect_message(c.clearing.question).answer(ui::kOk);
  dialogs.expect_message(c.message).title("").icon(ui::Icon::None);
  click_button(c.clearing.button);

  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{c.clearing.question, c.message}));
  // In the PurchaseSeedRow case the old values have already been deleted when the new row is
  // refused, so equal tables show a real rollback and not just a statement that never ran.
  EXPECT_EQ(snapshot(tables), before) << "the whole clearing rolled back";
  EXPECT_FALSE(station.database.in_transaction());
  EXPECT_EQ(inode("sgdat.dat"), live) << "no compaction";
  EXPECT_EQ(watching.open_at_prompt, (std::vector<bool>{true, true}));
  expect_connection_on_the_file();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClearingFaultCases,
    ::testing::Values(
        ClearingFault{"PurchaseTickets", kPurchase, refuse("BEFORE DELETE ON 收购数据表"), false, "请除-收购数据表-失败"},
        ClearingFault{"PurchaseValues", kPurchase, refuse("BEFORE DELETE ON 收购数据扩展表"), false, "清除-收购扩展数据表-失败"},
        ClearingFault{"PurchaseSeedRow", kPurchase,
                      refuse("BEFORE INSERT ON 收购数据扩展表 WHEN NEW.参数名 = '水分'"), false, "清除失败"},
        ClearingFault{"PurchaseCommit", kPurchase,
                      "CREATE TABLE 钉(票 TEXT REFERENCES 收购数据表(检质证号) DEFERRABLE INITIALLY DEFERRED);"
                      "INSERT INTO 钉 VALUES('T1')",
                      true, "清除失败"},
        ClearingFault{"OutboundTickets", kOutbound, refuse("BEFORE DELETE ON 检斤出库单"), false, "清空-检斤出库单-失败"},
        ClearingFault{"OutboundQuality", kOutbound, refuse("BEFORE DELETE ON 出库检质"), false, "清空-出库检质-失败"},
        ClearingFault{"OutboundChanged", kOutbound, refuse("BEFORE DELETE ON 已改出库单"), false, "清空-已改出库单-失败"},
        ClearingFault{"OutboundCommit", kOutbound,
                      "CREATE TABLE 钉(单 INTEGER REFERENCES 检斤出库单(id) DEFERRABLE INITIALLY DEFERRED);"
                      "INSERT INTO 钉 SELECT min(id) FROM 检斤出库单",
                      true, "清空-已改出库单-失败"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- compaction ----------------------------------------------------------------------

struct CompactionFailure {
  const char* name;
  // What the replaced compact_file returns. Each of the three codes has a message of its own, and
  // with none of them does the program end as long as the file opens again.
  int result;
  const char* message;
};

void PrintTo(const CompactionFailure& c, std::ostream* os) { *os << c.name; }

class CompactionFailureTest : public DataMaintenanceTest,
                              public ::testing::WithParamInterface<CompactionFailure> {};

TEST_P(CompactionFailureTest, ShowsItsMessageAndGoesOnWithTheReopenedFile) {
  const CompactionFailure& c = GetParam();
  auto& window = open_window();
  std::vector<std::string> calls;
  // Stands in for the window's compaction, so the file stays untouched and the result is the one
  // of the case. The recorded text ends with the connection's state: the station must have let go
  // of the file before a compaction replaces it.
  window.compact_file = [&](const std::string& file, const std::string& password, bool has_password) {
    calls.push_back(file + "|" + password + "|" + (has_password ? "yes" : "no") + "|" +
                    (station.database.is_open() ? "open" : "closed"));
    return c.result;
  };
  dialogs.expect_message("你确定要清除所有收购数据吗？").answer(ui::kCancel);
  dialogs.expect_message(c.message).title("").icon(ui::Icon::Information).buttons(ui::Buttons::Ok);
  click(window.按钮_清空);

  EXPECT_EQ(calls, std::vector<std::string>{path("sgdat.dat") + "|kqm3857|yes|closed"});
  EXPECT_EQ(watching.open_at_prompt, (std::vector<bool>{true, false})) << "the message comes before the reopen";
  EXPECT_EQ(program_ends, 0);
  expect_connection_on_the_file();
}

INSTANTIATE_TEST_SUITE_P(
    Results, CompactionFailureTest,
    ::testing::Values(CompactionFailure{"NoEngine", 1, "对不起，您的系统文件或系统函数被破坏！"},
                      CompactionFailure{"FormatOrPassword", 2, "对不起，您所选定文件格式或密码错误"},
                      CompactionFailure{"FileStep", 3, "对不起，请先关闭数据库"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataMaintenanceTest, CompactionWithAWrongPasswordLeavesTheFileAndEndsAfterTheReopen) {
  const std::string before = read_file("sgdat.dat");
  auto& window = open_window();
  // The connection that is already open does not notice the change. The compaction uses the
  // setting first and reports its own message, then the reopen fails with the second one. It is
  // the failed reopen that ends the program, not the failed compaction.
  station.data_file_password = "not the password";
  dialogs.expect_message("你确定要清除所有出库数据吗？").answer(ui::kCancel);
  dialogs.expect_message("对不起，您所选定文件格式或密码错误").icon(ui::Icon::Information);
  dialogs.expect_message(open_failure()).title("错误消息").icon(ui::Icon::None);
  click(window.按钮_清空出库);

  EXPECT_EQ(read_file("sgdat.dat"), before);
  EXPECT_EQ(list_folder("."), (std::vector<std::string>{"back", "sgdat.dat"})) << "no temporary file left";
  EXPECT_EQ(program_ends, 1);
  EXPECT_TRUE(station.stopped);
  EXPECT_TRUE(list_folder("back").empty());
}

// ---- the whole run ---------------------------------------------------------------------

// Through the program's event loop: a reopen that fails inside the modal
// window ends the run, with no exit question and no rolling backup.
TEST_F(DataMaintenanceTest, FailedReopenEndsTheRunFromInsideTheModalWindow) {
  station.database.close();
  station.end_program = [this] {
    ++program_ends;
    // Code 0 here and code 1 from the timer below let the result of run_station() tell a proper
    // end from a timeout.
    QCoreApplication::exit(0);
  };
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] {
    ADD_FAILURE() << "the program did not end";
    QCoreApplication::exit(1);
  });
  // Ten seconds. A run that never ends would otherwise hang the test, because run_station()
  // returns only once the event loop does.
  safety.start(10000);

  dialogs.expect_window<shell::LoginWindow>([&](shell::LoginWindow& login) {
    type_text(login.编辑框_密码, kOperatorPassword);
    click(login.按钮_登录);
    // Queued for the event loop, because the main window and its menu are used only after the
    // login is done. The second click opens the modal maintenance window from inside this
    // callback, which is the nesting the test is about.
    QTimer::singleShot(0, qApp, [this] {
      auto* menu = station.main_window->卷帘式菜单1;
      click(menu->group_button(2));
      click(menu->item_button(2, 2));
    });
  });
  dialogs.expect_window<shell::DataMaintenanceWindow>([&](shell::DataMaintenanceWindow& w) {
    // Changed only at this point, since the run first had to open the file with the right password
    // for the login.
    station.data_file_password = "changed";  // the file no longer opens
    click(w.按钮_恢复);
  });
  dialogs.expect_open_file().cancel();
  dialogs.expect_message(open_failure()).title("错误消息");

  shell::Program program;
  shell::register_windows(program);
  EXPECT_EQ(shell::run_station(station, program), 0);
  EXPECT_EQ(program_ends, 1);
  EXPECT_TRUE(station.stopped);
  EXPECT_EQ(station.main_window, nullptr);
  EXPECT_TRUE(list_folder("back").empty());
}

// ---- the build's schema --------------------------------------------------------------

// A backup of the older build's schema is put back only by the older build:
// the newer one would refuse it at the reopen and end.
class RestoreSchemaTest : public harness::BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    fs::create_directory(path("back"));
  }
};

TEST_P(RestoreSchemaTest, AnOlderFileIsRestoredOnlyByTheOlderBuild) {
  db::NewDataFile older_file;
  older_file.unit_name = "旧版粮库";
  older_file.operator_name = "李四";
  older_file.operator_password = "ls";
  // data_password is not set and keeps its default, which has to match the station's password.
  // Otherwise the older build would refuse the file too, and the outcome would say nothing about
  // the schema.
  older_file.older_schema = true;
  std::string error;
  ASSERT_TRUE(db::create_data_file(path("back/older.dat"), older_file, &error)) << error;
  const std::string before = read_file("sgdat.dat");
  shell::DataMaintenanceWindow window(station);
  show(window);
  dialogs.expect_open_file().answer(path("back/older.dat"));
  // Both builds get the same file, so the build alone decides between the two messages.
  dialogs.expect_message(older() ? "恢复成功" : "恢复失败").title("").icon(ui::Icon::None);
  click(window.按钮_恢复);

  EXPECT_EQ(program_ends, 0);
  ASSERT_TRUE(station.database.is_open());
  if (older()) {
    EXPECT_TRUE(test_data::same_contents(path("sgdat.dat"), path("back/older.dat")));
    // The operator 李四 exists only in the older file, so the station is now reading the restored
    // data.
    EXPECT_EQ(query("select 检斤员 from 检斤员"), (Rows{{"李四"}}));
  } else {
    EXPECT_EQ(read_file("sgdat.dat"), before);
    EXPECT_EQ(query("select 检斤员 from 检斤员"), (Rows{{kOperatorName}}));
  }
}

// A TEST_P runs only once it is instantiated. This supplies the builds that older() tells apart in
// the test above.
STATION_FOR_BOTH_BUILDS(RestoreSchemaTest);

}  // namespace
