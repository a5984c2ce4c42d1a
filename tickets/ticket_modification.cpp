/*
 * Saves the changes made to an existing ticket, or deletes one, each inside a single transaction.
 * Both first read the ticket again and refuse it when it is gone, closed for the day or paid, and
 * only then write. A step that fails notes itself in `failed` and returns false, which ends the
 * transaction; outcome_of then joins that note with failures of the begin and the commit. Two
 * further functions turn the resulting step into the message for the operator.
 */
#include "tickets/ticket_modification.h"

#include <cmath>

#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "platform/text/text.h"

namespace tickets {

namespace {

constexpr double kTolerance = 1e-7;
constexpr std::size_t kHistoryPrefixBytes = 8;
constexpr int kMoneyPlaces = 2;

const char* const kErrorTitle = "错误提示";

double money(double value) { return text::round_decimal(value, kMoneyPlaces); }

// The bytes of the first UTF-8 character (a stray byte counts as one).
std::size_t first_character_bytes(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  // The lead byte tells the length: 检 is E6 A3 80, and E6 lies from E0 up to EF, so three bytes.
  // The tests must run from the highest bound down, as each lower one would match too.
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A sequence cut off at the end counts as one byte, so the result never exceeds the text and is
  // a valid offset for substr.
  if (length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The ticket as it is now, inside the transaction: the refusals that hold
// for a save and a delete alike.
enum class Loaded { ok, gone, closed };
// Hands the row out through `ticket`, which is set whenever the result is not `gone`; the delete
// goes on to read its amount and balance.
Loaded check_loaded(db::Connection& db, std::string_view number, std::optional<store::TicketRow>& ticket) {
  ticket = store::ticket_by_number(db, number);
  if (!ticket) return Loaded::gone;
  if (!ticket->closed_date.empty()) return Loaded::closed;
  return Loaded::ok;
}

}  // namespace

// Marks the old parameter rows with a star. From eight GBK bytes on, the first character makes
// room for it, so such a number does not get longer: J001 becomes *J001, but 2024035001 becomes
// *024035001. A whole character is cut, since half of one would leave broken UTF-8.
std::string history_number(std::string_view loaded_number) {
  if (text::gbk_length(loaded_number) < kHistoryPrefixBytes) return "*" + std::string(loaded_number);
  return "*" + std::string(loaded_number.substr(first_character_bytes(loaded_number)));
}

bool paid_for_deletion(const store::TicketRow& ticket, long long payment_lines) {
  return payment_lines > 0 || std::fabs(ticket.amount - ticket.balance) > kTolerance;
}

// ---- the save ------------------------------------------------------------------------

ModifySaveResult save_modified_ticket(db::Connection& db, const ModifiedTicket& ticket, bool with_grain_value) {
  using Step = ModifySaveStep;
  ModifySaveResult result;
  // Has a meaning only when the body returns false, so each refusal below must set it before
  // returning.
  Step failed = Step::saved;
  const db::TransactionResult done = db::run_in_transaction(db, [&] {
    std::optional<store::TicketRow> current;
    switch (check_loaded(db, ticket.loaded_number, current)) {
      case Loaded::gone:
        failed = Step::ticket_gone;
        return false;
      case Loaded::closed:
        failed = Step::day_closed;
        return false;
      case Loaded::ok:
        break;
    }
    // Asked under the loaded number, which the file still has at this point. An empty result is a
    // failed count and must not pass for zero payments.
    const std::optional<long long> lines = store::count_payment_lines(db, ticket.loaded_number);
    if (!lines) {
      failed = Step::ticket_failed;
      return false;
    }
    if (*lines > 0) {
      failed = Step::paid;
      return false;
    }
    const store::ModifiedRow& given = ticket.row;
    // Checked only for a changed number; otherwise the ticket would find itself and be refused as
    // taken.
    if (given.number != ticket.loaded_number) {
      // The data file's unique index would refuse it too, but only after
      // a message that says nothing of the cause.
      const std::optional<long long> taken = store::count_tickets(db, given.number);
      if (!taken) {
        failed = Step::ticket_failed;
        return false;
      }
      if (*taken > 0) {
        failed = Step::number_taken;
        return false;
      }
    }

    store::ModifiedRow row = given;
    const std::optional<double> gross = text::parse_number(ticket.gross_text);
    // Collects bad input over all the texts. An unreadable one is filled in as 0, but that zero is
    // not stored: the check below skips the update when the flag is false.
    bool numbers_ok = gross.has_value();
    row.gross = gross.value_or(0);
    // Before the tare is done, these boxes are not parsed, so their content cannot make the save
    // fail.
    if (ticket.tare_done) {
      const std::pair<const std::string*, double*> numbers[] = {{&ticket.tare_text, &row.tare},
                                                                {&ticket.impurity_text, &row.impurity},
                                                                {&ticket.net_text, &row.net},
                                                                {&ticket.price_text, &row.settlement_price}};
      for (const auto& [from, to] : numbers) {
        const std::optional<double> value = text::parse_number(*from);
        if (!value) numbers_ok = false;
        *to = value.value_or(0);
      }
      row.amount = money(row.amount);
      row.money_deduction = money(row.money_deduction);
      row.grain_value = money(row.grain_value);
    }
    // Any count other than one is a failure, including zero rows matched.
    if (!numbers_ok ||
        store::update_modified_ticket(db, ticket.loaded_number, row, ticket.tare_done, with_grain_value) != 1) {
      failed = Step::ticket_failed;
      return false;
    }
    // Must come before the inserts below. When the number is unchanged, the new rows carry the
    // same one, and renaming afterwards would turn them into history as well.
    if (!store::renumber_extension_rows(db, ticket.loaded_number, history_number(ticket.loaded_number))) {
      failed = Step::history_failed;
      return false;
    }
    for (const SlotValue& slot : ticket.slot_rows) {
      const std::optional<double> value = text::parse_number(slot.text);
      // Stored under the new number, not the loaded one. The slot's index is kept for the message,
      // which counts from one: index 0 reads 数据保存失败1!
      if (!value || !store::insert_slot_value(db, row.number, slot.name, *value)) {
        failed = Step::slot_failed;
        result.slot = slot.slot;
        return false;
      }
    }
    // A ticket without tare has no computed deductions yet, so the save is complete here.
    if (!ticket.tare_done) return true;
    if (const auto step = insert_computed_items<Step>(db, row.number, ticket)) {
      failed = *step;
      return false;
    }
    return true;
  });
  result.step = db::outcome_of(done, Step::saved, Step::begin_failed, failed, Step::commit_failed);
  return result;
}

// Empty for a successful save, so the caller has nothing to show. Several steps share one text;
// the step itself stays the finer distinction.
std::optional<SaveMessage> modify_save_message(const ModifySaveResult& result, const std::string& new_number) {
  using Step = ModifySaveStep;
  switch (result.step) {
    case Step::saved:
      return std::nullopt;
    case Step::begin_failed:
      return SaveMessage{"启动事务失败", ""};
    case Step::ticket_gone:
      return SaveMessage{"没有找到此票据", ""};
    case Step::day_closed:
      return SaveMessage{"此票据已经日结完毕，不能修改！", ""};
    case Step::paid:
      return SaveMessage{"此票据已付款，不能修改", ""};
    case Step::number_taken:
      return SaveMessage{"检质证号" + new_number + "已经存在，不能修改！", ""};
    case Step::ticket_failed:
    case Step::history_failed:
    case Step::commit_failed:
      return SaveMessage{"更改<收购数据表>失败!", ""};
    case Step::slot_failed:
      return SaveMessage{"数据保存失败" + std::to_string(result.slot + 1) + "!", kErrorTitle};
    case Step::price_item_failed:
      return SaveMessage{"数据保存失败-2!", kErrorTitle};
    case Step::weight_item_failed:
      return SaveMessage{"数据保存失败-3!", kErrorTitle};
    case Step::money_item_failed:
      return SaveMessage{"数据保存失败-4!", kErrorTitle};
  }
  return std::nullopt;
}

// ---- the delete ----------------------------------------------------------------------

DeleteStep delete_ticket(db::Connection& db, std::string_view number) {
  DeleteStep failed = DeleteStep::deleted;
  const db::TransactionResult done = db::run_in_transaction(db, [&] {
    std::optional<store::TicketRow> current;
    switch (check_loaded(db, number, current)) {
      case Loaded::gone:
        failed = DeleteStep::ticket_gone;
        return false;
      case Loaded::closed:
        failed = DeleteStep::day_closed;
        return false;
      case Loaded::ok:
        break;
    }
    const std::optional<long long> lines = store::count_payment_lines(db, number);
    if (!lines) {
      failed = DeleteStep::ticket_failed;
      return false;
    }
    // Stricter than the save, which looks at payment lines only: here the balance of the row just
    // read counts too.
    if (paid_for_deletion(*current, *lines)) {
      failed = DeleteStep::paid;
      return false;
    }
    if (store::delete_ticket_row(db, number) != 1) {
      failed = DeleteStep::ticket_failed;
      return false;
    }
    // Runs after the ticket's own row is deleted; a failure returns false, so that deletion does
    // not stand alone.
    if (!store::delete_extension_rows(db, number)) {
      failed = DeleteStep::rows_failed;
      return false;
    }
    return true;
  });
  return db::outcome_of(done, DeleteStep::deleted, DeleteStep::begin_failed, failed, DeleteStep::commit_failed);
}

// Unlike the save, a successful delete has a message too, naming the number.
SaveMessage delete_message(DeleteStep step, const std::string& number) {
  switch (step) {
    case DeleteStep::deleted:
      return {"检质证号为" + number + "被成功删除!", ""};
    case DeleteStep::begin_failed:
      return {"启动事务失败", ""};
    case DeleteStep::ticket_gone:
      return {"没有找到此票据", ""};
    case DeleteStep::day_closed:
      return {"此票据已经日结完毕，不能修改！", ""};
    case DeleteStep::paid:
      return {"此票据已付款，不能删除!", ""};
    case DeleteStep::ticket_failed:
    case DeleteStep::commit_failed:
      return {"收购主数据表失败", ""};
    case DeleteStep::rows_failed:
      return {"收购扩展数据表失败", ""};
  }
  return {"", ""};
}

}  // namespace tickets
