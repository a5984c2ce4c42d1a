// The spreading of a voucher's paid amount over its lines, in whole cents.
#pragma once

#include <vector>

namespace payments {

// One line's part of the paid amount.
struct LineAllocation {
  long long paid = 0;       // 实付金额
  long long balance = 0;    // 余额: what the line owes less its part
  bool takes_rest = false;  // the last line, which took all that was left
};

// `paid` over lines owing `amounts`, in their order: while what is left
// covers a line it pays the line in full, and the last line takes all that
// is left, also more than it owes; once what is left falls short, one line
// takes it and the lines after it get nothing. One result per amount.
std::vector<LineAllocation> allocate_paid_amount(long long paid, const std::vector<long long>& amounts);

// What the lines owe together.
long long total_of(const std::vector<long long>& amounts);

}  // namespace payments
