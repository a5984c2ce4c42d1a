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
// the data layer (the triggers that make a step fail on purpose); `create`:
// the file is made when it is not there (a plain SQLite file).
inline void raw_exec(const std::string& path, const std::string& sql, bool create = false) {
  sqlite3* raw_db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw_db, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr),
            SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(raw_db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(raw_db);
}

// What an SQLite file holds: its schema and every row of every table as
// text, one line each, in the order the file keeps them; empty when it does
// not open. Two copies of one state of a file give the same lines whatever
// their bytes (an online backup writes a header of its own).
inline std::vector<std::string> contents(const std::string& path) {
  std::vector<std::string> lines;
  sqlite3* raw_db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &raw_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(raw_db);
    return lines;
  }
  const auto each_row = [&](const std::string& sql, const std::string& prefix) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      lines.push_back(prefix + "(cannot read: " + sqlite3_errmsg(raw_db) + ")");
      return;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string line = prefix;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        line += (i ? "|" : "") + (t ? std::string(reinterpret_cast<const char*>(t)) : std::string("NULL"));
      }
      lines.push_back(std::move(line));
    }
    sqlite3_finalize(st);
  };
  each_row("SELECT type, name, sql FROM sqlite_master ORDER BY type, name", "schema: ");
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(raw_db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st,
                         nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  sqlite3_finalize(st);
  for (const std::string& t : tables) each_row("SELECT * FROM \"" + t + "\"", t + ": ");
  sqlite3_close(raw_db);
  return lines;
}

// Both files hold the same (contents above), and something.
inline ::testing::AssertionResult same_contents(const std::string& a, const std::string& b) {
  const std::vector<std::string> in_a = contents(a), in_b = contents(b);
  if (in_a.empty()) return ::testing::AssertionFailure() << a << " holds nothing that opens";
  if (in_a == in_b) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < in_a.size() && i < in_b.size() && in_a[i] == in_b[i]) ++i;
  return ::testing::AssertionFailure() << a << " (" << in_a.size() << " lines) and " << b << " (" << in_b.size()
                                       << " lines) differ at line " << i << ": \""
                                       << (i < in_a.size() ? in_a[i] : "(end)") << "\" / \""
                                       << (i < in_b.size() ? in_b[i] : "(end)") << "\"";
}

}  // namespace test_data
