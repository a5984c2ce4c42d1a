/*
 * Checks the deduction arithmetic with tables of cases, covering rounding, the tolerance around
 * zero, negative weights and values too large for a scale. Each table row runs under a trace that
 * identifies it when an expectation fails.
 */
#include "tickets/impurity_deduction.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

TEST(ImpurityDeduction, TheYardRateIsPerThousandOfTheNetRoundedToWholeKilograms) {
  struct Case {
    const char* what;
    long long gross, tare;
    double rate;
    long long impurity, net;
  };
  // The rows at the tolerance use rates of 5e-8 and 2e-7, either side of 1e-7. The second needs a
  // net of 5000000000 to show an effect: times 2e-7 and divided by 1000 it gives exactly 1 kg.
  const std::vector<Case> cases = {
      // 5 per thousand of 12345 is 61.725.
      {"rounded", 20000, 7655, 5, 62, 12283},
      {"no rate", 20000, 7655, 0, 0, 12345},
      {"within the tolerance of 0", 20000, 7655, 0.00000005, 0, 12345},
      {"just beyond it", 5000000000, 0, 0.0000002, 1, 4999999999},
      {"0.5 rounds away from zero", 10500, 10000, 1, 1, 499},
      {"a negative net", 5000, 6000, 3, -3, -997},
      {"-0.5 rounds away from zero", 10000, 10500, 1, -1, -499},
      {"nothing weighed", 0, 0, 3, 0, 0},
      {"a negative rate", 15000, 5000, -2, -20, 10020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tickets::ImpurityProposal p = tickets::yard_deduction(c.gross, c.tare, c.rate);
    EXPECT_EQ(p.impurity, c.impurity);
    EXPECT_EQ(p.net, c.net);
  }
}

TEST(ImpurityDeduction, WeightsBeyondAnyScaleStayNumbers) {
  // This fits a long long, but gross minus tare is 1.8e19, which does not.
  const long long huge = 9'000'000'000'000'000'000LL;
  const tickets::ImpurityProposal p = tickets::yard_deduction(huge, -huge, 1e300);
  // Held where a double still counts whole kilograms exactly.
  EXPECT_EQ(p.impurity, 1LL << 53);
  // Net and impurity are both held at the same limit, so their difference is 0.
  EXPECT_EQ(p.net, 0);
}

TEST(ImpurityDeduction, TheNetFollowsATypedImpurityAndANegativeOneIsRefused) {
  struct Case {
    double gross, tare, impurity;
    std::optional<double> net;
  };
  // An impurity of -5e-8 is accepted but not turned into 0, so the expected net is larger by that
  // amount.
  const std::vector<Case> cases = {
      {15000, 5000, 12.5, 9987.5},
      {15000, 5000, 0, 10000},
      {15000.5, 5000, 20, 9980.5},
      {15000, 5000, -0.00000005, 15000 - 5000 + 0.00000005},  // within the tolerance of 0
      {15000, 5000, -1, std::nullopt},
      {15000, 5000, -0.0000002, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.impurity);
    const std::optional<double> net = tickets::net_after_impurity(c.gross, c.tare, c.impurity);
    // An assertion, so that a mismatch ends the test before either optional is dereferenced.
    ASSERT_EQ(net.has_value(), c.net.has_value());
    if (net) {
      EXPECT_DOUBLE_EQ(*net, *c.net);
    }
  }
}

}  // namespace
