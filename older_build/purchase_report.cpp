/*
 * Assembles the SQL text of the grouped purchase totals from the report kind, date and optional
 * variety, without running it.
 */
#include "older_build/purchase_report.h"

#include "payments/ticket_query.h"
#include "platform/text/text.h"

namespace older_build {

std::string fixed_purchase_report_sql(db::Connection&, payments::PurchaseReportKind kind, const QDate& date,
                                      const std::optional<std::string>& variety) {
  std::string sql =
      "SELECT count(*) as zs,a.品名, a.等级, a.水分, Sum(a.掺杂扣量) AS 掺杂扣量, Sum(a.净重) AS 净重,"
      "Sum(a.水分扣量) AS 水分扣量,Sum(a.扣后净重) AS 扣后净重, Sum(a.金额) AS 金额 FROM 查询_收购数据 AS a";
  sql += " where ";
  if (variety) sql += "a.品名=" + payments::quoted_literal(*variety) + " and ";
  // Counts days from ticket to report date: for a report of the 5th, a ticket of the 3rd gives 2,
  // passing only >=0; one of the 6th gives -1, passing neither.
  sql += "datediff('d',a.日期,#" + text::format_sql_date(date) + "#)";
  sql += kind == payments::PurchaseReportKind::Daily ? "=0" : ">=0";
  sql += " and 皮检完成=TRUE  GROUP BY a.品名, a.等级, a.水分; ";
  return sql;
}

}  // namespace older_build
