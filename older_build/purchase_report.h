// The older build's query of the daily and the summary purchase report: one
// fixed text, grouped by variety, grade and moisture, without 卸车费 and
// 粮食价款; the stored query is not probed for its columns.
#pragma once

#include <QDate>

#include <optional>
#include <string>

#include "payments/purchase_report.h"

namespace db {
class Connection;
}

namespace older_build {

// The tickets with their tare done, of the date (Daily) or of every day up
// to it (Summary), of one variety (bound) or all (nullopt). The connection
// is not used.
db::Query fixed_purchase_report_query(db::Connection& db, payments::PurchaseReportKind kind, const QDate& date,
                                      const std::optional<std::string>& variety);

}  // namespace older_build
