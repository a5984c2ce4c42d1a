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
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "outbound/store.h"
#include "outbound/windows/outbound_group.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "platform/db/setup.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/style.h"
#include "shell/windows/station.h"

namespace {

constexpr int kTickets = 100000;
constexpr int kPending = 50;
constexpr int kPlans = 10000;
constexpr int kUnits = 500;
constexpr int kVehicles = 10000;
constexpr const char* kPassword = "kqm3857";

std::string plan_number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "JH%04d", i % 10000);
  return buf;
}

std::string plate(int i) {
  static const char* const provinces[] = {"黑", "吉", "辽", "蒙"};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%c%05d", provinces[i % 4], 'A' + i % 8, i);
  return buf;
}

// The vehicle of ticket i (1-based); the last kPending tickets are pending,
// each of another vehicle.
int vehicle_of_ticket(int i) { return 1 + i % kVehicles; }

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

void exec(sqlite3* db, const std::string& sql) { check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str()); }

const std::string& bench_file() {
  static const std::string path = [] {
    const std::string dir = STATION_BENCH_DIR;
    QDir().mkpath(QString::fromStdString(dir));
    const std::string p = dir + "/outbound-tickets-100k.dat";
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) return p;
    const std::string building = p + ".building";
    std::remove(building.c_str());
    db::NewDataFile fresh;
    fresh.unit_name = "基准粮库";
    fresh.operator_name = "基准";
    fresh.operator_password = "x";
    std::string error;
    if (!db::create_data_file(building, fresh, &error)) {
      std::fprintf(stderr, "cannot make the file: %s\n", error.c_str());
      std::exit(1);
    }
    sqlite3* db = nullptr;
    check(sqlite3_open(building.c_str(), &db), db, "open");
    exec(db, "PRAGMA synchronous=OFF; BEGIN");
    sqlite3_stmt* plan = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO 出库计划 (计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, "
                             "品种, 数量, 单价, 金额, 质量, 备注, 完成数量) VALUES (?, '销售计划', '2024-03-05 00:00:00', "
                             "'HT-2024-0001', '基准粮库', '中粮集团大连公司', '五常市拉林镇', '大连市中山区港湾街', '玉米', "
                             "300000, 1.2345, 370350, '国标二等', '', 0)",
                             -1, &plan, nullptr),
          db, "prepare plan");
    for (int i = 1; i <= kPlans; ++i) {
      const std::string number = plan_number(i);
      sqlite3_bind_text(plan, 1, number.c_str(), -1, SQLITE_TRANSIENT);
      check(sqlite3_step(plan), db, "insert plan");
      sqlite3_reset(plan);
    }
    sqlite3_finalize(plan);
    for (int u = 1; u <= kUnits; ++u) {
      exec(db, "INSERT INTO 运输单位 (名称, 地址, 联系人, 电话, 备注) VALUES ('运输单位" + std::to_string(u) +
                   "', '五常市', '李四', '13504510001', '')");
    }
    sqlite3_stmt* vehicle = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO 车辆 (单位ID, 车号, 车型, 司机, 电话) VALUES (?, ?, '半挂', '张师傅', '13100000001')",
                             -1, &vehicle, nullptr),
          db, "prepare vehicle");
    for (int i = 1; i <= kVehicles; ++i) {
      const std::string p = plate(i);
      sqlite3_bind_int(vehicle, 1, 1 + i % kUnits);
      sqlite3_bind_text(vehicle, 2, p.c_str(), -1, SQLITE_TRANSIENT);
      check(sqlite3_step(vehicle), db, "insert vehicle");
      sqlite3_reset(vehicle);
    }
    sqlite3_finalize(vehicle);
    sqlite3_stmt* ticket = nullptr;
    check(sqlite3_prepare_v2(
              db,
              "INSERT INTO 检斤出库单 (单号, 计划号, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品名, 日期, 皮重, 毛重, "
              "净重, 单价, 金额, 出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, 检斤状态, 手工标志, 修改标志) "
              "VALUES (?, ?, '', '基准粮库', '中粮集团大连公司', '五常市拉林镇', '大连市中山区港湾街', '玉米', "
              "'2024-03-05 08:00:00', 15000, ?, ?, 1.2345, ?, 'k-1', '运输单位1', '张师傅', '13100000001', ?, '', 0, 0, ?, "
              "0, 0)",
              -1, &ticket, nullptr),
          db, "prepare ticket");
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
      check(sqlite3_step(ticket), db, "insert ticket");
      sqlite3_reset(ticket);
    }
    sqlite3_finalize(ticket);
    exec(db, "COMMIT");
    sqlite3_close(db);
    if (std::rename(building.c_str(), p.c_str()) != 0) std::exit(1);
    return p;
  }();
  return path;
}

// Messages answered OK at once, modal windows not shown.
class SilentDialogs : public ui::Dialogs {
 protected:
  int do_message_box(const std::string&, const std::string&, ui::Buttons, ui::Icon, QWidget*) override { return 0; }
  std::string do_input_box(const std::string&, const std::string&, const std::string&, bool, QWidget*) override {
    return {};
  }
  std::string do_open_file(const FileRequest&, QWidget*) override { return {}; }
  std::string do_save_file(const FileRequest&, QWidget*) override { return {}; }
  std::optional<QColor> do_choose_colour(const QColor&, QWidget*) override { return std::nullopt; }
  int do_run_modal(QDialog&) override { return 0; }
};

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
  SilentDialogs dialogs;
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
  f.consignee = "中粮集团大连公司";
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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  text::pin_local_time_zone();
  QApplication app(argc, argv);
  ui::install_station_style(app);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_station.reset();
  return 0;
}
