// Data files for the upgrade tool's tests: older, partly upgraded and
// current ones, and what a test reads of a file from outside (its SHA-256,
// its columns) without going through the tool.
#pragma once

#include <QCryptographicHash>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/db/schema.h"
#include "platform/db/setup.h"
#include "testing/test_files.h"

namespace upgrade_test {

inline constexpr const char* kPassword = "kqm3857";

// A data file as the setup tool makes it.
inline void make_data_file(const std::string& path, bool older, const std::string& password = kPassword) {
  db::NewDataFile fresh;
  fresh.unit_name = "升级粮库";
  fresh.operator_name = "张三";
  fresh.operator_password = "1234";
  fresh.data_password = password;
  fresh.older_schema = older;
  std::string error;
  ASSERT_TRUE(db::create_data_file(path, fresh, &error)) << error;
}

// Runs statements on a file directly, past the station's connection (makes
// a plain SQLite file where there is none).
inline void run_sql(const std::string& path, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(h);
}

// Adds one of the newer columns as the station declares it, the way a file
// upgraded elsewhere (or by hand) has it.
inline void add_newer_column(const std::string& path, const std::string& table, const std::string& column) {
  run_sql(path, "ALTER TABLE " + db::schema::quote_name(table) + " ADD COLUMN " +
                    db::schema::column_declaration(column, db::schema::ColumnKind::Number));
}

// The hex SHA-256 of a file's bytes; "" when there is no file.
inline std::string sha256_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const std::string bytes = test_files::read_bytes(path);
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

inline bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The rows of a query run on the file read-only; each row's cells joined
// with "|", NULL as "NULL".
inline std::vector<std::string> read_rows(const std::string& path, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(h);
    ADD_FAILURE() << "cannot read " << path;
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(h);
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        if (i) row += "|";
        const unsigned char* t = sqlite3_column_text(st, i);
        row += t ? reinterpret_cast<const char*>(t) : "NULL";
      }
      rows.push_back(row);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return rows;
}

// A table's columns as PRAGMA table_info gives them: name|type|notnull|default|pk.
inline std::vector<std::string> table_info(const std::string& path, const std::string& table) {
  return read_rows(path, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(" +
                             db::schema::quote_text(table) + ")");
}

inline std::vector<std::string> column_names(const std::string& path, const std::string& table) {
  return read_rows(path, "SELECT name FROM pragma_table_info(" + db::schema::quote_text(table) + ")");
}

// Whether the file has 品种表.场地扣量 and 收购数据表.粮食价款 (as their last
// columns).
struct NewerColumns {
  bool yard_rate;      // 品种表.场地扣量
  bool grain_payment;  // 收购数据表.粮食价款
  bool operator==(const NewerColumns& o) const {
    return yard_rate == o.yard_rate && grain_payment == o.grain_payment;
  }
};

inline void PrintTo(const NewerColumns& c, std::ostream* os) {
  *os << "{场地扣量 " << (c.yard_rate ? "yes" : "no") << ", 粮食价款 " << (c.grain_payment ? "yes" : "no") << "}";
}

inline bool last_column_is(const std::string& path, const std::string& table, const std::string& column) {
  const std::vector<std::string> names = column_names(path, table);
  return !names.empty() && names.back() == column;
}

inline NewerColumns newer_columns_of(const std::string& path) {
  return {last_column_is(path, "品种表", "场地扣量"), last_column_is(path, "收购数据表", "粮食价款")};
}

}  // namespace upgrade_test
