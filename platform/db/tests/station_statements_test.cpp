// The statements the windows and reports write, as they build them (with
// sample values in place of the typed ones), run on a small data file: each
// is accepted and gives the rows the station expects.
#include "db_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using db_test::DataFileTest;
using Rows = std::vector<std::vector<std::string>>;

// Fills the base fixture's data file with a small set of related records: purchase tickets over
// two days with their extra values, varieties, accounts, customers, payment vouchers with lines,
// and outbound slips. The expected rows in the tests are selections and sums of these numbers, and
// some rely on the ids given in insertion order, so a changed, added or reordered record here
// changes results in several tests.
class StationStatements : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // inserts would go on against a data file that isn't ready.
    if (HasFatalFailure()) return;
    // In the samples `after` is net less impurity (1000 - 10 = 990), and `balance` is the part of
    // `amount` still unpaid, so the first ticket has 2000 - 500 = 1500 paid.
    struct Ticket {
      const char* no;
      const char* when;  // Jet date literal
      const char* variety;
      const char* name;
      const char* address;
      double net, impurity, after, amount, balance, grain;
      bool done, changed;
    };
    // Each ticket serves a condition tested later: the second is the one marked changed, the third
    // has an apostrophe in the name and no address, and the fourth is the one not completed and
    // the one on the next day.
    const std::vector<Ticket> tickets = {
        {"2024035001", "#2024-3-5 8:0:0#", "玉米", "张三", "拉林镇红旗村三屯", 1000, 10, 990, 2000, 500, 1900, true, false},
        {"2024035002", "#2024-3-5 9:30:0#", "玉米", "李四", "五常市向阳乡东升村", 2000, 20, 1980, 4000, 4000, 3800, true,
         true},
        {"2024035003", "#2024-3-5 10:0:0#", "大豆", "王'五", "", 3000, 0, 3000, 9000, 9000, 9000, true, false},
        {"2024036001", "#2024-3-6 7:0:0#", "玉米", "张三", "拉林镇红旗村三屯", 500, 5, 495, 1000, 1000, 950, false,
         false},
    };
    // The date is written into the statement as a Jet literal, so that form is exercised too. The
    // other values are bound, which is why the name with an apostrophe needs no doubling here.
    for (const Ticket& t : tickets)
      exec(std::string("insert into 收购数据表 (检质证号, 日期, 品名, 姓名, 住址, 净重, 掺杂扣量, 扣后净重, 金额, 余额, "
                       "粮食价款, 皮检完成, 修改标志, 车牌号, 卡号) values (?, ") +
               t.when + ", ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A1', 'K1')",
           {t.no, t.variety, t.name, t.address, t.net, t.impurity, t.after, t.amount, t.balance, t.grain, t.done,
            t.changed});
    // One named value of a ticket per row. The query 查询_收购数据 presents these names as columns, so a
    // name used here can be selected there like a field of the ticket.
    struct Value {
      const char* no;
      const char* name;
      double value;
      bool typed;
    };
    // The gaps matter: 卸车费 is held by one ticket only, and 2024035003 and 2024036001 have no 水分扣量.
    // They show how conditions and sums treat a value that isn't there.
    const std::vector<Value> values = {
        {"2024035001", "等级", 1, true},     {"2024035001", "水分", 14, true},  {"2024035001", "水分扣量", 5, false},
        {"2024035002", "等级", 1, true},     {"2024035002", "水分", 14, true},  {"2024035002", "水分扣量", 7, false},
        {"2024035002", "卸车费", 3, false},  {"2024035003", "等级", 2, true},   {"2024035003", "水分", 13, true},
        {"2024036001", "等级", 1, true},     {"2024036001", "水分", 15, true},
    };
    for (const Value& v : values)
      exec("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values (?, ?, ?, ?)",
           {v.no, v.name, v.value, v.typed});
    // With no column list, the values must match the table's columns in number and order.
    exec("insert into 品种表 values ('01', '玉米', TRUE, 2, '玉米.grf', '', FALSE, 0, '1.2;1.1', 0)");
    exec("insert into 品种表 values ('02', '大豆', FALSE, 1, '大豆.grf', '', FALSE, 0, '', 0)");
    // The accounts get ids 1 and 2 in this order; the tests expect those ids, take the first as
    // the payer and delete the second.
    exec("insert into 账户 (账号, 管理人, 密码保护, 密码) values ('6222000011112222', '赵一', FALSE, '')");
    exec("insert into 账户 (账号, 管理人, 密码保护, 密码) values ('6222000011113333', '钱二', TRUE, 'h')");
    exec("insert into 客户 (单位名称, 地址, 电话, 传真, 联系人1, 职务1, 电话1, 联系人2, 职务2, 电话2) values "
         "('甲''s粮库', '哈尔滨', '1', '2', '孙', '经理', '3', '', '', '')");
    // The columns left out here must later read as empty text.
    exec("insert into 客户 (单位名称) values ('乙公司')");
    // Vouchers saved one after the other, each with its lines.
    exec("insert into 付款单 (单号, 日期, 应付, 实付, 收款人) values ('20240305001', #2024/03/05#, 4500, 4500, '张三')");
    // The four voucher lines get ids 1 to 4 in the order of insertion, and the paging cases are
    // worked out from those ids.
    exec("insert into 付款明细 (付款单号, 检质证号, 姓名, 应付金额, 实付金额, 余额) values "
         "('20240305001', '2024035001', '张三', 2000, 1500, 500)");
    exec("insert into 付款明细 (付款单号, 检质证号, 姓名, 应付金额, 实付金额, 余额) values "
         "('20240305001', '2024036001', '张三', 3000, 3000, 0)");
    exec("insert into 付款单 (单号, 日期, 应付, 实付, 收款人) values ('20240306001', #2024/03/06#, 100, 100, '李四')");
    exec("insert into 付款明细 (付款单号, 检质证号, 姓名, 应付金额, 实付金额, 余额) values "
         "('20240306001', '2024035002', '李四', 100, 100, 0)");
    exec("insert into 付款单 (单号, 日期, 应付, 实付, 收款人) values ('20240306002', #2024/03/06#, 50, 50, '张三')");
    exec("insert into 付款明细 (付款单号, 检质证号, 姓名, 应付金额, 实付金额, 余额) values "
         "('20240306002', '2024035001', '张三', 500, 50, 450)");
    // The ID in this view is that of the line, not of the voucher. The right join keeps a line
    // even when no voucher has its number, and a voucher with two lines appears twice.
    exec("CREATE VIEW 付款 AS SELECT 付款明细.ID, 付款单.单号, 付款单.日期, 付款单.付款人, 付款单.付款账号, 付款单.身份证号, "
         "付款单.收款人, 付款单.收款账号, 付款单.备注, 付款明细.检质证号, 付款明细.姓名, 付款明细.车号, 付款明细.品种, "
         "付款明细.应付金额, 付款明细.实付金额 FROM 付款单 RIGHT JOIN 付款明细 ON 付款单.单号 = 付款明细.付款单号;");
    // For a slip in state 2, net is gross less tare and amount is net times price: 40000 - 10000 =
    // 30000, and 30000 * 1.5 = 45000. The one slip in state 1 has its tare only, with zeros for
    // the rest.
    struct Outbound {
      const char* no;
      const char* consignee;
      const char* when;
      double tare, gross, net, price, amount;
      int state;
      bool manual, changed;
    };
    const std::vector<Outbound> outbound = {
        {"CK00001", "甲's粮库", "#2024-3-5 8:7:9#", 10000, 40000, 30000, 1.5, 45000, 2, true, false},
        {"CK00002", "甲's粮库", "#2024-3-5 9:0:0#", 10000, 30000, 20000, 1.2, 24000, 2, false, true},
        {"CK00003", "乙公司", "#2024-3-6 7:0:0#", 12000, 22000, 10000, 1.1, 11000, 2, false, false},
        {"CK00004", "乙公司", "#2024-3-6 9:0:0#", 9000, 0, 0, 0, 0, 1, false, false},
    };
    for (const Outbound& o : outbound)
      exec(std::string("insert into 检斤出库单 (单号, 收货单位, 品名, 日期, 皮重, 毛重, 净重, 单价, 金额, 检斤状态, "
                       "手工标志, 修改标志) values (?, ?, '玉米', ") +
               o.when + ", ?, ?, ?, ?, ?, ?, ?, ?)",
           {o.no, o.consignee, o.tare, o.gross, o.net, o.price, o.amount, o.state, o.manual, o.changed});
    // An earlier state of CK00002, with gross 31000 and net 21000 where the current slip has 30000
    // and 20000. The slip number is therefore in both tables.
    exec("insert into 已改出库单 (单号, 收货单位, 品名, 日期, 皮重, 毛重, 净重, 检斤状态, 修改时间) values "
         "('CK00002', '甲''s粮库', '玉米', #2024-3-5 9:0:0#, 10000, 31000, 21000, 2, #2024-3-5 10:0:0#)");
  }

  // One column of every row of a query, as text.
  std::vector<std::string> column_of(const std::string& sql, const char* column) {
    // Rows are kept in the order the query returns them, so a comparison with the result checks
    // the order as well.
    std::vector<std::string> out;
    const int h = db_.query(sql);
    EXPECT_NE(h, 0) << sql << "\n" << db_.last_error();
    for (; !db_.is_eof(h); db_.move_next(h)) out.push_back(db_.field(h, column).as_text());
    db_.close_recordset(h);
    return out;
  }
};

// A statement in Jet form, the values for its question marks, and the full result as text, row by
// row.
struct RowsCase {
  std::string jet;
  db::Params params;
  Rows rows;
};

TEST_F(StationStatements, PaymentAndAccountStatements) {
  // Ends in a space so that a condition can be appended. 已付 is computed, not stored: ticket
  // 2024035001 gives 2000 - 500 = 1500.
  const std::string query_page = "SELECT 检质证号, 日期, 品名,姓名, 车牌号,卡号,金额, 金额-余额 AS 已付, 余额 FROM 收购数据表 ";
  const std::vector<RowsCase> cases = {
      {"select * from 系统参数", {}, {{"测试粮库"}}},
      // The payer of a new voucher: the first account.
      {"select top 1 * from 账户", {}, {{"1", "6222000011112222", "赵一", "假", ""}}},
      {"select * from 账户", {}, {{"1", "6222000011112222", "赵一", "假", ""}, {"2", "6222000011113333", "钱二", "真", "h"}}},
      // The voucher entry's query page, with a text and with a number condition.
      {query_page + "where 姓名 = '王''五'",
       {},
       {{"2024035003", "2024年3月5日 10:00:00", "大豆", "王'五", "A1", "K1", "9000", "0", "9000"}}},
      {query_page + "where 余额 < 1000",
       {},
       {{"2024035001", "2024年3月5日 8:00:00", "玉米", "张三", "A1", "K1", "2000", "1500", "500"}}},
      // The ticket choice: unpaid tickets in stored order.
      {"select 检质证号, 品名, 姓名, 身份证号, 车牌号, 卡号, 余额 from 收购数据表 where 余额<>0 and 姓名=?",
       {"张三"},
       {{"2024035001", "玉米", "张三", "", "A1", "K1", "500"}, {"2024036001", "玉米", "张三", "", "A1", "K1", "1000"}}},
      // The records list with a filter, its count and its total.
      {"select count(*) from 付款 where 姓名=?", {"张三"}, {{"3"}}},
      {"select sum(实付金额) from 付款 where 姓名=?", {"张三"}, {{"4550"}}},
      {"select sum(实付金额) from 付款 where 姓名=?", {"无此人"}, {{""}}},
      // A records page: positions 2 to 3, as the page statement is written.
      {"SELECT ID, 单号, 检质证号 FROM 付款 where id between(select max(id) from (select top 2 id from 付款)) and "
       "(select max(id) from (select top 3 id from 付款))",
       {},
       {{"2", "20240305001", "2024036001"}, {"3", "20240306001", "2024035002"}}},
      {"SELECT ID FROM 付款 where 姓名=? and id between(select max(id) from (select top 2 id from 付款 where 姓名=?)) "
       "and (select max(id) from (select top 3 id from 付款 where 姓名=?))",
       {"张三", "张三", "张三"},
       {{"2"}, {"4"}}},
      // The records print and the voucher print, as report texts.
      {"select ID, 收款人 from 付款 where 收款人='李四'", {}, {{"3", "李四"}}},
      {"select 检质证号, 实付金额 from 付款明细 where 付款单号='20240305001'",
       {},
       {{"2024035001", "1500"}, {"2024036001", "3000"}}},
      {"select 单号, 日期, 应付 from 付款单 where 单号='20240305001'", {}, {{"20240305001", "2024年3月5日", "4500"}}},
      // Customers.
      {"select ID,单位名称 from 客户 ", {}, {{"1", "甲's粮库"}, {"2", "乙公司"}}},
      {"select 单位名称,地址,电话,传真,联系人1,职务1,电话1,联系人2,职务2,电话2 from 客户 where ID=1",
       {},
       {{"甲's粮库", "哈尔滨", "1", "2", "孙", "经理", "3", "", "", ""}}},
      {"select 单位名称,地址,电话,传真,联系人1,职务1,电话1,联系人2,职务2,电话2 from 客户 where ID=2",
       {},
       {{"乙公司", "", "", "", "", "", "", "", "", ""}}},
      {"select MAX(ID) from 客户", {}, {{"2"}}},
  };
  for (const RowsCase& c : cases) {
    const std::string& sql = c.jet;
    // NULLs read as their type's empty value here, as the windows read them.
    Rows got;
    const int h = db_.query(sql, c.params);
    EXPECT_NE(h, 0) << sql << "\n" << db_.last_error();
    for (; !db_.is_eof(h); db_.move_next(h)) {
      std::vector<std::string> row;
      // Field positions start at 1, so the loop includes field_count itself.
      for (int i = 1; i <= db_.field_count(h); ++i) row.push_back(db_.field(h, i).as_text());
      got.push_back(row);
    }
    db_.close_recordset(h);
    EXPECT_EQ(got, c.rows) << sql;
  }
  // A new account number is checked against the stored ones.
  EXPECT_EQ(count("select count(id) from 账户 where 账号=?", {"6222000011113333"}), 1);
  // These checks and the deletions below come after the table of cases, which still expects both
  // accounts and both customers.
  EXPECT_EQ(count("select count(id) from 账户 where 账号=?", {"6222000011119999"}), 0);
  // Deleting an account and a customer.
  exec("delete * from 账户 where id=2");
  exec("DELETE * FROM 客户 WHERE ID=?", {2});
  EXPECT_EQ(count("select count(*) from 账户"), 1);
  EXPECT_EQ(count("select count(*) from 客户"), 1);
}

// A statement and the ticket or slip numbers it should select; the other columns are left
// unchecked.
struct TicketsCase {
  std::string jet;
  std::vector<std::string> tickets;  // 检质证号 of the rows, in order
};

TEST_F(StationStatements, TicketQueryConditions) {
  const std::string base = "select * from 查询_收购数据";
  // dateDiff counts the days from the ticket's date to the given day, so <=0 means on or after the
  // first day and >=0 means on or before the last. The ticket of the 6th gives -1 and 0 and is
  // inside.
  const std::string range =
      " where dateDiff('d',日期, #2024-3-5#)<=0 and dateDiff('d',日期,#2024-3-6#)>=0";
  // Whole calendar days are counted, so 8:00 and 10:00 on the 5th both give 0.
  const std::string day = " where dateDiff('d',日期,#2024-3-5#)=0";
  // SetUp stores only the full address, so 乡, 村 and 屯 have to come from the query splitting it:
  // 拉林镇红旗村三屯 yields 拉林镇 and 三屯. A ticket without a value meets no comparison on it, so 水分扣量<6
  // finds only the ticket with 5, not the two that have none.
  const std::vector<TicketsCase> cases = {
      {base + range, {"2024035001", "2024035002", "2024035003", "2024036001"}},
      {base + day, {"2024035001", "2024035002", "2024035003"}},
      {base + range + " and 皮检完成=false", {"2024036001"}},
      {base + day + " and 修改标志=true", {"2024035002"}},
      {base + day + " and 姓名='王''五'", {"2024035003"}},
      {base + range + " and 姓名='张三'", {"2024035001", "2024036001"}},
      {base + range + " and 乡='拉林镇'", {"2024035001", "2024036001"}},
      {base + range + " and 村='东升村'", {"2024035002"}},
      {base + range + " and 屯='三屯'", {"2024035001", "2024036001"}},
      {base + range + " and 水分>=14", {"2024035001", "2024035002", "2024036001"}},
      {base + range + " and 等级=2", {"2024035003"}},
      {base + range + " and 水分扣量<6", {"2024035001"}},
      {base, {"2024035001", "2024035002", "2024035003", "2024036001"}},
  };
  for (const TicketsCase& c : cases) EXPECT_EQ(column_of(c.jet, "检质证号"), c.tickets) << c.jet;
}

TEST_F(StationStatements, PurchaseReports) {
  // Only acceptance matters here: a handle other than 0 means that the ticket query has the
  // column, including 卸车费, which comes from a single ticket.
  for (const char* column : {"等级", "水分", "卸车费"}) {
    const int h = db_.query(std::string("select top 1 ") + column + " from 查询_收购数据");
    EXPECT_NE(h, 0) << column << ": " << db_.last_error();
    db_.close_recordset(h);
  }
  // Two maize tickets of the 5th share grade 1 and moisture 14 and fall into one group: impurity
  // 10 + 20 = 30, net 1000 + 2000 = 3000, moisture deduction 5 + 7 = 12, net after deduction 990 +
  // 1980 = 2970, amount 2000 + 4000 = 6000. The unloading fee is 3, as just one of them has it.
  const std::string select =
      "SELECT count(*) as zs,a.品名 ,a.等级,a.水分,Sum(a.卸车费) as 卸车费,Sum(a.掺杂扣量) AS 掺杂扣量, Sum(a.净重) AS "
      "净重,Sum(a.水分扣量) AS 水分扣量,Sum(a.扣后净重) AS 扣后净重, Sum(a.金额) AS 金额 ,Sum(a.粮食价款) as 粮食价款  "
      "FROM 查询_收购数据 AS a";
  // Kept apart from the select because each case puts its own condition between the two.
  const std::string group = " GROUP BY a.品名,a.等级,a.水分";
  // The soybean ticket has neither 卸车费 nor 水分扣量, so those sums are NULL and read as empty text
  // rather than 0. When no ticket meets the condition, the grouped query returns no row at all,
  // unlike a plain sum.
  const std::vector<RowsCase> cases = {
      // Daily, all varieties.
      {select + " where datediff('d',a.日期,#2024-3-5#)=0 and 皮检完成=TRUE " + group,
       {},
       {{"1", "大豆", "2", "13", "", "0", "3000", "", "3000", "9000", "9000"},
        {"2", "玉米", "1", "14", "3", "30", "3000", "12", "2970", "6000", "5700"}}},
      // Daily, one variety.
      {select + " where a.品名='玉米' and datediff('d',a.日期,#2024-3-5#)=0 and 皮检完成=TRUE" + group,
       {},
       {{"2", "玉米", "1", "14", "3", "30", "3000", "12", "2970", "6000", "5700"}}},
      // Summary up to a day: the incomplete ticket of the 6th stays out.
      {select + " where a.品名='玉米' and datediff('d',a.日期,#2024-3-6#)>=0 and 皮检完成=TRUE " + group,
       {},
       {{"2", "玉米", "1", "14", "3", "30", "3000", "12", "2970", "6000", "5700"}}},
      {select + " where datediff('d',a.日期,#2024-3-4#)>=0 and 皮检完成=TRUE" + group, {}, {}},
      // The older build's report, with its closing ";".
      {"SELECT count(*) as zs,a.品名, a.等级, a.水分, Sum(a.掺杂扣量) AS 掺杂扣量, Sum(a.净重) AS 净重,Sum(a.水分扣量) "
       "AS 水分扣量,Sum(a.扣后净重) AS 扣后净重, Sum(a.金额) AS 金额 FROM 查询_收购数据 AS a where "
       "datediff('d',a.日期,#2024-3-6#)>=0 and 皮检完成=TRUE  GROUP BY a.品名, a.等级, a.水分; ",
       {},
       {{"1", "大豆", "2", "13", "0", "3000", "", "3000", "9000"}, {"2", "玉米", "1", "14", "30", "3000", "12", "2970", "6000"}}},
      {"SELECT 品名 from 品种表", {}, {{"大豆"}, {"玉米"}}},
  };
  for (const RowsCase& c : cases) {
    Rows got;
    const int h = db_.query(c.jet, c.params);
    EXPECT_NE(h, 0) << c.jet << "\n" << db_.last_error();
    for (; !db_.is_eof(h); db_.move_next(h)) {
      std::vector<std::string> row;
      for (int i = 1; i <= db_.field_count(h); ++i) row.push_back(db_.field(h, i).as_text());
      got.push_back(row);
    }
    db_.close_recordset(h);
    // The order of the groups is not part of the report's meaning.
    std::sort(got.begin(), got.end());
    // The expected rows are sorted in a copy by the same text order, so they can be written in any
    // order in the table above.
    Rows want = c.rows;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.jet;
  }
}

// Day conditions on outbound slips work as for tickets, and 检斤状态=2 leaves out CK00004. The
// statistics at the end take the average price from the totals, not from the single prices: (45000
// + 24000) / (30000 + 20000) = 1.38.
TEST_F(StationStatements, OutboundQueriesAndStatistics) {
  const std::vector<TicketsCase> tickets = {
      {"select * from 检斤出库单", {"CK00001", "CK00002", "CK00003", "CK00004"}},
      {"select * from 检斤出库单 where  datediff('d',日期,#2024-3-5#)=0", {"CK00001", "CK00002"}},
      {"select * from 检斤出库单 where  datediff('d',日期,#2024-3-5#)<=0 and datediff('d',日期,#2024-3-6#)>=0 and "
       "检斤状态=1",
       {"CK00004"}},
      {"select * from 检斤出库单 where 手工标志=true", {"CK00001"}},
      {"select * from 检斤出库单 where 修改标志=true", {"CK00002"}},
      {"select * from 检斤出库单 where 单号='CK00003'", {"CK00003"}},
      {"select * from 已改出库单 where 单号='CK00002'", {"CK00002"}},
      {"select * from 已改出库单 where 单号='CK00001'", {}},
      // The older build's outbound report, without grouping.
      {"select * from 检斤出库单 where 检斤状态=2 and datediff('d',日期,#2024-3-6#) = 0 ", {"CK00003"}},
      {"select * from 检斤出库单 where 检斤状态=2 and datediff('d',日期,#2024-3-5#) <=0 and "
       "datediff('d',日期,#2024-3-6#)>=0",
       {"CK00001", "CK00002", "CK00003"}},
      {"select * from 检斤出库单 where 检斤状态=2 and  datediff('d',日期,#2024-3-5#) >=0", {"CK00001", "CK00002"}},
  };
  for (const TicketsCase& c : tickets) EXPECT_EQ(column_of(c.jet, "单号"), c.tickets) << c.jet;

  // The statistics report names its own sums again in the average price;
  // SQLite has no such reuse, so the report writes the sums out there.
  EXPECT_EQ(rows("select 收货单位,品名,count(id)as 车数,sum(净重)as 总净重,sum(金额)as 总金额,round(sum(金额)/sum(净重),4)"
                 "as 平均单价 from 检斤出库单 where 检斤状态=2 and datediff('d',日期,#2024-3-5#) = 0  group by 收货单位,品名"),
            (Rows{{"甲's粮库", "玉米", "2", "50000", "69000", "1.38"}}));
}

TEST_F(StationStatements, ClearingsEmptyTheirTablesAndKeepTheSeedColumns) {
  // SetUp puts nothing in these two tables. The first row gives the clearing something to delete,
  // the second shows that sellers are left alone.
  exec("insert into 出库检质 (单号) values ('CK00001')");
  exec("insert into 售粮人 (姓名) values ('张三')");
  // Outbound and purchase data are cleared in two separate transactions, so each group is emptied
  // as a whole or not at all.
  ASSERT_TRUE(db_.begin_transaction());
  for (const char* sql : {"delete * from 检斤出库单 ", "delete * from 出库检质", "delete * from 已改出库单"})
    exec(sql);
  ASSERT_TRUE(db_.commit());
  ASSERT_TRUE(db_.begin_transaction());
  // The deletes must come before the inserts, or the new rows would go too. The three names are
  // put back without a ticket number, so that the ticket query still has these columns when there
  // are no tickets.
  for (const char* sql :
       {"delete * from 收购数据表 ", "delete * from 收购数据扩展表", "insert into 收购数据扩展表(参数名) values('等级')",
        "insert into 收购数据扩展表(参数名) values('水分')", "insert into 收购数据扩展表(参数名) values('水分扣量')"})
    exec(sql);
  ASSERT_TRUE(db_.commit());
  for (const char* t : {"检斤出库单", "出库检质", "已改出库单", "收购数据表"})
    EXPECT_EQ(count(std::string("select count(*) from ") + t), 0) << t;
  // Sorting by rowid gives the order of insertion. This helper shows NULL as <null>, so the check
  // can tell unset fields from empty ones; 输入 reads as 假 although the inserts don't name it.
  EXPECT_EQ(rows("select 检质证号, 参数名, 参数值, 输入 from 收购数据扩展表 order by rowid"),
            (Rows{{"<null>", "等级", "<null>", "假"}, {"<null>", "水分", "<null>", "假"}, {"<null>", "水分扣量", "<null>", "假"}}));
  // Sellers and payments stay; the ticket query keeps the seed columns, and
  // the name no ticket holds any more has gone.
  EXPECT_EQ(count("select count(*) from 售粮人"), 1);
  EXPECT_EQ(count("select count(*) from 付款明细"), 4);
  // The handle is not 0 even though no ticket is left: it tells that the statement was accepted,
  // not that it found rows.
  EXPECT_NE(db_.query("select top 1 等级, 水分, 水分扣量 from 查询_收购数据"), 0) << db_.last_error();
  EXPECT_EQ(db_.query("select top 1 卸车费 from 查询_收购数据"), 0);
}

}  // namespace
