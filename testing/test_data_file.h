// A small data file for the tests of the cores (no window): made fresh in a
// test's temporary folder and opened, its rows read back as text.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/setup.h"

namespace test_data {

using Rows = std::vector<std::vector<std::string>>;

// A new data file at `path` (the unit 测试粮库, the operator 张三 with the
// password "secret"), of the older schema when asked, with `db` opened on
// it. A failure is fatal.
inline void create_and_open(db::Connection& db, const std::string& path, bool older_schema = false) {
  db::NewDataFile file;
  file.unit_name = "测试粮库";
  file.operator_name = "张三";
  file.operator_password = "secret";
  file.older_schema = older_schema;
  std::string error;
  ASSERT_TRUE(db::create_data_file(path, file, &error)) << error;
  ASSERT_TRUE(db.open(path, file.data_password)) << db.last_error();
}

// Every row of a query, each field as text.
inline Rows rows(db::Connection& db, const std::string& sql, const db::Params& params = {}) {
  Rows out;
  const int h = db.query(sql, params);
  EXPECT_NE(h, 0) << sql << ": " << db.last_error();
  for (; !db.is_eof(h); db.move_next(h)) {
    std::vector<std::string> row;
    for (int i = 1; i <= db.field_count(h); ++i) row.push_back(db.field(h, i).as_text());
    out.push_back(std::move(row));
  }
  db.close_recordset(h);
  return out;
}

// A statement run on a connection of our own to the file at `path`, below
// the data layer (the triggers that make a step fail on purpose).
inline void raw_exec(const std::string& path, const std::string& sql) {
  sqlite3* raw_db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(raw_db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(raw_db);
}

}  // namespace test_data
