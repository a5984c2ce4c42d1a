// What the ticket print reads from the data file.
#pragma once

#include <string>

#include "platform/db/query.h"

namespace tickets {

// The report query of one ticket: the ticket row with the parameter columns
// of 查询_扩展参数 beside it (empty when the ticket has no parameter rows).
// The number is bound, never part of the text.
db::Query ticket_query(const std::string& ticket_no);

// 品种表.票据模板 of the variety; "" for a variety without a row.
std::string ticket_template_of(db::Connection& db, const std::string& variety);

// True when 收购数据表 has a row of that number (a failed read counts as
// none: there is then nothing to print either).
bool ticket_exists(db::Connection& db, const std::string& ticket_no);

}  // namespace tickets
