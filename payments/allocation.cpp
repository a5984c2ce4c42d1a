/*
 * Splits a paid sum over a list of amounts in order, filling each one before the next gets
 * anything.
 */
#include "payments/allocation.h"

#include <numeric>

namespace payments {

std::vector<LineAllocation> allocate_paid_amount(long long paid, const std::vector<long long>& amounts) {
  std::vector<LineAllocation> lines;
  lines.reserve(amounts.size());
  long long left = paid;
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    const long long amount = amounts[i];
    LineAllocation line;
    // Only the last line takes an overpayment: 120 paid on {50, 60} gives {50, 0, false}, then
    // {70, -10, true}. An exact payment also ends here, with 0 left over.
    if (left >= amount && i + 1 == amounts.size()) {
      line = {left, amount - left, true};
      left = 0;
    } else if (left >= amount) {
      line = {amount, 0, false};
      left -= amount;
    } else if (left == 0) {
      line = {0, amount, false};
    } else {
      line = {left, amount - left, false};
      left = 0;
    }
    lines.push_back(line);
  }
  return lines;
}

long long total_of(const std::vector<long long>& amounts) {
  return std::accumulate(amounts.begin(), amounts.end(), 0LL);
}

}  // namespace payments
