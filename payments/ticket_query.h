// What the ticket query reads and the SQL it hands to the report engine:
// the filter of "过虑查询" with its caption, "所有票据", and the items of one
// ticket for its detail list.
//
// The value typed for a column is bound to a "?" of the report's query (a
// text as typed, a parameter's value as the number it reads as), never part
// of its text; a date goes in through format_sql_date; column names come
// from the fixed list, and a parameter name (typed in the settings) only as
// a quoted identifier.
#pragma once

#include <QDate>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/query.h"

namespace db {
class Connection;
}

namespace payments {

// The filter kinds of 组合框1, by index; from kFirstParameter on the items are
// the station's parameter names.
inline constexpr int kAllTicketsFilter = 0;
inline constexpr int kNoTareFilter = 1;
inline constexpr int kModifiedFilter = 2;
inline constexpr int kFirstColumnFilter = 3;
inline constexpr int kFirstParameterFilter = 10;

// "全部票据", "未皮检结算", "修改过的票据", then the text columns "检质证号",
// "品名", "姓名", "身份证号", "乡", "村", "屯" (indexes 0 to 9).
const std::vector<std::string>& ticket_filter_items();
// "等于", "大于", "小于", "大于等于", "小于等于" and their operators.
const std::vector<std::string>& comparison_items();
const char* comparison_operator(int index);  // "=" for an index outside

// "select * from 查询_收购数据"
std::string all_tickets_sql();
// "结止到" + today's date text + "所有票据"
std::string all_tickets_caption(const QDate& today);

struct TicketFilter {
  QDate from, to;
  int kind = kAllTicketsFilter;  // the index of 组合框1, -1: none chosen
  std::string parameter;         // its item text, for a parameter
  int comparison = 0;            // the index of 组合框2
  std::string value;             // 编辑框1
};

struct TicketQuery {
  std::string sql;
  db::Params params;    // the typed value of a column filter, for its "?"
  std::string caption;  // for "staticbox2"
};

// The query of "过虑查询": the tickets from `from` through `to` (one day when
// they are equal) with the further condition of the filter kind.
TicketQuery filtered_ticket_query(const TicketFilter& filter);

// A name as an SQL identifier: in double quotes, each double quote doubled.
std::string quoted_name(std::string_view name);

// The rows of a ticket's detail list, four cells each (label, value, label,
// value): seven of the ticket, its parameter values two to a row, six
// closing ones. Values by the shared text rules, booleans "是" / "否". A
// ticket that is not there gives the labels with empty values.
using DetailRow = std::array<std::string, 4>;
std::vector<DetailRow> ticket_detail_rows(db::Connection& db, const std::string& ticket_no);

}  // namespace payments
