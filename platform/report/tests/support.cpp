/*
 * Serves report rows from memory and reads printed PDFs back as text. MemorySource finds rows by
 * the exact SQL, while Files keeps templates and output in one temporary folder. The PDF helpers
 * pass through run(), which starts pdftotext or pdfinfo, so both tools must be installed. Failures
 * of files and tools are recorded as test failures and the helper still returns, so the calling
 * test goes on to its own checks.
 */
#include "platform/report/tests/support.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace report_test {

Table table(std::vector<std::string> columns, std::vector<std::vector<Value>> rows) {
  return Table(std::move(columns), rows);
}

bool MemorySource::fetch(const db::Query& query, Table* out) {
  // Recorded before the lookup, so failed fetches are counted too.
  calls.push_back(query);
  const auto it = tables_.find(query.sql);
  if (it == tables_.end()) {
    *out = Table();
    return false;
  }
  *out = it->second;
  return true;
}

std::string Files::path(const std::string& name) const {
  return (dir_.path() + "/" + QString::fromStdString(name)).toStdString();
}

std::string Files::write(const std::string& name, const std::string& content) const {
  const std::string p = path(name);
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) {
    ADD_FAILURE() << "cannot write " << p;
    return p;
  }
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
  return p;
}

std::string Files::read(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    ADD_FAILURE() << "cannot read " << path;
    return out;
  }
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  std::fclose(f);
  return out;
}

namespace {

std::string run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  // A false wait covers both a program that did not start and one still running after 60 seconds.
  // The exit code means something only after a normal exit, so that is checked first.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return p.readAllStandardOutput().toStdString();
}

}  // namespace

std::string pdf_text(const std::string& pdf, int page) {
  QStringList args{"-layout", "-enc", "UTF-8"};
  // Page 3 gives "-f 3 -l 3"; page 0 adds nothing and so takes the whole document.
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  args << QString::fromStdString(pdf) << "-";
  return run("pdftotext", args);
}

std::vector<std::string> pdf_lines(const std::string& pdf, int page) {
  std::vector<std::string> out;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  for (QString line : QString::fromStdString(pdf_text(pdf, page)).split('\n')) {
    // "  J1    15 " becomes "J1 15", so tests need not know the column spacing of the layout.
    line = line.trimmed().replace(blanks, " ");
    if (!line.isEmpty()) out.push_back(line.toStdString());
  }
  return out;
}

int pdf_page_count(const std::string& pdf) {
  const QString info = QString::fromStdString(run("pdfinfo", {QString::fromStdString(pdf)}));
  static const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
  const auto m = re.match(info);
  // Also -1 when pdfinfo failed, since its output is then empty.
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

std::pair<double, double> pdf_page_size(const std::string& pdf) {
  const QString info = QString::fromStdString(run("pdfinfo", {QString::fromStdString(pdf)}));
  static const QRegularExpression re(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
  const auto m = re.match(info);
  return m.hasMatch() ? std::make_pair(m.captured(1).toDouble(), m.captured(2).toDouble()) : std::make_pair(0.0, 0.0);
}

int find_line(const std::vector<std::string>& lines, const std::string& text, int from) {
  // A negative start counts as 0, and one past the end finds nothing.
  for (int i = std::max(0, from); i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
  return -1;
}

}  // namespace report_test
