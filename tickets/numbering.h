// The numbers of purchase tickets (检质证号).
#pragma once

#include <QDate>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Connection;
}

namespace tickets {

// The current local date (text::today(), never UTC) as year, two-digit month,
// day without leading zero: 2024035 for 5 March 2024, 20240315 for 15 March
// 2024. An invalid date gives "".
std::string ticket_number_date_prefix();
std::string ticket_number_date_prefix(const QDate& local_date);

// The value of a ticket number that is a plain digit string (leading zeros
// allowed) fitting a signed 64-bit whole number; nullopt for any other text.
std::optional<long long> plain_ticket_number_value(std::string_view number);

// The decimal text of a digit string plus one, without leading zeros and
// without a bound: "9" gives "10", "0099" "100", "9223372036854775807"
// "9223372036854775808". A text that is not digits gives "".
std::string next_decimal_text(std::string_view digits);

// The proposal from today's numbers: the highest plain number + 1, or, when
// there is none or it is 0, `date_prefix` + "001"; numbers that are not plain
// digit strings are passed over. From there it counts on by 1 while
// `taken(candidate)` says a ticket has that number, so the proposal never
// names a ticket that exists.
std::string propose_from(const std::vector<std::string>& todays_numbers, std::string_view date_prefix,
                         const std::function<bool(const std::string&)>& taken);

// The next ticket number of the day by the station clock (text::today()),
// over the tickets of the data file. A failed read of today's numbers gives
// the date prefix + "001" (still counted past a number that is taken); a
// failed count stops the counting there.
std::string propose_ticket_number(db::Connection& db);

// The build's rule for the proposal of the ticket window's double-click
// (read with station.variants.get<NumberProposal>()). The default is this
// build's rule; the older build's entry sets its own function here.
struct NumberProposal {
  std::function<std::string(db::Connection& db)> propose = &propose_ticket_number;
};

}  // namespace tickets
