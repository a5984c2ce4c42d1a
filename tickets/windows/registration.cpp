#include "tickets/windows/registration.h"

#include "tickets/windows/scale_settings_page.h"

namespace tickets {

// The ticket windows are wired in here as they are built; the ticket print
// opens from the saves, not from the menu.
void register_windows(shell::Program& program) {
  program.settings_pages[shell::SystemSettingsWindow::kScalePage] = [](shell::SystemSettingsWindow& window,
                                                                        QWidget& page) {
    return std::make_unique<ScaleSettingsPage>(window, page);
  };
}

}  // namespace tickets
