/*
 * Hangs eight windows on the program's menu, seven under 销售出库 and one under 系统设置. Seven of them
 * share the modal helper; the weighing window has its own opener because it must outlive the click
 * that opened it.
 */
#include "outbound/windows/registration.h"

#include "outbound/windows/customers_window.h"
#include "outbound/windows/outbound_query_window.h"
#include "outbound/windows/outbound_report_window.h"
#include "outbound/windows/outbound_settings_window.h"
#include "outbound/windows/outbound_ticket_modify_window.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "outbound/windows/shipping_plans_window.h"
#include "outbound/windows/transport_units_window.h"
#include "shell/windows/main_window.h"
#include "tickets/windows/weighing.h"

namespace outbound {

namespace {

// W needs a constructor taking a station and a parent. The window is a local of the opener, so
// each click builds a fresh one and it is destroyed once run_modal returns.
template <class W>
shell::MenuOpener modal() {
  return [](shell::MainWindow& main) {
    W window(main.station(), &main);
    main.station().dialogs().run_modal(window);
  };
}

}  // namespace

void register_windows(shell::Program& program) {
  program.menu.add("销售出库", "往来客户", modal<CustomersWindow>());
  program.menu.add("销售出库", "出库计划", modal<ShippingPlansWindow>());
  program.menu.add("销售出库", "运输单位", modal<TransportUnitsWindow>());
  // Non-modal: the clerk weighs while the other windows stay usable.
  program.menu.add("销售出库", "出库检斤", [](shell::MainWindow& main) {
    // Created on the heap because the opener returns while the window is still open;
    // WA_DeleteOnClose then frees it when it closes.
    main.show_single("OutboundTicketWindow", [&main]() -> QWidget* {
      auto* window = new OutboundTicketWindow(main.station(), tickets::station_weighing(main.station()), &main);
      window->setAttribute(Qt::WA_DeleteOnClose);
      return window;
    });
  });
  program.menu.add("销售出库", "修改删除", modal<OutboundTicketModifyWindow>());
  program.menu.add("销售出库", "出库查询", modal<OutboundQueryWindow>());
  program.menu.add("销售出库", "出库报表", modal<OutboundReportWindow>());
  program.menu.add("系统设置", "出库设置", modal<OutboundSettingsWindow>());
}

}  // namespace outbound
