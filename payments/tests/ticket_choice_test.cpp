// TicketChoiceWindow over PaymentsWindow: the search at creation and its
// filters, red negative balances, ticks and their running total, 全/反选,
// and what 确定 hands to the voucher.
#include <memory>

#include "payments/tests/payment_fixture.h"
#include "payments/windows/payments_window.h"
#include "payments/windows/ticket_choice_window.h"

namespace {

using payments::PaymentsWindow;
using payments::TicketChoiceWindow;
using payments_test::Rows;

// Opens the choice window from a payments window that lives for the whole test, over five tickets
// whose balances lie above, at and below zero. The function given to choose() runs while the
// choice window is open: search() refills its filter, listed() and total() read back what it
// shows. What was confirmed is read from the payments window once choose() returns. Rows are
// addressed by position, so the expected values depend on the tickets in SetUp() and on the last
// search.
class TicketChoiceTest : public payments_test::PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    payments_test::Ticket t;
    t.no = "J1", t.name = "王五", t.balance = 100.5, t.variety = "玉米";
    add_ticket(t);
    t.no = "J2", t.name = "李四", t.balance = 20, t.variety = "大豆", t.plate = "黑B2", t.card = "6222020000000002";
    add_ticket(t);
    // A fresh ticket drops the plate and card given to J2, so J3 to J5 have the defaults again and
    // 黑B2 finds J2 alone.
    t = payments_test::Ticket();
    t.no = "J3", t.name = "王五", t.balance = 0, t.variety = "玉米";
    add_ticket(t);
    t.no = "J4", t.name = "王五", t.balance = -30, t.variety = "玉米";
    add_ticket(t);
    t.no = "J5", t.name = "李四", t.balance = 7, t.variety = "小麦";
    add_ticket(t);
    payments = std::make_unique<PaymentsWindow>(station);
    show(*payments);
  }
  void TearDown() override {
    // The window was built on the fixture's station, so it is destroyed before the base class
    // takes its part down.
    payments.reset();
    PaymentsTest::TearDown();
  }

  // Runs the choice window; `inside` works it before it closes.
  void choose(const std::function<void(TicketChoiceWindow&)>& inside) {
    dialogs.expect_window<TicketChoiceWindow>([&](TicketChoiceWindow& w) { inside(w); });
    click(payments->按钮增加单据);
  }

  static std::vector<std::string> listed(TicketChoiceWindow& w) {
    std::vector<std::string> out;
    for (int r = 0; r < w.高级表格选择单据->rowCount(); ++r)
      out.push_back(w.高级表格选择单据->cell(r, 0) + ":" + w.高级表格选择单据->cell(r, 6));
    return out;
  }

  void search(TicketChoiceWindow& w, const std::string& field, const std::string& relation, const std::string& value) {
    select_item(w.组合框字段, field);
    select_item(w.组合框关系, relation);
    // The box opens holding 0 and later keeps the last search's text, so it is emptied first; an
    // empty value then searches with no value at all.
    w.编辑框查找值->clear();
    if (!value.empty()) type_text(w.编辑框查找值, value);
    click(w.按钮查找单据);
  }

  std::string total(TicketChoiceWindow& w) { return w.标签合计->text().toStdString(); }

  std::unique_ptr<PaymentsWindow> payments;
};

using V = std::vector<std::string>;

TEST_F(TicketChoiceTest, OpensListingTheTicketsWithABalanceAboveZero) {
  choose([&](TicketChoiceWindow& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "选择单据");
    EXPECT_EQ(w.parentWidget(), payments.get());
    EXPECT_EQ(w.组合框字段->text_utf8(), "余额");
    EXPECT_EQ(w.组合框关系->text_utf8(), "大于");
    EXPECT_EQ(w.编辑框查找值->text_utf8(), "0");
    EXPECT_EQ(items(w.组合框字段), (V{"姓名", "身份证号", "车牌号", "卡号", "检质证号", "余额"}));
    EXPECT_FALSE(w.组合框字段->isEditable());
    EXPECT_EQ(listed(w), (V{"J1:100.5", "J2:20", "J5:7"}));
    EXPECT_EQ(grid_rows(w.高级表格选择单据)[1],
              (std::vector<std::string>{"J2", "大豆", "李四", "230102198001011234", "黑B2", "6222020000000002", "20", ""}));
    EXPECT_FALSE(cell_ticked(w.高级表格选择单据, 0, 7));
    EXPECT_EQ(total(w), "0");
  });
  EXPECT_EQ(payments->高级表格->rowCount(), 0) << "closed without 确定: nothing added";
}

TEST_F(TicketChoiceTest, FiltersByFieldAndRelation) {
  choose([&](TicketChoiceWindow& w) {
    search(w, "余额", "大于", "");
    // The relation is not applied here, as 大于 0 would have dropped J4 at -30. J3 stays out because
    // its balance is 0.
    EXPECT_EQ(listed(w), (V{"J1:100.5", "J2:20", "J4:-30", "J5:7"})) << "no value: every ticket with a balance";
    EXPECT_EQ(cell_colour(w.高级表格选择单据, 2, 6), 255) << "a negative balance is red";
    EXPECT_EQ(cell_colour(w.高级表格选择单据, 1, 6), 0);
    search(w, "余额", "等于", "0");
    EXPECT_EQ(listed(w), (V{"J3:0"})) << "on 余额 the fully paid are found";
    search(w, "姓名", "等于", "王五");
    // J3 is also 王五's, but a search on this field leaves out a ticket whose balance is 0.
    EXPECT_EQ(listed(w), (V{"J1:100.5", "J4:-30"})) << "that seller's unpaid tickets";
    search(w, "姓名", "不等于", "王五");
    EXPECT_EQ(listed(w), (V{"J2:20", "J5:7"}));
    search(w, "车牌号", "等于", "黑B2");
    EXPECT_EQ(listed(w), (V{"J2:20"}));
    search(w, "检质证号", "大于", "J3");
    EXPECT_EQ(listed(w), (V{"J4:-30", "J5:7"}));
    search(w, "姓名", "等于", "x' or '1'='1");
    EXPECT_EQ(listed(w), V{}) << "the value is a value";
    // abc is read as 0, so this asks for balances under 0; J3 at exactly 0 does not match.
    search(w, "余额", "小于", "abc");
    EXPECT_EQ(listed(w), (V{"J4:-30"})) << "a text that is not a number counts as 0";
  });
}

TEST_F(TicketChoiceTest, TicksKeepARunningTotal) {
  choose([&](TicketChoiceWindow& w) {
    ui::Grid* g = w.高级表格选择单据;
    click_cell(g, 0, 7);
    click_cell(g, 1, 7);
    EXPECT_TRUE(cell_ticked(g, 0, 7));
    EXPECT_EQ(total(w), "120.5");
    click_cell(g, 0, 7);
    EXPECT_FALSE(cell_ticked(g, 0, 7));
    EXPECT_EQ(total(w), "20");
    click_cell(g, 2, 3);  // another column: nothing
    EXPECT_FALSE(cell_ticked(g, 2, 7));
    EXPECT_EQ(total(w), "20");

    // J2 is still ticked from before, yet the press ticks all three rows instead of flipping each:
    // 100.5 + 20 + 7.
    click(w.按钮全选);
    EXPECT_TRUE(cell_ticked(g, 0, 7) && cell_ticked(g, 1, 7) && cell_ticked(g, 2, 7));
    EXPECT_EQ(total(w), "127.5");
    click_cell(g, 1, 7);
    EXPECT_EQ(total(w), "107.5") << "the sum of the others";
    // J2 is unticked by now and the press still unticks the others: the button alternates by its
    // own presses, not by the state of the rows.
    click(w.按钮全选);
    EXPECT_FALSE(cell_ticked(g, 0, 7) || cell_ticked(g, 1, 7) || cell_ticked(g, 2, 7)) << "the second press unticks all";
    EXPECT_EQ(total(w), "0");
    click(w.按钮全选);
    EXPECT_EQ(total(w), "127.5");

    // A new search forgets ticks and total, and 全/反选 starts over.
    search(w, "余额", "大于", "");
    EXPECT_EQ(total(w), "0");
    EXPECT_FALSE(cell_ticked(g, 0, 7));
    click_cell(g, 2, 7);
    EXPECT_EQ(total(w), "-30") << "a negative balance lowers the total";
    // After the search this counts as a first press, so it ticks all four rows although J4 is
    // ticked already: 100.5 + 20 - 30 + 7.
    click(w.按钮全选);
    EXPECT_EQ(total(w), "97.5");
  });
}

TEST_F(TicketChoiceTest, ConfirmHandsTheTickedTicketsToTheVoucherInOrder) {
  payments->add_ticket_to_voucher({"J5", "小麦", "李四", "230102198001011234", "黑A12345", "6222021234567890", 700});
  choose([&](TicketChoiceWindow& w) {
    click_cell(w.高级表格选择单据, 2, 7);  // J5, on the voucher already
    // The rows are ticked from the bottom up, so finding J1 before J2 on the voucher shows that
    // list order counts, not click order.
    click_cell(w.高级表格选择单据, 1, 7);
    click_cell(w.高级表格选择单据, 0, 7);
    click(w.按钮确定);
    EXPECT_FALSE(w.isVisible());
  });
  const Rows rows = grid_rows(payments->高级表格);
  // Three rows and not four, because J5 is not added a second time. The assertion also ends the
  // test before rows[1] and rows[2] are read from a shorter list.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "J1", "玉米", "王五", "230102198001011234", "黑A12345",
                                               "6222021234567890", "100.5", "", ""}));
  EXPECT_EQ(rows[2][1], "J2");
  EXPECT_EQ(payments->标签应付金额->text().toStdString(), "127.5");

  choose([&](TicketChoiceWindow& w) { click(w.按钮确定); });
  EXPECT_EQ(payments->高级表格->rowCount(), 3) << "nothing ticked: the window just closes";
}

TEST_F(TicketChoiceTest, AFailingSearchListsNothingAndSaysNothing) {
  choose([&](TicketChoiceWindow& w) {
    // The hook answers false for a statement that reads 收购数据表, which makes it fail. It is set
    // after the window has opened, so the first listing succeeds and there are rows and a tick to
    // lose.
    station.database.set_statement_hook([](std::string_view s) { return s.find("from 收购数据表") == std::string_view::npos; });
    click_cell(w.高级表格选择单据, 0, 7);
    click(w.按钮查找单据);
    station.database.set_statement_hook({});
    EXPECT_EQ(w.高级表格选择单据->rowCount(), 0);
    EXPECT_EQ(total(w), "0");
  });
}

}  // namespace
