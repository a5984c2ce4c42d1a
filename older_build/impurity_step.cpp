/*
 * Runs the shared yard deduction at rate 0, ignoring the caller's rate.
 */
#include "older_build/impurity_step.h"

namespace older_build {

tickets::ImpurityProposal impurity_without_yard_deduction(long long gross, long long tare, double) {
  return tickets::yard_deduction(gross, tare, 0);
}

}  // namespace older_build
