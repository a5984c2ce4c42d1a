// What the price settings add to a build: the settings window's pages
// "参数名" and "品 种".
#pragma once

#include "shell/windows/program.h"

namespace formulas {

void register_windows(shell::Program& program);

// The builders of the two pages, by their page index.
shell::SettingsPages price_settings_pages();
// Adds them to the builders of other pages.
void add_price_settings_pages(shell::SettingsPages& pages);

}  // namespace formulas
