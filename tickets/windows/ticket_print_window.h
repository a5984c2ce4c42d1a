// "票据打印": one stored purchase ticket shown with its variety's template
// and printed.
//
// The openers (the tare save, the modification save) call
// print_purchase_ticket. The window is prepared while hidden and shown only
// when the ticket's pages are ready; it closes by itself once the print has
// finished.
#pragma once

#include <string>

#include "platform/report/print_viewer.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

class QResizeEvent;

namespace tickets {

class TicketPrintWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 856;
  static constexpr int kDesignHeight = 578;

  explicit TicketPrintWindow(shell::Station& station, QWidget* parent = nullptr);
  ~TicketPrintWindow() override;

  // Makes the pages of the ticket named by the station's print keys in the
  // station's ticket print report. False when the variety has no template,
  // its template is no plain file name of the folder 票据 or does not load,
  // or the ticket is not there: the message has been shown and the window
  // must not be shown.
  bool prepare();

  // 品种表.票据模板 of the ticket's variety, a file name in the folder 票据.
  std::string ticket_template_name;

  report::PrintViewer* 打印显示器1;
  ui::Button* 按钮_打印票据;
  ui::Button* 按钮_取消打印票据;
  report::EventControl* 报表事件1;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void read_unit_name();
  void read_template_name();
  void show_remark();
  void print_pages();

  report::Report& report_;
};

// Sets the print keys and prints the ticket through TicketPrintWindow, run
// modally over `parent` (the main window when null: a modal window that
// prints passes itself). The deduction summaries it shows are the station's
// (TicketPrintReport), which the opener sets. Returns once the window has closed,
// or at once when the variety has no usable template or the ticket is not
// there (after its message).
void print_purchase_ticket(shell::Station& station, const std::string& ticket_no, const std::string& variety,
                           QWidget* parent = nullptr);

}  // namespace tickets
