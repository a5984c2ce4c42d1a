// Views a data file derives from its own rows: stored queries whose columns
// depend on the data (a crosstab), which SQL cannot keep by itself.
//
// The program that owns the data file installs their definition once, at
// start, before it opens a connection; every connection of the process then
// keeps them in step: before a statement that names one of them it rebuilds
// them when the file's view generation (station_meta) or its schema changed
// since it last found them in step. Without an installed definition the
// views are whatever the file holds.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace db {

struct DerivedViews {
  // A statement that names one of these reads the views.
  std::vector<std::string> view_names;
  // A DELETE from one of these tables may remove the last row of a name the
  // views have a column for: it bumps the view generation.
  std::vector<std::string> counted_delete_tables;
  // SQL functions the views use, registered on every connection.
  std::function<bool(sqlite3* db)> register_functions;
  // Brings the views in step with the rows. Runs in a savepoint of its own,
  // so inside an open transaction a rollback takes the new views back with
  // the rows that caused them. `changed` tells whether they were replaced.
  std::function<bool(sqlite3* db, bool* changed, std::string* error)> rebuild;
};

// Process-wide; not owned, must outlive every connection. Null uninstalls.
void install_derived_views(const DerivedViews* views);
const DerivedViews* installed_derived_views();

}  // namespace db
