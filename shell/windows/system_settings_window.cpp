#include "shell/windows/system_settings_window.h"

#include <cmath>

#include "platform/ui/colour.h"
#include "shell/windows/main_window.h"
#include "shell/windows/operators_page.h"
#include "shell/windows/station.h"
#include "shell/windows/vehicle_types_page.h"

namespace shell {

namespace {

constexpr int kWidth = 691;
constexpr int kHeight = 471;
constexpr long long kGrey = 12632256;

const char* const kPageCaptions[] = {"电子秤", "车 型", "参数名", "品 种", "检斤员"};

}  // namespace

// For 600 and 691, -91 / 2.0 + 80 is 34.5, cut to 34; integer division would cut -45.5 to -45
// first and give 35.
ScreenPoint settings_window_position(int main_width, int own_width) {
  // In real numbers, cut toward zero only at the end: 600 and 691 give 34.
  return {static_cast<int>(std::trunc((main_width - own_width) / 2.0 + 80)), 70};
}

SystemSettingsWindow::SystemSettingsWindow(Station& station, const SettingsPages& pages, QWidget* parent)
    : StationWindow(station, parent) {
  setObjectName("SystemSettingsWindow");
  setWindowTitle(QString());
  set_design_size(kWidth, kHeight);
  // Its only way out is the close button; Esc is the same.
  set_escape_closes(true);
  // The window's own background only; boxes and lists keep theirs.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ui::from_windows_colour(kGrey));
  setPalette(palette);
  setAutoFillBackground(true);

  place_controls({
      {标签1, "标签1", "系统设置窗口", 16, 6, 300, 28},
      {高级选择夹, "高级选择夹", "", 8, 38, kWidth - 16, kHeight - 46},
  });
  QFont heading = 标签1->font();
  heading.setPixelSize(16);
  heading.setBold(true);
  标签1->setFont(heading);

  for (int index = 0; index < 5; ++index) {
    QWidget* tab = 高级选择夹->add_page(QString::fromUtf8(kPageCaptions[index]));
    std::unique_ptr<SettingsPage> built;
    if (index == kVehicleTypesPage) {
      built = std::make_unique<VehicleTypesPage>(station, *tab);
    } else if (index == kOperatorsPage) {
      built = std::make_unique<OperatorsPage>(station, *tab);
    } else if (const auto found = pages.find(index); found != pages.end() && found->second) {
      built = found->second(*this, *tab);
    }
    if (built) pages_[index] = std::move(built);
  }
  高级选择夹->setCurrentIndex(0);

  place_by_main_window();
  // Only a shown window has its frame; placed again by its outer width.
  connect(this, &ui::Window::first_shown, this, [this] { place_by_main_window(); });

  // Connected once the pages exist: adding them must not load anything.
  connect(高级选择夹, &ui::TabBox::page_shown, this, [this](int index) { load_page(index); });
  connect(this, &ui::Window::shown, this, [this] { load_page(高级选择夹->currentIndex()); });
}

SystemSettingsWindow::~SystemSettingsWindow() = default;

void SystemSettingsWindow::place_by_main_window() {
  if (!station().main_window) return;
  const ScreenPoint at =
      settings_window_position(station().main_window->frameGeometry().width(), frameGeometry().width());
  move(at.left, at.top);
}

SettingsPage* SystemSettingsWindow::page(int index) const {
  const auto found = pages_.find(index);
  return found == pages_.end() ? nullptr : found->second.get();
}

void SystemSettingsWindow::load_page(int index) {
  if (SettingsPage* p = page(index)) p->load();
}

}  // namespace shell
