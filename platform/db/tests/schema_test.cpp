// The data file's tables and the two stored queries kept as generated views.
#include "platform/db/schema.h"

#include "db_test_util.h"
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
  std::vector<std::string> table_columns(const std::string& table) {
    std::vector<std::string> out;
    for (const auto& r : rows("select name from pragma_table_info('" + table + "')")) out.push_back(r[0]);
    return out;
  }
  long long schema_version() { return count("PRAGMA schema_version"); }
};

class OlderSchema : public Schema {
 protected:
  bool older_schema() const override { return true; }
};

TEST_F(Schema, TablesInsertedWithoutAColumnListHaveExactlyTheirColumns) {
  EXPECT_EQ(table_columns("车种表"), (std::vector<std::string>{"车种"}));
  const std::vector<std::string> varieties = table_columns("品种表");
  ASSERT_EQ(varieties.size(), 10u);
  EXPECT_EQ(varieties[0], "品种编号");
  EXPECT_EQ(varieties[1], "品名");
  EXPECT_EQ(varieties[2], "使用");
  EXPECT_EQ(varieties[3], "定价方案");
  EXPECT_EQ(varieties[4], "票据模板");
  EXPECT_EQ(varieties[5], "打印机");
  EXPECT_EQ(varieties[7], "扦样加量");
  EXPECT_EQ(varieties[8], "等级单价");
  EXPECT_EQ(varieties[9], "场地扣量");
  EXPECT_EQ(table_columns("品种参数表"),
            (std::vector<std::string>{"参数编号", "品种编号", "值检验", "最小值", "最大值", "长度", "默认值"}));
  EXPECT_EQ(table_columns("账户"), (std::vector<std::string>{"id", "账号", "管理人", "密码保护", "密码"}));
  // The inserts of the settings windows fit them.
  exec("insert into 车种表 values (?)", {"四轮"});
  exec("insert into 品种表 values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
       {"01", "玉米", true, 2.0, "玉米.grf", "", false, 0.0, "1.2;;1.0", 3.5});
  exec("insert into 品种参数表 values (?, ?, ?, ?, ?, ?, ?)", {"01", "01", true, 10.0, 20.0, 4.0, "14"});
  EXPECT_EQ(rows("select 场地扣量, 等级单价 from 品种表"), (Rows{{"3.5", "1.2;;1.0"}}));
}

TEST_F(Schema, EveryTableOfTheIndexIsThere) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
      {"收购数据表", {"检质证号", "日期", "品名", "住址", "卡号", "电话", "姓名", "身份证号", "车种", "车牌号", "毛重",
                      "毛检完成", "检斤员", "手工标志", "皮重", "掺杂扣量", "净重", "扣量", "扣价", "扣款", "扣后净重",
                      "结算单价", "标准单价", "粮食价款", "金额", "余额", "皮检完成", "修改标志", "日结日期"}},
      {"收购数据扩展表", {"检质证号", "参数名", "参数值", "输入"}},
      {"售粮人", {"id", "姓名", "身份证号", "住址", "电话", "车型", "车号", "银行卡号"}},
      {"参数名表", {"参数编号", "参数名", "输入", "基本"}},
      {"参数计算表", {"id", "品种编号", "参数编号", "类型", "约束参数", "最小值", "最大值", "计算顺序", "公式", "保留位数"}},
      {"付款单", {"ID", "单号", "日期", "应付", "实付", "付款人", "付款账号", "收款人", "身份证号", "收款账号", "备注"}},
      {"付款明细", {"ID", "付款单号", "检质证号", "姓名", "身份证号", "卡号", "品种", "车号", "应付金额", "实付金额", "余额"}},
      {"客户", {"ID", "单位名称", "地址", "电话", "传真", "联系人1", "职务1", "电话1", "联系人2", "职务2", "电话2"}},
      {"出库计划", {"ID", "计划号", "计划类型", "计划日期", "合同号", "发货单位", "收货单位", "发货地址", "收货地址",
                    "运输里程", "运价率", "运费公式", "合同图片ID", "品种", "数量", "单价", "金额", "质量", "备注", "完成数量"}},
      {"检斤出库单", {"id", "单号", "计划号", "合同号", "发货单位", "收货单位", "发货地址", "收货地址", "品名", "日期",
                      "皮重", "毛重", "净重", "单价", "金额", "出货仓位", "承运单位", "司机姓名", "联系电话", "车号",
                      "车型", "里程", "运价率", "运费", "备注", "检斤状态", "手工标志", "修改标志"}},
      {"已改出库单", {"单号", "计划号", "合同号", "发货单位", "发货地址", "收货单位", "收货地址", "品名", "日期", "毛重",
                      "皮重", "净重", "单价", "金额", "出货仓位", "承运单位", "司机姓名", "联系电话", "车号", "车型",
                      "里程", "运价率", "运费", "备注", "检斤状态", "手工标志", "修改标志", "修改时间"}},
      {"运输单位", {"ID", "名称", "地址", "联系人", "电话", "备注"}},
      {"车辆", {"ID", "单位ID", "车号", "车型", "司机", "电话"}},
      {"检斤员", {"检斤员", "密码"}},
      {"系统参数", {"单位名称"}},
      {"出库检质", {}},
  };
  for (const auto& [table, expected] : tables) {
    const std::vector<std::string> got = table_columns(table);
    EXPECT_FALSE(got.empty()) << table;
    for (const std::string& c : expected) EXPECT_TRUE(has(got, c)) << table << "." << c;
  }
  // A plan's shipped quantity starts at 0; a closing date at "".
  exec("insert into 出库计划 (计划号) values ('JH0001')");
  exec("insert into 收购数据表 (检质证号) values ('1')");
  EXPECT_EQ(rows("select 完成数量 from 出库计划"), (Rows{{"0"}}));
  EXPECT_EQ(rows("select 日结日期, 皮检完成, 毛检完成 from 收购数据表"), (Rows{{"", "假", "假"}}));
}

TEST_F(Schema, AFreshFileHoldsItsFirstRows) {
  EXPECT_EQ(rows("select * from 系统参数"), (Rows{{"测试粮库"}}));
  const Rows ops = rows("select 检斤员, 密码 from 检斤员");
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0][0], "张三");
  EXPECT_TRUE(text::is_hashed_password(ops[0][1]));
  EXPECT_TRUE(text::stored_password_matches("1234", ops[0][1]));
  EXPECT_EQ(rows("select 检质证号, 参数名, 参数值, 输入 from 收购数据扩展表 order by rowid"),
            (Rows{{"<null>", "等级", "<null>", "假"}, {"<null>", "水分", "<null>", "假"}, {"<null>", "水分扣量", "<null>", "假"}}));
  for (const char* t : {"收购数据表", "售粮人", "品种表", "参数名表", "付款单", "客户", "检斤出库单", "车种表"})
    EXPECT_EQ(count(std::string("select count(*) from ") + t), 0) << t;
}

TEST_F(OlderSchema, LacksTheTwoColumnsTheUpgradeAdds) {
  EXPECT_EQ(table_columns("品种表").size(), 9u);
  EXPECT_FALSE(has(table_columns("品种表"), "场地扣量"));
  EXPECT_FALSE(has(table_columns("收购数据表"), "粮食价款"));
  EXPECT_FALSE(has(columns("select * from 查询_收购数据"), "粮食价款"));
  // The older build's nine-value insert fits.
  exec("insert into 品种表 values ('01', '玉米', TRUE, 2, '玉米.grf', '', FALSE, 0, '1.2')");
}

TEST_F(OlderSchema, TheUpgradeToolsStatementsAddTheColumnsAtTheEnd) {
  db::Connection report;  // another connection open before the upgrade
  ASSERT_TRUE(report.open(path_, kPassword));
  EXPECT_FALSE(has(columns("select * from 查询_收购数据"), "粮食价款"));
  exec("alter table 品种表 add column 场地扣量 double");
  exec("alter table 收购数据表 add column 粮食价款 double");
  // A second run: the columns exist, both statements fail.
  EXPECT_FALSE(db_.execute("alter table 品种表 add column 场地扣量 double"));
  EXPECT_FALSE(db_.execute("alter table 收购数据表 add column 粮食价款 double"));
  EXPECT_EQ(table_columns("品种表").back(), "场地扣量");
  EXPECT_EQ(table_columns("收购数据表").back(), "粮食价款");
  exec("insert into 品种表 values ('01', '玉米', TRUE, 2, '玉米.grf', '', FALSE, 0, '1.2', 3.5)");
  // The new columns behave as the others: numbers only.
  EXPECT_FALSE(db_.execute("insert into 收购数据表 (检质证号, 粮食价款) values ('1', 'x')"));
  exec("insert into 收购数据表 (检质证号, 粮食价款) values ('1', 12.5)");
  // The ticket query shows it, on both connections.
  EXPECT_EQ(rows("select 粮食价款 from 查询_收购数据"), (Rows{{"12.5"}}));
  EXPECT_EQ(rows_on(report, "select 粮食价款 from 查询_收购数据"), (Rows{{"12.5"}}));
  EXPECT_EQ(rows_on(report, "SELECT count(*) as zs, Sum(a.粮食价款) as 粮食价款 FROM 查询_收购数据 AS a"),
            (Rows{{"1", "12.5"}}));
}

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
    EXPECT_EQ(db::schema::address_part(c.address, 1), c.xiang) << c.address;
    EXPECT_EQ(db::schema::address_part(c.address, 2), c.cun) << c.address;
    EXPECT_EQ(db::schema::address_part(c.address, 3), c.tun) << c.address;
  }
}

}  // namespace
