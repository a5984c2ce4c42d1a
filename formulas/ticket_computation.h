// The computation of a purchase ticket in its tare pass: the standard price
// of the ticket's grade and the price deductions when the price box gets the
// focus; the settlement price, the weight and money deductions, the grain
// payment and the amount when it loses the focus.
//
// Every deduction row follows one formula-row procedure (run_formula_row):
// its constraint, the substitution of its bracketed names from the variable
// list, the evaluation and the rounding to its 保留位数. Each result joins
// the variable list, so later rows use it by name. Numbers become text in
// the general number form (text::number_to_text).
//
// The computation reads the ticket window through TicketBoxes and tells the
// clerk through one message callback (no title; a warning icon or none), so
// it runs without a window. Its results live in one TicketComputation, which
// the purchase ticket window owns; the tare save writes them into the ticket.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formulas/tables.h"
#include "formulas/variables.h"

namespace db {
class Connection;
}

namespace formulas {

// What a ticket's computation reads of the ticket's boxes: the entry
// computation of the purchase ticket window's, the recalculation of the
// modification window's. Each read gives the box's text as it stands.
class TicketBoxes {
 public:
  virtual ~TicketBoxes() = default;
  virtual std::string variety_name() const = 0;  // 编辑框_品名
  virtual ParameterSlots parameter_slots() const = 0;
  virtual std::string gross_text() const = 0;     // 编辑框_毛重
  virtual std::string tare_text() const = 0;      // 编辑框_皮重
  virtual std::string impurity_text() const = 0;  // 编辑框_掺杂
  virtual std::string net_text() const = 0;       // 编辑框_净重
  virtual std::string price_text() const = 0;     // 编辑框_单价
};

// One message to the clerk: no title, the warning icon when `warning`.
using ComputationMessage = std::function<void(const std::string& text, bool warning)>;

// ---- the formula-row procedure ------------------------------------------------------

// What a kind of deduction row differs in: which "]" closes a name, and the
// message for a name that is not in the list (prefix + name + "]").
struct FormulaRowKind {
  ClosingBracket closing;
  const char* not_found_prefix;
};
inline constexpr FormulaRowKind kPriceDeductionRow{ClosingBracket::first_after_opening, "计算扣价时没有找到["};
inline constexpr FormulaRowKind kWeightDeductionRow{ClosingBracket::first_in_text, "计算扣量时没有找到["};
inline constexpr FormulaRowKind kMoneyDeductionRow{ClosingBracket::first_in_text, "计算扣款时没有找到["};

// The message of a formula that does not evaluate: this + the evaluator's text.
inline constexpr char kEvaluationFailedPrefix[] = "公式计算错误：";

struct FormulaRowResult {
  enum class Outcome {
    skipped,              // the constraint does not hold
    computed,             // `entry` and `value` hold the rounded result
    substitution_failed,  // a "[" without "]" or a missing name (message shown)
    evaluation_failed,    // the substituted text does not evaluate (message shown)
  };
  Outcome outcome = Outcome::skipped;
  VariableEntry entry;  // (参数名, rounded value in the general number form)
  double value = 0;
};

// One row of 参数计算表 (joined to its 参数名) with the given variables. The
// row counts when its 约束参数 is empty or the number of that variable (0 when
// it is missing) lies in [最小值 − 1e-7, 最大值 + 1e-7]. A 保留位数 with a
// fraction is cut toward zero; a half rounds away from zero.
FormulaRowResult run_formula_row(const tables::FormulaRow& row, const VariableList& variables,
                                 const FormulaRowKind& kind, const MessageCallback& message);

// The variable 金额 (结算单价 × 扣后净重 in the general number form) that
// money formulas built as "/100*[金额]" take, appended unless a variable of
// that name exists (a parameter slot named 金额).
void append_amount_variable(VariableList& variables, double settlement_price, double net_after_deductions);

// ---- the amount step ------------------------------------------------------------

struct AmountResult {
  bool ok = false;    // false: the computation stops (its message was shown)
  double amount = 0;  // rounded to the amount row's 保留位数
  // The grain payment (粮食价款) when the step computed one; it stands even
  // when the amount itself then failed to evaluate.
  std::optional<double> grain_value;
  // Not ok because the whole formula, its names replaced, did not evaluate
  // ("公式计算错误：" shown): the one failure after which the recalculation
  // of a saved ticket still rebuilds its summaries.
  bool evaluation_failed = false;
};

// The amount from the variety's amount row (nullopt: the variety has none)
// and the variables.
using AmountStep = std::function<AmountResult(const std::optional<tables::FormulaRow>& amount_row,
                                              const VariableList& variables, const MessageCallback& message)>;

// This build's amount step. Without a formula: "你可能没有设置此品种的金额计算公式",
// amount 0, and the computation goes on. Otherwise the spaces are removed;
// the leading product of two bracketed names is the grain payment
// ("粮食价款计算错误：" + error when it does not evaluate); the whole formula is
// the amount. A formula without a leading product has no grain payment of
// its own: 粮食价款 takes the amount.
AmountResult amount_with_grain_value(const std::optional<tables::FormulaRow>& amount_row,
                                     const VariableList& variables, const MessageCallback& message);

// The build's amount step (read with station.variants.get<AmountStepVariant>()):
// the older build computes no grain payment and keeps the formula's spaces;
// its entry sets its own step here. The default is this build's.
struct AmountStepVariant {
  AmountStep compute = &amount_with_grain_value;
};

// ---- the summaries ------------------------------------------------------------------

// The three item lists as the label 标签_其它 and the ticket print show them:
// each item name + ":" + value + ";", weight items with their value text,
// price items with four decimals, money items with two.
struct DeductionSummaries {
  std::string weight;
  std::string price;
  std::string money;
  // "  " + weight + "  " + price + "  " + money.
  std::string line() const;
};
DeductionSummaries summarise_deductions(const std::vector<VariableEntry>& weight_items,
                                        const std::vector<VariableEntry>& price_items,
                                        const std::vector<VariableEntry>& money_items);

// ---- the results ------------------------------------------------------------------

// What a ticket's computation works out. The entry computation and the
// recalculation of a saved ticket each fill one, each in its own order of
// steps; the saves write it into the ticket and the print shows its
// summaries.
struct TicketResults {
  VariableList variable_list;  // the formula variables, in the order of the steps
  double standard_price = 0;   // 标准单价 (price by grade)
  std::vector<VariableEntry> price_deduction_items;
  double price_deduction_total = 0;  // 扣价
  double settlement_price = 0;       // 结算单价
  std::vector<VariableEntry> weight_deduction_items;
  double weight_deduction_total = 0;  // 扣量
  double net_after_deductions = 0;    // 扣后净重
  std::vector<VariableEntry> money_deduction_items;
  double money_deduction_total = 0;  // 扣款
  double grain_value = 0;            // 粮食价款
  double amount = 0;                 // 金额
  DeductionSummaries summaries;      // the items as 标签_其它 and the print show them
};

// ---- the ticket's computation ---------------------------------------------------

class TicketComputation {
 public:
  TicketComputation(db::Connection& db, ComputationMessage message, AmountStep amount_step = {});

  // Every result back to zero or empty, and the computation not complete.
  void reset();

  // The price box got the focus: a fresh variable list from the slots and,
  // by the pricing scheme (定价方案 of the ticket's variety), the text the
  // price box is to show: "0.00" for a typed price, the settlement price
  // with four decimals when the price step succeeds; nullopt leaves the box
  // as it is.
  std::optional<std::string> start_price_entry(const TicketBoxes& inputs, int pricing_scheme);

  // The steps of the price (scheme 2).
  bool load_standard_price(const TicketBoxes& inputs);
  bool compute_settlement_price(const TicketBoxes& inputs);

  // The price box lost the focus: everything from the settlement price to
  // the amount. When it runs to its end, the texts for the amount box (two
  // decimals) and the summary line; nullopt when it stopped (the amount box
  // and the summaries keep what they showed).
  struct Shown {
    std::string amount_text;
    std::string summary_line;
  };
  std::optional<Shown> compute_ticket(const TicketBoxes& inputs);

  bool compute_weight_deductions(const TicketBoxes& inputs);
  bool compute_money_deductions(const TicketBoxes& inputs);
  AmountResult compute_amount(const TicketBoxes& inputs);

  // compute_ticket ran to its end after a price step that did not fail, no
  // weight row failed, and the inputs are those it was computed from (the
  // slots, 毛重, 皮重, 掺杂, 净重, the 单价 text and the variety).
  bool complete_for(const TicketBoxes& inputs) const;

  // ---- results ----------------------------------------------------------------
  TicketResults results;
  // The pieces of the variety's 等级单价 the price step read.
  std::vector<std::string> grade_prices;

 private:
  struct InputValues {
    std::string variety;
    ParameterSlots slot_values;
    std::string gross, tare, impurity, net, price;
    bool operator==(const InputValues& other) const;
  };
  static InputValues values_of(const TicketBoxes& inputs);

  void say(const std::string& text, bool warning) const;
  MessageCallback plain_messages() const;

  db::Connection& db_;
  ComputationMessage message_;
  AmountStep amount_step_;
  bool price_step_ok_ = false;
  bool weight_rows_ok_ = false;
  bool complete_ = false;
  InputValues computed_for_;
};

}  // namespace formulas
