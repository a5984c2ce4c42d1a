/*
 * Holds the fixed menu layout, the table that ties menu items to openers, and the run from process
 * start to the end of the event loop. Registration has to be finished before the run, because
 * run_station() gives the main window its own copy of the table. run_program() makes the
 * application, then the station, then the main window, and they are destroyed in the reverse
 * order.
 */
#include "shell/windows/program.h"

#include <QApplication>
#include <QScreen>

#include <stdexcept>

#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/style.h"
#include "shell/datafile.h"
#include "shell/windows/about_window.h"
#include "shell/windows/data_maintenance_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/station.h"

namespace shell {

const std::vector<MenuGroup>& menu_layout() {
  static const std::vector<MenuGroup> layout = {
      {"收购入库", {"入库检斤", "票据查询", "修改删除", "收购报表", "付款记账"}},
      {"销售出库", {"往来客户", "出库计划", "运输单位", "出库检斤", "修改删除", "出库查询", "出库报表"}},
      {"系统设置", {"参数设置", "出库设置", "数据维护", "", "帮助", "关于"}},
  };
  return layout;
}

// The caption pair is the key because an item caption alone is not unique: 修改删除 stands in both
// 收购入库 and 销售出库. An empty item never matches, so the gap in 系统设置 cannot be wired.
void MenuTable::add(const std::string& group, const std::string& item, MenuOpener open) {
  bool known = false;
  for (const MenuGroup& g : menu_layout()) {
    if (g.caption != group) continue;
    for (const std::string& i : g.items) known = known || (!i.empty() && i == item);
  }
  if (!known) throw std::logic_error("the menu has no item " + group + " / " + item);
  // emplace leaves an existing entry as it was, so the first opener is still in place when this
  // throws.
  if (!entries_.emplace(std::make_pair(group, item), std::move(open)).second) {
    throw std::logic_error("the menu item " + group + " / " + item + " is wired twice");
  }
}

const MenuOpener* MenuTable::find(const std::string& group, const std::string& item) const {
  const auto found = entries_.find({group, item});
  // An entry holding an empty function counts as no opener, so a caller can invoke whatever it
  // gets. The pointer leads into the table and is good only while the table lives and keeps that
  // entry.
  return found == entries_.end() || !found->second ? nullptr : &found->second;
}

std::vector<std::pair<std::string, std::string>> MenuTable::items() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, open] : entries_) out.push_back(key);
  return out;
}

void register_windows(Program& program) {
  // The opener keeps this address, also in the main window's copy of the table, so pages added to
  // the program after this call still appear when the window opens.
  const SettingsPages* pages = &program.settings_pages;
  program.menu.add("系统设置", "参数设置", [pages](MainWindow& main) {
    // The window lives on the stack for the length of run_modal(); its destructor takes it out of
    // the main window's children, so it is not deleted twice.
    SystemSettingsWindow window(main.station(), *pages, &main);
    main.station().dialogs().run_modal(window);
  });
  program.menu.add("系统设置", "数据维护", [](MainWindow& main) {
    DataMaintenanceWindow window(main.station(), &main);
    main.station().dialogs().run_modal(window);
  });
  program.menu.add("系统设置", "帮助", [](MainWindow& main) {
    Station& station = main.station();
    if (station.open_help) station.open_help(station.path("help.chm"));
  });
  program.menu.add("系统设置", "关于", [](MainWindow& main) {
    AboutWindow window(&main);
    main.station().dialogs().run_modal(window);
  });
}

int run_station(Station& station, const Program& program) {
  MainWindow main(station, program.menu);
  if (!main.start()) return 0;
  // Maximized; the geometry too, for a desktop without a window manager.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) main.setGeometry(screen->availableGeometry());
  main.showMaximized();
  main.activateWindow();  // its first activation opens the login
  // The event loop's own result is dropped: whatever code ends it, the run returns 0.
  QApplication::exec();
  return 0;
}

void start_before_application() { text::pin_local_time_zone(); }

void start_with_application(QApplication& app) {
  ui::install_station_style(app);
  datafile::install_station_views();
}

int run_program(int argc, char** argv, const Program& program) {
  start_before_application();
  QApplication app(argc, argv);
  start_with_application(app);

  // Declared after the application, so the station and its connections go while the QApplication
  // still exists. The folder lookup below needs the application too.
  Station station;
  station.program_folder = QCoreApplication::applicationDirPath().toStdString();
  station.variants = program.variants;
  return run_station(station, program);
}

}  // namespace shell
