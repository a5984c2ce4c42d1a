// The system's number <-> text conversions and decimal rounding.
//
// Everything here is locale-independent: std::to_chars / std::from_chars never
// look at LC_NUMERIC, so a "," decimal point can never appear or be accepted.
#include "platform/text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace text {
namespace {

constexpr int kSignificantDigits = 13;  // the general number form
constexpr int kRoundingDigits = 15;     // the decimal form rounding works on

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal digits of |value| rounded to `digits` significant digits:
// fills out[0..digits) and gives the decimal exponent of the first digit.
// value must be finite and non-zero.
int decimal_digits(double value, int digits, char* out) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                           std::chars_format::scientific, digits - 1);
  // buf holds d[.ddd]e[+-]XX
  const char* p = buf;
  int n = 0;
  out[n++] = *p++;
  if (*p == '.') {
    ++p;
    while (n < digits && is_digit(*p)) out[n++] = *p++;
  }
  ++p;  // 'e'
  bool negative = *p == '-';
  ++p;  // sign
  int exponent = 0;
  while (p < res.ptr) exponent = exponent * 10 + (*p++ - '0');
  return negative ? -exponent : exponent;
}

// Writes the general number form of a value that some decimal of at most 13
// significant digits and 22 decimals reads back as; gives the length, or 0
// for any other value. That decimal lies far closer to the value than half a
// step of the 13-digit grid, so rounding the value to 13 significant digits
// gives it back: the same text as the general path, at a fraction of its
// cost. The test m / 10^k == value is exact: one correctly rounded division
// of two exact doubles. Most values of a ticket (weights, prices, amounts)
// take this path.
std::size_t write_short_decimal(double value, char* out) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e13)) return 0;
  std::int64_t m = 0;
  int k = 0;
  for (;; ++k) {
    if (k > 22) return 0;
    const double scaled = std::nearbyint(magnitude * kPow10[k]);
    if (scaled >= 1e13) return 0;  // more than 13 significant digits
    if (scaled / kPow10[k] == magnitude) {
      m = static_cast<std::int64_t>(scaled);
      break;
    }
  }
  char digits[24];
  const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, m).ptr - digits);
  char* o = out;
  if (value < 0 && m != 0) *o++ = '-';
  if (k == 0) {
    o = std::copy(digits, digits + count, o);
  } else if (count <= k) {
    *o++ = '0';
    *o++ = '.';
    o = std::fill_n(o, k - count, '0');
    o = std::copy(digits, digits + count, o);
  } else {
    o = std::copy(digits, digits + count - k, o);
    *o++ = '.';
    o = std::copy(digits + count - k, digits + count, o);
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace

std::size_t write_number_text(double value, char* out) {
  if (!std::isfinite(value) || value == 0.0) {
    out[0] = '0';
    return 1;
  }
  if (const std::size_t n = write_short_decimal(value, out); n > 0) return n;

  char digits[kSignificantDigits];
  int exponent = decimal_digits(value, kSignificantDigits, digits);
  int count = kSignificantDigits;
  while (count > 1 && digits[count - 1] == '0') --count;

  // Longest texts: 309 integer digits, or "0." with 323 zeros and 13 digits.
  char* p = out;
  if (value < 0) *p++ = '-';
  if (exponent >= 0) {
    int integer_digits = exponent + 1;
    if (count <= integer_digits) {
      p = std::copy(digits, digits + count, p);
      p = std::fill_n(p, integer_digits - count, '0');
    } else {
      p = std::copy(digits, digits + integer_digits, p);
      *p++ = '.';
      p = std::copy(digits + integer_digits, digits + count, p);
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    p = std::fill_n(p, -exponent - 1, '0');
    p = std::copy(digits, digits + count, p);
  }
  return static_cast<std::size_t>(p - out);
}

std::string number_to_text(double value) {
  char buf[kNumberTextCapacity];
  return std::string(buf, write_number_text(value, buf));
}

std::optional<double> parse_number(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && is_blank(s[begin])) ++begin;
  while (end > begin && is_blank(s[end - 1])) --end;
  if (begin == end) return std::nullopt;

  bool negative = false;
  if (s[begin] == '+' || s[begin] == '-') {
    negative = s[begin] == '-';
    ++begin;
  }
  bool seen_point = false, seen_digit = false, nonzero_integer_digit = false;
  for (std::size_t i = begin; i < end; ++i) {
    char c = s[i];
    if (is_digit(c)) {
      seen_digit = true;
      if (!seen_point && c != '0') nonzero_integer_digit = true;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!seen_digit) return std::nullopt;

  double value = 0.0;
  auto res = std::from_chars(s.data() + begin, s.data() + end, value,
                             std::chars_format::fixed);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large for a double is no usable number; too small is zero.
    if (nonzero_integer_digit) return std::nullopt;
    value = 0.0;
  } else if (res.ec != std::errc() || res.ptr != s.data() + end) {
    return std::nullopt;
  }
  // + 0.0 turns "-0" into plain zero.
  return (negative ? -value : value) + 0.0;
}

double text_to_number(std::string_view s) { return parse_number(s).value_or(0.0); }

long long text_to_integer(std::string_view s) {
  double v = std::trunc(text_to_number(s));
  // 2^63 is exactly representable; anything at or beyond it is clamped.
  constexpr double kLimit = 9223372036854775808.0;
  if (v >= kLimit) return std::numeric_limits<long long>::max();
  if (v < -kLimit) return std::numeric_limits<long long>::min();
  return static_cast<long long>(v);
}

double round_decimal(double value, int places) {
  if (!std::isfinite(value) || value == 0.0) return value + 0.0;

  char digits[kRoundingDigits];
  int exponent = decimal_digits(value, kRoundingDigits, digits);
  // Digit k has the weight 10^(exponent - k); keep those of weight >= 10^-places.
  long long keep = static_cast<long long>(exponent) + places + 1;
  if (keep >= kRoundingDigits) return value;  // nothing beyond the decimal form
  if (keep < 0) return 0.0;

  std::int64_t mantissa = 0;
  for (int k = 0; k < keep; ++k) mantissa = mantissa * 10 + (digits[k] - '0');
  if (digits[keep] >= '5') ++mantissa;  // a half goes away from zero
  if (mantissa == 0) return 0.0;

  // mantissa * 10^-places, read back as the nearest double of that decimal.
  char buf[48];
  auto res = std::to_chars(buf, buf + 24, mantissa);  // at most 15 digits
  char* p = res.ptr;
  *p++ = 'e';
  res = std::to_chars(p, buf + sizeof buf, -static_cast<long long>(places));
  double result = 0.0;
  if (std::from_chars(buf, res.ptr, result, std::chars_format::scientific).ec != std::errc())
    return value;  // rounds beyond the range of a double: keep the value
  return value < 0 ? -result : result;
}

std::string format_fixed(double value, int places) {
  value = round_decimal(value, places);
  if (places < 0) places = 0;
  if (!std::isfinite(value)) value = 0.0;
  if (value == 0.0) value = 0.0;  // never "-0.00"
  // At most 309 integer digits, a sign and a point, then the decimals.
  constexpr int kStackPlaces = 32;
  if (places <= kStackPlaces) {
    char buf[320 + kStackPlaces];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, places);
    return std::string(buf, res.ptr);
  }
  std::string out(320 + static_cast<std::size_t>(places), '\0');
  auto res = std::to_chars(out.data(), out.data() + out.size(), value,
                           std::chars_format::fixed, places);
  out.resize(res.ptr - out.data());
  return out;
}

}  // namespace text
