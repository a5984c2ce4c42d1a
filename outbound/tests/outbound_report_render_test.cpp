// Renders the outbound query (a month of tickets), a ticket's detail with
// its earlier states, the statistics window and a printed statistics page to
// PNG, as the platform draws them (offscreen, and a real X server under
// Xvfb), through the render check (glyphs, no caption clipped).
#include <cstdio>
#include <string>

#include "outbound/tests/outbound_report_fixture.h"
#include "outbound/windows/outbound_query_window.h"
#include "outbound/windows/outbound_report_group.h"
#include "outbound/windows/outbound_report_window.h"
#include "outbound/windows/outbound_ticket_detail_window.h"
#include "platform/report/print_viewer.h"
#include "platform/text/text.h"
#include "testing/render_check.h"

namespace {

using outbound_test::at;
using outbound_test::OutboundRow;

// SetUp writes thirty tickets over five days and two earlier states of one of them, all computed
// from the loop index so that the pictures stay the same from run to run. One test filters the
// tickets in the query window and opens a detail from the result; the other groups them in the
// statistics window and then draws the same report as a printed page. The row counts asserted
// before each picture follow from the index arithmetic, so a change to the loop changes them too.
class OutboundReportRenderTest : public outbound_test::OutboundReportTest {
 protected:
  void SetUp() override {
    OutboundReportTest::SetUp();
    if (HasFatalFailure()) return;
    const char* const consignees[] = {"远禾集团大连公司", "青禾原粮食集团", "东风面粉厂", "松岭县禾园米业"};
    const char* const varieties[] = {"玉米", "大豆", "水稻"};
    for (int i = 0; i < 30; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "CK%05d", i + 1);
      // Six tickets a day from 1 to 5 March, at hours 7 to 12. Consignee goes by i % 4 and variety
      // by i % 3, so the pairs repeat after 12 tickets, which gives the 12 groups of the
      // statistics. For i = 3 this is CK00004: 1 March 10:39, 玉米, net 28645.
      OutboundRow t{number, at(3, 1 + i / 6, 7 + i % 6, (i * 13) % 60), consignees[i % 4], varieties[i % 3],
                    28000.0 + i * 215, 2.3 + (i % 3) * 1.1};
      t.plate = "黑A" + std::to_string(10000 + i * 37);
      t.plan = "JH000" + std::to_string(1 + i % 4);
      // Only CK00028 stays pending. CK00004 and CK00016 share its consignee and variety, so its
      // group still exists.
      t.state = i == 27 ? 1 : 2;
      t.manual = i % 9 == 4;
      t.modified = i % 7 == 3;
      add_ticket(t);
    }
    // add_history copies the ticket's present row, so the ticket must already be there. CK00004 (i
    // = 3) is also one that the loop marks as modified.
    add_history("CK00004", 27500, at(3, 1, 15, 20, 0));
    add_history("CK00004", 28100, at(3, 2, 9, 5, 0));
  }

  void check(QWidget& window, const char* name) {
    settle();
    render_check::check_window(window, name);
  }

  text::ScopedTestClock clock{at(3, 5, 18)};
};

TEST_F(OutboundReportRenderTest, TheQueryWindowAndATicketsDetail) {
  outbound::OutboundQueryWindow w(station);
  show(w);
  click(w.选择框日期1);
  click(w.选择框日期2);
  w.日期框1->setDate(QDate(2024, 3, 1));
  w.日期框2->setDate(QDate(2024, 3, 31));
  select_item(w.组合框1, "品名");
  select_item(w.组合框2, "等于");
  type_text(w.编辑框1, "玉米");
  click(w.按钮_查询);
  ASSERT_EQ(w.显示器->row_count(), 10);
  check(w, "outbound-query");
  dialogs.expect_window<outbound::OutboundTicketDetailWindow>(
      [&](outbound::OutboundTicketDetailWindow& d) { check(d, "outbound-ticket-detail"); });
  w.显示器->set_current_row(1);  // CK00004
  click(w.按钮详细信息);
}

TEST_F(OutboundReportRenderTest, TheStatisticsWindowAndAPrintedPage) {
  outbound::OutboundReportWindow w(station);
  show(w);
  click(w.超级按钮汇总);
  // Only the tick is set; the dates stay as the window opened with them.
  click(w.选择框起始日期);
  click(w.按钮生成报表);
  ASSERT_EQ(w.查询显示器1->row_count(), 13);  // 12 groups and the totals
  check(w, "outbound-statistics");
  report::PrintViewer pages;
  // The viewer attaches to the group's report, the one the window has just filled, so the page
  // shows the same query.
  pages.attach(&outbound::outbound_report_group(station).outbound_statistics_report);
  pages.start();
  render_check::save_png(pages.render_page(0, 110), "outbound-statistics-page");
}

}  // namespace
