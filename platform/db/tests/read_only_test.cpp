// A data file that cannot be written does not open for writing: a file the
// user may not write, a folder where no journal can be made, a file another
// process holds in its write. The check itself changes nothing.
#include "db_test_util.h"
#include "platform/db/connection.h"
#include "testing/read_only_files.h"

#include <sqlite3.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using db_test::DataFileTest;
using db_test::FileState;
using db_test::kPassword;
using db_test::state_of;

class WriteCheck : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    if (HasFatalFailure()) return;
    db_.close();
    before_ = state_of(path_);
  }
  void TearDown() override {
    ::chmod(folder_.c_str(), 0700);
    ::chmod(path_.c_str(), 0600);
  }

  // The file as it was, and nothing left beside it.
  void expect_untouched() {
    EXPECT_TRUE(state_of(path_) == before_) << "the file's bytes or time changed";
    EXPECT_EQ(db_test::folder_entries(folder_), std::vector<std::string>{"sgdat.dat"});
  }

  FileState before_;
};

TEST_F(WriteCheck, AWritableFileOpensAndStaysAsItWas) {
  db::Connection c;
  ASSERT_TRUE(c.open(path_, kPassword)) << c.last_error();
  c.close();
  expect_untouched();
}

struct Unwritable {
  const char* name;
  bool file;    // the file opens read-only
  bool folder;  // no journal can be made beside it
};

void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }

class UnwritableTest : public WriteCheck, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableTest, DoesNotOpenForWritingButStillForReading) {
  const Unwritable& c = GetParam();
  test_files::ScopedReadOnlyFiles read_only;
  if (c.file) read_only.file(path_);
  if (c.folder) read_only.folder(folder_);
  {
    db::Connection c2;
    EXPECT_FALSE(c2.open(path_, kPassword));
    EXPECT_NE(c2.last_error().find("cannot be written"), std::string::npos) << c2.last_error();
    EXPECT_FALSE(c2.is_open());
    // The report engine's connection only reads: that one opens.
    db::Connection reader;
    EXPECT_TRUE(reader.open(path_, kPassword, db::Connection::Access::ReadOnly)) << reader.last_error();
  }
  expect_untouched();
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableTest,
                         ::testing::Values(Unwritable{"ReadOnlyFile", true, false},
                                           Unwritable{"FolderWithoutRoomForAJournal", false, true},
                                           Unwritable{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same by the file system's own modes, which root is not stopped by.
TEST_F(WriteCheck, ModesThatForbidWritingAsAUser) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes whatever the modes say";
  ASSERT_EQ(::chmod(path_.c_str(), 0400), 0);
  db::Connection c;
  EXPECT_FALSE(c.open(path_, kPassword));
  ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0500), 0);
  EXPECT_FALSE(c.open(path_, kPassword)) << "no journal can be made in the folder";
  ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);
  before_ = state_of(path_);
  ASSERT_TRUE(c.open(path_, kPassword)) << c.last_error();
  c.close();
  expect_untouched();
}

TEST_F(WriteCheck, AFileAnotherProcessHoldsInItsWritePastTheTimeout) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  db::Connection c;
  c.set_busy_timeout(100);
  EXPECT_FALSE(c.open(path_, kPassword));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(c.open(path_, kPassword)) << c.last_error();
}

}  // namespace
