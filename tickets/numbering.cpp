/*
 * Proposes the next ticket number from the day's stored numbers. propose_from compares them as
 * 64-bit values to find the highest, but adds one on the decimal text, then steps past candidates
 * the data file already holds. The store is reached only through propose_ticket_number, which
 * passes the count in as a callback.
 */
#include "tickets/numbering.h"

#include <cstdio>
#include <limits>

#include "platform/text/text.h"
#include "tickets/ticket_store.h"

namespace tickets {

std::string ticket_number_date_prefix() { return ticket_number_date_prefix(text::today()); }

std::string ticket_number_date_prefix(const QDate& local_date) {
  if (!local_date.isValid()) return std::string();
  char buf[32];
  const int n =
      std::snprintf(buf, sizeof buf, "%d%02d%d", local_date.year(), local_date.month(), local_date.day());
  return std::string(buf, static_cast<std::size_t>(n));
}

std::optional<long long> plain_ticket_number_value(std::string_view number) {
  if (number.empty()) return std::nullopt;
  constexpr long long kMax = std::numeric_limits<long long>::max();
  long long value = 0;
  for (const char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, since signed overflow is undefined: at 922337203685477580 a
    // further digit 7 just fits, while for 8 the bound drops to 922337203685477579 and the text is
    // refused.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string next_decimal_text(std::string_view digits) {
  if (digits.empty()) return {};
  for (const char c : digits)
    if (c < '0' || c > '9') return {};
  // Stops before the last digit, so "000" keeps one "0" and gives "1".
  std::size_t first = 0;
  while (first + 1 < digits.size() && digits[first] == '0') ++first;
  std::string out(digits.substr(first));
  std::size_t i = out.size();
  while (i > 0) {
    --i;
    if (out[i] != '9') {
      ++out[i];
      return out;
    }
    out[i] = '0';
  }
  // Reached only when each digit was 9 and has turned to 0: "999" became "000" and gives "1000".
  return "1" + out;
}

std::string propose_from(const std::vector<std::string>& todays_numbers, std::string_view date_prefix,
                         const std::function<bool(const std::string&)>& taken) {
  std::optional<long long> highest;
  for (const std::string& number : todays_numbers) {
    const std::optional<long long> value = plain_ticket_number_value(number);
    if (value && (!highest || *value > *highest)) highest = value;
  }
  // With "2024035007" and "A12" the candidate is "2024035008". An empty prefix starts at "001",
  // and counting on from there gives "2", because next_decimal_text drops leading zeros.
  std::string candidate = highest && *highest != 0 ? next_decimal_text(std::to_string(*highest))
                                                   : std::string(date_prefix) + "001";
  // Each turn passes one existing ticket, so this ends; the counting is on
  // the decimal text and cannot overflow.
  while (taken && taken(candidate)) {
    const std::string next = next_decimal_text(candidate);
    if (next.empty()) break;  // a prefix that is not digits: no counting on
    candidate = next;
  }
  return candidate;
}

std::string propose_ticket_number(db::Connection& db) {
  const std::optional<std::vector<std::string>> today = store::ticket_numbers_of_day(db, text::today());
  bool count_failed = false;
  return propose_from(today.value_or(std::vector<std::string>{}), ticket_number_date_prefix(),
                      [&](const std::string& candidate) {
                        if (count_failed) return false;
                        const std::optional<long long> n = store::count_tickets(db, candidate);
                        if (!n) count_failed = true;
                        return n.value_or(0) > 0;
                      });
}

}  // namespace tickets
