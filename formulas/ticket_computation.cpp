/*
 * Turns the texts of the ticket's boxes and the variety's formula rows into price, deductions and
 * amount. start_price_entry clears the results and builds the variable list; compute_ticket goes
 * on with that same list, so it belongs after it. Each step appends its results under fixed names
 * that later formulas may use, which makes the order of steps part of the result. Price, weight
 * and money rows share run_formula_row, while the amount goes through a replaceable step. Flags
 * set along the way and a copy of the inputs decide whether the ticket still counts as computed.
 */
#include "formulas/ticket_computation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "formulas/expression.h"
#include "platform/db/connection.h"
#include "platform/text/text.h"

namespace formulas {

namespace {

// Absorbs small binary errors: 13.99999995 still meets a minimum of 14, because it is only 5e-8
// below. The same margin decides when a standard price counts as zero.
constexpr double kTolerance = 1e-7;

const char* const kNoGradePrices = "您可能没有设置单价，请检查品种设置!";
const char* const kNoGradeParameter = "没有找到等级参数，程序将使用一等单价计算，否则请检查品种设置！";
// An opening only: load_standard_price adds the grade text and the closing bracket.
const char* const kGradeTooLarge = "等级太大了！（";
const char* const kGradeBelowOne = "等级错误";
const char* const kZeroPrice = "单价为0.00，请检查设置！";
const char* const kNoAmountFormula = "你可能没有设置此品种的金额计算公式";
const char* const kGrainValueFailed = "粮食价款计算错误：";

// 保留位数 as a whole number of decimals, cut toward zero; far beyond what a
// double holds either way.
int decimals_of(double stored) {
  // Converting a NaN or an infinity to int is undefined in C++, so such a value means no decimals.
  if (!std::isfinite(stored)) return 0;
  // The clamp must come before the cast, since a double outside the range of int has no defined
  // conversion. Thus 2.9 gives 2, -1.5 gives -1 and 100 gives 30.
  return static_cast<int>(std::clamp(std::trunc(stored), -30.0, 30.0));
}

// Removes the ASCII space only; tabs and full-width spaces stay. In UTF-8 that byte does not occur
// inside a longer character, so Chinese names are not damaged, but a space inside a bracketed name
// goes too.
std::string without_spaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// A negative fixed_places keeps the value text as it is; otherwise the text is read as a number
// and written anew, so 1.5 with two places becomes 1.50. An empty list gives an empty string.
std::string summary_of(const std::vector<VariableEntry>& items, int fixed_places) {
  std::string summary;
  for (const VariableEntry& item : items) {
    summary += item.name;
    summary += ':';
    summary += fixed_places < 0 ? item.value : text::format_fixed(text::text_to_number(item.value), fixed_places);
    summary += ';';
  }
  return summary;
}

}  // namespace

// ---- the formula-row procedure ------------------------------------------------------

FormulaRowResult run_formula_row(const tables::FormulaRow& row, const VariableList& variables,
                                 const FormulaRowKind& kind, const MessageCallback& message) {
  FormulaRowResult result;
  if (!row.constraint.empty()) {
    // A missing variable gives "EOF", whose number is 0.
    const double value = text::text_to_number(find_variable(variables, row.constraint));
    // The result still has its initial outcome, skipped, when it is returned here. A row whose
    // variable is missing therefore counts for limits 0 to 5 and is skipped for limits 1 to 5.
    if (value - row.minimum < -kTolerance || value - row.maximum > kTolerance) return result;
  }
  SubstitutionRules rules;
  rules.closing = kind.closing;
  rules.not_found_prefix = kind.not_found_prefix;
  // The message callback goes along because the substitution reports a missing name itself; here
  // only the outcome is recorded.
  const std::optional<std::string> substituted = substitute_variables(row.formula, variables, message, rules);
  if (!substituted) {
    result.outcome = FormulaRowResult::Outcome::substitution_failed;
    return result;
  }
  const ExpressionResult evaluated = evaluate_expression(*substituted);
  if (!evaluated.ok) {
    // The callback may be empty, and calling an empty std::function throws.
    if (message) message(kEvaluationFailedPrefix + evaluated.error);
    result.outcome = FormulaRowResult::Outcome::evaluation_failed;
    return result;
  }
  result.outcome = FormulaRowResult::Outcome::computed;
  // The entry text is made from the rounded value, and callers add up that same value, so a total
  // agrees with the items listed beside it.
  result.value = text::round_decimal(evaluated.value, decimals_of(row.decimals));
  result.entry = {row.parameter_name, text::number_to_text(result.value)};
  return result;
}

// Needs the final net weight, so it can run only after the weight step. With a price of 2.4 and
// 1000 after deductions it adds 2400; a second call on the same list adds nothing.
void append_amount_variable(VariableList& variables, double settlement_price, double net_after_deductions) {
  if (variables.find("金额")) return;
  variables.append("金额", text::number_to_text(settlement_price * net_after_deductions));
}

// ---- the amount step ------------------------------------------------------------

AmountResult amount_with_grain_value(const std::optional<tables::FormulaRow>& amount_row,
                                     const VariableList& variables, const MessageCallback& message) {
  AmountResult result;
  // A missing formula is not a failure: ok is set, the amount stays 0 and the grain payment stays
  // unset.
  if (!amount_row || amount_row->formula.empty()) {
    if (message) message(kNoAmountFormula);
    result.ok = true;
    return result;
  }
  const std::string formula = without_spaces(amount_row->formula);
  const int decimals = decimals_of(amount_row->decimals);

  // For [结算单价]*[扣后净重]-[扣款] with 2.4, 1000 and 30, the leading product gives a grain payment of
  // 2400 and the whole formula an amount of 2370.
  const std::string product = extract_leading_product(formula);
  if (!product.empty()) {
    // The product is worked out before the whole formula, so its value is already in the result if
    // the latter fails.
    const std::optional<std::string> text = substitute_variables(product, variables, message);
    if (!text) return result;
    const ExpressionResult value = evaluate_expression(*text);
    if (!value.ok) {
      if (message) message(kGrainValueFailed + value.error);
      return result;
    }
    // Rounded with the decimals of the amount row, as the amount is.
    result.grain_value = text::round_decimal(value.value, decimals);
  }

  const std::optional<std::string> text = substitute_variables(formula, variables, message);
  if (!text) return result;
  const ExpressionResult value = evaluate_expression(*text);
  if (!value.ok) {
    if (message) message(kEvaluationFailedPrefix + value.error);
    // Set on this path alone, so a caller can tell it from a missing name or a failed leading
    // product.
    result.evaluation_failed = true;
    return result;
  }
  result.ok = true;
  result.amount = text::round_decimal(value.value, decimals);
  // No leading product: the whole amount is the grain payment.
  if (!result.grain_value) result.grain_value = result.amount;
  return result;
}

// ---- the summaries ------------------------------------------------------------------

std::string DeductionSummaries::line() const { return "  " + weight + "  " + price + "  " + money; }

DeductionSummaries summarise_deductions(const std::vector<VariableEntry>& weight_items,
                                        const std::vector<VariableEntry>& price_items,
                                        const std::vector<VariableEntry>& money_items) {
  // The same 1.5 appears as 1.5 among the weights, 1.5000 among the prices and 1.50 among the
  // money items.
  return {summary_of(weight_items, -1), summary_of(price_items, 4), summary_of(money_items, 2)};
}

// ---- the ticket's computation ---------------------------------------------------

TicketComputation::TicketComputation(db::Connection& db, ComputationMessage message, AmountStep amount_step)
    : db_(db), message_(std::move(message)), amount_step_(std::move(amount_step)) {
  // An empty step is replaced here, so compute_amount can call amount_step_ without a check.
  if (!amount_step_) amount_step_ = &amount_with_grain_value;
}

// The message callback and the amount step stay; only results and the state of a computation are
// cleared.
void TicketComputation::reset() {
  results = TicketResults{};
  grade_prices.clear();
  price_step_ok_ = false;
  weight_rows_ok_ = false;
  complete_ = false;
  computed_for_ = InputValues{};
}

// Without a callback the computation runs silently, with the same results.
void TicketComputation::say(const std::string& text, bool warning) const {
  if (message_) message_(text, warning);
}

// The callback holds a pointer to this object and must not outlive it; the steps keep it as a
// local or pass it on for one call.
MessageCallback TicketComputation::plain_messages() const {
  return [this](const std::string& text) { say(text, false); };
}

std::optional<std::string> TicketComputation::start_price_entry(const TicketBoxes& inputs, int pricing_scheme) {
  // Nothing of an earlier ticket or an earlier try may stay in the results.
  reset();
  results.variable_list = build_variable_list(inputs.parameter_slots());
  // price_step_ok_ becomes true only in the two known schemes. After a failed price step or with
  // another scheme it stays false, and compute_ticket cannot mark the ticket complete.
  switch (pricing_scheme) {
    case tables::kManualPricing:
      price_step_ok_ = true;
      return std::string("0.00");
    case tables::kFormulaPricing:
      if (!compute_settlement_price(inputs)) return std::nullopt;
      price_step_ok_ = true;
      // The box gets four decimals and compute_ticket reads the price back from it, so 2.27656
      // goes on as 2.2766.
      return text::format_fixed(results.settlement_price, 4);
    default:
      return std::nullopt;
  }
}

bool TicketComputation::load_standard_price(const TicketBoxes& inputs) {
  // A variety without a row acts as one without grade prices.
  const std::optional<tables::Variety> variety = tables::variety_by_name(db_, inputs.variety_name());
  grade_prices = tables::split_grade_prices(variety ? variety->grade_prices : std::string());
  if (grade_prices.empty()) {
    say(kNoGradePrices, true);
    return false;
  }
  // Grade 1 applies when the list has no 等级 at all: the clerk is warned, but the price step
  // continues.
  long long grade = 1;
  const std::string grade_text = find_variable(results.variable_list, "等级");
  if (grade_text == kMissingVariable) {
    say(kNoGradeParameter, true);
  } else {
    // An empty or non-number text counts as 0.
    grade = text::text_to_integer(grade_text);
  }
  // The order of the checks picks the message: above kGradeCount the grade is too large, while a
  // permitted grade beyond the prices given, such as 5 with three prices, is reported as a missing
  // price.
  if (grade > tables::kGradeCount) {
    say(kGradeTooLarge + grade_text + "）", false);
    return false;
  }
  if (grade < 1) {
    say(kGradeBelowOne, false);
    return false;
  }
  if (grade > static_cast<long long>(grade_prices.size())) {
    say(kNoGradePrices, true);
    return false;
  }
  // The checks above keep the index within the vector. With 2.4, 2.3 and 2.2, grade 2 reads index
  // 1 and gives 2.3.
  results.standard_price = text::text_to_number(grade_prices[static_cast<std::size_t>(grade - 1)]);
  if (std::fabs(results.standard_price) <= kTolerance) {
    say(kZeroPrice, true);
    return false;
  }
  return true;
}

bool TicketComputation::compute_settlement_price(const TicketBoxes& inputs) {
  if (!load_standard_price(inputs)) return false;
  // Has to be in the list before the rows run, because their formulas may name it.
  results.variable_list.append("标准单价", text::number_to_text(results.standard_price));
  const std::vector<tables::FormulaRow> rows =
      tables::computation_rows_by_name(db_, inputs.variety_name(), tables::FormulaType::price);
  results.price_deduction_items.clear();
  results.price_deduction_total = 0;
  const MessageCallback message = plain_messages();
  for (const tables::FormulaRow& row : rows) {
    const FormulaRowResult r = run_formula_row(row, results.variable_list, kPriceDeductionRow, message);
    if (r.outcome == FormulaRowResult::Outcome::skipped) continue;
    // A failed row ends the price step before 扣价 and the settlement price are written.
    if (r.outcome != FormulaRowResult::Outcome::computed) return false;
    results.price_deduction_items.push_back(r.entry);
    results.variable_list.append(r.entry);
    results.price_deduction_total += r.value;
  }
  // Added after the loop, so price rows cannot use it. A standard price of 2.4 with deductions of
  // 0.02 and 0.03 gives 扣价 0.05 and a settlement price of 2.35.
  results.variable_list.append("扣价", text::number_to_text(results.price_deduction_total));
  results.settlement_price = results.standard_price - results.price_deduction_total;
  return true;
}

std::optional<TicketComputation::Shown> TicketComputation::compute_ticket(const TicketBoxes& inputs) {
  // Cleared first, so a run that stops halfway does not leave an earlier success standing.
  complete_ = false;
  // Taken from the box and not from the price step, so a price typed by the clerk is the one that
  // counts.
  results.settlement_price = text::text_to_number(inputs.price_text());
  results.variable_list.append("结算单价", text::number_to_text(results.settlement_price));
  // The order matters: the weight step supplies the net weight for 金额, and the money step supplies
  // 扣款 for the amount formula.
  if (!compute_weight_deductions(inputs)) return std::nullopt;
  if (!compute_money_deductions(inputs)) return std::nullopt;
  const AmountResult result = compute_amount(inputs);
  if (!result.ok) return std::nullopt;

  Shown shown;
  shown.amount_text = text::format_fixed(results.amount, 2);
  results.summaries =
      summarise_deductions(results.weight_deduction_items, results.price_deduction_items, results.money_deduction_items);
  shown.summary_line = results.summaries.line();
  // The texts are returned even when a flag is false; the ticket is then shown but not complete.
  complete_ = price_step_ok_ && weight_rows_ok_;
  computed_for_ = values_of(inputs);
  return shown;
}

bool TicketComputation::compute_weight_deductions(const TicketBoxes& inputs) {
  results.weight_deduction_total = 0;
  results.weight_deduction_items.clear();
  // Set back on each run, since an earlier one may have ended with a failed row.
  weight_rows_ok_ = true;
  const std::string net = inputs.net_text();
  results.variable_list.append("净重", net);
  results.variable_list.append("掺杂扣量", inputs.impurity_text());
  const std::vector<tables::FormulaRow> rows =
      tables::computation_rows_by_name(db_, inputs.variety_name(), tables::FormulaType::weight);
  const MessageCallback message = plain_messages();
  for (const tables::FormulaRow& row : rows) {
    const FormulaRowResult r = run_formula_row(row, results.variable_list, kWeightDeductionRow, message);
    if (r.outcome == FormulaRowResult::Outcome::skipped) continue;
    // A name that cannot be replaced stops the whole ticket, whereas a formula that does not
    // evaluate only ends this loop.
    if (r.outcome == FormulaRowResult::Outcome::substitution_failed) return false;
    if (r.outcome == FormulaRowResult::Outcome::evaluation_failed) {
      // The rows computed so far count; the later steps are still shown,
      // but such a ticket is not computed completely.
      weight_rows_ok_ = false;
      break;
    }
    results.weight_deduction_items.push_back(r.entry);
    results.variable_list.append(r.entry);
    results.weight_deduction_total += r.value;
  }
  // A net weight of 1000 with deductions of 12 and 8 leaves 980. After a failed row the total
  // covers the rows before it.
  results.net_after_deductions = text::text_to_number(net) - results.weight_deduction_total;
  results.variable_list.append("扣量", text::number_to_text(results.weight_deduction_total));
  results.variable_list.append("扣后净重", text::number_to_text(results.net_after_deductions));
  return true;
}

bool TicketComputation::compute_money_deductions(const TicketBoxes& inputs) {
  results.money_deduction_total = 0;
  results.money_deduction_items.clear();
  // Must precede the rows, whose formulas may take 金额.
  append_amount_variable(results.variable_list, results.settlement_price, results.net_after_deductions);
  const std::vector<tables::FormulaRow> rows =
      tables::computation_rows_by_name(db_, inputs.variety_name(), tables::FormulaType::money);
  const MessageCallback message = plain_messages();
  for (const tables::FormulaRow& row : rows) {
    const FormulaRowResult r = run_formula_row(row, results.variable_list, kMoneyDeductionRow, message);
    if (r.outcome == FormulaRowResult::Outcome::skipped) continue;
    // Stricter than the weight step: a formula that does not evaluate stops the ticket here as
    // well.
    if (r.outcome != FormulaRowResult::Outcome::computed) return false;
    results.money_deduction_items.push_back(r.entry);
    results.variable_list.append(r.entry);
    results.money_deduction_total += r.value;
  }
  results.variable_list.append("扣款", text::number_to_text(results.money_deduction_total));
  return true;
}

AmountResult TicketComputation::compute_amount(const TicketBoxes& inputs) {
  const AmountResult result =
      amount_step_(tables::amount_formula_by_name(db_, inputs.variety_name()), results.variable_list, plain_messages());
  // Stored before ok is looked at, because the grain payment may be valid when the amount failed;
  // the amount is replaced only on success.
  if (result.grain_value) results.grain_value = *result.grain_value;
  if (result.ok) results.amount = result.amount;
  return result;
}

// Compares texts and not numbers, so changing 2.5 to 2.50 counts as a new input and calls for a
// new computation.
bool TicketComputation::InputValues::operator==(const InputValues& o) const {
  return variety == o.variety && slot_values == o.slot_values && gross == o.gross && tare == o.tare && impurity == o.impurity &&
         net == o.net && price == o.price;
}

TicketComputation::InputValues TicketComputation::values_of(const TicketBoxes& inputs) {
  // The values follow the declaration order of InputValues. The last five are all strings, so a
  // swapped pair would still compile.
  return {inputs.variety_name(), inputs.parameter_slots(), inputs.gross_text(), inputs.tare_text(),
          inputs.impurity_text(), inputs.net_text(), inputs.price_text()};
}

// Reads the boxes anew on each call, so an edit after the computation is noticed without any
// signal from the window.
bool TicketComputation::complete_for(const TicketBoxes& inputs) const {
  return complete_ && computed_for_ == values_of(inputs);
}

}  // namespace formulas
