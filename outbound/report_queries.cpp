/*
 * Turns the choices made in the query and statistics windows into SQL text, bound values and
 * report descriptions; nothing is executed here. The ticket filter first collects its conditions
 * in a list and joins them afterwards, so the date part and the filter part can each be present or
 * absent. The statistics query takes its date condition and titles from a separate step and adds
 * them to a fixed grouping query. Dates are written into the SQL as literals, while typed text
 * travels as a parameter.
 */
#include "outbound/report_queries.h"

#include <QDateTime>

#include <iterator>

#include "platform/text/text.h"

namespace outbound {

namespace {

const char* const kSigns[] = {"=", ">", "<", ">=", "<="};

std::string day_text(const QDate& date) { return text::format_date_text(QDateTime(date, QTime(0, 0))); }

// The # signs make the text a date literal of Access SQL, so it needs neither quotes nor a
// parameter.
std::string day_literal(const QDate& date) { return "#" + text::format_sql_date(date) + "#"; }

}  // namespace

const std::vector<std::string>& outbound_filter_items() {
  static const std::vector<std::string> items = {"",         "单号",     "计划号",   "合同号",
                                                 "车号",     "收货单位", "承运单位", "品名",
                                                 "出货仓位", "未检毛重", "手工检斤", "已修改"};
  return items;
}

const std::vector<std::string>& outbound_comparison_items() {
  static const std::vector<std::string> items = {"等于", "大于", "小于", "大于等于", "小于等于"};
  return items;
}

const char* outbound_comparison_sign(int index) {
  // The range check comes before the array access: an index of -1, as from a box with nothing
  // selected, gives "=" like any other index outside 0 to 4.
  return index >= 0 && index < static_cast<int>(std::size(kSigns)) ? kSigns[index] : "=";
}

OutboundFilterQuery outbound_filter_query(const OutboundFilter& f) {
  OutboundFilterQuery q;
  if (f.first_date_ticked && !f.second_date_ticked) {
    q.conditions.push_back(" datediff('d',日期," + day_literal(f.first_date) + ")=0");
    q.description = day_text(f.first_date);
  } else if (f.first_date_ticked && f.second_date_ticked) {
    // datediff('d',日期,x) counts the days from the ticket to x, whatever the time of day. For the
    // range 1 to 3 March, a ticket of 2 March 15:00 gives -1 to the first day and 1 to the last,
    // so it passes both tests.
    q.conditions.push_back(" datediff('d',日期," + day_literal(f.first_date) + ")<=0 and datediff('d',日期," +
                           day_literal(f.second_date) + ")>=0");
    q.description = day_text(f.first_date) + "--" + day_text(f.second_date);
  }
  if (f.kind == kPendingFilter) {
    q.conditions.push_back("检斤状态=1");
    q.description += " 未检毛重车辆";
  } else if (f.kind == kManualFilter) {
    q.conditions.push_back("手工标志=true");
    q.description += " 手工检斤票据";
  } else if (f.kind == kModifiedFilter) {
    q.conditions.push_back("修改标志=true");
    q.description += " 修改过的票据";
  } else if (f.kind == kNoFilter) {
    q.description += " 全部票据";
  } else if (f.kind >= kFirstColumnFilter && f.kind <= kLastColumnFilter) {
    // The column's name from the fixed list, never from the combo box.
    const std::string& column = outbound_filter_items()[static_cast<std::size_t>(f.kind)];
    const std::string sign = outbound_comparison_sign(f.comparison);
    q.conditions.push_back(column + sign + "?");
    q.params.push_back(f.value);
    q.description += " " + column + sign + f.value;
  }
  q.sql = "select * from 检斤出库单";
  // The first condition gets "where" and later ones "and"; with an empty list the query has
  // neither and covers the whole table.
  for (std::size_t i = 0; i < q.conditions.size(); ++i) q.sql += (i == 0 ? " where " : " and ") + q.conditions[i];
  q.sql += " order by id";
  return q;
}

std::string all_outbound_tickets_sql() { return "select * from 检斤出库单 order by id"; }

db::Query outbound_ticket_sql(std::string_view ticket_number) {
  // Nothing keeps 单号 unique: the first ticket by key is the one shown.
  return {"select * from 检斤出库单 where 单号=? order by id", {ticket_number}};
}

db::Query outbound_history_sql(std::string_view ticket_number) {
  return {"select * from 已改出库单 where 单号=? order by ID", {ticket_number}};
}

StatisticsPeriod statistics_period(const StatisticsRequest& r) {
  StatisticsPeriod p;
  const std::string end = text::format_sql_date(r.end_date);
  if (r.mode == kDayMode) {
    p.title = "当日出库统计表";
    p.condition = " and datediff('d',日期,#" + end + "#) = 0 ";
    p.description = end + "当日报表";
  } else if (r.start_ticked) {
    const std::string start = text::format_sql_date(r.start_date);
    p.title = "出库汇总统计表";
    p.condition = " and datediff('d',日期,#" + start + "#) <=0 and datediff('d',日期,#" + end + "#)>=0";
    p.description = start + "--" + end + "汇总报表";
  } else {
    p.title = "出库汇总统计表";
    // Without a start day there is no lower bound: tickets up to and including the end date count.
    p.condition = " and  datediff('d',日期,#" + end + "#) >=0";
    p.description = "截止到" + end + "汇总报表";
  }
  return p;
}

StatisticsQuery statistics_query(const StatisticsRequest& r) {
  StatisticsQuery q;
  const StatisticsPeriod period = statistics_period(r);
  // The average from the sums themselves: SQLite takes no select-list
  // alias inside another expression of the list. A total net of 0 gives NULL.
  q.sql =
      "select 收货单位,品名,count(id)as 车数,sum(净重)as 总净重,sum(金额)as 总金额,"
      "round(sum(金额)/sum(净重),4)as 平均单价 from 检斤出库单 where 检斤状态=2" +
      period.condition + " group by 收货单位,品名";
  q.parameters = {{"单位名称", r.unit_name}, {"名头", period.title}, {"报表说明", period.description}};
  return q;
}

}  // namespace outbound
