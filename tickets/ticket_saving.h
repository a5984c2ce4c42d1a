// The saves that end the two passes of a purchase ticket, on plain values.
//
// Each save's ticket part is one transaction: the gross save inserts the
// ticket and its slot rows, the tare save completes the ticket, updates its
// slot rows and inserts its computed items. On any failure the transaction
// is rolled back and the data file is as it was; the result names the step
// that failed. Numbers typed into a box are read with text::parse_number: a
// text it refuses (the empty text included) fails its step.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formulas/ticket_computation.h"
#include "formulas/variables.h"
#include "platform/text/text.h"
#include "tickets/ticket_store.h"

namespace db {
class Connection;
}

namespace tickets {

// A filled parameter slot: its number (1 to 9), caption and box text.
struct SlotValue {
  int slot = 0;
  std::string name;
  std::string text;
};

// The filled slots (caption not empty), in slot order.
std::vector<SlotValue> filled_slots(const formulas::ParameterSlots& slot_values);

// ---- validation -------------------------------------------------------------------

struct ValidationFailure {
  std::string name;  // 参数名
  int slot = 0;      // the slot that failed, 1 to 9
};

// The variety's parameters with 值检验, in slot order, against the first slot
// of each name (a name no slot has, one of the seven fixed names for
// instance, is not checked): the value (0 for a text that is not a number)
// within [最小值 − 1e-7, 最大值 + 1e-7] and the text at most 长度 GBK bytes.
// The first failure, or nullopt when all passed.
std::optional<ValidationFailure> validate_ticket_parameters(db::Connection& db, const std::string& variety_name,
                                                            const formulas::ParameterSlots& slot_values);

// The message of a failed validation (no title).
std::string validation_message(const ValidationFailure& failure);

// ---- the gross save ---------------------------------------------------------------

struct GrossTicket {
  store::GrossRow row;     // every column but 毛重, which is read from:
  std::string gross_text;  // 编辑框_毛重
  std::vector<SlotValue> slot_rows;
};

struct GrossSaveResult {
  enum class Step { saved, begin_failed, ticket_failed, slot_failed, commit_failed };
  Step step = Step::saved;
  int slot = 0;  // the slot whose row failed (slot_failed)
};

GrossSaveResult save_gross_ticket(db::Connection& db, const GrossTicket& ticket);

// What the seller boxes hold, and which of them keep the stored value on an
// update (a disabled box left empty: a single match filled only the enabled
// boxes, so writing the others would blank the seller's stored data).
struct SellerBoxes {
  store::Seller values;
  store::SellerUpdate update;
};

// After a committed gross save, outside its transaction: a new seller when
// `seller_id` is 0 or less, else the update of that seller. False when the
// statement failed.
bool record_seller(db::Connection& db, long long seller_id, const SellerBoxes& boxes);

// ---- the computed part ------------------------------------------------------------

// A ticket's computed deduction items (its price, weight and money deductions
// as the formulas gave them), in the order they are saved.
struct ComputedItems {
  std::vector<formulas::VariableEntry> price_items;
  std::vector<formulas::VariableEntry> weight_items;
  std::vector<formulas::VariableEntry> money_items;
};

// What a save takes of the ticket's computation, the entry's or the
// recalculation's: the deduction totals, 扣后净重, both prices, 粮食价款 and
// the amount into `row`, the items into `items`. What the clerk sees in a
// box each save then reads from that box (the tare save its 金额, the
// modification its 结算单价).
void take_computed(const formulas::TicketResults& results, store::TareResults& row, ComputedItems& items);

// Inside the caller's transaction: the computed items, each a row of
// 收购数据扩展表 with 输入 false. The step of the first list with an item that
// could not be written (its value no number, or the insert refused):
// Step::price_item_failed, weight_item_failed or money_item_failed; nullopt
// when every item was written.
template <class Step>
std::optional<Step> insert_computed_items(db::Connection& db, std::string_view number, const ComputedItems& items) {
  const std::pair<const std::vector<formulas::VariableEntry>*, Step> lists[] = {
      {&items.price_items, Step::price_item_failed},
      {&items.weight_items, Step::weight_item_failed},
      {&items.money_items, Step::money_item_failed}};
  for (const auto& [list, step] : lists) {
    for (const formulas::VariableEntry& item : *list) {
      const std::optional<double> value = text::parse_number(item.value);
      if (!value || !store::insert_computed_value(db, number, item.name, *value)) return step;
    }
  }
  return std::nullopt;
}

// ---- the tare save -----------------------------------------------------------------

// With the computed items of the ticket.
struct TareTicket : ComputedItems {
  // The computed values (totals, prices, grain payment, manual flag) and the
  // number, plate and card; 皮重, 掺杂扣量, 净重 and 金额 are read from:
  store::TareRow row;
  std::string tare_text;
  std::string impurity_text;
  std::string net_text;
  std::string amount_text;
  std::vector<SlotValue> slot_rows;
};

enum class TareSaveStep {
  saved,
  begin_failed,
  ticket_failed,  // also when no pending ticket has the number any more
  slot_failed,    // also when a slot row is no longer there
  price_item_failed,
  weight_item_failed,
  money_item_failed,
  commit_failed,
};

// 金额 and 余额 are the amount in whole cents (half away from zero), as the
// amount box shows it; 扣款 and 粮食价款 are stored the same way.
// `with_grain_value` is the build's schema fact (shell::SchemaFact).
TareSaveStep save_tare_ticket(db::Connection& db, const TareTicket& ticket, bool with_grain_value);

// ---- the clerk's messages ---------------------------------------------------------

struct SaveMessage {
  std::string text;
  std::string title;
};

// The message of a failed save ("启动事务失败" without a title, the others
// titled "错误提示"); nothing for a save that succeeded.
std::optional<SaveMessage> gross_save_message(const GrossSaveResult& result);
std::optional<SaveMessage> tare_save_message(TareSaveStep step);

}  // namespace tickets
