// The data file's tables.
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

// Checks the tables of a newly created data file: their columns, default values and first rows,
// and the step from the older layout to the present one. Two fixtures share the helpers; the
// second has the base SetUp create the file without two columns, and one of its tests adds them
// with the upgrade statements. Column order is checked for tables that take inserts without a
// column list, where a moved column would receive another one's value. The wider list of tables is
// checked by column name, so further columns do not disturb it.
bool has(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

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
  // The base SetUp asks for this while it creates the file, before the test body runs, so the
  // choice has to be made by the fixture class and not inside a test.
  bool older_schema() const override { return true; }
};

TEST_F(Schema, TablesInsertedWithoutAColumnListHaveExactlyTheirColumns) {
  EXPECT_EQ(table_columns("车种表"), (std::vector<std::string>{"车种"}));
  const std::vector<std::string> varieties = table_columns("品种表");
  // The size is asserted before the indexing below. Ten is also the number of values the insert
  // further down passes.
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
  // Each list names columns that must exist; their order and further columns are not checked.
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
    // 出库检质 has an empty list, so the inner loop does not run for it, and this line is what tests
    // that the table exists.
    EXPECT_FALSE(got.empty()) << table;
    for (const std::string& c : expected) EXPECT_TRUE(has(got, c)) << table << "." << c;
  }
  // A plan's shipped quantity starts at 0; a closing date at "".
  exec("insert into 出库计划 (计划号) values ('JH0001')");
  exec("insert into 收购数据表 (检质证号) values ('1')");
  // The two inserts above name one column each, so the values read here are the ones the tables
  // fill in themselves.
  EXPECT_EQ(rows("select 完成数量 from 出库计划"), (Rows{{"0"}}));
  EXPECT_EQ(rows("select 日结日期, 皮检完成, 毛检完成 from 收购数据表"), (Rows{{"", "假", "假"}}));
}

TEST_F(Schema, AFreshFileHoldsItsFirstRows) {
  EXPECT_EQ(rows("select * from 系统参数"), (Rows{{"测试粮库"}}));
  const Rows ops = rows("select 检斤员, 密码 from 检斤员");
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0][0], "张三");
  // The fixture passed "1234" as plain text. The file must hold a hash instead, and the hash must
  // still match that password.
  EXPECT_TRUE(text::is_hashed_password(ops[0][1]));
  EXPECT_TRUE(text::stored_password_matches("1234", ops[0][1]));
  // These three rows have no ticket number to sort by, so the order is that of their rowids.
  EXPECT_EQ(rows("select 检质证号, 参数名, 参数值, 输入 from 收购数据扩展表 order by rowid"),
            (Rows{{"<null>", "等级", "<null>", "假"}, {"<null>", "水分", "<null>", "假"}, {"<null>", "水分扣量", "<null>", "假"}}));
  for (const char* t : {"收购数据表", "售粮人", "品种表", "参数名表", "付款单", "客户", "检斤出库单", "车种表"})
    EXPECT_EQ(count(std::string("select count(*) from ") + t), 0) << t;
}

TEST_F(OlderSchema, LacksTheTwoColumnsTheUpgradeAdds) {
  EXPECT_EQ(table_columns("品种表").size(), 9u);
  EXPECT_FALSE(has(table_columns("品种表"), "场地扣量"));
  EXPECT_FALSE(has(table_columns("收购数据表"), "粮食价款"));
  // The ticket query has to lack the column too, as the older table has none to give it.
  EXPECT_FALSE(has(columns("select * from 查询_收购数据"), "粮食价款"));
  // The older build's nine-value insert fits.
  exec("insert into 品种表 values ('01', '玉米', TRUE, 2, '玉米.grf', '', FALSE, 0, '1.2')");
}

TEST_F(OlderSchema, TheUpgradeToolsStatementsAddTheColumnsAtTheEnd) {
  db::Connection report;  // another connection open before the upgrade
  // This connection is open before the tables change, so the reads on it at the end show that it
  // picks up columns added through the other one.
  ASSERT_TRUE(report.open(path_, kPassword));
  EXPECT_FALSE(has(columns("select * from 查询_收购数据"), "粮食价款"));
  exec("alter table 品种表 add column 场地扣量 double");
  exec("alter table 收购数据表 add column 粮食价款 double");
  // A second run: the columns exist, both statements fail.
  EXPECT_FALSE(db_.execute("alter table 品种表 add column 场地扣量 double"));
  EXPECT_FALSE(db_.execute("alter table 收购数据表 add column 粮食价款 double"));
  // SQLite appends an added column. The upgraded 品种表 therefore has 场地扣量 in tenth place, as a fresh
  // file does, and the same ten-value insert fits both.
  EXPECT_EQ(table_columns("品种表").back(), "场地扣量");
  EXPECT_EQ(table_columns("收购数据表").back(), "粮食价款");
  exec("insert into 品种表 values ('01', '玉米', TRUE, 2, '玉米.grf', '', FALSE, 0, '1.2', 3.5)");
  // The new columns behave as the others: numbers only.
  EXPECT_FALSE(db_.execute("insert into 收购数据表 (检质证号, 粮食价款) values ('1', 'x')"));
  exec("insert into 收购数据表 (检质证号, 粮食价款) values ('1', 12.5)");
  // The ticket query shows it, on both connections.
  EXPECT_EQ(rows("select 粮食价款 from 查询_收购数据"), (Rows{{"12.5"}}));
  EXPECT_EQ(rows_on(report, "select 粮食价款 from 查询_收购数据"), (Rows{{"12.5"}}));
  // The alias repeats the column's name, and the sum over the single ticket must still be the
  // column's 12.5.
  EXPECT_EQ(rows_on(report, "SELECT count(*) as zs, Sum(a.粮食价款) as 粮食价款 FROM 查询_收购数据 AS a"),
            (Rows{{"1", "12.5"}}));
}

}  // namespace
