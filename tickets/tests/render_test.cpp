// Renders the purchase ticket window, the manual weight dialog and the
// colour window as the platform draws them (offscreen, and a real X server
// under Xvfb) to PNG files, through the render check (glyphs, no caption
// clipped).
#include "platform/text/text.h"
#include "shell/windows/colour_settings_window.h"
#include "testing/render_check.h"
#include "tickets/tests/purchase_fixture.h"
#include "tickets/windows/manual_weight_dialog.h"

namespace purchase_test {
namespace {

class TicketRenderTest : public PurchaseWindowTest {
 protected:
  void check(QWidget& window, const char* name) { render_check::check_window(window, name); }
};

TEST_F(TicketRenderTest, TicketWindowInItsTarePassDrawsEveryCaption) {
  seed();
  // Set before the window opens and declared ahead of it, so the fixed time is in force for the
  // window's whole life.
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
  add_pending("2024035001", "玉米", {{"等级", 2}, {"水分", 15.5}, {"杂质", 0.8}}, false, 31260);
  auto w = open_window();
  enter_number(*w, "2024035001");
  w->编辑框_皮重->set_text("11240");
  w->编辑框_掺杂->setFocus();
  settle();
  w->toggle_weighing_mode();
  // Put on the label directly and last, so the steps above cannot replace this long text before
  // the drawing.
  w->标签_其它->setText("  水分扣量:200;  杂质扣价:0.0200;  卸车费:5.00;");
  check(*w, "purchase-ticket");
}

TEST_F(TicketRenderTest, TicketWindowWithItsVarietyListOpen) {
  seed();
  auto w = open_window();
  enter_number(*w, "2024035002");
  ASSERT_TRUE(w->列表框->isVisible());
  check(*w, "purchase-ticket-list");
}

TEST_F(TicketRenderTest, TicketWindowWithItsSellerListOpen) {
  seed();
  for (const char* plate : {"黑A12345", "黑B67890", "吉C24680"}) {
    execute("INSERT INTO 售粮人 (姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号) VALUES "
            "('王五', '230103199001011234', '五常市拉林镇红旗村', '13900000000', '四轮车', ?, '')",
            {plate});
  }
  auto w = open_window();
  start_new(*w, "2024035003", "玉米");
  type_text(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_TRUE(w->列表框->isVisible());
  ASSERT_GE(w->列表框->count(), 3);
  check(*w, "purchase-ticket-sellers");  // the list's items among the texts
}

// The gross weight taken, 保存 has the focus and shows it.
TEST_F(TicketRenderTest, TicketWindowWithTheFocusOnSave) {
  seed();
  weights = {"15000"};
  auto w = open_window();
  start_new(*w, "2024035004", "稻谷");
  ASSERT_EQ(focus(), w->按钮_保存);
  check(*w, "purchase-ticket-save-focused");
}

TEST_F(TicketRenderTest, ColourWindowAndManualWeightDialogDrawEveryCaption) {
  auto w = open_window();
  // The handler is registered before the click that opens the window; the manual weight dialog
  // below follows the same order.
  dialogs.expect_window<shell::ColourSettingsWindow>([&](shell::ColourSettingsWindow& c) { check(c, "colours"); });
  w->按钮2->click();
  settle();
  tickets::ManualWeightDialog manual(station, w.get());
  dialogs.expect_window<tickets::ManualWeightDialog>([&](tickets::ManualWeightDialog& d) {
    type_text(d.编辑框1, "31260");
    check(d, "manual-weight");
  });
  station.dialogs().run_modal(manual);
}

}  // namespace
}  // namespace purchase_test
