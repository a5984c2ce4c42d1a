// Renders the ticket query (with totals), its detail, the column totals
// dialog, the purchase report window and a printed report page to PNG, as
// the platform draws them (offscreen, and a real X server under Xvfb),
// through the render check (glyphs, no caption clipped).
#include "payments/tests/query_fixture.h"
#include "payments/windows/purchase_report_window.h"
#include "payments/windows/query_group.h"
#include "payments/windows/sum_columns_dialog.h"
#include "payments/windows/ticket_detail_window.h"
#include "payments/windows/ticket_query_window.h"
#include "platform/report/print_viewer.h"
#include "platform/text/text.h"
#include "testing/render_check.h"

namespace {

using payments_test::at;
using payments_test::Ticket;

class PaymentsRenderTest : public payments_test::QueryWindowTest {
 protected:
  void SetUp() override {
    QueryWindowTest::SetUp();
    if (HasFatalFailure()) return;
    add_parameter_name("21", "杂质", false);
    add_variety("01", "玉米");
    add_variety("02", "大豆");
    const char* const names[] = {"张三", "李四", "王五", "赵六", "孙七"};
    for (int i = 0; i < 24; ++i) {
      Ticket t{"J202403050" + std::to_string(10 + i), at(3, 5, 7 + i / 3, (i * 7) % 60), i % 3 ? "玉米" : "大豆",
               names[i % 5], 8000.0 + i * 125};
      t.values = {{"等级", 1 + i % 2}, {"水分", 13.5 + (i % 3) * 0.5}, {"水分扣量", 40 + i}, {"杂质", 0.5 + i % 4 * 0.25}};
      t.amount = t.net * 2.3;
      t.grain_payment = t.amount + 3;
      t.address = "黑龙江省五常市拉林镇红旗村" + std::to_string(1 + i % 4) + "屯";
      t.tare_done = i != 5;
      t.modified = i % 7 == 0;
      add_ticket(t);
    }
  }

  void check(QWidget& window, const char* name) { render_check::check_window(window, name); }

  text::ScopedTestClock clock{at(3, 5, 18)};
};

TEST_F(PaymentsRenderTest, TheQueryWindowsDrawEveryCaption) {
  payments::TicketQueryWindow w(station);
  show(w);
  w.日期框1->setDate(QDate(2024, 3, 1));
  select_item(w.组合框1, "杂质");
  select_item(w.组合框2, "大于等于");
  type_text(w.编辑框1, "0.5");
  click(w.按钮_查询);
  dialogs.expect_window<payments::SumColumnsDialog>([&](payments::SumColumnsDialog& d) {
    tick_item(d.选择列表框1, "净重");
    tick_item(d.选择列表框1, "金额");
    tick_item(d.选择列表框1, "杂质");
    check(d, "sum-columns");
    click(d.按钮_确定);
  });
  click(w.按钮_统计);
  ASSERT_EQ(w.查询显示器1->row_count(), 25);
  // The totals row, scrolled to the last columns (净重, 金额 and 杂质 totalled).
  QTableView* grid = w.查询显示器1->grid();
  grid->scrollTo(grid->model()->index(24, grid->model()->columnCount() - 1));
  settle();
  check(w, "ticket-query");
  double_click_row(w.查询显示器1, 3);
  ASSERT_NE(w.detail_window(), nullptr);
  check(*w.detail_window(), "ticket-detail");
}

TEST_F(PaymentsRenderTest, TheReportWindowAndAPrintedPage) {
  payments::PurchaseReportWindow w(station);
  show(w);
  click(w.按钮_生成报表);
  check(w, "purchase-report");
  report::PrintViewer pages;
  pages.attach(&payments::query_group(station).purchase_report);
  pages.start();
  render_check::save_png(pages.render_page(0, 110), "purchase-report-page");
}

}  // namespace
