/*
 * Maps menu positions to handlers that open the shell's windows, and runs the main window from its
 * start sequence through the event loop.
 */
#include "shell/program.h"

#include <QApplication>
#include <QScreen>

#include "platform/ui/dialogs.h"
#include "shell/about_window.h"
#include "shell/data_maintenance_window.h"

namespace shell {

MenuTable shell_menu(const SettingsPages& settings_pages) {
  MenuTable menu;
  // The pages are captured by value because the handler outlives this call, and the default
  // argument is a temporary.
  menu[{2, 0}] = [settings_pages](MainWindow& main) {
    SystemSettingsWindow window(main.station(), settings_pages, &main);
    main.station().dialogs().run_modal(window);
  };
  menu[{2, 2}] = [](MainWindow& main) {
    DataMaintenanceWindow window(main.station(), &main);
    main.station().dialogs().run_modal(window);
  };
  menu[{2, 4}] = [](MainWindow& main) {
    Station& station = main.station();
    if (station.open_help) station.open_help(station.path("help.chm"));
  };
  menu[{2, 5}] = [](MainWindow& main) {
    AboutWindow window(&main);
    main.station().dialogs().run_modal(window);
  };
  return menu;
}

int run_station(Station& station, MenuTable menu) {
  // A local that must outlive the event loop; it is destroyed when run_station returns.
  MainWindow main(station, std::move(menu));
  if (!main.start()) return 0;
  // Maximized; the geometry too, for a desktop without a window manager.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) main.setGeometry(screen->availableGeometry());
  main.showMaximized();
  main.activateWindow();  // its first activation opens the login
  // The loop's own exit code is dropped, so a normal end and a failed start both give 0.
  QApplication::exec();
  return 0;
}

}  // namespace shell
