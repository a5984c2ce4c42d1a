/*
 * Gives the ticket print its report query and two lookups, a variety's template and whether a
 * number exists, and writes nothing.
 */
#include "tickets/ticket_report.h"

#include "formulas/tables.h"
#include "platform/db/recordset.h"

namespace tickets {

db::Query ticket_query(const std::string& ticket_no) {
  return {"SELECT 收购数据表.*, 查询_扩展参数.* FROM 收购数据表 LEFT JOIN 查询_扩展参数 ON 收购数据表.检质证号 = "
          "查询_扩展参数.jzzh where 检质证号=?",
          {ticket_no}};
}

std::string ticket_template_of(db::Connection& db, const std::string& variety) {
  const std::optional<formulas::tables::Variety> found = formulas::tables::variety_by_name(db, variety);
  return found ? found->ticket_template : std::string();
}

bool ticket_exists(db::Connection& db, const std::string& ticket_no) {
  db::Recordset rs(db, "SELECT count(*) FROM 收购数据表 WHERE 检质证号 = ?", {ticket_no});
  // count(*) yields a row even when no ticket matches, so the count decides, not the presence of a
  // row.
  return rs.ok() && !rs.eof() && rs.field(1).as_integer() > 0;
}

}  // namespace tickets
