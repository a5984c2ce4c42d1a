// What the outbound query, its ticket detail and the outbound statistics
// keep for the run on the Station: their report objects (loaded with a
// template each time their window opens).
#pragma once

#include "platform/report/report.h"

namespace shell {
class Station;
}

namespace outbound {

struct OutboundReportGroup {
  explicit OutboundReportGroup(shell::Station& station);

  report::Report outbound_query_report;       // 表格/出库查询.grf
  report::Report outbound_detail_report;      // 表格/出库详单.grf
  report::Report outbound_statistics_report;  // 表格/出库统计报表.grf
};

// The station's outbound report group.
OutboundReportGroup& outbound_report_group(shell::Station& station);

}  // namespace outbound
