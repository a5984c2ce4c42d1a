/*
 * Passes a window's message boxes on to its Station, naming the window itself as the parent they
 * appear over.
 */
#include "shell/windows/station_window.h"

#include "shell/windows/station.h"

namespace shell {

StationWindow::StationWindow(Station& station, QWidget* parent) : ui::Window(parent), station_(station) {}

int StationWindow::message(const std::string& text, const std::string& title, ui::Icon icon, ui::Buttons buttons) {
  return station_.message(text, this, title, icon, buttons);
}

}  // namespace shell
