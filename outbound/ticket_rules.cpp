/*
 * Turns form texts and stored numbers of an outbound ticket into the next ticket number, whole
 * weights, amounts and price texts, and picks out its print templates. The functions keep no state
 * between calls. Only the template listing touches the file system, and the report query is built
 * here but run by the caller.
 */
#include "outbound/ticket_rules.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/text.h"

namespace outbound {

namespace {

bool ends_with_grf(std::string_view name) {
  // Without this check, size() - 4 would wrap around for a shorter name.
  if (name.size() < 4) return false;
  return text::same_name(name.substr(name.size() - 4), ".grf");
}

}  // namespace

std::string ticket_number_after(std::string_view largest) {
  const long long next = text::text_to_integer(text::last_characters(largest, 5)) + 1;
  // Four zeros suffice because the number adds at least one digit: 42 becomes 000042 and is cut to
  // 00042.
  const std::string padded = "0000" + std::to_string(next);
  return "CK" + std::string(text::last_characters(padded, 5));
}

std::string with_ticket_prefix(std::string_view typed) {
  if (typed.size() >= 2 && text::same_name(typed.substr(0, 2), "ck")) return std::string(typed);
  return "CK" + std::string(typed);
}

long long whole_kilograms(double kilograms) {
  if (std::isnan(kilograms)) return 0;
  const double cut = std::trunc(kilograms);
  // 2^63 as a double; anything at or beyond it is held to the range.
  constexpr double kLimit = 9223372036854775808.0;
  // The two bounds differ because -2^63 fits a long long while 2^63 does not; casting a value out
  // of range would be undefined.
  if (cut >= kLimit) return std::numeric_limits<long long>::max();
  if (cut < -kLimit) return std::numeric_limits<long long>::min();
  return static_cast<long long>(cut);
}

std::string net_weight_text(std::string_view gross, std::string_view tare) {
  // In doubles: two held values must not overflow.
  const double net = static_cast<double>(text::text_to_integer(gross)) - static_cast<double>(text::text_to_integer(tare));
  return text::number_to_text(net);
}

std::string amount_text(std::string_view price, std::string_view quantity) {
  return text::format_fixed(text::text_to_number(price) * text::text_to_number(quantity), 2);
}

std::string price_text(double price) { return text::format_fixed(price, 4); }

double stored_ticket_amount(double amount) { return text::round_decimal(amount, 2); }

bool is_outbound_template_name(std::string_view name) {
  constexpr std::string_view kPrefix = "出库单";
  // Sizes are in bytes; the minimum keeps the prefix and the extension from overlapping.
  return text::is_plain_file_name(name) && name.size() >= kPrefix.size() + 4 && name.substr(0, kPrefix.size()) == kPrefix &&
         ends_with_grf(name);
}

std::vector<std::string> outbound_template_names(const std::string& folder) {
  std::vector<std::string> names;
  const QDir dir(QString::fromStdString(folder));
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Readable)) {
    const std::string name = entry.toStdString();
    if (is_outbound_template_name(name)) names.push_back(name);
  }
  // Sorted again because QDir's own order ignores case.
  std::sort(names.begin(), names.end());
  return names;
}

db::Query outbound_ticket_report_query(const std::string& ticket_no) {
  return {"SELECT * FROM 检斤出库单 WHERE 单号 = ? ORDER BY id", {ticket_no}};
}

}  // namespace outbound
