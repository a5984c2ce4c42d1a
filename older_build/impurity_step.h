// The older build's impurity step of the purchase ticket's tare pass: no yard
// deduction.
#pragma once

#include "tickets/impurity_deduction.h"

namespace older_build {

// The impurity starts at 0, whatever rate the variety carries (an upgraded
// file has one the older build does not read), and the net is gross − tare.
tickets::ImpurityProposal impurity_without_yard_deduction(long long gross, long long tare, double yard_deduction_rate);

}  // namespace older_build
