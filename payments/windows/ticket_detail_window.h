// "票据详单": every item of one purchase ticket, two to a row.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace payments {

class TicketDetailWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 625;
  static constexpr int kDesignHeight = 527;

  explicit TicketDetailWindow(shell::Station& station, QWidget* parent = nullptr);

  // Empties the list and fills it with the ticket's items.
  void show_ticket(const std::string& ticket_no);

  ui::Grid* 超级列表框1;
  ui::Button* 按钮_关闭详单;
};

}  // namespace payments
