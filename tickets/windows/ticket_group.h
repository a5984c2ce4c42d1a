// What the purchase ticket windows keep for the run on the Station: the
// ticket print's report object, the keys of the ticket to print and the
// deduction summaries the print shows; and the identity-card reader.
#pragma once

#include <string>

#include "platform/idcard/reader.h"
#include "platform/report/report.h"

namespace shell {
class Station;
}

namespace tickets {

struct TicketGroup {
  explicit TicketGroup(shell::Station& station);

  report::Report ticket_print_report;

  // Loads the ticket template into ticket_print_report, reading the file
  // again only when it is another file or it changed since it was read: a
  // ticket printed after every tare save should not parse its template
  // each time. The print sets everything else of the report anew each time.
  bool load_ticket_template(const std::string& path);

  // The keys of the ticket to print.
  std::string print_ticket_no;
  std::string print_ticket_variety;

  // The weight, price and money deduction items of the ticket to print, each
  // item as name + ":" + value + ";".
  std::string weight_deduction_summary;
  std::string price_deduction_summary;
  std::string money_deduction_summary;

 private:
  // The template file ticket_print_report holds: its path, time and size.
  std::string loaded_path_;
  long long loaded_time_ms_ = 0;
  long long loaded_size_ = -1;
};

// The station's ticket group.
TicketGroup& ticket_group(shell::Station& station);

// The identity-card reader: its library is loaded at the first card read and
// kept for the run (a failed load is tried again at the next read).
struct CardReaderGroup {
  idcard::Reader reader;
};

// The station's card reader.
idcard::Reader& card_reader(shell::Station& station);

}  // namespace tickets
