// The ticket query's SQL with its bound values and captions, as the report
// engine is given them.
#include "payments/ticket_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using payments::TicketFilter;

// One filter with the query expected for it. `sql` is the condition appended to the date part, or
// a whole statement when it starts with "select"; `params` holds the bound value and stays empty
// for a condition without a question mark.
struct FilterCase {
  const char* what;
  TicketFilter filter;
  const char* sql;
  const char* caption;
  db::Params params = {};
};

TicketFilter filter(QDate from, QDate to, int kind, std::string parameter = {}, int comparison = 0,
                    std::string value = {}) {
  TicketFilter f;
  f.from = from;
  f.to = to;
  f.kind = kind;
  f.parameter = std::move(parameter);
  f.comparison = comparison;
  f.value = std::move(value);
  return f;
}

// The kind picks the condition: 0 adds none, 1 and 2 test a flag, 3 to 9 stand for a fixed column,
// and from 10 on the filter's own parameter name is used. So kind 7 gives 乡 whatever name comes
// with it, and -1 leaves the date alone in the caption.
TEST(TicketFilterQuery, EachKindGivesItsConditionAndCaption) {
  const QDate d1(2024, 3, 1), d5(2024, 3, 5);
  const std::string day = "select * from 查询_收购数据 where dateDiff('d',日期,#2024-3-5#)=0";
  // dateDiff counts the days from 日期 to the given day: a ticket of 3 March gives -2 for the first
  // day and 2 for the last, so both tests hold. With the two days swapped no ticket can pass both.
  const std::string range =
      "select * from 查询_收购数据 where dateDiff('d',日期, #2024-3-1#)<=0 and dateDiff('d',日期,#2024-3-5#)>=0";
  const std::vector<FilterCase> cases = {
      {"one day, all tickets", filter(d5, d5, 0), "", "2024年3月5日 全部票据"},
      {"a range", filter(d1, d5, 0), "", "2024年3月1日--2024年3月5日 全部票据"},
      {"start after end", filter(d5, d1, 0),
       "select * from 查询_收购数据 where dateDiff('d',日期, #2024-3-5#)<=0 and dateDiff('d',日期,#2024-3-1#)>=0",
       "2024年3月5日--2024年3月1日 全部票据"},
      {"no tare yet", filter(d1, d5, 1), " and 皮检完成=false", "2024年3月1日--2024年3月5日 未皮检结算票据"},
      {"modified", filter(d5, d5, 2), " and 修改标志=true", "2024年3月5日 修改过的票据"},
      {"a text column", filter(d5, d5, 5, "姓名", 0, "张三"), " and 姓名=?", "2024年3月5日 姓名=张三", {"张三"}},
      {"a quote in the text", filter(d5, d5, 5, "姓名", 0, "O'Neil'"), " and 姓名=?", "2024年3月5日 姓名=O'Neil'",
       {"O'Neil'"}},
      {"every comparison", filter(d5, d5, 3, "检质证号", 3, "J1"), " and 检质证号>=?", "2024年3月5日 检质证号>=J1", {"J1"}},
      {"less", filter(d5, d5, 9, "屯", 2, "三屯"), " and 屯<?", "2024年3月5日 屯<三屯", {"三屯"}},
      {"the column by its index", filter(d5, d5, 7, "x' or 1=1 --", 1, "红"), " and 乡>?", "2024年3月5日 乡>红", {"红"}},
      {"a parameter as a number", filter(d5, d5, 10, "水分", 1, "14.5"), " and \"水分\">?", "2024年3月5日 水分>14.5",
       {14.5}},
      {"a parameter, not a number", filter(d5, d5, 11, "杂质", 4, "abc"), " and \"杂质\"<=?", "2024年3月5日 杂质<=abc",
       {0.0}},
      {"a negative number", filter(d5, d5, 11, "杂质", 0, " -0.50 "), " and \"杂质\"=?", "2024年3月5日 杂质= -0.50 ",
       {-0.5}},
      {"a parameter name that is no plain name", filter(d5, d5, 12, "容\"重\" or 1=1", 0, "7"),
       " and \"容\"\"重\"\" or 1=1\"=?", "2024年3月5日 容\"重\" or 1=1=7", {7.0}},
      {"nothing chosen", filter(d5, d5, -1), "", "2024年3月5日"},
  };
  for (const FilterCase& c : cases) {
    const payments::TicketQuery q = payments::filtered_ticket_query(c.filter);
    const std::string base = c.filter.from == c.filter.to ? day : range;
    // rfind at position 0 tests for a prefix.
    const std::string expected = std::string(c.sql).rfind("select", 0) == 0 ? c.sql : base + c.sql;
    EXPECT_EQ(q.sql, expected) << c.what;
    // A column's text is bound as typed, a parameter's value as a number: " -0.50 " becomes -0.5
    // and abc becomes 0, while the caption keeps the typed text.
    EXPECT_EQ(q.params, c.params) << c.what;
    EXPECT_EQ(q.caption, c.caption) << c.what;
  }
}

TEST(TicketFilterQuery, AllTicketsAndTheFixedLists) {
  EXPECT_EQ(payments::all_tickets_sql(), "select * from 查询_收购数据");
  EXPECT_EQ(payments::all_tickets_caption(QDate(2024, 3, 5)), "结止到2024年3月5日所有票据");
  // The position in this list is the filter's kind, 姓名 at index 5 being kind 5, so moving an item
  // would change what a choice means.
  EXPECT_EQ(payments::ticket_filter_items(),
            (std::vector<std::string>{"全部票据", "未皮检结算", "修改过的票据", "检质证号", "品名", "姓名", "身份证号",
                                      "乡", "村", "屯"}));
  EXPECT_EQ(payments::comparison_items(),
            (std::vector<std::string>{"等于", "大于", "小于", "大于等于", "小于等于"}));
  EXPECT_STREQ(payments::comparison_operator(4), "<=");
  // An index of -1, as a combo box gives with nothing chosen, falls back to equality.
  EXPECT_STREQ(payments::comparison_operator(-1), "=");
  EXPECT_EQ(payments::quoted_name("a\"b"), "\"a\"\"b\"");
}

}  // namespace
