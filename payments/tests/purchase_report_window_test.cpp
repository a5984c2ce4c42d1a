// The purchase report window over real data files: the variety list, the
// daily and the summary report for all varieties or one, the optional
// columns, titles and date lines, printing and preview, the older build's
// seam and a failing query.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "payments/purchase_report.h"
#include "payments/tests/query_fixture.h"
#include "payments/windows/purchase_report_window.h"
#include "payments/windows/query_group.h"
#include "platform/report/print_viewer.h"
#include "platform/report/tests/support.h"
#include "platform/text/text.h"
#include "testing/fake_print_service.h"

namespace {

namespace fs = std::filesystem;
using payments::PurchaseReportWindow;
using payments_test::at;
using payments_test::Rows;
using payments_test::Ticket;
using report_test::find_line;
using report_test::pdf_lines;

// Builds a ticket whose other figures follow from net and amount: the moisture deduction is 1% of
// net, impurities are a fixed 5 and the grain payment is amount + 10. For net 10000 and amount
// 20000 that gives 100, 9895 after deduction and 20010. The fixed 5 and 10 make a summed row show
// how many tickets went into it.
Ticket ticket(const std::string& no, const QDateTime& when, const std::string& variety, double grade, double moisture,
              double net, double amount) {
  Ticket t{no, when, variety, "售粮人", net};
  t.values = {{"等级", grade}, {"水分", moisture}, {"水分扣量", net * 0.01}};
  t.amount = amount;
  t.grain_payment = amount + 10;
  t.impurity_weight = 5;
  t.after_deduction = net - 5 - net * 0.01;
  return t;
}

// Fixture with eight tickets around one report day. J1 to J4 and J6 belong in that day's report,
// J5 drops out because its tare is not done, J7 is a second too early and J8 begins the next day.
// A summary up to the day takes J7 as well, but still neither J5 nor J8. The expected totals below
// rest on this split, so a changed ticket changes several tests.
class PurchaseReportTest : public payments_test::QueryWindowTest {
 protected:
  void SetUp() override {
    QueryWindowTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be asked for
    // here before the rows are added.
    if (HasFatalFailure()) return;
    // Code 02 goes in before 01 on purpose: the window is expected to list 大豆 first, so the order
    // of insertion counts there and not the code.
    add_variety("02", "大豆");
    add_variety("01", "玉米");
    // The quote in the name would end an SQL string literal early if the name were put into the
    // query unescaped.
    add_variety("03", "农'家");
    // The report day, 2024-3-5.
    add_ticket(ticket("J1", at(3, 5, 8), "玉米", 1, 14, 10000, 20000));
    // Same variety, grade and moisture as J1, so the two fall into one report row: 2 tickets, net
    // 18000, amount 36000. J3 differs in grade and moisture and keeps a row of its own.
    add_ticket(ticket("J2", at(3, 5, 9), "玉米", 1, 14, 8000, 16000));
    add_ticket(ticket("J3", at(3, 5, 10), "玉米", 2, 15, 6000, 11000));
    // The last second of the day. A date range that compared with the day's midnight would lose
    // this ticket.
    add_ticket(ticket("J4", at(3, 5, 23, 59, 59), "大豆", 1, 13, 5000, 22000));
    // Lies inside the day and differs by its unfinished tare. Were it counted, the daily total
    // would read 6 tickets and net 37000 instead of 5 and 30000.
    Ticket no_tare = ticket("J5", at(3, 5, 11), "大豆", 1, 13, 7000, 30000);
    no_tare.tare_done = false;
    add_ticket(no_tare);
    add_ticket(ticket("J6", at(3, 5, 12), "农'家", 3, 16, 1000, 1500));
    // The day before and the day after.
    add_ticket(ticket("J7", at(3, 4, 23, 59, 59), "玉米", 1, 14, 2000, 4000));
    // Exactly midnight, the first moment outside the day, which catches an upper bound that
    // includes its end.
    add_ticket(ticket("J8", at(3, 6, 0, 0, 0), "大豆", 1, 13, 3000, 13000));
    // The report belongs to the station's query group and not to a window, so its output file can
    // be set before a test opens one.
    payments::query_group(station).purchase_report.set_print_output_file(pdf());
  }

  std::string pdf() const { return path("报表.pdf"); }
  report::Report& report() { return payments::query_group(station).purchase_report; }
  static std::vector<std::string> header(PurchaseReportWindow& w) { return w.查询显示器1->data().header.page_texts(0); }

  // Being a member, the clock is set before SetUp runs and before a test opens its window, whose
  // date box is expected to start at this day.
  text::ScopedTestClock clock{at(3, 5, 18)};
};

TEST_F(PurchaseReportTest, OpensWithTheVarietiesAndAnEmptyReport) {
  PurchaseReportWindow w(station);
  show(w);
  EXPECT_EQ(w.windowTitle(), "Quillane报表");
  EXPECT_EQ(w.size(), QSize(687, 617));
  EXPECT_EQ(w.查询显示器1->geometry(), QRect(0, 40, 680, 544));
  EXPECT_EQ(items(w.组合框品种), (std::vector<std::string>{"全部品种", "大豆", "玉米", "农'家"}));
  EXPECT_EQ(w.组合框品种->currentIndex(), 0);
  EXPECT_FALSE(w.组合框品种->isEditable());
  EXPECT_EQ(w.日期框1->date(), QDate(2024, 3, 5));
  EXPECT_EQ(w.查询显示器1->row_count(), 0);  // the template's query is empty
  EXPECT_EQ(report().query_error(), "");
  // 卸车费 is a fixed column of the template: its title shows although no ticket here has a fee. It
  // stands at index 8 of a row, the cell that stays empty in the rows expected below.
  EXPECT_EQ(w.查询显示器1->visible_titles(),
            (std::vector<std::string>{"品名", "等级", "水分", "票数", "掺杂扣量", "净重", "水分扣量", "扣后净重", "卸车费",
                                      "金额", "粮食价款"}));
}

TEST_F(PurchaseReportTest, TheDailyReportOfAllVarietiesCountsTheTicketsWithTheirTareDone) {
  PurchaseReportWindow w(station);
  show(w);
  click(w.按钮_生成报表);
  EXPECT_EQ(header(w), (std::vector<std::string>{"Quillane日报表", "2024年3月5日"}));
  // Grouped by variety, grade and moisture, with a totals row last. For 玉米 1/14: 18000 net less 10
  // impurities less 180 moisture is 17810. The names come in code point order (农 U+519C, 大 U+5927,
  // 玉 U+7389), which is not the order of the combo box.
  EXPECT_EQ(shown_rows(w.查询显示器1),
            (Rows{{"农'家", "3", "16", "1", "5", "1000", "10", "985", "", "1500.00", "1510.00"},
                  {"大豆", "1", "13", "1", "5", "5000", "50", "4945", "", "22000.00", "22010.00"},
                  {"玉米", "1", "14", "2", "10", "18000", "180", "17810", "", "36000.00", "36020.00"},
                  {"玉米", "2", "15", "1", "5", "6000", "60", "5935", "", "11000.00", "11010.00"},
                  {"合计", "", "", "5", "25", "30000", "300", "29675", "", "70500.00", "70550.00"}}));

  // Printed: the printer dialog first, then the pages.
  dialogs.expect_window("打印对话框", [](QDialog& d) { d.accept(); });
  // The answer to the dialog is registered before the click, because the printed file is looked
  // for as soon as the click returns.
  click(w.按钮_日报表打印);
  ASSERT_TRUE(fs::exists(pdf()));
  const auto lines = pdf_lines(pdf());
  EXPECT_EQ(lines.front(), "Quillane日报表");
  EXPECT_EQ(lines[1], "2024年3月5日");
  EXPECT_EQ(lines[2], "品名 等级 水分 票数 掺杂扣量 净重 水分扣量 扣后净重 卸车费 金额 粮食价款");
  // An empty fee cell leaves no text in the PDF, so the eleven columns read back as ten words
  // here.
  EXPECT_NE(find_line(lines, "玉米 1 14 2 10 18000 180 17810 36000.00 36020.00"), -1);
  EXPECT_NE(find_line(lines, "合计 5 25 30000 300 29675 70500.00 70550.00"), -1);
  EXPECT_EQ(lines.back(), "第1页 共1页");

  // Cancelled at the printer dialog: nothing printed.
  fs::remove(pdf());
  dialogs.expect_window("打印对话框", [](QDialog& d) { d.reject(); });
  click(w.按钮_日报表打印);
  EXPECT_FALSE(fs::exists(pdf()));
}

TEST_F(PurchaseReportTest, WithoutAPrintServiceTheReportStillPrintsToAPdfFile) {
  // Takes back the output file set in SetUp, so that the print depends on what is chosen in the
  // dialog.
  report().set_print_output_file("");
  PurchaseReportWindow w(station);
  show(w);
  click(w.按钮_生成报表);
  struct Case {
    const char* what;
    bool hangs;
  };
  for (const Case& c : {Case{"stopped", false}, Case{"hangs", true}}) {
    SCOPED_TRACE(c.what);
    // Built in both cases but addressed only in the hanging one. It is declared before the object
    // that points the print server at it and so outlives that object.
    fake_print::FakePrintService hung(fake_print::FakePrintService::Behaviour::Silent);
    const fake_print::UsePrintServer use(c.hangs ? hung.address() : fake_print::stopped_service_address());
    fs::remove(pdf());
    QElapsedTimer clock;
    // Stays -1 if the dialog never opens, which the check for at least 0 after the click then
    // reports.
    qint64 until_dialog = -1;
    std::string proposed;
    dialogs.expect_window("打印对话框", [&](QDialog& d) {
      until_dialog = clock.elapsed();
      auto* printers = d.findChild<QComboBox*>("printers");
      auto* file = d.findChild<QLineEdit*>("filename");
      // A failed ASSERT leaves only this lambda, not the test; it keeps the null pointers from
      // being used below.
      ASSERT_TRUE(printers && file);
      EXPECT_EQ(printers->currentIndex(), printers->count() - 1) << "the file is the one choice";
      proposed = file->text().toStdString();
      file->setText(QString::fromStdString(pdf()));
      d.accept();
    });
    clock.start();
    click(w.按钮_日报表打印);
    EXPECT_GE(until_dialog, 0);
    EXPECT_LT(until_dialog, 8000) << "a hung service held the window two minutes";
    // Only the file name is compared; the proposed folder may differ between machines.
    EXPECT_EQ(fs::path(proposed).filename().string(), "日报表.pdf") << proposed;
    ASSERT_TRUE(fs::exists(pdf()));
    EXPECT_EQ(pdf_lines(pdf()).front(), "Quillane日报表");
  }
}

TEST_F(PurchaseReportTest, TheSummaryOfOneVarietyCoversEveryDayUpToTheDate) {
  PurchaseReportWindow w(station);
  show(w);
  select_item(w.组合框品种, "玉米");
  click(w.按钮_汇总报表);
  EXPECT_EQ(header(w), (std::vector<std::string>{"Quillane汇总报表", "汇总至2024年3月5日"}));
  // The day before comes in through J7: 3 tickets and net 20000 in the first row, where the daily
  // report has 2 and 18000. After deduction that is 20000 - 15 - 200 = 19785.
  EXPECT_EQ(shown_rows(w.查询显示器1),
            (Rows{{"玉米", "1", "14", "3", "15", "20000", "200", "19785", "", "40000.00", "40030.00"},
                  {"玉米", "2", "15", "1", "5", "6000", "60", "5935", "", "11000.00", "11010.00"},
                  {"合计", "", "", "4", "20", "26000", "260", "25720", "", "51000.00", "51040.00"}}));
  dialogs.expect_window("打印对话框", [](QDialog& d) { d.accept(); });
  click(w.按钮_日报表打印);
  const auto lines = pdf_lines(pdf());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Quillane汇总报表");
  EXPECT_EQ(lines[1], "汇总至2024年3月5日");
  EXPECT_EQ(lines[3], "玉米 1 14 3 15 20000 200 19785 40000.00 40030.00");
  EXPECT_EQ(lines[4], "玉米 2 15 1 5 6000 60 5935 11000.00 11010.00");
  EXPECT_EQ(lines[5], "合计 4 20 26000 260 25720 51000.00 51040.00");
  // A name holding a quote, daily.
  select_item(w.组合框品种, "农'家");
  click(w.按钮_生成报表);
  EXPECT_EQ(header(w), (std::vector<std::string>{"Quillane日报表", "2024年3月5日"}));
  // One record row and the totals row: the quoted name matched its single ticket J6.
  EXPECT_EQ(shown_rows(w.查询显示器1).size(), 2u);
  EXPECT_EQ(shown_rows(w.查询显示器1)[0][0], "农'家");
  // All varieties, summary: the day after stays out.
  select_item(w.组合框品种, "全部品种");
  click(w.按钮_汇总报表);
  // The five tickets of the day plus J7: 30000 + 2000 = 32000 net and 70500 + 4000 = 74500. J8
  // would have made it 7 tickets.
  EXPECT_EQ(shown_rows(w.查询显示器1).back(),
            (std::vector<std::string>{"合计", "", "", "6", "30", "32000", "320", "31650", "", "74500.00", "74560.00"}));
  EXPECT_EQ(report().query_error(), "");
}

TEST_F(PurchaseReportTest, DailyTakesAllByTheTextSummaryByTheIndex) {
  // A variety that happens to be called "全部品种".
  add_variety("04", "全部品种");
  add_ticket(ticket("J9", at(3, 5, 13), "全部品种", 1, 12, 500, 900));
  PurchaseReportWindow w(station);
  show(w);
  // Chosen by index because the text occurs twice: index 0 is the entry for all varieties, index 4
  // the variety added last.
  w.组合框品种->setCurrentIndex(4);
  ASSERT_EQ(w.组合框品种->text_utf8(), "全部品种");
  click(w.按钮_生成报表);
  // The daily report goes by the text and takes this for the entry of all varieties: four groups
  // as before, one for J9 and the totals row.
  EXPECT_EQ(shown_rows(w.查询显示器1).size(), 6u);  // every variety
  click(w.按钮_汇总报表);
  // The summary looks at the index, finds it is not 0 and filters by the name, which leaves J9
  // alone.
  EXPECT_EQ(shown_rows(w.查询显示器1),
            (Rows{{"全部品种", "1", "12", "1", "5", "500", "5", "490", "", "900.00", "910.00"},
                  {"合计", "", "", "1", "5", "500", "5", "490", "", "900.00", "910.00"}}));
}

TEST_F(PurchaseReportTest, AnUnloadingFeeColumnIsSummedWhenTheStoredQueryHasOne) {
  add_parameter_name("21", "卸车费", false);
  // Only J1 and J2 get a fee. They share a group, so its cell shows 12.5 + 10 = 22.50, and the
  // grand total is the same because the other groups add nothing.
  execute("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values ('J1', '卸车费', 12.5, 0)");
  execute("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values ('J2', '卸车费', 10, 0)");
  PurchaseReportWindow w(station);
  show(w);
  click(w.按钮_生成报表);
  const Rows rows = shown_rows(w.查询显示器1);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[2], (std::vector<std::string>{"玉米", "1", "14", "2", "10", "18000", "180", "17810", "22.50",
                                               "36000.00", "36020.00"}));
  EXPECT_EQ(rows[0][8], "");  // a variety without fees: no sum
  EXPECT_EQ(rows[4][8], "22.50");
}

TEST_F(PurchaseReportTest, WithoutGradeAndMoistureEachVarietyIsOneRow) {
  execute("delete from 收购数据扩展表 where 参数名 in ('等级', '水分')");
  PurchaseReportWindow w(station);
  show(w);
  click(w.按钮_生成报表);
  // With the two values gone, nothing separates J1 and J2 from J3: 18000 + 6000 = 24000 net in one
  // row of 3 tickets. The totals row stays as in the daily report with grades.
  EXPECT_EQ(shown_rows(w.查询显示器1),
            (Rows{{"农'家", "", "", "1", "5", "1000", "10", "985", "", "1500.00", "1510.00"},
                  {"大豆", "", "", "1", "5", "5000", "50", "4945", "", "22000.00", "22010.00"},
                  {"玉米", "", "", "3", "15", "24000", "240", "23745", "", "47000.00", "47030.00"},
                  {"合计", "", "", "5", "25", "30000", "300", "29675", "", "70500.00", "70550.00"}}));
}

TEST_F(PurchaseReportTest, PreviewShowsTheReportLastRun) {
  PurchaseReportWindow w(station);
  show(w);
  select_item(w.组合框品种, "大豆");
  click(w.按钮_汇总报表);
  click(w.按钮_日报表打印预览);
  QWidget* preview = nullptr;
  // The preview is a window of its own and does not block the click, so it is searched for among
  // the visible top-level windows instead of being answered as a dialog.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "打印预览" && top->isVisible()) preview = top;
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->parentWidget(), &w);
  auto* pages = preview->findChild<report::PrintViewer*>("打印显示器");
  ASSERT_NE(pages, nullptr);
  const auto texts = pages->document().page_texts(0);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Quillane汇总报表");
  EXPECT_EQ(texts[1], "汇总至2024年3月5日");
  EXPECT_EQ(texts.back(), "第1页 共1页");
  preview->close();
  settle();
}

TEST_F(PurchaseReportTest, TheWindowBuildsTheQueryThroughTheBuildsSeam) {
  std::vector<std::string> asked;
  // Replaces the function that builds the report's SQL. It receives the kind, the date and a
  // variety that is unset when all are wanted, and what it returns is what the report runs.
  station.variants.set(payments::PurchaseReportQuery{
      [&](db::Connection&, payments::PurchaseReportKind kind, const QDate& date,
          const std::optional<std::string>& variety) {
        asked.push_back(std::string(kind == payments::PurchaseReportKind::Daily ? "日" : "汇") +
                        text::format_sql_date(date) + (variety ? *variety : "全部"));
        // Uses neither the date nor the variety, so the count covers the eight seeded tickets
        // except J5. The 7 expected below therefore proves that this query ran.
        return std::string("SELECT count(*) as zs,a.品名 FROM 查询_收购数据 AS a where 皮检完成=TRUE GROUP BY a.品名; ");
      }});
  PurchaseReportWindow w(station);
  show(w);
  click(w.按钮_生成报表);
  select_item(w.组合框品种, "玉米");
  click(w.按钮_汇总报表);
  EXPECT_EQ(asked, (std::vector<std::string>{"日2024-3-5全部", "汇2024-3-5玉米"}));
  EXPECT_EQ(shown_rows(w.查询显示器1).back()[3], "7");
}

class OlderFileReportTest : public PurchaseReportTest {
 protected:
  void SetUp() override {
    // Has to be set before the base SetUp, which sets up the data file and fills it.
    older_build = true;  // a data file without 粮食价款
    PurchaseReportTest::SetUp();
    // ... opened by station before the upgrade: the newer build's query.
    station.variants = shell::Variants();
  }
};

TEST_F(OlderFileReportTest, AQueryThatFailsIsToldAndLeavesTheViewerEmpty) {
  PurchaseReportWindow w(station);
  show(w);
  // The message names the column SQLite could not find. The error is expected at the click, when
  // the query first runs, and not when the window opens.
  dialogs.expect_message("查询失败：no such column: a.粮食价款").title("").icon(ui::Icon::Critical);
  click(w.按钮_生成报表);
  EXPECT_EQ(w.查询显示器1->row_count(), 0);
}

}  // namespace
