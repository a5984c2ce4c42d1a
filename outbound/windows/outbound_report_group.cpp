/*
 * Routes the three report objects through the station when the group is constructed, so the
 * windows that borrow them need not do it.
 */
#include "outbound/windows/outbound_report_group.h"

#include "shell/windows/station.h"

namespace outbound {

OutboundReportGroup::OutboundReportGroup(shell::Station& station) {
  station.route_report(outbound_query_report);
  station.route_report(outbound_detail_report);
  station.route_report(outbound_statistics_report);
}

OutboundReportGroup& outbound_report_group(shell::Station& station) { return station.group<OutboundReportGroup>(); }

}  // namespace outbound
