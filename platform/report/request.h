// One report to make: the one way the program asks the engine for a report
// or a print. A request names the template, the queries the report reads
// (SQL with its values bound, never typed text inside the SQL) and what it
// shows besides; Report::apply takes it. The queries run on the connection
// the report's data source reads (the station's read-only report
// connection), so a template's own query can only read, never change the
// data file or attach another.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/query.h"

namespace report {

// How the request's template is read.
enum class TemplateRead {
  // Read anew: everything set at run time (fields, columns, totals) goes.
  Always,
  // Not read again while the report holds that file as it is on disk now
  // (same path, time and size): a ticket printed after every save. What the
  // request sets is set all the same.
  WhenChanged,
};

struct Request {
  // The template file; "" keeps the template the report holds, with what
  // was set at run time.
  std::string template_path;
  TemplateRead read = TemplateRead::Always;

  // The detail grid's rows. Unset: the query the report holds (the
  // template's own one after a read). An empty query: no rows.
  std::optional<db::Query> detail;
  // The report's own one-row record set (report-level data). Unset: the
  // template's.
  std::optional<db::Query> record;
  // A sub-report's detail rows, by the name of its sub-report control (a
  // name the template lacks is passed over). A sub-report reads through its
  // report's data source.
  std::vector<std::pair<std::string, db::Query>> subreports;

  // Parameter values by name; a name the template lacks does nothing.
  std::vector<std::pair<std::string, std::string>> parameters;
  // Texts of static and memo boxes by name; a name the template lacks does
  // nothing.
  std::vector<std::pair<std::string, std::string>> texts;
  // What the print is called (the print service's job); "" leaves it.
  std::string document_name;
};

}  // namespace report
