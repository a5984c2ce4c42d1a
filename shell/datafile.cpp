#include "shell/datafile.h"

#include <sqlite3.h>

#include <set>

#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/views.h"
#include "platform/text/text.h"

namespace shell::datafile {

using db::schema::kExtensionTable;
using db::schema::kTicketTable;
using db::schema::quote_name;
using db::schema::quote_text;

namespace {
std::string ascii_lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}
std::string column_text(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
           : std::string();
}
bool run(sqlite3* db, const std::string& sql, std::string* error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
  if (error) *error = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return false;
}
// The value of one parameter name for the ticket number held by `owner`.
std::string value_subquery(std::string_view owner_number, std::string_view name) {
  std::string s = "(SELECT e.\"参数值\" FROM \"收购数据扩展表\" AS e WHERE e.\"检质证号\" = ";
  s.append(owner_number);
  s.append(" AND e.\"参数名\" = ");
  s.append(quote_text(name));
  s.append(")");
  return s;
}

bool read_table_columns(sqlite3* db, std::string_view table, std::vector<std::string>* columns) {
  columns->clear();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?)", -1, &st, nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(st, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) columns->push_back(column_text(st, 0));
  sqlite3_finalize(st);
  return rc == SQLITE_DONE && !columns->empty();
}

std::string_view address_part_bytes(std::string_view a, int part);

void fn_address_part(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    return;
  }
  const char* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int which = sqlite3_value_int(argv[1]);
  const std::string_view part =
      which < 1 || which > 3
          ? std::string_view()
          : address_part_bytes(std::string_view(s, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))),
                               which - 1);
  sqlite3_result_text(ctx, part.data() ? part.data() : "", static_cast<int>(part.size()), SQLITE_TRANSIENT);
}

bool register_view_functions(sqlite3* db) {
  return sqlite3_create_function_v2(db, "station_address_part", 2,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                    fn_address_part, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

std::string extension_view_sql(const std::vector<std::string>& names) {
  // One row per ticket number (its first value row stands for it), then one
  // column per name. Unlike a GROUP BY this form lets SQLite look up only the
  // ticket asked for when the view is joined to a ticket.
  std::string s = "CREATE VIEW \"查询_扩展参数\" AS SELECT k.\"检质证号\" AS jzzh";
  for (const std::string& n : names) {
    // The key column keeps its name, and the query has no 检质证号 column
    // (the ticket print names the ticket's own one unqualified); a parameter
    // called either gets no column here.
    if (ascii_lower(n) == "jzzh" || n == "检质证号") continue;
    s += ", " + value_subquery("k.\"检质证号\"", n) + " AS " + quote_name(n);
  }
  s += " FROM \"收购数据扩展表\" AS k WHERE k.rowid = (SELECT min(f.rowid) FROM \"收购数据扩展表\" AS f "
       "WHERE f.\"检质证号\" = k.\"检质证号\")";
  return s;
}

std::string ticket_view_sql(const std::vector<std::string>& names,
                            const std::vector<std::string>& ticket_columns) {
  // a.* takes the ticket table's columns as they are when the view is read,
  // so a column added later (粮食价款) shows. Each parameter is looked up for
  // the tickets shown only, by the index on (检质证号, 参数名): a crosstab
  // with GROUP BY joined here would aggregate every value row of the file for
  // each query.
  std::set<std::string> taken;
  for (const std::string& c : ticket_columns) taken.insert(ascii_lower(c));
  std::string s = "CREATE VIEW \"查询_收购数据\" AS SELECT a.*";
  static const char* const parts[] = {"乡", "村", "屯"};
  for (int i = 0; i < 3; ++i) {
    if (!taken.insert(parts[i]).second) continue;
    s += ", station_address_part(a.\"住址\", " + std::to_string(i + 1) + ") AS " + quote_name(parts[i]);
  }
  for (const std::string& n : names) {
    // A ticket column of the same name wins: the ticket's own value shows.
    if (!taken.insert(ascii_lower(n)).second) continue;
    s += ", " + value_subquery("a.\"检质证号\"", n) + " AS " + quote_name(n);
  }
  s += " FROM \"收购数据表\" AS a";
  return s;
}

bool read_parameter_names(sqlite3* db, std::vector<std::string>* names) {
  names->clear();
  std::set<std::string> seen;
  auto add = [&](std::string n) {
    if (n.empty()) return;
    if (seen.insert(ascii_lower(n)).second) names->push_back(std::move(n));
  };
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT \"参数名\" FROM \"参数名表\" ORDER BY rowid", -1, &st, nullptr) != SQLITE_OK)
    return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    if (sqlite3_column_type(st, 0) != SQLITE_NULL) add(column_text(st, 0));
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return false;
  // The distinct names of the ticket values, one index seek per name rather
  // than a walk over every value row.
  const char* distinct =
      "WITH RECURSIVE n(x) AS (SELECT min(\"参数名\") FROM \"收购数据扩展表\" "
      "UNION ALL SELECT (SELECT min(\"参数名\") FROM \"收购数据扩展表\" WHERE \"参数名\" > n.x) "
      "FROM n WHERE n.x IS NOT NULL) SELECT x FROM n WHERE x IS NOT NULL";
  if (sqlite3_prepare_v2(db, distinct, -1, &st, nullptr) != SQLITE_OK) return false;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) add(column_text(st, 0));
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

bool rebuild_views(sqlite3* db, bool* changed, std::string* error) {
  if (changed) *changed = false;
  std::vector<std::string> names, columns;
  if (!read_parameter_names(db, &names) || !read_table_columns(db, kTicketTable, &columns)) {
    if (error) *error = sqlite3_errmsg(db);
    return false;
  }
  const std::string ext = extension_view_sql(names);
  const std::string ticket = ticket_view_sql(names, columns);

  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'view' AND name IN (?, ?)", -1,
                         &st, nullptr) != SQLITE_OK) {
    if (error) *error = sqlite3_errmsg(db);
    return false;
  }
  sqlite3_bind_text(st, 1, kExtensionView, -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 2, kTicketView, -1, SQLITE_STATIC);
  bool ext_same = false, ticket_same = false;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string name = column_text(st, 0);
    const std::string sql = column_text(st, 1);
    if (name == kExtensionView) ext_same = sql == ext;
    if (name == kTicketView) ticket_same = sql == ticket;
  }
  sqlite3_finalize(st);
  if (ext_same && ticket_same) return true;

  if (!run(db, "SAVEPOINT station_views", error)) return false;
  const bool ok = run(db, "DROP VIEW IF EXISTS \"查询_收购数据\"", error) &&
                  run(db, "DROP VIEW IF EXISTS \"查询_扩展参数\"", error) && run(db, ext, error) &&
                  run(db, ticket, error);
  if (!ok) {
    run(db, "ROLLBACK TO station_views", nullptr);
    run(db, "RELEASE station_views", nullptr);
    return false;
  }
  if (!run(db, "RELEASE station_views", error)) {
    run(db, "ROLLBACK TO station_views", nullptr);
    run(db, "RELEASE station_views", nullptr);
    return false;
  }
  if (changed) *changed = true;
  return true;
}


namespace {

// The address rule works on the UTF-8 bytes: every mark and place name is a
// three-byte character whose first byte (E4..E9) never stands inside
// another character, so a match is always a whole character.
bool char_at(std::string_view a, std::size_t i, const char* c) {
  return i + 3 <= a.size() && a[i] == c[0] && a[i + 1] == c[1] && a[i + 2] == c[2];
}

bool mark_at(std::string_view a, std::size_t i, int part) {
  switch (part) {
    case 0:
      return char_at(a, i, "乡") || char_at(a, i, "镇");
    case 1:
      return char_at(a, i, "村");
    default:
      return char_at(a, i, "屯");
  }
}

bool place_at(std::string_view a, std::size_t i) {
  return char_at(a, i, "省") || char_at(a, i, "市") || char_at(a, i, "县") || char_at(a, i, "区") ||
         char_at(a, i, "旗");
}

// The bytes of part `part` (0 乡, 1 村, 2 屯); empty when it is not there.
std::string_view address_part_bytes(std::string_view a, int part) {
  std::size_t cursor = 0;
  for (int p = 0; p < 3; ++p) {
    std::size_t mark = std::string_view::npos;
    for (std::size_t i = cursor; i + 3 <= a.size(); ++i)
      if (static_cast<unsigned char>(a[i]) >= 0xE4 && mark_at(a, i, p)) {
        mark = i;
        break;
      }
    if (mark == std::string_view::npos) {
      if (p == part) return {};
      continue;  // the next part is looked for from the same place
    }
    std::size_t start = cursor;
    if (cursor == 0) {
      // Drop the place names before a part that starts the address; the part
      // keeps at least one character before its mark.
      for (std::size_t i = mark >= 4 ? mark - 4 + 1 : 0; i-- > 0;)
        if (place_at(a, i)) {
          start = i + 3;
          break;
        }
    }
    if (p == part) return a.substr(start, mark + 3 - start);
    cursor = mark + 3;
  }
  return {};
}

}  // namespace

std::string address_part(std::string_view address, int part) {
  if (part < 1 || part > 3) return {};
  return std::string(address_part_bytes(address, part - 1));
}

void install_station_views() {
  static const db::DerivedViews views{
      {kExtensionView, kTicketView},
      {kExtensionTable},
      register_view_functions,
      rebuild_views,
  };
  db::install_derived_views(&views);
}

const std::vector<std::string>& required_tables() {
  static const std::vector<std::string> tables = {
      "系统参数", "检斤员",   "车种表",   "出库检质", "品种表",   "参数名表", "品种参数表",
      "参数计算表", "收购数据表", "收购数据扩展表", "售粮人", "付款单",   "付款明细", "账户",
      "客户",     "出库计划", "检斤出库单", "已改出库单", "运输单位", "车辆"};
  return tables;
}

bool open_data_file(db::Connection& db, const std::string& path, const std::string& password,
                    const SchemaFact& schema, Refusal* refusal) {
  const auto refuse = [&](Refusal why) {
    // Before anything was written: the file stays as it is.
    db.close();
    if (refusal) *refusal = why;
    return false;
  };
  if (refusal) *refusal = Refusal::None;
  if (!db.open(path, password)) return refuse(Refusal::Unopenable);
  for (const std::string& table : required_tables()) {
    if (!db.has_table(table)) return refuse(Refusal::Unopenable);
  }
  // A file of the older build lacks the newer columns: the saves and reports
  // that use them would fail only when the clerk gets to them.
  for (const db::schema::NewerColumn& c : db::schema::newer_only_columns()) {
    if (!schema.has_column(c.table, c.column)) continue;
    bool found = false;
    const int h = db.query("select name from pragma_table_info(?)", {c.table});
    if (h == 0) return refuse(Refusal::Unopenable);
    for (; !db.is_eof(h) && !found; db.move_next(h)) found = text::same_name(db.field(h, 1).as_text(), c.column);
    db.close_recordset(h);
    if (!found) return refuse(Refusal::OlderSchema);
  }
  return true;
}

}  // namespace shell::datafile
