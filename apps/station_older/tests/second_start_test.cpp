// The real programs on one program folder: a station runs (A); a second
// one started on its folder (B) stops at its message and touches nothing;
// A is killed; the next start (C) gets the folder at once. For station and
// station_older, each in a demo folder of its own as the build assembles it.
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Build {
  const char* name;
  const char* program_folder;  // as the build assembles it
  const char* program;
  bool older_schema;
};

void PrintTo(const Build& b, std::ostream* os) { *os << b.name; }

using test_files::holds_open;

// The process that holds the flock on the file, by /proc/locks; 0 for none.
qint64 flock_holder(const fs::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return 0;
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string inode = ":" + std::to_string(st.st_ino);
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, device;
    fields >> number >> kind >> mode >> access >> pid >> device;
    if (number == "->" || kind != "FLOCK") continue;
    if (device.size() > inode.size() && device.compare(device.size() - inode.size(), inode.size(), inode) == 0)
      return std::stoll(pid);
  }
  return 0;
}

// The CPU time the process has used so far (clock ticks), -1 once it is gone.
long long cpu_ticks(qint64 pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return -1;
  // The fields after the command name (in parentheses): state is the 3rd,
  // utime and stime the 14th and 15th of the line.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

// Waits up to `limit` for `done`; true when it came.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    QThread::msleep(20);
  }
  return true;
}

class SecondStart : public ::testing::TestWithParam<Build> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demo_.isValid());
    folder_ = fs::canonical(demo_.path().toStdString());
    const Build& b = GetParam();
    for (const fs::directory_entry& entry : fs::directory_iterator(b.program_folder)) {
      const std::string name = entry.path().filename().string();
      if (name == "sgdat.dat" || name == "back" || name[0] == '.') continue;  // a developer's own station stays out
      fs::copy(entry.path(), folder_ / name, fs::copy_options::recursive);
    }
    fs::create_directory(folder_ / "back");
    QStringList args = {"--unit", "演示粮站", "--operator", "管理员"};
    if (b.older_schema) args << "--older-schema";
    args << QString::fromStdString(folder_.string());
    QProcess setup;
    setup.start(QString::fromStdString((folder_ / "station_setup").string()), args);
    ASSERT_TRUE(setup.waitForStarted());
    setup.write("1234\n");
    setup.closeWriteChannel();
    ASSERT_TRUE(setup.waitForFinished(30000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
  }

  void TearDown() override {
    for (QProcess* p : {&a_, &b_, &c_}) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
      }
    }
  }

  void start(QProcess& run) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    run.setProcessEnvironment(env);
    run.start(QString::fromStdString((folder_ / GetParam().program).string()), {});
    ASSERT_TRUE(run.waitForStarted());
  }

  fs::path data_file() const { return folder_ / "sgdat.dat"; }
  fs::path lock_file() const { return folder_ / ".station.lock"; }

  QTemporaryDir demo_;
  fs::path folder_;
  QProcess a_, b_, c_;
};

TEST_P(SecondStart, StopsAtItsMessageAndTheKilledFirstLeavesNoLock) {
  // A: started, at its login, with its data file open.
  ASSERT_NO_FATAL_FAILURE(start(a_));
  ASSERT_TRUE(wait_for([&] { return holds_open(a_.processId(), data_file()) || a_.state() != QProcess::Running; },
                       std::chrono::seconds(20)));
  ASSERT_EQ(a_.state(), QProcess::Running) << a_.readAllStandardError().toStdString();
  EXPECT_EQ(flock_holder(lock_file()), a_.processId()) << "A holds its folder";
  // A backup and a compaction of A's in the making.
  const fs::path backup_temp = folder_ / "back" / ".sg.dat.station-backup~Ab3dE9";
  const fs::path compact_temp = folder_ / ".sgdat.dat.station-compact~x1Y2z3";
  ASSERT_TRUE(test_files::write_bytes(backup_temp.string(), "a backup in the making"));
  ASSERT_TRUE(test_files::write_bytes(compact_temp.string(), "a compaction in the making"));
  const std::string data_before = test_files::read_bytes(data_file().string());

  // B on the same folder: it starts, then waits at its message (which no
  // one answers here) with nothing opened. Watched until it has used no CPU
  // for half a second: as far as its start goes (a B that went on would be
  // waiting at its login by then, its data file open).
  ASSERT_NO_FATAL_FAILURE(start(b_));
  bool b_opened_the_data_file = false;
  long long ticks = -2;
  int idle_polls = 0;
  EXPECT_TRUE(wait_for(
      [&] {
        b_opened_the_data_file = b_opened_the_data_file || holds_open(b_.processId(), data_file());
        const long long now = cpu_ticks(b_.processId());
        idle_polls = now == ticks ? idle_polls + 1 : 0;
        ticks = now;
        return idle_polls >= 25 || now < 0 || b_.state() != QProcess::Running;
      },
      std::chrono::seconds(30)))
      << "B came to rest";
  EXPECT_EQ(b_.state(), QProcess::Running) << "B waits at its message: " << b_.readAllStandardError().toStdString();
  EXPECT_FALSE(b_opened_the_data_file);
  EXPECT_TRUE(fs::exists(backup_temp)) << "A's temporaries stay";
  EXPECT_TRUE(fs::exists(compact_temp));
  EXPECT_EQ(test_files::read_bytes(data_file().string()), data_before);
  EXPECT_EQ(flock_holder(lock_file()), a_.processId()) << "A still holds its folder";
  EXPECT_TRUE(holds_open(a_.processId(), data_file()));
  b_.kill();
  b_.waitForFinished(10000);

  // A killed: the next start gets the folder at once, and as the holder it
  // removes what A left.
  a_.kill();
  ASSERT_TRUE(a_.waitForFinished(10000));
  ASSERT_NO_FATAL_FAILURE(start(c_));
  EXPECT_TRUE(wait_for([&] { return holds_open(c_.processId(), data_file()) || c_.state() != QProcess::Running; },
                       std::chrono::seconds(20)));
  EXPECT_EQ(c_.state(), QProcess::Running) << c_.readAllStandardError().toStdString();
  EXPECT_TRUE(holds_open(c_.processId(), data_file())) << "the next start opened its data file";
  EXPECT_EQ(flock_holder(lock_file()), c_.processId());
  EXPECT_FALSE(fs::exists(backup_temp));
  EXPECT_FALSE(fs::exists(compact_temp));
}

INSTANTIATE_TEST_SUITE_P(Programs, SecondStart,
                         ::testing::Values(Build{"Station", STATION_DIR, "station", false},
                                           Build{"StationOlder", STATION_OLDER_DIR, "station_older", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
