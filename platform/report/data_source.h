// Where a report's rows come from: a connection string and an SQL text give
// an in-memory table. The program reads the data file through the data layer
// (data_file_source); tests may hand the engine rows of their own.
#pragma once

#include "platform/report/table.h"
#include "platform/report/value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The parts of a connection string the engine uses:
// "ODBC;DBQ=<folder>\sgdat.dat;Driver={Microsoft Access Driver (*.mdb)};Pwd=<password>".
// Keys match without case; a value may be enclosed in braces (then it may
// hold ";"); "\" in the file path reads as "/".
struct ConnectionInfo {
  bool valid = false;  // a DBQ was given
  std::string path;
  std::string password;
};
ConnectionInfo parse_connection_string(std::string_view connection);

class DataSource {
 public:
  virtual ~DataSource() = default;
  // Runs one query over the data the connection string names. False, with
  // `out` empty, when the connection or the query fails.
  virtual bool fetch(const std::string& connection, const std::string& sql, Table* out) = 0;

  // The same as a table the engine may share without copying it; null when
  // the connection or the query fails, with the reason in `error`. By
  // default through fetch(), with a reason of no detail.
  virtual std::shared_ptr<const Table> fetch_shared(const std::string& connection, const std::string& sql,
                                                    std::string* error);
};

// Reads the data file through the data layer: each fetch opens its own
// read-only connection (password checked), reads every row and closes the
// connection again, so no report ever holds the file open. Only queries run:
// a statement that would change the data file, or ATTACH, is refused with
// its reason (db::Connection::Access::ReadOnly). The stored-query views are
// read as the file holds them: the program's own connection brings them in
// step before a run (Report::set_before_run).
std::shared_ptr<DataSource> data_file_source();

}  // namespace report
