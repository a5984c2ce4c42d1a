// The station's settings window: one tab box of five pages. The window
// places itself, and fills the page shown (each time it is shown) through
// that page's loader. The shell brings the pages "车 型" and "检斤员"; the
// other subsystems register builders for theirs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "shell/windows/station.h"
#include "shell/windows/station_window.h"

namespace shell {

class SystemSettingsWindow;

// One page of the settings window.
class SettingsPage {
 public:
  virtual ~SettingsPage() = default;
  // The page loader: shows the data file's current state. Runs every time
  // the page is shown.
  virtual void load() = 0;
};

// Makes a page's controls on `page` (the empty tab page).
using SettingsPageBuilder =
    std::function<std::unique_ptr<SettingsPage>(SystemSettingsWindow& window, QWidget& page)>;
// Page index -> builder, for the pages the shell does not bring.
using SettingsPages = std::map<int, SettingsPageBuilder>;

// Where the settings window goes: left = (main width - own width) / 2 + 80,
// worked out in real numbers and cut toward zero at the end; top = 70.
// Outer widths (with the window frames).
ScreenPoint settings_window_position(int main_width, int own_width);

class SystemSettingsWindow : public StationWindow {
  Q_OBJECT
 public:
  static constexpr int kScalePage = 0;
  static constexpr int kVehicleTypesPage = 1;
  static constexpr int kParameterNamesPage = 2;
  static constexpr int kVarietiesPage = 3;
  static constexpr int kOperatorsPage = 4;

  SystemSettingsWindow(Station& station, const SettingsPages& pages, QWidget* parent = nullptr);
  ~SystemSettingsWindow() override;

  // The page object of a page index; null for a page nobody built.
  SettingsPage* page(int index) const;
  // Runs the loader of the page.
  void load_page(int index);

  ui::Label* 标签1;
  ui::TabBox* 高级选择夹;

 private:
  void place_by_main_window();

  std::map<int, std::unique_ptr<SettingsPage>> pages_;
};

}  // namespace shell
