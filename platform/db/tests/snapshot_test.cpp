// A whole copy of a data file through SQLite's online backup: what it holds,
// and every way it can fail without giving a copy.
#include "platform/db/snapshot.h"

#include "db_test_util.h"
#include "platform/db/connection.h"
#include "platform/db/datafile.h"
#include "platform/db/fileops.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using db_test::DataFileTest;
using db_test::kPassword;
using db_test::read_bytes;
using db_test::write_bytes;

class Snapshot : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(db_.begin_transaction());
    for (int i = 0; i < 300; ++i)
      exec("insert into 收购数据表 (检质证号, 住址, 毛重) values (?, ?, ?)",
           {"S" + std::to_string(i), std::string(500, 'x'), i * 1.0});
    ASSERT_TRUE(db_.commit());
    db_.close();
    target_ = db::fileops::make_temp_beside(folder_ + "/copy.dat", "backup");
    ASSERT_FALSE(target_.empty());
  }

  // Rows of the copy through the data connection: it opens as a data file
  // with the password.
  std::vector<std::vector<std::string>> copy_rows(const std::string& sql) {
    db::Connection copy;
    EXPECT_TRUE(copy.open(target_, kPassword)) << copy.last_error();
    return rows_on(copy, sql);
  }

  std::string target_;
};

TEST_F(Snapshot, CopiesEveryCommittedRowAndKeepsThePasswordGate) {
  const std::string source_before = read_bytes(path_);
  std::string why;
  ASSERT_TRUE(db::snapshot_file(path_, target_, &why)) << why;
  EXPECT_EQ(read_bytes(path_), source_before) << "the source is only read";
  EXPECT_EQ(copy_rows("select count(*), sum(毛重) from 收购数据表"), (std::vector<std::vector<std::string>>{{"300", "44850"}}));
  EXPECT_EQ(copy_rows("select 检斤员 from 检斤员"), (std::vector<std::vector<std::string>>{{"张三"}}));
  db::Connection other;
  EXPECT_FALSE(other.open(target_, "another password")) << "the copy asks for the same password";
  EXPECT_TRUE(db::looks_like_data_file(target_)) << "a rollback-journal file, as the source";
  EXPECT_EQ(db_test::mode_of(target_), 0600u);
  EXPECT_EQ(db_test::folder_entries(folder_).size(), 2u) << "no journal beside the copy";
}

TEST_F(Snapshot, TakesWhatIsCommittedWhileAnotherConnectionIsInItsTransaction) {
  db::Connection writer;
  ASSERT_TRUE(writer.open(path_, kPassword));
  ASSERT_TRUE(writer.begin_transaction());
  ASSERT_TRUE(writer.execute("delete from 收购数据表"));
  std::string why;
  ASSERT_TRUE(db::snapshot_file(path_, target_, &why, 200)) << why;
  writer.rollback();
  EXPECT_EQ(copy_rows("select count(*) from 收购数据表"), (std::vector<std::vector<std::string>>{{"300"}}));
}

struct Refusal {
  const char* name;
  // Prepares the source (the data file at `path`); what it returns is held
  // for the copy (another connection).
  std::function<std::shared_ptr<void>(const std::string& path)> prepare;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class SnapshotRefusal : public Snapshot, public ::testing::WithParamInterface<Refusal> {};

void raw(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_P(SnapshotRefusal, GivesNoCopyAndLeavesTheSourceAsItWas) {
  std::shared_ptr<void> held = GetParam().prepare(path_);
  const std::string source_before = read_bytes(path_);
  const std::vector<std::string> beside_before = db_test::folder_entries(folder_);
  std::string why;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(db::snapshot_file(path_, target_, &why, 300));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "no wait past the timeout";
  EXPECT_FALSE(why.empty());
  held.reset();
  EXPECT_EQ(read_bytes(path_), source_before);
  EXPECT_EQ(db_test::folder_entries(folder_), beside_before) << "nothing made beside the source";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SnapshotRefusal,
    ::testing::Values(
        // A writer of another process in its commit holds the file longer
        // than the copy waits.
        Refusal{"HeldPastTheTimeout",
                [](const std::string& path) -> std::shared_ptr<void> {
                  sqlite3* db = nullptr;
                  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
                  EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
                  return std::shared_ptr<void>(db, [](void* h) {
                    sqlite3_exec(static_cast<sqlite3*>(h), "ROLLBACK", nullptr, nullptr, nullptr);
                    sqlite3_close(static_cast<sqlite3*>(h));
                  });
                }},
        // A page of the source spoilt: the copy is made, its check fails.
        Refusal{"SpoiltPage",
                [](const std::string& path) -> std::shared_ptr<void> {
                  std::string bytes = read_bytes(path);
                  const std::size_t page = 4096;
                  for (std::size_t at = 2 * page; at + 8 < bytes.size(); at += page) bytes[at] = '\x7f';
                  EXPECT_TRUE(write_bytes(path, bytes));
                  return nullptr;
                }},
        Refusal{"NoDataFile",
                [](const std::string& path) -> std::shared_ptr<void> {
                  EXPECT_TRUE(write_bytes(path, "this is no data file"));
                  return nullptr;
                }},
        // A file in WAL mode would get -wal and -shm files beside it.
        Refusal{"WriteAheadLog",
                [](const std::string& path) -> std::shared_ptr<void> {
                  raw(path, "PRAGMA journal_mode=WAL");
                  return nullptr;
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Snapshot, AFullDiskGivesNoCopy) {
  const std::string source_before = read_bytes(path_);
  std::string why;
  {
    // Room for a third of the copy.
    test_files::ScopedFileSizeLimit full(source_before.size() / 3);
    EXPECT_FALSE(db::snapshot_file(path_, target_, &why));
  }
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(read_bytes(path_), source_before);
}

}  // namespace
