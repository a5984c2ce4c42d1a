// A fresh data file per test, in a temporary program folder.
#pragma once

#include "platform/db/connection.h"
#include "platform/db/setup.h"
#include "testing/test_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace db_test {

using test_files::folder_entries;
using test_files::read_bytes;
using test_files::write_bytes;

inline mode_t mode_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Everything a test can see of a file from outside: its bytes and its
// modification time.
struct FileState {
  std::string bytes;
  long long mtime_ns = 0;
  bool operator==(const FileState& o) const { return bytes == o.bytes && mtime_ns == o.mtime_ns; }
};

inline FileState state_of(const std::string& path) {
  struct stat st;
  FileState s;
  if (::stat(path.c_str(), &st) == 0)
    s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s.bytes = read_bytes(path);
  return s;
}

inline constexpr const char* kPassword = "kqm3857";

// A program folder with a fresh sgdat.dat, and the data connection on it.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    path_ = folder_ + "/sgdat.dat";
    db::NewDataFile fresh;
    fresh.unit_name = "测试粮库";
    fresh.operator_name = "张三";
    fresh.operator_password = "1234";
    fresh.older_schema = older_schema();
    std::string error;
    ASSERT_TRUE(db::create_data_file(path_, fresh, &error)) << error;
    ASSERT_TRUE(db_.open(path_, kPassword)) << db_.last_error();
  }

  virtual bool older_schema() const { return false; }

  // Runs a statement and fails the test when it fails.
  void exec(const std::string& sql, const db::Params& params = {}) {
    ASSERT_TRUE(db_.execute(sql, params)) << sql << "\n" << db_.last_error();
  }

  // All rows of a query, each field as text (NULL as "<null>").
  std::vector<std::vector<std::string>> rows(const std::string& sql, const db::Params& params = {}) {
    return rows_on(db_, sql, params);
  }

  static std::vector<std::vector<std::string>> rows_on(db::Connection& c, const std::string& sql,
                                                        const db::Params& params = {}) {
    std::vector<std::vector<std::string>> out;
    const int h = c.query(sql, params);
    EXPECT_NE(h, 0) << sql << "\n" << c.last_error();
    for (; !c.is_eof(h); c.move_next(h)) {
      std::vector<std::string> row;
      for (int i = 1; i <= c.field_count(h); ++i) {
        const db::Value v = c.field(h, i);
        row.push_back(v.is_null() ? "<null>" : v.as_text());
      }
      out.push_back(row);
    }
    c.close_recordset(h);
    return out;
  }

  // The column names of a query's result.
  std::vector<std::string> columns(const std::string& sql) {
    std::vector<std::string> out;
    const int h = db_.query(sql);
    EXPECT_NE(h, 0) << sql << "\n" << db_.last_error();
    for (int i = 1; i <= db_.field_count(h); ++i) out.push_back(db_.field_name(h, i));
    db_.close_recordset(h);
    return out;
  }

  long long count(const std::string& sql, const db::Params& params = {}) {
    const int h = db_.query(sql, params);
    EXPECT_NE(h, 0) << sql << "\n" << db_.last_error();
    const long long n = db_.field(h, 1).as_integer();
    db_.close_recordset(h);
    return n;
  }

  QTemporaryDir dir_;
  std::string folder_;
  std::string path_;
  db::Connection db_;
};

}  // namespace db_test
