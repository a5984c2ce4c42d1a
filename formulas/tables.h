// The price and formula tables: 品种表, 参数名表, 品种参数表 and 参数计算表.
//
// Every statement on these four tables goes through this file, so the
// settings windows that write them, the ticket computation and the ticket
// windows that read them agree on their columns and encodings:
// - 品种表 and 品种参数表 take new rows positionally (ten and seven values);
// - 等级单价 holds the ten grade prices joined with ";";
// - a formula of 类型 4 (the amount) has the parameter code "00";
// - the deletes that span tables run in one transaction.
//
// Values typed by the clerk go in as statement parameters. Numbers typed into
// a box are passed as the typed text: the data file refuses a text that is
// not a number in a number column, which is how a bad number makes a save
// fail without a test of its own.
//
// Reads give empty results when their query fails; writes give false (or the
// failing step) and leave the data file as it was.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Connection;
}

namespace formulas::tables {

inline constexpr int kGradeCount = 10;
inline constexpr char kGradePriceSeparator = ';';
// The parameter code of the amount formula; no 参数名表 row has it.
inline constexpr char kAmountParameterCode[] = "00";
// Parameter names numbered up to this are part of every station and are
// never deleted.
inline constexpr long long kHighestProtectedParameter = 10;

// 参数计算表.类型
enum class FormulaType : int { weight = 1, price = 2, money = 3, amount = 4 };

// 品种表.定价方案
inline constexpr int kManualPricing = 1;   // 手工定价
inline constexpr int kFormulaPricing = 2;  // 公式定价

using GradePrices = std::array<std::string, kGradeCount>;

// ---- encodings --------------------------------------------------------------

// The ten grade texts joined with ";", grade 1 first; pieces stay as typed.
std::string join_grade_prices(const GradePrices& pieces);

// 等级单价 split at ";" into at most ten pieces, piece n being grade n: an
// empty text gives no piece, "2.4;2.3" two, and anything after a tenth ";" is
// no grade of its own and is dropped.
std::vector<std::string> split_grade_prices(std::string_view text);

// The same pieces spread over the ten grades; the missing ones are empty.
GradePrices grade_prices_of(std::string_view text);

// The first grade (0 for 一等) whose text is neither empty nor a number read
// by text::parse_number; nullopt when every grade is one or the other. Such
// a text must not be stored: a ";" in it would shift the later grades, and
// anything else that is no number prices its grade at 0.
std::optional<int> first_grade_not_a_number(const GradePrices& pieces);

// The code proposed for a new variety from the last listed code (empty for an
// empty list): its whole-number value + 1, "00" in front, the last two
// characters. "07" gives "08", "99" "00", "" and texts that are no number "01".
std::string propose_variety_code(std::string_view last_code);

// Whether a parameter number (as typed; a text that is not a number counts as
// 0) is one of those that are never deleted.
bool is_protected_parameter(std::string_view parameter_code);

// ---- 品种表 -------------------------------------------------------------------

struct VarietyKey {
  std::string code;  // 品种编号
  std::string name;  // 品名
};

struct Variety {
  std::string code;                 // 品种编号
  std::string name;                 // 品名
  bool in_use = false;              // 使用
  int pricing_scheme = 0;           // 定价方案
  std::string ticket_template;      // 票据模板
  std::string printer;              // 打印机
  double sample_addition = 0;       // 扦样加量
  std::string grade_prices;         // 等级单价 as stored
  double yard_deduction_rate = 0;   // 场地扣量; 0 when empty or absent (older file)
};

// What the variety form holds; numbers are the typed texts.
struct VarietyEntry {
  std::string code;
  std::string name;
  bool in_use = false;
  long long pricing_scheme = kManualPricing;
  std::string ticket_template;
  std::string printer;
  std::string sample_addition;      // 扦样加量
  std::string grade_prices;         // joined, see join_grade_prices
  std::string yard_deduction_rate;  // 场地扣量
};

// Every variety's code and name, ordered by code.
std::vector<VarietyKey> list_varieties(db::Connection& db);
// Every variety, in the data file's order (the settings' variety choice).
std::vector<VarietyKey> list_varieties_unsorted(db::Connection& db);
// 品名 of the varieties in use, in the data file's order (the ticket windows'
// variety lists).
std::vector<std::string> in_use_variety_names(db::Connection& db);
// The same; nullopt when the query fails (a window that must tell it).
std::optional<std::vector<std::string>> try_in_use_variety_names(db::Connection& db);
// 品名 of every variety, those not in use too, in the data file's order (the
// shipping plans' variety pick); nullopt when the query fails.
std::optional<std::vector<std::string>> all_variety_names(db::Connection& db);

// `with_yard_rate` below is the build's schema fact (shell::SchemaFact): the
// older build's 品种表 has nine columns, without 场地扣量. Without it the
// reads leave the rate 0 whatever the file holds, and the writes do not
// name the column.

std::optional<Variety> variety_by_code(db::Connection& db, std::string_view code, bool with_yard_rate = true);
// The first variety of that name (tickets store the name, not the code).
std::optional<Variety> variety_by_name(db::Connection& db, std::string_view name, bool with_yard_rate = true);

// A new row with the ten values in column order (the seventh false); nine
// without the yard rate, which a file that has the tenth column refuses.
bool insert_variety(db::Connection& db, const VarietyEntry& entry, bool with_yard_rate = true);

// Rewrites the variety stored under `old_code` (every column but 打印机 and
// the seventh; 场地扣量 only with the yard rate). A changed code is carried
// to the variety's 品种参数表 and 参数计算表 rows in the same transaction, and
// a code that another variety already has is refused.
bool update_variety(db::Connection& db, std::string_view old_code, const VarietyEntry& entry,
                    bool with_yard_rate = true);

// Removes the variety from 品种表, 品种参数表 and 参数计算表, all or nothing.
bool delete_variety(db::Connection& db, std::string_view code);

// ---- 参数名表 -----------------------------------------------------------------

struct ParameterName {
  std::string code;     // 参数编号
  std::string name;     // 参数名
  bool entered = false; // 输入: typed on the ticket (else computed)
  bool basic = false;   // 基本
};

// All parameter names, or only those that are not basic, in the data file's order.
std::vector<ParameterName> list_parameter_names(db::Connection& db, bool include_basic);

// The names of the parameters that are not basic (ticket query columns).
std::vector<std::string> non_basic_parameter_names(db::Connection& db);

// 参数编号, 参数名, 输入; 基本 takes its default (false).
bool insert_parameter_name(db::Connection& db, std::string_view code, std::string_view name,
                           bool entered);
bool update_parameter_name(db::Connection& db, std::string_view code, std::string_view name,
                           bool entered);

// Removes the parameter from 品种参数表 and 参数计算表 (every variety) and from
// 参数名表, all or nothing. Protected numbers are refused before anything is
// touched (false).
bool delete_parameter_name(db::Connection& db, std::string_view code);

// ---- 品种参数表 ---------------------------------------------------------------

// A parameter assigned to a variety, with its name and kind.
struct VarietyParameter {
  std::string parameter_code;  // 参数编号
  std::string variety_code;    // 品种编号
  bool value_check = false;    // 值检验
  double minimum = 0;          // 最小值
  double maximum = 0;          // 最大值
  double length = 0;           // 长度 (GBK bytes)
  std::string default_value;   // 默认值
  std::string name;            // 参数名表.参数名
  bool entered = false;        // 参数名表.输入
  bool basic = false;          // 参数名表.基本
};

// What the attributes window holds; numbers are the typed texts.
struct VarietyParameterEntry {
  std::string parameter_code;
  std::string variety_code;
  bool value_check = false;
  std::string minimum;
  std::string maximum;
  std::string length;
  std::string default_value;
};

// The variety's assigned parameters, in the data file's order.
std::vector<VarietyParameter> list_variety_parameters(db::Connection& db,
                                                      std::string_view variety_code);
// The parameter names not assigned to the variety (basic ones included), in
// the data file's order.
std::vector<ParameterName> list_free_parameters(db::Connection& db, std::string_view variety_code);

// A new row with the seven values in column order.
bool insert_variety_parameter(db::Connection& db, const VarietyParameterEntry& entry);
// A computed parameter: no check, bounds 0 and 0, length 0, default "0".
bool insert_computed_variety_parameter(db::Connection& db, std::string_view parameter_code,
                                       std::string_view variety_code);
// Columns 3 to 7 of the row of (parameter_code, variety_code).
bool update_variety_parameter(db::Connection& db, const VarietyParameterEntry& entry);

enum class RemoveParameterResult { removed, parameter_row_failed, formula_rows_failed };

// Removes the assignment and the variety's formula rows of that parameter
// (类型 1 to 3; other varieties' formulas and the amount formula stay), all
// or nothing; a failure names the step.
RemoveParameterResult remove_variety_parameter(db::Connection& db, std::string_view parameter_code,
                                               std::string_view variety_code);

// The entered parameters of a variety with their defaults (a ticket fills its
// boxes with them when the variety is chosen), in slot order: by 参数编号
// read as a number (a text that is not one counts as 0; as text, "10" would
// come before "2"), parameters of the same number in assignment order.
struct ParameterDefault {
  std::string name;
  std::string default_value;
  std::string parameter_code;  // 参数编号
};
std::vector<ParameterDefault> entered_parameter_defaults(db::Connection& db,
                                                         std::string_view variety_code);

// The parameters whose entries are checked before a gross save, for a variety
// by name, in the slot order of entered_parameter_defaults.
struct ParameterCheck {
  std::string name;
  double maximum = 0;
  double minimum = 0;
  double length = 0;
  std::string parameter_code;  // 参数编号
};
std::vector<ParameterCheck> checked_parameters(db::Connection& db, std::string_view variety_name);

// ---- 参数计算表 ---------------------------------------------------------------

struct FormulaRow {
  long long id = 0;
  std::string variety_code;    // 品种编号
  std::string parameter_code;  // 参数编号
  int type = 0;                // 类型
  std::string constraint;      // 约束参数
  double minimum = 0;          // 最小值
  double maximum = 0;          // 最大值
  double order = 0;            // 计算顺序
  std::string formula;         // 公式
  double decimals = 0;         // 保留位数
  std::string parameter_name;  // 参数名表.参数名 (empty for the amount row)
};

// What the formula editor's boxes hold; numbers are the typed texts.
struct FormulaEntry {
  std::string variety_code;
  std::string parameter_code;
  FormulaType type = FormulaType::weight;
  std::string constraint;
  std::string minimum;
  std::string maximum;
  std::string order;
  std::string formula;
  std::string decimals;
};

// The variety's deduction formulas of one type joined to their parameter
// names, in the data file's order (the editor's lists). A row whose parameter
// has no 参数名表 row is not listed.
std::vector<FormulaRow> list_formulas(db::Connection& db, std::string_view variety_code,
                                      FormulaType type);

// The deduction formulas of one type as the ticket computation takes them:
// joined to their parameter names, in ascending 计算顺序; by the ticket's
// variety name (through 品种表) or by the variety code.
std::vector<FormulaRow> computation_rows_by_name(db::Connection& db, std::string_view variety_name,
                                                 FormulaType type);
std::vector<FormulaRow> computation_rows_by_code(db::Connection& db, std::string_view variety_code,
                                                 FormulaType type);

// The variety's amount formula (its first 类型 4 row).
std::optional<FormulaRow> amount_formula_by_code(db::Connection& db, std::string_view variety_code);
std::optional<FormulaRow> amount_formula_by_name(db::Connection& db, std::string_view variety_name);

// The nine named columns of a deduction formula.
bool insert_formula(db::Connection& db, const FormulaEntry& entry);
bool update_formula(db::Connection& db, long long id, const FormulaEntry& entry);
bool delete_formula(db::Connection& db, long long id);

enum class AmountSaveResult { inserted, updated, insert_failed, update_failed, no_formula };

// Inserts the variety's amount formula when it has none, else rewrites 公式
// and 保留位数 of its 类型 4 rows. `decimals` is the typed text. An empty
// formula is no_formula and stores nothing: every later ticket of the
// variety would fail its amount step.
AmountSaveResult save_amount_formula(db::Connection& db, std::string_view variety_code,
                                     std::string_view formula, std::string_view decimals);

}  // namespace formulas::tables
