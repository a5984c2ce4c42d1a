// Renders the payment windows as the platform draws them (offscreen, and a
// real X server under Xvfb) to PNG files, with data in them, through the
// render check: every character with its glyph, no caption clipped.
#include "payments/tests/payment_fixture.h"
#include "payments/windows/accounts_page.h"
#include "payments/windows/payment_records_page.h"
#include "payments/windows/payment_records_print_window.h"
#include "payments/windows/payments_window.h"
#include "payments/windows/ticket_choice_window.h"
#include "payments/windows/voucher_delete_window.h"
#include "payments/windows/voucher_print_window.h"
#include "platform/text/text.h"
#include "testing/render_check.h"

namespace {

using payments::PaymentsWindow;

// Fixture for the render test: a station filled with enough accounts, tickets and vouchers that
// the lists, the pickers and the printed pages all have rows to draw.
class PaymentsRenderTest : public payments_test::PaymentsTest {
 protected:
  // The base SetUp runs first because the rows below go into what it prepares. The clock is pinned
  // to 5 March 2024, 09:00, matching the voucher numbers' prefix. Tickets 3 and 6 belong to 李四 and
  // the rest to 王五; ticket 4 has the negative balance -20, while ticket 2 gets 2001. Each
  // voucher's 300.5 equals its two lines, 100.5 + 200, so keep them in step when changing an
  // amount.
  void SetUp() override {
    PaymentsTest::SetUp();
    install_templates();
    clock = std::make_unique<text::ScopedTestClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    add_account("6222000011112222", "赵会计", text::make_stored_password("1234"));
    add_account("6222000011113333", "钱出纳");
    payments_test::Ticket t;
    for (int i = 1; i <= 8; ++i) {
      t.no = "J2024030" + std::to_string(i);
      t.name = i % 3 ? "王五" : "李四";
      t.balance = i == 4 ? -20 : 1000.5 * i;
      add_ticket(t);
    }
    for (int v = 1; v <= 9; ++v) {
      const std::string number = "2024030500" + std::to_string(v);
      add_voucher(number, 300.5, 300.5, v % 2 ? "王五" : "李四");
      add_line(number, "J9" + std::to_string(v) + "1", 100.5, 100.5);
      add_line(number, "J9" + std::to_string(v) + "2", 200, 200);
    }
  }

  // Settles before the capture, so call it after the last change to the window. The name labels
  // the result and should differ for each capture.
  void check(QWidget& window, const char* name) {
    settle();
    render_check::check_window(window, name);
  }

  // Held by pointer because the pinned time starts only in SetUp; it then lasts for the whole test
  // body.
  std::unique_ptr<text::ScopedTestClock> clock;
};

// The ticket choice handler is registered before the click on 按钮增加单据 that opens the window. Both
// print windows are prepared, and the deletion window loaded, before being shown, so that they
// draw with data. Voucher 20240305001 is the one SetUp makes for v = 1. The later windows are
// declared after the main window whose pointer they take, so they are destroyed before it.
TEST_F(PaymentsRenderTest, EveryPageAndTheTicketChoiceDrawTheirCaptions) {
  PaymentsWindow window(station);
  show(window);
  dialogs.expect_window<payments::TicketChoiceWindow>([&](payments::TicketChoiceWindow& choice) {
    click_cell(choice.高级表格选择单据, 0, 7);
    click_cell(choice.高级表格选择单据, 2, 7);
    check(choice, "ticket-choice");
    click(choice.按钮确定);
  });
  click(window.按钮增加单据);
  window.编辑框收款人->set_text("王五");
  window.编辑框收款账号->set_text("6222021234567890");
  window.编辑框身份证号->set_text("230102198001011234");
  window.编辑框实付->clear();
  type_text(window.编辑框实付, "2500");
  check(window, "payments-pay");

  window.高级选择夹1->setCurrentIndex(PaymentsWindow::kRecordsPage);
  check(window, "payments-records");
  window.高级选择夹1->setCurrentIndex(PaymentsWindow::kQueryPage);
  click(window.按钮_全部);
  check(window, "payments-query");
  window.高级选择夹1->setCurrentIndex(PaymentsWindow::kSettingsPage);
  check(window, "payments-settings");

  payments::VoucherPrintWindow voucher(station, &window);
  voucher.prepare("20240305001");
  show(voucher);
  check(voucher, "voucher-print");
  render_check::save_png(voucher.打印显示器付款单->render_page(0, 96), "voucher-print-page");
  voucher.close();

  payments::PaymentRecordsPrintWindow records(station, &window);
  records.prepare({"收款人", "等于", "王五"});
  show(records);
  check(records, "records-print");
  render_check::save_png(records.打印显示器付款记录->render_page(0, 96), "records-print-page");
  records.close();

  payments::VoucherDeleteWindow deletion(station, "20240305001", {}, &window);
  deletion.load_payment_slip_header();
  deletion.load_payment_slip_details();
  show(deletion);
  check(deletion, "voucher-delete");
}

}  // namespace
