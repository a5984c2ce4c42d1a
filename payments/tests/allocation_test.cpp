// The spreading of a voucher's paid amount over its lines, in cents: a table
// of vouchers, what each line gets, and that the parts add up to the paid
// amount.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "payments/allocation.h"

namespace {

using payments::allocate_paid_amount;
using payments::LineAllocation;

struct Share {
  long long paid, balance;
  bool takes_rest;
  bool operator==(const Share& o) const {
    return paid == o.paid && balance == o.balance && takes_rest == o.takes_rest;
  }
};

// gtest finds this by argument lookup, so it must stay in the namespace of Share; a failing
// comparison then shows the numbers instead of raw bytes.
void PrintTo(const Share& s, std::ostream* os) {
  *os << "{" << s.paid << ", " << s.balance << (s.takes_rest ? ", rest}" : "}");
}

// One voucher: what its lines owe, what is paid, and the share expected for each line in the same
// order.
struct Case {
  const char* name;
  std::vector<long long> amounts;  // cents
  long long paid;
  std::vector<Share> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AllocationTest : public ::testing::TestWithParam<Case> {};

TEST_P(AllocationTest, SpreadsThePaidAmountOverTheLinesInOrder) {
  const Case& c = GetParam();
  const std::vector<LineAllocation> lines = allocate_paid_amount(c.paid, c.amounts);
  std::vector<Share> got;
  long long paid = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    got.push_back({lines[i].paid, lines[i].balance, lines[i].takes_rest});
    paid += lines[i].paid;
    EXPECT_EQ(lines[i].paid + lines[i].balance, c.amounts[i]) << "line " << i << " owes what it owed less its part";
  }
  EXPECT_EQ(got, c.expected);
  // Without lines nothing can take the amount, so the sum stays 0 although NoLines pays 12000.
  if (!c.amounts.empty()) {
    EXPECT_EQ(paid, c.paid) << "the parts add up to the paid amount";
  }
}

// In NegativeBalance the first line takes its -2000 whole, which raises the 1000 left to 3000; the
// second line takes that and still owes 2000. The flag is set on the last line only once the
// amount reaches it in full or beyond: 15000 over 10000 and 5000 sets it, 12000 does not.
INSTANTIATE_TEST_SUITE_P(
    Vouchers, AllocationTest,
    ::testing::Values(
        Case{"PartOfTheLast", {10000, 5000}, 12000, {{10000, 0, false}, {2000, 3000, false}}},
        Case{"MoreThanAll", {10000, 5000}, 20000, {{10000, 0, false}, {10000, -5000, true}}},
        Case{"ExactlyAll", {10000, 5000}, 15000, {{10000, 0, false}, {5000, 0, true}}},
        Case{"PartOfTheFirst", {10000, 5000}, 6000, {{6000, 4000, false}, {0, 5000, false}}},
        Case{"Nothing", {10000, 5000}, 0, {{0, 10000, false}, {0, 5000, false}}},
        Case{"Tenths", {10, 20, 30}, 60, {{10, 0, false}, {20, 0, false}, {30, 0, true}}},
        Case{"Seventh", {70, 10}, 80, {{70, 0, false}, {10, 0, true}}},
        Case{"NegativeBalance", {-2000, 5000}, 1000, {{-2000, 0, false}, {3000, 2000, false}}},
        Case{"TwoDecimals", {10000}, 1234, {{1234, 8766, false}}},
        Case{"OneLineOverpaid", {5000}, 12000, {{12000, -7000, true}}},
        Case{"NothingOnOneLine", {5000}, 0, {{0, 5000, false}}},
        Case{"NoLines", {}, 12000, {}}));

// 1000 times 10 cents is exactly 10000; added as doubles of 0.1 the sum would drift.
TEST(Allocation, AThousandLinesOfTenCentsTakeExactlyOneHundredYuan) {
  const std::vector<long long> amounts(1000, 10);
  EXPECT_EQ(payments::total_of(amounts), 10000);
  const std::vector<LineAllocation> lines = allocate_paid_amount(10000, amounts);
  ASSERT_EQ(lines.size(), 1000u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].paid, 10) << i;
    EXPECT_EQ(lines[i].balance, 0) << i;
    // The last line is flagged even though the rest it takes is just its own 10 cents.
    EXPECT_EQ(lines[i].takes_rest, i == 999) << i;
  }
}

}  // namespace
