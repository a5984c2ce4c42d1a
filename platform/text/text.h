// Text routines shared by every window: GBK at the file boundaries, the
// system's number <-> text conversions, decimal rounding and date texts.
//
// Inside the program every text is UTF-8 (std::string). GBK (code page 936)
// appears only where a file or a length rule needs it: INI files and the byte
// counts of entry limits and pop-up widths; the card reader's wz.txt is read
// as GB18030, GBK's superset.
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

// UTF-8 -> GBK (glibc's GBK, which is code page 936: "€" is the one byte
// 0x80). A character GBK cannot encode (emoji, Hangul, "©", "™" ...) becomes
// "??" (two bytes, so the byte count matches gbk_length); a byte that does not
// belong to well-formed UTF-8 (also overlong forms and surrogates) becomes one
// "?".
std::string utf8_to_gbk(std::string_view utf8);

// GBK -> UTF-8. A byte sequence that is not valid GBK is replaced by U+FFFD
// and skipped (one byte at a time); conversion never fails.
std::string gbk_to_utf8(std::string_view gbk);

// GB18030 -> UTF-8, strictly: nullopt when the bytes are not well-formed
// GB18030 (a byte or sequence it does not define, a character cut off at the
// end). GB18030 holds GBK (but for GBK's one-byte euro 0x80) and its
// four-byte forms reach every Unicode character, so files from devices that
// write rare name characters read whole.
std::optional<std::string> gb18030_to_utf8(std::string_view gb18030);

// The length in GBK bytes of a UTF-8 text: ASCII and "€" 1, every other
// character 2 (also a character GBK cannot encode), a stray byte 1. Always
// utf8_to_gbk(utf8).size(), without converting.
std::size_t gbk_length(std::string_view utf8);

// The longest prefix of a UTF-8 text whose GBK length is at most max_bytes,
// never splitting a character (a stray byte counts as one unit of 1).
std::string gbk_prefix(std::string_view utf8, std::size_t max_bytes);

// The last `count` characters of a UTF-8 text, never splitting one (the
// whole text when it has fewer).
std::string_view last_characters(std::string_view utf8, std::size_t count);

// Names (tables, columns, INI sections and keys, report fields) compare
// without ASCII case, as Jet and the Windows profile functions did. Chinese
// has no case, and every byte of a non-ASCII UTF-8 character is above 0x7F,
// so only ASCII letters fold and no false match is possible.
inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// ---- numbers ---------------------------------------------------------------

// The general number form: at most 13 significant digits, never an exponent
// (0.00001 gives "0.00001", 1e13 "10000000000000"), trailing zeros and a
// trailing point dropped ("%g" style), always "." as the point. -0 gives "0";
// NaN and infinities give "0" (they never reach a stored value).
std::string number_to_text(double value);

// number_to_text without allocating: writes the text into out, which has room
// for kNumberTextCapacity bytes, and gives its length (no terminating NUL).
inline constexpr std::size_t kNumberTextCapacity = 352;
std::size_t write_number_text(double value, char* out);

// A text "read as a number": blanks (space, tab, CR, LF, VT, FF) around it
// are ignored; then an optional sign, digits with at most one point, at least
// one digit: "2." is 2, ".5" and "+.5" are 0.5. Anything else gives nullopt:
// also a numeric prefix such as "12abc", "1.2.3", "", "-", ".", "1e3", "1,5",
// "- 5", and a number too large for a double; one too small for it is 0.
// "-0" gives 0. Locale-independent and allocation-free.
std::optional<double> parse_number(std::string_view s);

// parse_number, with 0 for a text that is not a number.
double text_to_number(std::string_view s);

// Integer value of a text as the INI and settings code reads it: the number
// of parse_number cut toward zero ("2.9" gives 2), held to the range of long
// long; a text that is not a number gives 0.
long long text_to_integer(std::string_view s);

// Rounds to `places` decimals, half away from zero, on the decimal form of
// the value (its 15 significant digits), so 2.675 gives 2.68, 1.005 1.01,
// 0.125 0.13, -2.5 -3; the result is the double nearest to the rounded
// decimal. Negative places round to tens, hundreds ... A value whose 15 digits
// end before `places` is returned as it is; a zero result is never -0; NaN
// and infinities pass through.
double round_decimal(double value, int places);

// Fixed decimals, as "%1.2f" writes them, after round_decimal: the form of
// money and of the outbound prices. Never "-0.00"; negative places write no
// decimals. Always "." as the point.
std::string format_fixed(double value, int places);

// ---- dates -----------------------------------------------------------------

// "%d年%d月%d日", followed by " H:MM:SS" only when the time is not midnight
// (hour without a leading zero; milliseconds ignored): "2024年3月5日",
// "2024年3月5日 8:07:09". An invalid value gives "".
std::string format_date_text(const QDateTime& value);
// The same for a day and a time of day (an invalid day gives "").
std::string format_date_text(const QDate& day, const QTime& time);

// year-month-day, plain numbers: 2024-3-5 (for "#...#" date literals). The
// time is ignored; an invalid value gives "".
std::string format_sql_date(const QDateTime& value);
std::string format_sql_date(const QDate& value);

// format_sql_date + " " + hour:minute:second, plain numbers: 2024-3-5 8:7:9,
// midnight 2024-3-5 0:0:0. An invalid value gives "".
std::string format_sql_datetime(const QDateTime& value);

// The bytes of the text in reverse order.
std::string reverse_text(std::string_view s);

// A name that stays inside the folder it is joined to: not empty, not "."
// or "..", and without "/", "\" or NUL. Template and file names read from
// the data file or a settings file must be such names before a program
// joins them to one of its folders.
bool is_plain_file_name(std::string_view name);

// The program's own temporary files, the one rule for their names. A file
// written in one step (the data file's copies, the compaction, an INI file)
// is first made beside its target as
//   "." + base name + ".station-" + tag + "~" + six letters or digits
// (tag: lower-case ASCII letters), e.g. ".sgdat.dat.station-compact~Ab3dE9";
// SQLite adds "-journal" to one it opens as a database. Nothing else names a
// file so, and only such names are swept away at start.
//
// The mkstemp template for a temporary beside `base_name`: the rule's name
// with "XXXXXX" for the six characters.
std::string temporary_file_template(std::string_view base_name, std::string_view tag);
// True for a name made by that rule (with or without "-journal").
bool is_temporary_file_name(std::string_view name);

// 1-based position of the first element equal to text byte for byte, 0 when
// none.
int find_text_index(const std::vector<std::string>& array, std::string_view text);

// ---- clock -----------------------------------------------------------------

// The station's clock: local time, QDateTime::currentDateTime() unless a
// ScopedTestClock is alive; a fixed value is given in local time (a UTC value
// is converted). Meant for the GUI thread.
QDateTime now();
QDate today();

// Names the system's time zone in TZ (":/etc/localtime", the zone the C
// library takes when TZ is unset) when TZ is unset. Unset, the C library
// checks the zone file for changes at every local-time conversion, a file
// system call for each date read from the data file; named, it reads the
// file once. A TZ that is set (also empty) stays. Call once at program
// start, before other threads run.
void pin_local_time_zone();

// Fixes the clock while alive; the destructor restores the clock that was in
// force before (an outer test clock, or the real one).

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

// The stored form of a password: a salted yescrypt hash from libxcrypt
// ("$y$j9T$<salt>$<hash>", 73 characters with the default cost, about 30 ms),
// which no plain password of up to 10 characters can be mistaken for.
// Throws std::invalid_argument for a password holding NUL or longer than 512
// bytes (crypt would cut it), std::runtime_error when the system gives no
// random salt.
std::string make_stored_password(std::string_view password);

// True when `stored` is a stored form and `typed` hashes to it, or when
// `stored` is an older file's plain password equal to `typed` byte for byte
// (an empty plain value matches only an empty typed text). The comparison
// takes no less time where the texts differ early. A damaged stored form
// matches nothing.
bool stored_password_matches(std::string_view typed, std::string_view stored);

// Whether a stored value is in the hashed form: "$y$", at least 20
// characters, only crypt's characters (./0-9A-Za-z and four "$").
bool is_hashed_password(std::string_view stored);

}  // namespace text
