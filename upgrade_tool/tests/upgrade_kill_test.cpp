// The upgrade killed (SIGKILL) between its statements, before its commit and
// at random moments: the file always passes the integrity check and is
// either the older file with all its rows or the upgraded one, never a file
// with one new column and not the other.
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "upgrade_test_files.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using upgrade_test::NewerColumns;

constexpr int kTickets = 10000;
constexpr const char* kDone = "开始升级数据库表...\r\n修改品种表完成\r\n修改收购数据表完成\r\n";

// An older file with enough tickets that the upgrade takes a while.
void fill_tickets(const std::string& path) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "INSERT INTO 品种表 VALUES ('01', '玉米', 1, 2, '', '', 0, 0, '1.2;1.1');"
                         "INSERT INTO 品种表 VALUES ('02', '大豆', 1, 1, '', '', 0, 0, '')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* t = nullptr;
  sqlite3_stmt* v = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h,
                               "INSERT INTO 收购数据表 (检质证号, 日期, 品名, 姓名, 车牌号, 毛重, 毛检完成, 检斤员, 皮重, "
                               "净重, 金额, 余额, 皮检完成) VALUES (?, '2024-03-05 08:00:00', '玉米', '王五', '黑A1', "
                               "?, 1, '张三', 10000, ?, 12000, 12000, 1)",
                               -1, &t, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES (?, '水分', 14.5, 1)",
                               -1, &v, nullptr),
            SQLITE_OK);
  for (int i = 1; i <= kTickets; ++i) {
    const std::string no = "2024" + std::to_string(1000000 + i);
    sqlite3_bind_text(t, 1, no.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(t, 2, 20000 + i);
    sqlite3_bind_int(t, 3, 10000 + i);
    ASSERT_EQ(sqlite3_step(t), SQLITE_DONE);
    sqlite3_reset(t);
    sqlite3_bind_text(v, 1, no.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(v), SQLITE_DONE);
    sqlite3_reset(v);
  }
  sqlite3_finalize(t);
  sqlite3_finalize(v);
  ASSERT_EQ(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
}

// A running child; its standard output is read through `out`.
struct Child {
  pid_t pid = -1;
  int out = -1;
};

Child start_child(const std::string& path, const std::string& die_at) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> args = {STATION_UPGRADE_CHILD_PATH, path, upgrade_test::kPassword};
  if (!die_at.empty()) args.push_back(die_at);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Child child;
  EXPECT_EQ(posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  child.out = fds[0];
  return child;
}

// Reads what the child writes until it ends or `until` is seen; false when
// nothing came within ten seconds.
bool read_child(const Child& child, std::string* got, const char* until = nullptr) {
  char buf[256];
  for (;;) {
    if (until && got->find(until) != std::string::npos) return true;
    pollfd p{child.out, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return false;
    const ssize_t n = ::read(child.out, buf, sizeof buf);
    if (n <= 0) return !until;
    got->append(buf, static_cast<std::size_t>(n));
  }
}

// How the child ended: "exit 0", "SIGKILL", ...
std::string wait_child(Child& child) {
  int status = 0;
  EXPECT_EQ(::waitpid(child.pid, &status, 0), child.pid);
  ::close(child.out);
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL ? "SIGKILL" : "signal";
  return "exit " + std::to_string(WEXITSTATUS(status));
}

class KillTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    ASSERT_TRUE(dir_->isValid());
    older_ = dir_->path().toStdString() + "/older.dat";
    upgrade_test::make_data_file(older_, true);
    fill_tickets(older_);
    older_sha256_ = upgrade_test::sha256_of(older_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override { path_ = dir_->path().toStdString() + "/sgdat.dat"; }

  void fresh_copy() {
    std::filesystem::remove(path_);
    std::filesystem::remove(path_ + "-journal");
    std::filesystem::copy_file(older_, path_);
  }

  // Reopens the file as the station does after a crash (rolling back what a
  // crash in the middle of the commit left) and checks it:
  // whole, with all its rows, both new columns or neither. Tells which.
  NewerColumns check_file() {
    NewerColumns columns{false, false};
    {
      db::Connection c;
      EXPECT_TRUE(c.open(path_, upgrade_test::kPassword)) << c.last_error();
      EXPECT_EQ(db::Recordset(c, "PRAGMA integrity_check").text("integrity_check"), "ok");
      EXPECT_EQ(db::Recordset(c, "select count(*) as n, sum(毛重) as w from 收购数据表").integer("n"), kTickets);
      EXPECT_EQ(db::Recordset(c, "select sum(净重) as w from 收购数据表").number("w"),
                10000.0 * kTickets + kTickets * (kTickets + 1) / 2.0);
      EXPECT_EQ(db::Recordset(c, "select count(*) as n from 收购数据扩展表").integer("n"), kTickets + 3);
      EXPECT_EQ(db::Recordset(c, "select count(*) as n from 品种表").integer("n"), 2);
    }
    columns = upgrade_test::newer_columns_of(path_);
    EXPECT_EQ(columns.yard_rate, columns.grain_payment) << "one new column without the other";
    return columns;
  }

  static QTemporaryDir* dir_;
  static std::string older_;
  static std::string older_sha256_;
  std::string path_;
};

QTemporaryDir* KillTest::dir_ = nullptr;
std::string KillTest::older_;
std::string KillTest::older_sha256_;

TEST_F(KillTest, KilledBeforeItsCommitTheFileStaysOlderAndWhole) {
  const std::vector<std::string> points = {
      "alter table 收购数据表 add column 粮食价款 double",  // between the statements
      "PRAGMA ignore_check_constraints = OFF",
      "COMMIT",
  };
  for (const std::string& point : points) {
    SCOPED_TRACE(point);
    fresh_copy();
    Child child = start_child(path_, point);
    std::string out;
    EXPECT_TRUE(read_child(child, &out));
    EXPECT_EQ(wait_child(child), "SIGKILL");
    EXPECT_EQ(out, "B") << "killed inside the transaction";
    // Nothing reached the data file before the commit.
    EXPECT_EQ(upgrade_test::sha256_of(path_), older_sha256_);
    EXPECT_EQ(check_file(), (NewerColumns{false, false}));
  }
  // The file the last crash left upgrades as any older file does.
  Child child = start_child(path_, "");
  std::string out;
  EXPECT_TRUE(read_child(child, &out));
  EXPECT_EQ(wait_child(child), "exit 0");
  EXPECT_EQ(out, std::string("B") + kDone);
  EXPECT_EQ(check_file(), (NewerColumns{true, true}));
}

TEST_F(KillTest, KilledAtRandomMomentsTheFileIsOlderOrUpgradedNeverHalfway) {
  // How long a whole run and its transaction take here.
  fresh_copy();
  const auto started = Clock::now();
  Child probe = start_child(path_, "");
  std::string out;
  ASSERT_TRUE(read_child(probe, &out, "B"));
  const auto began = Clock::now();
  ASSERT_TRUE(read_child(probe, &out));
  const auto ended = Clock::now();
  ASSERT_EQ(wait_child(probe), "exit 0");
  ASSERT_EQ(out, std::string("B") + kDone);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(ended - started).count();
  const auto inside = std::chrono::duration_cast<std::chrono::microseconds>(ended - began).count();

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int older = 0, upgraded = 0;
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    fresh_copy();
    Child child = start_child(path_, "");
    std::string got;
    // Half of the kills anywhere in the run, half inside the transaction.
    if (i % 2 == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % (whole + 1)));
    } else {
      ASSERT_TRUE(read_child(child, &got, "B"));
      std::this_thread::sleep_for(std::chrono::microseconds(random() % (inside + 1)));
    }
    ::kill(child.pid, SIGKILL);
    read_child(child, &got);
    const std::string end = wait_child(child);
    const NewerColumns columns = check_file();
    if (columns.yard_rate && columns.grain_payment) {
      ++upgraded;
    } else {
      ++older;
      EXPECT_NE(got, std::string("B") + kDone) << "a run that logged its success left an older file";
    }
    if (end == "exit 0") {
      EXPECT_EQ(got, std::string("B") + kDone);
    }
  }
  std::printf("kills: %d left the older file, %d the upgraded one (run %lld us, transaction %lld us)\n", older,
              upgraded, static_cast<long long>(whole), static_cast<long long>(inside));
}

}  // namespace
