/*
 * Gives the windows access to the station's OutboundGroup and refills its caches; the print report
 * is routed as the group is constructed, and a failed reload ends in a message to the operator.
 */
#include "outbound/windows/outbound_group.h"

#include "shell/windows/station.h"

namespace outbound {

OutboundGroup::OutboundGroup(shell::Station& station) { station.route_report(outbound_print_report); }

OutboundGroup& outbound_group(shell::Station& station) { return station.group<OutboundGroup>(); }

void load_plan_cache(shell::Station& station, QWidget* parent) {
  if (!reload(outbound_group(station).plan_cache, station.database)) station.message("获取计划信息失败", parent);
}

void load_vehicle_cache(shell::Station& station, QWidget* parent) {
  if (!reload(outbound_group(station).vehicle_cache, station.database)) station.message("获取车辆信息失败", parent);
}

}  // namespace outbound
