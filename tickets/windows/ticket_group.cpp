/*
 * Gets the report and the card reader from the Station's groups; a new report is routed through
 * the Station at once.
 */
#include "tickets/windows/ticket_group.h"

#include "shell/windows/station.h"

namespace tickets {

TicketPrintReport::TicketPrintReport(shell::Station& station) { station.route_report(report); }

TicketPrintReport& ticket_print_report(shell::Station& station) { return station.group<TicketPrintReport>(); }

idcard::Reader& card_reader(shell::Station& station) { return station.group<idcard::Reader>(); }

}  // namespace tickets
