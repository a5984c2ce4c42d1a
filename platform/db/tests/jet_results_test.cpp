// Jet statements of the station run on a small data file, and what they give.
#include "db_test_util.h"
#include "platform/db/jet.h"
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using db_test::DataFileTest;
using Rows = std::vector<std::vector<std::string>>;

// Runs Jet statements through the data connection on a SQLite file and compares the rows with
// written-out results. The fixture fills a fresh file for each test with four tickets, two
// varieties, three vehicle types, three vouchers and three payment lines; the tests query these,
// and some add or delete rows of their own. Expected values follow from these rows and their
// insertion order, so a changed ticket or payment line shifts sums, identities and pages in
// several tests. Tests that use Now() first set the station clock to a fixed time.
class JetResults : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the inserts below would run on a connection that may not be open.
    if (HasFatalFailure()) return;
    struct Ticket {
      const char* no;
      QDateTime when;
      const char* variety;
      const char* name;
      double net;
      bool done;
    };
    // The times sit on the edges of a day: 23:59:59 on 4 March and 0:00:00 on 5 March are one
    // second apart, yet datediff('d') must put one day between them. The third ticket is the one
    // with done false and no payment line, so the "not in" and left join cases single it out.
    const std::vector<Ticket> tickets = {
        {"2024034001", QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59)), "玉米", "张三", 1000, true},
        {"2024035001", QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)), "玉米", "李四", 2000, true},
        {"2024035002", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), "大豆", "王五", 3000, false},
        {"2024036001", QDateTime(QDate(2024, 3, 6), QTime(8, 0, 0)), "玉米", "张三", 4000, true},
    };
    // 金额 is stored as net * 2 and 余额 as net, so 金额-余额 gives back the net value and sum(金额)/sum(净重)
    // is 20000/10000 = 2. The values bind to the ? marks by position and must stay in column
    // order.
    for (const Ticket& t : tickets)
      exec("insert into 收购数据表 (检质证号, 日期, 品名, 姓名, 净重, 金额, 余额, 皮检完成) values (?, ?, ?, ?, ?, ?, ?, ?)",
           {t.no, t.when, t.variety, t.name, t.net, t.net * 2, t.net, t.done});
    // There is no column list: the ten values fill 品种表 in its column order, so a column added to
    // or moved in that table breaks these two rows.
    exec("insert into 品种表 values ('01', '玉米', TRUE, 2, '玉米.grf', '', FALSE, 0, '1.2;1.1', 0)");
    exec("insert into 品种表 values ('02', '大豆', FALSE, 1, '大豆.grf', '', FALSE, 0, '', 0)");
    // Insertion order counts: TOP 2 without an ORDER BY is expected to give 四轮 and 三轮, and the
    // delete test lists the remaining rows in this order.
    for (const char* v : {"四轮", "三轮", "小四轮"}) exec("insert into 车种表 values (?)", {v});
    exec("insert into 付款单 (单号, 日期, 应付, 实付) values ('20240305001', #2024-3-5#, 4000, 4000)");
    exec("insert into 付款单 (单号, 日期, 应付, 实付) values ('20240305002', #2024-3-5#, 2000, 1500)");
    exec("insert into 付款单 (单号, 日期, 应付, 实付) values ('20240306001', #2024-3-6#, 100, 100)");
    // The three lines get the IDs 1, 2 and 3 in the order of these inserts. The view test names
    // them, and the identity test expects 4 for the next one.
    exec("insert into 付款明细 (付款单号, 检质证号, 姓名, 应付金额, 实付金额, 余额) values "
         "('20240305001', '2024035001', '李四', 4000, 4000, 0)");
    exec("insert into 付款明细 (付款单号, 检质证号, 姓名, 应付金额, 实付金额, 余额) values "
         "('20240305002', '2024034001', '张三', 2000, 1500, 500)");
    // A line whose voucher row is gone.
    exec("insert into 付款明细 (付款单号, 检质证号, 姓名, 应付金额, 实付金额, 余额) values "
         "('20240301009', '2024036001', '张三', 8000, 100, 7900)");
  }
};

// The params fill the ? marks from left to right. The rows hold text as the rows() helper returns
// it: NULL is "<null>", booleans are 真 and 假, and whole amounts have no decimal part.
struct QueryCase {
  const char* jet;
  db::Params params;
  Rows rows;
};

TEST_F(JetResults, StatementsOfThePartsGiveJetsRows) {
  // datediff('d', 日期, X) is X's day minus the row's day, so <=0 keeps rows on or after X and >=0
  // rows up to it. For X = 5 March the ticket of 4 March gives 1 and passes >=0 but not <=0.
  // round(2.675, 2) must give 2.68 although the nearest binary value lies just under 2.675. In the
  // BETWEEN case TOP 2 and TOP 3 have the maxima 2024035001 and 2024035002, which gives a page of
  // two rows.
  const std::vector<QueryCase> cases = {
      // datediff('d', a, b): days from a's day to b's day.
      {"select 检质证号 from 收购数据表 where datediff('d',日期,#2024-3-5#)=0 order by 检质证号",
       {},
       {{"2024035001"}, {"2024035002"}}},
      {"select 检质证号 from 收购数据表 where dateDiff('d',日期, #2024-3-5#)<=0 and dateDiff('d',日期,#2024-3-6#)>=0 "
       "order by 检质证号",
       {},
       {{"2024035001"}, {"2024035002"}, {"2024036001"}}},
      {"select 检质证号 from 收购数据表 where datediff('d',日期,#2024-3-5#)>=0 and 皮检完成=TRUE order by 检质证号",
       {},
       {{"2024034001"}, {"2024035001"}}},
      {"select datediff('d', #2024-2-28#, #2024-3-1#), datediff('d', #2024-3-1 23:59:59#, #2024-2-28#), "
       "datediff('d', NULL, #2024-3-1#)",
       {},
       {{"2", "-2", "<null>"}}},
      // The voucher number of a day: the highest number, compared as text.
      {"select max(单号) from 付款单 where DateDiff('d',日期,#2024/03/05#)=0", {}, {{"20240305002"}}},
      {"select max(单号) from 付款单 where DateDiff('d',日期,#2024/03/07#)=0", {}, {{"<null>"}}},
      // The highest ticket number of today, by a range on the date.
      {"select max(检质证号) from 收购数据表 where 日期>=? and 日期<?",
       {QDate(2024, 3, 5), QDate(2024, 3, 6)},
       {{"2024035002"}}},
      {"select count(*) as CS from 收购数据表 where 检质证号=?", {"2024035001"}, {{"1"}}},
      // round: half away from zero on the decimal form.
      {"select round(2.675, 2), round(0.125, 2), round(-2.5), round(1234.5678, -2), round(NULL, 2)",
       {},
       {{"2.68", "0.13", "-3", "1200", "<null>"}}},
      {"select round(sum(金额)/sum(净重), 4) from 收购数据表", {}, {{"2"}}},
      // TOP n, also inside nested selects.
      {"select top 2 车种 from 车种表", {}, {{"四轮"}, {"三轮"}}},
      {"select top 1 * from 品种表", {}, {{"01", "玉米", "真", "2", "玉米.grf", "", "假", "0", "1.2;1.1", "0"}}},
      {"SELECT 检质证号 FROM 收购数据表 where 检质证号 between (select max(检质证号) from (select top 2 检质证号 "
       "from 收购数据表 order by 检质证号)) and (select max(检质证号) from (select top 3 检质证号 from 收购数据表 "
       "order by 检质证号))",
       {},
       {{"2024035001"}, {"2024035002"}}},
      // not in (select ...), nested inner joins in parentheses, left joins.
      {"select 检质证号 from 收购数据表 where 检质证号 not in (select 检质证号 from 付款明细) order by 检质证号",
       {},
       {{"2024035002"}}},
      {"select a.检质证号, b.品种编号, c.付款单号 from (收购数据表 as a inner join 品种表 as b on a.品名 = b.品名) "
       "inner join 付款明细 as c on c.检质证号 = a.检质证号 order by a.检质证号",
       {},
       {{"2024034001", "01", "20240305002"}, {"2024035001", "01", "20240305001"}, {"2024036001", "01", "20240301009"}}},
      {"select a.检质证号, c.实付金额 from 收购数据表 as a left join 付款明细 as c on c.检质证号 = a.检质证号 where "
       "a.品名 = ? order by a.检质证号",
       {"大豆"},
       {{"2024035002", "<null>"}}},
      // Sum and max, an expression with an alias, booleans and brackets.
      {"SELECT 检质证号, 金额-余额 AS 已付, 余额 FROM [收购数据表] where [余额]<>0 and 皮检完成=true order by 检质证号",
       {},
       {{"2024034001", "1000", "1000"}, {"2024035001", "2000", "2000"}, {"2024036001", "4000", "4000"}}},
      {"select 品名 from 品种表 where 使用=TRUE", {}, {{"玉米"}}},
      {"select Sum(净重) as 净重, count(*) as zs, 品名 from 收购数据表 group by 品名 order by 品名",
       {},
       {{"3000", "1", "大豆"}, {"7000", "3", "玉米"}}},
      {"select sum(实付金额) from 付款明细 where 姓名=?", {"无此人"}, {{"<null>"}}},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the Jet text is printed because a
  // case has no other name.
  for (const QueryCase& c : cases) {
    EXPECT_EQ(rows(c.jet, c.params), c.rows) << c.jet;
  }
}

TEST_F(JetResults, ThePaymentsViewIsARightJoinAndIsCreatedOnce) {
  const std::string create =
      "CREATE VIEW 付款 AS SELECT 付款明细.ID, 付款单.单号, 付款单.日期, 付款单.付款人, 付款单.付款账号, 付款单.身份证号, "
      "付款单.收款人, 付款单.收款账号, 付款单.备注, 付款明细.检质证号, 付款明细.姓名, 付款明细.车号, 付款明细.品种, "
      "付款明细.应付金额, 付款明细.实付金额 FROM 付款单 RIGHT JOIN 付款明细 ON 付款单.单号 = 付款明细.付款单号;";
  EXPECT_TRUE(db_.execute(create)) << db_.last_error();
  // Every later records query runs it again: it fails and changes nothing.
  EXPECT_FALSE(db_.execute(create));
  EXPECT_EQ(rows("select id, 单号, 日期, 检质证号, 实付金额 from 付款 order by id"),
            (Rows{{"1", "20240305001", "2024年3月5日", "2024035001", "4000"},
                  {"2", "20240305002", "2024年3月5日", "2024034001", "1500"},
                  {"3", "<null>", "<null>", "2024036001", "100"}}));
  EXPECT_EQ(rows("select count(*) from 付款 where 姓名=?", {"张三"}), (Rows{{"2"}}));
  EXPECT_EQ(rows("select sum(实付金额) from 付款"), (Rows{{"5600"}}));
  // The records page: positions 2 to 3 of the lines in id order.
  EXPECT_EQ(rows("SELECT ID FROM 付款 where id between(select max(id) from (select top 2 id from 付款 order by id)) "
                 "and (select max(id) from (select top 3 id from 付款 order by id))"),
            (Rows{{"2"}, {"3"}}));
}

TEST_F(JetResults, NowIsTheStationClock) {
  // Now() in a statement reads this clock, so stored times can be compared exactly. The clock must
  // be set before the insert that should carry its time.
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)));
  exec("insert into 检斤出库单 (单号, 日期, 皮重, 检斤状态) values ('CK00001', Now(), 10000, 1)");
  // INSERT ... SELECT with the database's current time, as the outbound
  // modification copies a ticket.
  clock.set(QDateTime(QDate(2024, 3, 6), QTime(9, 0, 0)));
  // The copy keeps the 日期 stored under the first clock setting while Now() gives the second, so
  // the two columns show that the time is taken anew for this statement.
  exec("insert into 已改出库单 (单号, 日期, 皮重, 检斤状态, 手工标志, 修改标志, 修改时间) select 单号, 日期, 皮重, "
       "检斤状态, 手工标志, 修改标志, Now() from 检斤出库单 where 单号=?",
       {"CK00001"});
  EXPECT_EQ(rows("select 日期, 修改时间, 手工标志 from 已改出库单"),
            (Rows{{"2024年3月5日 8:07:09", "2024年3月6日 9:00:00", "假"}}));
  // A date column reads back in the Chinese form above; Now() in the select list has no column
  // behind it and comes back as plain text with padded digits.
  EXPECT_EQ(rows("select Now()"), (Rows{{"2024-03-06 09:00:00"}}));
}

// Each condition runs in two forms, as a range on the column and as a call of the function, and
// both must give the same tickets. Two column spellings, seven dates and three operators make 42
// pairs. The ticket with a NULL date belongs in neither result, as a comparison with NULL is not
// true.
TEST_F(JetResults, DayRangesGiveTheRowsOfTheFunction) {
  // Tickets at both ends of each day, and one without a date; the fixture's
  // four are there too.
  exec("insert into 收购数据表 (检质证号, 日期) values ('N1', NULL)");
  exec("insert into 收购数据表 (检质证号, 日期) values ('E1', ?)", {QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1))});
  exec("insert into 收购数据表 (检质证号, 日期) values ('E2', ?)", {QDateTime(QDate(2024, 3, 6), QTime(23, 59, 59))});
  exec("insert into 收购数据表 (检质证号, 日期) values ('E3', ?)", {QDateTime(QDate(2024, 3, 7), QTime(0, 0, 0))});
  exec("insert into 收购数据表 (检质证号, 日期) values ('E4', ?)", {QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))});
  exec("insert into 收购数据表 (检质证号, 日期) values ('E5', ?)", {QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0))});
  // One second before midnight, Now() still belongs to 5 March. A range built from the exact time
  // and not from its day would give other rows than the function.
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
  const std::vector<std::string> dates = {"#2024-3-4#", "#2024-3-5#", "#2024-3-6 12:00#", "#2023-12-31#", "#2024/1/1#",
                                          "#2024-2-29#", "Now()"};
  for (const char* column : {"日期", "a.日期"}) {
    for (const std::string& date : dates) {
      for (const char* op : {"=", "<=", ">="}) {
        // An example is datediff('d',日期,#2024-3-5#)<=0. Neither the columns nor the dates contain
        // an operator, so find(op) below cuts this text right after the call.
        const std::string cond = std::string("datediff('d',") + column + "," + date + ")" + op + "0";
        const std::string ranged = "select 检质证号 from 查询_收购数据 as a where " + cond + " order by 检质证号";
        // In parentheses the call is no condition of its own: the function runs.
        const std::string function = "select 检质证号 from 查询_收购数据 as a where (" +
                                     cond.substr(0, cond.find(op)) + ")" + op + "0 order by 检质证号";
        // The comparison of rows proves nothing if both texts end up in the same form, so the
        // forms are checked first. A rewriter that looked through the parentheses would fail the
        // second check.
        ASSERT_EQ(db::translate_jet_sql(ranged)->find("datediff"), std::string::npos) << ranged;
        ASSERT_NE(db::translate_jet_sql(function)->find("datediff"), std::string::npos) << function;
        EXPECT_EQ(rows(ranged), rows(function)) << ranged;
      }
    }
  }
  // The pairs above could agree on a wrong answer, so one day is also checked against named
  // tickets, dated 0:00:00, 23:59:59 and 0:00:01 on 5 March.
  EXPECT_EQ(rows("select 检质证号 from 收购数据表 where datediff('d',日期,#2024-3-5#)=0 order by 检质证号"),
            (Rows{{"2024035001"}, {"2024035002"}, {"E1"}}));
}

TEST_F(JetResults, ADayRangeUsesTheDateIndexAndTheClockOfEachRun) {
  // Joins the last column of each EXPLAIN QUERY PLAN row, where SQLite puts the readable step, so
  // that the index name can be searched for. The index is ordered by the value of 日期 itself, so a
  // range on the column can use it and a function call on the column cannot.
  const auto plan = [&](const std::string& sql) {
    std::string all;
    for (const auto& row : rows("explain query plan " + sql)) all += row.back() + "\n";
    return all;
  };
  EXPECT_NE(plan("select * from 查询_收购数据 where datediff('d',日期,#2024-3-5#)=0").find("收购数据表_日期"),
            std::string::npos);
  // These bounds come from a function of the clock, but they do not depend on the row, so the
  // index must still serve.
  EXPECT_NE(plan("select * from 查询_收购数据 where datediff('d',日期,Now())=0").find("收购数据表_日期"),
            std::string::npos);
  // One statement text, run on two days: its bounds follow the clock.
  const std::string today = "select 检质证号 from 收购数据表 where datediff('d',日期,Now())=0 order by 检质证号";
  // Noon on 5 March selects the two tickets of that day. One second past midnight on 6 March
  // selects the ticket dated 8:00 that day, although this is later than the clock. Bounds worked
  // out once and kept with the statement text would repeat the first day's rows.
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
  EXPECT_EQ(rows(today), (Rows{{"2024035001"}, {"2024035002"}}));
  clock.set(QDateTime(QDate(2024, 3, 6), QTime(0, 0, 1)));
  EXPECT_EQ(rows(today), (Rows{{"2024036001"}}));
}

TEST_F(JetResults, DeletesWithAndWithoutStarAndTheIdentity) {
  // SQLite has no "DELETE *", so this passes only after the rewriter has taken the star out.
  exec("delete * from 车种表 where 车种=?", {"三轮"});
  EXPECT_EQ(rows("select 车种 from 车种表"), (Rows{{"四轮"}, {"小四轮"}}));
  exec("DELETE FROM 车种表");
  EXPECT_EQ(rows("select count(*) from 车种表"), (Rows{{"0"}}));
  exec("insert into 付款明细 (付款单号, 检质证号) values ('20240307001', '2024035002')");
  // last_insert_rowid() belongs to a connection, so the identity has to be read on the one that
  // did the insert, before it inserts anything else.
  EXPECT_EQ(rows("SELECT @@IDENTITY"), (Rows{{"4"}}));
}

// An unusable argument must fail the statement and not turn into NULL, which would look like an
// empty value. The datediff cases need rows in the ticket table, since the function runs per row
// and would not be called on an empty table. A failed query() gives the handle 0.
TEST_F(JetResults, AFunctionGivenWhatItCannotUseFailsTheStatement) {
  for (const char* sql : {"select datediff('m', 日期, #2024-3-5#) from 收购数据表",
                          "select datediff('d', 品名, #2024-3-5#) from 收购数据表", "select round('abc', 2)",
                          "select round(1.5, 'x')"}) {
    EXPECT_EQ(db_.query(sql), 0) << sql;
  }
}

}  // namespace
