// The page "查询" of PaymentsWindow: the report 付款明细.grf loaded once per
// run, its filter and parameter1, all records, and the print preview with
// the report header shown around it.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "payments/tests/payment_fixture.h"
#include "payments/windows/payment_group.h"
#include "payments/windows/payments_window.h"
#include "platform/report/print_viewer.h"

namespace {

using payments::PaymentsWindow;

// Fixture with three tickets that differ in what is still due: J1 partly paid, J2 unpaid, J3
// settled. The paid column is amount less balance, so J1 shows 100.50 - 20.50 = 80.00. The report
// lives in the station's payment group and outlasts the window, which the tests of the header and
// of the single load rely on.
class QueryPageTest : public payments_test::PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    install_templates();
    payments_test::Ticket t;
    t.no = "J1", t.name = "王五", t.amount = 100.5, t.balance = 20.5;
    add_ticket(t);
    t.no = "J2", t.name = "O'Brien", t.amount = 50, t.balance = 50;
    add_ticket(t);
    t.no = "J3", t.name = "李四", t.amount = 30, t.balance = 0;
    add_ticket(t);
  }
  void TearDown() override {
    // The window works on the station, so it is destroyed before the base takes the station down.
    window.reset();
    PaymentsTest::TearDown();
  }

  PaymentsWindow& open() {
    window = std::make_unique<PaymentsWindow>(station);
    show(*window);
    window->高级选择夹1->setCurrentIndex(PaymentsWindow::kQueryPage);
    settle();
    return *window;
  }

  report::Report& report() { return payments::payment_group(station).payment_detail_report; }

  // The record rows shown; the totals row under them is totals().
  std::vector<std::vector<std::string>> shown() {
    std::vector<std::vector<std::string>> rows;
    report::DisplayViewer* v = window->查询显示器付款记录;
    // Rows of other kinds, such as the totals row, are passed over, so that a size compares with
    // the number of tickets.
    for (int r = 0; r < v->row_count(); ++r)
      if (v->data().rows[static_cast<std::size_t>(r)].kind == report::DisplayRow::Record) rows.push_back(v->row_texts(r));
    return rows;
  }
  std::vector<std::string> totals() {
    report::DisplayViewer* v = window->查询显示器付款记录;
    const int last = v->row_count() - 1;
    // Empty when there are no rows or when the last one is no footer. The test for a negative
    // index comes first because the row is read right after it.
    if (last < 0 || v->data().rows[static_cast<std::size_t>(last)].kind != report::DisplayRow::ReportFooter) return {};
    return v->row_texts(last);
  }

  void filter(const std::string& field, const std::string& relation, const std::string& value) {
    select_item(window->组合框字段, field);
    select_item(window->组合框关系, relation);
    // Typing adds to what the box holds, so the value of an earlier filter has to go first.
    window->编辑框查找值->clear();
    type_text(window->编辑框查找值, value);
    click(window->按钮查询);
  }

  std::unique_ptr<PaymentsWindow> window;
};

TEST_F(QueryPageTest, ListsTicketsWithPaidAndDue) {
  PaymentsWindow& w = open();
  EXPECT_EQ(items(w.组合框字段), (std::vector<std::string>{"姓名", "检质证号", "品名", "车牌号", "余额"}));
  EXPECT_EQ(w.组合框字段->text_utf8(), "姓名");
  EXPECT_EQ(w.组合框关系->text_utf8(), "等于");
  EXPECT_EQ(w.查询显示器付款记录->report(), &report());
  EXPECT_EQ(report().data_source(), station.report_source()) << "it reads through the report connection";
  EXPECT_EQ(w.查询显示器付款记录->row_count(), 0) << "attached, not started";

  click(w.按钮_全部);
  ASSERT_EQ(shown().size(), 3u);
  EXPECT_EQ(shown()[0], (std::vector<std::string>{"J1", "2024年3月5日 8:30", "玉米", "王五", "黑A12345",
                                                  "6222021234567890", "100.50", "80.00", "20.50"}));
  EXPECT_EQ(report().query().sql, payments::kTicketPaymentsBase);
  const std::vector<std::string> sums = totals();
  ASSERT_EQ(sums.size(), shown()[0].size()) << "the totals stand under their columns";
  // Index 6 is the amount column: 100.50 + 50 + 30 = 180.50.
  EXPECT_EQ(sums[6], "180.50");

  filter("姓名", "等于", "O'Brien");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0][0], "J2");
  EXPECT_EQ(report().parameter("parameter1"), "姓名=\"O'Brien\"");
  filter("余额", "大于", "abc");
  // A value that is no number is bound as 0.0 for the balance, while parameter1 keeps the typed
  // text. More than 0 fits J1 with 20.50 and J2 with 50, but not J3, hence two rows.
  EXPECT_EQ(report().query(), db::Query(std::string(payments::kTicketPaymentsBase) + "where 余额 > ?", {0.0}));
  EXPECT_EQ(report().parameter("parameter1"), "余额>abc");
  ASSERT_EQ(shown().size(), 2u);
  click(w.按钮_全部);
  EXPECT_EQ(shown().size(), 3u);
  EXPECT_EQ(report().parameter("parameter1"), "余额>abc") << "全部记录 leaves parameter1";
}

TEST_F(QueryPageTest, ThePreviewShowsTheHiddenReportHeader) {
  PaymentsWindow& w = open();
  filter("姓名", "等于", "王五");
  EXPECT_FALSE(report().report_header_visible());
  // The checks in the callback run only if the preview opens; this flag makes a preview that never
  // came a failure.
  bool previewed = false;
  dialogs.expect_window("打印预览", [&](QDialog& preview) {
    previewed = true;
    // The header is switched on for the time of the preview and is hidden again once the click has
    // returned, so the list on the page does not show it.
    EXPECT_TRUE(report().report_header_visible());
    auto* viewer = preview.findChild<report::PrintViewer*>("打印显示器");
    ASSERT_NE(viewer, nullptr);
    const std::vector<std::string> texts = viewer->document().page_texts(0);
    const auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("票据付款明细"));
    EXPECT_TRUE(has("筛选条件：姓名=\"王五\""));
    EXPECT_TRUE(has("J1"));
    EXPECT_FALSE(has("J2"));
  });
  click(w.按钮打印预览);
  EXPECT_TRUE(previewed);
  EXPECT_FALSE(report().report_header_visible());
}

TEST_F(QueryPageTest, TheReportIsLoadedOncePerRun) {
  open();
  click(window->按钮_全部);
  window.reset();
  // With the template gone, a second load would have nothing to read. The new window still lists
  // three tickets, so it must be using the report the first one prepared.
  std::filesystem::remove(path("表格/付款明细.grf"));
  PaymentsWindow& again = open();
  EXPECT_EQ(again.查询显示器付款记录->report(), &report());
  click(again.按钮_全部);
  EXPECT_EQ(shown().size(), 3u) << "the prepared report is attached as it is";
}

}  // namespace
