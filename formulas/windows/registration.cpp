/*
 * Supplies the settings window with builders for two pages, each stored under its page index and
 * run later with the window's station and the page widget. Assigning replaces a builder already
 * held under the same index and leaves the other indexes alone.
 */
#include "formulas/windows/registration.h"

#include "formulas/windows/parameter_names_page.h"
#include "formulas/windows/variety_page.h"

namespace formulas {

void register_windows(shell::Program& program) { add_price_settings_pages(program.settings_pages); }

shell::SettingsPages price_settings_pages() {
  shell::SettingsPages pages;
  add_price_settings_pages(pages);
  return pages;
}

void add_price_settings_pages(shell::SettingsPages& pages) {
  pages[shell::SystemSettingsWindow::kParameterNamesPage] = [](shell::SystemSettingsWindow& window, QWidget& page) {
    return std::make_unique<ParameterNamesPage>(window.station(), page);
  };
  pages[shell::SystemSettingsWindow::kVarietiesPage] = [](shell::SystemSettingsWindow& window, QWidget& page) {
    return std::make_unique<VarietyPage>(window.station(), page);
  };
}

}  // namespace formulas
