/*
 * Recomputes a ticket in one pass over a growing variable list: parameter slots, impurity and net
 * weight, price, weight deductions, money deductions, then the amount. Steps append their results
 * to `results.variable_list`, and a formula finds just the names appended before it runs, so the
 * order of the steps is part of the result. The net weight and the formula price are written
 * through the display and read back through `TicketBoxes`, so both must stand for the same boxes.
 * A step that stops the run returns at once and leaves what was already computed and shown in
 * place.
 */
#include "formulas/ticket_recalculation.h"

#include <optional>
#include <utility>

#include "formulas/tables.h"
#include "platform/text/text.h"

namespace formulas {

namespace {

const char* const kGradeError = "等级错误";
const char* const kVarietyNotFound = "没有找到此品种：";

}  // namespace

TicketRecalculation::TicketRecalculation(db::Connection& db, MessageCallback message, AmountStep amount_step)
    : db_(db), message_(std::move(message)), amount_step_(std::move(amount_step)) {
  // Fills in the default once, so the recalculation can call the step without testing it.
  if (!amount_step_) amount_step_ = &amount_with_grain_value;
}

void TicketRecalculation::reset() {
  results = TicketResults{};
  complete_ = false;
}

void TicketRecalculation::say(const std::string& text) const {
  if (message_) message_(text);
}

TicketRecalculation::RowsEnd TicketRecalculation::run_rows(tables::FormulaType type,
                                                           std::vector<VariableEntry>& items, double& total,
                                                           bool skip_on_evaluation) {
  // Emptied before the first row, so a type without rows ends as `done` with no items and a total
  // of 0.
  items.clear();
  total = 0;
  for (const tables::FormulaRow& row : tables::computation_rows_by_code(db_, variety_code, type)) {
    const FormulaRowResult r = run_formula_row(row, results.variable_list, kRecalculationRow, message_);
    switch (r.outcome) {
      case FormulaRowResult::Outcome::skipped:
        continue;
      case FormulaRowResult::Outcome::substitution_failed:
        return RowsEnd::stopped;
      case FormulaRowResult::Outcome::evaluation_failed:
        // Rows computed before the failure stay in `items` and `total`: if three rows give 5, a
        // failed evaluation and an unrun third row, the total is 5.
        return skip_on_evaluation ? RowsEnd::evaluation_failed : RowsEnd::stopped;
      case FormulaRowResult::Outcome::computed:
        break;
    }
    items.push_back(r.entry);
    // Appended inside the loop, so a later row of the same type can use this row's result by name.
    results.variable_list.append(r.entry);
    total += r.value;
  }
  return RowsEnd::done;
}

bool TicketRecalculation::price_step(const TicketBoxes& fields, ModifiedTicketDisplay& display,
                                     const std::vector<std::string>& grade_prices, double& price_for_amount) {
  // A missing 等级 reads "EOF", whose whole-number value is 0. A grade
  // without a piece in 等级单价 has no price either.
  const long long grade = text::text_to_integer(find_modify_variable(results.variable_list, "等级"));
  // Grades count from 1 while the vector counts from 0: with three prices, grade 3 takes index 2
  // and grade 4 ends here. `price_for_amount` is not written on a failure.
  if (grade < 1 || grade > tables::kGradeCount || grade > static_cast<long long>(grade_prices.size())) {
    say(kGradeError);
    return false;
  }
  display.set_price_editable(false);
  results.standard_price = text::text_to_number(grade_prices[static_cast<std::size_t>(grade - 1)]);
  // Must precede the price rows, whose formulas may take a share of [标准单价].
  results.variable_list.append("标准单价", text::number_to_text(results.standard_price));
  if (run_rows(tables::FormulaType::price, results.price_deduction_items, results.price_deduction_total, false) != RowsEnd::done) {
    return false;
  }
  results.settlement_price = results.standard_price - results.price_deduction_total;
  display.set_price_text(text::format_fixed(results.settlement_price, 4));
  // Read back after the write, so the variable and the amount use the four-decimal text while
  // `results.settlement_price` keeps the full difference: 2.5 - 0.125 is used as "2.3750".
  const std::string shown = fields.price_text();
  results.variable_list.append("结算单价", shown);
  results.variable_list.append("扣价", text::number_to_text(results.price_deduction_total));
  price_for_amount = text::text_to_number(shown);
  return true;
}

bool TicketRecalculation::recalculate_modified_ticket(const TicketBoxes& fields, ModifiedTicketDisplay& display) {
  // An amount that does not evaluate leaves the amount as it was, as the box.
  const double earlier_amount = results.amount;
  // Clears `results.amount` too, so the earlier amount has to be saved before this call.
  reset();
  results.variable_list = build_modify_variable_list(fields.parameter_slots());

  const std::string impurity = fields.impurity_text();
  results.variable_list.append("掺杂扣量", impurity);

  // Whole kilograms, each value cut toward zero.
  const long long net = text::text_to_integer(fields.gross_text()) - text::text_to_integer(fields.tare_text()) -
                        text::text_to_integer(impurity);
  // With 1000.9, 200.5 and 3.7 the cut values give 1000 - 200 - 3 = 797; cutting the exact
  // difference 796.7 would give 796.
  const std::string net_text = text::number_to_text(static_cast<double>(net));
  display.set_net_text(net_text);
  results.variable_list.append("净重", net_text);

  // A ticket whose variety was deleted or renamed has no formulas to run.
  const std::optional<tables::Variety> variety = tables::variety_by_name(db_, fields.variety_name());
  if (!variety) {
    // `reset()` keeps these two, so without clearing them here the previous ticket's variety would
    // remain beside empty results.
    variety_code.clear();
    pricing_scheme = 0;
    display.set_price_editable(false);
    say(kVarietyNotFound + fields.variety_name());
    return false;
  }
  variety_code = variety->code;
  pricing_scheme = variety->pricing_scheme;

  bool priced = false;
  double price_for_amount = 0;
  switch (pricing_scheme) {
    case tables::kManualPricing: {
      const std::string typed = fields.price_text();
      results.variable_list.append("结算单价", typed);
      display.set_price_editable(true);
      price_for_amount = text::text_to_number(typed);
      priced = true;
      break;
    }
    case tables::kFormulaPricing:
      if (!price_step(fields, display, tables::split_grade_prices(variety->grade_prices), price_for_amount)) return false;
      priced = true;
      break;
    // `price_for_amount` stays 0 and 结算单价 is not appended here, so a later formula naming it stops
    // the run unless a parameter slot has that caption.
    default:
      // No price: the rest is still worked out and shown, but the ticket
      // cannot be saved so.
      display.set_price_editable(false);
      break;
  }

  const RowsEnd weight_end =
      run_rows(tables::FormulaType::weight, results.weight_deduction_items, results.weight_deduction_total, true);
  // An evaluation failure goes on with the partial weight total, and the test at the end then
  // keeps the run from being complete.
  if (weight_end == RowsEnd::stopped) return false;
  results.net_after_deductions = text::text_to_number(fields.net_text()) - results.weight_deduction_total;
  results.variable_list.append("扣量", text::number_to_text(results.weight_deduction_total));
  results.variable_list.append("扣后净重", text::number_to_text(results.net_after_deductions));

  // Placed after the net weight has been reduced and before the money rows, so that those can
  // refer to the amount before money deductions.
  append_amount_variable(results.variable_list, price_for_amount, results.net_after_deductions);
  if (run_rows(tables::FormulaType::money, results.money_deduction_items, results.money_deduction_total, false) != RowsEnd::done) {
    return false;
  }
  results.variable_list.append("扣款", text::number_to_text(results.money_deduction_total));

  const AmountResult result =
      amount_step_(tables::amount_formula_by_code(db_, variety_code), results.variable_list, message_);
  // Taken before the checks below, so a grain value that was worked out is kept even when the
  // amount fails.
  if (result.grain_value) results.grain_value = *result.grain_value;
  // A failed substitution or grain payment ends here; an amount that did not
  // evaluate leaves the amount box as it was and still shows the summaries.
  if (!result.ok && !result.evaluation_failed) return false;
  if (result.ok) {
    results.amount = result.amount;
    display.set_amount_text(text::format_fixed(results.amount, 2));
  } else {
    results.amount = earlier_amount;
  }
  results.summaries = summarise_deductions(results.weight_deduction_items, results.price_deduction_items, results.money_deduction_items);
  display.set_summary_line(results.summaries.line());
  // An amount may be computed and shown while this is false, for example without a price or after
  // a weight row that did not evaluate.
  complete_ = result.ok && priced && weight_end == RowsEnd::done;
  return complete_;
}

}  // namespace formulas
