/*
 * Gives a connection its SQL date functions and its rounding. The date functions turn the leading
 * date of a text into a day number, calculate with whole days and, for a day start, turn the
 * number back into text; the time of day plays no part. register_station_functions ties the
 * callbacks to their SQL names.
 */
#include "platform/db/functions.h"

#include "platform/text/text.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace db {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long days_from_civil(int y, int m, int d) {
  // The year is counted from March, so a leap day falls at its end: January and February belong to
  // the year before.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
  // negative years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 * months + 2) / 5 gives the days before a month counted from March: April 31, May 61.
  const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the distance from 0000-03-01 to 1970-01-01, which makes the latter day 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The day of a date text: "YYYY-MM-DD[ ...]" as stored, also with "/" and
// without leading zeros.
bool day_number(sqlite3_value* v, long long* day) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
  const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
  const int n = sqlite3_value_bytes(v);
  int i = 0;
  int parts[3] = {0, 0, 0};
  for (int p = 0; p < 3; ++p) {
    int digits = 0;
    // The digit limit also ends the run, so a fifth digit in the year fails the separator test
    // below. "2024-1-5" reads as 2024, 1, 5.
    while (i < n && s[i] >= '0' && s[i] <= '9' && digits < (p == 0 ? 4 : 2)) {
      parts[p] = parts[p] * 10 + (s[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0) return false;
    if (p < 2) {
      if (i >= n || (s[i] != '-' && s[i] != '/')) return false;
      ++i;
    }
  }
  if (i < n && s[i] != ' ' && s[i] != 'T') return false;
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31) return false;
  *day = days_from_civil(parts[0], parts[1], parts[2]);
  return true;
}

void fn_now(sqlite3_context* ctx, int, sqlite3_value**) {
  const std::string t = text::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
  // SQLITE_TRANSIENT has SQLite copy the text, since t is gone when the function returns.
  sqlite3_result_text(ctx, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

void fn_datediff(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const unsigned char* interval = sqlite3_value_text(argv[0]);
  if (!interval || !((interval[0] == 'd' || interval[0] == 'D') && interval[1] == 0)) {
    sqlite3_result_error(ctx, "datediff: only the interval 'd' is supported", -1);
    return;
  }
  // NULL must be caught before day_number, which refuses anything but text and would turn it into
  // an error.
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  long long a, b;
  if (!day_number(argv[1], &a) || !day_number(argv[2], &b)) {
    sqlite3_result_error(ctx, "datediff: not a date", -1);
    return;
  }
  // From '2024-02-28 23:59:00' to '2024-03-01 00:01:00' is 2, although little more than 24 hours
  // lie between.
  sqlite3_result_int64(ctx, b - a);
}

// The civil date of a day number (inverse of days_from_civil).
void civil_from_days(long long z, int* y, int* m, int* d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing. For the last day of an era, 146096, this gives year
  // 399, where plain division by 365 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long year = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(year + (*m <= 2));
}

void fn_day_start(sqlite3_context* ctx, int, sqlite3_value** argv) {
  long long day;
  if (!day_number(argv[0], &day) || sqlite3_value_numeric_type(argv[1]) != SQLITE_INTEGER) {
    sqlite3_result_null(ctx);
    return;
  }
  int y, m, d;
  // '2024-02-28 15:30:00' with 2 gives '2024-03-01 00:00:00'; the day number carries over month
  // and year ends.
  civil_from_days(day + sqlite3_value_int64(argv[1]), &y, &m, &d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d 00:00:00", y, m, d);
  sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
}

void fn_round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
      sqlite3_result_null(ctx);
      return;
    }
  // The numeric type is taken after SQLite tries to convert text, so '2.5' is accepted and 'abc'
  // is not.
  const int t = sqlite3_value_numeric_type(argv[0]);
  if (t != SQLITE_INTEGER && t != SQLITE_FLOAT) {
    sqlite3_result_error(ctx, "round: not a number", -1);
    return;
  }
  int places = 0;
  if (argc == 2) {
    const int pt = sqlite3_value_numeric_type(argv[1]);
    if (pt != SQLITE_INTEGER && pt != SQLITE_FLOAT) {
      sqlite3_result_error(ctx, "round: the places are not a number", -1);
      return;
    }
    const double p = sqlite3_value_double(argv[1]);
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. 2.9 becomes 2 and 1e10 becomes 30.
    places = static_cast<int>(std::trunc(std::fmax(-30.0, std::fmin(30.0, p))));
  }
  sqlite3_result_double(ctx, text::round_decimal(sqlite3_value_double(argv[0]), places));
}

}  // namespace

bool register_station_functions(sqlite3* db) {
  // now is registered without the deterministic flag, because its result changes with the clock.
  // The two round entries take the place of SQLite's built-in ones on this connection.
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  return sqlite3_create_function_v2(db, "now", 0, SQLITE_UTF8, nullptr, fn_now, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function_v2(db, "datediff", 3, det, nullptr, fn_datediff, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function_v2(db, "station_day_start", 2, det, nullptr, fn_day_start, nullptr, nullptr,
                                    nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, "round", 1, det, nullptr, fn_round, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function_v2(db, "round", 2, det, nullptr, fn_round, nullptr, nullptr, nullptr) ==
             SQLITE_OK;
}

}  // namespace db
