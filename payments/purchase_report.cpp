/*
 * Composes the SQL text of the grouped report over 查询_收购数据 and the heading texts beside it. The
 * builder first probes the connection for each optional column, then appends the date condition
 * and the grouping. It runs nothing but the probes; the caller gets a query with its parameters.
 */
#include "payments/purchase_report.h"

#include <QDateTime>

#include "platform/db/connection.h"
#include "platform/text/text.h"

namespace payments {

bool purchase_query_has_column(db::Connection& db, const std::string& column) {
  const int handle = db.query("select top 1 " + column + " from 查询_收购数据");
  // A handle of 0 is read as the column being absent, and there is then no recordset to close.
  if (handle == 0) return false;
  db.close_recordset(handle);
  return true;
}

db::Query purchase_report_query(db::Connection& db, PurchaseReportKind kind, const QDate& date,
                                const std::optional<std::string>& variety) {
  std::string select = "SELECT count(*) as zs,a.品名 ";
  std::string group = " GROUP BY a.品名";
  // A plain column must stand in both the select list and GROUP BY, so both grow together.
  if (purchase_query_has_column(db, "等级")) {
    select += ",a.等级";
    group += ",a.等级";
  }
  if (purchase_query_has_column(db, "水分")) {
    select += ",a.水分";
    group += ",a.水分";
  }
  if (purchase_query_has_column(db, "卸车费")) select += ",Sum(a.卸车费) as 卸车费";
  select +=
      ",Sum(a.掺杂扣量) AS 掺杂扣量, Sum(a.净重) AS 净重,Sum(a.水分扣量) AS 水分扣量,Sum(a.扣后净重) AS 扣后净重, "
      "Sum(a.金额) AS 金额 ,Sum(a.粮食价款) as 粮食价款  FROM 查询_收购数据 AS a";
  const std::string d = text::format_sql_date(date);
  std::string condition;
  if (kind == PurchaseReportKind::Daily) {
    condition = variety ? " where a.品名=? and datediff('d',a.日期,#" + d + "#)=0 and 皮检完成=TRUE"
                        : " where datediff('d',a.日期,#" + d + "#)=0 and 皮检完成=TRUE ";
  } else {
    // For a report date of 5 March, a ticket of 4 March gives 1 and counts, one of 6 March gives
    // -1.
    condition = variety ? " where a.品名=? and datediff('d',a.日期,#" + d + "#)>=0 and 皮检完成=TRUE "
                        : " where datediff('d',a.日期,#" + d + "#)>=0 and 皮检完成=TRUE";
  }
  db::Query q(select + condition + group);
  // Only the texts with a variety hold a placeholder.
  if (variety) q.params.push_back(*variety);
  return q;
}

std::string purchase_report_title(PurchaseReportKind kind) {
  return kind == PurchaseReportKind::Daily ? "Quillane日报表" : "Quillane汇总报表";
}

std::string purchase_report_date_line(PurchaseReportKind kind, const QDate& date) {
  const std::string text = text::format_date_text(QDateTime(date, QTime(0, 0)));
  return kind == PurchaseReportKind::Daily ? text : "汇总至" + text;
}

}  // namespace payments
