/*
 * Adds three items to one menu, each opening its window modally over the main window. The windows
 * are locals of their handlers, so they are destroyed when run_modal returns, and what must last
 * longer has to live on the station.
 */
#include "payments/windows/registration.h"

#include "payments/windows/payments_window.h"
#include "payments/windows/purchase_report_window.h"
#include "payments/windows/ticket_query_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/station.h"

namespace payments {

void register_windows(shell::Program& program) {
  program.menu.add("收购入库", "票据查询", [](shell::MainWindow& main) {
    TicketQueryWindow window(main.station(), &main);
    main.station().dialogs().run_modal(window);
  });
  program.menu.add("收购入库", "收购报表", [](shell::MainWindow& main) {
    PurchaseReportWindow window(main.station(), &main);
    main.station().dialogs().run_modal(window);
  });
  program.menu.add("收购入库", "付款记账", [](shell::MainWindow& main) {
    PaymentsWindow window(main.station(), &main);
    main.station().dialogs().run_modal(window);
  });
}

}  // namespace payments
