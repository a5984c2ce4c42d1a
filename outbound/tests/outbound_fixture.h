// A fresh data file for the outbound store's tests, with helpers to read it
// and to make a chosen statement fail.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/setup.h"

namespace outbound_test {

using Rows = std::vector<std::vector<std::string>>;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("sgdat.dat").toStdString();
    db::NewDataFile file;
    file.unit_name = "测试粮库";
    file.operator_name = "张三";
    file.operator_password = "secret";
    std::string error;
    ASSERT_TRUE(db::create_data_file(path_, file, &error)) << error;
    ASSERT_TRUE(db_.open(path_, file.data_password)) << db_.last_error();
  }

  // Every row of a query, each field as text.
  Rows rows(const std::string& sql) {
    Rows out;
    const int h = db_.query(sql);
    EXPECT_NE(h, 0) << sql << ": " << db_.last_error();
    for (; !db_.is_eof(h); db_.move_next(h)) {
      std::vector<std::string> row;
      for (int i = 1; i <= db_.field_count(h); ++i) row.push_back(db_.field(h, i).as_text());
      out.push_back(std::move(row));
    }
    db_.close_recordset(h);
    return out;
  }

  void run(const std::string& sql) { ASSERT_TRUE(db_.execute(sql)) << sql << ": " << db_.last_error(); }

  // A statement on a connection of our own, below the data layer (triggers
  // that make a step fail on purpose).
  void raw(const std::string& sql) {
    sqlite3* raw_db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(raw_db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(raw_db);
  }

  // Statements holding `part` (or "BEGIN" / "COMMIT" themselves) fail.
  void refuse(std::string part) {
    db_.set_statement_hook([part](std::string_view statement) { return statement.find(part) == std::string_view::npos; });
  }

  QTemporaryDir dir_;
  std::string path_;
  db::Connection db_;
};

}  // namespace outbound_test
