/*
 * Lets a source that implements only fetch() serve shared tables, each call filling a new one.
 */
#include "platform/report/data_source.h"

namespace report {

std::shared_ptr<const Table> DataSource::fetch_shared(const db::Query& query, std::string* error) {
  auto table = std::make_shared<Table>();
  if (fetch(query, table.get())) return table;
  if (error) *error = "查询没有结果";
  return nullptr;
}

}  // namespace report
