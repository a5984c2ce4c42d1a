// The older build's outbound statistics: the completed tickets row by row,
// optionally grouped in the report by a field the clerk chooses with the
// two controls the older window adds.
#pragma once

#include <string>
#include <vector>

#include "outbound/report_queries.h"

namespace outbound {
class OutboundReportWindow;
}

namespace older_build {

// The items of 组合框分组, in order.
const std::vector<std::string>& grouping_items();

// The column of 检斤出库单 that an item sorts by: 收货地点 → 收货地址, every
// other item its own column; "" for a text that is not an item.
std::string grouping_column(const std::string& item);

// "select * from 检斤出库单 where 检斤状态=2" with the mode's date condition;
// grouped, " order by " + the item's column + ", id" (so a group's rows come
// together). The parameters 单位名称, 名头, 报表说明 and 分组字段 (the group
// field, "" when not grouped).
outbound::StatisticsQuery older_statistics_query(const outbound::StatisticsRequest& request);

// At the window's creation: 选择框分组 ("分组统计：", unticked) and 组合框分组
// (the items, not editable, enabled, "计划号" chosen); a click on the check
// box enables the combo exactly when ticked. Before each generation the
// window's group field, the field box "fieldbox", the first group's key and
// its header and footer heights (0.6 cm, or 0 when not grouped) are set.
void add_grouping_controls(outbound::OutboundReportWindow& window);

}  // namespace older_build
