// The recalculation of a saved purchase ticket that the clerk has opened in
// the ticket modification window: its net weight, prices, deductions, grain
// payment and amount with the current formulas of its variety, in one pass.
//
// It reuses the entry computation's pieces (the formula-row procedure, the
// 金额 variable, the build's amount step, the summaries) but stays its own
// routine, because it differs from the entry on purpose:
// - 净重 is 毛重 − 皮重 − 掺杂 in whole numbers, written back into the net box;
// - "掺杂扣量" and "净重" come first, before the price;
// - a missing 等级 is "等级错误" and the end, and a grade price of 0 is taken;
// - the rows are chosen by the variety's code, and every substitution is the
//   generic one ("没有找到[" + name + "]", the first "]" of the text);
// - "结算单价" is the text of the price box (four decimals under scheme 2,
//   the typed text under scheme 1);
// - an amount that does not evaluate still rebuilds the summaries.
//
// It reads the window through TicketBoxes, writes into it through
// ModifiedTicketDisplay and tells the clerk through one message callback (no title, no icon), so it runs without
// a window. Its results, of the same shape as the entry computation's
// (TicketResults), live in one TicketRecalculation, which the window owns
// and its save writes into the ticket.
#pragma once

#include <string>
#include <vector>

#include "formulas/ticket_computation.h"
#include "formulas/variables.h"

namespace db {
class Connection;
}

namespace formulas {

// What the recalculation writes into the modification window as it goes;
// it reads the window's boxes (TicketBoxes), also after writing into them.
class ModifiedTicketDisplay {
 public:
  virtual ~ModifiedTicketDisplay() = default;
  virtual void set_net_text(const std::string& text) = 0;    // 编辑框_净重
  virtual void set_price_text(const std::string& text) = 0;  // 编辑框_单价
  // Editable for a decimal number (typed price), or read-only.
  virtual void set_price_editable(bool editable) = 0;
  virtual void set_amount_text(const std::string& text) = 0;  // 编辑框_金额
  virtual void set_summary_line(const std::string& text) = 0;  // 标签_其它
};

// Every row of the recalculation substitutes as the generic substitution does.
inline constexpr FormulaRowKind kRecalculationRow{ClosingBracket::first_in_text, kVariableNotFoundPrefix};

class TicketRecalculation {
 public:
  TicketRecalculation(db::Connection& db, MessageCallback message, AmountStep amount_step = {});

  // Every result back to zero or empty, and not complete. The variety code
  // and the pricing scheme stay (the search sets them).
  void reset();

  // The whole recalculation; true when it ran to its end with every step
  // done (complete()). Each run starts from reset(); an amount formula that
  // does not evaluate then gives `amount` back its value from before.
  bool recalculate_modified_ticket(const TicketBoxes& fields, ModifiedTicketDisplay& display);

  // The last run ended with every step done: a price (scheme 1 or 2), all
  // rows computed, the grain payment and the amount (or no amount formula).
  bool complete() const { return complete_; }

  // ---- results (modify_*) ---------------------------------------------------------
  TicketResults results;
  std::string variety_code;  // 品种表.品种编号 of the ticket's variety
  int pricing_scheme = 0;    // 品种表.定价方案 of that variety

 private:
  enum class RowsEnd { done, evaluation_failed, stopped };
  // Runs the rows of one type into `items` and `total`; a substitution
  // failure stops, an evaluation failure stops or (`skip_on_evaluation`)
  // skips the rows left.
  RowsEnd run_rows(tables::FormulaType type, std::vector<VariableEntry>& items, double& total,
                   bool skip_on_evaluation);
  bool price_step(const TicketBoxes& fields, ModifiedTicketDisplay& display,
                  const std::vector<std::string>& grade_prices, double& price_for_amount);
  void say(const std::string& text) const;

  db::Connection& db_;
  MessageCallback message_;
  AmountStep amount_step_;
  bool complete_ = false;
};

}  // namespace formulas
