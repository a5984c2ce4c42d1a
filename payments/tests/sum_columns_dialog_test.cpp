// The column totals dialog on the ticket query's report: the ticks read back
// from the report, OK rebuilding exactly the ticked totals, Cancel, and a
// reload of the template dropping them.
#include <string>
#include <vector>

#include "payments/tests/query_fixture.h"
#include "payments/windows/query_group.h"
#include "payments/windows/sum_columns_dialog.h"
#include "payments/windows/ticket_query_window.h"
#include "platform/text/text.h"

namespace {

using payments::SumColumnsDialog;
using payments::TicketQueryWindow;
using payments_test::at;
using payments_test::Ticket;

class SumColumnsTest : public payments_test::QueryWindowTest {
 protected:
  void SetUp() override {
    QueryWindowTest::SetUp();
    if (HasFatalFailure()) return;
    add_parameter_name("21", "杂质", false);
    Ticket a{"J1", at(3, 5, 8), "玉米", "张三", 10000};
    a.amount = 24000.5;
    a.values = {{"杂质", 0.8}};
    add_ticket(a);
    Ticket b{"J2", at(3, 5, 9), "大豆", "李四", 5000.25};
    b.amount = 19000.25;
    b.values = {{"杂质", 1.5}};
    add_ticket(b);
  }

  report::Report& report() { return payments::query_group(station).ticket_query_report; }

  // The columns the summary boxes of the first group's footer total, in order.
  std::vector<std::string> totals() {
    std::vector<std::string> out;
    for (const auto& c : report().detail().group(0)->footer.controls())
      if (c->kind == report::ControlKind::SummaryBox) out.push_back(c->sum_column);
    return out;
  }

  // Opens the dialog from the window; `inside` ticks and clicks.
  void open_dialog(TicketQueryWindow& w, std::function<void(SumColumnsDialog&)> inside) {
    dialogs.expect_window<SumColumnsDialog>([&](SumColumnsDialog& d) {
      EXPECT_EQ(d.parentWidget(), &w);
      inside(d);
    });
    click(w.按钮_统计);
  }

  text::ScopedTestClock clock{at(3, 5, 12)};
};

TEST_F(SumColumnsTest, ListsTheColumnsAndReadsTheTicksBackFromTheReport) {
  TicketQueryWindow w(station);
  show(w);
  // Totals the report already has (as a reopened dialog finds them).
  report().detail().group(0)->footer.add_summary_box("净重", "净重");
  report().detail().group(0)->footer.add_summary_box("没有这列", "没有这列");
  open_dialog(w, [&](SumColumnsDialog& d) {
    EXPECT_EQ(d.windowTitle(), "选择要进行求和统计的列");
    EXPECT_EQ(d.size(), QSize(278, 365));
    EXPECT_EQ(d.选择列表框1->geometry(), QRect(0, 8, 192, 320));
    const auto& columns = report().detail().columns;
    ASSERT_EQ(d.选择列表框1->count(), static_cast<int>(columns.size()));
    for (int k = 0; k < d.选择列表框1->count(); ++k) {
      EXPECT_EQ(d.选择列表框1->item_text(k), columns[static_cast<std::size_t>(k)].name);
      EXPECT_EQ(d.选择列表框1->item_value(k), k + 1);
    }
    EXPECT_EQ(d.选择列表框1->item_text(0), "检质证号");
    EXPECT_EQ(d.选择列表框1->item_text(d.选择列表框1->count() - 1), "杂质");
    EXPECT_EQ(ticked_items(d.选择列表框1), std::vector<std::string>{"净重"});
    click(d.按钮_取消);
  });
  EXPECT_EQ(totals(), (std::vector<std::string>{"净重", "没有这列"}));  // Cancel changes nothing
}

TEST_F(SumColumnsTest, OkLeavesExactlyTheTickedTotalsWithTheirColumnsShown) {
  TicketQueryWindow w(station);
  show(w);
  ASSERT_FALSE(report().detail().column("杂质")->visible);
  ASSERT_FALSE(report().detail().column("粮食价款")->visible);
  open_dialog(w, [&](SumColumnsDialog& d) {
    tick_item(d.选择列表框1, "杂质");
    tick_item(d.选择列表框1, "金额");
    tick_item(d.选择列表框1, "净重");
    click(d.按钮_确定);
    EXPECT_FALSE(d.isVisible());
  });
  // In list order, each under its own column, bottom right.
  EXPECT_EQ(totals(), (std::vector<std::string>{"净重", "金额", "杂质"}));
  for (const auto& c : report().detail().group(0)->footer.controls()) {
    EXPECT_EQ(c->align_column, c->sum_column);
    EXPECT_EQ(c->text_align, 68);
  }
  EXPECT_TRUE(report().detail().column("杂质")->visible);
  report::DisplayViewer* viewer = w.查询显示器1;
  ASSERT_EQ(viewer->row_count(), 3);
  const std::vector<std::string> titles = viewer->visible_titles();
  const std::vector<std::string> footer = viewer->row_texts(2);
  auto under = [&](const std::string& title) {
    for (std::size_t k = 0; k < titles.size(); ++k)
      if (titles[k] == title) return footer[k];
    return std::string("(not shown)");
  };
  EXPECT_EQ(under("净重"), "15000.25");
  EXPECT_EQ(under("金额"), "43000.75");
  EXPECT_EQ(under("杂质"), "2.3");
  EXPECT_EQ(under("检质证号"), "");
  EXPECT_EQ(under("毛重"), "");

  // Opened again it shows them; OK without a change rebuilds the same.
  open_dialog(w, [&](SumColumnsDialog& d) {
    EXPECT_EQ(ticked_items(d.选择列表框1), (std::vector<std::string>{"净重", "金额", "杂质"}));
    click(d.按钮_确定);
  });
  EXPECT_EQ(totals(), (std::vector<std::string>{"净重", "金额", "杂质"}));
  EXPECT_EQ(report().detail().group(0)->footer.control_count(), 3);

  // Unticking all removes them.
  open_dialog(w, [&](SumColumnsDialog& d) {
    for (const char* name : {"净重", "金额", "杂质"}) tick_item(d.选择列表框1, name, false);
    click(d.按钮_确定);
  });
  EXPECT_TRUE(totals().empty());
  EXPECT_EQ(viewer->row_count(), 2);  // no totals, no footer row
  EXPECT_TRUE(report().detail().column("杂质")->visible);  // shown columns stay shown
}

TEST_F(SumColumnsTest, TheTotalsLastUntilTheQueryWindowLoadsItsTemplateAgain) {
  {
    TicketQueryWindow w(station);
    show(w);
    open_dialog(w, [&](SumColumnsDialog& d) {
      tick_item(d.选择列表框1, "净重");
      click(d.按钮_确定);
    });
    EXPECT_EQ(totals(), std::vector<std::string>{"净重"});
  }
  TicketQueryWindow again(station);
  show(again);
  EXPECT_TRUE(totals().empty());
  EXPECT_EQ(again.查询显示器1->row_count(), 2);
  EXPECT_FALSE(report().detail().column("杂质")->visible);
}

}  // namespace
