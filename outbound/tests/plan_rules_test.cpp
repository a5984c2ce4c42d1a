// The plan number, the plan date as typed and the amount of the plan form.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "outbound/plan_rules.h"

namespace {

TEST(PlanNumber, FollowsTheLargestNumber) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "JH0001"},          // no plan yet
      {"JH0001", "JH0002"},
      {"JH0009", "JH0010"},
      {"JH0099", "JH0100"},
      {"JH1234", "JH1235"},
      {"JH9999", "JH0000"},    // the wrap: numbers repeat after 9,999 plans
      {"jh0041", "JH0042"},
      {"JH12", "JH0001"},      // "JH12" is no number
      {"X0012", "JH0013"},     // only the last four count
      {"计划0007", "JH0008"},
      {"JH00一二", "JH0001"},   // characters, not bytes
      {"abc", "JH0001"},
  };
  for (const auto& [largest, next] : cases) {
    EXPECT_EQ(outbound::plan_number_after(largest), next) << "after \"" << largest << "\"";
  }
}

TEST(PlanDate, YearMonthDayOnly) {
  struct Case {
    const char* typed;
    std::optional<QDate> date;
  };
  const std::vector<Case> cases = {
      {"2024-3-5", QDate(2024, 3, 5)},
      {"2024-03-05", QDate(2024, 3, 5)},
      {"2024/12/28", QDate(2024, 12, 28)},
      {" 2024-2-29 ", QDate(2024, 2, 29)},
      {"2024-2-30", std::nullopt},
      {"2023-2-29", std::nullopt},
      {"2024-13-1", std::nullopt},
      {"2024-0-1", std::nullopt},
      {"100-1-1", std::nullopt},
      {"0100-1-1", std::nullopt},
      {"24-3-5", std::nullopt},
      {"2024-3/5", std::nullopt},
      {"2024-3-5-1", std::nullopt},
      {"2024-3-", std::nullopt},
      {"2024--5", std::nullopt},
      {"2024-003-5", std::nullopt},
      {"2024年3月5日", std::nullopt},
      {"2024-3-5 8:00", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outbound::parse_plan_date(c.typed), c.date) << "\"" << c.typed << "\"";
  }
}

TEST(PlanAmount, ProductWithTwoDecimalsOnceTheOtherFactorIsThere) {
  struct Case {
    const char* changed;
    const char* other;
    std::optional<std::string> amount;
  };
  const std::vector<Case> cases = {
      {"1000", "1.2345", std::string("1234.50")},
      {"1.2345", "1000", std::string("1234.50")},  // either typing order
      {"3", "", std::nullopt},                     // the other box still empty
      {"3", "0.00000001", std::nullopt},           // within 1e-7 of zero
      {"3", "abc", std::nullopt},
      {"", "2", std::string("0.00")},
      {"abc", "2", std::string("0.00")},
      {"-10", "2.5", std::string("-25.00")},
      {"0.005", "1", std::string("0.01")},         // half away from zero
      {"1000000", "1.1", std::string("1100000.00")},  // no separators
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outbound::plan_amount_text(c.changed, c.other), c.amount) << c.changed << " x " << c.other;
  }
}

TEST(PlanAmount, StoredInWholeCents) {
  EXPECT_DOUBLE_EQ(outbound::stored_amount(1234.505), 1234.51);
  EXPECT_DOUBLE_EQ(outbound::stored_amount(-2.675), -2.68);
  EXPECT_DOUBLE_EQ(outbound::stored_amount(10), 10);
}

}  // namespace
