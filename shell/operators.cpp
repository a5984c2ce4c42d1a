/*
 * Runs the SQL for operators, vehicle types and the unit name on the caller's connection and keeps
 * nothing between calls. Values from the caller are bound to placeholders rather than joined into
 * the text. Both statements that write a password first pass it through stored_form, so the typed
 * text itself is not what goes into the table.
 */
#include "shell/operators.h"

#include <exception>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/text/text.h"

namespace shell::operators {

namespace {

std::vector<std::string> column_of(db::Connection& db, const char* sql, const char* column) {
  std::vector<std::string> out;
  db::for_each_row(db, sql, {}, [&](const db::Recordset& row) { out.push_back(row.text(column)); });
  return out;
}

// The stored form, or nullopt when it cannot be made (see text.h).
std::optional<std::string> stored_form(const std::string& password) {
  // Turns the exception into an empty result, which lets insert_operator and update_operator
  // return false before any statement runs.
  try {
    return text::make_stored_password(password);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<std::string> operator_names(db::Connection& db) {
  return column_of(db, "select 检斤员 from 检斤员", "检斤员");
}

std::optional<std::string> stored_password(db::Connection& db, const std::string& name) {
  // Only the first matching row is read, so with duplicate names that row decides.
  db::Recordset row(db, "select 密码 from 检斤员 where 检斤员=?", {name});
  if (row.eof()) return std::nullopt;
  return row.text("密码");
}

bool insert_operator(db::Connection& db, const std::string& name, const std::string& password) {
  const std::optional<std::string> stored = stored_form(password);
  return stored && db.execute("insert into 检斤员(检斤员, 密码) values(?, ?)", {name, *stored});
}

bool update_operator(db::Connection& db, const std::string& old_name, const std::string& name,
                     const std::string& password) {
  // Values follow the order of the question marks: renaming A to B binds B first, then A. The
  // password column is left out here, which is how the old one survives.
  if (password.empty()) return db.execute("update 检斤员 set 检斤员=? where 检斤员=?", {name, old_name});
  const std::optional<std::string> stored = stored_form(password);
  return stored && db.execute("update 检斤员 set 检斤员=?, 密码=? where 检斤员=?", {name, *stored, old_name});
}

std::optional<long long> count_other_operators(db::Connection& db, const std::string& name) {
  db::Recordset count(db, "select count(*) as 数目 from 检斤员 where 检斤员<>?", {name});
  // count(*) yields a row even when nothing matches, so no row means the query failed, while 0 is
  // a real answer.
  if (count.eof()) return std::nullopt;
  return count.field(1).as_integer();
}

bool delete_operator(db::Connection& db, const std::string& name) {
  return db.execute("delete from 检斤员 where 检斤员=?", {name});
}

std::vector<std::string> vehicle_types(db::Connection& db) { return column_of(db, "select * from 车种表", "车种"); }

bool insert_vehicle_type(db::Connection& db, const std::string& name) {
  // Without a column list, this relies on 车种表 having exactly one column; adding another would make
  // the insert fail.
  return db.execute("insert into 车种表 values(?)", {name});
}

bool delete_vehicle_type(db::Connection& db, const std::string& name) {
  return db.execute("delete from 车种表 where 车种=?", {name});
}

std::string unit_name(db::Connection& db) { return read_unit_name(db).value_or(std::string()); }

std::optional<std::string> read_unit_name(db::Connection& db) {
  db::Recordset settings(db, "select * from 系统参数");
  // Checked before eof, so that a failed query is not taken for an empty table.
  if (!settings.ok()) return std::nullopt;
  return settings.eof() ? std::string() : settings.text("单位名称");
}

}  // namespace shell::operators
