// The station's stored queries, kept as views the data file derives from its
// rows, and the address rule they are built on.
#include "shell/datafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/tests/db_test_util.h"

namespace {

using db_test::DataFileTest;
using db_test::kPassword;
using Rows = std::vector<std::vector<std::string>>;

bool has(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class Schema : public DataFileTest {
 protected:
  long long schema_version() { return count("PRAGMA schema_version"); }
};

// ---- stored queries -----------------------------------------------------------

class StoredQueries : public Schema {
 protected:
  void add_ticket(const std::string& no, const std::string& address, const std::vector<std::pair<std::string, double>>& values) {
    exec("insert into 收购数据表 (检质证号, 日期, 品名, 住址, 净重, 金额, 皮检完成) values (?, #2024-3-5 8:0:0#, '玉米', ?, 100, 200, TRUE)",
         {no, address});
    for (const auto& [name, value] : values)
      exec("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values (?, ?, ?, TRUE)", {no, name, value});
  }
};

TEST_F(StoredQueries, AFreshFileHasTheSeedColumnsAndEveryListedColumn) {
  const std::vector<std::string> cols = columns("select * from 查询_收购数据");
  for (const char* c : {"检质证号", "日期", "品名", "姓名", "身份证号", "皮检完成", "修改标志", "掺杂扣量", "净重",
                        "扣后净重", "金额", "粮食价款", "乡", "村", "屯", "等级", "水分", "水分扣量"})
    EXPECT_TRUE(has(cols, c)) << c;
  EXPECT_EQ(sorted(columns("select * from 查询_扩展参数")),
            sorted(std::vector<std::string>{"jzzh", "等级", "水分", "水分扣量"}));
  // The purchase reports run on a file without tickets.
  EXPECT_EQ(rows("SELECT count(*) as zs,a.品名, a.等级, a.水分, Sum(a.掺杂扣量) AS 掺杂扣量, Sum(a.净重) AS 净重,"
                 "Sum(a.水分扣量) AS 水分扣量,Sum(a.扣后净重) AS 扣后净重, Sum(a.金额) AS 金额 ,Sum(a.粮食价款) as 粮食价款  "
                 "FROM 查询_收购数据 AS a where datediff('d',a.日期,#2024-3-5#)=0 and 皮检完成=TRUE  GROUP BY a.品名"),
            Rows{});
  EXPECT_NE(db_.query("select top 1 等级 from 查询_收购数据"), 0);
  EXPECT_EQ(db_.query("select top 1 卸车费 from 查询_收购数据"), 0);
}

TEST_F(StoredQueries, ATicketsValuesShowInTheirColumns) {
  add_ticket("2024035001", "黑龙江省五常市拉林镇红旗村三屯12号", {{"等级", 2}, {"水分", 14.5}, {"水分扣量", 3}});
  add_ticket("2024035002", "红旗村", {{"等级", 1}});
  EXPECT_EQ(rows("select 检质证号, 乡, 村, 屯, 等级, 水分, 水分扣量, 净重 from 查询_收购数据 order by 检质证号"),
            (Rows{{"2024035001", "拉林镇", "红旗村", "三屯", "2", "14.5", "3", "100"},
                  {"2024035002", "", "红旗村", "", "1", "<null>", "<null>", "100"}}));
  // The ticket print's statement.
  const int h = db_.query(
      "SELECT 收购数据表.*, 查询_扩展参数.* FROM 收购数据表 LEFT JOIN 查询_扩展参数 ON 收购数据表.检质证号 = "
      "查询_扩展参数.jzzh where 检质证号='2024035001'");
  ASSERT_NE(h, 0) << db_.last_error();
  EXPECT_EQ(db_.row_count(h), 1);
  EXPECT_EQ(db_.field(h, "jzzh").as_text(), "2024035001");
  EXPECT_EQ(db_.field(h, "住址").as_text(), "黑龙江省五常市拉林镇红旗村三屯12号");
  EXPECT_EQ(db_.field(h, "等级").as_number(), 2);
  EXPECT_EQ(db_.field(h, "水分").as_text(), "14.5");
  EXPECT_EQ(db_.field(h, "水分扣量").as_number(), 3);
  db_.close_recordset(h);
  // The ticket query filters on the derived texts and the parameters.
  EXPECT_EQ(rows("select 检质证号 from 查询_收购数据 where dateDiff('d',日期,#2024-3-5#)=0 and 乡='拉林镇' and 水分>14"),
            (Rows{{"2024035001"}}));
  // History rows ("*" numbers) are tickets of their own there, never of the ticket.
  exec("update 收购数据扩展表 set 检质证号='*2024035002' where 检质证号='2024035002'");
  EXPECT_EQ(rows("select 等级 from 查询_收购数据 where 检质证号='2024035002'"), (Rows{{"<null>"}}));
  EXPECT_EQ(rows("select jzzh, 等级 from 查询_扩展参数 where jzzh like '*%'"), (Rows{{"*2024035002", "1"}}));
}

TEST_F(StoredQueries, ANewNameGetsAColumnOnEveryConnection) {
  db::Connection report;
  ASSERT_TRUE(report.open(path_, kPassword));
  EXPECT_EQ(rows_on(report, "select count(*) from 查询_收购数据"), (Rows{{"0"}}));
  add_ticket("1", "", {{"容重", 720}, {"杂质", 0.5}});
  EXPECT_TRUE(has(columns("select * from 查询_扩展参数"), "容重"));
  EXPECT_EQ(rows("select 容重, 杂质 from 查询_收购数据"), (Rows{{"720", "0.5"}}));
  // The other connection rebuilt nothing yet; its next read of the views does.
  EXPECT_EQ(rows_on(report, "select 容重, 杂质, 等级 from 查询_收购数据"), (Rows{{"720", "0.5", "<null>"}}));
  // A parameter name that no ticket has yet: a column all the same, as every
  // non-basic name is a column of the ticket query.
  exec("insert into 参数名表 (参数编号, 参数名, 输入) values ('12', '卸车费', FALSE)");
  EXPECT_EQ(rows_on(report, "select top 1 卸车费 from 查询_收购数据"), (Rows{{"<null>"}}));
  // Renamed: the new name's column comes, the old one goes with its last value.
  exec("update 参数名表 set 参数名='卸车费用' where 参数编号='12'");
  EXPECT_NE(db_.query("select 卸车费用 from 查询_收购数据"), 0);
  EXPECT_EQ(db_.query("select 卸车费 from 查询_收购数据"), 0);
  exec("delete from 收购数据扩展表 where 参数名='杂质'");
  EXPECT_FALSE(has(columns("select * from 查询_收购数据"), "杂质"));
  EXPECT_EQ(report.query("select 杂质 from 查询_扩展参数"), 0);
  // Clearing the purchase data leaves the three seed columns.
  exec("delete * from 收购数据扩展表");
  for (const char* n : {"等级", "水分", "水分扣量"})
    exec("insert into 收购数据扩展表(参数名) values(?)", {n});
  EXPECT_EQ(sorted(columns("select * from 查询_扩展参数")),
            sorted(std::vector<std::string>{"jzzh", "卸车费用", "等级", "水分", "水分扣量"}));
}

TEST_F(StoredQueries, NamesThatClashWithTicketColumnsOrNeedQuoting) {
  // "金额" and "JZZH" clash with a column of the ticket or of the crosstab;
  // the others need quoting in SQL.
  add_ticket("1", "", {{"金额", 5}, {"JZZH", 6}, {"a'b\"c", 7}, {"[x]", 8}, {"Abc", 9}});
  exec("insert into 收购数据扩展表 (检质证号, 参数名, 参数值) values ('2', 'ABC', 10)");
  const std::vector<std::string> ext = columns("select * from 查询_扩展参数");
  EXPECT_TRUE(has(ext, "金额"));
  EXPECT_TRUE(has(ext, "a'b\"c"));
  EXPECT_TRUE(has(ext, "[x]"));
  EXPECT_EQ(std::count(ext.begin(), ext.end(), "jzzh"), 1);
  // Names differing only in case are one column, as Jet grouped them.
  EXPECT_EQ(std::count_if(ext.begin(), ext.end(), [](const std::string& c) { return c == "Abc" || c == "ABC"; }), 1);
  // The ticket's own 金额 shows in the ticket query.
  EXPECT_EQ(rows("select 金额, \"a'b\"\"c\", \"[x]\" from 查询_收购数据 where 检质证号='1'"), (Rows{{"200", "7", "8"}}));
  EXPECT_EQ(rows("select 金额 from 查询_扩展参数 where jzzh='1'"), (Rows{{"5"}}));
}

TEST_F(StoredQueries, AParameterNamedLikeTheTicketNumberLeavesTheTicketPrintWorking) {
  // The crosstab keys its rows by jzzh and has no 检质证号 column, so the
  // ticket print's unqualified 检质证号 names the ticket's own column.
  add_ticket("1", "", {{"检质证号", 5}, {"等级", 2}});
  EXPECT_FALSE(has(columns("select * from 查询_扩展参数"), "检质证号"));
  EXPECT_EQ(rows("SELECT 收购数据表.*, 查询_扩展参数.* FROM 收购数据表 LEFT JOIN 查询_扩展参数 ON 收购数据表.检质证号 = "
                 "查询_扩展参数.jzzh where 检质证号='1'")
                .size(),
            1u);
  EXPECT_EQ(rows("select 检质证号, 等级 from 查询_收购数据"), (Rows{{"1", "2"}}));
}

TEST_F(StoredQueries, ARolledBackNameLeavesNoColumnBehind) {
  ASSERT_TRUE(db_.begin_transaction());
  add_ticket("1", "", {{"容重", 720}});
  EXPECT_TRUE(has(columns("select * from 查询_收购数据"), "容重"));
  db_.rollback();
  EXPECT_FALSE(has(columns("select * from 查询_收购数据"), "容重"));
  // Another name committed later gets its column, the rolled-back one none.
  ASSERT_TRUE(db_.begin_transaction());
  add_ticket("2", "", {{"杂质", 1}});
  ASSERT_TRUE(db_.commit());
  const std::vector<std::string> cols = columns("select * from 查询_收购数据");
  EXPECT_TRUE(has(cols, "杂质"));
  EXPECT_FALSE(has(cols, "容重"));
  db_.close();
  ASSERT_TRUE(db_.open(path_, kPassword));
  EXPECT_TRUE(has(columns("select * from 查询_扩展参数"), "杂质"));
}

TEST_F(StoredQueries, ViewsAreRebuiltOnlyWhenTheNamesChange) {
  EXPECT_TRUE(has(columns("select * from 查询_收购数据"), "等级"));
  const long long v = schema_version();
  add_ticket("1", "", {{"等级", 1}, {"水分", 15}});  // names already known
  rows("select * from 查询_收购数据");
  rows("select * from 查询_扩展参数");
  EXPECT_EQ(schema_version(), v);
  add_ticket("2", "", {{"容重", 700}});
  rows("select * from 查询_收购数据");
  EXPECT_GT(schema_version(), v);
}

struct AddressCase {
  const char* address;
  const char* xiang;
  const char* cun;
  const char* tun;
};

TEST(AddressParts, TheRuleTheTicketQueryFiltersBy) {
  const std::vector<AddressCase> cases = {
      {"拉林镇红旗村三屯", "拉林镇", "红旗村", "三屯"},
      {"黑龙江省五常市拉林镇红旗村三屯12号", "拉林镇", "红旗村", "三屯"},
      {"五常市向阳乡东升村", "向阳乡", "东升村", ""},
      {"红旗村三屯", "", "红旗村", "三屯"},
      {"五常市红旗村", "", "红旗村", ""},
      {"拉林镇三屯", "拉林镇", "", "三屯"},
      {"新市镇新村", "新市镇", "新村", ""},
      {"双城区新市镇", "新市镇", "", ""},
      {"哈尔滨市道里区", "", "", ""},
      {"", "", "", ""},
      {"乡", "乡", "", ""},
  };
  for (const AddressCase& c : cases) {
    EXPECT_EQ(shell::datafile::address_part(c.address, 1), c.xiang) << c.address;
    EXPECT_EQ(shell::datafile::address_part(c.address, 2), c.cun) << c.address;
    EXPECT_EQ(shell::datafile::address_part(c.address, 3), c.tun) << c.address;
  }
}

}  // namespace
