#include "tickets/ticket_store.h"

#include <limits>
#include <string>
#include <utility>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace tickets::store {

namespace {

using db::Recordset;

// Columns are fetched by name, so the order in which SELECT * delivers them does not matter. The
// recordset must stand on a row: ticket_by_number checks ok() and eof() before it comes here.
TicketRow ticket_of(const Recordset& r) {
  TicketRow t;
  t.number = r.text("检质证号");
  t.date = r.field("日期").as_datetime();
  t.variety = r.text("品名");
  t.address = r.text("住址");
  t.card = r.text("卡号");
  t.phone = r.text("电话");
  t.name = r.text("姓名");
  t.id_number = r.text("身份证号");
  t.vehicle_type = r.text("车种");
  t.plate = r.text("车牌号");
  t.gross = r.number("毛重");
  t.gross_done = r.boolean("毛检完成");
  t.weigher = r.text("检斤员");
  t.manual = r.boolean("手工标志");
  t.tare = r.number("皮重");
  t.impurity = r.number("掺杂扣量");
  t.net = r.number("净重");
  t.weight_deduction = r.number("扣量");
  t.price_deduction = r.number("扣价");
  t.money_deduction = r.number("扣款");
  t.net_after_deductions = r.number("扣后净重");
  t.settlement_price = r.number("结算单价");
  t.standard_price = r.number("标准单价");
  t.grain_value = r.number("粮食价款");  // a missing column reads NULL: 0
  t.amount = r.number("金额");
  t.balance = r.number("余额");
  t.tare_done = r.boolean("皮检完成");
  t.modified = r.boolean("修改标志");
  t.closed_date = r.text("日结日期");
  return t;
}

// The trailing blank matters, because both users append their WHERE directly. A column dropped
// from this list would also have to go from seller_of, which reads each of them by name.
constexpr const char* kSellerColumns = "SELECT id, 姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号 FROM 售粮人 ";

Seller seller_of(const Recordset& r) {
  Seller s;
  s.id = r.integer("id");
  s.name = r.text("姓名");
  s.id_number = r.text("身份证号");
  s.address = r.text("住址");
  s.phone = r.text("电话");
  s.vehicle_type = r.text("车型");
  s.plate = r.text("车号");
  s.card = r.text("银行卡号");
  return s;
}

// The execute call is an argument, so it has finished before changed_rows() is asked. No other
// statement may run on the connection in between. A result of 0 means the statement worked but
// matched no row.
long long changed_or_failed(db::Connection& db, bool ok) { return ok ? db.changed_rows() : -1; }

}  // namespace

// ---- 收购数据表 ------------------------------------------------------------------

std::optional<long long> count_tickets(db::Connection& db, std::string_view number) {
  // count(*) yields one row even without a match, so an unused number gives 0 and nullopt is left
  // for a failed query.
  Recordset r(db, "SELECT count(*) AS CS FROM 收购数据表 WHERE 检质证号 = ?", {number});
  if (!r.ok() || r.eof()) return std::nullopt;
  return r.integer("CS");
}

std::optional<TicketRow> ticket_by_number(db::Connection& db, std::string_view number) {
  Recordset r(db, "SELECT * FROM 收购数据表 WHERE 检质证号 = ?", {number});
  if (!r.ok() || r.eof()) return std::nullopt;
  return ticket_of(r);
}

std::optional<std::string> highest_ticket_number(db::Connection& db) {
  // The unique index on 检质证号 answers this without reading the rows.
  Recordset r(db, "SELECT MAX(检质证号) AS 最大号 FROM 收购数据表", {});
  // MAX over an empty table still gives one row, holding NULL, which is why "no ticket" comes out
  // as "" and not through eof(). As text, "99" ranks above "100".
  if (!r.ok() || r.eof()) return std::nullopt;
  return r.text("最大号");
}

namespace {

// The numbers whose decimal texts have one length and sign: 0 to 9, 10 to
// 99, ..., -9 to -1, -99 to -10, ... Within a group the texts are in text
// order as the numbers are (reversed for negative numbers), so the tickets
// of a run of numbers are one range of the 检质证号 index.
struct NumberGroup {
  long long low = 0, high = 0;  // the group's numbers, low <= high
  int length = 0;               // of their texts
};

NumberGroup group_of(long long n) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  long long ten = 1;  // 10^(digits - 1)
  int digits = 1;
  if (n >= 0) {
    while (ten <= kMax / 10 && n >= ten * 10) {
      ten *= 10;
      ++digits;
    }
    const long long high = ten <= kMax / 10 ? ten * 10 - 1 : kMax;
    return {digits == 1 ? 0 : ten, high, digits};
  }
  while (ten <= kMax / 10 && n <= -ten * 10) {
    ten *= 10;
    ++digits;
  }
  const long long low = ten <= kMax / 10 ? -(ten * 10 - 1) : std::numeric_limits<long long>::min();
  return {low, -ten, digits + 1};
}

// How the numbers of a range are looked at: a short range number by number
// in the unique index up to the first free one, any other by one count of
// its index range. A range is crowded when its index range holds many more
// texts than it has numbers, because longer numbers sort among them
// ("2024" is followed by every "2024..."): a count would read far more
// entries than seeks do. Such a range is split around the number whose
// longer numbers crowd it, a few times, and else seeked.
constexpr long long kSeekedRun = 32;
constexpr long long kCrowding = 8;
constexpr int kSplits = 3;

struct Look {
  enum What { kAllTaken, kFree, kSomeFree } what = kAllTaken;
  long long free = 0;  // kFree: the first free number of the range
};

// The number of group g that `text` begins with, when it does.
std::optional<long long> leading_number(const NumberGroup& g, const std::string& text) {
  if (text.size() < static_cast<std::size_t>(g.length)) return std::nullopt;
  const std::string head = text.substr(0, static_cast<std::size_t>(g.length));
  std::size_t i = g.low < 0 ? 1 : 0;
  if (i == 1 && head[0] != '-') return std::nullopt;
  for (; i < head.size(); ++i)
    if (head[i] < '0' || head[i] > '9') return std::nullopt;
  const long long n = std::stoll(head);
  if (n < g.low || n > g.high || std::to_string(n) != head) return std::nullopt;
  return n;
}

std::optional<Look> seek_first_free(db::Connection& db, long long low, long long high) {
  Recordset r(db,
              "WITH RECURSIVE 候选(号, 有) AS (SELECT CAST(? AS INTEGER), EXISTS (SELECT 1 FROM 收购数据表 WHERE "
              "检质证号 = ?) UNION ALL SELECT 号 + 1, EXISTS (SELECT 1 FROM 收购数据表 WHERE 检质证号 = CAST(号 + 1 "
              "AS TEXT)) FROM 候选 WHERE 有 AND 号 < ?) SELECT 号 FROM 候选 WHERE NOT 有",
              {low, std::to_string(low), high});
  if (!r.ok()) return std::nullopt;
  if (r.eof()) return Look{Look::kAllTaken, 0};
  return Look{Look::kFree, r.integer("号")};
}

// The numbers low ... high of group g; nullopt when a query failed.
std::optional<Look> look_at(db::Connection& db, const NumberGroup& g, long long low, long long high,
                            int splits = kSplits) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  const long long numbers = high - low + 1;
  if (numbers <= kSeekedRun) return seek_first_free(db, low, high);
  // The texts of the range in text order.
  const std::string first = std::to_string(low >= 0 ? low : high);
  const std::string last = std::to_string(low >= 0 ? high : low);
  // The entry kCrowding * numbers on from the range's first text: when it
  // still lies in the range, the range is crowded. Skipping entries costs
  // far less than comparing them.
  const long long skip = numbers > kMax / kCrowding ? kMax : numbers * kCrowding;
  std::string beyond;
  {
    Recordset probe(db,
                    "SELECT 检质证号 AS 号, 检质证号 <= ? AS 在内 FROM 收购数据表 WHERE 检质证号 >= ? "
                    "ORDER BY 检质证号 LIMIT 1 OFFSET ?",
                    {last, first, skip});
    if (!probe.ok()) return std::nullopt;
    if (!probe.eof() && probe.boolean("在内")) beyond = probe.text("号");
  }
  if (!beyond.empty()) {
    // Crowded: the entry skipped to lies among the longer numbers of the
    // number it begins with. Around that number, the rest is looked at.
    const std::optional<long long> crowding = splits > 0 ? leading_number(g, beyond) : std::nullopt;
    if (!crowding) return seek_first_free(db, low, high);
    if (*crowding > low) {
      const std::optional<Look> before = look_at(db, g, low, *crowding - 1, splits - 1);
      if (!before || before->what != Look::kAllTaken) return before;
    }
    const std::optional<Look> itself = seek_first_free(db, *crowding, *crowding);
    if (!itself || itself->what != Look::kAllTaken || *crowding == high) return itself;
    return look_at(db, g, *crowding + 1, high, splits - 1);
  }
  // Of the texts in the range only those of the group's length count whose
  // whole-number value lies in the range: "10a0" or "05" reads as a number
  // out of it.
  Recordset r(db,
              "SELECT count(*) AS 数 FROM 收购数据表 WHERE 检质证号 BETWEEN ? AND ? AND length(检质证号) = ? "
              "AND CAST(检质证号 AS INTEGER) BETWEEN ? AND ?",
              {first, last, g.length, low, high});
  if (!r.ok() || r.eof()) return std::nullopt;
  return Look{r.integer("数") == numbers ? Look::kAllTaken : Look::kSomeFree, 0};
}

}  // namespace

std::optional<long long> first_free_ticket_number(db::Connection& db, long long start) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  long long from = start;
  for (;;) {
    const NumberGroup g = group_of(from);
    // Ranges of 32, 64, 128, ... numbers from `from` on while they are
    // wholly taken; from a range that is not, again from 32 on, so the
    // numbers read stay in proportion to the run passed and the statements
    // to a few per doubling of its length.
    long long size = kSeekedRun;
    for (;;) {
      const long long to = size - 1 >= g.high - from ? g.high : from + size - 1;
      const std::optional<Look> look = look_at(db, g, from, to);
      if (!look) return std::nullopt;
      if (look->what == Look::kFree) return look->free;
      if (look->what == Look::kSomeFree) {
        size = kSeekedRun;
        continue;
      }
      if (to == g.high) break;
      from = to + 1;
      size = size > kMax / 2 ? kMax : size * 2;
    }
    if (g.high == kMax) return std::nullopt;  // every number is taken
    from = g.high + 1;
  }
}

std::optional<std::vector<std::string>> ticket_numbers_of_day(db::Connection& db, const QDate& day) {
  // Both bounds as dates, so the 日期 index finds the day's rows.
  std::vector<std::string> numbers;
  const bool ok = db::for_each_row(db, "SELECT 检质证号 FROM 收购数据表 WHERE 日期 >= ? AND 日期 < ?",
                                   {QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))},
                                   [&](const Recordset& r) { numbers.push_back(r.text("检质证号")); });
  // Numbers gathered before a failure are dropped, so part of a day cannot pass for the whole day.
  if (!ok) return std::nullopt;
  return numbers;
}

// Values are bound by position, so the value list must follow the column list exactly. The tare
// columns and 皮检完成 are not named and take whatever the table gives by default.
bool insert_gross_ticket(db::Connection& db, const GrossRow& g) {
  return db.execute(
      "INSERT INTO 收购数据表 (检质证号, 日期, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, 毛重, 毛检完成, "
      "检斤员, 手工标志) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {g.number, g.date, g.variety, g.address, g.card, g.phone, g.name, g.id_number, g.vehicle_type, g.plate,
       g.gross, true, g.weigher, g.manual});
}

namespace {

// The tare's results as SET assignments, for a statement that already sets
// one column; 粮食价款 only with `with_grain_value`. Column names from this
// fixed list only; the values are parameters.
void append_tare_results(std::string& sql, db::Params& params, const TareResults& r, bool with_grain_value) {
  // Nine placeholders for the nine values inserted below, in the same order. The leading comma
  // continues the caller's SET list.
  sql += ", 皮重 = ?, 掺杂扣量 = ?, 净重 = ?, 扣量 = ?, 扣价 = ?, 扣款 = ?, 扣后净重 = ?, 结算单价 = ?, 标准单价 = ?";
  params.insert(params.end(), {r.tare, r.impurity, r.net, r.weight_deduction, r.price_deduction, r.money_deduction,
                               r.net_after_deductions, r.settlement_price, r.standard_price});
  // Text and value are added under the same condition. Adding one without the other would shift
  // the later values onto the wrong columns.
  if (with_grain_value) {
    sql += ", 粮食价款 = ?";
    params.emplace_back(r.grain_value);
  }
  sql += ", 金额 = ?, 余额 = ?";
  // One amount for two placeholders: 余额 is set equal to 金额 whenever the tare results are written.
  params.insert(params.end(), {r.amount, r.amount});
}

}  // namespace

// Placeholders and parameters grow side by side: the fixed columns, then the tare results, then
// the number for the WHERE. The row is found by number alone, without a look at 皮检完成; the ticket
// window turns completed tickets away before they get here.
long long complete_ticket(db::Connection& db, const TareRow& t, bool with_grain_value) {
  std::string sql = "UPDATE 收购数据表 SET 车牌号 = ?, 卡号 = ?, 手工标志 = ?, 皮检完成 = TRUE";
  db::Params params = {t.plate, t.card, t.manual};
  append_tare_results(sql, params, t, with_grain_value);
  sql += " WHERE 检质证号 = ?";
  params.emplace_back(t.number);
  return changed_or_failed(db, db.execute(sql, params));
}

// The ticket number is bound twice: the new one first, for the SET, and `old_number` last, for the
// WHERE. The two may be equal when the number is not being changed.
long long update_modified_ticket(db::Connection& db, std::string_view old_number, const ModifiedRow& m,
                                 bool tare_done, bool with_grain_value) {
  // Column names from these fixed lists only; the values are parameters.
  std::string sql =
      "UPDATE 收购数据表 SET 检质证号 = ?, 品名 = ?, 住址 = ?, 卡号 = ?, 电话 = ?, 姓名 = ?, 身份证号 = ?, 车种 = ?, "
      "车牌号 = ?, 毛重 = ?";
  db::Params params = {m.number, m.variety, m.address, m.card, m.phone, m.name, m.id_number, m.vehicle_type,
                       m.plate,  m.gross};
  // ModifiedRow is itself a TareResults, so it can be handed over whole. This step also resets 余额
  // to the new amount.
  if (tare_done) append_tare_results(sql, params, m, with_grain_value);
  sql += ", 修改标志 = TRUE WHERE 检质证号 = ?";
  params.emplace_back(old_number);
  return changed_or_failed(db, db.execute(sql, params));
}

// Touches the ticket table alone; the parameter rows are removed separately by
// delete_extension_rows.
long long delete_ticket_row(db::Connection& db, std::string_view number) {
  return changed_or_failed(db, db.execute("DELETE FROM 收购数据表 WHERE 检质证号 = ?", {number}));
}

// ---- 收购数据扩展表 --------------------------------------------------------------

std::optional<std::vector<ParameterValue>> ticket_parameter_values(db::Connection& db,
                                                                   std::string_view number) {
  std::vector<ParameterValue> values;
  // The order decides which box a value lands in, since the recall puts the nth row into the nth
  // slot. 输入 is not filtered on, so computed items stored under the number are returned as well.
  const bool ok = db::for_each_row(
      db, "SELECT 参数名, 参数值 FROM 收购数据扩展表 WHERE 检质证号 = ? ORDER BY rowid", {number},
      [&](const Recordset& r) { values.push_back({r.text("参数名"), r.number("参数值")}); });
  if (!ok) return std::nullopt;
  return values;
}

bool insert_slot_value(db::Connection& db, std::string_view number, std::string_view name, double value) {
  return db.execute("INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES (?, ?, ?, ?)",
                    {number, name, value, true});
}

// A count of 0 tells the caller that the ticket has no row of that name, which a plain success
// flag would hide.
long long update_slot_value(db::Connection& db, std::string_view number, std::string_view name, double value) {
  return changed_or_failed(
      db, db.execute("UPDATE 收购数据扩展表 SET 参数值 = ? WHERE 检质证号 = ? AND 参数名 = ?", {value, number, name}));
}

// Leaves 输入 out of the column list; that is the whole difference from insert_slot_value, and what
// later separates computed items from typed ones.
bool insert_computed_value(db::Connection& db, std::string_view number, std::string_view name, double value) {
  return db.execute("INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值) VALUES (?, ?, ?)", {number, name, value});
}

std::optional<std::vector<ExtensionRow>> ticket_extension_rows(db::Connection& db, std::string_view number) {
  std::vector<ExtensionRow> rows;
  const bool ok = db::for_each_row(
      db, "SELECT 参数名, 参数值, 输入 FROM 收购数据扩展表 WHERE 检质证号 = ? ORDER BY rowid", {number},
      [&](const Recordset& r) { rows.push_back({r.text("参数名"), r.number("参数值"), r.boolean("输入")}); });
  if (!ok) return std::nullopt;
  return rows;
}

// `to` is bound first because the SET stands before the WHERE. A number without rows counts as
// success.
bool renumber_extension_rows(db::Connection& db, std::string_view number, std::string_view to) {
  return db.execute("UPDATE 收购数据扩展表 SET 检质证号 = ? WHERE 检质证号 = ?", {to, number});
}

bool delete_extension_rows(db::Connection& db, std::string_view number) {
  return db.execute("DELETE FROM 收购数据扩展表 WHERE 检质证号 = ?", {number});
}

// ---- 付款明细 (read only) ------------------------------------------------------------

std::optional<long long> count_payment_lines(db::Connection& db, std::string_view number) {
  Recordset r(db, "SELECT count(*) AS CS FROM 付款明细 WHERE 检质证号 = ?", {number});
  if (!r.ok() || r.eof()) return std::nullopt;
  return r.integer("CS");
}

// ---- 售粮人 ---------------------------------------------------------------------

std::optional<std::vector<Seller>> sellers_by_name(db::Connection& db, std::string_view name) {
  std::vector<Seller> sellers;
  // The index on 姓名 gives its rows in id order, so the order costs no sort.
  const bool ok = db::for_each_row(db, std::string(kSellerColumns) + "WHERE 姓名 = ? ORDER BY id", {name},
                                   [&](const Recordset& r) { sellers.push_back(seller_of(r)); });
  if (!ok) return std::nullopt;
  return sellers;
}

// Gives nullopt both for a missing seller and for a failed query, so a caller cannot tell which it
// was.
std::optional<Seller> seller_by_id(db::Connection& db, long long id) {
  Recordset r(db, std::string(kSellerColumns) + "WHERE id = ?", {id});
  if (!r.ok() || r.eof()) return std::nullopt;
  return seller_of(r);
}

bool insert_seller(db::Connection& db, const Seller& s) {
  return db.execute("INSERT INTO 售粮人 (姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号) VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {s.name, s.id_number, s.address, s.phone, s.vehicle_type, s.plate, s.card});
}

// Builds the SET list from the fields that hold a value. An empty string is a value and clears the
// column, while nullopt leaves it alone. With name and phone given, the statement is "SET 姓名 = ?,
// 电话 = ? WHERE id = ?" with three parameters.
bool update_seller(db::Connection& db, long long id, const SellerUpdate& u) {
  // Column names from this fixed list only; the values are parameters.
  const std::pair<const char*, const std::optional<std::string>*> columns[] = {
      {"姓名", &u.name},  {"身份证号", &u.id_number}, {"住址", &u.address}, {"电话", &u.phone},
      {"车型", &u.vehicle_type}, {"车号", &u.plate}, {"银行卡号", &u.card}};
  std::string sql = "UPDATE 售粮人 SET ";
  db::Params params;
  for (const auto& [column, value] : columns) {
    if (!*value) continue;
    // A parameter already present means a column has been written before this one, so a comma is
    // due.
    if (!params.empty()) sql += ", ";
    sql += column;
    sql += " = ?";
    params.emplace_back(**value);
  }
  // Without this return, a SET with no columns would reach the database, which is a syntax error.
  if (params.empty()) return true;
  sql += " WHERE id = ?";
  params.emplace_back(id);
  // A seller deleted since the lookup changes no row: that is no record of
  // the seller, and the save must say so.
  return db.execute(sql, params) && db.changed_rows() == 1;
}

}  // namespace tickets::store
