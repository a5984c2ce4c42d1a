#include "platform/db/connection.h"

#include "platform/text/text.h"

#include <cmath>

namespace db {

// The column's type is kept with the null, while v_ stays unset; readers must therefore test null_
// before they touch it.
Value Value::null(Type column_type) {
  Value v;
  v.type_ = column_type;
  v.null_ = true;
  return v;
}

Value Value::of_text(std::string s) {
  Value v;
  v.type_ = Type::Text;
  v.null_ = false;
  v.v_ = std::move(s);
  return v;
}

Value Value::of_integer(long long i) {
  Value v;
  v.type_ = Type::Integer;
  v.null_ = false;
  v.v_ = i;
  return v;
}

Value Value::of_double(double d) {
  Value v;
  v.type_ = Type::Double;
  v.null_ = false;
  v.v_ = d;
  return v;
}

Value Value::of_bool(bool b) {
  Value v;
  v.type_ = Type::Boolean;
  v.null_ = false;
  v.v_ = b;
  return v;
}

// An invalid time becomes a null, so a DateTime made here that isn't null holds a valid time.
Value Value::of_datetime(const QDateTime& t) {
  if (!t.isValid()) return null(Type::DateTime);
  Value v;
  v.type_ = Type::DateTime;
  v.null_ = false;
  v.v_ = t;
  return v;
}

std::string Value::as_text() const {
  if (null_) return {};
  switch (type_) {
    case Type::Text:
      return std::get<std::string>(v_);
    case Type::Integer:
      return std::to_string(std::get<long long>(v_));
    case Type::Double:
      return text::number_to_text(std::get<double>(v_));
    case Type::Boolean:
      return std::get<bool>(v_) ? "真" : "假";
    case Type::DateTime:
      return text::format_date_text(std::get<QDateTime>(v_));
    case Type::Null:
      break;
  }
  return {};
}

double Value::as_number() const {
  if (null_) return 0;
  switch (type_) {
    case Type::Text:
      return text::text_to_number(std::get<std::string>(v_));
    case Type::Integer:
      return static_cast<double>(std::get<long long>(v_));
    case Type::Double:
      return std::get<double>(v_);
    case Type::Boolean:
      return std::get<bool>(v_) ? 1 : 0;
    case Type::DateTime:
    case Type::Null:
      break;
  }
  return 0;
}

long long Value::as_integer() const {
  if (null_) return 0;
  switch (type_) {
    case Type::Integer:
      return std::get<long long>(v_);
    case Type::Text:
      return text::text_to_integer(std::get<std::string>(v_));
    case Type::Double: {
      const double d = std::get<double>(v_);
      // Casting NaN, an infinity or a number outside the range of long long is undefined, so these
      // give 0. The limit lies a little below 2^63, about 9.22e18.
      if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
      return static_cast<long long>(std::trunc(d));
    }
    case Type::Boolean:
      return std::get<bool>(v_) ? 1 : 0;
    case Type::DateTime:
    case Type::Null:
      break;
  }
  return 0;
}

bool Value::as_bool() const {
  if (null_) return false;
  switch (type_) {
    case Type::Boolean:
      return std::get<bool>(v_);
    case Type::Integer:
      return std::get<long long>(v_) != 0;
    case Type::Double:
      return std::get<double>(v_) != 0;
    // Text is true unless it is empty, "0", 假 or "false" in any mix of case. The test is on the
    // text, not its number: "0.0" is true here, although the double 0.0 is false.
    case Type::Text: {
      const std::string& s = std::get<std::string>(v_);
      if (s.empty() || s == "0" || s == "假") return false;
      if (s.size() == 5) {
        std::string l = s;
        for (char& c : l)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (l == "false") return false;
      }
      return true;
    }
    case Type::DateTime:
      return true;
    case Type::Null:
      break;
  }
  return false;
}

namespace {

// 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM:SS' (also with "/" and without leading
// zeros, and with "T" between date and time).
QDateTime parse_date_text(const std::string& s) {
  int part[6] = {0, 0, 0, 0, 0, 0};
  std::size_t i = 0;
  const std::size_t n = s.size();
  // Each pass reads one number and the separator after it. "2024-3-5 8:7" fills five parts and
  // leaves the seconds at 0; "2024-3-5 8" is refused, as an hour needs minutes.
  for (int p = 0; p < 6; ++p) {
    int digits = 0;
    // At most four digits for the year and two for the others; a further digit then fails as a
    // separator, so "2024-003-5" is refused.
    while (i < n && s[i] >= '0' && s[i] <= '9' && digits < (p == 0 ? 4 : 2)) {
      part[p] = part[p] * 10 + (s[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0) return {};
    // A date alone ends here with the time parts still 0, which means midnight.
    if (p == 2 && i == n) break;
    if (p == 5) break;
    if (i >= n) {
      if (p == 4) break;  // no seconds
      return {};
    }
    const char sep = s[i];
    const bool ok = (p < 2 && (sep == '-' || sep == '/')) || (p == 2 && (sep == ' ' || sep == 'T')) ||
                    (p > 2 && sep == ':');
    if (!ok) return {};
    ++i;
  }
  // Anything left over, such as a fraction of a second, makes the whole text invalid.
  if (i != n) return {};
  const QDate d(part[0], part[1], part[2]);
  const QTime t(part[3], part[4], part[5]);
  if (!d.isValid() || !t.isValid()) return {};
  return QDateTime(d, t);
}

}  // namespace

QDateTime Value::as_datetime() const {
  if (null_) return {};
  if (type_ == Type::DateTime) return std::get<QDateTime>(v_);
  // Text is parsed on each call; numbers and booleans are not taken as dates.
  if (type_ == Type::Text) return parse_date_text(std::get<std::string>(v_));
  return {};
}

// Used by the connection to read a stored date.
QDateTime parse_stored_date(const std::string& s) { return parse_date_text(s); }

bool parse_stored_date(std::string_view s, QDate* day, QTime* time) {
  // The form the file stores, 'YYYY-MM-DD HH:MM:SS', read without a detour.
  auto digit = [&](std::size_t i) { return s[i] >= '0' && s[i] <= '9'; };
  auto number = [&](std::size_t i, std::size_t n) {
    int v = 0;
    for (std::size_t k = 0; k < n; ++k) v = v * 10 + (s[i + k] - '0');
    return v;
  };
  if (s.size() == 19 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' && s[16] == ':' && digit(0) &&
      digit(1) && digit(2) && digit(3) && digit(5) && digit(6) && digit(8) && digit(9) && digit(11) && digit(12) &&
      digit(14) && digit(15) && digit(17) && digit(18)) {
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const int h = number(11, 2), mi = number(14, 2), sec = number(17, 2);
    if (!QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, sec)) return false;
    *day = QDate(y, mo, d);
    *time = QTime(h, mi, sec);
    return true;
  }
  const QDateTime t = parse_date_text(std::string(s));
  if (!t.isValid()) return false;
  *day = t.date();
  *time = t.time();
  return true;
}

}  // namespace db
