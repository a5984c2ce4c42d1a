#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "shell/windows/lifecycle.h"
#include "shell/maintenance.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class RotationTest : public ::testing::TestWithParam<RotationCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "station-backup-XXXXXX").string();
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
  if (fs::exists(folder / "back")) {
    for (const auto& entry : fs::directory_iterator(folder / "back")) {
      files[entry.path().filename().string()] = read(entry.path());
    }
  }
  EXPECT_EQ(files, c.after);
  EXPECT_EQ(fs::exists(folder / "back"), c.back_folder) << "back/ is never created";
  EXPECT_EQ(read(folder / "sgdat.dat"), "data");
}

std::map<std::string, std::string> copies(std::initializer_list<std::pair<int, const char*>> slots) {
  std::map<std::string, std::string> m;
  for (const auto& [n, content] : slots) m["autoBack" + std::to_string(n)] = content;
  return m;
}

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
    write(folder / "sgdat.dat", "exit " + std::to_string(exit));
    shell::rotate_auto_backups(folder.string());
  }
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(read(folder / "back" / ("autoBack" + std::to_string(n))), "exit " + std::to_string(n + 1));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "back"), fs::directory_iterator()), 10);
  fs::remove_all(folder);
}

}  // namespace
