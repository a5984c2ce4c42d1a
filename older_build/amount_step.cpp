#include "older_build/amount_step.h"

namespace older_build {

formulas::AmountResult amount_without_grain_value(const std::optional<formulas::tables::FormulaRow>& amount_row,
                                                  const formulas::VariableList& variables,
                                                  const formulas::MessageCallback& message) {
  formulas::AmountResult result;
  if (!amount_row || amount_row->formula.empty()) {
    if (message) message("你可能没有设置此品种的金额计算公式");
    result.ok = true;
    return result;
  }
  // The formula-row procedure without a constraint: the names replaced with
  // the first "[" and the first "]" of the text each time, the messages of
  // the plain substitution, the evaluation and the rounding to 保留位数.
  static constexpr formulas::FormulaRowKind kAmountRow{formulas::ClosingBracket::first_in_text,
                                                       formulas::kVariableNotFoundPrefix};
  formulas::tables::FormulaRow row = *amount_row;
  row.constraint.clear();
  const formulas::FormulaRowResult computed = formulas::run_formula_row(row, variables, kAmountRow, message);
  if (computed.outcome != formulas::FormulaRowResult::Outcome::computed) {
    // A formula that does not evaluate still lets the recalculation of a
    // saved ticket rebuild its summaries; a failed substitution does not.
    result.evaluation_failed = computed.outcome == formulas::FormulaRowResult::Outcome::evaluation_failed;
    return result;
  }
  result.ok = true;
  result.amount = computed.value;
  return result;
}

}  // namespace older_build
