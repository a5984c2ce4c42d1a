// A build of the station program: what each menu item opens, the pages of
// the settings window and the build's variation points, put together by
// the program entry from each subsystem's registration function, and the
// run from start to end.
//
//   shell::Program program;                 // or with the older variants
//   shell::register_windows(program);
//   formulas::register_windows(program);
//   return shell::run_program(argc, argv, program);
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/variants.h"
#include "shell/windows/system_settings_window.h"

class QApplication;

namespace shell {

class MainWindow;
class Station;

// What a menu item does; it gets the main window (the parent of what it
// opens; its Station is main.station()).
using MenuOpener = std::function<void(MainWindow& main)>;

// The roll-up menu: its groups in order, each with its caption and items
// (an empty caption is a gap).
struct MenuGroup {
  std::string caption;
  std::vector<std::string> items;
};
const std::vector<MenuGroup>& menu_layout();

// What the menu's items do, by group and item caption. Items without an
// entry do nothing.
class MenuTable {
 public:
  // Throws std::logic_error for an item the menu does not have or one that
  // has an entry already, so a misspelt or doubly wired item stops the
  // program at its start rather than doing nothing.
  void add(const std::string& group, const std::string& item, MenuOpener open);
  // The item's opener; null when it has none.
  const MenuOpener* find(const std::string& group, const std::string& item) const;
  // The items that have an entry, as (group, item).
  std::vector<std::pair<std::string, std::string>> items() const;

 private:
  std::map<std::pair<std::string, std::string>, MenuOpener> entries_;
};

// Not copyable: the shell's settings item keeps the address of its pages.
struct Program {
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  MenuTable menu;
  SettingsPages settings_pages;
  Variants variants;
};

// The shell's own items: 参数设置 (the settings window with the program's
// pages), 数据维护, 帮助 (help.chm in the program folder) and 关于. The
// program must outlive the run: the settings item reads its pages when it
// opens.
void register_windows(Program& program);

// One run on a station whose program folder is set: the main window's start
// sequence, then (if it succeeded) the main window maximized and the event
// loop until the program ends. A failed start returns before the event loop,
// having shown only its message. Returns the exit code, 0.
int run_station(Station& station, const Program& program);

// The start every program of the station makes, and every benchmark of it
// (testing/bench_main.h) so that it measures what the program does: before
// the QApplication exists, the local time zone pinned (dates are read by
// the thousand); once it exists, the station's style and font and the data
// file's stored-query views.
void start_before_application();
void start_with_application(QApplication& app);

// The program entry's whole work: the start above, a Station on the
// executable's folder with the program's variants, and the run.
int run_program(int argc, char** argv, const Program& program);

}  // namespace shell
