/*
 * Hooks the purchase ticket windows and the scale settings page into the program through
 * callbacks, so a window or page is built when its callback runs, not at registration.
 */
#include "tickets/windows/registration.h"

#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "shell/windows/station.h"
#include "tickets/windows/purchase_ticket_window.h"
#include "tickets/windows/scale_settings_page.h"
#include "tickets/windows/ticket_modify_window.h"
#include "tickets/windows/weighing.h"

namespace tickets {

// The ticket print opens from the saves, not from the menu.
void register_windows(shell::Program& program) {
  program.menu.add("收购入库", "入库检斤", [](shell::MainWindow& main) {
    main.show_single("入库检斤", [&main]() -> QWidget* {
      auto* window = new PurchaseTicketWindow(main.station(), station_weighing(main.station()), &main);
      // Qt deletes the window once it is closed, so nothing here keeps the pointer beyond the
      // return.
      window->setAttribute(Qt::WA_DeleteOnClose);
      return window;
    });
  });
  program.menu.add("收购入库", "修改删除", [](shell::MainWindow& main) {
    // Unlike the purchase window this one lives on the stack, so it has to run modally and be
    // finished before the lambda returns.
    TicketModifyWindow window(main.station(), &main);
    main.station().dialogs().run_modal(window);
  });
  program.settings_pages[shell::SystemSettingsWindow::kScalePage] = [](shell::SystemSettingsWindow& window,
                                                                        QWidget& page) {
    return std::make_unique<ScaleSettingsPage>(window, page);
  };
}

}  // namespace tickets
