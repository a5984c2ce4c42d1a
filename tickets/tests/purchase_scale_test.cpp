// A ticket weighed on the scale: the gross and the tare weight come from a
// scale streaming frames into a pseudo-terminal, through the station's
// weighing and the scale reading dialog, into the purchase ticket window.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/text.h"
#include "tickets/tests/purchase_fixture.h"
#include "tickets/tests/scale_fixture.h"
#include "tickets/windows/scale_reading_dialog.h"
#include "tickets/windows/ticket_group.h"
#include "tickets/windows/ticket_print_window.h"

namespace {

namespace fs = std::filesystem;
using purchase_test::PurchaseWindowTest;
using tickets::PurchaseTicketWindow;
using tickets::ScaleReadingDialog;

class ScaleWeighingTest : public PurchaseWindowTest {
 protected:
  void SetUp() override {
    PurchaseWindowTest::SetUp();
    ASSERT_TRUE(pty.ok());
    seed();
    scale_test::write_scale_settings(path("config.ini"), scale_test::kEqualsLowFirst, pty.slave_path());
    fs::create_directory(path("票据"));
    fs::copy_file(fs::path(STATION_TICKET_TEMPLATES) / "收购票据.grf", path("票据/收购票据.grf"));
    tickets::ticket_print_report(station).report.set_print_output_file(path("票据.pdf"));
    ASSERT_EQ(formulas::tables::save_amount_formula(station.database, "03", "[结算单价]*[净重]", "2"),
              formulas::tables::AmountSaveResult::inserted);
  }

  // The scale dialog opened by the window's weighing: parented to the
  // window, it reads the frames the scale sends once its port is open and
  // hands back the steady reading.
  void expect_scale_reading(PurchaseTicketWindow& w, int weight) {
    dialogs.expect_window<ScaleReadingDialog>([&, weight](ScaleReadingDialog& d) {
      EXPECT_EQ(d.parentWidget(), &w);
      ASSERT_TRUE(pty.write(scale_test::repeat(scale_test::equals_frame(weight), 7)));
      ASSERT_TRUE(test_pty::wait_until([&] { return d.确认_按钮->isEnabled(); }));
      EXPECT_EQ(d.标签1->text().toStdString(), std::to_string(weight));
      click(d.确认_按钮);
    });
  }

  test_pty::Pty pty;
};

TEST_F(ScaleWeighingTest, GrossAndTareComeFromTheScaleIntoTheTicket) {
  auto w = open_window(tickets::station_weighing(station));
  ASSERT_FALSE(w->ticket_manual_mode);

  // Gross: a new 稻谷 ticket (typed price, no slots and no seller boxes),
  // whose focus goes straight on to 毛重 and its reading.
  expect_scale_reading(*w, 12340);
  start_new(*w, "J7", "稻谷");
  settle();
  EXPECT_EQ(w->编辑框_毛重->text_utf8(), "12340");
  EXPECT_EQ(focus(), w->按钮_保存);
  dialogs.expect_message("保存成功!").title("提示");
  press(w->按钮_保存, Qt::Key_Return);
  EXPECT_EQ(query("SELECT 毛重, 手工标志, 皮检完成 FROM 收购数据表 WHERE 检质证号 = 'J7'"),
            (harness::Rows{{"12340", "假", "假"}}));

  // Tare: the pending ticket recalled, 皮重 takes the second reading, of
  // another weight (the steadiness carries over, so the same weight would
  // be steady at once).
  enter_number(*w, "J7");
  expect_scale_reading(*w, 4560);
  w->编辑框_皮重->setFocus();
  settle();
  EXPECT_EQ(w->编辑框_皮重->text_utf8(), "4560");
  EXPECT_EQ(w->编辑框_净重->text_utf8(), "7780");
  EXPECT_EQ(focus(), w->编辑框_掺杂);
  press(w->编辑框_掺杂, Qt::Key_Return);
  retype(w->编辑框_单价, "2.5");
  press(w->编辑框_单价, Qt::Key_Return);
  ASSERT_EQ(focus(), w->按钮_保存);
  dialogs.expect_window<tickets::TicketPrintWindow>([&](tickets::TicketPrintWindow& p) { click(p.按钮_打印票据); });
  press(w->按钮_保存, Qt::Key_Return);
  EXPECT_EQ(query("SELECT 毛重, 皮重, 净重, 手工标志, 皮检完成 FROM 收购数据表 WHERE 检质证号 = 'J7'"),
            (harness::Rows{{"12340", "4560", "7780", "假", "真"}}));
  // Every exit of the dialog closed the port.
  EXPECT_TRUE(pty.wait_hang_up());
}

}  // namespace
