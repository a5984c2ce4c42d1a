// The outbound statistics window over a real data file: day mode at open,
// the day, the period and everything up to a day with their texts, pending
// tickets left out, a group without net weight, the mode switch emptying
// the report, the preview printed to PDF, the older build's seams and a
// failing query.
#include <QDialog>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

#include "outbound/report_queries.h"
#include "outbound/tests/outbound_report_fixture.h"
#include "outbound/windows/outbound_report_group.h"
#include "outbound/windows/outbound_report_window.h"
#include "platform/report/print_viewer.h"
#include "platform/report/tests/support.h"
#include "platform/text/text.h"
#include "shell/windows/main_window.h"

namespace {

namespace fs = std::filesystem;
using outbound::OutboundReportWindow;
using outbound_test::at;
using outbound_test::OutboundRow;
using outbound_test::Rows;

// SetUp writes ten tickets placed on and around the edges of 5 March 2024, and the tests check
// what the statistics window makes of them. Most tests choose a mode and dates, click the generate
// button and compare the viewer's rows and header with sums worked out from those tickets. The
// report belongs to the station's report group and not to the window, so report() reaches the very
// object the window fills. The clock is pinned to that day, which decides the dates the window
// opens with.
class OutboundStatisticsTest : public outbound_test::OutboundReportTest {
 protected:
  void SetUp() override {
    OutboundReportTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before tickets are written.
    if (HasFatalFailure()) return;
    // The report day, 2024-3-5.
    add_ticket({"CK00001", at(3, 5, 0, 0, 0), "东风面粉厂", "玉米", 30000, 2.5});
    // Same group as CK00001 at another price, so the average must be weighted by net: (75000 +
    // 52000) / 50000 = 2.54, where the plain mean of the prices would be 2.55.
    add_ticket({"CK00002", at(3, 5, 9), "东风面粉厂", "玉米", 20000, 2.6});
    add_ticket({"CK00003", at(3, 5, 10), "东风面粉厂", "大豆", 10000, 4.1});
    // The last second of the day, as CK00001 is its first; both must count for 5 March.
    add_ticket({"CK00004", at(3, 5, 23, 59, 59), "远禾大连", "玉米", 25000, 2.5});
    OutboundRow pending{"CK00005", at(3, 5, 11), "远禾大连", "玉米", 40000, 2.5};
    // In state 1 add_ticket writes NULL for gross, net and amount, so the 40000 never reaches the
    // table. The ticket would still show up in 车数 if the query did not leave it out.
    pending.state = 1;
    add_ticket(pending);
    // Two edge cases in one row: the apostrophe would end an SQL text literal early if it were
    // pasted in as it is, and a net of 0 leaves nothing to divide the amount by.
    add_ticket({"CK00006", at(3, 5, 12), "O'Neil粮贸", "高粱", 0, 3});
    // Around it.
    add_ticket({"CK00007", at(3, 4, 23, 59, 59), "东风面粉厂", "玉米", 10000, 2.5});
    // Midnight that begins 6 March, one second after CK00004: it must stay out of any period
    // ending on the 5th.
    add_ticket({"CK00008", at(3, 6, 0, 0, 0), "远禾大连", "大豆", 5000, 4});
    add_ticket({"CK00009", at(3, 1, 8), "东风面粉厂", "大豆", 8000, 4});
    // Before the first of March, so only a period without a start date takes it in.
    add_ticket({"CK00010", at(2, 28, 8), "远禾大连", "玉米", 12000, 2.4});
    // Sends printing to a file that the preview test can read back.
    report().set_print_output_file(pdf());
  }

  std::string pdf() const { return path("统计.pdf"); }
  report::Report& report() { return outbound::outbound_report_group(station).outbound_statistics_report; }
  // Counts detail rows only. row_count() also takes in the totals row, so the day report has 5
  // rows but 4 records.
  static int records(const report::DisplayViewer* viewer) {
    int n = 0;
    for (const report::DisplayRow& row : viewer->data().rows) n += row.kind == report::DisplayRow::Record ? 1 : 0;
    return n;
  }
  // Clicking the mode button also empties the report, even if that mode is already on. The check
  // box toggles, so it is clicked only when its state differs from the wanted one. Mind the boxes:
  // 日期框2 holds the start and 日期框1 the end, which is also the day in day mode.
  void choose_period(OutboundReportWindow& w, bool from_start, const QDate& start, const QDate& end) {
    click(w.超级按钮汇总);
    if (w.选择框起始日期->isChecked() != from_start) click(w.选择框起始日期);
    w.日期框2->setDate(start);
    w.日期框1->setDate(end);
  }

  // As a member it is in force before SetUp runs and until the test object is destroyed.
  text::ScopedTestClock clock{at(3, 5, 18)};
};

TEST_F(OutboundStatisticsTest, OpensInDayModeWithAnEmptyReport) {
  OutboundReportWindow w(station);
  show(w);
  EXPECT_EQ(w.objectName(), "OutboundReportWindow");
  EXPECT_EQ(w.windowTitle(), "出库统计报表窗口");
  EXPECT_EQ(w.size(), QSize(806, 616));
  const shell::ScreenPoint place = shell::center_in_main_window(station, 806, 616);
  EXPECT_EQ(w.pos(), QPoint(place.left, place.top));
  EXPECT_EQ(w.查询显示器1->geometry(), QRect(0, 80, 800, 504));
  EXPECT_EQ(w.超级按钮当日->text(), "当日报表");
  EXPECT_EQ(w.超级按钮汇总->text(), "汇总报表");
  EXPECT_EQ(w.超级按钮当日->tag, "当日");
  EXPECT_EQ(w.超级按钮汇总->tag, "汇总");
  EXPECT_EQ(w.mode_button(), w.超级按钮当日);
  // The selected button is one pixel taller than the other, and the frame starts one pixel to its
  // left; the mode switch test relies on the same two marks.
  EXPECT_EQ(w.超级按钮当日->height(), w.超级按钮汇总->height() + 1);
  EXPECT_EQ(w.外形框边框->x(), w.超级按钮当日->x() - 1);
  EXPECT_EQ(w.标签2->text(), "日期选择：");
  EXPECT_FALSE(w.选择框起始日期->isVisible());
  EXPECT_FALSE(w.日期框2->isVisible());
  EXPECT_FALSE(w.选择框起始日期->isChecked());
  EXPECT_FALSE(w.日期框2->isEnabled());
  EXPECT_EQ(w.选择框起始日期->text(), "起始日期：");
  EXPECT_EQ(w.日期框1->date(), QDate(2024, 3, 5));
  // The start date opens on the first day of the clock's month, although its box is hidden and
  // disabled in day mode.
  EXPECT_EQ(w.日期框2->date(), QDate(2024, 3, 1));
  EXPECT_EQ(w.按钮生成报表->text(), "生成报表");
  EXPECT_EQ(w.按钮打印报表->text(), "打印报表");
  // Loaded and connected, not started.
  EXPECT_TRUE(report().is_loaded());
  EXPECT_EQ(report().data_source(), station.report_source()) << "it reads through the report connection";
  EXPECT_EQ(w.查询显示器1->report(), &report());
  EXPECT_EQ(w.查询显示器1->row_count(), 0);
  EXPECT_TRUE(header(w.查询显示器1).empty());
}

TEST_F(OutboundStatisticsTest, TheDaySumsItsCompletedTicketsPerConsigneeAndVariety) {
  OutboundReportWindow w(station);
  show(w);
  click(w.按钮生成报表);
  EXPECT_EQ(report().query_error(), "");
  EXPECT_EQ(header(w.查询显示器1), (std::vector<std::string>{"测试粮库当日出库统计表", "2024-3-5当日报表"}));
  EXPECT_EQ(w.查询显示器1->visible_titles(),
            (std::vector<std::string>{"收货单位", "品名", "车数", "总净重", "总金额", "平均单价"}));
  // The pending ticket stays out; the group without net has no average.
  EXPECT_EQ(shown_rows(w.查询显示器1), (Rows{{"O'Neil粮贸", "高粱", "1", "0", "0.00", ""},
                                            {"东风面粉厂", "大豆", "1", "10000", "41000.00", "4.1000"},
                                            {"东风面粉厂", "玉米", "2", "50000", "127000.00", "2.5400"},
                                            {"远禾大连", "玉米", "1", "25000", "62500.00", "2.5000"},
                                            {"合计", "", "5", "85000", "230500.00", ""}}));
  // The header's first line is 单位名称 followed by 名头, and its second line is 报表说明.
  EXPECT_EQ(report().parameter("单位名称"), "测试粮库");
  EXPECT_EQ(report().parameter("名头"), "当日出库统计表");
  EXPECT_EQ(report().parameter("报表说明"), "2024-3-5当日报表");

  // A day without completed tickets: an empty report that still says its day.
  w.日期框1->setDate(QDate(2024, 3, 3));
  // No ticket at all is dated 3 March, yet the header must change to the new day.
  click(w.按钮生成报表);
  EXPECT_EQ(records(w.查询显示器1), 0);
  EXPECT_EQ(header(w.查询显示器1), (std::vector<std::string>{"测试粮库当日出库统计表", "2024-3-3当日报表"}));
  EXPECT_EQ(report().query_error(), "");
}

// One choice of dates with the rows, totals included, and the second header line it must give.
// `start` is filled in even when from_start is false, to show that an unticked start date has no
// effect; `what` names the case in failure messages.
struct PeriodCase {
  const char* what;
  bool from_start;
  QDate start, end;
  Rows rows;
  const char* description;
};

// The expected sums add the outlying tickets to those of the day. From 1 March, 大豆 gains CK00009:
// 41000 + 32000 = 73000 over 18000 is 4.0556. Without a start date CK00010 joins too: 62500 +
// 28800 = 91300 over 37000 is 2.4676. The single day, 6 March, holds just the ticket stamped at
// midnight.
TEST_F(OutboundStatisticsTest, ThePeriodWithAndWithoutAStartDate) {
  const std::vector<PeriodCase> cases = {
      {"from the start date",
       true,
       QDate(2024, 3, 1),
       QDate(2024, 3, 5),
       {{"O'Neil粮贸", "高粱", "1", "0", "0.00", ""},
        {"东风面粉厂", "大豆", "2", "18000", "73000.00", "4.0556"},
        {"东风面粉厂", "玉米", "3", "60000", "152000.00", "2.5333"},
        {"远禾大连", "玉米", "1", "25000", "62500.00", "2.5000"},
        {"合计", "", "7", "103000", "287500.00", ""}},
       "2024-3-1--2024-3-5汇总报表"},
      {"every day up to the end date",
       false,
       QDate(2024, 3, 1),
       QDate(2024, 3, 5),
       {{"O'Neil粮贸", "高粱", "1", "0", "0.00", ""},
        {"东风面粉厂", "大豆", "2", "18000", "73000.00", "4.0556"},
        {"东风面粉厂", "玉米", "3", "60000", "152000.00", "2.5333"},
        {"远禾大连", "玉米", "2", "37000", "91300.00", "2.4676"},
        {"合计", "", "8", "115000", "316300.00", ""}},
       "截止到2024-3-5汇总报表"},
      {"one day as a period",
       true,
       QDate(2024, 3, 6),
       QDate(2024, 3, 6),
       {{"远禾大连", "大豆", "1", "5000", "20000.00", "4.0000"}, {"合计", "", "1", "5000", "20000.00", ""}},
       "2024-3-6--2024-3-6汇总报表"},
  };
  // One window serves all the cases, so each report must fully replace the one before it, and the
  // start box goes from ticked to unticked and back.
  OutboundReportWindow w(station);
  show(w);
  for (const PeriodCase& c : cases) {
    choose_period(w, c.from_start, c.start, c.end);
    EXPECT_EQ(w.日期框2->isEnabled(), c.from_start) << c.what;
    click(w.按钮生成报表);
    EXPECT_EQ(shown_rows(w.查询显示器1), c.rows) << c.what;
    EXPECT_EQ(header(w.查询显示器1), (std::vector<std::string>{"测试粮库出库汇总统计表", c.description})) << c.what;
    EXPECT_EQ(report().query_error(), "") << c.what;
  }
  // A start after the end: nothing, and the texts say so.
  choose_period(w, true, QDate(2024, 3, 6), QDate(2024, 3, 5));
  // The reversed period is not refused: it runs without a query error or message and the header
  // repeats the dates as chosen.
  click(w.按钮生成报表);
  EXPECT_EQ(records(w.查询显示器1), 0);
  EXPECT_EQ(header(w.查询显示器1), (std::vector<std::string>{"测试粮库出库汇总统计表", "2024-3-6--2024-3-5汇总报表"}));
}

TEST_F(OutboundStatisticsTest, SwitchingTheModeEmptiesTheReportAndKeepsTheDates) {
  OutboundReportWindow w(station);
  show(w);
  // Taken while the other button is selected, so this is the height of an unselected button.
  const int low = w.超级按钮汇总->height();
  const int frame_top = w.外形框边框->y();
  click(w.按钮生成报表);
  ASSERT_EQ(records(w.查询显示器1), 4);
  click(w.超级按钮汇总);
  EXPECT_EQ(w.mode_button(), w.超级按钮汇总);
  EXPECT_EQ(records(w.查询显示器1), 0);
  // The query is cleared along with the rows, so nothing of the old mode is left to run again.
  EXPECT_EQ(report().query().sql, "");
  EXPECT_EQ(w.超级按钮当日->height(), low);
  EXPECT_EQ(w.超级按钮汇总->height(), low + 1);
  EXPECT_EQ(w.外形框边框->x(), w.超级按钮汇总->x() - 1);
  // The frame moves sideways only.
  EXPECT_EQ(w.外形框边框->y(), frame_top);
  EXPECT_EQ(w.标签2->text(), "截止日期：");
  EXPECT_TRUE(w.选择框起始日期->isVisible());
  EXPECT_TRUE(w.日期框2->isVisible());
  EXPECT_EQ(w.日期框1->date(), QDate(2024, 3, 5));
  EXPECT_EQ(w.日期框2->date(), QDate(2024, 3, 1));
  // Ticked here so that the return to day mode below can show that the tick survives while the box
  // is hidden.
  click(w.选择框起始日期);
  EXPECT_TRUE(w.日期框2->isEnabled());

  // The selected button again: heights and frame stay, the report empties.
  click(w.按钮生成报表);
  ASSERT_EQ(records(w.查询显示器1), 4);
  click(w.超级按钮汇总);
  EXPECT_EQ(records(w.查询显示器1), 0);
  EXPECT_EQ(w.超级按钮当日->height(), low);
  EXPECT_EQ(w.超级按钮汇总->height(), low + 1);
  EXPECT_EQ(w.外形框边框->x(), w.超级按钮汇总->x() - 1);

  click(w.超级按钮当日);
  EXPECT_EQ(w.mode_button(), w.超级按钮当日);
  EXPECT_EQ(w.超级按钮当日->height(), low + 1);
  EXPECT_EQ(w.超级按钮汇总->height(), low);
  EXPECT_EQ(w.外形框边框->x(), w.超级按钮当日->x() - 1);
  EXPECT_EQ(w.标签2->text(), "日期选择：");
  EXPECT_FALSE(w.选择框起始日期->isVisible());
  EXPECT_FALSE(w.日期框2->isVisible());
  EXPECT_TRUE(w.选择框起始日期->isChecked());  // kept for the next period
  // Day mode must ignore the start date that is still ticked and use 日期框1 alone.
  click(w.按钮生成报表);
  EXPECT_EQ(header(w.查询显示器1).back(), "2024-3-5当日报表");
}

TEST_F(OutboundStatisticsTest, ThePreviewPrintsTheRowsAndSums) {
  OutboundReportWindow w(station);
  show(w);
  choose_period(w, true, QDate(2024, 3, 1), QDate(2024, 3, 5));
  click(w.按钮生成报表);
  bool previewed = false;
  // Both dialogs are announced before the click: the print dialog comes up from the button pressed
  // inside the preview's callback, while the preview is still open.
  dialogs.expect_window("打印预览", [&](QDialog& preview) {
    previewed = true;
    EXPECT_EQ(preview.parentWidget(), &w);
    auto* pages = preview.findChild<report::PrintViewer*>("打印显示器");
    ASSERT_NE(pages, nullptr);
    const auto texts = pages->document().page_texts(0);
    // Fatal, because the two lines below index into the list.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "测试粮库出库汇总统计表");
    EXPECT_EQ(texts[1], "2024-3-1--2024-3-5汇总报表");
    // Found by object name, so renaming the button in the preview breaks this test.
    preview.findChild<QPushButton*>("按钮_打印")->click();
  });
  dialogs.expect_window("打印对话框", [](QDialog& d) { d.accept(); });
  click(w.按钮打印报表);
  EXPECT_TRUE(previewed);
  ASSERT_TRUE(fs::exists(pdf()));
  // Empty cells leave no text in a PDF line, so the row without net weight and the totals row end
  // without an average, and the totals row has no variety.
  EXPECT_EQ(report_test::pdf_lines(pdf()),
            (std::vector<std::string>{"测试粮库出库汇总统计表", "2024-3-1--2024-3-5汇总报表",
                                      "收货单位 品名 车数 总净重 总金额 平均单价", "O'Neil粮贸 高粱 1 0 0.00",
                                      "东风面粉厂 大豆 2 18000 73000.00 4.0556",
                                      "东风面粉厂 玉米 3 60000 152000.00 2.5333", "远禾大连 玉米 1 25000 62500.00 2.5000",
                                      "合计 7 103000 287500.00", "第1页 共1页"}));
}

TEST_F(OutboundStatisticsTest, AFailingQueryIsToldAndLeavesTheReportEmpty) {
  OutboundReportWindow w(station);
  show(w);
  click(w.按钮生成报表);
  // A filled report first, so that the empty one at the end shows the old rows were removed and
  // not merely never there.
  ASSERT_EQ(records(w.查询显示器1), 4);
  // With the table renamed, the statistics query fails when it runs, while the data file itself
  // stays usable.
  execute("ALTER TABLE 检斤出库单 RENAME TO 检斤出库单旧");
  outbound::StatisticsRequest request;
  request.end_date = QDate(2024, 3, 5);
  // A separate report on the same route runs the statistics SQL to learn the error text, so the
  // test need not spell out the database's wording. The window's own report is not touched by
  // this.
  report::Report probe;
  station.route_report(probe);
  report::Request statistics;
  statistics.detail = db::Query(outbound::statistics_query(request).sql);
  probe.apply(statistics);
  probe.make_document();
  // An empty error here would reduce the expected message to its bare prefix.
  ASSERT_NE(probe.query_error(), "");
  dialogs.expect_message("查询失败：" + probe.query_error()).title("").icon(ui::Icon::Critical).buttons(ui::Buttons::Ok);
  click(w.按钮生成报表);
  EXPECT_EQ(records(w.查询显示器1), 0);
}

TEST_F(OutboundStatisticsTest, TheOlderBuildsSeams) {
  // The older build's way: a control added at creation whose handler runs
  // before the window's, the report kept on a mode switch, its own query.
  std::vector<std::string> seen_sql;
  std::vector<outbound::StatisticsRequest> asked;
  // Both variants must be set before the window is constructed, since the hook runs during its
  // creation. The false in the second field goes with the rows that stay after the mode switch
  // below.
  station.variants.set(outbound::OutboundReportVariant{
      [&](OutboundReportWindow& w) {
        // Parented to the window, which therefore deletes it.
        auto* box = new ui::CheckBox("分组统计：", &w);
        box->setObjectName("选择框分组");
        box->setGeometry(376, 11, 80, 24);
        // Qt calls slots in the order they were connected. Connected from the hook, this one runs
        // ahead of the window's own handler and sees the query before it is replaced, hence the
        // empty text on the first click.
        QObject::connect(w.按钮生成报表, &QPushButton::clicked, &w, [&] { seen_sql.push_back(w.report().query().sql); });
      },
      false});
  // Records each request, then keeps the standard header parameters and swaps only the SQL.
  station.variants.set(outbound::StatisticsGeneration{[&](const outbound::StatisticsRequest& r) {
    asked.push_back(r);
    outbound::StatisticsQuery q = outbound::statistics_query(r);
    // Neither grouped nor limited by date: one row for each completed ticket, so ten tickets less
    // the pending one give 9 records.
    q.sql = "select 收货单位, 品名, 1 as 车数, 净重 as 总净重, 金额 as 总金额, 单价 as 平均单价 from 检斤出库单 "
            "where 检斤状态=2 order by id";
    q.parameters.emplace_back("分组字段", "品名");
    return q;
  }});
  OutboundReportWindow w(station);
  show(w);
  ASSERT_NE(w.findChild<ui::CheckBox*>("选择框分组"), nullptr);
  click(w.按钮生成报表);
  EXPECT_EQ(seen_sql, (std::vector<std::string>{""}));  // the hook's handler ran first
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].mode, "当日");
  EXPECT_EQ(asked[0].end_date, QDate(2024, 3, 5));
  EXPECT_EQ(asked[0].unit_name, "测试粮库");
  EXPECT_EQ(records(w.查询显示器1), 9);
  click(w.超级按钮汇总);
  // Still 9 records, though the button heights and the caption have changed to the new mode.
  EXPECT_EQ(records(w.查询显示器1), 9);
  EXPECT_EQ(w.超级按钮汇总->height(), w.超级按钮当日->height() + 1);
  EXPECT_EQ(w.标签2->text(), "截止日期：");
  click(w.按钮生成报表);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].mode, "汇总");
  EXPECT_FALSE(asked[1].start_ticked);
  // The start date is handed over even when unticked; start_ticked tells whether it applies.
  EXPECT_EQ(asked[1].start_date, QDate(2024, 3, 1));
}

}  // namespace
