// The numbers of purchase tickets (检质证号).
#pragma once

#include <QDate>

#include <string>

namespace tickets {

// The current local date (text::today(), never UTC) as year, two-digit month,
// day without leading zero: 2024035 for 5 March 2024, 20240315 for 15 March
// 2024. An invalid date gives "".
std::string ticket_number_date_prefix();
std::string ticket_number_date_prefix(const QDate& local_date);

}  // namespace tickets
