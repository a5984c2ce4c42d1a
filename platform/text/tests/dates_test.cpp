/*
 * Checks the date texts, the replaceable clock, byte reversal, list lookup, the file name rules
 * and the pinning of the time zone. Most tests walk a table of inputs and expected results and
 * name the failing row in the message. Two of them change state that outlives a statement: the
 * clock, held by scoped objects, and the TZ variable, held by a guard that puts it back.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// The defaults make a bare date midnight, the very case in which the display text drops the time.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

struct DateTextCase {
  QDateTime value;
  const char* text;
};

// One second past midnight is enough to bring the time in. The hour stands without a leading zero,
// minutes and seconds have two digits, and an invalid value gives empty text.
TEST(FormatDateText, TimeOnlyWhenNotMidnight) {
  const std::vector<DateTextCase> cases = {
      {at(2024, 3, 5), "2024年3月5日"},
      {at(2024, 3, 5, 8, 7, 9), "2024年3月5日 8:07:09"},
      {at(2023, 12, 28, 23, 59, 59), "2023年12月28日 23:59:59"},
      {at(2024, 1, 1, 0, 0, 1), "2024年1月1日 0:00:01"},
      {at(2024, 1, 1, 0, 1, 0), "2024年1月1日 0:01:00"},
      {at(2024, 1, 1, 12, 0, 0), "2024年1月1日 12:00:00"},
      {at(2024, 1, 1, 0, 0, 0, 500), "2024年1月1日"},  // milliseconds are not shown
      {QDateTime(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::format_date_text(c.value), c.text) << c.text;
}

struct SqlCase {
  QDateTime value;
  const char* date;
  const char* datetime;
};

// Unlike the display text, midnight is written out here as 0:0:0, and minutes and seconds are not
// padded either.
TEST(FormatSqlDate, PlainNumbersWithoutLeadingZeros) {
  const std::vector<SqlCase> cases = {
      {at(2024, 3, 5), "2024-3-5", "2024-3-5 0:0:0"},
      {at(2024, 3, 5, 8, 7, 9), "2024-3-5", "2024-3-5 8:7:9"},
      {at(2023, 12, 28, 23, 59, 59), "2023-12-28", "2023-12-28 23:59:59"},
      {at(2024, 1, 1), "2024-1-1", "2024-1-1 0:0:0"},
      {at(2024, 10, 10, 10, 10, 10), "2024-10-10", "2024-10-10 10:10:10"},
      {QDateTime(), "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::format_sql_date(c.value), c.date);
    EXPECT_EQ(text::format_sql_datetime(c.value), c.datetime);
  }
  // A bare QDate follows the same rule, down to the empty text for an invalid one.
  EXPECT_EQ(text::format_sql_date(QDate(2024, 1, 1)), "2024-1-1");
  EXPECT_EQ(text::format_sql_date(QDate(2023, 12, 28)), "2023-12-28");
  EXPECT_EQ(text::format_sql_date(QDate()), "");
}

TEST(Clock, TestClockFixesNowAndRestoresWhatWasBefore) {
  const QDateTime before = QDateTime::currentDateTime();
  const QDateTime real = text::now();
  // The two clocks are read one after the other, so a few seconds of difference are allowed.
  EXPECT_LE(std::abs(before.secsTo(real)), 5);
  {
    text::ScopedTestClock outer(at(2024, 3, 5, 8, 0, 0));
    EXPECT_EQ(text::now(), at(2024, 3, 5, 8, 0, 0));
    EXPECT_EQ(text::today(), QDate(2024, 3, 5));
    {
      text::ScopedTestClock inner(at(2024, 11, 1, 23, 59, 59));
      EXPECT_EQ(text::today(), QDate(2024, 11, 1));
      // Setting the inner clock must not reach the outer one: once the inner scope ends, the time
      // is 8:00 on 5 March again.
      inner.set(at(2024, 3, 15, 0, 0, 1));
      EXPECT_EQ(text::today(), QDate(2024, 3, 15));
    }
    EXPECT_EQ(text::now(), at(2024, 3, 5, 8, 0, 0));
    outer.set(at(2025, 1, 2));
    EXPECT_EQ(text::today(), QDate(2025, 1, 2));
  }
  // With both scopes gone the real time must be back; the last check rules out that the date set
  // on the outer clock has stayed.
  const QDateTime after = text::now();
  EXPECT_LE(std::abs(QDateTime::currentDateTime().secsTo(after)), 5);
  EXPECT_NE(after.date(), QDate(2025, 1, 2));
}

struct ReverseCase {
  std::string in;
  std::string out;
};

// Zeros and blanks are kept as they are: the leading blank of " 12.5" ends up last.
TEST(ReverseText, BytesInReverseOrder) {
  const std::vector<ReverseCase> cases = {
      {"", ""},         {"00123", "32100"},   {"7", "7"},
      {" 12.5", "5.21 "}, {"\x01\x02\xFF", "\xFF\x02\x01"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::reverse_text(c.in), c.out) << c.in;
}

struct IndexCase {
  std::vector<std::string> array;
  std::string text;
  int index;
};

std::vector<std::string> com_ports() {
  std::vector<std::string> ports;
  for (int i = 1; i <= 20; ++i) ports.push_back("COM" + std::to_string(i));
  return ports;
}

// Because positions count from one, 0 is free to mean "not found". Empty text is no special case:
// it is found when the list holds an empty entry, and not in an empty list.
TEST(FindTextIndex, OneBasedFirstExactMatch) {
  const std::vector<IndexCase> cases = {
      {{"1", "1.5", "2"}, "1.5", 2},
      {com_ports(), "COM21", 0},
      {com_ports(), "COM20", 20},
      {com_ports(), "COM1", 1},
      {com_ports(), "com1", 0},  // case counts
      {com_ports(), "COM1 ", 0},
      {{}, "x", 0},
      {{}, "", 0},
      {{"a", "b", "a"}, "a", 1},
      {{"a", ""}, "", 2},
      {{"无", "奇", "偶"}, "偶", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(text::find_text_index(c.array, c.text), c.index) << c.text;
}

}  // namespace

namespace {

// The name with a NUL inside needs its explicit length, or the literal would end at "a" and count
// as plain.
TEST(PlainFileName, OnlyANameThatStaysInItsFolder) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"收购票据.grf", true}, {"出库单1.grf", true},  {"a..b.grf", true},    {"", false},
      {".", false},           {"..", false},          {"../x.grf", false},   {"sub/x.grf", false},
      {"/etc/passwd", false}, {"..\\x.grf", false},   {std::string("a\0b", 3), false},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(text::is_plain_file_name(name), plain) << name;
}

}  // namespace

namespace {

// The row with "/" in its base name has a proper mark, tag and random part; the plain file name
// check at the end is what refuses it.
TEST(TemporaryFileName, OnlyTheProgramsOwnNamesMatch) {
  EXPECT_EQ(text::temporary_file_template("sgdat.dat", "compact"), ".sgdat.dat.station-compact~XXXXXX");
  const std::vector<std::pair<std::string, bool>> cases = {
      {".sgdat.dat.station-compact~Ab3dE9", true},
      {".sgdat.dat.station-compact~Ab3dE9-journal", true},
      {".config.ini.station-ini~a1b2c3", true},
      {".autoBack.station-backup~ZZZZZZ", true},
      {".sg2024年3月5日.dat.station-backup~000000", true},
      {".x.station-restore~abcdef", true},
      {"sgdat.dat.station-compact~Ab3dE9", false},     // not hidden
      {".sgdat.dat.station-compact~Ab3dE", false},     // five characters
      {".sgdat.dat.station-compact~Ab3dE99", false},   // seven
      {".sgdat.dat.station-compact~Ab3d.9", false},
      {".sgdat.dat.station-compact~Ab3dE9-wal", false},
      {".sgdat.dat.station-compact~Ab3dE9-journal-journal", false},
      {".sgdat.dat.station-Compact~Ab3dE9", false},    // the tags are lower case
      {".sgdat.dat.station-~Ab3dE9", false},           // no tag
      {"..station-ini~abcdef", false},                 // no base name
      {".sgdat.dat.restore-Ab3dE9", false},            // what other programs might name so
      {"config.ini.tmp-Ab3dE9", false},
      {".sgdat.dat-journal", false},
      {"sgdat.dat-journal", false},
      {".a/b.station-ini~abcdef", false},
      {"", false},
  };
  for (const auto& [name, ours] : cases) EXPECT_EQ(text::is_temporary_file_name(name), ours) << name;
}

// TZ as it was, put back after the test.
class SavedTimeZone {
 public:
  // The flag is kept beside the value because an empty TZ and an unset one are different settings,
  // and the value alone does not tell them apart clearly.
  SavedTimeZone() : set_(qEnvironmentVariableIsSet("TZ")), value_(qgetenv("TZ")) {}
  ~SavedTimeZone() {
    if (set_) {
      qputenv("TZ", value_);
    } else {
      qunsetenv("TZ");
    }
  }

 private:
  bool set_;
  QByteArray value_;
};

TEST(LocalTimeZone, PinnedOnlyWhenUnsetAndTheSameZone) {
  SavedTimeZone saved;
  qunsetenv("TZ");
  const QDateTime morning(QDate(2024, 3, 5), QTime(8, 7, 9));
  // The epoch second is taken before pinning. The same wall-clock time built anew afterwards must
  // give the same second; a different one would mean that pinning had moved the program to another
  // zone.
  const qint64 unpinned = morning.toSecsSinceEpoch();
  text::pin_local_time_zone();
  EXPECT_EQ(qgetenv("TZ"), ":/etc/localtime");
  EXPECT_EQ(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)).toSecsSinceEpoch(), unpinned) << "the same zone";

  // A TZ that is already set stays untouched, even when it is empty.
  for (const char* chosen : {"Asia/Shanghai", ""}) {
    qputenv("TZ", chosen);
    text::pin_local_time_zone();
    EXPECT_EQ(qgetenv("TZ"), chosen);
  }
}

}  // namespace
