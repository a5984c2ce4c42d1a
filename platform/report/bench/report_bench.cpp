// A long report: 10,000 ticket rows with a page header, page numbers, a
// grouped subtotal and a grand total, laid out and written as a PDF.
#include "platform/db/connection.h"
#include "platform/db/setup.h"
#include "platform/report/data_source.h"
#include "platform/report/display_viewer.h"
#include "platform/report/detail/document.h"
#include "platform/report/report.h"
#include "shell/datafile.h"
#include "testing/bench_main.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const kTemplate = R"({"format": "station-report/1",
  "page": {"size": "A4", "margins": {"left": 1.2, "top": 1.2, "right": 1.2, "bottom": 1.2}},
  "font": {"name": "宋体", "size": 9},
  "parameters": [{"name": "单位名称", "value": "东风粮库"}],
  "report_header": {"height": 1.2, "controls": [
    {"type": "memo", "text": "[#单位名称#]收购明细", "width": 18.6, "height": 1, "align": "center", "font": {"size": 15, "bold": true}}]},
  "page_header": {"height": 0.6, "controls": [
    {"type": "static", "text": "收购票据清单", "width": 9, "height": 0.5},
    {"type": "memo", "text": "第[#页码#]页/共[#页数#]页", "left": 12, "width": 6.6, "height": 0.5, "align": "right"}]},
  "detail": {"query": "select * from 查询_收购数据", "row_height": 0.5,
    "fields": [{"name": "日期", "format": "%d-%02d-%02d"}],
    "columns": [
      {"name": "检质证号", "width": 2.6}, {"name": "日期", "width": 2.2}, {"name": "品名", "width": 1.6},
      {"name": "姓名", "width": 1.8}, {"name": "车牌号", "width": 2.2},
      {"name": "毛重", "width": 1.7, "align": "right", "format": "0"}, {"name": "皮重", "width": 1.7, "align": "right", "format": "0"},
      {"name": "净重", "width": 1.8, "align": "right", "format": "0"},
      {"name": "金额", "width": 3.0, "align": "right", "format": "#,##0.00"}],
    "groups": [{"name": "品种", "by": "品名", "footer": {"height": 0.6, "controls": [
      {"type": "memo", "text": "[#品名#]小计", "width": 4, "height": 0.5},
      {"type": "summary", "column": "净重", "align_column": "净重", "format": "0"},
      {"type": "summary", "column": "金额", "align_column": "金额", "format": "#,##0.00"}]}}]},
  "report_footer": {"height": 0.7, "controls": [
    {"type": "static", "text": "总计", "width": 3, "height": 0.6},
    {"type": "summary", "column": "金额", "align_column": "金额", "format": "#,##0.00"}]}})";

// Rows depend only on their index, so runs are comparable. The variety comes from i * 4 / n, which
// puts the rows in four unbroken blocks: with n = 10000, rows 0 to 2499 are the first variety and
// 2500 starts the second. The grouped report thus gets four long groups without sorting.
std::vector<std::vector<report::Value>> row_values(int n) {
  std::vector<std::vector<report::Value>> t;
  static const char* const varieties[] = {"大豆", "玉米", "小麦", "水稻"};
  static const char* const names[] = {"张三", "李四", "王五", "赵六", "孙七"};
  for (int i = 0; i < n; ++i) {
    // Gross stays within 15000 to 23999 and tare within 5000 to 6999, so the net weight is
    // positive. Row 1000 has gross 16000 and tare 6000, hence net 10000 and an amount of 23100.
    const double gross = 15000 + (i * 37) % 9000, tare = 5000 + (i * 13) % 2000;
    // Cells are found by position later: their order must be that of the titles in rows() and of
    // the INSERT in BM_DataFilePdf10000Rows. Adding 100000 keeps the numbers equally long, so
    // sorting them as text gives the row order. The date moves on a day after 400 rows, so 10,000
    // rows span 25 days.
    t.push_back({report::Value::text("2024030" + std::to_string(100000 + i)),
                      report::Value::datetime(QDateTime(QDate(2024, 3, 1).addDays(i / 400), QTime(8, 0))),
                      report::Value::text(varieties[i * 4 / n]), report::Value::text(names[i % 5]),
                      report::Value::text("吉A" + std::to_string(10000 + i % 9000)), report::Value::number(gross),
                      report::Value::number(tare), report::Value::number(gross - tare),
                      report::Value::number((gross - tare) * 2.31)});
  }
  return t;
}

report::Table rows(int n) {
  return report::Table({"检质证号", "日期", "品名", "姓名", "车牌号", "毛重", "皮重", "净重", "金额"}, row_values(n));
}

// Rows held in memory, handed to the engine without a copy: what is timed
// is the engine's own work.
class Fixed : public report::DataSource {
 public:
  explicit Fixed(report::Table t) : t_(std::make_shared<report::Table>(std::move(t))) {}
  // The interface wants a table of the caller's own here, so this path does copy; fetch_shared()
  // is the one that hands out the held table.
  bool fetch(const db::Query&, report::Table* out) override {
    *out = *t_;
    return true;
  }
  // The query is ignored: whatever SQL the template carries, the same table comes back and no
  // database is touched.
  std::shared_ptr<const report::Table> fetch_shared(const db::Query&, std::string*) override {
    return t_;
  }

 private:
  std::shared_ptr<const report::Table> t_;
};

// This is the process's high-water mark, which never falls, so memory used by benchmarks run
// earlier counts too.
double peak_resident_mb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux gives kilobytes
}

void load(report::Report& r) {
  if (!r.load_from_text(kTemplate)) std::abort();
}

// A run that did its work: every query ran and the report holds `rows`
// records; else the benchmark ends with what went wrong.
void check_rows(benchmark::State& state, const report::Report& r, int rows) {
  // The query error is looked at first because it names the cause, where a wrong count would show
  // only the symptom.
  if (!r.query_error().empty()) {
    state.SkipWithError(("the query failed: " + r.query_error()).c_str());
  } else if (r.record_count() != rows) {
    state.SkipWithError(("the report holds " + std::to_string(r.record_count()) + " records, not " +
                         std::to_string(rows)).c_str());
  }
}

void BM_LayOut10000Rows(benchmark::State& state) {
  report::Report r;
  load(r);
  // The rows are built before the loop, so making them is not timed.
  r.set_data_source(std::make_shared<Fixed>(rows(10000)));
  for (auto _ : state) {
    report::Document doc = r.make_document();
    benchmark::DoNotOptimize(doc.pages.size());
    state.counters["pages"] = static_cast<double>(doc.pages.size());
  }
  check_rows(state, r, 10000);
}
BENCHMARK(BM_LayOut10000Rows)->Unit(benchmark::kMillisecond);

void BM_Pdf10000Rows(benchmark::State& state) {
  // Leaving the function removes the folder and the PDF in it.
  QTemporaryDir dir;
  report::Report r;
  load(r);
  r.set_data_source(std::make_shared<Fixed>(rows(10000)));
  const std::string pdf = (dir.path() + "/long.pdf").toStdString();
  for (auto _ : state) {
    if (!r.export_pdf(pdf)) state.SkipWithError("PDF not written");
  }
  check_rows(state, r, 10000);
  // The copy has to happen while the temporary folder still exists. QFile::copy does not
  // overwrite, so a file already at that path stays as it is.
  if (const char* keep = std::getenv("REPORT_BENCH_KEEP_PDF")) QFile::copy(QString::fromStdString(pdf), keep);
}
BENCHMARK(BM_Pdf10000Rows)->Unit(benchmark::kMillisecond);

// 50,000 rows with page numbers and the page count: pages are painted as
// they are laid out. Run alone for the peak resident size to be its own:
//   report_bench --benchmark_filter=BM_Pdf50000Rows
void BM_Pdf50000Rows(benchmark::State& state) {
  QTemporaryDir dir;
  report::Report r;
  load(r);
  r.set_data_source(std::make_shared<Fixed>(rows(50000)));
  const std::string pdf = (dir.path() + "/long.pdf").toStdString();
  // Read once the rows exist, so the later peak can be set against it. Equal figures mean the
  // export stayed within memory already reached while building the rows.
  const double before = peak_resident_mb();
  for (auto _ : state) {
    if (!r.export_pdf(pdf)) state.SkipWithError("PDF not written");
  }
  state.counters["rows_mb_before"] = before;
  state.counters["peak_rss_mb"] = peak_resident_mb();
  state.counters["pdf_mb"] = static_cast<double>(QFileInfo(QString::fromStdString(pdf)).size()) / (1024.0 * 1024.0);
  check_rows(state, r, 50000);
}
// One iteration is fixed because a high-water mark gains nothing from repeats.
BENCHMARK(BM_Pdf50000Rows)->Unit(benchmark::kMillisecond)->Iterations(1);

// The ticket query's way: the rows into the display viewer's grid.
void BM_Display10000Rows(benchmark::State& state) {
  report::Report r;
  load(r);
  r.set_data_source(std::make_shared<Fixed>(rows(10000)));
  // Declared after the report it points to, the viewer is destroyed before it.
  report::DisplayViewer viewer;
  viewer.resize(900, 600);
  viewer.attach(&r);
  for (auto _ : state) {
    viewer.refresh();
    benchmark::DoNotOptimize(viewer.row_count());
  }
  // The records and the groups' footers under them.
  if (viewer.row_count() < 10000) state.SkipWithError("the viewer does not show the rows");
  check_rows(state, r, 10000);
}
BENCHMARK(BM_Display10000Rows)->Unit(benchmark::kMillisecond);

// The whole way a station goes: its data file through the data layer, the
// stored query view, layout and PDF.
void BM_DataFilePdf10000Rows(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  db::NewDataFile spec;
  spec.unit_name = "东风粮库";
  spec.operator_name = "张三";
  spec.operator_password = "1";
  std::string error;
  if (!db::create_data_file(folder + "/sgdat.dat", spec, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    db::Connection db;
    // One transaction holds all the inserts, so there is a single commit instead of one per row.
    // The block ends the writing connection's life before the reader opens the file.
    if (!db.open(folder + "/sgdat.dat", "kqm3857") || !db.begin_transaction()) std::abort();
    for (const auto& row : row_values(10000)) {
      const bool inserted = db.execute("INSERT INTO 收购数据表 (检质证号, 日期, 品名, 姓名, 车牌号, 毛重, 皮重, 净重, 金额, 皮检完成) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                 {row[0].as_text(), row[1].as_datetime(), row[2].as_text(), row[3].as_text(), row[4].as_text(),
                  row[5].as_number(), row[6].as_number(), row[7].as_number(), row[8].as_number()});
      if (!inserted) std::abort();
    }
    if (!db.commit()) std::abort();
  }
  // The station's report connection: the file opened read-only, kept.
  db::Connection reader;
  // Read-only access is required: connection_source refuses a connection that may write, and the
  // query would fail.
  if (!reader.open(folder + "/sgdat.dat", "kqm3857", db::Connection::Access::ReadOnly)) {
    state.SkipWithError(reader.last_error().c_str());
    return;
  }
  report::Report r;
  load(r);
  // The lambda refers to the local reader and is called at each query, so the reader must outlive
  // the report; its earlier declaration sees to that.
  r.set_data_source(report::connection_source([&](std::string*) { return &reader; }));
  report::Request request;
  // SQL promises no row order without "order by". Sorting by 品名 first keeps each group's records
  // together, as the in-memory rows already are.
  request.detail = db::Query("select * from 查询_收购数据 order by 品名, 检质证号");
  r.apply(request);
  const std::string pdf = folder + "/long.pdf";
  for (auto _ : state) {
    if (!r.export_pdf(pdf)) state.SkipWithError("PDF not written");
  }
  check_rows(state, r, 10000);
}
BENCHMARK(BM_DataFilePdf10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

// Qt's fonts and widgets need an application object to exist first, which the stock BENCHMARK_MAIN
// does not create.
int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
