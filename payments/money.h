// Money in the payment windows: whole cents (long long), so that totals,
// the spreading of a paid amount, balances and the deletion arithmetic are
// exact integer sums. A number text or a stored value becomes cents by
// rounding half away from zero to two decimals; cents are shown as the
// general number text of cents / 100 ("120.5", "-50", "0") and stored as
// the double nearest to cents / 100.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace payments {

// No station pays this much; amounts beyond it are held there, so that a
// sum over any voucher or listing stays within a long long.
inline constexpr long long kMaxCents = 1'000'000'000'000'000;  // 1e13 yuan

long long to_cents(double yuan);

// The cents of a number text (text::parse_number); nullopt for one that is
// not a number, the empty text included.
std::optional<long long> cents_of_text(std::string_view text);
// The same with 0 for a text that is not a number.
long long cents_or_zero(std::string_view text);

// "120.5", "-50", "0", "0.07": what the windows show.
std::string cents_text(long long cents);

// What is stored: the double nearest to cents / 100.
double cents_to_yuan(long long cents);

}  // namespace payments
