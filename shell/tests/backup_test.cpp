#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>

#include "platform/db/connection.h"
#include "platform/db/folder_lock.h"
#include "platform/db/setup.h"
#include "shell/maintenance.h"
#include "testing/test_data_file.h"
#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, just like an empty file, so tests for
// absence use fs::exists instead.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content. The stream closes on return, so the bytes are in the file before the
// code under test runs. It creates no folders: a case without back/ must list no slots.
void write(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The data file of these cases: an SQLite file holding one text, `mark`
// (the copies are taken through SQLite, so a file of plain bytes would not
// do). The file is made anew each time.
void write_data(const fs::path& p, const std::string& mark) {
  fs::remove(p);
  ASSERT_NO_FATAL_FAILURE(test_data::raw_exec(p.string(), "CREATE TABLE m (v TEXT); INSERT INTO m VALUES ('" + mark + "')", true));
}

// What a file holds: the mark of a data file made by write_data (read
// through SQLite: a copy's bytes are its own), else its bytes.
std::string content(const fs::path& p) {
  const std::string bytes = read(p);
  if (bytes.rfind("SQLite format 3", 0) != 0) return bytes;
  const std::vector<std::string> lines = test_data::contents(p.string());
  for (const std::string& line : lines)
    if (line.rfind("m: ", 0) == 0) return line.substr(3);
  return "(an SQLite file without its mark)";
}

struct RotationCase {
  const char* name;
  bool back_folder;
  std::set<int> taken;                    // existing slots; slot n holds "copy n"
  std::map<std::string, std::string> after;  // every file of back/ afterwards
};

// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class RotationTest : public ::testing::TestWithParam<RotationCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "station-backup-XXXXXX").string();
    // mkdtemp replaces the six X in the buffer itself, so the string must be writable and
    // afterwards holds the real folder name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_P(RotationTest, RotatesTheSlots) {
  const RotationCase& c = GetParam();
  write_data(folder / "sgdat.dat", "data");
  if (c.back_folder) fs::create_directory(folder / "back");
  for (int n : c.taken) write(folder / "back" / ("autoBack" + std::to_string(n)), "copy " + std::to_string(n));

  shell::rotate_auto_backups(folder.string());

  std::map<std::string, std::string> files;
  if (fs::exists(folder / "back")) {
    for (const auto& entry : fs::directory_iterator(folder / "back")) {
      files[entry.path().filename().string()] = content(entry.path());
    }
  }
  EXPECT_EQ(files, c.after);
  EXPECT_EQ(fs::exists(folder / "back"), c.back_folder) << "back/ is never created";
  EXPECT_EQ(content(folder / "sgdat.dat"), "data");
}

std::map<std::string, std::string> copies(std::initializer_list<std::pair<int, const char*>> held) {
  std::map<std::string, std::string> m;
  for (const auto& [n, text] : held) m["autoBack" + std::to_string(n)] = text;
  return m;
}

// The data file goes to the lowest free slot and the other copies stay put: slot 4 when 1 to 3 are
// taken, slot 2 when only 2 is free. When all ten are taken, "copy 1" is dropped, each other copy
// moves down by one and the data takes slot 10.
INSTANTIATE_TEST_SUITE_P(
    AutoBackups, RotationTest,
    ::testing::Values(
        RotationCase{"EmptyFolder", true, {}, copies({{1, "data"}})},
        RotationCase{"SlotsOneToThree", true, {1, 2, 3},
                     copies({{1, "copy 1"}, {2, "copy 2"}, {3, "copy 3"}, {4, "data"}})},
        RotationCase{"AllTen", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                     copies({{1, "copy 2"}, {2, "copy 3"}, {3, "copy 4"}, {4, "copy 5"}, {5, "copy 6"},
                             {6, "copy 7"}, {7, "copy 8"}, {8, "copy 9"}, {9, "copy 10"}, {10, "data"}})},
        RotationCase{"GapAtTwo", true, {1, 3, 4, 5, 6, 7, 8, 9, 10},
                     copies({{1, "copy 1"}, {2, "data"}, {3, "copy 3"}, {4, "copy 4"}, {5, "copy 5"},
                             {6, "copy 6"}, {7, "copy 7"}, {8, "copy 8"}, {9, "copy 9"}, {10, "copy 10"}})},
        RotationCase{"NoBackFolder", false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoBackups, MissingDataFileCopiesNothing) {
  std::string pattern = (fs::temp_directory_path() / "station-backup-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  fs::create_directory(folder / "back");
  shell::rotate_auto_backups(folder.string());
  EXPECT_TRUE(fs::is_empty(folder / "back"));
  fs::remove_all(folder);
}

TEST(AutoBackups, ElevenExitsKeepTheTenNewest) {
  std::string pattern = (fs::temp_directory_path() / "station-backup-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  fs::create_directory(folder / "back");
  for (int exit = 1; exit <= 11; ++exit) {
    write_data(folder / "sgdat.dat", "exit " + std::to_string(exit));
    shell::rotate_auto_backups(folder.string());
  }
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(content(folder / "back" / ("autoBack" + std::to_string(n))), "exit " + std::to_string(n + 1));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "back"), fs::directory_iterator()), 10);
  fs::remove_all(folder);
}

// ---- a rotation never loses a copy ---------------------------------------------------------

class SafeRotation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "station-backup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    fs::create_directory(folder / "back");
    write_data(folder / "sgdat.dat", "data");
  }
  void TearDown() override { fs::remove_all(folder); }

  // Both ends are included, and slots that exist already are overwritten.
  void fill_slots(int from, int to) {
    for (int n = from; n <= to; ++n) write(slot(n), "copy " + std::to_string(n));
  }
  fs::path slot(int n) const { return folder / "back" / ("autoBack" + std::to_string(n)); }

  // Every file of back/ with its content (hidden ones too).
  std::map<std::string, std::string> back_files() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : test_files::folder_entries((folder / "back").string()))
      files[name] = content(folder / "back" / name);
    return files;
  }
  static unsigned mode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }

  fs::path folder;
};

TEST_F(SafeRotation, CopiesAreOwnerOnlyWhateverTheDataFilesMode) {
  ASSERT_EQ(::chmod((folder / "sgdat.dat").c_str(), 0644), 0);
  shell::rotate_auto_backups(folder.string());  // a free slot
  EXPECT_EQ(mode_of(slot(1)), 0600u);
  fill_slots(2, 10);
  shell::rotate_auto_backups(folder.string());  // the rotation
  EXPECT_EQ(content(slot(10)), "data");
  EXPECT_EQ(mode_of(slot(10)), 0600u);
  EXPECT_EQ(mode_of(folder / "sgdat.dat"), 0644u) << "the data file keeps its own";
}

TEST_F(SafeRotation, ACopyThatCannotBeMadeWholeKeepsAllTenCopies) {
  fill_slots(1, 10);
  const std::map<std::string, std::string> before = back_files();
  ASSERT_EQ(before.size(), 10u);
  const std::string data = read(folder / "sgdat.dat");
  {
    SCOPED_TRACE("a full disk");
    test_files::ScopedFileSizeLimit full(data.size() / 2);
    shell::rotate_auto_backups(folder.string());
  }
  EXPECT_EQ(back_files(), before) << "every copy in its slot, no temporary left";
  {
    SCOPED_TRACE("a spoilt page: the copy is made, its check fails");
    std::string spoilt = data;
    ASSERT_GE(spoilt.size(), 8192u);
    spoilt[4096] = '\x7f';  // the type of the table's page
    write(folder / "sgdat.dat", spoilt);
    shell::rotate_auto_backups(folder.string());
    EXPECT_EQ(back_files(), before);
  }
  {
    SCOPED_TRACE("no file to copy: a folder in its place");
    fs::remove(folder / "sgdat.dat");
    fs::create_directory(folder / "sgdat.dat");
    shell::rotate_auto_backups(folder.string());
    EXPECT_EQ(back_files(), before);
  }
}

TEST_F(SafeRotation, ARenameThatFailsStopsTheRotationWithEveryCopyKept) {
  fill_slots(1, 10);
  const std::map<std::string, std::string> before = back_files();
  // Each of the eleven renames of a rotation fails once.
  for (int failing = 1; failing <= 11; ++failing) {
    SCOPED_TRACE(failing);
    int renames = 0;
    shell::rotate_auto_backups(folder.string(), [&](const std::string& from, const std::string& to) {
      if (++renames == failing) return false;
      return std::rename(from.c_str(), to.c_str()) == 0;
    });
    EXPECT_EQ(back_files(), before);
  }
  // And one that works after all.
  shell::rotate_auto_backups(folder.string());
  EXPECT_EQ(content(slot(1)), "copy 2");
  EXPECT_EQ(content(slot(10)), "data");
  EXPECT_EQ(back_files().size(), 10u);
}

TEST_F(SafeRotation, WhatAStoppedRotationLeftIsTakenUp) {
  // A rotation stopped after its first renames: autoBack0 (the old first
  // copy, due to go), a gap at 2. The next exit fills the gap; the one
  // after drops autoBack0 and rotates.
  fill_slots(1, 10);
  fs::rename(slot(1), slot(0));
  fs::rename(slot(2), slot(1));
  shell::rotate_auto_backups(folder.string());
  EXPECT_EQ(content(slot(2)), "data");
  EXPECT_EQ(back_files().size(), 11u);
  write_data(folder / "sgdat.dat", "later");
  shell::rotate_auto_backups(folder.string());
  EXPECT_FALSE(fs::exists(slot(0)));
  EXPECT_EQ(content(slot(1)), "data");
  EXPECT_EQ(content(slot(2)), "copy 3");
  EXPECT_EQ(content(slot(10)), "later");
  EXPECT_EQ(back_files().size(), 10u);
}

// ---- stray temporaries ---------------------------------------------------------------------

TEST_F(SafeRotation, StrayTemporariesOfOurOwnNamingAloneAreRemoved) {
  const std::string data_file = read(folder / "sgdat.dat");
  const std::vector<std::string> ours = {
      ".sgdat.dat.station-restore~Ab3dE9",         ".sgdat.dat.station-compact~x1Y2z3",
      ".sgdat.dat.station-compact~x1Y2z3-journal", ".config.ini.station-ini~QQQQQQ",
      "back/.autoBack.station-backup~000aaa",      "back/.sg2024年3月5日.dat.station-backup~Zz9Zz9",
      "票据/.config.ini.station-ini~a1b2c3",
  };
  const std::vector<std::string> foreign = {
      "sgdat.dat-journal",  // a hot journal belongs to the data file
      db::kFolderLockName,  // the running program's lock
      ".sgdat.dat.restore-Ab3dE9",   ".config.ini.swp", "config.ini.tmp-Ab3dE9", ".hidden",
      "back/autoBack1", "back/.sgdat.dat.station-backup~Ab3dE", "表格/.x.station-ini~abcdef",
      "票据/收购票据.grf",
  };
  fs::create_directory(folder / "票据");
  fs::create_directory(folder / "表格");
  for (const std::string& name : ours) write(folder / name, "stray");
  for (const std::string& name : foreign) write(folder / name, "kept");
  // Names of our form that are no regular files stay too.
  fs::create_directory(folder / ".dir.station-restore~aaaaaa");
  fs::create_symlink(folder / "sgdat.dat", folder / ".link.station-restore~bbbbbb");

  std::vector<std::string> expected = ours;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shell::remove_stray_temporaries(folder.string()), expected);
  for (const std::string& name : ours) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const std::string& name : foreign) EXPECT_EQ(content(folder / name), "kept") << name;
  EXPECT_EQ(read(folder / "sgdat.dat"), data_file);
  EXPECT_TRUE(fs::is_directory(folder / ".dir.station-restore~aaaaaa"));
  EXPECT_TRUE(fs::is_symlink(folder / ".link.station-restore~bbbbbb"));
  EXPECT_TRUE(shell::remove_stray_temporaries(folder.string()).empty()) << "nothing left to remove";
  EXPECT_TRUE(shell::remove_stray_temporaries((folder / "no such folder").string()).empty());
}

}  // namespace

// ---- copies of a file that another process writes -------------------------------------------

// A data file that a second process (station_backup_writer) commits to
// without pause, each transaction a ticket with its parameter rows and one
// number set on every row: the maintenance backups and the rolling backups
// taken meanwhile must each be one committed state of the file.
class BackupUnderAWriter : public ::testing::Test {
 protected:
  static constexpr int kTickets = 1000;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "station-backup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    fs::create_directory(folder / "back");
    db::NewDataFile fresh;
    fresh.unit_name = "测试粮库";
    fresh.operator_name = "张三";
    fresh.operator_password = "zs1234";
    password = fresh.data_password;
    std::string error;
    ASSERT_TRUE(db::create_data_file(data_file(), fresh, &error)) << error;
    // Enough rows (a megabyte) that a transaction changes pages all over the
    // file: a copy of its bytes would take some of them before a commit and
    // some after it.
    db::Connection c;
    ASSERT_TRUE(c.open(data_file(), password)) << c.last_error();
    ASSERT_TRUE(c.begin_transaction());
    for (int i = 0; i < kTickets; ++i) {
      const std::string ticket = "T" + std::to_string(i);
      ASSERT_TRUE(c.execute("insert into 收购数据表 (检质证号, 品名, 住址, 毛重, 皮重) values (?, '玉米', ?, 30000, 0)",
                            {ticket, std::string(800, 'x')}));
      for (const char* name : {"水分", "容重", "杂质", "等级"})
        ASSERT_TRUE(c.execute("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values (?, ?, 0, true)",
                              {ticket, name}));
    }
    ASSERT_TRUE(c.commit());
  }

  void TearDown() override {
    stop_writer();
    if (HasFailure()) {
      std::cout << "kept: " << folder << std::endl;
    } else {
      fs::remove_all(folder);
    }
  }

  std::string data_file() const { return (folder / "sgdat.dat").string(); }

  void start_writer() {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::dup2(ready[1], STDOUT_FILENO);
      ::close(ready[0]);
      ::close(ready[1]);
      const std::string file = data_file();
      const char* args[] = {STATION_BACKUP_WRITER, file.c_str(), password.c_str(), nullptr};
      ::execv(STATION_BACKUP_WRITER, const_cast<char* const*>(args));
      ::_exit(9);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool committed = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ASSERT_TRUE(committed) << "the writer made no commit";
  }

  // The writer must still be writing when it is stopped: a copy made after
  // it had given up would prove nothing.
  void stop_writer() {
    if (writer <= 0) return;
    int status = 0;
    EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the writer stopped by itself: " << status;
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
    writer = -1;
  }

  // Whether the copy is one committed state: it passes the integrity check
  // and holds transactions 1 to n whole (n tickets W1...Wn, and n as every
  // parameter value and every 皮重). The transaction count, or 0 and why.
  static long long whole_transactions(const std::string& copy, std::string* why) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      *why = "does not open";
      sqlite3_close(raw);
      return 0;
    }
    const auto single = [&](const char* sql) {
      sqlite3_stmt* st = nullptr;
      std::string value = "(failed)";
      if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        value = t ? reinterpret_cast<const char*>(t) : "NULL";
      }
      sqlite3_finalize(st);
      return value;
    };
    const std::string integrity = single("PRAGMA integrity_check");
    const std::string marks = single(
        "SELECT count(*) || ' ' || min(v) || ' ' || max(v) FROM (SELECT DISTINCT 参数值 AS v FROM 收购数据扩展表 "
        "UNION SELECT DISTINCT 皮重 FROM 收购数据表)");
    const std::string tickets = single("SELECT count(*) FROM 收购数据表 WHERE 检质证号 LIKE 'W%'");
    sqlite3_close(raw);
    if (integrity != "ok") {
      *why = "integrity_check: " + integrity.substr(0, 200);
      return 0;
    }
    long long count = 0;
    double low = 0, high = 0;
    if (std::sscanf(marks.c_str(), "%lld %lf %lf", &count, &low, &high) != 3 || count != 1 || low < 1) {
      *why = "parts of several transactions (distinct marks, lowest, highest): " + marks;
      return 0;
    }
    if (tickets != std::to_string(static_cast<long long>(low))) {
      *why = "mark " + marks + " with " + tickets + " tickets of the writer";
      return 0;
    }
    return static_cast<long long>(low);
  }

  fs::path folder;
  std::string password;
  pid_t writer = -1;
};

TEST_F(BackupUnderAWriter, EveryCopyIsOneCommittedStateOfTheFile) {
  constexpr int kBackups = 200;
  constexpr int kRollingBackups = 20;
  ASSERT_NO_FATAL_FAILURE(start_writer());
  const std::string target = (folder / "back" / "sg.dat").string();
  int made = 0, whole = 0, rolled = 0;
  long long first = 0, last = 0;
  for (int i = 1; i <= kBackups; ++i) {
    SCOPED_TRACE(i);
    if (!shell::copy_data_file(data_file(), target)) {
      ADD_FAILURE() << "backup " << i << " was not made";
      continue;
    }
    ++made;
    std::string why;
    const long long n = whole_transactions(target, &why);
    EXPECT_GT(n, 0) << "backup " << i << ": " << why;
    if (n > 0) ++whole;
    if (!first) first = n;
    last = std::max(last, n);
    if (i % (kBackups / kRollingBackups) != 0) continue;
    // The rolling backup (the writer keeps on: it is another process).
    ++rolled;
    shell::rotate_auto_backups(folder.string());
    const std::string slot = (folder / "back" / ("autoBack" + std::to_string(std::min(rolled, 10)))).string();
    if (!fs::exists(slot)) {
      ADD_FAILURE() << "rolling backup " << rolled << " was not made";
      continue;
    }
    ++made;
    const long long r = whole_transactions(slot, &why);
    EXPECT_GT(r, 0) << "rolling backup " << rolled << ": " << why;
    if (r > 0) ++whole;
  }
  stop_writer();
  std::cout << "[ copies   ] " << made << " made (" << kBackups << " backups, " << kRollingBackups
            << " rolling backups), " << whole << " checked whole; the writer's transactions " << first << " to "
            << last << " seen" << std::endl;
  EXPECT_EQ(made, kBackups + kRollingBackups);
  EXPECT_EQ(whole, made);
  EXPECT_GT(last, first) << "the writer committed while the copies were made";
  EXPECT_EQ(test_files::folder_entries((folder / "back").string()).size(), 11u) << "sg.dat and ten slots, no temporary";
  // A copy keeps the data file's password gate: it opens as a data file with
  // the password, and with no other.
  db::Connection copy;
  EXPECT_TRUE(copy.open(target, password)) << copy.last_error();
  copy.close();
  EXPECT_FALSE(copy.open(target, "another password"));
  EXPECT_TRUE(copy.open((folder / "back" / "autoBack10").string(), password)) << copy.last_error();
}
