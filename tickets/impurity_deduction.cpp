/*
 * Works out the impurity and net weight a ticket starts with, then the net once the impurity is
 * known; only the first path rounds and limits its results to whole kilograms.
 */
#include "tickets/impurity_deduction.h"

#include <cmath>
#include <limits>

#include "platform/text/text.h"

namespace tickets {

namespace {

constexpr double kTolerance = 1e-7;

// Whole kilograms far beyond any scale, held where a double counts exactly.
constexpr long long kLargest = 1LL << 53;

// The limits are tested before the cast because converting a floating value outside the range of
// long long is undefined behaviour.
long long held(long double value) {
  if (!(value == value)) return 0;  // NaN
  if (value > static_cast<long double>(kLargest)) return kLargest;
  if (value < -static_cast<long double>(kLargest)) return -kLargest;
  return static_cast<long long>(value);
}

}  // namespace

ImpurityProposal yard_deduction(long long gross, long long tare, double yard_deduction_rate) {
  ImpurityProposal proposal;
  // Subtracting as long double keeps two extreme weights from overflowing a signed integer.
  const long long net = held(static_cast<long double>(gross) - static_cast<long double>(tare));
  if (std::fabs(yard_deduction_rate) > kTolerance) {
    // For a net of 12345 and a rate of 5 this is 61.725, which rounds to 62 and leaves 12283.
    proposal.impurity = held(text::round_decimal(yard_deduction_rate * static_cast<double>(net) / 1000.0, 0));
  }
  proposal.net = held(static_cast<long double>(net) - static_cast<long double>(proposal.impurity));
  return proposal;
}

std::optional<double> net_after_impurity(double gross, double tare, double impurity) {
  if (impurity < -kTolerance) return std::nullopt;
  return gross - tare - impurity;
}

}  // namespace tickets
