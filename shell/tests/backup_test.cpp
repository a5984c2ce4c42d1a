/*
 * Runs the backup rotation and the removal of stray temporary files on real folders and compares
 * what is left on disk. Each test works in a temporary folder of its own and removes it at the
 * end. File contents serve as identity: a slot is filled with its own number and the data file
 * with a different text, so after a rotation the content tells where a file came from. The
 * parameterised cases cover which slot is used; the SafeRotation fixture adds file modes, failing
 * steps and the leftovers of a stopped rotation.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "shell/maintenance.h"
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

struct RotationCase {
  const char* name;
  bool back_folder;
  std::set<int> slots;                    // existing slots; slot n holds "copy n"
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
  write(folder / "sgdat.dat", "data");
  if (c.back_folder) fs::create_directory(folder / "back");
  for (int n : c.slots) write(folder / "back" / ("autoBack" + std::to_string(n)), "copy " + std::to_string(n));

  shell::rotate_auto_backups(folder.string());

  std::map<std::string, std::string> files;
  // Iterating over a missing folder would throw, and the NoBackFolder case has none. Comparing the
  // full map finds surplus files as well as missing or misplaced ones.
  if (fs::exists(folder / "back")) {
    for (const auto& entry : fs::directory_iterator(folder / "back")) {
      files[entry.path().filename().string()] = read(entry.path());
    }
  }
  EXPECT_EQ(files, c.after);
  EXPECT_EQ(fs::exists(folder / "back"), c.back_folder) << "back/ is never created";
  EXPECT_EQ(read(folder / "sgdat.dat"), "data");
}

// Builds an expected folder from slot numbers: {{1, "data"}} becomes one file autoBack1 holding
// "data".
std::map<std::string, std::string> copies(std::initializer_list<std::pair<int, const char*>> slots) {
  std::map<std::string, std::string> m;
  for (const auto& [n, content] : slots) m["autoBack" + std::to_string(n)] = content;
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
  // Exits 1 to 10 fill the slots in order. The eleventh finds them full, drops "exit 1" and shifts
  // the rest, so slot 1 ends with "exit 2" and slot 10 with "exit 11".
  for (int exit = 1; exit <= 11; ++exit) {
    write(folder / "sgdat.dat", "exit " + std::to_string(exit));
    shell::rotate_auto_backups(folder.string());
  }
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(read(folder / "back" / ("autoBack" + std::to_string(n))), "exit " + std::to_string(n + 1));
  }
  // The count also rules out an autoBack0 or a temporary file that the loop above would not
  // notice.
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
    write(folder / "sgdat.dat", "data");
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
      files[name] = read(folder / "back" / name);
    return files;
  }
  static unsigned mode_of(const fs::path& p) {
    // The mask drops the file type and keeps the permission and special bits. A missing file gives
    // 0, which no expected mode equals.
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }

  fs::path folder;
};

TEST_F(SafeRotation, CopiesAreOwnerOnlyWhateverTheDataFilesMode) {
  // Sets the mode outright, so the result does not depend on the umask of the test run.
  ASSERT_EQ(::chmod((folder / "sgdat.dat").c_str(), 0644), 0);
  shell::rotate_auto_backups(folder.string());  // a free slot
  EXPECT_EQ(mode_of(slot(1)), 0600u);
  // The first call took slot 1; filling 2 to 10 leaves no free slot, so the next call has to
  // rotate. This way both ways of writing a copy are checked for their mode.
  fill_slots(2, 10);
  shell::rotate_auto_backups(folder.string());  // the rotation
  EXPECT_EQ(read(slot(10)), "data");
  EXPECT_EQ(mode_of(slot(10)), 0600u);
  EXPECT_EQ(mode_of(folder / "sgdat.dat"), 0644u) << "the data file keeps its own";
}

TEST_F(SafeRotation, ACopyThatFailsKeepsAllTenCopies) {
  // The data file cannot be copied (as a full disk would refuse it): a
  // folder in its place.
  fill_slots(1, 10);
  fs::remove(folder / "sgdat.dat");
  fs::create_directory(folder / "sgdat.dat");
  const std::map<std::string, std::string> before = back_files();
  ASSERT_EQ(before.size(), 10u);
  shell::rotate_auto_backups(folder.string());
  EXPECT_EQ(back_files(), before) << "every copy in its slot, no temporary left";
}

TEST_F(SafeRotation, ARenameThatFailsStopsTheRotationWithEveryCopyKept) {
  fill_slots(1, 10);
  const std::map<std::string, std::string> before = back_files();
  // Each of the eleven renames of a rotation fails once.
  for (int failing = 1; failing <= 11; ++failing) {
    SCOPED_TRACE(failing);
    int renames = 0;
    // The function passed in refuses only the call numbered failing and really renames on the
    // others, including those that come later. Since the folder must end as it began, each round
    // starts from the same ten copies.
    shell::rotate_auto_backups(folder.string(), [&](const std::string& from, const std::string& to) {
      if (++renames == failing) return false;
      return std::rename(from.c_str(), to.c_str()) == 0;
    });
    EXPECT_EQ(back_files(), before);
  }
  // And one that works after all.
  shell::rotate_auto_backups(folder.string());
  EXPECT_EQ(read(slot(1)), "copy 2");
  EXPECT_EQ(read(slot(10)), "data");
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
  // Slots 0, 1 and 3 to 10 now hold "copy 1", "copy 2" and "copy 3" to "copy 10". The data fills
  // the gap at 2, which makes eleven files.
  EXPECT_EQ(read(slot(2)), "data");
  EXPECT_EQ(back_files().size(), 11u);
  write(folder / "sgdat.dat", "later");
  shell::rotate_auto_backups(folder.string());
  EXPECT_FALSE(fs::exists(slot(0)));
  // The second call drops autoBack0 and "copy 2" from slot 1. "data" moves from 2 to 1, "copy 3"
  // from 3 to 2, and the new content takes slot 10.
  EXPECT_EQ(read(slot(1)), "data");
  EXPECT_EQ(read(slot(2)), "copy 3");
  EXPECT_EQ(read(slot(10)), "later");
  EXPECT_EQ(back_files().size(), 10u);
}

// ---- stray temporaries ---------------------------------------------------------------------

TEST_F(SafeRotation, StrayTemporariesOfOurOwnNamingAloneAreRemoved) {
  // The form is a dot, the file's name, ".station-" with a purpose, "~" and six letters or digits,
  // with "-journal" allowed behind it. Such files are removed from the program folder, back/ and
  // 票据/.
  const std::vector<std::string> ours = {
      ".sgdat.dat.station-restore~Ab3dE9",         ".sgdat.dat.station-compact~x1Y2z3",
      ".sgdat.dat.station-compact~x1Y2z3-journal", ".config.ini.station-ini~QQQQQQ",
      "back/.autoBack.station-backup~000aaa",      "back/.sg2024年3月5日.dat.station-backup~Zz9Zz9",
      "票据/.config.ini.station-ini~a1b2c3",
  };
  // Near misses: ".sgdat.dat.restore-Ab3dE9" lacks the "station-" part, "~Ab3dE" has five
  // characters instead of six, and the file in 表格/ has the right form but lies in a folder that is
  // not searched.
  const std::vector<std::string> foreign = {
      "sgdat.dat-journal",  // a hot journal belongs to the data file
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
  // The link leads to a regular file, so a check that followed it would take it for a stray; the
  // link itself has to be looked at.
  fs::create_symlink(folder / "sgdat.dat", folder / ".link.station-restore~bbbbbb");

  std::vector<std::string> expected = ours;
  // The function returns the removed names in byte order, relative to the folder, so the expected
  // list is sorted the same way.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shell::remove_stray_temporaries(folder.string()), expected);
  for (const std::string& name : ours) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const std::string& name : foreign) EXPECT_EQ(read(folder / name), "kept") << name;
  EXPECT_EQ(read(folder / "sgdat.dat"), "data");
  EXPECT_TRUE(fs::is_directory(folder / ".dir.station-restore~aaaaaa"));
  EXPECT_TRUE(fs::is_symlink(folder / ".link.station-restore~bbbbbb"));
  EXPECT_TRUE(shell::remove_stray_temporaries(folder.string()).empty()) << "nothing left to remove";
  EXPECT_TRUE(shell::remove_stray_temporaries((folder / "no such folder").string()).empty());
}

}  // namespace
