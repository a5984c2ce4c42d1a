/*
 * Converts between yuan, as typed text or stored doubles, and whole cents, and turns cents back
 * into shown text or a stored double; typed text reaches to_cents through cents_of_text.
 */
#include "payments/money.h"

#include <cmath>

#include "platform/text/text.h"

namespace payments {

long long to_cents(double yuan) {
  if (std::isnan(yuan)) return 0;
  // Scaling can leave a tiny error (0.07 * 100.0 is 7.000000000000001), which llround removes at
  // the end.
  const double cents = text::round_decimal(yuan, 2) * 100.0;
  // The limits come before llround, whose result is unspecified for infinity or a value beyond
  // long long.
  if (cents >= static_cast<double>(kMaxCents)) return kMaxCents;
  if (cents <= -static_cast<double>(kMaxCents)) return -kMaxCents;
  return std::llround(cents);
}

std::optional<long long> cents_of_text(std::string_view text) {
  const std::optional<double> value = text::parse_number(text);
  if (!value) return std::nullopt;
  return to_cents(*value);
}

long long cents_or_zero(std::string_view text) { return cents_of_text(text).value_or(0); }

std::string cents_text(long long cents) {
  const bool negative = cents < 0;
  // Negated as unsigned, which is defined for every value.
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  std::string text = std::to_string(magnitude / 100);
  const unsigned fraction = static_cast<unsigned>(magnitude % 100);
  // 12000 gives "120", 12050 gives "120.5" and 7 gives "0.07".
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return negative && magnitude != 0 ? "-" + text : text;
}

double cents_to_yuan(long long cents) {
  // One correctly rounded division: the nearest double to the decimal.
  return static_cast<double>(cents) / 100.0;
}

}  // namespace payments
