// The older build's proposal of the next ticket number (the double-click on
// 编辑框_检质证号): from the highest number of all tickets compared as text,
// whatever their date, in place of the newer build's numbers of the day.
#pragma once

#include <string>
#include <string_view>

namespace db {
class Connection;
}

namespace older_build {

// The proposal as the older build computed it: the last three characters of
// the highest number (fewer when it is shorter) read as a whole number, + 1
// ("...005" gives 6, "...999" 1000, "...000" 1); 1 when there is no ticket
// (`highest` empty).
long long first_older_proposal(std::string_view highest);

// The proposal over the tickets of the data file, without leading zeros:
// the first one, counted on by 1 while a ticket has that number, so it
// never names a ticket that exists (where the first one is free it stands).
// "" when the highest number cannot be read; the first proposal uncounted
// when the counting fails.
std::string propose_older_ticket_number(db::Connection& db);

}  // namespace older_build
