/*
 * Shows one ticket's items in a four-column grid, as two name and value pairs side by side. The
 * ticket query window keeps one such window and calls show_ticket again for each ticket opened.
 */
#include "payments/windows/ticket_detail_window.h"

#include "payments/ticket_query.h"
#include "shell/windows/station.h"

namespace payments {

TicketDetailWindow::TicketDetailWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent) {
  setObjectName("TicketDetailWindow");
  setWindowTitle("票据详单");
  set_design_size(kDesignWidth, kDesignHeight);
  place_controls({
      {超级列表框1, "超级列表框1", "", 4, 4, kDesignWidth - 8, 470},
      {按钮_关闭详单, "按钮_关闭详单", "关闭", 262, 484, 100, 32},
  });
  超级列表框1->set_columns({{"项目", 100}, {"值", 175}, {"项目", 100}, {"值", 210}});
  connect(按钮_关闭详单, &QPushButton::clicked, this, [this] { close(); });
}

void TicketDetailWindow::show_ticket(const std::string& ticket_no) {
  // The window may still show an earlier ticket, whose rows would otherwise stay above the new
  // ones.
  超级列表框1->remove_all_rows();
  for (const DetailRow& row : ticket_detail_rows(station().database, ticket_no))
    超级列表框1->add_row({row.begin(), row.end()});
}

}  // namespace payments
