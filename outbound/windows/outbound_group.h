// What the outbound windows keep for the run on the Station: the plan cache
// and the vehicle cache, which the weighing and modification windows load
// and search, and the outbound ticket print's report object. The record windows never reload the caches: a
// plan or vehicle entered there reaches the weighing window when that window
// opens again.
#pragma once

#include <string>

#include "outbound/caches.h"
#include "platform/report/report.h"

class QWidget;

namespace shell {
class Station;
}

namespace outbound {

struct OutboundGroup {
  explicit OutboundGroup(shell::Station& station);

  PlanCache plan_cache;
  VehicleCache vehicle_cache;

  report::Report outbound_print_report;
};

// The station's outbound group.
OutboundGroup& outbound_group(shell::Station& station);

// Reload the caches from the data file. A failed query shows
// "获取计划信息失败" / "获取车辆信息失败" over `parent` and keeps the old list.
void load_plan_cache(shell::Station& station, QWidget* parent);
void load_vehicle_cache(shell::Station& station, QWidget* parent);

}  // namespace outbound
