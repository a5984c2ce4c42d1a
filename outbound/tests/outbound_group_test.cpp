// The caches kept for the run in the station's outbound group: loaded by the
// weighing windows, kept as they were when a load fails.
#include "outbound/windows/outbound_group.h"
#include "outbound/tests/outbound_window_test.h"

namespace {

// Runs the two cache loaders against a real data file: a first load of each, a refused load of
// each, then one more plan load. Results are read from the station's outbound group, since the
// loaders are handed the station and the expectations look at what they leave in the group.
class OutboundGroupTest : public outbound_test::OutboundWindowTest {};

TEST_F(OutboundGroupTest, CachesLiveForTheRunAndAFailedLoadKeepsThem) {
  execute("INSERT INTO 出库计划 (计划号) VALUES ('JH0001')");
  execute("INSERT INTO 运输单位 (名称) VALUES ('顺达运输')");
  // The vehicle names its unit by key only. In a fresh data file the first 运输单位 row gets id 1, so
  // that row has to go in before this one.
  execute("INSERT INTO 车辆 (单位ID, 车号) VALUES (1, '黑A12345')");
  outbound::OutboundGroup& group = outbound::outbound_group(station);
  // Both ways of asking give the same object, so the reference held in `group` keeps showing the
  // current caches after every later load.
  EXPECT_EQ(&group, &station.group<outbound::OutboundGroup>());
  EXPECT_TRUE(group.plan_cache.empty());
  outbound::load_plan_cache(station, nullptr);
  outbound::load_vehicle_cache(station, nullptr);
  EXPECT_EQ(group.plan_cache.find("JH0001")->id, 1);
  // The 车辆 row holds unit id 1 and no name, so the load has to look the name up in 运输单位.
  EXPECT_EQ(group.vehicle_cache.find("黑A12345")->transport_unit_name, "顺达运输");

  // A second plan is added before the load is refused, so the table and the cache differ: a cache
  // of size 1 was kept, one of size 2 was reloaded, one of size 0 was cleared.
  execute("INSERT INTO 出库计划 (计划号) VALUES ('JH0002')");
  refuse("FROM 出库计划");
  dialogs.expect_message("获取计划信息失败").title("").icon(ui::Icon::None);
  outbound::load_plan_cache(station, nullptr);
  refuse("FROM 车辆");
  dialogs.expect_message("获取车辆信息失败").title("").icon(ui::Icon::None);
  outbound::load_vehicle_cache(station, nullptr);
  refuse_nothing();
  // The failed load left the one plan read earlier, without JH0002 and without emptying the cache.
  EXPECT_EQ(group.plan_cache.size(), 1u);
  EXPECT_EQ(group.vehicle_cache.size(), 1u);
  // With statements let through again the same call picks up JH0002, so an earlier failure does
  // not block later loads.
  outbound::load_plan_cache(station, nullptr);
  EXPECT_EQ(outbound::outbound_group(station).plan_cache.size(), 2u);
}

}  // namespace

#include <QPointer>

#include "outbound/windows/customers_window.h"
#include "outbound/windows/outbound_settings_window.h"
#include "outbound/windows/outbound_ticket_modify_window.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "outbound/windows/registration.h"
#include "outbound/windows/shipping_plans_window.h"
#include "outbound/windows/transport_units_window.h"
#include "shell/windows/main_window.h"

namespace {

class OutboundMenuTest : public outbound_test::OutboundWindowTest {
 protected:
  // The item opens a modal window of class W over the main window, placed
  // in its client area beside the side bar by its design size.
  template <class W>
  void expect_opens(shell::MainWindow& main, const char* item, const char* title, const char* group = "销售出库") {
    SCOPED_TRACE(item);
    // The expectations in the callback count for nothing if no window opens, so the flag proves
    // that the callback ran.
    bool seen = false;
    dialogs.expect_window<W>([&](W& w) {
      seen = true;
      EXPECT_EQ(w.windowTitle().toStdString(), title);
      EXPECT_EQ(w.parentWidget(), &main);
      EXPECT_TRUE(w.isModal());
      // The expected place is computed from the window's own design constants, so a window that
      // changes size need not be changed here as well.
      const shell::ScreenPoint at = main.center_in_main_window(W::kWidth, W::kHeight);
      EXPECT_EQ(w.pos(), QPoint(at.left, at.top));
    });
    // The window is modal, so its callback has run by the time this call returns. That is why
    // `seen` can be a local captured by reference and checked on the next line.
    main.open_menu_item(group, item);
    EXPECT_TRUE(seen);
  }
};

TEST_F(OutboundMenuTest, TheModalItemsOpenTheirWindows) {
  shell::Program program;
  // Registration fills the program's menu and comes before the main window is built from it.
  outbound::register_windows(program);
  shell::MainWindow main(station, program.menu);
  main.setGeometry(0, 0, 1024, 768);
  main.winId();  // its frame as when shown
  expect_opens<outbound::CustomersWindow>(main, "往来客户", "往来客户");
  expect_opens<outbound::ShippingPlansWindow>(main, "出库计划", "出库计划");
  expect_opens<outbound::TransportUnitsWindow>(main, "运输单位", "运输单位");
  expect_opens<outbound::OutboundTicketModifyWindow>(main, "修改删除", "出库单修改删除");
  // This item sits in the 系统设置 menu group, so the default group of the helper is overridden.
  expect_opens<outbound::OutboundSettingsWindow>(main, "出库设置", "出库设置", "系统设置");
}

TEST_F(OutboundMenuTest, TheWeighingWindowOpensOnceBesideTheOthersAndGoesWhenClosed) {
  shell::Program program;
  outbound::register_windows(program);
  shell::MainWindow main(station, program.menu);
  main.setGeometry(0, 0, 1024, 768);
  main.winId();  // its frame as when shown (shown, it would ask for the login)
  main.open_menu_item("销售出库", "出库检斤");
  settle();
  // A QPointer turns null when its object is destroyed, which lets the test see the deletion below
  // without touching freed memory.
  QPointer<outbound::OutboundTicketWindow> first = main.findChild<outbound::OutboundTicketWindow*>();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->isModal()) << "the other windows stay usable";
  EXPECT_EQ(first->parentWidget(), &main);
  const shell::ScreenPoint at = main.center_in_main_window(720, 468);
  EXPECT_EQ(first->pos(), QPoint(at.left, at.top));
  EXPECT_EQ(first->windowTitle().toStdString(), "出库检斤");

  main.open_menu_item("销售出库", "出库检斤");
  settle();
  // The count covers every window of this type under the main window, so a second one hidden
  // behind the first would be found too.
  EXPECT_EQ(main.findChildren<outbound::OutboundTicketWindow*>().size(), 1) << "one at a time";
  first->close();
  settle();
  EXPECT_FALSE(first) << "deleted on close";
  // Opening again after the deletion shows that the menu item makes a new window and does not hold
  // on to the one that is gone.
  main.open_menu_item("销售出库", "出库检斤");
  settle();
  EXPECT_EQ(main.findChildren<outbound::OutboundTicketWindow*>().size(), 1);
  main.findChild<outbound::OutboundTicketWindow*>()->close();
  settle();
}

}  // namespace
