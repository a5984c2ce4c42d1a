// The file steps of the station killed (SIGKILL) at random points: the
// maintenance backup, the rolling backup, the restore, the compaction and an
// INI write, each run in a child process (station_kill_child) that is killed
// after a random delay within the step's own duration. After every kill no
// data is lost (the data file opens whole with its rows, every backup copy
// that existed is still there and whole, the INI file holds the old or the
// new value and nothing else changed) and everything left beside the files
// is a temporary of the program's own naming, which the next start's
// cleanup removes: nothing else is left.
//
// Bounded: a fixed number of kills per step, and a time limit per step.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/setup.h"
#include "platform/ini/ini.h"
#include "platform/text/text.h"
#include "shell/datafile.h"
#include "shell/maintenance.h"
#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "kqm3857";
constexpr int kKillsPerStep = 50;
constexpr auto kTimeLimitPerStep = std::chrono::seconds(60);

// What became of one run of the child.
enum class Outcome { succeeded, failed, killed };

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "station-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    folder = (root / "station").string();
    fs::create_directories(folder + "/back");
    fs::create_directories(root / "elsewhere");
    make_data_file(data_file(), "测试粮库", 3000);
    seed = std::random_device{}();
    random.seed(seed);
    std::cout << "[ seed     ] " << seed << std::endl;
  }

  void TearDown() override {
    std::cout << "[ kills    ] " << kills << " (" << kills_leaving_temporaries
              << " left temporaries), runs finished before the kill: " << finished << std::endl;
    if (HasFailure()) {
      std::cout << "kept: " << root << std::endl;
    } else {
      fs::remove_all(root);
    }
  }

  std::string data_file() const { return folder + "/sgdat.dat"; }

  // A data file of `rows` tickets with long addresses (a few megabytes, so
  // copying it takes a while).
  static void make_data_file(const std::string& path, const std::string& unit, int rows) {
    db::NewDataFile fresh;
    fresh.unit_name = unit;
    fresh.operator_name = "张三";
    fresh.operator_password = "zs1234";
    std::string error;
    ASSERT_TRUE(db::create_data_file(path, fresh, &error)) << error;
    db::Connection c;
    ASSERT_TRUE(c.open(path, kPassword));
    ASSERT_TRUE(c.begin_transaction());
    for (int i = 0; i < rows; ++i)
      ASSERT_TRUE(c.execute("insert into 收购数据表 (检质证号, 住址, 毛重) values (?, ?, ?)",
                            {unit + std::to_string(i), std::string(800, 'x'), i * 1.0}));
    ASSERT_TRUE(c.commit());
  }

  // What the data file holds: its unit, its tickets and their weights; ""
  // when it does not open as a station's data file.
  static std::string fingerprint(const std::string& path) {
    db::Connection c;
    if (!shell::datafile::open_data_file(c, path, kPassword)) return "";
    std::string print;
    for (const char* sql : {"select 单位名称 from 系统参数", "select count(*), sum(毛重), max(检质证号) from 收购数据表",
                            "select 检斤员 from 检斤员"}) {
      const int h = c.query(sql);
      if (h == 0) return "";
      for (int i = 1; i <= c.field_count(h); ++i) print += c.field(h, i).as_text() + "|";
      c.close_recordset(h);
    }
    return print;
  }

  // One more ticket, so the data file's bytes differ from every earlier
  // version.
  void change_data(const std::string& tag) {
    db::Connection c;
    ASSERT_TRUE(c.open(data_file(), kPassword));
    ASSERT_TRUE(c.execute("insert into 收购数据表 (检质证号, 毛重) values (?, 1)", {tag}));
  }

  // Runs the child's step; kills it `delay` after it said it starts, unless
  // it has ended by then (a negative delay: never killed).
  // `took`: from the child's start byte to its end.
  Outcome run_child(const std::string& step, const std::string& argument, std::chrono::microseconds delay,
                    std::chrono::microseconds* took = nullptr) {
    int ready[2];
    if (::pipe(ready) != 0) {
      ADD_FAILURE() << "pipe";
      return Outcome::failed;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(ready[1], STDOUT_FILENO);
      ::close(ready[0]);
      ::close(ready[1]);
      const char* args[] = {STATION_KILL_CHILD, step.c_str(), folder.c_str(), argument.c_str(), nullptr};
      ::execv(STATION_KILL_CHILD, const_cast<char* const*>(args));
      ::_exit(3);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    EXPECT_TRUE(started) << "the child did not start";
    const auto step_start = Clock::now();
    bool sent = false;
    if (delay.count() >= 0) {
      std::this_thread::sleep_for(delay);
      sent = ::kill(pid, SIGKILL) == 0;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (took) *took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - step_start);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && sent) return Outcome::killed;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "the child ended oddly: " << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::succeeded : Outcome::failed;
  }

  // How long the step takes: the shortest of three runs to its end (each
  // must succeed).
  std::chrono::microseconds duration_of(const std::string& step, const std::string& argument) {
    std::chrono::microseconds shortest = std::chrono::seconds(10);
    for (int i = 0; i < 3; ++i) {
      std::chrono::microseconds took{};
      EXPECT_EQ(run_child(step, argument, std::chrono::microseconds(-1), &took), Outcome::succeeded) << step;
      shortest = std::min(shortest, took);
    }
    return shortest;
  }

  // A run of the step killed at a random point of its duration (a little
  // past it too, so that some runs end on their own).
  Outcome run_and_kill(const std::string& step, const std::string& argument, std::chrono::microseconds duration) {
    std::uniform_int_distribution<long long> at(0, duration.count() * 11 / 10);
    const Outcome outcome = run_child(step, argument, std::chrono::microseconds(at(random)));
    if (outcome == Outcome::killed) {
      ++kills;
    } else {
      ++finished;
    }
    return outcome;
  }

  // The names the station's own files may have, in the program folder and
  // in back/.
  static bool expected_name(const std::string& sub, const std::string& name) {
    static const std::regex slot("autoBack([0-9]|10)");
    if (sub.empty()) return name == "sgdat.dat" || name == "config.ini" || name == "back";
    return name == "sg.dat" || std::regex_match(name, slot);
  }

  // What a killed run left besides the files is only temporaries of the
  // program's naming; the next start's cleanup takes them all.
  void sweep_as_the_next_start() {
    bool left = false;
    for (const std::string sub : {"", "back"}) {
      for (const std::string& name : test_files::folder_entries(folder + (sub.empty() ? "" : "/" + sub))) {
        if (expected_name(sub, name)) continue;
        EXPECT_TRUE(text::is_temporary_file_name(name)) << sub << "/" << name << " is no temporary of ours";
        left = true;
      }
    }
    if (left) ++kills_leaving_temporaries;
    shell::remove_stray_temporaries(folder);
    for (const std::string sub : {"", "back"}) {
      for (const std::string& name : test_files::folder_entries(folder + (sub.empty() ? "" : "/" + sub))) {
        EXPECT_TRUE(expected_name(sub, name)) << sub << "/" << name << " is left after the start";
      }
    }
  }

  bool out_of_time(Clock::time_point start) const {
    return Clock::now() - start > kTimeLimitPerStep || HasFailure();
  }

  fs::path root;
  std::string folder;
  unsigned seed = 0;
  std::mt19937 random;
  int kills = 0;
  int kills_leaving_temporaries = 0;
  int finished = 0;
};

TEST_F(KillTest, MaintenanceBackup) {
  const std::string target = folder + "/back/sg.dat";
  const auto duration = duration_of("backup", "");
  const auto start = Clock::now();
  for (int i = 0; i < kKillsPerStep && !out_of_time(start); ++i) {
    SCOPED_TRACE(i);
    change_data("B" + std::to_string(i));
    const std::string data = test_files::read_bytes(data_file());
    const std::string data_print = fingerprint(data_file());
    const std::string previous = fingerprint(target);
    run_and_kill("backup", "", duration);
    EXPECT_EQ(test_files::read_bytes(data_file()), data) << "the data file is only read";
    // By what it holds: a copy through SQLite has a header of its own.
    const std::string copy = fingerprint(target);
    EXPECT_TRUE(copy == previous || copy == data_print) << "the backup is the old one or the whole new one";
    if (fs::exists(target)) {
      EXPECT_NE(copy, "") << "a backup that opens";
    }
    sweep_as_the_next_start();
  }
}

TEST_F(KillTest, RollingBackup) {
  const auto duration = duration_of("rotate", "");
  // The copy of each version of the data file (each differs by a ticket).
  std::map<std::string, int> versions;
  const auto held_copies = [&] {
    std::map<int, int> held;  // slot -> version
    for (int n = 0; n <= 10; ++n) {
      const std::string slot = folder + "/back/autoBack" + std::to_string(n);
      if (!fs::exists(slot)) continue;
      const auto found = versions.find(fingerprint(slot));
      EXPECT_NE(found, versions.end()) << "autoBack" << n << " is no whole copy";
      if (found != versions.end()) held[n] = found->second;
    }
    return held;
  };
  versions[fingerprint(data_file())] = 0;
  const auto start = Clock::now();
  for (int i = 1; i <= kKillsPerStep && !out_of_time(start); ++i) {
    SCOPED_TRACE(i);
    change_data("R" + std::to_string(i));
    const std::string data = test_files::read_bytes(data_file());
    versions[fingerprint(data_file())] = i;
    const std::map<int, int> before = held_copies();
    bool all_ten = true;
    for (int n = 1; n <= 10; ++n) all_ten = all_ten && before.count(n);

    run_and_kill("rotate", "", duration);

    EXPECT_EQ(test_files::read_bytes(data_file()), data);
    const std::map<int, int> after = held_copies();
    std::set<int> kept;
    for (const auto& [n, version] : after) kept.insert(version);
    // Every copy stays, but what a full rotation drops: an autoBack0 (what a
    // stopped rotation left, due to go) and autoBack1, the latter only once
    // the new copy is autoBack10.
    for (const auto& [n, version] : before) {
      if (kept.count(version)) continue;
      if (all_ten && n == 0) continue;
      if (all_ten && n == 1) {
        EXPECT_EQ(after.count(10) ? after.at(10) : -1, i) << "autoBack1 went before the new copy was in place";
        continue;
      }
      ADD_FAILURE() << "the copy of version " << version << " in slot " << n << " is lost";
    }
    EXPECT_LE(after.size(), 11u);
    sweep_as_the_next_start();
  }
  // Whatever the kills did, the exits after them fill the gaps and go on
  // rotating: after twenty the ten slots hold the last ten, in order.
  for (int i = 0; i < 20; ++i) {
    change_data("after" + std::to_string(i));
    versions[fingerprint(data_file())] = 1000 + i;
    EXPECT_EQ(run_child("rotate", "", std::chrono::microseconds(-1)), Outcome::succeeded);
  }
  const std::map<int, int> last = held_copies();
  EXPECT_EQ(last.count(0), 0u);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(last.count(n) ? last.at(n) : -1, 1009 + n) << "slot " << n;
}

TEST_F(KillTest, Restore) {
  // Two backups to put in place by turns.
  const std::string a = (root / "elsewhere" / "a.dat").string();
  const std::string b = (root / "elsewhere" / "b.dat").string();
  make_data_file(a, "甲粮库", 2500);
  make_data_file(b, "乙粮库", 3500);
  const std::map<std::string, std::string> prints = {{a, fingerprint(a)}, {b, fingerprint(b)}};
  const std::string original = fingerprint(data_file());
  ASSERT_NE(original, "");
  const auto duration = duration_of("restore", a);
  const auto start = Clock::now();
  for (int i = 0; i < kKillsPerStep && !out_of_time(start); ++i) {
    SCOPED_TRACE(i);
    const std::string& source = i % 2 ? a : b;
    const std::string before = fingerprint(data_file());
    const std::string source_bytes = test_files::read_bytes(source);
    run_and_kill("restore", source, duration);
    EXPECT_EQ(test_files::read_bytes(source), source_bytes) << "the backup is only read";
    // By what it holds: the restore's copy goes through SQLite.
    const std::string print = fingerprint(data_file());
    EXPECT_TRUE(print == before || print == prints.at(source)) << "the old data file or the whole backup: " << print;
    EXPECT_TRUE(print == prints.at(a) || print == prints.at(b) || print == original) << "the data file opens: " << print;
    sweep_as_the_next_start();
  }
}

TEST_F(KillTest, Compaction) {
  const auto duration = duration_of("compact", "");
  const auto start = Clock::now();
  for (int i = 0; i < kKillsPerStep && !out_of_time(start); ++i) {
    SCOPED_TRACE(i);
    {
      // Free pages to win back.
      db::Connection c;
      ASSERT_TRUE(c.open(data_file(), kPassword));
      ASSERT_TRUE(c.execute("insert into 收购数据表 (检质证号, 住址) values (?, ?)",
                            {"C" + std::to_string(i), std::string(300000, 'z')}));
      ASSERT_TRUE(c.execute("delete from 收购数据表 where 检质证号 = ?", {"C" + std::to_string(i)}));
    }
    const std::string before = fingerprint(data_file());
    ASSERT_NE(before, "");
    run_and_kill("compact", "", duration);
    EXPECT_EQ(fingerprint(data_file()), before) << "the same data, compacted or not";
    sweep_as_the_next_start();
  }
}

TEST_F(KillTest, IniWrite) {
  // A settings file of some size, with other sections around the key.
  const std::string config = folder + "/config.ini";
  std::string text;
  for (int s = 0; s < 40; ++s) {
    text += "[节" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 50; ++k) text += "键" + std::to_string(k) + "=" + std::string(40, 'v') + "\r\n";
    if (s == 20) text += "[电子秤]\r\n端口=0\r\n";
  }
  ASSERT_TRUE(test_files::write_bytes(config, text::utf8_to_gbk(text)));
  // The file without its 端口 line: what must never change.
  const auto rest = [&config] {
    std::string bytes = test_files::read_bytes(config);
    const std::string key = text::utf8_to_gbk("端口=");
    const auto at = bytes.find(key);
    if (at == std::string::npos) return std::string("(no key)");
    bytes.erase(at, bytes.find("\r\n", at) - at);
    return bytes;
  };
  const std::string unchanged = rest();
  const auto duration = duration_of("ini", "0");
  const auto start = Clock::now();
  for (int i = 1; i <= kKillsPerStep && !out_of_time(start); ++i) {
    SCOPED_TRACE(i);
    const std::string old_value = ini::read_key(config, "电子秤", "端口");
    run_and_kill("ini", std::to_string(i), duration);
    const std::string value = ini::read_key(config, "电子秤", "端口");
    EXPECT_TRUE(value == old_value || value == std::to_string(i)) << value;
    EXPECT_EQ(rest(), unchanged);
    sweep_as_the_next_start();
  }
}

}  // namespace
