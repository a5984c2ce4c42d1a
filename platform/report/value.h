// Field values of the report engine and the formats that turn them into the
// texts a report prints.
#pragma once

#include "platform/text/text.h"

#include <QDateTime>

#include <string>
#include <string_view>
#include <variant>

namespace report {

enum class ValueType { Null, Text, Integer, Double, Boolean, DateTime };

class Value {
 public:
  Value() = default;
  static Value text(std::string v);
  static Value integer(long long v);
  static Value number(double v);
  static Value boolean(bool v);
  static Value datetime(const QDateTime& v);
  // A local date and time of day: the same value as datetime(QDateTime(day,
  // time)), but the QDateTime is only made when asked for (as_datetime); its
  // texts come from the day and the time alone. NULL when either is invalid.
  static Value local_datetime(const QDate& day, const QTime& time);

  ValueType type() const { return type_; }
  bool is_null() const { return type_ == ValueType::Null; }

  // The value as text by the shared conversion rules: numbers in the general
  // number form, booleans "是"/"否", dates as the date text, NULL "".
  std::string as_text() const;
  // A text is read as a number (0 when it is not one); true is 1.
  double as_number() const;
  bool as_bool() const;
  // A date text ("2024-03-05" or "2024-03-05 08:07:09") is read as a date.
  QDateTime as_datetime() const;

  // The value as it was made: the text of a Text value, the number of an
  // Integer or Double one ("" / 0 for any other type).
  std::string_view text_view() const;
  long long integer_value() const;
  double double_value() const;
  // The day and time of a local date value (made by local_datetime, or by
  // datetime from a local time), without making a QDateTime; false for any
  // other value.
  bool local_parts(QDate* day, QTime* time) const;

 private:
  struct LocalMoment {
    QDate day;
    QTime time;
  };

  ValueType type_ = ValueType::Null;
  std::variant<std::monostate, std::string, long long, double, bool, QDateTime, LocalMoment> v_;
};

// Formats a value for printing. The format's meaning follows the value:
// - numbers: a pattern of "0" (digit always shown), "#" (digit when needed),
//   "," (thousands grouping) and "." with any literal text before or after,
//   e.g. "0.00", "#,##0.00", "0.##", "￥#,##0.00元"; "" gives the general
//   number form;
// - dates: "%d" placeholders filled in the order year, month, day, hour,
//   minute, second ("%d年%d月%d日"; "%02d" pads to two digits), or a Qt date
//   pattern without "%" ("yyyy-MM-dd"); "" gives the date text;
// - booleans: "yes|no" ("是|否", "√|"); "" gives "是"/"否";
// - texts that read as a number (or as a date) take a number (date) format;
//   any other text prints as it is.
std::string format_value(const Value& value, std::string_view format);

// The number pattern alone (see above); an empty pattern gives the general
// number form.
std::string format_number(double value, std::string_view pattern);

// Names match without ASCII case, the way the data file matches them.
using text::same_name;

}  // namespace report
