// A query with the values for its "?": what one part of the program hands to
// another that runs it on a connection of its own (the report engine runs a
// report's queries on the station's report connection).
#pragma once

#include <string>
#include <utility>

#include "platform/db/connection.h"

namespace db {

struct Query {
  Query() = default;
  Query(std::string sql_text, Params values = {}) : sql(std::move(sql_text)), params(std::move(values)) {}

  // One statement in the Jet dialect; "" is no query (nothing is read).
  std::string sql;
  // One value per "?", in order. Every value a user typed goes here, never
  // into the text.
  Params params;

  bool empty() const { return sql.empty(); }
  bool operator==(const Query& other) const { return sql == other.sql && params == other.params; }
  bool operator!=(const Query& other) const { return !(*this == other); }
};

}  // namespace db
