// The outbound statistics window in both builds: the older build's grouping
// controls at open and their click, its generation ticked, unticked and
// regrouped (the query, the field box, the parameter, the group and its
// bands, the report shown and printed), and a mode switch that keeps the
// report in the older build and empties it in station.
#include <QComboBox>

#include <filesystem>

#include "outbound/tests/outbound_report_fixture.h"
#include "outbound/windows/outbound_report_group.h"
#include "outbound/windows/outbound_report_window.h"
#include "platform/report/tests/support.h"
#include "platform/text/text.h"
#include "testing/build_variants.h"

namespace outbound_test {
namespace {

namespace fs = std::filesystem;
using outbound::OutboundReportWindow;

class OlderStatisticsTest : public OutboundReportTest, public ::testing::WithParamInterface<harness::Build> {
 protected:
  void SetUp() override {
    older_build = older();
    OutboundReportTest::SetUp();
    if (HasFatalFailure()) return;
    if (older()) {
      fs::copy_file(fs::path(STATION_OLDER_FILES_DIR) / "表格/出库统计报表.grf", path("表格/出库统计报表.grf"),
                    fs::copy_options::overwrite_existing);
    }
    // The day 2024-3-5 in the file's order: 玉米, 大豆, 玉米, and a pending
    // ticket; another day around it.
    OutboundRow a{"CK001", at(3, 5, 8), "东风面粉厂", "玉米", 20000, 2.1};
    a.plate = "黑A1";
    a.plan = "JH0002";
    OutboundRow b{"CK002", at(3, 5, 9), "远禾大连", "大豆", 10000, 4.25};
    b.plate = "黑A2";
    b.plan = "JH0001";
    OutboundRow c{"CK003", at(3, 5, 10), "东风面粉厂", "玉米", 15000, 2.1};
    c.plate = "黑A3";
    c.plan = "JH0001";
    OutboundRow pending{"CK004", at(3, 5, 11), "远禾大连", "玉米", 5000, 2.1};
    pending.state = 1;
    for (const OutboundRow& row : {a, b, c, pending, OutboundRow{"CK005", at(3, 4, 9)}}) add_ticket(row);
    report().set_print_output_file(path("统计.pdf"));
  }
  bool older() const { return GetParam() == harness::Build::Older; }

  report::Report& report() { return outbound::outbound_report_group(station).outbound_statistics_report; }

  // The report's kinds of rows as the viewer shows them: R a record, H a
  // group header, F a group footer, T the report footer.
  std::string row_kinds(const OutboundReportWindow& w) {
    std::string kinds;
    for (const report::DisplayRow& row : w.查询显示器1->data().rows)
      kinds += "RHFT"[static_cast<int>(row.kind)];
    return kinds;
  }

  // What the program set of the grouping, in the report.
  struct Grouping {
    std::string field_box, parameter, by;
    double header, footer;
  };
  Grouping grouping() {
    report::Report& r = report();
    const report::Control* box = r.control("fieldbox");
    return {box ? box->field : "(no fieldbox)", r.parameter("分组字段"), r.detail().groups.at(0).by,
            r.detail().groups.at(0).header.height, r.detail().groups.at(0).footer.height};
  }

  void expect_grouping(const std::string& field) {
    const Grouping g = grouping();
    EXPECT_EQ(g.field_box, field);
    EXPECT_EQ(g.parameter, field);
    EXPECT_EQ(g.by, field);
    EXPECT_DOUBLE_EQ(g.header, field.empty() ? 0 : 0.6);
    EXPECT_DOUBLE_EQ(g.footer, field.empty() ? 0 : 0.6);
  }

  std::vector<std::string> printed_rows() {
    EXPECT_TRUE(report().print(false));
    const std::vector<std::string> lines = report_test::pdf_lines(path("统计.pdf"));
    // Without the title, the date line, the column titles and the page line.
    return lines.size() > 4 ? std::vector<std::string>(lines.begin() + 3, lines.end() - 1) : lines;
  }

  text::ScopedTestClock clock{at(3, 5, 18)};
};

const char* const kDaySql = "select * from 检斤出库单 where 检斤状态=2 and datediff('d',日期,#2024-3-5#) = 0 ";

TEST_P(OlderStatisticsTest, TheGroupingControlsAtOpenAndTheirClick) {
  OutboundReportWindow w(station);
  show(w);
  auto* box = w.findChild<ui::CheckBox*>("选择框分组");
  auto* combo = w.findChild<ui::ComboBox*>("组合框分组");
  if (!older()) {
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(combo, nullptr);
    return;
  }
  ASSERT_NE(box, nullptr);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(box->text(), "分组统计：");
  EXPECT_EQ(box->geometry(), QRect(376, 11, 80, 24));
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(combo->geometry(), QRect(456, 13, 112, 20));
  EXPECT_EQ(items(combo), (std::vector<std::string>{"计划号", "合同号", "承运单位", "车号", "收货单位", "收货地点",
                                                    "品名", "出货仓位"}));
  EXPECT_FALSE(combo->isEditable());
  EXPECT_TRUE(combo->isEnabled()) << "enabled at open";
  EXPECT_EQ(combo->text_utf8(), "计划号");
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(combo->isVisible());
  for (const bool ticked : {true, false, true}) {
    click(box);
    EXPECT_EQ(box->isChecked(), ticked);
    EXPECT_EQ(combo->isEnabled(), ticked);
  }
}

// The older build only: station has no grouping.
class OlderGroupingTest : public OlderStatisticsTest {};

TEST_P(OlderGroupingTest, TickedUntickedAndRegrouped) {
  OutboundReportWindow w(station);
  show(w);
  auto* box = find<ui::CheckBox>(&w, "选择框分组");
  auto* combo = find<ui::ComboBox>(&w, "组合框分组");
  ASSERT_TRUE(box && combo);

  // Ticked, by 品名: sorted by it, a band per variety.
  click(box);
  ASSERT_GE(select_item(combo, "品名"), 0);
  click(w.按钮生成报表);
  EXPECT_EQ(report().query().sql, std::string(kDaySql) + " order by 品名, id");
  EXPECT_EQ(report().query_error(), "");
  expect_grouping("品名");
  EXPECT_EQ(report().parameter("名头"), "当日出库统计表");
  EXPECT_EQ(report().parameter("报表说明"), "2024-3-5当日报表");
  EXPECT_EQ(report().parameter("单位名称"), kUnitName);
  EXPECT_EQ(row_kinds(w), "HRFHRRFT");
  EXPECT_EQ(printed_rows(), (std::vector<std::string>{"品名：大豆",
                                                      "CK002 2024-03-05 黑A2 远禾大连 大豆 10000 4.2500 42500.00",
                                                      "小计 共1车 10000 42500.00",
                                                      "品名：玉米",
                                                      "CK001 2024-03-05 黑A1 东风面粉厂 玉米 20000 2.1000 42000.00",
                                                      "CK003 2024-03-05 黑A3 东风面粉厂 玉米 15000 2.1000 31500.00",
                                                      "小计 共2车 35000 73500.00",
                                                      "合计 共3车 45000 116000.00"}));

  // Unticked: the same rows in the file's order, no bands.
  click(box);
  EXPECT_FALSE(combo->isEnabled());
  click(w.按钮生成报表);
  EXPECT_EQ(report().query().sql, kDaySql);
  expect_grouping("");
  EXPECT_EQ(row_kinds(w), "RRRT");
  EXPECT_EQ(printed_rows(), (std::vector<std::string>{"CK001 2024-03-05 黑A1 东风面粉厂 玉米 20000 2.1000 42000.00",
                                                      "CK002 2024-03-05 黑A2 远禾大连 大豆 10000 4.2500 42500.00",
                                                      "CK003 2024-03-05 黑A3 东风面粉厂 玉米 15000 2.1000 31500.00",
                                                      "合计 共3车 45000 116000.00"}));

  // Regrouped by each item: its column, 收货地点 by 收货地址; the item's text
  // goes to the template unchanged.
  const std::vector<std::pair<std::string, std::string>> regroups = {
      {"计划号", "计划号"}, {"收货单位", "收货单位"}, {"收货地点", "收货地址"}, {"车号", "车号"}};
  click(box);
  for (const auto& [item, column] : regroups) {
    SCOPED_TRACE(item);
    ASSERT_GE(select_item(combo, item), 0);
    click(w.按钮生成报表);
    EXPECT_EQ(report().query().sql, std::string(kDaySql) + " order by " + column + ", id");
    EXPECT_EQ(report().query_error(), "");
    expect_grouping(item);
  }
  // By plan: JH0001 (CK002, CK003), then JH0002 (CK001).
  ASSERT_GE(select_item(combo, "计划号"), 0);
  click(w.按钮生成报表);
  EXPECT_EQ(row_kinds(w), "HRRFHRFT");
  const std::vector<std::string> rows = printed_rows();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], "计划号：JH0001");
  EXPECT_EQ(rows[3], "小计 共2车 25000 74000.00");
  EXPECT_EQ(rows[4], "计划号：JH0002");
}

TEST_P(OlderGroupingTest, ThePeriodModesHaveTheirConditionsAndNoGroupingClause) {
  OutboundReportWindow w(station);
  show(w);
  click(w.超级按钮汇总);
  click(w.按钮生成报表);
  EXPECT_EQ(report().query().sql, "select * from 检斤出库单 where 检斤状态=2 and  datediff('d',日期,#2024-3-5#) >=0");
  EXPECT_EQ(report().parameter("名头"), "出库汇总统计表");
  EXPECT_EQ(report().parameter("报表说明"), "截止到2024-3-5汇总报表");
  EXPECT_EQ(row_kinds(w), "RRRRT") << "the ticket of the day before counts";
  click(w.选择框起始日期);
  w.日期框2->setDate(QDate(2024, 3, 5));
  click(w.按钮生成报表);
  EXPECT_EQ(report().query().sql, "select * from 检斤出库单 where 检斤状态=2 and datediff('d',日期,#2024-3-5#) <=0 and "
                            "datediff('d',日期,#2024-3-5#)>=0");
  EXPECT_EQ(report().parameter("报表说明"), "2024-3-5--2024-3-5汇总报表");
  EXPECT_EQ(row_kinds(w), "RRRT");
}

INSTANTIATE_TEST_SUITE_P(OlderBuild, OlderGroupingTest, ::testing::Values(harness::Build::Older),
                         harness::build_test_name);

TEST_P(OlderStatisticsTest, AModeSwitchKeepsTheReportOnlyInTheOlderBuild) {
  OutboundReportWindow w(station);
  show(w);
  click(w.按钮生成报表);
  ASSERT_EQ(report().query_error(), "");
  const std::string kinds = row_kinds(w);
  ASSERT_EQ(kinds, older() ? "RRRT" : "RRT") << "the older build lists tickets, station sums them";
  const std::string sql = report().query().sql;
  for (ui::Button* mode : {w.超级按钮汇总, w.超级按钮当日, w.超级按钮当日}) {
    click(mode);
    EXPECT_EQ(w.mode_button(), mode);
    EXPECT_EQ(mode->height(), 33);
    EXPECT_EQ(w.外形框边框->x(), mode->x() - 1);
    EXPECT_EQ(w.标签2->text(), mode == w.超级按钮当日 ? "日期选择：" : "截止日期：");
    EXPECT_EQ(report().query().sql, older() ? sql : "");
    if (older()) {
      EXPECT_EQ(row_kinds(w), kinds) << "the report shown stays";
    } else {
      EXPECT_EQ(w.查询显示器1->row_count(), 0);
    }
  }
}

STATION_FOR_BOTH_BUILDS(OlderStatisticsTest);

}  // namespace
}  // namespace outbound_test
