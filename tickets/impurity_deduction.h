// The impurity deduction (掺杂扣量) of a ticket's tare pass, on kilograms: what
// the impurity and net boxes start with when the clerk comes to the impurity
// box, and the net weight once he leaves it.
#pragma once

#include <functional>
#include <optional>

namespace tickets {

struct ImpurityProposal {
  long long impurity = 0;  // 掺杂扣量
  long long net = 0;       // 净重: gross − tare − impurity
};

// The yard deduction: 场地扣量 is a rate per thousand of the net weight
// (gross − tare in whole kilograms); the impurity is that share rounded half
// away from zero to whole kilograms, and 0 for a rate within 1e-7 of 0.
ImpurityProposal yard_deduction(long long gross, long long tare, double yard_deduction_rate);

// The build's proposal (read with station.variants.get<ImpurityDeductionVariant>()):
// the yard deduction by default; the older build, whose varieties carry no
// rate, sets its own.
struct ImpurityDeductionVariant {
  std::function<ImpurityProposal(long long gross, long long tare, double yard_deduction_rate)> propose =
      &yard_deduction;
};

// Leaving the impurity box: the net weight gross − tare − impurity, each as
// its box holds it (a typed impurity may have a fraction); nullopt for an
// impurity below 0 (by more than 1e-7), which is refused.
std::optional<double> net_after_impurity(double gross, double tare, double impurity);

}  // namespace tickets
