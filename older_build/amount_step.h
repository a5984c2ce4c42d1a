// The older build's amount step of the ticket computation and of the
// recalculation of a saved ticket: no grain payment.
#pragma once

#include <optional>

#include "formulas/ticket_computation.h"

namespace older_build {

// The amount row's formula as stored (its spaces stay, so a bracketed name
// with a space is looked up with it) has its names replaced left to right
// and is evaluated: "公式中的[]不匹配." / "没有找到[" + name + "]" or
// "公式计算错误：" + error end the step (ok false; evaluation_failed for the
// last). Without a formula:
// "你可能没有设置此品种的金额计算公式", amount 0, and the computation goes
// on. The result never holds a grain payment, and nothing is asked of the
// formula's shape.
formulas::AmountResult amount_without_grain_value(const std::optional<formulas::tables::FormulaRow>& amount_row,
                                                  const formulas::VariableList& variables,
                                                  const formulas::MessageCallback& message);

}  // namespace older_build
