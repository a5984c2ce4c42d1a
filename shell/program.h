// The station program: the shell's own menu items and the run from start to
// end. The program entry adds the menu items and settings pages of the
// other parts of the program.
#pragma once

#include "shell/main_window.h"
#include "shell/settings_window.h"

namespace shell {

// The shell's menu items: 参数设置 (the settings window with these further
// pages), 数据维护, 帮助 (help.chm in the program folder) and 关于.
MenuTable shell_menu(const SettingsPages& settings_pages = {});

// One run: the main window's start sequence, then (if it succeeded) the
// main window maximized and the event loop until the program ends. A failed
// start returns before the event loop, having shown only its message.
// Returns the exit code, 0.
int run_station(Station& station, MenuTable menu);

}  // namespace shell
