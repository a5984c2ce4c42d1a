// The older build's proposal of the next ticket number (the double-click on
// 编辑框_检质证号): from the highest number of all tickets compared as text,
// whatever their date, in place of the newer build's numbers of the day.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace db {
class Connection;
}

namespace older_build {

// The last three characters of `highest` (fewer when it is shorter) read as
// a whole number, + 1, without leading zeros ("...005" gives "6"); "1" when
// there is no ticket (`highest` empty). From there it counts on by 1 while
// `taken(candidate)` says a ticket has that number, so the proposal never
// names a ticket that exists; where the first proposal is free it stands.
std::string older_proposal_from(std::string_view highest, const std::function<bool(const std::string&)>& taken);

// The proposal over the tickets of the data file; "" when the highest number
// cannot be read. A failed count stops the counting there.
std::string propose_older_ticket_number(db::Connection& db);

}  // namespace older_build
