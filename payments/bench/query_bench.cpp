// The ticket query, the daily report and the column totals on a file of
// 1,001,000 tickets (1,000 a day, three parameters each; the report day has
// 2,000 of three varieties), and the column totals over 100,000 rows held
// in memory.
//
// The file is built once and kept in the build folder (STATION_BENCH_DIR);
// later runs reuse it. "所有票据" gives the peak resident size of the
// process while it runs (bench::PeakResident).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "payments/windows/purchase_report_window.h"
#include "payments/windows/query_group.h"
#include "payments/windows/sum_columns_dialog.h"
#include "payments/windows/ticket_query_window.h"
#include "platform/report/data_source.h"
#include "platform/text/text.h"
#include "shell/datafile.h"
#include "shell/windows/station.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"
#include "testing/bench_station.h"

namespace {

constexpr int kDays = 1000;
constexpr int kPerDay = 1000;
constexpr int kReportDayTickets = 2000;
constexpr int kFileTickets = (kDays - 1) * kPerDay + kReportDayTickets;
constexpr const char* kPassword = "kqm3857";
// The last day of the file, the report day.
const QDate kFirstDay(2021, 6, 9);
const QDate kLastDay = kFirstDay.addDays(kDays - 1);

// A program folder with the 1M-ticket file and the shipped templates.
const std::string& station_folder() {
  static const std::string folder = [] {
    const std::string dir = std::string(STATION_BENCH_DIR) + "/queries-" + std::to_string(kFileTickets);
    QDir().mkpath(QString::fromStdString(dir + "/表格"));
    for (const char* name : {"查询.grf", "日报表.grf"}) {
      const QString target = QString::fromStdString(dir + "/表格/" + name);
      QFile::remove(target);
      QFile::copy(QString::fromStdString(std::string(STATION_REPORT_TEMPLATES) + "/" + name), target);
    }
    bench::build_once(dir + "/sgdat.dat", [](sqlite3* db) {
      bench::exec(
          db,
          "INSERT INTO 品种表 (品种编号, 品名, 使用, 定价方案) VALUES ('01', '玉米', 1, 1), ('02', '大豆', 1, 1), "
          "('03', '水稻', 1, 1);"
          "INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('01', '等级', 1, 1), ('02', '水分', 1, 1), "
          "('21', '杂质', 1, 0)");
      bench::Statement t(
          db,
          "INSERT INTO 收购数据表 (检质证号, 日期, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, "
          "毛重, 毛检完成, 检斤员, 手工标志, 皮重, 掺杂扣量, 净重, 扣量, 扣价, 扣款, 扣后净重, 结算单价, "
          "标准单价, 粮食价款, 金额, 余额, 皮检完成, 修改标志) VALUES (?, ?, ?, ?, "
          "'6222020000000000', '13900000000', ?, '230000199001010000', '四轮', '黑A12345', ?, 1, "
          "'基准', 0, 10000, 100, ?, 200, 0.02, 5, ?, 1.2, 1.22, ?, ?, ?, ?, ?)",
          "prepare ticket");
      bench::Statement v(db, "INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES (?, ?, ?, 1)",
                         "prepare value");
      static const char* const varieties[] = {"玉米", "大豆", "水稻"};
      static const char* const villages[] = {"红旗村", "前进村", "胜利村", "东升村"};
      long long n = 0;
      for (int day = 0; day < kDays; ++day) {
        const QDate date = kFirstDay.addDays(day);
        const int count = day == kDays - 1 ? kReportDayTickets : kPerDay;
        for (int k = 0; k < count; ++k, ++n) {
          char no[32], when[32];
          std::snprintf(no, sizeof no, "%04d%02d%02d%05d", date.year(), date.month(), date.day(), k);
          const int seconds = 6 * 3600 + k * 21;  // 6:00 to 17:40 on the busiest day
          std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                        seconds / 3600, seconds / 60 % 60, seconds % 60);
          const std::string address = std::string("五常市拉林镇") + villages[n % 4] + std::to_string(1 + n % 7) + "屯";
          const std::string name = "售粮人" + std::to_string(n % 5000);
          const double net = 15000 + static_cast<double>(n % 97) * 50;
          const double after = net - 100 - 200;
          const double amount = after * 1.2;
          int c = 1;
          sqlite3_bind_text(t, c++, no, -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(t, c++, when, -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(t, c++, varieties[n % 3], -1, SQLITE_STATIC);
          sqlite3_bind_text(t, c++, address.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(t, c++, name.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_double(t, c++, net + 10000);
          sqlite3_bind_double(t, c++, net);
          sqlite3_bind_double(t, c++, after);
          sqlite3_bind_double(t, c++, amount + 5);
          sqlite3_bind_double(t, c++, amount);
          sqlite3_bind_double(t, c++, amount);
          sqlite3_bind_int(t, c++, n % 50 == 0 ? 0 : 1);
          sqlite3_bind_int(t, c++, n % 40 == 0 ? 1 : 0);
          t.step("insert ticket");
          const char* names[] = {"等级", "水分", "杂质"};
          // Grades and moisture varied across the varieties.
          const double values[] = {static_cast<double>(1 + (n / 3) % 3), 13.5 + static_cast<double>((n / 9) % 6) * 0.5,
                                   static_cast<double>(n % 10) / 10.0};
          for (int p = 0; p < 3; ++p) {
            sqlite3_bind_text(v, 1, no, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(v, 2, names[p], -1, SQLITE_STATIC);
            sqlite3_bind_double(v, 3, values[p]);
            v.step("insert value");
          }
        }
      }
    });
    return dir;
  }();
  return folder;
}

// A station as after its start, on the 1M-ticket file.
struct BenchStation : bench::BenchStation {
  // station_folder() is evaluated before the base is constructed, so the templates and the data
  // file are in place when the station starts on them.
  BenchStation() : bench::BenchStation(station_folder(), kPassword) {}
};

// "过虑查询" for one day of 1,000 tickets: from the click to the rows shown.
void BM_FilteredQueryOneDay(benchmark::State& state) {
  BenchStation s;
  payments::TicketQueryWindow w(s.station);
  // repaint() does nothing on a hidden window, so without this the painting would be missing from
  // the time.
  w.show();
  // Any day but the last would do, as those have kPerDay tickets each; the same day in both boxes
  // makes a range of one day.
  const QDate day = kFirstDay.addDays(500);
  w.日期框1->setDate(day);
  w.日期框2->setDate(day);
  for (auto _ : state) {
    w.按钮_查询->click();
    // Paints at once instead of queueing a paint event, which would fall outside the measured
    // round.
    w.repaint();
  }
  state.counters["rows"] = w.查询显示器1->row_count();
  // Guards the figure: a query that found other rows would still give a time, but not the one
  // meant here.
  if (w.查询显示器1->row_count() != kPerDay) state.SkipWithError("not the day's tickets");
}
BENCHMARK(BM_FilteredQueryOneDay)->Unit(benchmark::kMillisecond);

// "所有票据": every ticket of the file into the viewer, from the click to
// the rows shown.
void BM_AllTickets(benchmark::State& state) {
  BenchStation s;
  payments::TicketQueryWindow w(s.station);
  w.show();
  report::Report& r = payments::query_group(s.station).ticket_query_report;
  const bench::PeakResident peak;
  for (auto _ : state) {
    w.按钮_所有票据->click();
    w.repaint();
  }
  state.counters["peak_rss_mb"] = peak.mb();
  state.counters["start_rss_mb"] = peak.start_mb();
  state.counters["rows"] = r.record_count();
  if (!r.query_error().empty()) state.SkipWithError(r.query_error().c_str());
  if (r.record_count() != state.range(0) || w.查询显示器1->row_count() < state.range(0) || s.dialogs.messages) {
    state.SkipWithError("not every ticket");
  }
  if (!peak.reset()) state.SkipWithError("the peak resident size could not be set back");
}
BENCHMARK(BM_AllTickets)->Arg(kFileTickets)->Unit(benchmark::kMillisecond)->Iterations(1);

// The daily report of the day of 2,000 tickets: the query built (with its
// probes) and run, then laid out and written as a PDF.
void BM_DailyReport2000Tickets(benchmark::State& state) {
  BenchStation s;
  // Removes itself and the PDF when the case ends; each round writes to the same path.
  QTemporaryDir dir;
  const std::string pdf = (dir.path() + "/日报表.pdf").toStdString();
  payments::PurchaseReportWindow w(s.station);
  w.show();
  w.日期框1->setDate(kLastDay);
  // The report comes from the station's query group, not from the window. The click and the export
  // must work on this same object, which the record count after the loop confirms.
  report::Report& r = payments::query_group(s.station).purchase_report;
  for (auto _ : state) {
    w.按钮_生成报表->click();
    if (!r.export_pdf(pdf)) state.SkipWithError("PDF not written");
  }
  // 3 varieties x 3 grades x 6 moistures
  state.counters["rows"] = r.record_count();
  // The 2,000 tickets run through the 54 combinations 37 times and a little more, so no group can
  // be absent from the day.
  if (r.record_count() != 54) state.SkipWithError("not the day's groups");
}
BENCHMARK(BM_DailyReport2000Tickets)->Unit(benchmark::kMillisecond);

// The ticket query's columns over rows held in memory, shared with the
// engine without a copy.
class Fixed : public report::DataSource {
 public:
  explicit Fixed(std::shared_ptr<const report::Table> t) : t_(std::move(t)) {}
  bool fetch(const db::Query&, report::Table* out) override {
    *out = *t_;
    return true;
  }
  std::shared_ptr<const report::Table> fetch_shared(const db::Query&, std::string*) override {
    return t_;
  }

 private:
  std::shared_ptr<const report::Table> t_;
};

std::shared_ptr<const report::Table> memory_rows(int n) {
  auto t = std::make_shared<report::Table>(std::vector<std::string>{"检质证号", "日期", "品名", "姓名", "身份证号", "乡", "村", "屯", "住址", "电话", "卡号", "车种",
                "车牌号", "毛重", "皮重", "掺杂扣量", "净重", "扣量", "扣后净重", "标准单价", "扣价", "结算单价",
                "扣款", "粮食价款", "金额", "余额", "检斤员", "皮检完成", "修改标志", "手工标志", "杂质"});
  for (int i = 0; i < n; ++i) {
    using report::Value;
    const double net = 15000 + (i % 97) * 50;
    t->add_row({Value::text("J" + std::to_string(1000000 + i)),
                       Value::datetime(QDateTime(QDate(2024, 3, 5), QTime(6, 0).addSecs(i % 40000))),
                       Value::text(i % 3 ? "玉米" : "大豆"), Value::text("售粮人" + std::to_string(i % 5000)),
                       Value::text("230000199001010000"), Value::text("拉林镇"), Value::text("红旗村"),
                       Value::text("三屯"), Value::text("五常市拉林镇红旗村三屯"), Value::text("13900000000"),
                       Value::text("6222020000000000"), Value::text("四轮"), Value::text("黑A12345"),
                       Value::number(net + 10000), Value::number(10000), Value::number(100), Value::number(net),
                       Value::number(200), Value::number(net - 300), Value::number(1.22), Value::number(0.02),
                       Value::number(1.2), Value::number(5), Value::number((net - 300) * 1.2 + 5),
                       Value::number((net - 300) * 1.2), Value::number((net - 300) * 1.2), Value::text("基准"),
                       Value::boolean(true), Value::boolean(i % 40 == 0), Value::boolean(false),
                       Value::number((i % 10) / 10.0)});
  }
  return t;
}

// From "确定" of the column totals dialog to the viewer showing the rows and
// three totals (净重, 金额 and the hidden parameter 杂质).
void column_totals(benchmark::State& state, bool from_the_file) {
  BenchStation s;
  payments::TicketQueryWindow w(s.station);
  w.show();
  report::Report& r = payments::query_group(s.station).ticket_query_report;
  if (from_the_file) {
    // 100 days of 1,000 tickets.
    w.日期框1->setDate(kFirstDay.addDays(100));
    w.日期框2->setDate(kFirstDay.addDays(199));
    w.按钮_查询->click();
  } else {
    r.set_data_source(std::make_shared<Fixed>(memory_rows(100000)));
    report::Request all;
    all.detail = db::Query("select * from 查询_收购数据");
    r.apply(all);
    w.查询显示器1->refresh();
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto dialog = std::make_unique<payments::SumColumnsDialog>(
        s.station, r, [&] { w.查询显示器1->refresh(); }, &w);
    for (const char* name : {"净重", "金额", "杂质"}) {
      const int item = dialog->选择列表框1->find_item(name);
      dialog->选择列表框1->set_ticked(item, true);
    }
    state.ResumeTiming();
    dialog->按钮_确定->click();
    w.repaint();
    state.PauseTiming();
    dialog.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = w.查询显示器1->row_count();
  const int rows = w.查询显示器1->row_count();
  const auto last = rows > 0 ? w.查询显示器1->row_texts(rows - 1) : std::vector<std::string>{};
  int totals = 0;
  for (const std::string& cell : last) totals += cell.empty() ? 0 : 1;
  state.counters["totals"] = totals;
  // The 100,000 rows and the totals row under them, with its three sums.
  if (!r.query_error().empty() || rows != 100000 + 1 || totals != 3 || s.dialogs.messages) {
    state.SkipWithError(("not the rows with their totals: " + r.query_error()).c_str());
  }
  // Back to the station's report connection.
  s.station.route_report(r);
}

void BM_ColumnTotals100000RowsInMemory(benchmark::State& state) { column_totals(state, false); }
BENCHMARK(BM_ColumnTotals100000RowsInMemory)->Unit(benchmark::kMillisecond);

void BM_ColumnTotals100000RowsFromTheFile(benchmark::State& state) { column_totals(state, true); }
BENCHMARK(BM_ColumnTotals100000RowsFromTheFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
