// What the purchase ticket windows keep for the run on the Station: the
// ticket print's report object; and the identity-card reader.
#pragma once

#include <string>

#include "platform/idcard/reader.h"
#include "platform/report/report.h"

namespace shell {
class Station;
}

namespace tickets {

struct TicketGroup {
  explicit TicketGroup(shell::Station& station);

  report::Report ticket_print_report;
};

// The station's ticket group.
TicketGroup& ticket_group(shell::Station& station);

// The identity-card reader: its library is loaded at the first card read and
// kept for the run (a failed load is tried again at the next read).
struct CardReaderGroup {
  idcard::Reader reader;
};

// The station's card reader.
idcard::Reader& card_reader(shell::Station& station);

}  // namespace tickets
