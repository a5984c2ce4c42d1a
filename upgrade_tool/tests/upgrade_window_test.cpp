// The upgrade window on every kind of file a user may point it at: the log
// it shows, whether the file changed, the columns afterwards.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/folder_lock.h"
#include "platform/ini/ini.h"
#include "platform/text/text.h"
#include "upgrade_test_files.h"
#include "upgrade_tool/upgrade.h"
#include "upgrade_tool/upgrade_window.h"

namespace {

using upgrade_test::NewerColumns;
using upgrade_tool::UpgradeWindow;

// A log that begins with this line is from a run that got past the missing-file and
// running-station refusals; those two answers come without it. The expected logs below are built
// on it.
constexpr const char* kStart = "开始升级数据库表...\r\n";
constexpr const char* kBothAdded = "开始升级数据库表...\r\n修改品种表完成\r\n修改收购数据表完成\r\n";
constexpr const char* kBothThere = "开始升级数据库表...\r\n品种表已有场地扣量\r\n收购数据表已有粮食价款\r\n";
// Both tables are named as failed even when only one statement, or the commit, went wrong, because
// the two changes share one transaction.
constexpr const char* kBothFailed = "开始升级数据库表...\r\n修改品种表失败\r\n修改收购数据表失败\r\n";

// The log as the box shows it: Qt keeps each line end as LF alone.
std::string as_shown(std::string log) {
  // Only the CR at the found position is erased, so "a\r\nb" becomes "a\nb". The condition assigns
  // `at` before the body uses it, and the search starts over until no CR LF pair is left.
  for (std::size_t at; (at = log.find("\r\n")) != std::string::npos;) log.erase(at, 1);
  return log;
}

// The open file descriptors of this process on `path`.
int descriptors_on(const std::string& path) {
  int n = 0;
  std::error_code ec;
  // The links under /proc/self/fd hold resolved paths, so the name is resolved in the same way
  // before the comparison. The weak form also accepts a file that does not exist, which then
  // counts as 0.
  const std::string target = std::filesystem::weakly_canonical(path, ec).string();
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    // Each entry has an error code of its own, so a link that cannot be read is skipped and does
    // not end the count.
    std::error_code link_ec;
    const auto link = std::filesystem::read_symlink(fd.path(), link_ec);
    if (!link_ec && link.string() == target) ++n;
  }
  return n;
}

class UpgradeWindowTest : public ::testing::Test {
 protected:
  // Sets up names only: no file exists at path_ until a test makes one, and the tests for missing
  // files rely on that.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    path_ = folder_ + "/sgdat.dat";
  }

  // Every call gives a window with its own connection, so a statement hook has to be set again on
  // each new window.
  std::unique_ptr<UpgradeWindow> open_window() {
    auto window = std::make_unique<UpgradeWindow>(folder_);
    // A file another program holds fails after a short wait, not 5 s.
    window->database().set_busy_timeout(50);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }

  // Goes through the button as a user would. The click is delivered before mouseClick returns, so
  // callers can read the log and the file straight afterwards.
  static void run(UpgradeWindow& window, const std::string& path) {
    window.编辑框1->set_text(path);
    QTest::mouseClick(window.按钮2, Qt::LeftButton);
  }

  QTemporaryDir dir_;
  std::string folder_;
  std::string path_;
};

TEST_F(UpgradeWindowTest, ShowsItsControlsWithTheDataFileOfItsFolder) {
  auto window = open_window();
  EXPECT_EQ(window->windowTitle(), "");
  EXPECT_EQ(window->size(), QSize(380, 250));
  EXPECT_EQ(window->pos(), QPoint(50, 50));
  EXPECT_EQ(window->编辑框1->objectName(), "编辑框1");
  EXPECT_EQ(window->编辑框1->geometry(), QRect(8, 8, 352, 32));
  // The path is proposed although the folder is still empty here: the window fills it in without
  // needing the file.
  EXPECT_EQ(window->编辑框1->text_utf8(), folder_ + "/sgdat.dat");
  EXPECT_EQ(window->编辑框2->objectName(), "编辑框2");
  EXPECT_EQ(window->编辑框2->geometry(), QRect(8, 48, 264, 160));
  EXPECT_TRUE(window->编辑框2->read_only());
  EXPECT_EQ(window->编辑框2->text_utf8(), "");
  EXPECT_EQ(window->按钮2->objectName(), "按钮2");
  EXPECT_EQ(window->按钮2->text(), "修改表");
  EXPECT_EQ(window->按钮2->geometry(), QRect(280, 48, 72, 56));
  // A folder given with a trailing "/" proposes the same file.
  UpgradeWindow other(folder_ + "/");
  EXPECT_EQ(other.编辑框1->text_utf8(), folder_ + "/sgdat.dat");
}

// ---- every kind of file ------------------------------------------------------

struct Prepared {
  std::string path;              // typed into 编辑框1
  // Typed as void so that a db::Connection and a bare sqlite3 handle both fit. What lets go of the
  // file is the deleter, run by reset(); where nobody holds the file the pointer is null and
  // reset() does nothing.
  std::shared_ptr<void> holder;  // another program holding the file, for the run
};

// One row of the table of cases. The preparation is a function and not a ready path, because the
// temporary folder exists only once the fixture of the running test is set up.
struct FileCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  std::function<Prepared(const std::string& folder)> prepare;
  std::string log;  // "<path>" stands for the path typed
  // Whether the SHA-256 of the file must differ after the run; when false it must be the same byte
  // for byte.
  bool changes;
  // The columns afterwards; nullopt where there is no data file to read.
  std::optional<NewerColumns> columns;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// With the default argument the result keeps the "<path>" mark, which the test replaces with the
// path typed. The unreplaced text also serves as a key: comparing a case's log with open_failed()
// tells whether the open was meant to fail.
std::string open_failed(const char* path_mark = "<path>") {
  return std::string(kStart) + "打开数据库文件" + path_mark + "失败!\r\n";
}

Prepared data_file(const std::string& folder, bool older) {
  const std::string p = folder + "/sgdat.dat";
  upgrade_test::make_data_file(p, older);
  return {p, nullptr};
}

// A writer of another connection in its transaction: no other can write the file.
std::shared_ptr<void> hold_as_writer(const std::string& path) {
  auto writer = std::make_shared<db::Connection>();
  EXPECT_TRUE(writer->open(path, upgrade_test::kPassword)) << writer->last_error();
  EXPECT_TRUE(writer->begin_transaction()) << writer->last_error();
  EXPECT_TRUE(writer->execute("insert into 车种表 values ('三轮')"));
  // The deleter's own copy of `writer` keeps the connection alive after this function returns. On
  // release it rolls back first, so the inserted row never reaches the file, and then drops the
  // connection. The lambda is mutable because reset() changes the captured copy.
  return std::shared_ptr<void>(writer.get(), [writer](void*) mutable {
    writer->rollback();
    writer.reset();
  });
}

// A reader in the middle of a statement: the commit cannot finish.
std::shared_ptr<void> hold_as_reader(const std::string& path) {
  sqlite3* reader = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(reader, "select * from 检斤员", -1, &st, nullptr), SQLITE_OK);
  // The step has to return a row: a statement that has run to its end gives up its read lock, and
  // the file would no longer be held.
  EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
  return std::shared_ptr<void>(reader, [st](void* h) {
    // The statement is finalized first, since sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(st);
    sqlite3_close(static_cast<sqlite3*>(h));
  });
}

const std::vector<FileCase>& file_cases() {
  // Built on the first call and kept for the process. Building it touches no file, as the prepare
  // functions run only inside the tests.
  static const std::vector<FileCase> cases = {
      {"OlderFile", [](const std::string& f) { return data_file(f, true); }, kBothAdded, true,
       NewerColumns{true, true}},
      {"OnlyYardRate",
       [](const std::string& f) {
         Prepared p = data_file(f, true);
         // The added column becomes the table's last one, which is where newer_columns_of looks
         // for it. The run should then report this table as already done and change only the
         // other.
         upgrade_test::add_newer_column(p.path, "品种表", "场地扣量");
         return p;
       },
       std::string(kStart) + "品种表已有场地扣量\r\n修改收购数据表完成\r\n", true, NewerColumns{true, true}},
      {"OnlyGrainPayment",
       [](const std::string& f) {
         Prepared p = data_file(f, true);
         upgrade_test::add_newer_column(p.path, "收购数据表", "粮食价款");
         return p;
       },
       std::string(kStart) + "修改品种表完成\r\n收购数据表已有粮食价款\r\n", true, NewerColumns{true, true}},
      {"CurrentFile", [](const std::string& f) { return data_file(f, false); }, kBothThere, false,
       NewerColumns{true, true}},
      {"AnotherPassword",
       [](const std::string& f) {
         const std::string p = f + "/sgdat.dat";
         // The file is sound and differs only in its password. Its columns can still be compared
         // after the refusal, because newer_columns_of reads through sqlite3 directly and not
         // through db::Connection.
         upgrade_test::make_data_file(p, true, "别的密码");
         return Prepared{p, nullptr};
       },
       open_failed(), false, NewerColumns{false, false}},
      {"TextFile",
       [](const std::string& f) {
         const std::string p = f + "/sgdat.dat";
         test_files::write_bytes(p, text::utf8_to_gbk("这不是数据文件\r\n"));
         return Prepared{p, nullptr};
       },
       open_failed(), false, std::nullopt},
      {"EmptyFile",
       [](const std::string& f) {
         const std::string p = f + "/sgdat.dat";
         // SQLite itself takes a zero-length file for an empty database, so this case shows that
         // the tool refuses it and also leaves it at zero bytes.
         test_files::write_bytes(p, "");
         return Prepared{p, nullptr};
       },
       open_failed(), false, std::nullopt},
      {"SqliteFileThatIsNoDataFile",
       [](const std::string& f) {
         const std::string p = f + "/sgdat.dat";
         // Both tables are there by name but with a single column each, so matching table names
         // are not enough for the open to succeed.
         upgrade_test::run_sql(p, "CREATE TABLE 品种表 (品种编号 TEXT); CREATE TABLE 收购数据表 (检质证号 TEXT)");
         return Prepared{p, nullptr};
       },
       open_failed(), false, NewerColumns{false, false}},
      {"NoFile", [](const std::string& f) { return Prepared{f + "/sgdat.dat", nullptr}; }, "数据库文件不存在", false,
       std::nullopt},
      {"MistypedFolder", [](const std::string& f) { return Prepared{f + "/没有/sgdat.dat", nullptr}; },
       "数据库文件不存在", false, std::nullopt},
      {"Folder",
       [](const std::string& f) {
         // A folder passes the exists() check but has "" as its SHA-256, before and after, so the
         // case rests on the log and on the folder still being there.
         QDir(QString::fromStdString(f)).mkdir(QStringLiteral("sgdat.dat"));
         return Prepared{f + "/sgdat.dat", nullptr};
       },
       "数据库文件不存在", false, std::nullopt},
      {"EmptyPath", [](const std::string&) { return Prepared{"", nullptr}; }, "数据库文件不存在", false, std::nullopt},
      // The open's write check cannot take the file either: it is refused as
      // one that cannot be written (now).
      {"HeldByAWriter",
       [](const std::string& f) {
         Prepared p = data_file(f, true);
         p.holder = hold_as_writer(p.path);
         return p;
       },
       open_failed(), false, NewerColumns{false, false}},
      {"HeldByAReader",
       [](const std::string& f) {
         Prepared p = data_file(f, true);
         // A read lock does not stop the open or the start of a transaction, only the commit. The
         // expected log is therefore the failure of both tables and not a failed open, as it is
         // with a writer.
         p.holder = hold_as_reader(p.path);
         return p;
       },
       kBothFailed, false, NewerColumns{false, false}},
      {"TicketTableMissing",
       [](const std::string& f) {
         Prepared p = data_file(f, true);
         // Unlike the file with two bare tables, this one still opens, and the run fails later.
         // 品种表 is intact, yet it must not keep a new column when the other table cannot get its
         // own.
         upgrade_test::run_sql(p.path, "DROP TABLE 收购数据表");
         return p;
       },
       kBothFailed, false, NewerColumns{false, false}},
  };
  return cases;
}

class FileKindTest : public UpgradeWindowTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileKindTest, LogsWhatItDidAndChangesOnlyWhatItUpgrades) {
  const FileCase& c = GetParam();
  Prepared prepared = c.prepare(folder_);
  const std::string& path = prepared.path;
  const bool existed = upgrade_test::exists(path);
  // Taken after the preparation, so columns added or tables dropped there count as the starting
  // state, and while a holder already has the file. A writer's uncommitted row must not show in
  // either hash.
  const std::string before = upgrade_test::sha256_of(path);
  auto window = open_window();
  run(*window, path);
  // Released before any check, so that a writer's rollback is over when the hash is taken and the
  // journal is looked for.
  prepared.holder.reset();

  std::string log = c.log;
  // The mark is six characters long. Logs without it are compared as they stand.
  if (const auto mark = log.find("<path>"); mark != std::string::npos) log.replace(mark, 6, path);
  EXPECT_EQ(window->log(), log);
  EXPECT_EQ(window->编辑框2->text_utf8(), as_shown(log));
  const std::string after = upgrade_test::sha256_of(path);
  if (c.changes) {
    EXPECT_NE(after, before);
  } else {
    EXPECT_EQ(after, before);
  }
  // Cases without a value have to skip this, because read_rows records a test failure for a path
  // it cannot open or query.
  if (c.columns) {
    EXPECT_EQ(upgrade_test::newer_columns_of(path), *c.columns);
  }
  // Nothing made at a path that had nothing, no journal left beside a file.
  EXPECT_EQ(upgrade_test::exists(path), existed);
  // With an empty path the name would be just "-journal", a file in the working directory that has
  // nothing to do with the run.
  if (!path.empty()) {
    EXPECT_FALSE(upgrade_test::exists(path + "-journal"));
  }
  // The connection stays open on a file it opened, for the window's life.
  EXPECT_EQ(window->database().is_open(), c.log.rfind(kStart, 0) == 0 && c.log != open_failed());
}

// Each case is a test of its own, with a name such as
// Kinds/FileKindTest.LogsWhatItDidAndChangesOnlyWhatItUpgrades/OlderFile.
INSTANTIATE_TEST_SUITE_P(Kinds, FileKindTest, ::testing::ValuesIn(file_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- runs and the connection --------------------------------------------------

TEST_F(UpgradeWindowTest, ASecondRunFindsBothColumnsAndChangesNothing) {
  upgrade_test::make_data_file(path_, true);
  auto window = open_window();
  run(*window, path_);
  ASSERT_EQ(window->log(), kBothAdded);
  const std::string upgraded = upgrade_test::sha256_of(path_);
  run(*window, path_);
  // The whole log is compared, so this also shows that a run replaces the earlier text and does
  // not add to it.
  EXPECT_EQ(window->log(), kBothThere);
  EXPECT_EQ(window->编辑框2->text_utf8(), as_shown(kBothThere));
  EXPECT_EQ(upgrade_test::sha256_of(path_), upgraded);
  // A run on a missing file replaces the log too.
  run(*window, folder_ + "/无.dat");
  EXPECT_EQ(window->log(), "数据库文件不存在");
  EXPECT_EQ(window->编辑框2->text_utf8(), "数据库文件不存在");
}

TEST_F(UpgradeWindowTest, UsesThePasswordSettingOfItsFolder) {
  // The password differs from the one the other tests use, and a file with a password the tool
  // does not expect is refused, so the upgrade succeeds only if the setting was read from this
  // folder.
  ASSERT_TRUE(ini::write_key(folder_ + "/config.ini", "数据文件", "密码", "本站密码"));
  upgrade_test::make_data_file(path_, true, "本站密码");
  auto window = open_window();
  run(*window, path_);
  EXPECT_EQ(window->log(), kBothAdded);
  EXPECT_EQ(upgrade_test::newer_columns_of(path_), (NewerColumns{true, true}));
}

// A station runs in the file's folder (it holds the folder's lock): the
// tool says so and leaves the file alone; once the station has ended it
// upgrades, holding the folder itself until the columns are in.
TEST_F(UpgradeWindowTest, RefusesTheFileOfARunningStation) {
  upgrade_test::make_data_file(path_, true);
  const std::string before = upgrade_test::sha256_of(path_);
  // Kept in a unique_ptr so that the lock can be given up in the middle of the test by destroying
  // it.
  auto station = std::make_unique<db::FolderLock>();
  ASSERT_EQ(station->acquire(folder_), db::FolderLock::Result::Held);
  auto window = open_window();
  run(*window, path_);
  const std::string refusal = "站点程序正在使用此数据库文件，请先退出它再升级：" + folder_ + "\r\n";
  EXPECT_EQ(window->log(), refusal);
  EXPECT_EQ(window->编辑框2->text_utf8(), as_shown(refusal));
  EXPECT_FALSE(window->database().is_open());
  EXPECT_EQ(descriptors_on(path_), 0) << "the file was not opened";
  EXPECT_EQ(upgrade_test::sha256_of(path_), before);

  station.reset();
  bool folder_held_while_upgrading = false;
  // Set only after the refused run, on the same window. At "BEGIN" it tries to take the folder as
  // a starting station would; the attempt must find it in use even though both locks belong to
  // this process. The trial lock ends with its block.
  window->database().set_statement_hook([&](std::string_view s) {
    if (s == "BEGIN") {
      db::FolderLock starting_station;
      folder_held_while_upgrading = starting_station.acquire(folder_) == db::FolderLock::Result::InUse;
    }
    return true;
  });
  run(*window, path_);
  EXPECT_EQ(window->log(), kBothAdded);
  EXPECT_TRUE(folder_held_while_upgrading) << "no station starts on the file half way";
  db::FolderLock after;
  EXPECT_EQ(after.acquire(folder_), db::FolderLock::Result::Held) << "released once the upgrade is done";
}

TEST_F(UpgradeWindowTest, EachRunClosesTheEarlierConnectionAndTheWindowClosesItsOwn) {
  upgrade_test::make_data_file(path_, true);
  const std::string other = folder_ + "/其他.dat";
  upgrade_test::make_data_file(other, false);
  auto window = open_window();
  run(*window, path_);
  EXPECT_TRUE(window->database().is_open());
  EXPECT_EQ(descriptors_on(path_), 1);
  run(*window, other);
  EXPECT_EQ(window->database().path(), other);
  EXPECT_EQ(descriptors_on(path_), 0);
  EXPECT_EQ(descriptors_on(other), 1);
  // A run that opens nothing must still close the connection left by the one before it.
  run(*window, folder_ + "/无.dat");
  EXPECT_FALSE(window->database().is_open());
  EXPECT_EQ(descriptors_on(other), 0);
  run(*window, path_);
  ASSERT_EQ(descriptors_on(path_), 1);
  window.reset();
  EXPECT_EQ(descriptors_on(path_), 0);
}

TEST_F(UpgradeWindowTest, TheStartLineIsPaintedAndTheCursorWaitsWhileTheTablesChange) {
  upgrade_test::make_data_file(path_, true);
  auto window = open_window();
  // What the log box showed when it was last painted.
  struct PaintWatch : QObject {
    QWidget* box_viewport;
    std::function<QString()> text;
    QString painted;
    bool eventFilter(QObject* o, QEvent* e) override {
      // The filter sees the event before the box handles it, so this is the text about to be
      // drawn. Painting of the box goes to its viewport, which is why the filter is installed
      // there and not on the box.
      if (o == box_viewport && e->type() == QEvent::Paint) painted = text();
      // Returning false lets the event through, so the box still paints.
      return false;
    }
  } watch;
  watch.box_viewport = window->编辑框2->viewport();
  watch.text = [&] { return window->编辑框2->toPlainText(); };
  window->编辑框2->viewport()->installEventFilter(&watch);

  std::vector<std::string> statements;
  QString painted_at_begin;
  bool waiting_at_begin = false;
  window->database().set_statement_hook([&](std::string_view s) {
    statements.emplace_back(s);
    if (s == "BEGIN") {
      painted_at_begin = watch.painted;
      // overrideCursor() is null when no override is set, so it is tested before its shape is
      // read.
      waiting_at_begin = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }
    return true;
  });
  run(*window, path_);
  EXPECT_EQ(window->log(), kBothAdded);
  // Exactly one line: the box was repainted after the start line was written and before the
  // transaction began, with no result in it yet.
  EXPECT_EQ(painted_at_begin, QStringLiteral("开始升级数据库表...\n"));
  EXPECT_TRUE(waiting_at_begin);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is back after the run";
  // The statements as the tool gives them, in one transaction.
  const std::vector<std::string> writes(std::find(statements.begin(), statements.end(), "BEGIN"), statements.end());
  EXPECT_EQ(writes, (std::vector<std::string>{"BEGIN", "PRAGMA ignore_check_constraints = ON",
                                              "alter table 品种表 add column 场地扣量 double",
                                              "alter table 收购数据表 add column 粮食价款 double",
                                              "PRAGMA ignore_check_constraints = OFF", "COMMIT"}));
}

// A failure at any step of the transaction leaves the file byte for byte as
// it was, and names every table that lacked its column.
TEST_F(UpgradeWindowTest, AStepThatFailsTakesTheWholeUpgradeBack) {
  // The hook compares whole statements, so these must match the tool's text exactly. A step that
  // matched nothing would let the upgrade succeed, and the log check would fail.
  const std::vector<std::string> steps = {"BEGIN", "PRAGMA ignore_check_constraints = ON",
                                          "alter table 品种表 add column 场地扣量 double",
                                          "alter table 收购数据表 add column 粮食价款 double",
                                          "PRAGMA ignore_check_constraints = OFF", "COMMIT"};
  upgrade_test::make_data_file(path_, true);
  // Gives the update at the end of the loop a row to act on; on an empty table it would succeed
  // whether or not the row checks were on.
  upgrade_test::run_sql(path_, "INSERT INTO 品种表 VALUES ('01', '玉米', 1, 2, '', '', 0, 0, '1.2;1.1')");
  const std::string before = upgrade_test::sha256_of(path_);
  // All steps use the same file, which works only because each failed run leaves it unchanged.
  for (const std::string& step : steps) {
    SCOPED_TRACE(step);
    auto window = open_window();
    // Returning false makes that one statement fail while the rest run. With the "= OFF" step
    // refused, the upgrade's own way of turning the checks back on is blocked as well.
    window->database().set_statement_hook([&](std::string_view s) { return s != step; });
    run(*window, path_);
    EXPECT_EQ(window->log(), kBothFailed);
    EXPECT_EQ(upgrade_test::sha256_of(path_), before);
    EXPECT_FALSE(upgrade_test::exists(path_ + "-journal"));
    // The connection never stays open with the row checks off.
    if (window->database().is_open()) {
      window->database().set_statement_hook({});
      // The text 'abc' breaks the column's row check, so the update is refused only if checks are
      // on again for this connection.
      EXPECT_FALSE(window->database().execute("update 品种表 set 扦样加量 = 'abc'"));
    }
  }
  // The same file still upgrades once nothing stands in the way.
  auto window = open_window();
  run(*window, path_);
  EXPECT_EQ(window->log(), kBothAdded);
}

}  // namespace
