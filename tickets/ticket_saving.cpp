/*
 * Checks a ticket's typed parameters and writes its gross and tare passes to the data file. Each
 * save runs as one lambda inside run_in_transaction: it parses the box texts, writes the ticket
 * row first and its parameter rows after it, and returns false at the first step that fails. The
 * lambda leaves that step in a local of the save, outcome_of merges it with the transaction's own
 * result, and the message functions turn the final step into the clerk's text.
 */
#include "tickets/ticket_saving.h"

#include "formulas/tables.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "platform/text/text.h"

namespace tickets {

namespace {

// Slack for doubles that miss their limit by a rounding error: against a maximum of 14.5,
// 14.50000005 passes and 14.5001 fails.
constexpr double kTolerance = 1e-7;
constexpr int kMoneyPlaces = 2;

double money(double value) { return text::round_decimal(value, kMoneyPlaces); }

}  // namespace

std::vector<SlotValue> filled_slots(const formulas::ParameterSlots& slot_values) {
  std::vector<SlotValue> filled;
  for (std::size_t i = 0; i < slot_values.size(); ++i) {
    if (slot_values[i].first.empty()) continue;
    // The number is the slot's position, not the place in the result: with captions in the first
    // and third slot only, the entries carry 1 and 3.
    filled.push_back({static_cast<int>(i + 1), slot_values[i].first, slot_values[i].second});
  }
  return filled;
}

// ---- validation -------------------------------------------------------------------

std::optional<ValidationFailure> validate_ticket_parameters(db::Connection& db, const std::string& variety_name,
                                                            const formulas::ParameterSlots& slot_values) {
  for (const formulas::tables::ParameterCheck& check : formulas::tables::checked_parameters(db, variety_name)) {
    for (std::size_t i = 0; i < slot_values.size(); ++i) {
      if (slot_values[i].first != check.name) continue;
      const std::string& text = slot_values[i].second;
      const double value = text::text_to_number(text);
      // Range and length are separate tests: with a maximum of 14 and a length of 4, "14.5" fails
      // by its value and "13.50" by its five bytes.
      if (value - check.minimum < -kTolerance || value - check.maximum > kTolerance ||
          static_cast<double>(text::gbk_length(text)) > check.length) {
        return ValidationFailure{check.name, static_cast<int>(i + 1)};
      }
      break;  // only the first slot of the name
    }
  }
  return std::nullopt;
}

std::string validation_message(const ValidationFailure& failure) {
  return failure.name + " 没有通过检验,请核对有效性,或更改此品种参数的校验规则.";
}

// ---- the gross save ---------------------------------------------------------------

GrossSaveResult save_gross_ticket(db::Connection& db, const GrossTicket& ticket) {
  using Step = GrossSaveResult::Step;
  GrossSaveResult result;
  const db::TransactionResult done = db::run_in_transaction(db, [&] {
    const std::optional<double> gross = text::parse_number(ticket.gross_text);
    store::GrossRow row = ticket.row;
    // The 0 is only a filler: without a parsed number the next test stops before the insert.
    row.gross = gross.value_or(0);
    if (!gross || !store::insert_gross_ticket(db, row)) {
      result.step = Step::ticket_failed;
      return false;
    }
    for (const SlotValue& slot : ticket.slot_rows) {
      const std::optional<double> value = text::parse_number(slot.text);
      if (!value || !store::insert_slot_value(db, row.number, slot.name, *value)) {
        result.step = Step::slot_failed;
        result.slot = slot.slot;
        return false;
      }
    }
    return true;
  });
  // The lambda's step alone is not enough: it still reads saved when the commit fails after the
  // lambda returned true.
  result.step = db::outcome_of(done, Step::saved, Step::begin_failed, result.step, Step::commit_failed);
  return result;
}

bool record_seller(db::Connection& db, long long seller_id, const SellerBoxes& boxes) {
  if (seller_id <= 0) return store::insert_seller(db, boxes.values);
  // True without a statement when no column is set to change; false when the seller was deleted
  // since the lookup, as exactly one row must change.
  return store::update_seller(db, seller_id, boxes.update);
}

// ---- the computed part ------------------------------------------------------------

void take_computed(const formulas::TicketResults& results, store::TareResults& row, ComputedItems& items) {
  // Copied unrounded; the tare save rounds the money values itself. 皮重, 掺杂扣量 and 净重 are left
  // alone, since they come from box texts.
  row.weight_deduction = results.weight_deduction_total;
  row.price_deduction = results.price_deduction_total;
  row.money_deduction = results.money_deduction_total;
  row.net_after_deductions = results.net_after_deductions;
  row.settlement_price = results.settlement_price;
  row.standard_price = results.standard_price;
  row.grain_value = results.grain_value;
  row.amount = results.amount;
  items.price_items = results.price_deduction_items;
  items.weight_items = results.weight_deduction_items;
  items.money_items = results.money_deduction_items;
}

// ---- the tare save -----------------------------------------------------------------

TareSaveStep save_tare_ticket(db::Connection& db, const TareTicket& ticket, bool with_grain_value) {
  TareSaveStep failed = TareSaveStep::saved;
  const db::TransactionResult done = db::run_in_transaction(db, [&] {
    const std::optional<double> tare = text::parse_number(ticket.tare_text);
    const std::optional<double> impurity = text::parse_number(ticket.impurity_text);
    const std::optional<double> net = text::parse_number(ticket.net_text);
    const std::optional<double> amount = text::parse_number(ticket.amount_text);
    if (!tare || !impurity || !net || !amount) {
      failed = TareSaveStep::ticket_failed;
      return false;
    }
    store::TareRow row = ticket.row;
    row.tare = *tare;
    row.impurity = *impurity;
    row.net = *net;
    // Rounded once, before the write: complete_ticket binds this one value to both 金额 and 余额, and
    // a ticket where the two differ counts as paid when it is to be deleted.
    row.amount = money(*amount);
    row.money_deduction = money(row.money_deduction);
    row.grain_value = money(row.grain_value);
    // A ticket deleted or renumbered meanwhile changes no row: nothing may
    // then be written under its number.
    if (store::complete_ticket(db, row, with_grain_value) < 1) {
      failed = TareSaveStep::ticket_failed;
      return false;
    }
    // Must run before the computed items are inserted: the update matches rows by number and name
    // only, so it would also overwrite a computed item that shares a slot's name. A result below 1
    // covers both a failed statement (-1) and a missing row (0).
    for (const SlotValue& slot : ticket.slot_rows) {
      const std::optional<double> value = text::parse_number(slot.text);
      if (!value || store::update_slot_value(db, row.number, slot.name, *value) < 1) {
        failed = TareSaveStep::slot_failed;
        return false;
      }
    }
    if (const auto step = insert_computed_items<TareSaveStep>(db, row.number, ticket)) {
      failed = *step;
      return false;
    }
    return true;
  });
  return db::outcome_of(done, TareSaveStep::saved, TareSaveStep::begin_failed, failed, TareSaveStep::commit_failed);
}

// ---- the clerk's messages ---------------------------------------------------------

namespace {
const char* const kErrorTitle = "错误提示";
}

std::optional<SaveMessage> gross_save_message(const GrossSaveResult& result) {
  using Step = GrossSaveResult::Step;
  switch (result.step) {
    case Step::saved:
      return std::nullopt;
    case Step::begin_failed:
      return SaveMessage{"启动事务失败", ""};
    case Step::ticket_failed:
    case Step::commit_failed:
      return SaveMessage{"数据保存失败1!", kErrorTitle};
    case Step::slot_failed:
      // Number 1 belongs to the ticket row, so slot 3 is reported as 4.
      return SaveMessage{"数据保存失败" + std::to_string(result.slot + 1) + "!", kErrorTitle};
  }
  return std::nullopt;
}

std::optional<SaveMessage> tare_save_message(TareSaveStep step) {
  switch (step) {
    case TareSaveStep::saved:
      return std::nullopt;
    case TareSaveStep::begin_failed:
      return SaveMessage{"启动事务失败", ""};
    case TareSaveStep::ticket_failed:
    case TareSaveStep::commit_failed:
      return SaveMessage{"数据保存失败-1", kErrorTitle};
    case TareSaveStep::slot_failed:
      // Differs from the price item's text only by the minus sign. TareSaveStep carries no slot
      // number, so every slot gives this same text.
      return SaveMessage{"数据保存失败2!", kErrorTitle};
    case TareSaveStep::price_item_failed:
      return SaveMessage{"数据保存失败-2!", kErrorTitle};
    case TareSaveStep::weight_item_failed:
      return SaveMessage{"数据保存失败-3!", kErrorTitle};
    case TareSaveStep::money_item_failed:
      return SaveMessage{"数据保存失败-4!", kErrorTitle};
  }
  return std::nullopt;
}

}  // namespace tickets
