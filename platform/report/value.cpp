/*
 * Holds one report value as a type tag plus a variant, converts it to text, number, truth or date,
 * and prints it under a format. The factories set tag and variant together and the readers pick
 * their std::get by the tag, so a mismatch would throw std::bad_variant_access. A date is held
 * either as a QDateTime or as a plain local day and time, so date code has to handle both.
 * format_value is the entry for printing: it branches on the tag and hands over to the boolean,
 * date or number formatter, first trying to read a text as a number or a date.
 */
#include "platform/report/value.h"

#include "platform/text/text.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <cstdio>

namespace report {

Value Value::text(std::string v) {
  Value out;
  out.type_ = ValueType::Text;
  out.v_ = std::move(v);
  return out;
}

Value Value::integer(long long v) {
  Value out;
  out.type_ = ValueType::Integer;
  out.v_ = v;
  return out;
}

Value Value::number(double v) {
  Value out;
  out.type_ = ValueType::Double;
  out.v_ = v;
  return out;
}

Value Value::boolean(bool v) {
  Value out;
  out.type_ = ValueType::Boolean;
  out.v_ = v;
  return out;
}

Value Value::datetime(const QDateTime& v) {
  Value out;
  // An invalid date leaves the default Null, so a DateTime value made here holds a valid moment.
  if (!v.isValid()) return out;
  out.type_ = ValueType::DateTime;
  out.v_ = v;
  return out;
}

Value Value::local_datetime(const QDate& day, const QTime& time) {
  Value out;
  if (!day.isValid() || !time.isValid()) return out;
  out.type_ = ValueType::DateTime;
  out.v_ = LocalMoment{day, time};
  return out;
}

// The outputs stay untouched when this returns false. A QDateTime held in UTC or another zone is
// refused, because its own day and time need not be the local ones.
bool Value::local_parts(QDate* day, QTime* time) const {
  if (const auto* m = std::get_if<LocalMoment>(&v_)) {
    *day = m->day;
    *time = m->time;
    return true;
  }
  if (const auto* t = std::get_if<QDateTime>(&v_); t && t->timeSpec() == Qt::LocalTime) {
    *day = t->date();
    *time = t->time();
    return true;
  }
  return false;
}

namespace {

// "2024-03-05", "2024-3-5 8:07:09", "2024/03/05 08:07" ...
QDateTime parse_date_text(std::string_view s) {
  static const QRegularExpression re(QStringLiteral(
      R"(^\s*(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
  const auto m = re.match(QString::fromUtf8(s.data(), static_cast<int>(s.size())));
  if (!m.hasMatch()) return {};
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // Groups that took no part in the match capture an empty string, which toInt reads as 0: a date
  // alone means midnight, and "8:07" has 0 seconds. Impossible dates such as 2024-02-30 fail the
  // validity check below.
  const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!d.isValid() || !t.isValid()) return {};
  return QDateTime(d, t);
}

std::string bool_text(bool v, std::string_view format) {
  if (format.empty()) return v ? "是" : "否";
  // Only the first bar splits, so "a|b|c" prints "b|c" for false. Without a bar the format is the
  // text for true, and false prints nothing.
  const auto bar = format.find('|');
  if (bar == std::string_view::npos) return v ? std::string(format) : std::string();
  return std::string(v ? format.substr(0, bar) : format.substr(bar + 1));
}

// "%d" placeholders in the order year, month, day, hour, minute, second;
// "%02d" (any width, optional 0 flag) pads; "%%" is a percent sign. Nothing
// of the format reaches printf.
std::string date_printf(const QDate& day, const QTime& time, std::string_view format) {
  const int parts[] = {day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()};
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // For "%02d" the 0 sets the flag and the 2 becomes the width, so month 3 prints as "03"; "%2d"
    // gives " 3".
    std::size_t j = i + 1;
    bool zero = false;
    if (j < format.size() && format[j] == '0') {
      zero = true;
      ++j;
    }
    int width = 0;
    // No digit is added once the width has reached 10, which keeps it at 99 or less and so bounds
    // the padding.
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 10) {
      width = width * 10 + (format[j] - '0');
      ++j;
    }
    if (j < format.size() && format[j] == 'd') {
      // A seventh or later placeholder prints 0 instead of reading past the array.
      const int v = next < 6 ? parts[next] : 0;
      ++next;
      std::string digits = std::to_string(v);
      while (static_cast<int>(digits.size()) < width) digits.insert(0, 1, zero ? '0' : ' ');
      out += digits;
      i = j;
    } else {
      out += '%';  // not a placeholder: keep the text as written
    }
  }
  return out;
}

std::string date_text(const QDateTime& dt, std::string_view format) {
  if (format.empty()) return text::format_date_text(dt);
  if (format.find('%') != std::string_view::npos) return date_printf(dt.date(), dt.time(), format);
  return dt.toString(QString::fromUtf8(format.data(), static_cast<int>(format.size()))).toStdString();
}

// A local day and time without making its QDateTime, but for a Qt pattern
// that shows the time zone.
std::string date_text(const QDate& day, const QTime& time, std::string_view format) {
  if (format.empty()) return text::format_date_text(day, time);
  if (format.find('%') != std::string_view::npos) return date_printf(day, time, format);
  const QString pattern = QString::fromUtf8(format.data(), static_cast<int>(format.size()));
  // Qt replaces "t" with the time zone, so such a pattern needs a real local QDateTime.
  if (pattern.contains(QLatin1Char('t'))) return QDateTime(day, time).toString(pattern).toStdString();
  // UTC has no daylight saving gaps, so the day and time print exactly as held; a local QDateTime
  // in a skipped hour could be shifted.
  return QDateTime(day, time, QTimeZone::utc()).toString(pattern).toStdString();
}

bool is_pattern_char(char c) { return c == '0' || c == '#' || c == ',' || c == '.'; }

}  // namespace

std::string Value::as_text() const {
  switch (type_) {
    case ValueType::Null:
      return {};
    case ValueType::Text:
      return std::get<std::string>(v_);
    case ValueType::Integer:
      return std::to_string(std::get<long long>(v_));
    case ValueType::Double:
      return text::number_to_text(std::get<double>(v_));
    case ValueType::Boolean:
      return std::get<bool>(v_) ? "是" : "否";
    case ValueType::DateTime:
      if (const auto* m = std::get_if<LocalMoment>(&v_)) return text::format_date_text(m->day, m->time);
      return text::format_date_text(std::get<QDateTime>(v_));
  }
  return {};
}

double Value::as_number() const {
  switch (type_) {
    case ValueType::Text:
      return text::text_to_number(std::get<std::string>(v_));
    case ValueType::Integer:
      return static_cast<double>(std::get<long long>(v_));
    case ValueType::Double:
      return std::isfinite(std::get<double>(v_)) ? std::get<double>(v_) : 0.0;
    case ValueType::Boolean:
      return std::get<bool>(v_) ? 1.0 : 0.0;
    default:
      return 0.0;
  }
}

bool Value::as_bool() const {
  switch (type_) {
    case ValueType::Text: {
      const auto& s = std::get<std::string>(v_);
      // Any other text is true, including "0.0" and a single space.
      return !s.empty() && s != "0" && s != "否" && s != "假" && !same_name(s, "false");
    }
    case ValueType::Integer:
    case ValueType::Double:
    case ValueType::Boolean:
      // Going through as_number makes NaN and infinity false, since it reads them as 0.
      return as_number() != 0.0;
    default:
      return false;
  }
}

QDateTime Value::as_datetime() const {
  if (type_ == ValueType::DateTime) {
    if (const auto* m = std::get_if<LocalMoment>(&v_)) return QDateTime(m->day, m->time);
    return std::get<QDateTime>(v_);
  }
  if (type_ == ValueType::Text) return parse_date_text(std::get<std::string>(v_));
  return {};
}

std::string_view Value::text_view() const {
  return type_ == ValueType::Text ? std::string_view(std::get<std::string>(v_)) : std::string_view();
}

long long Value::integer_value() const { return type_ == ValueType::Integer ? std::get<long long>(v_) : 0; }

// Unlike as_number, this hands NaN and infinity on unchanged.
double Value::double_value() const { return type_ == ValueType::Double ? std::get<double>(v_) : 0.0; }

std::string format_number(double value, std::string_view pattern) {
  if (!std::isfinite(value)) value = 0.0;
  std::size_t begin = 0;
  while (begin < pattern.size() && !is_pattern_char(pattern[begin])) ++begin;
  // Only the first run of pattern characters is the number pattern. Whatever follows it is literal
  // suffix, even a later 0 or #.
  std::size_t end = begin;
  while (end < pattern.size() && is_pattern_char(pattern[end])) ++end;
  const std::string_view numeric = pattern.substr(begin, end - begin);
  // A run without 0 or # has no place for a digit; the general form is returned without the text
  // around the run.
  if (numeric.find_first_of("0#") == std::string_view::npos) return text::number_to_text(value);
  const std::string_view prefix = pattern.substr(0, begin);
  const std::string_view suffix = pattern.substr(end);

  const auto point = numeric.find('.');
  const std::string_view int_part = numeric.substr(0, point);
  const std::string_view dec_part =
      point == std::string_view::npos ? std::string_view() : numeric.substr(point + 1);
  const bool grouping = int_part.find(',') != std::string_view::npos;
  int min_int = 0, required_dec = 0, max_dec = 0;
  // Commas and # do not raise the minimum: "#,##0" gives min_int 1, while "00.0#" gives min_int 2,
  // required_dec 1 and max_dec 2.
  for (char c : int_part) min_int += c == '0';
  for (char c : dec_part) {
    if (c == '0') {
      ++required_dec;
      ++max_dec;
    } else if (c == '#') {
      ++max_dec;
    }
  }

  // The sign test below uses the rounded value, so -0.004 under "0.00" prints "0.00" without a
  // minus.
  const double rounded = text::round_decimal(value, max_dec);
  std::string digits = text::format_fixed(std::fabs(rounded), max_dec);
  std::string int_digits = digits, dec_digits;
  if (const auto p = digits.find('.'); p != std::string::npos) {
    int_digits = digits.substr(0, p);
    dec_digits = digits.substr(p + 1);
  }
  // Drops only zeros that a # allowed: under "0.0#", 2.5 becomes "2.50" and then "2.5", while 2
  // keeps one zero as "2.0".
  while (static_cast<int>(dec_digits.size()) > required_dec && dec_digits.back() == '0')
    dec_digits.pop_back();
  // A pattern without a 0 before the point hides a zero integer part: "#.##" prints 0.5 as ".5".
  if (int_digits == "0" && min_int == 0) int_digits.clear();
  while (static_cast<int>(int_digits.size()) < min_int) int_digits.insert(0, 1, '0');
  if (grouping) {
    // Works from the right so that the positions still to come do not move: "1234567" gets a comma
    // at 4, then at 1, giving "1,234,567".
    for (int i = static_cast<int>(int_digits.size()) - 3; i > 0; i -= 3)
      int_digits.insert(static_cast<std::size_t>(i), 1, ',');
  }

  std::string out;
  // The minus goes before the prefix: -5 under "￥0.00" prints "-￥5.00".
  if (rounded < 0) out += '-';
  out += prefix;
  out += int_digits;
  if (!dec_digits.empty()) {
    out += '.';
    out += dec_digits;
  }
  out += suffix;
  return out;
}

std::string format_value(const Value& value, std::string_view format) {
  switch (value.type()) {
    case ValueType::Null:
      return {};
    case ValueType::Boolean:
      return bool_text(value.as_bool(), format);
    case ValueType::DateTime: {
      QDate day;
      QTime time;
      if (value.local_parts(&day, &time)) return date_text(day, time, format);
      return date_text(value.as_datetime(), format);
    }
    case ValueType::Integer:
    case ValueType::Double:
      // Without a format an integer prints its own digits; with one it passes through double,
      // which is exact for integers up to 2^53.
      if (format.empty()) return value.as_text();
      return format_number(value.as_number(), format);
    case ValueType::Text: {
      if (format.empty()) return value.as_text();
      const std::string s = value.as_text();
      // The number reading comes first, so a text that parse_number accepts is never tried as a
      // date.
      if (const auto n = text::parse_number(s)) return format_number(*n, format);
      if (const QDateTime dt = parse_date_text(s); dt.isValid()) return date_text(dt, format);
      return s;
    }
  }
  return {};
}


}  // namespace report
