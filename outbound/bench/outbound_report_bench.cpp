// The outbound query and the outbound statistics on a file of 100,000
// outbound tickets over two years (about 4,200 a month, 50 consignees, five
// varieties, one ticket in 53 still waiting for its gross weighing, one
// in ten with an earlier state in 已改出库单):
// - "过虑查询" of one month, from the click to the viewer's rows;
// - "所有票据", every ticket into the viewer, with the peak resident size
//   of the process while it runs (bench::PeakResident);
// - a ticket's detail with its history;
// - the statistics of a month: its query built and run, the report laid out
//   and written as a PDF.
//
// The file is built once and kept in the build folder (STATION_BENCH_DIR).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "outbound/windows/outbound_query_window.h"
#include "outbound/windows/outbound_report_group.h"
#include "outbound/windows/outbound_report_window.h"
#include "outbound/windows/outbound_ticket_detail_window.h"
#include "platform/db/recordset.h"
#include "platform/text/text.h"
#include "shell/datafile.h"
#include "shell/windows/station.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"
#include "testing/bench_station.h"

namespace {

constexpr int kTickets = 100000;
constexpr int kConsignees = 50;
constexpr int kVarieties = 5;
constexpr const char* kPassword = "kqm3857";
// Two years of days, 2022-3-1 to 2024-2-29.
const QDate kFirstDay(2022, 3, 1);
const QDate kLastDay(2024, 2, 29);
// The month measured.
const QDate kMonthStart(2023, 10, 1);
const QDate kMonthEnd(2023, 10, 31);

// A program folder with the 100,000-ticket file and the shipped templates.
const std::string& station_folder() {
  static const std::string folder = [] {
    const std::string dir = std::string(STATION_BENCH_DIR) + "/outbound-100k";
    QDir().mkpath(QString::fromStdString(dir + "/表格"));
    for (const char* name : {"出库查询.grf", "出库详单.grf", "出库统计报表.grf"}) {
      const QString target = QString::fromStdString(dir + "/表格/" + name);
      QFile::remove(target);
      QFile::copy(QString::fromStdString(std::string(STATION_REPORT_TEMPLATES) + "/" + name), target);
    }
    bench::build_once(dir + "/sgdat.dat", [](sqlite3* db) {
      bench::Statement t(
          db,
          "INSERT INTO 检斤出库单 (单号, 计划号, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品名, "
          "日期, 皮重, 毛重, 净重, 单价, 金额, 出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, "
          "运价率, 检斤状态, 手工标志, 修改标志) VALUES (?, ?, ?, '基准粮库', ?, '五常市拉林镇', ?, ?, "
          "?, ?, ?, ?, ?, ?, ?, ?, ?, '13900000000', ?, '', 0, 0, ?, ?, ?)",
          "prepare ticket");
      static const char* const varieties[kVarieties] = {"玉米", "大豆", "水稻", "小麦", "高粱"};
      const int days = static_cast<int>(kFirstDay.daysTo(kLastDay)) + 1;
      for (int n = 0; n < kTickets; ++n) {
        // Spread evenly over the days, 6:00 to about 18:00.
        const QDate date = kFirstDay.addDays(static_cast<qint64>(n) * days / kTickets);
        const int seconds = 6 * 3600 + (n * 317) % (12 * 3600);
        char no[16], plan[16], when[32], plate[32];
        std::snprintf(no, sizeof no, "CK%06d", n + 1);
        std::snprintf(plan, sizeof plan, "JH%04d", 1 + n % 400);
        std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
        std::snprintf(plate, sizeof plate, "黑A%05d", n % 3000);
        const std::string consignee = "收货单位" + std::to_string(1 + n % kConsignees);
        const bool pending = n % 53 == 7;
        const double tare = 15000 + (n % 13) * 100;
        const double net = 28000 + (n % 97) * 40;
        const double price = 2.2 + (n % kVarieties) * 0.5;
        int c = 1;
        sqlite3_bind_text(t, c++, no, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, c++, plan, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, c++, ("HT-" + std::to_string(n % 400)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, c++, consignee.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, c++, ("收货地址" + std::to_string(1 + n % kConsignees)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, c++, varieties[(n / kConsignees) % kVarieties], -1, SQLITE_STATIC);
        sqlite3_bind_text(t, c++, when, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(t, c++, tare);
        if (pending) {
          sqlite3_bind_null(t, c++);
          sqlite3_bind_null(t, c++);
        } else {
          sqlite3_bind_double(t, c++, tare + net);
          sqlite3_bind_double(t, c++, net);
        }
        sqlite3_bind_double(t, c++, price);
        if (pending) {
          sqlite3_bind_null(t, c++);
        } else {
          sqlite3_bind_double(t, c++, static_cast<double>(static_cast<long long>(price * net * 100 + 0.5)) / 100);
        }
        sqlite3_bind_text(t, c++, ("k-" + std::to_string(1 + n % 8)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, c++, ("运输单位" + std::to_string(1 + n % 30)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, c++, ("司机" + std::to_string(n % 3000)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, c++, plate, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(t, c++, pending ? 1 : 2);
        sqlite3_bind_int(t, c++, n % 25 == 3 ? 1 : 0);
        sqlite3_bind_int(t, c++, n % 10 == 5 ? 1 : 0);
        t.step("insert ticket");
      }
      // One ticket in ten was edited once: its state before, an hour later.
      bench::check(
          sqlite3_exec(
              db,
              "INSERT INTO 已改出库单 (单号, 计划号, 合同号, 发货单位, 发货地址, 收货单位, 收货地址, 品名, 日期, "
              "毛重, 皮重, 净重, 单价, 金额, 出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, "
              "运费, 备注, 检斤状态, 手工标志, 修改标志, 修改时间) SELECT 单号, 计划号, 合同号, 发货单位, "
              "发货地址, 收货单位, 收货地址, 品名, 日期, 毛重 - 20, 皮重, 净重 - 20, 单价, 金额, 出货仓位, "
              "承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, 运费, 备注, 检斤状态, 手工标志, 0, "
              "datetime(日期, '+1 hour') FROM 检斤出库单 WHERE 修改标志 = 1 ORDER BY id",
              nullptr, nullptr, nullptr),
          db, "history");
    });
    return dir;
  }();
  return folder;
}

// A station as after its start, on the 100,000-ticket file.
struct BenchStation : bench::BenchStation {
  BenchStation() : bench::BenchStation(station_folder(), kPassword) {}

  // The number a count statement gives, read before the clock runs to
  // check what a benchmark showed; -1 when it fails.
  long long count(const std::string& sql) {
    db::Recordset row(station.database, sql);
    return row.ok() && !row.eof() ? row.field(1).as_integer() : -1;
  }
};

// "过虑查询" for the tickets of one month: from the click to the rows shown.
void BM_FilteredQueryOneMonth(benchmark::State& state) {
  BenchStation s;
  outbound::OutboundQueryWindow w(s.station);
  w.show();
  w.选择框日期1->setChecked(true);
  w.选择框日期2->setChecked(true);
  w.日期框1->setDate(kMonthStart);
  w.日期框2->setDate(kMonthEnd);
  for (auto _ : state) {
    w.按钮_查询->click();
    w.repaint();
  }
  state.counters["rows"] = w.显示器->row_count();
  if (w.显示器->row_count() < 4000 || s.dialogs.messages) state.SkipWithError("not the month's tickets");
}
BENCHMARK(BM_FilteredQueryOneMonth)->Unit(benchmark::kMillisecond);

// The same month's tickets that wait for their gross weighing.
void BM_FilteredQueryOneMonthPending(benchmark::State& state) {
  BenchStation s;
  outbound::OutboundQueryWindow w(s.station);
  w.show();
  w.选择框日期1->setChecked(true);
  w.选择框日期2->setChecked(true);
  w.日期框1->setDate(kMonthStart);
  w.日期框2->setDate(kMonthEnd);
  w.组合框1->setCurrentIndex(9);
  for (auto _ : state) {
    w.按钮_查询->click();
    w.repaint();
  }
  state.counters["rows"] = w.显示器->row_count();
  const long long pending = s.count(
      "SELECT count(*) FROM 检斤出库单 WHERE 检斤状态 = 1 AND 日期 >= '2023-10-01' AND 日期 < '2023-11-01'");
  if (pending <= 0 || w.显示器->row_count() != pending || s.dialogs.messages) {
    state.SkipWithError("not the month's pending tickets");
  }
}
BENCHMARK(BM_FilteredQueryOneMonthPending)->Unit(benchmark::kMillisecond);

// "所有票据": every ticket of the file into the viewer.
void BM_AllTickets(benchmark::State& state) {
  BenchStation s;
  outbound::OutboundQueryWindow w(s.station);
  w.show();
  report::Report& r = outbound::outbound_report_group(s.station).outbound_query_report;
  const bench::PeakResident peak;
  for (auto _ : state) {
    w.按钮_所有票据->click();
    w.repaint();
  }
  state.counters["peak_rss_mb"] = peak.mb();
  state.counters["start_rss_mb"] = peak.start_mb();
  state.counters["rows"] = w.显示器->row_count();
  if (!r.query_error().empty()) state.SkipWithError(r.query_error().c_str());
  if (w.显示器->row_count() != state.range(0) || s.dialogs.messages) state.SkipWithError("not every ticket");
  if (!peak.reset()) state.SkipWithError("the peak resident size could not be set back");
}
BENCHMARK(BM_AllTickets)->Arg(kTickets)->Unit(benchmark::kMillisecond)->Iterations(3);

// A ticket's detail with its earlier state: the window made and drawn.
void BM_TicketDetail(benchmark::State& state) {
  BenchStation s;
  const std::string edited_once = "CK050006";
  std::vector<std::string> texts;
  for (auto _ : state) {
    outbound::OutboundTicketDetailWindow d(s.station, edited_once);
    d.show();
    d.repaint();
    texts = d.查询显示器1->data().header.page_texts(0);
  }
  // The ticket's texts, then the earlier states' 19 titles (修改时间 to 金额)
  // and a row of cells under them for each state.
  constexpr long long kHistoryColumns = 19;
  const auto titles = std::find(texts.begin(), texts.end(), "修改时间");
  const long long history_texts = texts.end() - titles;
  const long long states = s.count("SELECT count(*) FROM 已改出库单 WHERE 单号 = 'CK050006'");
  const report::Report& r = outbound::outbound_report_group(s.station).outbound_detail_report;
  if (!r.query_error().empty() || texts.empty() || texts.front() != "出库单 CK050006" || states < 1 ||
      history_texts != (1 + states) * kHistoryColumns || s.dialogs.messages) {
    state.SkipWithError(("not the ticket with its earlier state: " + r.query_error()).c_str());
  }
}
BENCHMARK(BM_TicketDetail)->Unit(benchmark::kMillisecond);

// The statistics of a month: "生成报表" (the query built and run, the viewer
// filled), then the report laid out and written as a PDF.
void BM_StatisticsOneMonth(benchmark::State& state) {
  BenchStation s;
  QTemporaryDir dir;
  const std::string pdf = (dir.path() + "/出库统计.pdf").toStdString();
  outbound::OutboundReportWindow w(s.station);
  w.show();
  w.超级按钮汇总->click();
  w.选择框起始日期->setChecked(true);
  w.日期框2->setDate(kMonthStart);
  w.日期框1->setDate(kMonthEnd);
  report::Report& r = outbound::outbound_report_group(s.station).outbound_statistics_report;
  for (auto _ : state) {
    w.按钮生成报表->click();
    w.repaint();
    if (!r.export_pdf(pdf)) state.SkipWithError("PDF not written");
  }
  state.counters["rows"] = r.record_count();
  if (r.record_count() != kConsignees * kVarieties || s.dialogs.messages) state.SkipWithError("not the month's groups");
}
BENCHMARK(BM_StatisticsOneMonth)->Unit(benchmark::kMillisecond);

// The statistics of every day up to the last one: all 100,000 tickets summed.
void BM_StatisticsUpToTheLastDay(benchmark::State& state) {
  BenchStation s;
  QTemporaryDir dir;
  const std::string pdf = (dir.path() + "/出库统计.pdf").toStdString();
  outbound::OutboundReportWindow w(s.station);
  w.show();
  w.超级按钮汇总->click();
  w.日期框1->setDate(kLastDay);
  report::Report& r = outbound::outbound_report_group(s.station).outbound_statistics_report;
  for (auto _ : state) {
    w.按钮生成报表->click();
    w.repaint();
    if (!r.export_pdf(pdf)) state.SkipWithError("PDF not written");
  }
  state.counters["rows"] = r.record_count();
  if (r.record_count() != kConsignees * kVarieties || s.dialogs.messages) state.SkipWithError("not every group");
}
BENCHMARK(BM_StatisticsUpToTheLastDay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
