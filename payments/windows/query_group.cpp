#include "payments/windows/query_group.h"

#include "shell/windows/station.h"

namespace payments {

QueryGroup::QueryGroup(shell::Station& station) {
  station.route_report(ticket_query_report);
  station.route_report(purchase_report);
}

QueryGroup& query_group(shell::Station& station) { return station.group<QueryGroup>(); }

}  // namespace payments
