/*
 * Checks the date part of a ticket number: the year, a two-digit month and the day without a
 * leading zero, at most eight characters. One test passes dates in; the others fix the clock at a
 * UTC moment and set the zone, so that the prefix must follow the local day.
 */
#include "tickets/numbering.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace {

struct PrefixCase {
  QDate date;
  const char* prefix;
};

TEST(TicketNumberDatePrefix, YearTwoDigitMonthPlainDay) {
  const std::vector<PrefixCase> cases = {
      {QDate(2024, 3, 5), "2024035"},   {QDate(2024, 3, 15), "20240315"},
      {QDate(2024, 11, 1), "2024111"},  {QDate(2024, 12, 31), "20241231"},
      {QDate(2024, 1, 1), "2024011"},   {QDate(2024, 10, 9), "2024109"},
  };
  for (const auto& c : cases) {
    const std::string p = tickets::ticket_number_date_prefix(c.date);
    EXPECT_EQ(p, c.prefix);
    EXPECT_LE(p.size(), 8u);
  }
}

// Runs the test in a time zone given as a POSIX TZ text, then restores it.
class InTimeZone : public ::testing::Test {
 protected:
  void use(const char* tz) {
    const char* old = std::getenv("TZ");
    // Only the first call saves the old value, so a second use() in a test cannot replace it with
    // a test zone.
    if (!saved_) saved_ = old ? std::optional<std::string>(old) : std::optional<std::string>("");
    had_tz_ = had_tz_ || old != nullptr;
    setenv("TZ", tz, 1);
    tzset();
  }
  void TearDown() override {
    if (!saved_) return;
    if (had_tz_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    // The C library keeps the zone it last read, so it must be told again after the variable
    // changes.
    tzset();
  }
  std::optional<std::string> saved_;
  bool had_tz_ = false;
};

TEST_F(InTimeZone, PrefixUsesTheLocalDateNotUtc) {
  use("CST-8");  // eight hours ahead of UTC
  // 07:30 on 6 March local time is still 5 March in UTC.
  const QDateTime utc(QDate(2024, 3, 5), QTime(23, 30), QTimeZone::utc());
  text::ScopedTestClock clock(utc);
  EXPECT_EQ(text::now().time(), QTime(7, 30));
  EXPECT_EQ(text::today(), QDate(2024, 3, 6));
  EXPECT_EQ(tickets::ticket_number_date_prefix(), "2024036");
}

TEST_F(InTimeZone, PrefixBehindUtc) {
  // Five hours behind UTC: 02:00 on 6 March is 21:00 on 5 March.
  use("EST5");
  const QDateTime utc(QDate(2024, 3, 6), QTime(2, 0), QTimeZone::utc());
  text::ScopedTestClock clock(utc);
  EXPECT_EQ(tickets::ticket_number_date_prefix(), "2024035");
}

}  // namespace
