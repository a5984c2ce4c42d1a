// The outbound query's filter and the outbound statistics query as texts:
// each date case, each item and relation, bound values, and the three modes
// with their parameter texts.
#include "outbound/report_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using outbound::OutboundFilter;
using outbound::OutboundFilterQuery;

// Single-digit month and day, so the expected texts show that neither the date literal nor the
// descriptions pad with zeros: #2024-3-5#, 2024年3月5日.
const QDate kMarch5(2024, 3, 5);
const QDate kMarch16(2024, 3, 16);

// Both dates are filled in even when their boxes are not ticked, so a case with an unticked box
// shows that the tick decides, not a missing date. The relation and the value keep their defaults.
OutboundFilter dates(bool first, bool second, int kind = outbound::kNoFilter) {
  OutboundFilter f;
  f.first_date_ticked = first;
  f.first_date = kMarch5;
  f.second_date_ticked = second;
  f.second_date = kMarch16;
  f.kind = kind;
  return f;
}

struct FilterCase {
  const char* what;
  OutboundFilter filter;
  std::vector<std::string> conditions;
  const char* description;
};

TEST(OutboundFilter, DatesAndTheFixedConditions) {
  // datediff counts the days from 日期 to the literal, so "<=0" against the first date means that
  // day or later, and ">=0" against the second means that day or earlier. A ticket of 10 March
  // gives -5 and 6 and lies in the range. The leading space belongs to the condition.
  const std::string day = " datediff('d',日期,#2024-3-5#)=0";
  const std::string range = " datediff('d',日期,#2024-3-5#)<=0 and datediff('d',日期,#2024-3-16#)>=0";
  // The second box counts only beside a ticked first one. Without a date the description keeps the
  // space that would follow it (" 全部票据"); with kind -1 both the space and the item text are gone.
  const std::vector<FilterCase> cases = {
      {"one day", dates(true, false), {day}, "2024年3月5日 全部票据"},
      {"a range", dates(true, true), {range}, "2024年3月5日--2024年3月16日 全部票据"},
      {"no date", dates(false, false), {}, " 全部票据"},
      {"only the second box: no date at all", dates(false, true), {}, " 全部票据"},
      {"pending, one day", dates(true, false, outbound::kPendingFilter), {day, "检斤状态=1"}, "2024年3月5日 未检毛重车辆"},
      {"by hand, a range", dates(true, true, outbound::kManualFilter), {range, "手工标志=true"},
       "2024年3月5日--2024年3月16日 手工检斤票据"},
      {"modified, no date", dates(false, false, outbound::kModifiedFilter), {"修改标志=true"}, " 修改过的票据"},
      {"modified, only the second box", dates(false, true, outbound::kModifiedFilter), {"修改标志=true"},
       " 修改过的票据"},
      {"no item chosen", dates(true, false, -1), {day}, "2024年3月5日"},
  };
  for (const FilterCase& c : cases) {
    const OutboundFilterQuery q = outbound::outbound_filter_query(c.filter);
    EXPECT_EQ(q.conditions, c.conditions) << c.what;
    EXPECT_EQ(q.description, c.description) << c.what;
  }
  // The conditions joined.
  EXPECT_EQ(outbound::outbound_filter_query(dates(true, true, outbound::kPendingFilter)).sql,
            "select * from 检斤出库单 where " + range + " and 检斤状态=1 order by id");
  // The date condition brings its own leading space, so two spaces follow "where"; the texts are
  // compared character by character.
  EXPECT_EQ(outbound::outbound_filter_query(dates(true, false)).sql,
            "select * from 检斤出库单 where " + day + " order by id");
  // With no date the item's condition stands first, without a leading "and".
  EXPECT_EQ(outbound::outbound_filter_query(dates(false, true, outbound::kManualFilter)).sql,
            "select * from 检斤出库单 where 手工标志=true order by id");
  // No condition at all drops the word "where" too.
  EXPECT_EQ(outbound::outbound_filter_query(dates(false, true)).sql, "select * from 检斤出库单 order by id");
}

TEST(OutboundFilter, EveryColumnItemWithEveryRelation) {
  const std::vector<std::string> columns = {"单号", "计划号", "合同号", "车号", "收货单位", "承运单位", "品名", "出货仓位"};
  const std::vector<std::string> signs = {"=", ">", "<", ">=", "<="};
  // The loops below use positions in these two lists as kind and relation. An ASSERT ends the test
  // here if an entry has moved, before every later case fails for the same reason.
  ASSERT_EQ(outbound::outbound_filter_items(),
            (std::vector<std::string>{"", "单号", "计划号", "合同号", "车号", "收货单位", "承运单位", "品名", "出货仓位",
                                      "未检毛重", "手工检斤", "已修改"}));
  ASSERT_EQ(outbound::outbound_comparison_items(),
            (std::vector<std::string>{"等于", "大于", "小于", "大于等于", "小于等于"}));
  // Position 0 of the item list is the empty entry, so the columns are kinds 1 to 8 and column k
  // stands at index k - 1 of the vector above.
  for (int kind = 1; kind <= 8; ++kind) {
    for (int relation = 0; relation < 5; ++relation) {
      OutboundFilter f = dates(true, false, kind);
      f.comparison = relation;
      f.value = "CK00012";
      const OutboundFilterQuery q = outbound::outbound_filter_query(f);
      const std::string& column = columns[static_cast<std::size_t>(kind - 1)];
      const std::string& sign = signs[static_cast<std::size_t>(relation)];
      // The value appears as "?" in the condition and travels in the parameters, while the date
      // stays in the text as a literal. That is why exactly one parameter is expected.
      EXPECT_EQ(q.conditions, (std::vector<std::string>{" datediff('d',日期,#2024-3-5#)=0", column + sign + "?"}))
          << kind << " " << relation;
      EXPECT_EQ(q.params, db::Params{"CK00012"}) << kind << " " << relation;
      // The description is for reading and shows the value itself: kind 3 with relation 3 gives
      // "2024年3月5日 合同号>=CK00012".
      EXPECT_EQ(q.description, "2024年3月5日 " + column + sign + "CK00012") << kind << " " << relation;
    }
  }
}

TEST(OutboundFilter, TypedValuesAreBoundAsTyped) {
  struct ValueCase {
    const char* value;
    const char* description;
  };
  // Quotes, a date literal, a question mark and a wildcard must reach the parameter unchanged and
  // leave the SQL the same in each case. An empty value still makes a condition and a parameter.
  const std::vector<ValueCase> cases = {
      {"O'Neil", " 收货单位=O'Neil"},
      {"x' or '1'='1", " 收货单位=x' or '1'='1"},
      {"''", " 收货单位=''"},
      {"", " 收货单位="},
      {"#2024-3-5# ? * true", " 收货单位=#2024-3-5# ? * true"},
  };
  for (const ValueCase& c : cases) {
    // Kind 5 is 收货单位. The relation is left at its default, which compares for equality.
    OutboundFilter f = dates(false, false, 5);
    f.value = c.value;
    const OutboundFilterQuery q = outbound::outbound_filter_query(f);
    EXPECT_EQ(q.conditions, (std::vector<std::string>{"收货单位=?"})) << c.value;
    EXPECT_EQ(q.sql, "select * from 检斤出库单 where 收货单位=? order by id") << c.value;
    EXPECT_EQ(q.params, db::Params{c.value}) << c.value;
    EXPECT_EQ(q.description, c.description) << c.value;
  }
  // A relation outside the list compares for equality.
  OutboundFilter f = dates(false, false, 1);
  // The relations run from 0 to 4, so 7 names none of them.
  f.comparison = 7;
  f.value = "CK1";
  EXPECT_EQ(outbound::outbound_filter_query(f).conditions, (std::vector<std::string>{"单号=?"}));
  // A fixed condition binds nothing.
  EXPECT_TRUE(outbound::outbound_filter_query(dates(true, true, outbound::kPendingFilter)).params.empty());
}

TEST(OutboundDetail, TheTicketAndItsHistoryByABoundNumber) {
  EXPECT_EQ(outbound::all_outbound_tickets_sql(), "select * from 检斤出库单 order by id");
  // The expected db::Query holds text and parameters together, so this one comparison covers both.
  EXPECT_EQ(outbound::outbound_ticket_sql("CK00001"),
            db::Query("select * from 检斤出库单 where 单号=? order by id", {"CK00001"}));
  EXPECT_EQ(outbound::outbound_history_sql("CK00001"),
            db::Query("select * from 已改出库单 where 单号=? order by ID", {"CK00001"}));
  // A quote in the number is neither doubled nor stripped, as it is bound and never becomes part
  // of the SQL text.
  EXPECT_EQ(outbound::outbound_ticket_sql("C'K").params, db::Params{"C'K"});
  EXPECT_EQ(outbound::outbound_history_sql("C'K").params, db::Params{"C'K"});
}

struct StatisticsCase {
  const char* what;
  const char* mode;
  bool start_ticked;
  const char* condition;
  const char* title;
  const char* description;
};

TEST(OutboundStatistics, TheThreeModesWithTheirParameterTexts) {
  // 平均单价 is weighted by 净重, not a mean of prices: 100 at 1 and 300 at 2 give 700 / 400 = 1.75, not
  // 1.5. Weighed-out tickets alone, 检斤状态 2, count in each mode.
  const std::string base =
      "select 收货单位,品名,count(id)as 车数,sum(净重)as 总净重,sum(金额)as 总金额,round(sum(金额)/sum(净重),4)as 平均单价 "
      "from 检斤出库单 where 检斤状态=2";
  // Spaces are part of these expectations. The day's condition ends in one, so two stand before
  // "group by" in that mode.
  const std::vector<StatisticsCase> cases = {
      {"the day", "当日", false, " and datediff('d',日期,#2024-3-16#) = 0 ", "当日出库统计表", "2024-3-16当日报表"},
      {"the day, the start box ignored", "当日", true, " and datediff('d',日期,#2024-3-16#) = 0 ", "当日出库统计表",
       "2024-3-16当日报表"},
      {"a period", "汇总", true,
       " and datediff('d',日期,#2024-3-5#) <=0 and datediff('d',日期,#2024-3-16#)>=0", "出库汇总统计表",
       "2024-3-5--2024-3-16汇总报表"},
      {"up to the end date", "汇总", false, " and  datediff('d',日期,#2024-3-16#) >=0", "出库汇总统计表",
       "截止到2024-3-16汇总报表"},
  };
  // Both dates are set in each case, so the mode and the tick alone decide which of them reach the
  // SQL and the description.
  for (const StatisticsCase& c : cases) {
    outbound::StatisticsRequest r;
    r.mode = c.mode;
    r.end_date = kMarch16;  // 日期框1
    r.start_ticked = c.start_ticked;
    r.start_date = kMarch5;  // 日期框2
    r.unit_name = "东风粮库";
    const outbound::StatisticsQuery q = outbound::statistics_query(r);
    EXPECT_EQ(q.sql, base + c.condition + " group by 收货单位,品名") << c.what;
    // A vector of pairs compares in sequence, so the order of the three parameters is checked
    // along with their texts.
    EXPECT_EQ(q.parameters, (std::vector<std::pair<std::string, std::string>>{
                                {"单位名称", "东风粮库"}, {"名头", c.title}, {"报表说明", c.description}}))
        << c.what;
  }
  // A default-made StatisticsGeneration already has something to call in build.
  EXPECT_TRUE(static_cast<bool>(outbound::StatisticsGeneration{}.build));
}

}  // namespace
