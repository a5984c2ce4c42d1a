// The plan and vehicle caches the outbound weighing window loads when it
// opens and searches at each key: loading 10,000 plans and 10,000 vehicles
// of 500 units, the exact lookup by number or plate, and the contains search.
//
// The file is built once and kept in the build folder (STATION_BENCH_DIR).
// The time zone is pinned as the program pins it; run with TZ unset and
// STATION_BENCH_UNPINNED=1 to see the cost of an unpinned one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "outbound/caches.h"
#include "platform/db/connection.h"
#include "platform/db/setup.h"
#include "platform/text/text.h"

namespace {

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

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

const std::string& bench_file() {
  static const std::string path = [] {
    const std::string dir = STATION_BENCH_DIR;
    QDir().mkpath(QString::fromStdString(dir));
    const std::string p = dir + "/outbound-10k.dat";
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
    check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* plan = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO 出库计划 (计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, "
                             "品种, 数量, 单价, 金额, 质量, 备注, 完成数量) VALUES (?, '销售计划', '2024-03-05 00:00:00', "
                             "'HT-2024-0001', '基准粮库', '中粮集团大连公司', '五常市拉林镇', '大连市中山区港湾街', '玉米', "
                             "300000, 1.2345, 370350, '国标二等', '三月底前发完', 0)",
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
      const std::string sql = "INSERT INTO 运输单位 (名称, 地址, 联系人, 电话, 备注) VALUES ('运输单位" +
                              std::to_string(u) + "', '五常市', '李四', '13504510001', '')";
      check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "insert unit");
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
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    if (std::rename(building.c_str(), p.c_str()) != 0) std::exit(1);
    return p;
  }();
  return path;
}

db::Connection& connection() {
  static db::Connection c;
  if (!c.is_open() && !c.open(bench_file(), kPassword)) {
    std::fprintf(stderr, "cannot open: %s\n", c.last_error().c_str());
    std::exit(1);
  }
  return c;
}

template <class Cache>
const Cache& loaded() {
  static Cache cache;
  if (cache.empty() && !outbound::reload(cache, connection())) std::exit(1);
  return cache;
}

// The same pseudo-random keys each run.
struct Keys {
  unsigned state = 12345;
  int next(int range) {
    state = state * 1103515245u + 12345u;
    return 1 + static_cast<int>((state >> 8) % static_cast<unsigned>(range));
  }
};

void BM_LoadPlanCache(benchmark::State& state) {
  db::Connection& db = connection();  // opened (its password checked) before the clock runs
  outbound::PlanCache cache;
  for (auto _ : state) {
    if (!outbound::reload(cache, db)) state.SkipWithError("the load failed");
  }
  if (cache.size() != kPlans) state.SkipWithError("not every plan loaded");
}
BENCHMARK(BM_LoadPlanCache)->Unit(benchmark::kMillisecond);

void BM_LoadVehicleCache(benchmark::State& state) {
  db::Connection& db = connection();  // opened (its password checked) before the clock runs
  outbound::VehicleCache cache;
  for (auto _ : state) {
    if (!outbound::reload(cache, db)) state.SkipWithError("the load failed");
  }
  if (cache.size() != kVehicles || cache.entries().front().transport_unit_name.empty()) {
    state.SkipWithError("not every vehicle loaded with its unit");
  }
}
BENCHMARK(BM_LoadVehicleCache)->Unit(benchmark::kMillisecond);

void BM_PlanExactLookup(benchmark::State& state) {
  const outbound::PlanCache& cache = loaded<outbound::PlanCache>();
  Keys keys;
  long long found = 0;
  for (auto _ : state) {
    const std::string number = plan_number(keys.next(kPlans - 1));
    const outbound::PlanRecord* plan = cache.find(number);
    if (plan) found += plan->id;
    benchmark::DoNotOptimize(plan);
  }
  if (found == 0) state.SkipWithError("nothing found");
}
BENCHMARK(BM_PlanExactLookup);

void BM_VehicleExactLookup(benchmark::State& state) {
  const outbound::VehicleCache& cache = loaded<outbound::VehicleCache>();
  Keys keys;
  long long found = 0;
  for (auto _ : state) {
    const std::string p = plate(keys.next(kVehicles));
    const outbound::VehicleRecord* vehicle = cache.find(p);
    if (vehicle) found += vehicle->id;
    benchmark::DoNotOptimize(vehicle);
  }
  if (found == 0) state.SkipWithError("nothing found");
}
BENCHMARK(BM_VehicleExactLookup);

// The search at one key: a short text typed so far, matching many entries
// ("JH00", "黑A"), a few ("1234", "01234"), or none.
void BM_PlanContains(benchmark::State& state, const char* text) {
  const outbound::PlanCache& cache = loaded<outbound::PlanCache>();
  std::size_t matches = 0;
  for (auto _ : state) {
    auto found = cache.containing(text);
    matches = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(BM_PlanContains, many, "JH00");
BENCHMARK_CAPTURE(BM_PlanContains, few, "1234");
BENCHMARK_CAPTURE(BM_PlanContains, none, "XX");
BENCHMARK_CAPTURE(BM_PlanContains, empty, "");

void BM_VehicleContains(benchmark::State& state, const char* text) {
  const outbound::VehicleCache& cache = loaded<outbound::VehicleCache>();
  std::size_t matches = 0;
  for (auto _ : state) {
    auto found = cache.containing(text);
    matches = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(BM_VehicleContains, many, "黑A");
BENCHMARK_CAPTURE(BM_VehicleContains, few, "01234");
BENCHMARK_CAPTURE(BM_VehicleContains, none, "XX");

}  // namespace

// As the station program starts (each date read converts to local time).
int main(int argc, char** argv) {
  if (!std::getenv("STATION_BENCH_UNPINNED")) text::pin_local_time_zone();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
