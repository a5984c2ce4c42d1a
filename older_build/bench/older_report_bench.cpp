// The older build's outbound statistics: a day of 2,000 completed outbound
// tickets (five varieties in turn, with tickets of other days and pending
// ones around them) on a data file of the older schema, with the older
// template. From "生成报表" (the grouping set, the query built and run, the
// viewer filled) to the report laid out and written as a PDF:
// - grouped by 品名 (a band per variety, the rows sorted by it);
// - not grouped, for comparison.
//
// The file is built once and kept in the build folder (STATION_BENCH_DIR).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "older_build/variants.h"
#include "outbound/windows/outbound_report_group.h"
#include "outbound/windows/outbound_report_window.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "shell/datafile.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"
#include "testing/bench_station.h"

namespace {

constexpr int kDayTickets = 2000;
constexpr int kVarieties = 5;
constexpr const char* kPassword = "kqm3857";
const QDate kDay(2024, 3, 5);

// The day's completed tickets, and around them 100 of the day before, 100
// of the day after and 50 pending of the day.
void fill_day(sqlite3* db) {
  bench::Statement t(db,
                     "INSERT INTO 检斤出库单 (单号, 计划号, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品名, "
                     "日期, 皮重, 毛重, 净重, 单价, 金额, 出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, "
                     "运价率, 检斤状态, 手工标志, 修改标志) VALUES (?, ?, '', '基准粮库', ?, '五常市', ?, ?, ?, "
                     "15000, ?, ?, ?, ?, 'k-1', '运输单位', '司机', '139', ?, '', 0, 0, ?, 0, 0)",
                     "prepare ticket");
  static const char* const varieties[kVarieties] = {"玉米", "大豆", "水稻", "小麦", "高粱"};
  const int total = kDayTickets + 250;
  for (int n = 0; n < total; ++n) {
    const bool pending = n >= kDayTickets + 200;
    const QDate date = n < kDayTickets || pending ? kDay : (n < kDayTickets + 100 ? kDay.addDays(-1) : kDay.addDays(1));
    const int seconds = 6 * 3600 + (n * 17) % (12 * 3600);
    char no[16], when[32], plate[32];
    std::snprintf(no, sizeof no, "CK%06d", n + 1);
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                  seconds / 3600, seconds / 60 % 60, seconds % 60);
    std::snprintf(plate, sizeof plate, "黑A%05d", n % 900);
    const double net = 28000 + (n % 97) * 40;
    const double price = 2.2 + (n % kVarieties) * 0.5;
    int c = 1;
    sqlite3_bind_text(t, c++, no, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(t, c++, ("JH" + std::to_string(1 + n % 40)).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(t, c++, ("收货单位" + std::to_string(1 + n % 30)).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(t, c++, ("收货地址" + std::to_string(1 + n % 30)).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(t, c++, varieties[n % kVarieties], -1, SQLITE_STATIC);
    sqlite3_bind_text(t, c++, when, -1, SQLITE_TRANSIENT);
    if (pending) {
      sqlite3_bind_null(t, c++);
      sqlite3_bind_null(t, c++);
    } else {
      sqlite3_bind_double(t, c++, 15000 + net);
      sqlite3_bind_double(t, c++, net);
    }
    sqlite3_bind_double(t, c++, price);
    if (pending) {
      sqlite3_bind_null(t, c++);
    } else {
      sqlite3_bind_double(t, c++, static_cast<double>(static_cast<long long>(price * net * 100 + 0.5)) / 100);
    }
    sqlite3_bind_text(t, c++, plate, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(t, c++, pending ? 1 : 2);
    t.step("insert ticket");
  }
}

// A program folder with the older file and the older template.
const std::string& station_folder() {
  static const std::string folder = [] {
    const std::string dir = bench::data_dir("older-outbound-2000");
    QDir().mkpath(QString::fromStdString(dir + "/表格"));
    const QString target = QString::fromStdString(dir + "/表格/出库统计报表.grf");
    QFile::remove(target);
    QFile::copy(QString::fromStdString(std::string(STATION_OLDER_REPORT_TEMPLATES) + "/出库统计报表.grf"), target);
    bench::build_once(dir + "/sgdat.dat", fill_day, bench::bench_unit_file(true));
    return dir;
  }();
  return folder;
}

// station_older as after its start, on the file.
struct OlderStation : bench::BenchStation {
  OlderStation() : bench::BenchStation(station_folder(), kPassword) { station.variants = older_build::variants(); }
};

// The day's report, grouped by 品名 or not, to PDF.
void run_day(benchmark::State& state, bool grouped) {
  OlderStation s;
  QTemporaryDir dir;
  const std::string pdf = (dir.path() + "/出库统计.pdf").toStdString();
  text::ScopedTestClock clock(QDateTime(kDay, QTime(18, 0)));
  outbound::OutboundReportWindow w(s.station);
  w.show();
  auto* box = w.findChild<QCheckBox*>("选择框分组");
  auto* combo = w.findChild<ui::ComboBox*>("组合框分组");
  if (!box || !combo) {
    state.SkipWithError("no grouping controls");
    return;
  }
  box->setChecked(grouped);
  combo->setCurrentIndex(combo->find_item("品名"));
  report::Report& r = outbound::outbound_report_group(s.station).outbound_statistics_report;
  for (auto _ : state) {
    w.按钮生成报表->click();
    w.repaint();
    if (!r.export_pdf(pdf)) state.SkipWithError("PDF not written");
  }
  state.counters["rows"] = r.record_count();
  state.counters["pdf_kb"] = static_cast<double>(QFile(QString::fromStdString(pdf)).size()) / 1024.0;
  if (r.record_count() != kDayTickets || s.dialogs.messages) state.SkipWithError("not the day's tickets");
}

void BM_OlderDayGroupedByVariety(benchmark::State& state) { run_day(state, true); }
BENCHMARK(BM_OlderDayGroupedByVariety)->Unit(benchmark::kMillisecond);

void BM_OlderDayUngrouped(benchmark::State& state) { run_day(state, false); }
BENCHMARK(BM_OlderDayUngrouped)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
