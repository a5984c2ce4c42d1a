// What the purchase ticket windows keep on the Station for the whole run:
// the ticket print's report object with the template it holds, and the
// identity-card reader.
#pragma once

#include <string>

#include "platform/idcard/reader.h"
#include "platform/report/report.h"

namespace shell {
class Station;
}

namespace tickets {

// The ticket print's report object, made once for the run.
struct TicketPrintReport {
  explicit TicketPrintReport(shell::Station& station);

  report::Report report;

  // Loads the ticket template into the report, reading the file
  // again only when it is another file or it changed since it was read: a
  // ticket printed after every tare save should not parse its template
  // each time. The print sets everything else of the report anew each time.
  bool load_ticket_template(const std::string& path);

  // The ticket the opener asks the print window to print, and its weight,
  // price and money deduction items (each item name + ":" + value + ";"),
  // until the print takes them as its request.
  std::string print_ticket_no;
  std::string print_ticket_variety;
  std::string weight_deduction_summary;
  std::string price_deduction_summary;
  std::string money_deduction_summary;

 private:
  // The template file the report holds: its path, time and size.
  std::string loaded_path_;
  long long loaded_time_ms_ = 0;
  long long loaded_size_ = -1;
};

// The station's ticket print report.
TicketPrintReport& ticket_print_report(shell::Station& station);

// The station's identity-card reader: its library is loaded at the first
// card read and kept for the run (a failed load is tried again at the next
// read).
idcard::Reader& card_reader(shell::Station& station);

}  // namespace tickets
