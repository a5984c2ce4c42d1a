// Helpers of the report engine tests: rows held in memory, templates written
// to a temporary folder, and the text of a printed PDF read back.
#pragma once

#include "platform/report/data_source.h"
#include "platform/report/report.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace report_test {

using report::Table;
using report::Value;

inline Value T(const std::string& s) { return Value::text(s); }
inline Value N(double v) { return Value::number(v); }
inline Value I(long long v) { return Value::integer(v); }
inline Value B(bool v) { return Value::boolean(v); }
inline Value D(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  return Value::datetime(QDateTime(QDate(y, m, d), QTime(hh, mm, ss)));
}

Table table(std::vector<std::string> columns, std::vector<std::vector<Value>> rows);

// Answers the queries it was given (by their text); any other SQL fails.
// Remembers every fetch it was asked for.
class MemorySource : public report::DataSource {
 public:
  void add(const std::string& sql, Table rows) { tables_[sql] = std::move(rows); }
  bool fetch(const db::Query& query, Table* out) override;

  std::vector<db::Query> calls;

 private:
  std::map<std::string, Table> tables_;
};

// A request that only gives the report its detail rows.
inline report::Request rows_of(const std::string& sql, db::Params params = {}) {
  report::Request request;
  request.detail = db::Query(sql, std::move(params));
  return request;
}

// A temporary folder for templates and PDF files.
class Files {
 public:
  std::string path(const std::string& name) const;
  std::string write(const std::string& name, const std::string& content) const;
  static std::string read(const std::string& path);

 private:
  QTemporaryDir dir_;
};

// The text of a PDF as `pdftotext -layout` gives it (all pages, or one).
std::string pdf_text(const std::string& pdf, int page = 0);
// Its lines with the blanks at both ends trimmed and runs of blanks made one;
// empty lines dropped.
std::vector<std::string> pdf_lines(const std::string& pdf, int page = 0);
int pdf_page_count(const std::string& pdf);
// "Page size:" of pdfinfo, in points.
std::pair<double, double> pdf_page_size(const std::string& pdf);

// The index of the first line containing `text`, from `from` on; -1 if none.
int find_line(const std::vector<std::string>& lines, const std::string& text, int from = 0);

}  // namespace report_test
