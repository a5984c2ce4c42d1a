// "出库单打印预览": one outbound ticket shown with the station's outbound
// template and printed.
//
// The openers (the second weighing, the modification of a complete ticket)
// call print_outbound_ticket. The window is prepared while hidden and shown
// only when the ticket's pages are ready; it closes by itself once the
// print has finished.
#pragma once

#include <string>

#include "platform/report/print_viewer.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace outbound {

class OutboundTicketPrintWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 992;
  static constexpr int kHeight = 647;

  explicit OutboundTicketPrintWindow(shell::Station& station, QWidget* parent = nullptr);
  ~OutboundTicketPrintWindow() override;

  // Makes the pages of the ticket print_outbound_no names in the outbound
  // print report. False when no template is chosen (or the choice is no
  // outbound template of the folder 票据) or it does not load: the message
  // has been shown and the window must not be shown.
  bool prepare();

  // The chosen template's file name in the folder 票据, read by prepare().
  std::string outbound_template_name;

  report::PrintViewer* 打印显示器1;
  ui::Button* 按钮_打印票据;
  ui::Button* 按钮_取消打印票据;
  report::EventControl* 报表事件1;

 private:
  void print_pages();

  report::Report& report_;
};

// Sets print_outbound_no and prints the ticket through
// OutboundTicketPrintWindow, run modally over `parent`. Returns once the
// window has closed, or at once when no usable template is chosen (after its
// message).
void print_outbound_ticket(shell::Station& station, const std::string& ticket_no, QWidget* parent);

}  // namespace outbound
