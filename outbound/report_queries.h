// What the outbound query and the outbound statistics hand to the report
// engine: the filter of "过虑查询" with its description, "所有票据", the
// ticket and history queries of the ticket detail, and the statistics query
// with its parameter texts. Pure: nothing here touches the data file.
//
// A typed value is bound to a "?" of the query, never part of its text;
// dates go in through format_sql_date and column names only from the fixed
// item list.
#pragma once

#include <QDate>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/query.h"

namespace outbound {

// ---- the outbound query ------------------------------------------------------------

// The items of the query window's 组合框1, by index: 0 "" (nothing), 1 to 8
// the text columns "单号" ... "出货仓位", 9 "未检毛重", 10 "手工检斤", 11 "已修改".
const std::vector<std::string>& outbound_filter_items();
inline constexpr int kNoFilter = 0;
inline constexpr int kFirstColumnFilter = 1;
inline constexpr int kLastColumnFilter = 8;
inline constexpr int kPendingFilter = 9;
inline constexpr int kManualFilter = 10;
inline constexpr int kModifiedFilter = 11;

// "等于", "大于", "小于", "大于等于", "小于等于" (组合框2) and their signs.
const std::vector<std::string>& outbound_comparison_items();
const char* outbound_comparison_sign(int index);  // "=" for an index outside

struct OutboundFilter {
  bool first_date_ticked = false;   // 选择框日期1
  QDate first_date;                 // 日期框1: the day, or the first day of a range
  bool second_date_ticked = false;  // 选择框日期2
  QDate second_date;                // 日期框2: the last day of a range
  int kind = kNoFilter;             // the index of 组合框1
  int comparison = 0;               // the index of 组合框2
  std::string value;                // 编辑框1
};

struct OutboundFilterQuery {
  std::vector<std::string> conditions;  // in order: the date condition, then the filter's
  std::string sql;
  db::Params params;        // the typed value of a column filter, for its "?"
  std::string description;  // for 筛选说明
};

// The filter of "过虑查询": only the first box ticked is that day, both a
// range of days (both included); only the second box is no date condition.
// The tickets come in ticket order.
OutboundFilterQuery outbound_filter_query(const OutboundFilter& filter);

// "所有票据": every ticket, in ticket order; its description "全部单据".
std::string all_outbound_tickets_sql();
inline constexpr const char* kAllOutboundTicketsDescription = "全部单据";

// The ticket detail: the ticket itself (the report's own record set) and its
// earlier states (the sub-report), the number bound.
db::Query outbound_ticket_sql(std::string_view ticket_number);
db::Query outbound_history_sql(std::string_view ticket_number);

// ---- the outbound statistics -------------------------------------------------------

// The tags of the mode buttons.
inline constexpr const char* kDayMode = "当日";
inline constexpr const char* kPeriodMode = "汇总";

struct StatisticsRequest {
  std::string mode = kDayMode;  // the selected mode button's tag
  QDate end_date;               // 日期框1: the day, or the last day of the period
  bool start_ticked = false;    // 选择框起始日期
  QDate start_date;             // 日期框2: the first day of the period
  std::string unit_name;        // own_unit_name
  // The field the clerk chose to group the report by, "" for none (only
  // the older build offers the choice).
  std::string group_field;
};

struct StatisticsQuery {
  std::string sql;
  // 单位名称, 名头 and 报表说明, in that order, set by name.
  std::vector<std::pair<std::string, std::string>> parameters;
};

// The completed tickets of the day, of the period, or of every day up to the
// end date, per consignee and variety: 收货单位, 品名, 车数, 总净重, 总金额 and
// 平均单价 (total amount over total net to four decimals; NULL for a group
// whose total net is 0). A tag that is neither mode counts as the period.
StatisticsQuery statistics_query(const StatisticsRequest& request);

// What every statistics generation shares: the date condition of the mode
// (to follow "... where 检斤状态=2"), 名头 and 报表说明.
struct StatisticsPeriod {
  std::string condition;
  std::string title;        // 名头
  std::string description;  // 报表说明
};
StatisticsPeriod statistics_period(const StatisticsRequest& request);

// The variation point of the generation (the older build lists the completed
// tickets row by row and groups them in the report).
struct StatisticsGeneration {
  std::function<StatisticsQuery(const StatisticsRequest&)> build = statistics_query;
};

}  // namespace outbound
