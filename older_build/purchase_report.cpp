/*
 * Assembles the report's SQL in order, with a placeholder and its bound parameter only when a
 * variety is given.
 */
#include "older_build/purchase_report.h"

#include "platform/text/text.h"

namespace older_build {

db::Query fixed_purchase_report_query(db::Connection&, payments::PurchaseReportKind kind, const QDate& date,
                                      const std::optional<std::string>& variety) {
  std::string sql =
      "SELECT count(*) as zs,a.品名, a.等级, a.水分, Sum(a.掺杂扣量) AS 掺杂扣量, Sum(a.净重) AS 净重,"
      "Sum(a.水分扣量) AS 水分扣量,Sum(a.扣后净重) AS 扣后净重, Sum(a.金额) AS 金额 FROM 查询_收购数据 AS a";
  sql += " where ";
  if (variety) sql += "a.品名=? and ";
  sql += "datediff('d',a.日期,#" + text::format_sql_date(date) + "#)";
  // The difference runs from ticket to report date: a ticket of the 3rd gives 2 on the 5th, so
  // only the summary takes it.
  sql += kind == payments::PurchaseReportKind::Daily ? "=0" : ">=0";
  sql += " and 皮检完成=TRUE  GROUP BY a.品名, a.等级, a.水分; ";
  db::Query q(sql);
  if (variety) q.params.push_back(*variety);
  return q;
}

}  // namespace older_build
