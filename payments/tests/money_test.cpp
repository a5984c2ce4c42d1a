// Cents: rounding into them, the texts shown, the values stored, and sums
// that do not drift.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "payments/money.h"
#include "platform/text/text.h"

namespace {

using payments::cents_of_text;
using payments::cents_text;
using payments::cents_to_yuan;
using payments::to_cents;

// 1.005 has no exact double and lies slightly below the decimal, so a plain multiply and round
// would give 100; the expected 101 follows the decimal digits. Amounts too large to hold, such as
// 1e20, stop at kMaxCents with their sign.
TEST(Money, YuanBecomeCentsRoundedHalfAwayFromZero) {
  const struct {
    double yuan;
    long long cents;
  } cases[] = {
      {0, 0},          {0.1, 10},        {100.5, 10050},   {120.5, 12050},   {-50, -5000},
      {1.005, 101},    {2.675, 268},     {0.285, 29},      {-0.125, -13},    {0.004999, 0},
      {-0.005, -1},    {99999.99, 9999999}, {1e20, payments::kMaxCents}, {-1e20, -payments::kMaxCents},
  };
  for (const auto& c : cases) EXPECT_EQ(to_cents(c.yuan), c.cents) << c.yuan;
  // Not a number counts as no money.
  EXPECT_EQ(to_cents(std::numeric_limits<double>::quiet_NaN()), 0);
}

// A trailing point is accepted, but an empty text or a unit after the digits gives no value, which
// cents_or_zero turns into 0.
TEST(Money, TextsReadAsNumbers) {
  EXPECT_EQ(cents_of_text("12.34"), 1234);
  EXPECT_EQ(cents_of_text("12."), 1200);
  EXPECT_EQ(cents_of_text("0.00"), 0);
  EXPECT_EQ(cents_of_text("-0.07"), -7);
  EXPECT_EQ(cents_of_text(""), std::nullopt);
  EXPECT_EQ(cents_of_text("12元"), std::nullopt);
  EXPECT_EQ(payments::cents_or_zero("abc"), 0);
}

// Trailing zeros are cut (12050 gives 120.5), and the sign survives when the whole part is 0, as
// in -0.07.
TEST(Money, ShownInTheGeneralNumberForm) {
  const struct {
    long long cents;
    const char* text;
  } cases[] = {{12050, "120.5"}, {-5000, "-50"}, {0, "0"},         {7, "0.07"},      {-7, "-0.07"},
               {10001, "100.01"}, {100, "1"},    {110, "1.1"},     {-110, "-1.1"},   {123456789012, "1234567890.12"}};
  for (const auto& c : cases) EXPECT_EQ(cents_text(c.cents), c.text) << c.cents;
  // The same text the system writes for the stored value.
  for (long long c = -100000; c <= 100000; c += 37) ASSERT_EQ(cents_text(c), text::number_to_text(cents_to_yuan(c)));
}

TEST(Money, StoredValueIsTheDecimalAndReadsBackToTheSameCents) {
  EXPECT_EQ(cents_to_yuan(10), 0.1);
  EXPECT_EQ(cents_to_yuan(-5000), -50.0);
  // A step of 7 shares no factor with 100, so the loop meets all hundred cent endings on both
  // sides of zero.
  for (long long c = -1000000; c <= 1000000; c += 7) ASSERT_EQ(to_cents(cents_to_yuan(c)), c);
}

TEST(Money, AThousandTimesTenCentsIsExactlyOneHundred) {
  // 0.10 has no exact binary form; a thousand additions pile up the error, which whole cents do
  // not have.
  double drifting = 0;
  long long cents = 0;
  for (int i = 0; i < 1000; ++i) {
    drifting += 0.10;
    cents += to_cents(0.10);
  }
  EXPECT_NE(drifting, 100.0) << "sums of doubles drift";
  EXPECT_EQ(cents, 10000);
  EXPECT_EQ(cents_to_yuan(cents), 100.0);
  EXPECT_EQ(cents_text(cents), "100");
}

}  // namespace
