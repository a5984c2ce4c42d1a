// What the ticket query and the purchase reports keep for the run on the
// Station: their report objects and the ticket query's last filter.
#pragma once

#include "platform/report/report.h"

namespace shell {
class Station;
}

namespace payments {

struct QueryGroup {
  explicit QueryGroup(shell::Station& station);

  // The ticket query's report (also the column totals dialog's).
  report::Report ticket_query_report;
  db::Query ticket_query_sql;  // the last filtered query: its text and values

  report::Report purchase_report;
};

// The station's query group.
QueryGroup& query_group(shell::Station& station);

}  // namespace payments
