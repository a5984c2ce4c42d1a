// The station program.
#include <QApplication>

#include "formulas/settings/price_pages.h"
#include "platform/ui/style.h"
#include "shell/program.h"
#include "shell/station.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::install_station_style(app);

  shell::Station station;
  station.program_folder = QCoreApplication::applicationDirPath().toStdString();

  // The settings window's pages and the menu's windows of the other parts of
  // the program are wired in here as they are built; items without a window
  // do nothing.
  shell::SettingsPages settings_pages;
  formulas::add_price_settings_pages(settings_pages);  // "参数名", "品 种"
  shell::MenuTable menu = shell::shell_menu(settings_pages);

  return shell::run_station(station, std::move(menu));
}
