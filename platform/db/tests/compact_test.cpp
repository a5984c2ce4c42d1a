// Compaction of the data file: its results and what it leaves on disk.
#include "platform/db/compact.h"

#include "db_test_util.h"
#include "platform/db/connection.h"

#include <sqlite3.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using db_test::DataFileTest;
using db_test::FileState;
using db_test::folder_entries;
using db_test::kPassword;
using db_test::mode_of;
using db_test::state_of;
using db_test::write_bytes;
using Rows = std::vector<std::vector<std::string>>;

// The fixture hands each test a closed file with ten rows in 收购数据表 and many free pages, so
// compact_database_file works on a file that db_ no longer holds. A test that wants to look inside
// opens db_ again and closes it before the next compaction.
class Compact : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // inserts would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    // Enough rows, then most of them deleted, so there is space to win back.
    ASSERT_TRUE(db_.begin_transaction());
    // Row i gets 毛重 = i, so the later delete keeps rows 0 to 9, whose sum is 45. The 200-byte 住址
    // makes the rows bulky, about 400,000 bytes of text in all.
    for (int i = 0; i < 2000; ++i)
      exec("insert into 收购数据表 (检质证号, 住址, 毛重) values (?, ?, ?)",
           {std::to_string(i), std::string(200, 'x'), i * 1.0});
    ASSERT_TRUE(db_.commit());
    // SQLite by default keeps emptied pages inside the file, so deleting 1990 rows does not by
    // itself make it shorter.
    exec("delete from 收购数据表 where 毛重 >= 10");
    db_.close();
  }
  long long size_of(const std::string& p) { return static_cast<long long>(db_test::read_bytes(p).size()); }
};

TEST_F(Compact, DoneGivesTheSameDataInASmallerOwnerOnlyFile) {
  const long long before = size_of(path_);
  // A journal left beside the closed file (not hot: empty).
  write_bytes(path_ + "-journal", "");
  // The last argument says whether the source has a password. It is true here because path_ opens
  // with kPassword.
  EXPECT_EQ(db::compact_database_file(path_, kPassword, true), db::kCompactDone);
  // Half is a loose bound: only 10 of 2000 rows remain, so the result does not depend on exact
  // page counts.
  EXPECT_LT(size_of(path_), before / 2);
  EXPECT_EQ(mode_of(path_), 0600u);
  // This covers two things at once: the empty journal is gone and no temporary copy stays behind.
  EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"sgdat.dat"});
  ASSERT_TRUE(db_.open(path_, kPassword)) << db_.last_error();
  EXPECT_EQ(rows("select count(*), sum(毛重) from 收购数据表"), (Rows{{"10", "45"}}));
  EXPECT_EQ(rows("select 单位名称 from 系统参数"), (Rows{{"测试粮库"}}));
  // 查询_收购数据 is a view, so this shows that the stored queries come across as well as the tables.
  EXPECT_EQ(count("select count(*) from 查询_收购数据"), 10);
  // The autonumbers go on where they were.
  exec("insert into 付款单 (单号) values ('1')");
  // The table is empty when it is compacted for the second time. ID 1 was used and deleted, so the
  // next row gets 2 only if the autonumber counter itself is carried over; counting from the
  // remaining rows would give 1 again.
  exec("delete from 付款单");
  db_.close();
  EXPECT_EQ(db::compact_database_file(path_, kPassword, true), db::kCompactDone);
  ASSERT_TRUE(db_.open(path_, kPassword));
  exec("insert into 付款单 (单号) values ('2')");
  EXPECT_EQ(rows("select ID from 付款单"), (Rows{{"2"}}));
}

TEST_F(Compact, ThroughALinkTheTargetIsCompactedInItsFolderAndTheLinkStays) {
  // sgdat.dat of the program folder is a link to the file kept elsewhere;
  // once by a relative name, once by a full one, once through a second link.
  const std::string store = folder_ + "/store";
  ASSERT_EQ(::mkdir(store.c_str(), 0700), 0);
  const std::string target = store + "/粮站.dat";
  ASSERT_EQ(::rename(path_.c_str(), target.c_str()), 0);
  struct Case {
    const char* what;
    std::string link_text;
  };
  // A relative link is resolved from the folder that holds the link. This one lies in store, so
  // its text names the file without a folder, while a link at path_ needs "store/" in front.
  ASSERT_EQ(::symlink("粮站.dat", (store + "/second").c_str()), 0);
  for (const Case& c : {Case{"relative", "store/粮站.dat"}, Case{"full", target}, Case{"two links", "store/second"}}) {
    SCOPED_TRACE(c.what);
    ::unlink(path_.c_str());
    ASSERT_EQ(::symlink(c.link_text.c_str(), path_.c_str()), 0);
    ASSERT_TRUE(db_.open(path_, kPassword));
    // The previous pass already compacted the target, so each pass adds and deletes a row of
    // 100,000 bytes. Otherwise there would be no free space to win back and the size check below
    // would fail.
    exec("insert into 收购数据表 (检质证号, 住址, 毛重) values (?, ?, ?)", {c.what, std::string(100000, 'y'), 1.0});
    exec("delete from 收购数据表 where 检质证号 = ?", {c.what});
    db_.close();
    const long long before = size_of(target);

    EXPECT_EQ(db::compact_database_file(path_, kPassword, true), db::kCompactDone);
    struct stat st;
    // lstat looks at the link itself. stat would follow it and report the target, hiding a link
    // that had been replaced by a regular file.
    ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    char text[4096] = {};
    // readlink writes no terminating zero. The zero-filled buffer and the size less one keep the
    // text terminated.
    ASSERT_GT(::readlink(path_.c_str(), text, sizeof text - 1), 0);
    EXPECT_EQ(std::string(text), c.link_text);
    EXPECT_LT(size_of(target), before) << "the target is the compacted file";
    EXPECT_EQ(mode_of(target), 0600u);
    // Both folders are checked, since a temporary copy could be left beside the link as well as
    // beside the target.
    EXPECT_EQ(folder_entries(folder_), (std::vector<std::string>{"sgdat.dat", "store"}));
    EXPECT_EQ(folder_entries(store), (std::vector<std::string>{"second", "粮站.dat"}));
    ASSERT_TRUE(db_.open(path_, kPassword)) << db_.last_error();
    EXPECT_EQ(rows("select count(*), sum(毛重) from 收购数据表"), (Rows{{"10", "45"}}));
    db_.close();
  }
}

TEST_F(Compact, TheCompactedFileTakesTheGivenPassword) {
  // A source without a password (the empty one) gets the given one.
  db::NewDataFile fresh;
  fresh.operator_name = "x";
  fresh.data_password = "";
  const std::string other = folder_ + "/other.dat";
  std::string error;
  ASSERT_TRUE(db::create_data_file(other, fresh, &error)) << error;
  EXPECT_EQ(db::compact_database_file(other, "新密码", false), db::kCompactDone);
  db::Connection c;
  // The old empty password has to stop working, which shows that the new one replaced it and was
  // not merely accepted in addition.
  EXPECT_FALSE(c.open(other, ""));
  EXPECT_TRUE(c.open(other, "新密码")) << c.last_error();
}

struct FailCase {
  const char* name;
  std::string password;
  // Passed on as the third argument. False for a file that does have a password is itself one of
  // the failures tested.
  bool source_has_password;
  int result;
};

TEST_F(Compact, AFailureLeavesTheFileAsItWasAndNoTemporaries) {
  const std::vector<FailCase> cases = {
      {"wrong password", "kqm3858", true, db::kCompactFailed},
      {"opened without its password", kPassword, false, db::kCompactFailed},
      {"empty password", "", true, db::kCompactFailed},
  };
  // The file is not restored between cases. Each case must leave it intact, or the following one
  // would start from a different file.
  for (const FailCase& c : cases) {
    const FileState before = state_of(path_);
    EXPECT_EQ(db::compact_database_file(path_, c.password, c.source_has_password), c.result) << c.name;
    EXPECT_TRUE(state_of(path_) == before) << c.name;
    EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"sgdat.dat"}) << c.name;
  }
  ASSERT_TRUE(db_.open(path_, kPassword));
  EXPECT_EQ(count("select count(*) from 收购数据表"), 10);
}

TEST_F(Compact, AFileThatIsNotADataFileIsRefused) {
  const std::string junk = folder_ + "/junk.dat";
  write_bytes(junk, std::string(8192, 'j'));
  const FileState before = state_of(junk);
  EXPECT_EQ(db::compact_database_file(junk, kPassword, true), db::kCompactFailed);
  EXPECT_TRUE(state_of(junk) == before);
  // A missing source gives the same result as junk, and the folder list below shows that no file
  // is created under its name.
  EXPECT_EQ(db::compact_database_file(folder_ + "/missing.dat", kPassword, true), db::kCompactFailed);
  EXPECT_EQ(folder_entries(folder_), (std::vector<std::string>{"junk.dat", "sgdat.dat"}));
}

TEST_F(Compact, NoRoomForTheCompactedCopyIsAFileError) {
  // A data file whose name leaves no room for the name of its temporary copy
  // (NAME_MAX is 255 bytes): the copy cannot be made.
  const std::string long_path = folder_ + "/" + std::string(245, 'a') + ".dat";
  // The name is 245 + 4 = 249 bytes long, still a valid name, so the rename works. Only 6 bytes
  // remain for whatever a temporary name adds.
  ASSERT_EQ(::rename(path_.c_str(), long_path.c_str()), 0);
  const FileState before = state_of(long_path);
  EXPECT_EQ(db::compact_database_file(long_path, kPassword, true), db::kCompactFileError);
  EXPECT_TRUE(state_of(long_path) == before);
  EXPECT_EQ(folder_entries(folder_).size(), 1u);
}

TEST_F(Compact, NoMemoryForTheEngineIsReportedAsSuch) {
  const FileState before = state_of(path_);
  // A negative argument only reads the current limit. It has to be kept, because the limit holds
  // for the whole process and later tests use SQLite too.
  const sqlite3_int64 previous = sqlite3_hard_heap_limit64(-1);
  sqlite3_hard_heap_limit64(1);
  // The result is stored and the limit put back before anything is checked, so a failed check
  // cannot leave the process with a one-byte heap.
  const int result = db::compact_database_file(path_, kPassword, true);
  sqlite3_hard_heap_limit64(previous);
  EXPECT_EQ(result, db::kCompactNoEngine);
  EXPECT_TRUE(state_of(path_) == before);
  EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"sgdat.dat"});
}

}  // namespace
