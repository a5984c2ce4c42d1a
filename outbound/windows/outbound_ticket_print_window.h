// "出库单打印预览": one outbound ticket shown with the station's outbound
// template and printed.
//
// The openers (the second weighing, the modification of a complete ticket)
// call print_outbound_ticket with the ticket's number. The window is
// prepared while hidden and shown only when the ticket's pages are ready; it
// closes by itself once the print has finished.
#pragma once

#include <string>

#include "shell/windows/report_print_window.h"

namespace outbound {

// What an outbound ticket's print shows: the ticket by its number.
struct OutboundPrintRequest {
  std::string ticket_no;
};

class OutboundTicketPrintWindow : public shell::ReportPrintWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 992;
  static constexpr int kHeight = 647;

  // The requested ticket in the outbound print report. No print when no
  // template is chosen (or the choice is no outbound template of the folder
  // 票据) or it does not load.
  OutboundTicketPrintWindow(shell::Station& station, OutboundPrintRequest request, QWidget* parent = nullptr);

  const OutboundPrintRequest& request() const { return request_; }

  // The chosen template's file name in the folder 票据, read as the print
  // starts.
  std::string outbound_template_name;

 protected:
  std::string choose_template() override;
  report::Request print_request(const std::string& template_path) override;

 private:
  OutboundPrintRequest request_;
};

// Prints the requested ticket through OutboundTicketPrintWindow, run
// modally over `parent`. Returns once the window has closed, or at once when
// no usable template is chosen (after its message).
void print_outbound_ticket(shell::Station& station, const OutboundPrintRequest& request, QWidget* parent);

}  // namespace outbound
