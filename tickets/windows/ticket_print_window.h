// "票据打印": one stored purchase ticket shown with its variety's template
// and printed.
//
// The openers (the tare save, the modification save) call
// print_purchase_ticket with what the print shows. The window is prepared
// while hidden and shown only when the ticket's pages are ready; it closes
// by itself once the print has finished.
#pragma once

#include <string>

#include "formulas/ticket_computation.h"
#include "shell/windows/report_print_window.h"

class QResizeEvent;

namespace tickets {

// What a purchase ticket's print shows: the ticket by its number, its
// variety (whose 票据模板 is the template), and the deduction summaries of
// the computation that completed or changed it.
struct TicketPrintRequest {
  std::string ticket_no;
  std::string variety;
  formulas::DeductionSummaries summaries;
};

class TicketPrintWindow : public shell::ReportPrintWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 856;
  static constexpr int kDesignHeight = 578;

  // The requested ticket in the station's ticket print report. No print
  // when the variety has no template, its template is no plain file name of
  // the folder 票据 or does not load, or the ticket is not there.
  TicketPrintWindow(shell::Station& station, TicketPrintRequest request, QWidget* parent = nullptr);

  const TicketPrintRequest& request() const { return request_; }

  // 品种表.票据模板 of the ticket's variety, a file name in the folder 票据.
  std::string ticket_template_name;

 protected:
  std::string choose_template() override;
  report::Request print_request(const std::string& template_path) override;
  // The ticket is there (one that is not would print as a blank form).
  bool ready() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void show_remark();

  TicketPrintRequest request_;
};

// Prints the requested ticket through TicketPrintWindow, run modally over
// `parent` (the main window when null: a modal window that prints passes
// itself). Returns once the window has closed, or at once when the variety
// has no usable template or the ticket is not there (after its message).
void print_purchase_ticket(shell::Station& station, const TicketPrintRequest& request, QWidget* parent = nullptr);

}  // namespace tickets
