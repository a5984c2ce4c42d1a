// The base of the station's windows: a ui::Window that knows its Station,
// shows its messages over itself and makes its controls from a table.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/ui/dialogs.h"
#include "platform/ui/layout.h"
#include "platform/ui/window.h"

namespace shell {

class Station;

class StationWindow : public ui::Window {
  Q_OBJECT
 public:
  explicit StationWindow(Station& station, QWidget* parent = nullptr);

  Station& station() const { return station_; }

 protected:
  // A message box over this window: no title, OK, no icon unless given. The
  // button pressed, counted from 0.
  int message(const std::string& text, const std::string& title = {}, ui::Icon icon = ui::Icon::None,
              ui::Buttons buttons = ui::Buttons::Ok);

  // Makes the controls of the table in `container` (this window by default).
  void place_controls(std::initializer_list<ui::ControlRow> rows) { ui::place_controls(this, rows); }
  static void place_controls(QWidget* container, std::initializer_list<ui::ControlRow> rows) {
    ui::place_controls(container, rows);
  }

 private:
  Station& station_;
};

}  // namespace shell
