// A data file made by the setup program for the older build, filled as a
// station fills it, upgraded through the window and then opened as station
// opens it.
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formulas/tables.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/db/settings.h"
#include "platform/ini/ini.h"
#include "upgrade_test_files.h"
#include "upgrade_tool/upgrade_window.h"

namespace {

using upgrade_test::read_rows;

// SetUp writes it to config.ini and the test opens the filled file with it; the last open takes
// the password from the folder instead, so both must agree.
constexpr const char* kDataPassword = "站里的密码";

QDateTime at(int day, int hour, int minute) { return QDateTime(QDate(2024, 3, day), QTime(hour, minute)); }

void fill(db::Connection& c) {
  auto exec = [&](const char* sql, const db::Params& params = {}) {
    EXPECT_TRUE(c.execute(sql, params)) << sql << ": " << c.last_error();
  };
  // Parameter names, two varieties (nine values: the older 品种表), their
  // parameters and formulas.
  exec("insert into 参数名表 (参数编号, 参数名, 输入) values ('01', '等级', TRUE)");
  exec("insert into 参数名表 (参数编号, 参数名, 输入) values ('02', '水分', TRUE)");
  exec("insert into 参数名表 (参数编号, 参数名, 输入) values ('11', '水分扣量', FALSE)");
  exec("insert into 参数名表 (参数编号, 参数名, 输入) values ('12', '杂质', TRUE)");
  // Without a column list SQLite wants exactly one value per column, so fill must run before the
  // upgrade adds the tenth. The empty fourth price has to come through the upgrade as it is.
  exec("insert into 品种表 values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
       {"01", "玉米", true, 2, "玉米.grf", "", false, 0, "1.2;1.18;1.16;;1.1"});
  exec("insert into 品种表 values (?, ?, ?, ?, ?, ?, ?, ?, ?)", {"02", "大豆", false, 1, "", "", false, 5, ""});
  // Parameter number first, then variety code: these three rows belong to 玉米; 大豆 gets none.
  exec("insert into 品种参数表 values (?, ?, ?, ?, ?, ?, ?)", {"01", "01", true, 1, 5, 2, "1"});
  exec("insert into 品种参数表 values (?, ?, ?, ?, ?, ?, ?)", {"02", "01", true, 10, 35, 4, "14.5"});
  exec("insert into 品种参数表 values (?, ?, ?, ?, ?, ?, ?)", {"11", "01", false, 0, 0, 0, "0"});
  exec("insert into 参数计算表 (品种编号, 参数编号, 类型, 约束参数, 最小值, 最大值, 计算顺序, 公式, 保留位数) "
       "values ('01', '11', 1, '水分', 14, 35, 1, '([水分]-14)*1.5*[净重]/100', 0)");
  exec("insert into 参数计算表 (品种编号, 参数编号, 类型, 公式, 保留位数) "
       "values ('01', '00', 4, '[结算单价]*[扣后净重]', 2)");
  // A seller, a complete and a pending ticket with their parameter rows.
  exec("insert into 售粮人 (姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号) values (?, ?, ?, ?, ?, ?, ?)",
       {"王五", "230103199001011234", "五常市拉林镇红旗村三屯", "13900000000", "四轮", "黑A12345",
        "6222020000000001"});
  // The figures fit together: 30000 - 10000 - 100 = 19900 net, less 149 is 19751; times 1.18 is
  // 23306.18, less the 扣款 of 5 is the 金额 23301.18. The 20000 paid below leaves the 余额 3301.18. A
  // change to one figure touches the rest.
  exec("insert into 收购数据表 (检质证号, 日期, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, 毛重, 毛检完成, "
       "检斤员, 手工标志, 皮重, 掺杂扣量, 净重, 扣量, 扣价, 扣款, 扣后净重, 结算单价, 标准单价, 金额, 余额, 皮检完成) "
       "values (?, ?, '玉米', '五常市拉林镇红旗村三屯', '6222020000000001', '13900000000', '王五', "
       "'230103199001011234', '四轮', '黑A12345', 30000, TRUE, '张三', FALSE, 10000, 100, 19900, 149, 0, 5, 19751, "
       "1.18, 1.18, 23301.18, 3301.18, TRUE)",
       {"2024030500001", at(5, 8, 7)});
  // Tare, net weight, price, amounts and 皮检完成 are left out, so the upgrade also meets a row with
  // just its gross weighing.
  exec("insert into 收购数据表 (检质证号, 日期, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, 毛重, 毛检完成, "
       "检斤员, 手工标志) values (?, ?, '玉米', '', '', '', '赵六', '', '三轮', '黑B54321', 8000, TRUE, '张三', TRUE)",
       {"2024030500002", at(5, 9, 30)});
  // 水分扣量 repeats the complete ticket's 扣量 of 149 and is marked as not typed; that ticket's 水分 of
  // 15 is read back through the query at the end.
  for (const auto& [no, name, value, typed] :
       std::vector<std::tuple<const char*, const char*, double, bool>>{{"2024030500001", "等级", 2, true},
                                                                      {"2024030500001", "水分", 15, true},
                                                                      {"2024030500001", "水分扣量", 149, false},
                                                                      {"2024030500002", "等级", 1, true},
                                                                      {"2024030500002", "水分", 14.2, true}})
    exec("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values (?, ?, ?, ?)", {no, name, value, typed});
  // A voucher that paid part of the complete ticket, from an account.
  exec("insert into 账户 (账号, 管理人, 密码保护, 密码) values ('6222000011112222', '李会计', FALSE, '')");
  exec("insert into 付款单 (单号, 日期, 应付, 实付, 付款人, 付款账号, 收款人, 身份证号, 收款账号, 备注) "
       "values ('20240306001', ?, 23301.18, 20000, '李会计', '6222000011112222', '王五', '230103199001011234', "
       "'6222020000000001', '')",
       {at(6, 10, 0)});
  exec("insert into 付款明细 (付款单号, 检质证号, 姓名, 身份证号, 卡号, 品种, 车号, 应付金额, 实付金额, 余额) "
       "values ('20240306001', '2024030500001', '王五', '230103199001011234', '6222020000000001', '玉米', "
       "'黑A12345', 23301.18, 20000, 3301.18)");
  // Outbound: a customer, a plan, a carrier with a vehicle, a complete and a
  // pending outbound ticket and an earlier state of the complete one.
  exec("insert into 客户 (单位名称, 地址, 电话, 联系人1) values ('松岭县粮食储备库', '哈尔滨市', '0451-1234567', '孙经理')");
  exec("insert into 出库计划 (计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 品种, 数量, 单价, 金额) "
       "values ('JH001', '销售', ?, 'HT001', '升级粮库', '松岭县粮食储备库', '玉米', 500000, 1.3, 650000)",
       {QDate(2024, 3, 1)});
  // 29000 is the net weight of CK001 below; the pending CK002 adds nothing.
  exec("update 出库计划 set 完成数量 = 29000 where 计划号 = 'JH001'");
  exec("insert into 运输单位 (名称, 地址, 联系人, 电话) values ('顺达运输', '五常市', '钱师傅', '13800000000')");
  // 单位ID 1 counts on the carrier above being the first row of its table.
  exec("insert into 车辆 (单位ID, 车号, 车型, 司机, 电话) values (1, '黑C11111', '半挂', '钱师傅', '13800000000')");
  exec("insert into 检斤出库单 (单号, 计划号, 合同号, 发货单位, 收货单位, 品名, 日期, 皮重, 毛重, 净重, 单价, 金额, "
       "承运单位, 司机姓名, 车号, 车型, 检斤状态, 手工标志) values ('CK001', 'JH001', 'HT001', '升级粮库', "
       "'松岭县粮食储备库', '玉米', ?, 15000, 44000, 29000, 1.3, 37700, '顺达运输', '钱师傅', '黑C11111', '半挂', 2, FALSE)",
       {at(7, 14, 0)});
  // The vehicle is weighed empty first, so the pending ticket has a 皮重 and no 毛重.
  exec("insert into 检斤出库单 (单号, 计划号, 品名, 日期, 皮重, 车号, 检斤状态, 手工标志) "
       "values ('CK002', 'JH001', '玉米', ?, 14800, '黑C11111', 1, TRUE)",
       {at(7, 16, 5)});
  // Same 单号 as the current ticket, with its own sums: 43000 - 15000 = 28000, times 1.3 = 36400.
  exec("insert into 已改出库单 (单号, 计划号, 品名, 日期, 毛重, 皮重, 净重, 单价, 金额, 车号, 检斤状态, 修改时间) "
       "values ('CK001', 'JH001', '玉米', ?, 43000, 15000, 28000, 1.3, 36400, '黑C11111', 2, ?)",
       {at(7, 14, 0), at(7, 15, 0)});
  exec("insert into 车种表 values ('四轮')");
}

// Every table's name and, for each, its rows in the given columns, each
// value quoted so that a number, a text and NULL stay apart.
using Snapshot = std::map<std::string, std::vector<std::string>>;

// Views are left out. The order by name goes by bytes, the same as a std::map's keys, which the
// later comparison of table lists relies on.
std::vector<std::string> table_names(const std::string& path) {
  return read_rows(path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
}

// Gives quote(...) terms joined by commas: the text 5 comes back as '5' with its quotes, the
// number as 5, a missing value as NULL. An empty column list gives an empty text, which makes no
// valid SELECT.
std::string quoted_columns(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& c : columns) list += (list.empty() ? "quote(" : ", quote(") + db::schema::quote_name(c) + ")";
  return list;
}

// Reads just the columns it is handed, so a later call with the same map passes over columns added
// in between. The rowid order keeps the rows comparable between calls.
Snapshot snapshot(const std::string& path, const std::map<std::string, std::vector<std::string>>& columns) {
  Snapshot s;
  for (const auto& [table, cols] : columns)
    s[table] = read_rows(path, "SELECT " + quoted_columns(cols) + " FROM " + db::schema::quote_name(table) +
                                   " ORDER BY rowid");
  return s;
}

class RealFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    path_ = folder_ + "/sgdat.dat";
    // Has to be there before the setup program runs, which is handed the folder and no data
    // password.
    ASSERT_TRUE(ini::write_key(folder_ + "/config.ini", "数据文件", "密码", kDataPassword));
  }

  // The setup program, as an installer of the older build runs it.
  void run_setup_for_the_older_build() {
    QProcess setup;
    setup.start(QStringLiteral(STATION_SETUP_PATH),
                {QStringLiteral("--older-schema"), QStringLiteral("--unit"), QStringLiteral("升级粮库"),
                 QStringLiteral("--operator"), QStringLiteral("张三"), QString::fromStdString(folder_)});
    ASSERT_TRUE(setup.waitForStarted());
    setup.write("1234\n");
    // Ends the program's input after the one line, so a further read meets end of file instead of
    // waiting out the 30 seconds.
    setup.closeWriteChannel();
    ASSERT_TRUE(setup.waitForFinished(30000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
  }

  QTemporaryDir dir_;
  std::string folder_;
  std::string path_;
};

TEST_F(RealFileTest, AnUpgradedFileKeepsEveryRowAndWorksAsACurrentOne) {
  run_setup_for_the_older_build();
  // Both added columns must be missing at first, or the upgrade below would prove nothing.
  ASSERT_EQ(upgrade_test::newer_columns_of(path_), (upgrade_test::NewerColumns{false, false}));
  {
    // Scoped so that this connection is gone before the window alters the file.
    db::Connection c;
    ASSERT_TRUE(c.open(path_, kDataPassword)) << c.last_error();
    fill(c);
  }
  // Taken before the upgrade and used for both snapshots: the added columns stay out, and the two
  // can be compared for plain equality.
  std::map<std::string, std::vector<std::string>> old_columns;
  for (const std::string& table : table_names(path_)) old_columns[table] = upgrade_test::column_names(path_, table);
  const Snapshot before = snapshot(path_, old_columns);
  // Empty tables would compare equal too; this makes sure the filled rows are in the snapshot.
  ASSERT_EQ(before.at("收购数据表").size(), 2u);
  ASSERT_EQ(before.at("检斤出库单").size(), 2u);

  {
    upgrade_tool::UpgradeWindow window(folder_);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.编辑框1->text_utf8(), path_);
    QTest::mouseClick(window.按钮2, Qt::LeftButton);
    ASSERT_EQ(window.log(), "开始升级数据库表...\r\n修改品种表完成\r\n修改收购数据表完成\r\n");
  }

  // Every row of every table as before; the new columns NULL in them.
  std::vector<std::string> tables_before;
  for (const auto& entry : old_columns) tables_before.push_back(entry.first);
  EXPECT_EQ(table_names(path_), tables_before);
  EXPECT_EQ(snapshot(path_, old_columns), before);
  // Tests for NULL in SQL, as a default of 0 in the old rows would be a different result.
  EXPECT_EQ(read_rows(path_, "SELECT count(*) FROM 品种表 WHERE 场地扣量 IS NOT NULL"), std::vector<std::string>{"0"});
  EXPECT_EQ(read_rows(path_, "SELECT count(*) FROM 收购数据表 WHERE 粮食价款 IS NOT NULL"),
            std::vector<std::string>{"0"});
  // The layout of a fresh file of the current schema.
  const std::string fresh = folder_ + "/fresh.dat";
  upgrade_test::make_data_file(fresh, false);
  for (const char* table : {"品种表", "收购数据表"})
    EXPECT_EQ(upgrade_test::table_info(path_, table), upgrade_test::table_info(fresh, table)) << table;

  // Opened as station opens it.
  db::Connection c;
  ASSERT_TRUE(c.open(path_, db::data_file_password(folder_))) << c.last_error();
  EXPECT_EQ(db::Recordset(c, "PRAGMA integrity_check").text("integrity_check"), "ok");
  const std::vector<formulas::tables::VarietyKey> varieties = formulas::tables::list_varieties(c);
  // An empty list would let the loop below pass without a check.
  ASSERT_EQ(varieties.size(), 2u);
  for (const formulas::tables::VarietyKey& key : varieties) {
    const auto variety = formulas::tables::variety_by_code(c, key.code);
    ASSERT_TRUE(variety) << key.code;
    // The column is NULL in these rows, as counted above, and the reader turns that into 0.
    EXPECT_EQ(variety->yard_deduction_rate, 0) << key.code;
  }
  EXPECT_EQ(formulas::tables::variety_by_code(c, "01")->grade_prices, "1.2;1.18;1.16;;1.1");
  EXPECT_EQ(formulas::tables::variety_by_code(c, "02")->sample_addition, 5);

  // The ten-value insert and a ticket with its grain payment.
  formulas::tables::VarietyEntry wheat;
  wheat.code = "03";
  wheat.name = "小麦";
  wheat.in_use = true;
  wheat.sample_addition = "0";
  wheat.grade_prices = "1.3";
  wheat.yard_deduction_rate = "2.5";
  EXPECT_TRUE(formulas::tables::insert_variety(c, wheat)) << c.last_error();
  EXPECT_EQ(formulas::tables::variety_by_code(c, "03")->yard_deduction_rate, 2.5);
  // 23306.18 is 1.18 * 19751, the ticket's amount before the 扣款 of 5.
  EXPECT_TRUE(c.execute("update 收购数据表 set 粮食价款 = ? where 检质证号 = ?", {23306.18, "2024030500001"}))
      << c.last_error();
  // An update that matches no row succeeds as well; the count shows that the ticket was hit.
  EXPECT_EQ(c.changed_rows(), 1);
  // Both new columns refuse a text, as in a fresh file.
  EXPECT_FALSE(c.execute("update 收购数据表 set 粮食价款 = ? where 检质证号 = ?", {"两万", "2024030500001"}));
  // The condition has to match a row, as SQLite tests a table's checks only on rows it writes.
  EXPECT_FALSE(c.execute("update 品种表 set 场地扣量 = ? where 品种编号 = '01'", {"千分之三"}));
  // Ten values fit the upgraded table, so the refusal is down to the last one, the text 'x'.
  EXPECT_FALSE(c.execute("insert into 品种表 values ('04', '高粱', TRUE, 1, '', '', FALSE, 0, '', 'x')"));

  // The ticket query shows the grain payment; an old ticket's is empty.
  db::Recordset rows(c, "select 检质证号, 粮食价款, 水分 from 查询_收购数据 order by 检质证号");
  ASSERT_TRUE(rows.ok()) << c.last_error();
  ASSERT_EQ(rows.row_count(), 2);
  EXPECT_EQ(rows.field("粮食价款").as_number(), 23306.18);
  EXPECT_EQ(rows.number("水分"), 15);
  rows.next();
  // The pending ticket was given no payment: NULL as a field, an empty string as text.
  EXPECT_TRUE(rows.field("粮食价款").is_null());
  EXPECT_EQ(rows.text("粮食价款"), "");
}

}  // namespace
