// Date texts, the ticket number's date digits, the two small text routines of
// the scale frame readers, and the station's clock.
#include "platform/text/text.h"

#include <cstdio>

namespace text {
namespace {

// Set while a ScopedTestClock is alive. One GUI thread uses the clock.
std::optional<QDateTime>& fixed_clock() {
  // Returned by reference, so that ScopedTestClock can replace and restore the value that now()
  // reads.
  static std::optional<QDateTime> fixed;
  return fixed;
}

std::string date_part(const QDate& d) {
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%d-%d-%d", d.year(), d.month(), d.day());
  return std::string(buf, n);
}

}  // namespace

std::string format_date_text(const QDateTime& value) {
  if (!value.isValid()) return std::string();
  return format_date_text(value.date(), value.time());
}

std::string format_date_text(const QDate& d, const QTime& t) {
  if (!d.isValid()) return std::string();
  std::string out = std::to_string(d.year()) + "年" + std::to_string(d.month()) + "月" +
                    std::to_string(d.day()) + "日";
  // Midnight prints the date alone. Milliseconds are not looked at, so half a second past midnight
  // does too.
  if (t.hour() != 0 || t.minute() != 0 || t.second() != 0) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, " %d:%02d:%02d", t.hour(), t.minute(), t.second());
    out.append(buf, n);
  }
  return out;
}

std::string format_sql_date(const QDateTime& value) {
  return value.isValid() ? date_part(value.date()) : std::string();
}

std::string format_sql_date(const QDate& value) {
  return value.isValid() ? date_part(value) : std::string();
}

std::string format_sql_datetime(const QDateTime& value) {
  if (!value.isValid()) return std::string();
  const QTime t = value.time();
  char buf[32];
  // Nothing is padded and midnight is written out: 2024-03-05 08:07:09 gives "2024-3-5 8:7:9", and
  // midnight ends in " 0:0:0".
  int n = std::snprintf(buf, sizeof buf, " %d:%d:%d", t.hour(), t.minute(), t.second());
  return date_part(value.date()) + std::string(buf, n);
}

// Reverses bytes, not characters, so a multi-byte UTF-8 character does not survive it.
std::string reverse_text(std::string_view s) { return std::string(s.rbegin(), s.rend()); }

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 keeps the NUL in the set; without it the view would end before that
  // byte.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

int find_text_index(const std::vector<std::string>& array, std::string_view text) {
  // Positions count from 1, leaving 0 for not found; among duplicates the first wins.
  for (std::size_t i = 0; i < array.size(); ++i)
    if (array[i] == text) return static_cast<int>(i) + 1;
  return 0;
}

QDateTime now() {
  const auto& fixed = fixed_clock();
  return fixed ? fixed->toLocalTime() : QDateTime::currentDateTime();
}

QDate today() { return now().date(); }

void pin_local_time_zone() {
  // A TZ that is already set wins, even an empty one.
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
}

// Keeps the clock that was in force, so nested clocks unwind correctly when destroyed in reverse
// order.
ScopedTestClock::ScopedTestClock(const QDateTime& fixed) : previous_(fixed_clock()) {
  fixed_clock() = fixed;
}

ScopedTestClock::~ScopedTestClock() { fixed_clock() = previous_; }

// Leaves previous_ alone, so the destructor still restores the clock from before construction.
void ScopedTestClock::set(const QDateTime& fixed) { fixed_clock() = fixed; }

}  // namespace text
