// Text routines shared by every window: GBK at the file boundaries, the
// system's number <-> text conversions, decimal rounding and date texts.
//
// Inside the program every text is UTF-8 (std::string). GBK (code page 936)
// appears only where a file or a length rule needs it: INI files, the card
// reader's wz.txt, and the byte counts of entry limits and pop-up widths.
#pragma once

#include <QDate>
#include <QDateTime>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// ---- GBK -------------------------------------------------------------------

// UTF-8 -> GBK. A character GBK cannot encode becomes "??" (two bytes, so the
// byte count matches gbk_length); an invalid UTF-8 byte becomes one "?".
std::string utf8_to_gbk(std::string_view utf8);

// GBK -> UTF-8. A byte sequence that is not valid GBK is replaced by U+FFFD
// and skipped (one byte at a time); conversion never fails.
std::string gbk_to_utf8(std::string_view gbk);

// The length in GBK bytes of a UTF-8 text: ASCII 1, every other character 2
// (also a character GBK cannot encode).
std::size_t gbk_length(std::string_view utf8);

// The longest prefix of a UTF-8 text whose GBK length is at most max_bytes,
// never splitting a character.
std::string gbk_prefix(std::string_view utf8, std::size_t max_bytes);

// ---- numbers ---------------------------------------------------------------

// The general number form: at most 13 significant digits, never an exponent,
// trailing zeros and a trailing point dropped ("%g" style). -0 gives "0";
// NaN and infinities give "0" (they never reach a stored value).
std::string number_to_text(double value);

// A text "read as a number": blanks around it are ignored; then an optional
// sign, digits with at most one point, at least one digit. Anything else
// (also a numeric prefix such as "12abc", "1.2.3", "", "1e3") gives nullopt.
std::optional<double> parse_number(std::string_view s);

// parse_number, with 0 for a text that is not a number.
double text_to_number(std::string_view s);

// Integer value of a text as the INI and settings code reads it: the number
// of parse_number cut toward zero; a text that is not a number gives 0.
long long text_to_integer(std::string_view s);

// Rounds to `places` decimals, half away from zero, on the decimal form of
// the value (its 15 significant digits), so 2.675 gives 2.68 and 0.125 0.13.
// Negative places round to tens, hundreds ...
double round_decimal(double value, int places);

// Fixed decimals, as "%1.2f" writes them, after round_decimal: the form of
// money and of the outbound prices.
std::string format_fixed(double value, int places);

// ---- dates -----------------------------------------------------------------

// "%d年%d月%d日", followed by " H:MM:SS" only when the time is not midnight.
std::string format_date_text(const QDateTime& value);

// year-month-day, plain numbers: 2024-3-5 (for "#...#" date literals).
std::string format_sql_date(const QDateTime& value);
std::string format_sql_date(const QDate& value);

// format_sql_date + " " + hour:minute:second, plain numbers: 2024-3-5 8:7:9.
std::string format_sql_datetime(const QDateTime& value);

// The current local date as year, two-digit month, day without leading zero:
// 2024035 for 5 March 2024, 20240315 for 15 March 2024.
std::string ticket_number_date_prefix();
std::string ticket_number_date_prefix(const QDate& local_date);

// The bytes of the text in reverse order.
std::string reverse_text(std::string_view s);

// 1-based position of the first element equal to text byte for byte, 0 when
// none.
int find_text_index(const std::vector<std::string>& array, std::string_view text);

// ---- clock -----------------------------------------------------------------

// The station's clock: local time. Tests fix it with ScopedTestClock.
QDateTime now();
QDate today();

class ScopedTestClock {
 public:
  explicit ScopedTestClock(const QDateTime& fixed);
  ~ScopedTestClock();
  void set(const QDateTime& fixed);
  ScopedTestClock(const ScopedTestClock&) = delete;
  ScopedTestClock& operator=(const ScopedTestClock&) = delete;

 private:
  std::optional<QDateTime> previous_;
};

// ---- stored passwords --------------------------------------------------------

// The stored form of a password: a salted yescrypt hash ("$y$..."), which no
// plain password of up to 10 characters can be mistaken for.
std::string make_stored_password(std::string_view password);

// True when `stored` is a stored form and `typed` hashes to it, or when
// `stored` is an older file's plain password equal to `typed`.
bool stored_password_matches(std::string_view typed, std::string_view stored);

// Whether a stored value is in the hashed form.
bool is_hashed_password(std::string_view stored);

}  // namespace text
