/*
 * Reads and changes the variety, parameter name, assignment and formula tables of a station's
 * database, and packs the grade prices of a variety into one text column. A query function runs
 * its SQL through for_each_row, and a small reader turns the current row into a plain struct that
 * is returned by value, so no state is kept here between calls. A change that touches more than
 * one table is given as a list of steps to one transaction, so the tables change together or not
 * at all. The rows are tied by 品种编号 and 参数编号, which is why renaming or deleting a code also has to
 * reach the dependent tables.
 */
#include "formulas/tables.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "platform/text/text.h"

namespace formulas::tables {

namespace {

using db::Step;

// Hands the callback only the row handle and drops the success flag of db::for_each_row. After a
// failed query the caller simply holds whatever its callback had collected. Functions that must
// tell failure from an empty result call db::for_each_row directly.
void for_each_row(db::Connection& db, std::string_view sql, const db::Params& params,
                  const std::function<void(int handle)>& read) {
  db::for_each_row(db, sql, params, [&read](const db::Recordset& row) { read(row.handle()); });
}

// This reader and the two after it look a column up by name in the current row, so the column
// order of a SELECT does not matter to them, but the result column names do.
std::string text_of(const db::Connection& db, int handle, std::string_view column) {
  return db.field(handle, column).as_text();
}
double number_of(const db::Connection& db, int handle, std::string_view column) {
  return db.field(handle, column).as_number();
}
bool bool_of(const db::Connection& db, int handle, std::string_view column) {
  return db.field(handle, column).as_bool();
}

// Slot order: 参数编号 read as a number, ties kept in assignment order.
template <class Row>
void in_slot_order(std::vector<Row>& rows) {
  // The sort compares numbers because text order would put "10" before "9". It is stable, so codes
  // with the same number, such as "2" and "02", stay in the order the query delivered them, which
  // is by rowid in both callers.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return text::text_to_number(a.parameter_code) < text::text_to_number(b.parameter_code);
  });
}

// Gives nullopt on success, otherwise a number telling where the run failed. Most callers only ask
// has_value(), while remove_variety_parameter also compares the number with a step's position.
std::optional<int> run_in_transaction(db::Connection& db, const std::vector<Step>& steps) {
  return db::run_steps_in_transaction(db, steps);
}

// with_yard_rate must match the SELECT that produced the row: without it 场地扣量 is neither selected
// nor read, and the field keeps the default of Variety.
Variety read_variety(const db::Connection& db, int h, bool with_yard_rate) {
  Variety v;
  v.code = text_of(db, h, "品种编号");
  v.name = text_of(db, h, "品名");
  v.in_use = bool_of(db, h, "使用");
  v.pricing_scheme = static_cast<int>(db.field(h, "定价方案").as_integer());
  v.ticket_template = text_of(db, h, "票据模板");
  v.printer = text_of(db, h, "打印机");
  v.sample_addition = number_of(db, h, "扦样加量");
  v.grade_prices = text_of(db, h, "等级单价");
  // A file of the older build has no such column: the read gives NULL, i.e. 0.
  if (with_yard_rate) v.yard_deduction_rate = number_of(db, h, "场地扣量");
  return v;
}

// The variety rows of `where` (one parameter), the first one read.
std::optional<Variety> first_variety(db::Connection& db, std::string_view where, std::string_view key,
                                     bool with_yard_rate) {
  // The SELECT * form names no yard column, so the statement still runs on a table that lacks it;
  // naming 场地扣量 would make the whole query fail there. `where` is pasted into the SQL, so it has
  // to be fixed text with one placeholder, and the searched value goes in only as the bound key.
  const std::string sql =
      std::string(with_yard_rate ? "SELECT * FROM 品种表 "
                                 : "SELECT 品种编号, 品名, 使用, 定价方案, 票据模板, 打印机, 扦样加量, 等级单价 FROM 品种表 ") +
      std::string(where);
  std::optional<Variety> found;
  // The loop visits the remaining rows too but keeps just the first. With the callers' ORDER BY
  // rowid, a duplicated code or name therefore resolves to the row with the lowest rowid.
  for_each_row(db, sql, {key}, [&](int h) {
    if (!found) found = read_variety(db, h, with_yard_rate);
  });
  return found;
}

ParameterName read_parameter_name(const db::Connection& db, int h) {
  ParameterName p;
  p.code = text_of(db, h, "参数编号");
  p.name = text_of(db, h, "参数名");
  p.entered = bool_of(db, h, "输入");
  p.basic = bool_of(db, h, "基本");
  return p;
}

// Shared by the parameter formulas and the amount formula. The amount queries do not join 参数名表, so
// parameter_name means something only for rows from the joined queries.
FormulaRow read_formula(const db::Connection& db, int h) {
  FormulaRow f;
  f.id = db.field(h, "id").as_integer();
  f.variety_code = text_of(db, h, "品种编号");
  f.parameter_code = text_of(db, h, "参数编号");
  f.type = static_cast<int>(db.field(h, "类型").as_integer());
  f.constraint = text_of(db, h, "约束参数");
  f.minimum = number_of(db, h, "最小值");
  f.maximum = number_of(db, h, "最大值");
  f.order = number_of(db, h, "计算顺序");
  f.formula = text_of(db, h, "公式");
  f.decimals = number_of(db, h, "保留位数");
  f.parameter_name = text_of(db, h, "参数名");
  return f;
}

std::vector<FormulaRow> formulas_of(db::Connection& db, std::string_view sql, const db::Params& params) {
  std::vector<FormulaRow> rows;
  for_each_row(db, sql, params, [&](int h) { rows.push_back(read_formula(db, h)); });
  return rows;
}

// The order is a contract with two statements: the column list in insert_formula and the SET list
// in update_formula. Moving a value here without moving it in both would store it in the wrong
// column.
db::Params formula_values(const FormulaEntry& e) {
  return {e.variety_code, e.parameter_code, static_cast<int>(e.type), e.constraint,
          e.minimum,      e.maximum,        e.order,                  e.formula,
          e.decimals};
}

}  // namespace

// ---- encodings --------------------------------------------------------------

std::string join_grade_prices(const GradePrices& pieces) {
  // Empty pieces are written as well, so the text has kGradeCount - 1 separators between the
  // pieces and a price keeps its position. A piece that itself held the separator would shift the
  // later grades when the text is split again.
  std::string joined;
  for (int i = 0; i < kGradeCount; ++i) {
    if (i > 0) joined += kGradePriceSeparator;
    joined += pieces[static_cast<std::size_t>(i)];
  }
  return joined;
}

// Keeps empty pieces, so two separators in a row give an empty price between them and a trailing
// separator gives an empty last piece. An empty text gives no pieces at all, not one empty piece.
std::vector<std::string> split_grade_prices(std::string_view text) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  // The bound caps the result at kGradeCount pieces and whatever follows is dropped.
  // grade_prices_of relies on this when it uses the piece index directly on its fixed set of
  // grades.
  while (pieces.size() < static_cast<std::size_t>(kGradeCount)) {
    const std::size_t end = text.find(kGradePriceSeparator, start);
    if (end == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      break;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// A text with fewer pieces than grades leaves the remaining grades empty, so a short or empty
// stored text still gives a complete set.
GradePrices grade_prices_of(std::string_view text) {
  GradePrices grades;
  const std::vector<std::string> pieces = split_grade_prices(text);
  for (std::size_t i = 0; i < pieces.size(); ++i) grades[i] = pieces[i];
  return grades;
}

// The index returned is zero-based and belongs to the first offending grade. An empty price
// passes, because a grade may be left without one.
std::optional<int> first_grade_not_a_number(const GradePrices& pieces) {
  for (int i = 0; i < kGradeCount; ++i) {
    const std::string& piece = pieces[static_cast<std::size_t>(i)];
    if (!piece.empty() && !text::parse_number(piece)) return i;
  }
  return std::nullopt;
}

std::string propose_variety_code(std::string_view last_code) {
  // A long code typed by hand reads as the largest whole number; its
  // successor is counted without overflowing.
  const long long value = text::text_to_integer(last_code);
  // Adding 1 to the largest long long is undefined behaviour, so that one value is counted in
  // unsigned arithmetic: 9223372036854775807 becomes 9223372036854775808, and the code proposed
  // from it is "08".
  const std::string next = value < std::numeric_limits<long long>::max()
                               ? std::to_string(value + 1)
                               : std::to_string(static_cast<unsigned long long>(value) + 1);
  // The two leading zeros guarantee at least two characters, so the substr start cannot wrap below
  // zero. After "07" the text is "008" and the result "08"; after "99" it is "00100" and the
  // result "00". Nothing is looked up here, so the proposal may be a code already in use.
  const std::string digits = "00" + next;
  return digits.substr(digits.size() - 2);
}

// Compares the code as a number, not as text. delete_parameter_name depends on this test to refuse
// the built-in range before it touches a table.
bool is_protected_parameter(std::string_view parameter_code) {
  return text::text_to_integer(parameter_code) <= kHighestProtectedParameter;
}

// ---- 品种表 -------------------------------------------------------------------

std::vector<VarietyKey> list_varieties(db::Connection& db) {
  std::vector<VarietyKey> keys;
  // rowid is the second key so that varieties sharing a code still come in a fixed order.
  for_each_row(db, "SELECT 品种编号, 品名 FROM 品种表 ORDER BY 品种编号, rowid", {},
               [&](int h) { keys.push_back({text_of(db, h, "品种编号"), text_of(db, h, "品名")}); });
  return keys;
}

std::vector<VarietyKey> list_varieties_unsorted(db::Connection& db) {
  std::vector<VarietyKey> keys;
  for_each_row(db, "SELECT 品种编号, 品名 FROM 品种表 ORDER BY rowid", {},
               [&](int h) { keys.push_back({text_of(db, h, "品种编号"), text_of(db, h, "品名")}); });
  return keys;
}

std::vector<std::string> in_use_variety_names(db::Connection& db) {
  std::vector<std::string> names;
  for_each_row(db, "SELECT 品名 FROM 品种表 WHERE 使用 = TRUE ORDER BY rowid", {},
               [&](int h) { names.push_back(text_of(db, h, "品名")); });
  return names;
}

// Returns nullopt when the query fails and an empty list when no variety is in use.
// in_use_variety_names runs the same SQL but cannot show that difference.
std::optional<std::vector<std::string>> try_in_use_variety_names(db::Connection& db) {
  std::vector<std::string> names;
  const bool ok = db::for_each_row(db, "SELECT 品名 FROM 品种表 WHERE 使用 = TRUE ORDER BY rowid", {},
                                   [&](const db::Recordset& row) { names.push_back(row.text("品名")); });
  if (!ok) return std::nullopt;
  return names;
}

std::optional<std::vector<std::string>> all_variety_names(db::Connection& db) {
  std::vector<std::string> names;
  const bool ok = db::for_each_row(db, "SELECT 品名 FROM 品种表 ORDER BY rowid", {},
                                   [&](const db::Recordset& row) { names.push_back(row.text("品名")); });
  if (!ok) return std::nullopt;
  return names;
}

std::optional<Variety> variety_by_code(db::Connection& db, std::string_view code, bool with_yard_rate) {
  return first_variety(db, "WHERE 品种编号 = ? ORDER BY rowid", code, with_yard_rate);
}

std::optional<Variety> variety_by_name(db::Connection& db, std::string_view name, bool with_yard_rate) {
  return first_variety(db, "WHERE 品名 = ? ORDER BY rowid", name, with_yard_rate);
}

// The values go in by position, so their order must follow the columns of 品种表, and their number
// must fit the table: nine, or ten with the yard rate. The seventh value is a constant false and
// does not come from the entry.
bool insert_variety(db::Connection& db, const VarietyEntry& e, bool with_yard_rate) {
  // Positional, as the stored files were written: the tenth value only
  // where the build's files have the tenth column.
  if (!with_yard_rate)
    return db.execute("INSERT INTO 品种表 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {e.code, e.name, e.in_use, e.pricing_scheme, e.ticket_template, e.printer, false,
                       e.sample_addition, e.grade_prices});
  return db.execute("INSERT INTO 品种表 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {e.code, e.name, e.in_use, e.pricing_scheme, e.ticket_template, e.printer, false,
                     e.sample_addition, e.grade_prices, e.yard_deduction_rate});
}

bool update_variety(db::Connection& db, std::string_view old_code, const VarietyEntry& e, bool with_yard_rate) {
  // A code another variety has: refused here as well, so a data file that
  // does not keep the codes unique cannot end up with two varieties sharing
  // their parameters and formulas.
  if (e.code != old_code) {
    // Starts as true so that a count query that fails leaves the code counted as taken, and the
    // update is refused instead of going ahead unchecked.
    bool taken = true;
    for_each_row(db, "SELECT count(*) AS n FROM 品种表 WHERE 品种编号 = ? AND 品种编号 <> ?",
                 {e.code, old_code}, [&](int h) { taken = db.field(h, "n").as_integer() != 0; });
    if (taken) return false;
  }
  // The variety row and its dependent rows are changed in one transaction. If a later step fails,
  // the variety does not keep the new code while its parameters and formulas still carry the old
  // one.
  std::vector<Step> steps;
  if (with_yard_rate) {
    // old_code is bound last, for the WHERE; e.code, bound first, is the value written. When the
    // code stays the same both are equal and this is the only step.
    steps.push_back({"UPDATE 品种表 SET 品种编号 = ?, 品名 = ?, 使用 = ?, 等级单价 = ?, 定价方案 = ?, "
                     "票据模板 = ?, 扦样加量 = ?, 场地扣量 = ? WHERE 品种编号 = ?",
                     {e.code, e.name, e.in_use, e.grade_prices, e.pricing_scheme, e.ticket_template,
                      e.sample_addition, e.yard_deduction_rate, old_code}});
  } else {
    steps.push_back({"UPDATE 品种表 SET 品种编号 = ?, 品名 = ?, 使用 = ?, 等级单价 = ?, 定价方案 = ?, "
                     "票据模板 = ?, 扦样加量 = ? WHERE 品种编号 = ?",
                     {e.code, e.name, e.in_use, e.grade_prices, e.pricing_scheme, e.ticket_template,
                      e.sample_addition, old_code}});
  }
  if (e.code != old_code) {
    // Assignments and formulas find their variety only through 品种编号, so they follow the new code
    // here. Both steps are left out when the code is unchanged.
    steps.push_back({"UPDATE 品种参数表 SET 品种编号 = ? WHERE 品种编号 = ?", {e.code, old_code}});
    steps.push_back({"UPDATE 参数计算表 SET 品种编号 = ? WHERE 品种编号 = ?", {e.code, old_code}});
  }
  return !run_in_transaction(db, steps).has_value();
}

// Removes the variety with its assignments and its formulas, the amount formula included, since
// the last delete does not filter on 类型. The result is true only when the whole transaction went
// through.
bool delete_variety(db::Connection& db, std::string_view code) {
  return !run_in_transaction(db, {{"DELETE FROM 品种表 WHERE 品种编号 = ?", {code}},
                                  {"DELETE FROM 品种参数表 WHERE 品种编号 = ?", {code}},
                                  {"DELETE FROM 参数计算表 WHERE 品种编号 = ?", {code}}})
              .has_value();
}

// ---- 参数名表 -----------------------------------------------------------------

std::vector<ParameterName> list_parameter_names(db::Connection& db, bool include_basic) {
  std::vector<ParameterName> names;
  // The filter 基本 = FALSE also leaves out rows where 基本 is NULL, because in SQL a comparison with
  // NULL is not true.
  for_each_row(db,
               include_basic ? "SELECT * FROM 参数名表 ORDER BY rowid"
                             : "SELECT * FROM 参数名表 WHERE 基本 = FALSE ORDER BY rowid",
               {}, [&](int h) { names.push_back(read_parameter_name(db, h)); });
  return names;
}

std::vector<std::string> non_basic_parameter_names(db::Connection& db) {
  std::vector<std::string> names;
  // The loop variable is a non-const reference so that the names can be moved out of the temporary
  // list, which lives until the loop ends.
  for (ParameterName& p : list_parameter_names(db, false)) names.push_back(std::move(p.name));
  return names;
}

bool insert_parameter_name(db::Connection& db, std::string_view code, std::string_view name,
                           bool entered) {
  // 基本 is not in the column list, so a new row takes whatever default the table defines for it.
  return db.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入) VALUES (?, ?, ?)",
                    {code, name, entered});
}

bool update_parameter_name(db::Connection& db, std::string_view code, std::string_view name,
                           bool entered) {
  // The code only selects the row and is never changed here, so assignments and formulas that
  // refer to it need no update.
  return db.execute("UPDATE 参数名表 SET 参数名 = ?, 输入 = ? WHERE 参数编号 = ?", {name, entered, code});
}

bool delete_parameter_name(db::Connection& db, std::string_view code) {
  if (is_protected_parameter(code)) return false;
  // Deletes the code from the assignments and formulas of all varieties before its own row in
  // 参数名表. Because it is one transaction, a failure in any step leaves no formula or assignment
  // pointing at a removed name.
  return !run_in_transaction(db, {{"DELETE FROM 品种参数表 WHERE 参数编号 = ?", {code}},
                                  {"DELETE FROM 参数计算表 WHERE 参数编号 = ?", {code}},
                                  {"DELETE FROM 参数名表 WHERE 参数编号 = ?", {code}}})
              .has_value();
}

// ---- 品种参数表 ---------------------------------------------------------------

std::vector<VarietyParameter> list_variety_parameters(db::Connection& db,
                                                      std::string_view variety_code) {
  std::vector<VarietyParameter> rows;
  // The inner join leaves out an assignment whose code has no row in 参数名表. The rows come in
  // assignment order by rowid, not in the numeric order of in_slot_order.
  for_each_row(db,
               "SELECT p.*, n.参数名, n.输入, n.基本 FROM 品种参数表 AS p INNER JOIN 参数名表 AS n "
               "ON p.参数编号 = n.参数编号 WHERE p.品种编号 = ? ORDER BY p.rowid",
               {variety_code}, [&](int h) {
                 VarietyParameter p;
                 p.parameter_code = text_of(db, h, "参数编号");
                 p.variety_code = text_of(db, h, "品种编号");
                 p.value_check = bool_of(db, h, "值检验");
                 p.minimum = number_of(db, h, "最小值");
                 p.maximum = number_of(db, h, "最大值");
                 p.length = number_of(db, h, "长度");
                 p.default_value = text_of(db, h, "默认值");
                 p.name = text_of(db, h, "参数名");
                 p.entered = bool_of(db, h, "输入");
                 p.basic = bool_of(db, h, "基本");
                 rows.push_back(std::move(p));
               });
  return rows;
}

std::vector<ParameterName> list_free_parameters(db::Connection& db, std::string_view variety_code) {
  std::vector<ParameterName> names;
  // The IS NOT NULL inside the subquery is needed: with a single NULL in the list, NOT IN is never
  // true in SQL, and one assignment without a code would make the list of free parameters empty.
  for_each_row(db,
               "SELECT * FROM 参数名表 WHERE 参数编号 NOT IN (SELECT 参数编号 FROM 品种参数表 "
               "WHERE 品种编号 = ? AND 参数编号 IS NOT NULL) ORDER BY rowid",
               {variety_code}, [&](int h) { names.push_back(read_parameter_name(db, h)); });
  return names;
}

bool insert_variety_parameter(db::Connection& db, const VarietyParameterEntry& e) {
  // Positional insert into seven columns, with the parameter code before the variety code. Both
  // are texts, so swapping them would be accepted without an error and store the assignment under
  // the wrong keys.
  return db.execute("INSERT INTO 品种参数表 VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {e.parameter_code, e.variety_code, e.value_check, e.minimum, e.maximum, e.length,
                     e.default_value});
}

// Assigns a parameter with the value check off, limits and length 0 and the default text "0", in
// the same column order as insert_variety_parameter.
bool insert_computed_variety_parameter(db::Connection& db, std::string_view parameter_code,
                                       std::string_view variety_code) {
  return db.execute("INSERT INTO 品种参数表 VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {parameter_code, variety_code, false, 0, 0, 0, "0"});
}

bool update_variety_parameter(db::Connection& db, const VarietyParameterEntry& e) {
  // The pair of codes identifies the assignment and is not itself changed. If the same pair is
  // stored twice, both rows get the new values.
  return db.execute(
      "UPDATE 品种参数表 SET 值检验 = ?, 最小值 = ?, 最大值 = ?, 长度 = ?, 默认值 = ? "
      "WHERE 参数编号 = ? AND 品种编号 = ?",
      {e.value_check, e.minimum, e.maximum, e.length, e.default_value, e.parameter_code,
       e.variety_code});
}

RemoveParameterResult remove_variety_parameter(db::Connection& db, std::string_view parameter_code,
                                               std::string_view variety_code) {
  // The position of the steps matters: the result is read as a zero-based index, so 1 means the
  // formula delete. Putting another step before it, or swapping the two, would report the wrong
  // RemoveParameterResult.
  const std::optional<int> failed = run_in_transaction(
      db, {{"DELETE FROM 品种参数表 WHERE 参数编号 = ? AND 品种编号 = ?", {parameter_code, variety_code}},
           // The amount formula (类型 4) is stored under 参数编号 "00" and is
           // no formula of a parameter: it stays.
           {"DELETE FROM 参数计算表 WHERE 参数编号 = ? AND 品种编号 = ? AND 类型 IN (1, 2, 3)",
            {parameter_code, variety_code}}});
  if (!failed) return RemoveParameterResult::removed;
  // Nothing was removed when the transaction could not begin, and a failed
  // commit took both deletes back: the assignment is still there.
  return *failed == 1 ? RemoveParameterResult::formula_rows_failed
                      : RemoveParameterResult::parameter_row_failed;
}

std::vector<ParameterDefault> entered_parameter_defaults(db::Connection& db,
                                                         std::string_view variety_code) {
  std::vector<ParameterDefault> rows;
  for_each_row(db,
               "SELECT n.参数名, p.默认值, p.参数编号 FROM 品种参数表 AS p INNER JOIN 参数名表 AS n "
               "ON p.参数编号 = n.参数编号 WHERE p.品种编号 = ? AND n.输入 = TRUE ORDER BY p.rowid",
               {variety_code}, [&](int h) {
                 // The braces fill ParameterDefault by position, in the order name, default, code.
                 // The code has to be selected as well, because in_slot_order sorts by it.
                 rows.push_back({text_of(db, h, "参数名"), text_of(db, h, "默认值"), text_of(db, h, "参数编号")});
               });
  in_slot_order(rows);
  return rows;
}

std::vector<ParameterCheck> checked_parameters(db::Connection& db, std::string_view variety_name) {
  std::vector<ParameterCheck> rows;
  // The search is by variety name, so if two varieties share a name the checks of both end up in
  // the list.
  for_each_row(db,
               "SELECT n.参数名, p.最大值, p.最小值, p.长度, p.参数编号 FROM (品种参数表 AS p "
               "INNER JOIN 品种表 AS v ON p.品种编号 = v.品种编号) "
               "INNER JOIN 参数名表 AS n ON p.参数编号 = n.参数编号 "
               "WHERE v.品名 = ? AND p.值检验 = TRUE ORDER BY p.rowid",
               {variety_name}, [&](int h) {
                 // The maximum comes before the minimum, as in the SELECT list. Both are numbers,
                 // so exchanging them would compile and silently turn the range around.
                 rows.push_back({text_of(db, h, "参数名"), number_of(db, h, "最大值"),
                                 number_of(db, h, "最小值"), number_of(db, h, "长度"),
                                 text_of(db, h, "参数编号")});
               });
  in_slot_order(rows);
  return rows;
}

// ---- 参数计算表 ---------------------------------------------------------------

std::vector<FormulaRow> list_formulas(db::Connection& db, std::string_view variety_code,
                                      FormulaType type) {
  // Ordered by id, unlike the computation_rows functions, which order by 计算顺序 first. A formula
  // whose parameter has no row in 参数名表 drops out through the inner join.
  return formulas_of(db,
                     "SELECT c.*, n.参数名 FROM 参数计算表 AS c INNER JOIN 参数名表 AS n "
                     "ON c.参数编号 = n.参数编号 WHERE c.品种编号 = ? AND c.类型 = ? ORDER BY c.id",
                     {variety_code, static_cast<int>(type)});
}

std::vector<FormulaRow> computation_rows_by_name(db::Connection& db, std::string_view variety_name,
                                                 FormulaType type) {
  // The type is bound before the variety here, the reverse of list_formulas. Formulas with an
  // equal 计算顺序 are taken by id, so the sequence is the same on each run.
  return formulas_of(db,
                     "SELECT c.*, n.参数名 FROM (参数计算表 AS c INNER JOIN 参数名表 AS n "
                     "ON c.参数编号 = n.参数编号) INNER JOIN 品种表 AS v ON c.品种编号 = v.品种编号 "
                     "WHERE c.类型 = ? AND v.品名 = ? ORDER BY c.计算顺序, c.id",
                     {static_cast<int>(type), variety_name});
}

std::vector<FormulaRow> computation_rows_by_code(db::Connection& db, std::string_view variety_code,
                                                 FormulaType type) {
  return formulas_of(db,
                     "SELECT c.*, n.参数名 FROM 参数计算表 AS c INNER JOIN 参数名表 AS n "
                     "ON c.参数编号 = n.参数编号 WHERE c.类型 = ? AND c.品种编号 = ? "
                     "ORDER BY c.计算顺序, c.id",
                     {static_cast<int>(type), variety_code});
}

// Reads 参数计算表 without joining 参数名表, so the formula is found even if its parameter code has no name
// row. With several type 4 rows the one with the lowest id counts; nullopt means there is none.
std::optional<FormulaRow> amount_formula_by_code(db::Connection& db, std::string_view variety_code) {
  std::vector<FormulaRow> rows =
      formulas_of(db, "SELECT * FROM 参数计算表 WHERE 品种编号 = ? AND 类型 = 4 ORDER BY id", {variety_code});
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::optional<FormulaRow> amount_formula_by_name(db::Connection& db, std::string_view variety_name) {
  std::vector<FormulaRow> rows =
      formulas_of(db,
                  "SELECT c.* FROM 参数计算表 AS c INNER JOIN 品种表 AS v ON c.品种编号 = v.品种编号 "
                  "WHERE c.类型 = 4 AND v.品名 = ? ORDER BY c.id",
                  {variety_name});
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

bool insert_formula(db::Connection& db, const FormulaEntry& e) {
  return db.execute(
      "INSERT INTO 参数计算表 (品种编号, 参数编号, 类型, 约束参数, 最小值, 最大值, 计算顺序, 公式, 保留位数) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      formula_values(e));
}

bool update_formula(db::Connection& db, long long id, const FormulaEntry& e) {
  db::Params params = formula_values(e);
  // The id must be appended after the nine shared values, because it fills the tenth placeholder,
  // the one in the WHERE.
  params.emplace_back(id);
  return db.execute(
      "UPDATE 参数计算表 SET 品种编号 = ?, 参数编号 = ?, 类型 = ?, 约束参数 = ?, 最小值 = ?, 最大值 = ?, "
      "计算顺序 = ?, 公式 = ?, 保留位数 = ? WHERE id = ?",
      params);
}

bool delete_formula(db::Connection& db, long long id) {
  return db.execute("DELETE FROM 参数计算表 WHERE id = ?", {id});
}

AmountSaveResult save_amount_formula(db::Connection& db, std::string_view variety_code,
                                     std::string_view formula, std::string_view decimals) {
  // An empty formula is turned away before the database is touched, so saving an empty text
  // neither clears nor deletes the stored formula.
  if (formula.empty()) return AmountSaveResult::no_formula;
  bool exists = false;
  for_each_row(db, "SELECT id FROM 参数计算表 WHERE 品种编号 = ? AND 类型 = 4", {variety_code},
               [&](int) { exists = true; });
  // The insert names only five columns, so the constraint, the limits and the order take the
  // table's defaults. The update further down goes by variety and type, not by id, so it rewrites
  // each type 4 row the variety has.
  if (!exists) {
    return db.execute("INSERT INTO 参数计算表 (品种编号, 参数编号, 类型, 公式, 保留位数) VALUES (?, ?, 4, ?, ?)",
                      {variety_code, kAmountParameterCode, formula, decimals})
               ? AmountSaveResult::inserted
               : AmountSaveResult::insert_failed;
  }
  return db.execute("UPDATE 参数计算表 SET 公式 = ?, 保留位数 = ? WHERE 品种编号 = ? AND 类型 = 4",
                    {formula, decimals, variety_code})
             ? AmountSaveResult::updated
             : AmountSaveResult::update_failed;
}

}  // namespace formulas::tables
