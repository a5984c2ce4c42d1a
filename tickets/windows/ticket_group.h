// What the purchase ticket windows keep on the Station for the whole run:
// the ticket print's report object and the identity-card reader.
#pragma once

#include <string>

#include "platform/idcard/reader.h"
#include "platform/report/report.h"

namespace shell {
class Station;
}

namespace tickets {

// The ticket print's report object, made once for the run.
struct TicketPrintReport {
  explicit TicketPrintReport(shell::Station& station);

  report::Report report;
};

// The station's ticket print report.
TicketPrintReport& ticket_print_report(shell::Station& station);

// The station's identity-card reader: its library is loaded at the first
// card read and kept for the run (a failed load is tried again at the next
// read).
idcard::Reader& card_reader(shell::Station& station);

}  // namespace tickets
