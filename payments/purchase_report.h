// The daily and the summary purchase report: their query over 查询_收购数据,
// titles and date lines.
//
// The newer build probes the stored query for its optional columns (等级,
// 水分, 卸车费) and leaves out those it lacks; the older build has one fixed
// text. The window builds the query only through the PurchaseReportQuery
// seam, whose default is the newer build's.
#pragma once

#include <QDate>

#include <functional>
#include <optional>
#include <string>

#include "platform/db/query.h"

namespace db {
class Connection;
}

namespace payments {

enum class PurchaseReportKind { Daily, Summary };

// "select top 1 " + column + " from 查询_收购数据" runs on the data connection
// (its recordset closed at once). Column names passed are fixed texts.
bool purchase_query_has_column(db::Connection& db, const std::string& column);

// The newer build's report query: the tickets with their tare done, of the
// date (Daily) or of every day up to it (Summary), of one variety or all
// (nullopt), counted and summed per variety (with grade and moisture when
// the stored query has them). The variety is bound.
db::Query purchase_report_query(db::Connection& db, PurchaseReportKind kind, const QDate& date,
                                const std::optional<std::string>& variety);

// The variation point of the report query (the older build sets its own).
struct PurchaseReportQuery {
  std::function<db::Query(db::Connection& db, PurchaseReportKind kind, const QDate& date,
                          const std::optional<std::string>& variety)>
      build = purchase_report_query;
};

// "Quillane日报表" / "Quillane汇总报表" (staticbox1).
std::string purchase_report_title(PurchaseReportKind kind);
// The date text of the report date, after "汇总至" for the summary (staticbox2).
std::string purchase_report_date_line(PurchaseReportKind kind, const QDate& date);

}  // namespace payments
