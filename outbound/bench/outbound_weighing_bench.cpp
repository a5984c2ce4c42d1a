// The outbound weighing on a data file of 100,000 outbound tickets (50 of
// them pending), 10,000 plans and 10,000 vehicles: opening the weighing
// window (both caches), loading a plate on the shown window (its pending
// ticket, or a new one) with a weighing seam that answers at once, and the
// first and second weighing's saves through the store, commit included.
//
// The file is built once and kept in the build folder (STATION_BENCH_DIR);
// each run works on a copy of it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "outbound/bench/plans_and_vehicles.h"
#include "outbound/store.h"
#include "outbound/windows/outbound_group.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "platform/text/text.h"
#include "platform/ui/style.h"
#include "shell/windows/station.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"
#include "testing/bench_station.h"

namespace {

using outbound_bench::kPlans;
using outbound_bench::kVehicles;
using outbound_bench::plan_number;
using outbound_bench::plate;
constexpr int kTickets = 100000;
constexpr int kPending = 50;
constexpr const char* kPassword = "kqm3857";

// The vehicle of ticket i (1-based); the last kPending tickets are pending,
// each of another vehicle.
int vehicle_of_ticket(int i) { return 1 + i % kVehicles; }

const std::string& bench_file() {
  static const std::string path = bench::build_once(bench::data_dir() + "/outbound-tickets-100k.dat", [](sqlite3* db) {
    outbound_bench::add_plans_and_vehicles(db, "");
    bench::Statement ticket(
        db,
        "INSERT INTO 检斤出库单 (单号, 计划号, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品名, 日期, 皮重, 毛重, "
        "净重, 单价, 金额, 出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, 检斤状态, 手工标志, "
        "修改标志) VALUES (?, ?, '', '基准粮库', '远禾集团大连公司', '五常市拉林镇', '大连市中山区港湾街', '玉米', "
        "'2024-03-05 08:00:00', 15000, ?, ?, 1.2345, ?, 'k-1', '运输单位1', '张师傅', '13100000001', ?, '', 0, 0, ?, "
        "0, 0)",
        "prepare ticket");
    for (int i = 1; i <= kTickets; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "CK%05d", i % 100000);  // the last one wrapped: CK00000
      const std::string plan_no = plan_number(1 + i % kPlans);
      const std::string p = plate(vehicle_of_ticket(i));
      const bool pending = i > kTickets - kPending;
      sqlite3_bind_text(ticket, 1, number, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ticket, 2, plan_no.c_str(), -1, SQLITE_TRANSIENT);
      if (pending) {
        for (int c : {3, 4, 5}) sqlite3_bind_null(ticket, c);
      } else {
        sqlite3_bind_double(ticket, 3, 35000);
        sqlite3_bind_double(ticket, 4, 20000);
        sqlite3_bind_double(ticket, 5, 24690);
      }
      sqlite3_bind_text(ticket, 6, p.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ticket, 7, pending ? 1 : 2);
      ticket.step("insert ticket");
    }
  });
  return path;
}

// A station on a copy of the file, as after a login.
struct BenchStation {
  BenchStation() {
    station.program_folder = folder.path().toStdString();
    std::filesystem::copy_file(bench_file(), station.data_file_path());
    if (!station.database.open(station.data_file_path(), kPassword)) {
      std::fprintf(stderr, "cannot open: %s\n", station.database.last_error().c_str());
      std::exit(1);
    }
    station.own_unit_name = "基准粮库";
    station.current_operator_name = "基准";
    station.use_dialogs(dialogs);
  }
  QTemporaryDir folder;
  bench::AnsweringDialogs dialogs;  // messages answered OK at once, modal windows not shown
  shell::Station station;
};

// Made on first use, gone before the application.
std::unique_ptr<BenchStation> g_station;
BenchStation& bench_station() {
  if (!g_station) g_station = std::make_unique<BenchStation>();
  return *g_station;
}

tickets::TakeWeight weight_at_once() {
  return [](tickets::WeighingMode, QWidget&, const std::function<void()>&) { return std::string("35000"); };
}

void BM_OpenWeighingWindow(benchmark::State& state) {
  shell::Station& station = bench_station().station;
  for (auto _ : state) {
    outbound::OutboundTicketWindow window(station, weight_at_once());
    benchmark::DoNotOptimize(window.编辑框车号);
  }
  if (outbound::outbound_group(station).plan_cache.size() != kPlans ||
      outbound::outbound_group(station).vehicle_cache.size() != kVehicles) {
    state.SkipWithError("not every plan and vehicle was loaded");
  }
}
BENCHMARK(BM_OpenWeighingWindow)->Unit(benchmark::kMillisecond);

// The plate typed, then Enter: its pending ticket read, the form filled, the
// gross taken and the net and amount computed.
void BM_LoadPendingTicketByPlate(benchmark::State& state) {
  shell::Station& station = bench_station().station;
  outbound::OutboundTicketWindow window(station, weight_at_once());
  window.show();
  QCoreApplication::processEvents();
  int next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int i = kTickets - kPending + 1 + next;
    next = (next + 1) % kPending;
    window.编辑框车号->set_text(plate(vehicle_of_ticket(i)));
    state.ResumeTiming();
    window.load_plate();
  }
  if (window.outbound_weighing_stage != outbound::OutboundTicketWindow::kGross ||
      window.编辑框数量->text_utf8() != "20000") {
    state.SkipWithError("no pending ticket was loaded");
  }
}
BENCHMARK(BM_LoadPendingTicketByPlate)->Unit(benchmark::kMillisecond);

// A plate without a pending ticket: the read finds none, the vehicle gives
// the carrier, the next number is read, the tare taken.
void BM_LoadNewPlate(benchmark::State& state) {
  shell::Station& station = bench_station().station;
  outbound::OutboundTicketWindow window(station, weight_at_once());
  window.show();
  QCoreApplication::processEvents();
  int next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    next = (next + 7) % (kVehicles - kPending);
    window.编辑框车号->set_text(plate(1 + next));
    state.ResumeTiming();
    window.load_plate();
  }
  if (window.outbound_weighing_stage != outbound::OutboundTicketWindow::kTare ||
      window.编辑框运输单位->text().isEmpty()) {
    state.SkipWithError("no new ticket was begun");
  }
}
BENCHMARK(BM_LoadNewPlate)->Unit(benchmark::kMillisecond);

outbound::store::TicketForm form(const std::string& plate_text) {
  outbound::store::TicketForm f;
  f.plan_number = "JH0042";
  f.shipper = "基准粮库";
  f.consignee = "远禾集团大连公司";
  f.ship_from_address = "五常市拉林镇";
  f.ship_to_address = "大连市中山区港湾街";
  f.variety = "玉米";
  f.tare = "15000";
  f.gross = "35000";
  f.net = "20000";
  f.price = "1.2345";
  f.amount = "24690.00";
  f.storage_place = "k-1";
  f.carrier = "运输单位1";
  f.driver = "张师傅";
  f.driver_phone = "13100000001";
  f.plate = plate_text;
  return f;
}

void BM_SaveTare(benchmark::State& state) {
  db::Connection& db = bench_station().station.database;
  const outbound::store::TicketForm f = form("黑Z99999");
  for (auto _ : state) {
    if (!outbound::store::save_tare(db, "CK12345", f, false)) state.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_SaveTare)->Unit(benchmark::kMillisecond);

void BM_SaveGross(benchmark::State& state) {
  db::Connection& db = bench_station().station.database;
  const outbound::store::TicketForm f = form("黑Z99998");
  for (auto _ : state) {
    state.PauseTiming();
    const std::optional<long long> id = outbound::store::save_tare(db, "CK12346", f, false);
    state.ResumeTiming();
    if (!id || outbound::store::save_gross(db, *id, f, false) != outbound::store::TicketSave::kSaved) {
      state.SkipWithError("the save failed");
    }
  }
}
BENCHMARK(BM_SaveGross)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  text::pin_local_time_zone();
  return bench::run_with_application(argc, argv, {}, [] { g_station.reset(); });
}
