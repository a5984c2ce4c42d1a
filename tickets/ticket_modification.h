// The modification and the deletion of a saved purchase ticket, on plain
// values.
//
// Each is one transaction that first reads the ticket again: a ticket that
// is gone, closed for the day (日结日期 set) or paid is refused before
// anything is written. The save rewrites the ticket under its loaded number
// (the update must change exactly one row), keeps its old parameter rows
// under the history number, and inserts the slot rows and, with the tare
// done, the computed items under the ticket's new number. On any failure the
// transaction is rolled back and the data file is as it was; the result
// names the step that failed. Numbers typed into a box are read with
// text::parse_number: a text it refuses (the empty text included) fails its
// step.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formulas/variables.h"
#include "tickets/ticket_saving.h"
#include "tickets/ticket_store.h"

namespace db {
class Connection;
}

namespace tickets {

// The number the old parameter rows of a modified ticket keep: "*" + the
// number when it is shorter than 8 GBK bytes, else the number with its
// first character (a whole character) replaced by "*".
std::string history_number(std::string_view loaded_number);

// A ticket with a payment line, or whose 余额 differs from its 金额, has been
// paid (the test of the delete).
bool paid_for_deletion(const store::TicketRow& ticket, long long payment_lines);

// ---- the save ------------------------------------------------------------------------

// With the computed items of the recalculation (saved only with the tare done).
struct ModifiedTicket : ComputedItems {
  std::string loaded_number;  // the ticket the search loaded
  bool tare_done = false;     // 皮检完成 as loaded
  // The texts and the recalculation's results; the new number is row.number.
  // 毛重, 皮重, 掺杂扣量, 净重 and 结算单价 are read from:
  store::ModifiedRow row;
  std::string gross_text;
  std::string tare_text;
  std::string impurity_text;
  std::string net_text;
  std::string price_text;
  std::vector<SlotValue> slot_rows;
};

enum class ModifySaveStep {
  saved,
  begin_failed,
  ticket_gone,   // no ticket has the loaded number any more
  day_closed,    // 日结日期 set
  paid,          // a 付款明细 line
  number_taken,  // another ticket has the new number
  ticket_failed,
  history_failed,
  slot_failed,
  price_item_failed,
  weight_item_failed,
  money_item_failed,
  commit_failed,
};

struct ModifySaveResult {
  ModifySaveStep step = ModifySaveStep::saved;
  int slot = 0;  // the slot whose row failed (slot_failed)
};

// 金额 and 余额 take the amount in whole cents (half away from zero), 扣款 and
// 粮食价款 too. `with_grain_value` is the build's schema fact
// (shell::SchemaFact).
ModifySaveResult save_modified_ticket(db::Connection& db, const ModifiedTicket& ticket, bool with_grain_value);

// The clerk's message for a save that did not commit (only the slot and item
// failures titled "错误提示"); nothing for a saved ticket. `new_number` is
// the number the save was to give the ticket.
std::optional<SaveMessage> modify_save_message(const ModifySaveResult& result, const std::string& new_number);

// ---- the delete ----------------------------------------------------------------------

enum class DeleteStep {
  deleted,
  begin_failed,
  ticket_gone,
  day_closed,
  paid,
  ticket_failed,  // the ticket row (also when it changed no row)
  rows_failed,    // its parameter rows
  commit_failed,
};

// Removes the ticket and its parameter rows (the history rows stay).
DeleteStep delete_ticket(db::Connection& db, std::string_view number);

// The clerk's message after a delete, success included (no titles).
SaveMessage delete_message(DeleteStep step, const std::string& number);

}  // namespace tickets
