// VoucherDeleteWindow: the voucher's header and lines, the tick column,
// deleting the ticked lines or the whole voucher with the amounts given
// back exactly, a line deleted twice, and failures that take the whole
// action back while the window stays open.
#include <memory>

#include "payments/tests/payment_fixture.h"
#include "payments/windows/payment_records_page.h"
#include "payments/windows/payments_window.h"
#include "payments/windows/voucher_delete_window.h"

namespace {

using payments::VoucherDeleteWindow;
using payments_test::Rows;

// The tests run on one voucher with three lines and a second voucher that must stay untouched.
// Deleting a line adds its paid amount to the ticket's balance and lowers the voucher's two
// totals, and the tests follow this both in the window and in the stored tables. open() builds the
// window, loads header and lines, and passes a callback that counts in relisted how often the
// records list would be refreshed. For failures a statement hook refuses chosen SQL, and
// snapshot() shows whether everything came back.
class VoucherDeleteTest : public payments_test::PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    add_ticket("J1", 0);
    add_ticket("J2", 0);
    add_ticket("J3", 10);
    add_ticket("J4", 0, "李四");
    // The totals match the lines below: 100 + 50.5 + 30 = 180.5 payable and 100 + 50.5 + 20 =
    // 170.5 paid. J3's line is 10 short, which is the balance its ticket starts with.
    add_voucher("20240305001", 180.5, 170.5);
    add_line("20240305001", "J1", 100, 100);
    add_line("20240305001", "J2", 50.5, 50.5);
    add_line("20240305001", "J3", 30, 20);
    add_voucher("20240305002", 5, 5, "李四");
    add_line("20240305002", "J4", 5, 5, "李四");
  }

  // The two loads are separate calls that the opener has to make before showing the window. The
  // callback holds the fixture's this, so the window must not outlive the test.
  std::unique_ptr<VoucherDeleteWindow> open(const std::string& number = "20240305001") {
    auto w = std::make_unique<VoucherDeleteWindow>(station, number, [this] { ++relisted; });
    w->load_payment_slip_header();
    w->load_payment_slip_details();
    show(*w);
    return w;
  }

  std::string text(const QLabel* l) { return l->text().toStdString(); }
  std::vector<std::string> tickets_of(VoucherDeleteWindow& w) {
    std::vector<std::string> out;
    for (int r = 0; r < w.高级表格->rowCount(); ++r) out.push_back(w.高级表格->cell(r, 1));
    return out;
  }

  int relisted = 0;
};

TEST_F(VoucherDeleteTest, ShowsTheVoucherAndItsLines) {
  auto w = open();
  EXPECT_EQ(w->windowTitle().toStdString(), "删除付款");
  EXPECT_EQ(text(w->标签1), "单号：20240305001");
  EXPECT_EQ(text(w->标签日期), "日期：2024年3月5日");
  EXPECT_EQ(w->编辑框付款人->text_utf8(), "赵会计");
  EXPECT_EQ(w->编辑框付款账号->text_utf8(), "6222000011112222");
  EXPECT_EQ(w->编辑框收款人->text_utf8(), "王五");
  EXPECT_EQ(w->编辑框收款账号->text_utf8(), "6222021234567890");
  EXPECT_EQ(w->编辑框身份证号->text_utf8(), "230102198001011234");
  EXPECT_EQ(w->编辑框备注->text_utf8(), "备注20240305001");
  EXPECT_TRUE(w->编辑框收款人->isReadOnly()) << "the boxes only show the voucher";
  EXPECT_EQ(text(w->标签应付金额), "180.5");
  EXPECT_EQ(w->编辑框实付->text_utf8(), "170.5");
  // Payable less paid: 180.5 - 170.5 = 10.
  EXPECT_EQ(text(w->标签余额), "10");
  const Rows rows = grid_rows(w->高级表格);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "J2", "玉米", "王五", "230102198001011234", "黑A12345",
                                               "6222021234567890", "50.5", "50.5", "0", ""}));
  EXPECT_FALSE(cell_ticked(w->高级表格, 1, 10));
  click_cell(w->高级表格, 1, 3);
  EXPECT_FALSE(cell_ticked(w->高级表格, 1, 10)) << "other columns tick nothing";
  click_cell(w->高级表格, 1, 10);
  EXPECT_TRUE(cell_ticked(w->高级表格, 1, 10));
  click_cell(w->高级表格, 1, 10);
  EXPECT_FALSE(cell_ticked(w->高级表格, 1, 10));
}

TEST_F(VoucherDeleteTest, TheTickedLinesGoAndGiveTheirAmountsBack) {
  auto w = open();
  click_cell(w->高级表格, 1, 10);
  click(w->按钮删除选择的明细);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(tickets_of(*w), (std::vector<std::string>{"J1", "J3"}));
  // J2's line leaves both totals: 180.5 - 50.5 = 130 payable and 170.5 - 50.5 = 120 paid.
  EXPECT_EQ(text(w->标签应付金额), "130");
  EXPECT_EQ(w->编辑框实付->text_utf8(), "120");
  EXPECT_EQ(stored_balance("J2"), 50.5);
  EXPECT_EQ(query("select 应付, 实付 from 付款单 where 单号='20240305001'"), (Rows{{"130", "120"}}));
  EXPECT_EQ(relisted, 0) << "the records list is not refreshed by a line deletion";

  // Nothing ticked: nothing goes, the window shows the file again.
  execute("update 付款单 set 备注='改过' where 单号='20240305001'");
  // The note was changed directly in the table just before, so seeing it in the box afterwards
  // proves a reload and not a window left as it was.
  click(w->按钮删除选择的明细);
  EXPECT_EQ(tickets_of(*w), (std::vector<std::string>{"J1", "J3"}));
  EXPECT_EQ(w->编辑框备注->text_utf8(), "改过");

  // Two ticked lines in one go.
  click_cell(w->高级表格, 0, 10);
  click_cell(w->高级表格, 1, 10);
  click(w->按钮删除选择的明细);
  EXPECT_EQ(w->高级表格->rowCount(), 0);
  EXPECT_EQ(query("select 应付, 实付 from 付款单 where 单号='20240305001'"), (Rows{{"0", "0"}}));
  EXPECT_EQ(stored_balance("J1"), 100.0);
  // The paid amount is given back, not the payable one: 10 + 20 = 30.
  EXPECT_EQ(stored_balance("J3"), 30.0);
  // The voucher row stays until the whole voucher is deleted; no line is tried.
  click(w->按钮删除整单);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(query("select count(*) from 付款单 where 单号='20240305001'"), (Rows{{"0"}}));
  // Deleting the whole voucher calls the callback, unlike the line deletions before it.
  EXPECT_EQ(relisted, 1);
}

TEST_F(VoucherDeleteTest, TheWholeVoucherGoesTheRecordsAreListedAgainAndTheWindowCloses) {
  payments::PaymentsWindow payments(station);
  show(payments);
  payments.高级选择夹1->setCurrentIndex(payments::PaymentsWindow::kRecordsPage);
  payments::PaymentRecordsPage& records = payments.records_page();
  // The records page has a row per voucher line: three of the first voucher and one of the second.
  ASSERT_EQ(records.高级表格记录->rowCount(), 4);
  dialogs.expect_window<VoucherDeleteWindow>([&](VoucherDeleteWindow& d) {
    click(d.按钮删除整单);
    EXPECT_FALSE(d.isVisible());
  });
  // One line of the first voucher is enough to open the whole voucher for deletion.
  right_click_cell(records.高级表格记录, 2, 1);
  choose_menu_item(records.del, "删除付款");
  EXPECT_EQ(grid_rows(records.高级表格记录).size(), 1u);
  EXPECT_EQ(cell_text(records.高级表格记录, 0, 11), "J4");
  EXPECT_EQ(records.标签付款合计->text().toStdString(), "已付款合计：5元");
  EXPECT_EQ(stored_balance("J1"), 100.0);
  EXPECT_EQ(stored_balance("J2"), 50.5);
  EXPECT_EQ(stored_balance("J3"), 30.0);
  EXPECT_EQ(balance_of("J4"), "0");
  EXPECT_EQ(query("select 单号 from 付款单"), (Rows{{"20240305002"}}));
}

TEST_F(VoucherDeleteTest, ALineDeletedInAnotherWindowIsGivenBackOnce) {
  auto first = open();
  // Both windows load before anything is deleted, so the second one holds an outdated list.
  auto second = open();
  click_cell(first->高级表格, 1, 10);
  click(first->按钮删除选择的明细);
  EXPECT_EQ(stored_balance("J2"), 50.5);
  // The second window still lists it.
  ASSERT_EQ(second->高级表格->rowCount(), 3);
  click_cell(second->高级表格, 1, 10);
  click(second->按钮删除选择的明细);
  EXPECT_EQ(stored_balance("J2"), 50.5) << "counted as deleted: nothing given back twice";
  // The totals are lowered once as well. A second subtraction would leave 79.5 and 69.5.
  EXPECT_EQ(query("select 应付, 实付 from 付款单 where 单号='20240305001'"), (Rows{{"130", "120"}}));
  EXPECT_EQ(tickets_of(*second), (std::vector<std::string>{"J1", "J3"}));
  click(second->按钮删除整单);
  EXPECT_EQ(stored_balance("J1"), 100.0);
  EXPECT_EQ(stored_balance("J3"), 30.0);
  // The line left over is J4's, on the other voucher.
  EXPECT_EQ(query("select count(*) from 付款明细"), (Rows{{"1"}}));
}

TEST_F(VoucherDeleteTest, AFailureMidwayTakesTheWholeActionBackAndTheWindowStays) {
  auto w = open();
  const Rows before = snapshot();
  int updates = 0;
  // Refuses the second update of 收购数据表. Since || stops early, other statements pass without being
  // counted. The first ticket's update succeeds, so there is work to take back.
  station.database.set_statement_hook(
      [&](std::string_view s) { return s.find("update 收购数据表") == std::string_view::npos || ++updates != 2; });
  click_cell(w->高级表格, 0, 10);
  click_cell(w->高级表格, 2, 10);
  dialogs.expect_message("更新收购数据表失败").title("").icon(ui::Icon::None);
  click(w->按钮删除选择的明细);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(w->高级表格->rowCount(), 3) << "reloaded from the file";

  // Without the reset the count would go on from 2, never equal 2 again, and the next deletion
  // would succeed.
  updates = 0;
  dialogs.expect_message("更新收购数据表失败");
  click(w->按钮删除整单);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(snapshot(), before);
  // The callback waits for a deletion that succeeded.
  EXPECT_EQ(relisted, 0);

  // This hook lets the ticket updates and line deletions through and refuses the statement that
  // deletes the voucher row, so the failure comes with the most work to undo.
  station.database.set_statement_hook(
      [](std::string_view s) { return s.find("delete * from 付款单") == std::string_view::npos; });
  dialogs.expect_message("删除付款单失败").icon(ui::Icon::None);
  click(w->按钮删除整单);
  station.database.set_statement_hook({});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(snapshot(), before) << "the lines deleted before come back too";
  EXPECT_EQ(w->高级表格->rowCount(), 3);
}

TEST_F(VoucherDeleteTest, LinesAddedElsewhereKeepTheVoucher) {
  auto w = open();
  // Added after the window loaded its list, so deleting the voucher by the listed lines would
  // leave this line without one.
  add_line("20240305001", "J9", 1, 1);  // not listed in the window
  const Rows before = snapshot();
  dialogs.expect_message("付款单下有明细数据，不能删除").title("").icon(ui::Icon::None);
  click(w->按钮删除整单);
  EXPECT_EQ(snapshot(), before);
  // After the refusal the window loads again, and the fourth line appears.
  EXPECT_EQ(tickets_of(*w), (std::vector<std::string>{"J1", "J2", "J3", "J9"}));
}

TEST_F(VoucherDeleteTest, FailingLoadsNameTheirStatement) {
  // The pattern ends in "where" after 付款单, so it stops the header query but not the one on 付款明细.
  // The message quotes the statement with its ? placeholder, not with the voucher's number.
  station.database.set_statement_hook([](std::string_view s) { return s.find("from 付款单 where") == std::string_view::npos; });
  dialogs.expect_message("付款数据查询失败\"select * from 付款单 where 单号=? order by ID\"").title("").icon(ui::Icon::None);
  VoucherDeleteWindow w(station, "20240305001", {});
  w.load_payment_slip_header();
  // Replaces the first hook, so from here the lines query is the one that fails.
  station.database.set_statement_hook([](std::string_view s) { return s.find("from 付款明细 where") == std::string_view::npos; });
  dialogs.expect_message("付款明细数据查询失败\"select * from 付款明细 where 付款单号=? order by ID\"");
  w.load_payment_slip_details();
  station.database.set_statement_hook({});
  EXPECT_EQ(w.高级表格->rowCount(), 0);
}

}  // namespace
