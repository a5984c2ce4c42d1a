#include "tickets/windows/ticket_group.h"

#include "shell/windows/station.h"

namespace tickets {

TicketGroup::TicketGroup(shell::Station& station) { station.route_report(ticket_print_report); }

TicketGroup& ticket_group(shell::Station& station) { return station.group<TicketGroup>(); }

idcard::Reader& card_reader(shell::Station& station) { return station.group<CardReaderGroup>().reader; }

}  // namespace tickets
