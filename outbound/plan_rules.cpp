/*
 * Turns what is typed into a plan's form into values fit for storing, holding no state and
 * touching no database. A date is taken in steps: blanks are cut off, the text is split at its
 * separators, the pieces are checked as digits, and QDate has the last word on the calendar.
 * Numbers and amounts lean on the shared text helpers.
 */
#include "outbound/plan_rules.h"

#include <cmath>
#include <cstdlib>

#include "platform/text/text.h"

namespace outbound {

namespace {

constexpr double kTolerance = 1e-7;

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Relies on its caller for the checks: parse_plan_date passes digits alone, four at most, so the
// value fits an int.
int number_of(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

std::string_view trimmed(std::string_view s) {
  const char* blanks = " \t\r\n\v\f";
  const std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string plan_number_after(std::string_view largest) {
  const long long next = text::text_to_integer(text::last_characters(largest, 4)) + 1;
  const std::string padded = "000" + std::to_string(next);
  return "JH" + std::string(text::last_characters(padded, 4));
}

std::optional<QDate> parse_plan_date(std::string_view text) {
  const std::string_view s = trimmed(text);
  const std::size_t first = s.find_first_of("-/");
  if (first == std::string_view::npos) return std::nullopt;
  const char separator = s[first];
  // The second separator must equal the first, so "2024-3/5" ends here. A third one stays in the
  // day piece and fails the digit test below.
  const std::size_t second = s.find(separator, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view year = s.substr(0, first);
  const std::string_view month = s.substr(first + 1, second - first - 1);
  const std::string_view day = s.substr(second + 1);
  if (year.size() != 4 || !all_digits(year) || year[0] == '0') return std::nullopt;
  if (month.size() > 2 || !all_digits(month) || day.size() > 2 || !all_digits(day)) return std::nullopt;
  const QDate date(number_of(year), number_of(month), number_of(day));
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<std::string> plan_amount_text(std::string_view changed, std::string_view other) {
  const double other_factor = text::text_to_number(other);
  // The other factor alone is tested: a changed box of 0 beside a price of 5 still gives "0.00".
  if (std::fabs(other_factor) <= kTolerance) return std::nullopt;
  return text::format_fixed(text::text_to_number(changed) * other_factor, 2);
}

double stored_amount(double amount) { return text::round_decimal(amount, 2); }

}  // namespace outbound
