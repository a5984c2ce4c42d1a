// A query's recordset that closes itself when it leaves scope, and the read
// of every row of a query.
//
//   db::Recordset rows(database, "select 检斤员 from 检斤员 where 检斤员=?", {name});
//   for (; !rows.eof(); rows.next()) names.push_back(rows.text("检斤员"));
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/db/connection.h"

namespace db {

class Recordset {
 public:
  Recordset(Connection& db, std::string_view sql, const Params& params = {})
      : db_(&db), handle_(db.query(sql, params)) {}
  ~Recordset() { close(); }
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;
  Recordset(Recordset&& other) noexcept : db_(other.db_), handle_(other.handle_) { other.handle_ = 0; }
  Recordset& operator=(Recordset&& other) noexcept {
    if (this != &other) {
      close();
      db_ = other.db_;
      handle_ = other.handle_;
      other.handle_ = 0;
    }
    return *this;
  }

  // The query ran (it may still have no row).
  bool ok() const { return handle_ != 0; }
  // Past the last row; also for a query that failed.
  bool eof() const { return db_->is_eof(handle_); }
  void next() { db_->move_next(handle_); }
  int handle() const { return handle_; }
  int row_count() const { return db_->row_count(handle_); }

  Value field(std::string_view column) const { return db_->field(handle_, column); }
  Value field(int position) const { return db_->field(handle_, position); }
  std::string text(std::string_view column) const { return field(column).as_text(); }
  double number(std::string_view column) const { return field(column).as_number(); }
  long long integer(std::string_view column) const { return field(column).as_integer(); }
  bool boolean(std::string_view column) const { return field(column).as_bool(); }

  void close() {
    if (handle_ != 0) db_->close_recordset(handle_);
    handle_ = 0;
  }

 private:
  Connection* db_;
  int handle_;
};

// Runs a query and hands each row to `read`; the recordset is closed before
// returning. False when the query failed (nothing was read).
inline bool for_each_row(Connection& db, std::string_view sql, const Params& params,
                         const std::function<void(const Recordset& row)>& read) {
  Recordset rows(db, sql, params);
  if (!rows.ok()) return false;
  for (; !rows.eof(); rows.next()) read(rows);
  return true;
}

}  // namespace db
