// Where a report's rows come from: a query (SQL with its bound values) gives
// an in-memory table. The program reads the data file through the station's
// read-only report connection (connection_source); tests may hand the engine
// rows of their own.
#pragma once

#include "platform/db/query.h"
#include "platform/report/table.h"
#include "platform/report/value.h"

#include <functional>
#include <memory>
#include <string>

namespace db {
class Connection;
}

namespace report {

class DataSource {
 public:
  virtual ~DataSource() = default;
  // Runs one query. False, with `out` empty, when it fails.
  virtual bool fetch(const db::Query& query, Table* out) = 0;

  // The same as a table the engine may share without copying it; null when
  // the query fails, with the reason in `error`. By default through fetch(),
  // with a reason of no detail.
  virtual std::shared_ptr<const Table> fetch_shared(const db::Query& query, std::string* error);
};

// Gives the connection a report reads: open, or null with the reason.
using ConnectionProvider = std::function<db::Connection*(std::string* why)>;

// Reads through a connection its owner keeps (the station's report
// connection), asked for at each query. Only a connection opened
// db::Connection::Access::ReadOnly is read: only queries run on it, and a
// statement that would change the data file, or ATTACH, is refused with its
// reason. The stored-query views are read as the file holds them: the
// program's own connection brings them in step before a run
// (Report::set_before_run). Each query's rows are read whole and its
// statement finished, so no report holds a lock on the file between reads.
std::shared_ptr<DataSource> connection_source(ConnectionProvider connection);

}  // namespace report
