// What the ticket query and the purchase reports keep for the run on the
// Station: their report objects, connection strings and the last query.
#pragma once

#include <string>

#include "platform/report/report.h"

namespace shell {
class Station;
}

namespace payments {

struct QueryGroup {
  explicit QueryGroup(shell::Station& station);

  // The ticket query's report (also the column totals dialog's).
  report::Report ticket_query_report;
  std::string ticket_query_connection;
  std::string ticket_query_sql;  // the last filtered query

  report::Report purchase_report;
  std::string purchase_report_connection;
};

// The station's query group.
QueryGroup& query_group(shell::Station& station);

}  // namespace payments
