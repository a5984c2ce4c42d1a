// Renders the outbound windows with data in them to PNG files, as the
// platform draws them (offscreen, and a real X server under Xvfb), through
// the render check: every caption and grid text with its glyphs, no caption
// clipped.
#include <filesystem>

#include "outbound/tests/outbound_window_test.h"

#include "outbound/store.h"
#include "outbound/windows/customers_window.h"
#include "outbound/windows/outbound_group.h"
#include "outbound/windows/outbound_settings_window.h"
#include "outbound/windows/outbound_ticket_modify_window.h"
#include "outbound/windows/outbound_ticket_print_window.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "outbound/windows/shipping_plans_window.h"
#include "outbound/windows/transport_unit_edit_window.h"
#include "outbound/windows/transport_units_window.h"
#include "outbound/windows/vehicle_edit_window.h"
#include "platform/text/text.h"
#include "testing/render_check.h"

namespace {

// Each test opens windows on a station whose data SetUp has written, drives them by clicks and
// keys into the state to be pictured, and passes them to check(), which saves and checks the
// picture under the given name. Tests that need a weighed ticket or the print template add it
// first through the two helpers. Windows that open out of a click are announced to dialogs
// beforehand and checked in the callback, while they are still up.
class OutboundRenderTest : public outbound_test::OutboundWindowTest {
 protected:
  void SetUp() override {
    OutboundWindowTest::SetUp();
    execute("INSERT INTO 客户 (单位名称, 地址, 电话) VALUES ('远禾集团大连公司', '大连市中山区港湾街', '0411-8888'), "
            "('青禾原粮食集团', '哈尔滨市', '')");
    execute("INSERT INTO 出库计划 (计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品种, 数量, "
            "单价, 金额, 质量, 备注, 完成数量) VALUES "
            "('JH0001', '销售计划', #2024-3-1#, 'HT-2024-001', '测试粮库', '远禾集团大连公司', '五常市拉林镇', "
            "'大连市中山区港湾街', '玉米', 300000, 1.2345, 370350, '国标二等', '三月底前发完', 158420), "
            "('JH0002', '调拨计划', #2024-3-4#, '', '测试粮库', '青禾原粮食集团', '五常市', '哈尔滨市', '大豆', 50000, "
            "4.1, 205000, '', '', 0)");
    execute("INSERT INTO 运输单位 (名称, 地址, 联系人, 电话, 备注) VALUES "
            "('顺达运输有限公司', '五常市东门外', '李四', '13504510001', '长期合作'), "
            "('通达物流', '大连市', '钱七', '13604110002', '')");
    // Both vehicles carry 单位ID 1, which relies on the first carrier inserted above getting that
    // ID; the second carrier has no vehicles.
    execute("INSERT INTO 车辆 (单位ID, 车号, 车型, 司机, 电话) VALUES "
            "(1, '黑A12345', '半挂', '张师傅', '13100000001'), (1, '黑A54321', '平板', '王师傅', '13100000002')");
  }

  // A pending ticket of the first vehicle, weighed on the scale at 8:00.
  void add_pending_ticket() {
    // State 1 has only the first weight, so 毛重, 净重 and 金额 are left out of the column list. Plate,
    // carrier and driver repeat rows from SetUp, and the tare of 15020 enters the net weight
    // asserted in the weighing test.
    execute("INSERT INTO 检斤出库单 (单号, 计划号, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品名, 日期, 皮重, 单价, "
            "出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, 检斤状态, 手工标志, 修改标志) VALUES "
            "('CK00042', 'JH0001', '', '测试粮库', '远禾集团大连公司', '五常市拉林镇', '大连市中山区港湾街', '玉米', "
            "#2024-3-5 8:00:00#, 15020, 1.2345, 'k-1', '顺达运输有限公司', '张师傅', '13100000001', '黑A12345', '', 0, 0, "
            "1, FALSE, FALSE)");
  }

  void ship_outbound_template() {
    // copy_file throws when its target exists, so a test can call this only once.
    std::filesystem::create_directories(path("票据"));
    std::filesystem::copy_file(std::string(STATION_TICKET_TEMPLATES) + "/出库单1.grf", path("票据/出库单1.grf"));
    std::filesystem::copy_file(std::string(STATION_TICKET_TEMPLATES) + "/config.ini", path("票据/config.ini"));
  }

  // Saves the window as drawn and checks what it shows.
  void check(QWidget& window, const char* name, std::size_t fewest_texts = 11) {
    settle();
    // The count is the fewest texts the picture must show. Windows with few captions pass their
    // own, as the settings window (3) and the print window (2) do.
    render_check::check_window(window, name, {fewest_texts, {}});
  }
};

TEST_F(OutboundRenderTest, ShippingPlansWindow) {
  outbound::ShippingPlansWindow window(station);
  show(window);
  click_row(window.高级表格_出库计划, 0);
  check(window, "shipping-plans");
  // Pinned before the new plan is begun, so that a date taken from the clock is the same in every
  // run.
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  click(window.新建计划_超级按钮);
  type_text(window.计划类型_编辑框, "销售计划");
  check(window, "shipping-plans-new");
}

TEST_F(OutboundRenderTest, TransportUnitsWindowAndItsEditors) {
  outbound::TransportUnitsWindow window(station);
  show(window);
  check(window, "transport-units");
  // The expectation has to stand before the click that opens the editor, because the check runs
  // inside the callback.
  dialogs.expect_window<outbound::TransportUnitEditWindow>(
      [&](outbound::TransportUnitEditWindow& editor) { check(editor, "transport-unit-edit"); });
  click(window.按钮编辑运输单位);
  click_row(window.高级表格车辆, 0);
  dialogs.expect_window<outbound::VehicleEditWindow>(
      [&](outbound::VehicleEditWindow& editor) { check(editor, "vehicle-edit"); });
  click(window.按钮编辑车辆);
}

TEST_F(OutboundRenderTest, CustomersWindow) {
  outbound::CustomersWindow window(station);
  show(window);
  click_row(window.客户表格, 0);
  check(window, "customers");
  click(window.编辑客户按钮);
  check(window, "customers-edit");
}

TEST_F(OutboundRenderTest, OutboundWeighingWindowWithATicketAndWithTheYardList) {
  add_pending_ticket();
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));
  // Stands in for the weighing dialog: whatever the mode, it answers 35260 at once and never calls
  // the manual callback.
  const tickets::TakeWeight scale = [](tickets::WeighingMode, QWidget&, const std::function<void()>&) {
    return std::string("35260");
  };
  {
    // The inner scope destroys this window before the second one opens, so the ticket is loaded
    // into a fresh window and not into one with the yard list up.
    outbound::OutboundTicketWindow window(station, scale);
    show(window);
    check(window, "outbound-weighing-idle");
    window.编辑框车号->setFocus();
    settle();
    QTest::keyClick(window.编辑框车号, Qt::Key_Space);
    check(window, "outbound-weighing-yard-list");
  }
  outbound::OutboundTicketWindow window(station, scale);
  show(window);
  window.编辑框车号->set_text("黑A12345");
  window.编辑框车号->setFocus();
  settle();
  // Return in the plate box brings up the pending ticket of that vehicle, whose tare the next
  // weighing needs.
  QTest::keyClick(window.编辑框车号, Qt::Key_Return);
  settle();
  click(window.按钮手工);
  // Gross 35260 from the fake scale less tare 15020 gives 20240. Asserting it first keeps a
  // picture of a half-filled form from being saved as the weighed one.
  ASSERT_EQ(window.编辑框数量->text_utf8(), "20240");
  check(window, "outbound-weighing-gross");
}

TEST_F(OutboundRenderTest, OutboundTicketModifyAndSettingsWindows) {
  add_pending_ticket();
  outbound::OutboundTicketModifyWindow modify(station);
  show(modify);
  modify.编辑框1->set_text("CK00042");
  click(modify.超级按钮3);
  check(modify, "outbound-modify");
  // Needed only from here on; the modify window above is drawn without the template in the program
  // folder.
  ship_outbound_template();
  outbound::OutboundSettingsWindow settings(station);
  show(settings);
  check(settings, "outbound-settings", 3);
}

// The printed ticket: the print viewer's page drawn at 110 dpi, and the
// window that shows it.
TEST_F(OutboundRenderTest, PrintedOutboundTicket) {
  add_pending_ticket();
  // Completes the ticket by hand with figures that agree: 35260 - 15020 = 20240, and 20240 x
  // 1.2345 = 24986.28.
  execute("UPDATE 检斤出库单 SET 毛重 = 35260, 净重 = 20240, 金额 = 24986.28, 检斤状态 = 2, 手工标志 = TRUE "
          "WHERE 单号 = 'CK00042'");
  ship_outbound_template();
  // Set only after the page has been saved. A fatal failure inside the callback leaves just the
  // callback, so this flag is how the test body learns that the drawing was reached.
  bool drawn = false;
  dialogs.expect_window<outbound::OutboundTicketPrintWindow>([&](outbound::OutboundTicketPrintWindow& w) {
    check(w, "outbound-print-window", 2);
    ASSERT_NO_FATAL_FAILURE(render_check::save_png(w.打印显示器1->render_page(0, 110), "outbound-ticket-page"));
    drawn = true;
    // The window is left by its cancel button, so the print button is never pressed.
    click(w.按钮_取消打印票据);
  });
  outbound::print_outbound_ticket(station, {"CK00042"}, nullptr);
  EXPECT_TRUE(drawn);
}

}  // namespace
