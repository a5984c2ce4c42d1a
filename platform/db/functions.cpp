#include "platform/db/functions.h"

#include "platform/text/text.h"

#include <sqlite3.h>

#include <cmath>
#include <string>

namespace db {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long days_from_civil(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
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
  sqlite3_result_text(ctx, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

void fn_datediff(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const unsigned char* interval = sqlite3_value_text(argv[0]);
  if (!interval || !((interval[0] == 'd' || interval[0] == 'D') && interval[1] == 0)) {
    sqlite3_result_error(ctx, "datediff: only the interval 'd' is supported", -1);
    return;
  }
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  long long a, b;
  if (!day_number(argv[1], &a) || !day_number(argv[2], &b)) {
    sqlite3_result_error(ctx, "datediff: not a date", -1);
    return;
  }
  sqlite3_result_int64(ctx, b - a);
}

void fn_round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
      sqlite3_result_null(ctx);
      return;
    }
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
    places = static_cast<int>(std::trunc(std::fmax(-30.0, std::fmin(30.0, p))));
  }
  sqlite3_result_double(ctx, text::round_decimal(sqlite3_value_double(argv[0]), places));
}

}  // namespace

bool register_station_functions(sqlite3* db) {
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  return sqlite3_create_function_v2(db, "now", 0, SQLITE_UTF8, nullptr, fn_now, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function_v2(db, "datediff", 3, det, nullptr, fn_datediff, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function_v2(db, "round", 1, det, nullptr, fn_round, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function_v2(db, "round", 2, det, nullptr, fn_round, nullptr, nullptr, nullptr) ==
             SQLITE_OK;
}

}  // namespace db
