// The plan and vehicle caches the outbound weighing window loads when it
// opens and searches at each key: loading 10,000 plans and 10,000 vehicles
// of 500 units, the exact lookup by number or plate, and the contains search.
//
// The file is built once and kept in the build folder (STATION_BENCH_DIR).
// It starts as the program starts (testing/bench_main.h); run with TZ unset
// and STATION_BENCH_UNPINNED=1 to see the cost of an unpinned time zone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "outbound/bench/plans_and_vehicles.h"
#include "outbound/caches.h"
#include "platform/db/connection.h"
#include "platform/text/text.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"

namespace {

using outbound_bench::kPlans;
using outbound_bench::kVehicles;
using outbound_bench::plan_number;
using outbound_bench::plate;
constexpr const char* kPassword = "kqm3857";

const std::string& bench_file() {
  static const std::string path = bench::build_once(bench::data_dir() + "/outbound-10k.dat", [](sqlite3* db) {
    outbound_bench::add_plans_and_vehicles(db, "三月底前发完");
  });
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

// The cache loaded once, with every one of its `entries` (else the run ends:
// a search of an empty cache measures nothing).
template <class Cache>
const Cache& loaded(std::size_t entries) {
  static Cache cache;
  if (cache.empty() && (!outbound::reload(cache, connection()) || cache.size() != entries)) {
    std::fprintf(stderr, "the cache did not load its %zu entries\n", entries);
    std::exit(1);
  }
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
  const outbound::PlanCache& cache = loaded<outbound::PlanCache>(kPlans);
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
  const outbound::VehicleCache& cache = loaded<outbound::VehicleCache>(kVehicles);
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
// ("JH00", "黑A"), a few ("1234", "01234"), or none; `expected` is how many
// the file has.
void BM_PlanContains(benchmark::State& state, const char* text, std::size_t expected) {
  const outbound::PlanCache& cache = loaded<outbound::PlanCache>(kPlans);
  std::size_t matches = 0;
  for (auto _ : state) {
    auto found = cache.containing(text);
    matches = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["matches"] = static_cast<double>(matches);
  if (matches != expected) state.SkipWithError("not the plans that hold the text");
}
BENCHMARK_CAPTURE(BM_PlanContains, many, "JH00", 100);  // JH0000 ... JH0099
BENCHMARK_CAPTURE(BM_PlanContains, few, "1234", 1);
BENCHMARK_CAPTURE(BM_PlanContains, none, "XX", 0);
BENCHMARK_CAPTURE(BM_PlanContains, empty, "", outbound_bench::kPlans);

void BM_VehicleContains(benchmark::State& state, const char* text, std::size_t expected) {
  const outbound::VehicleCache& cache = loaded<outbound::VehicleCache>(kVehicles);
  std::size_t matches = 0;
  for (auto _ : state) {
    auto found = cache.containing(text);
    matches = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["matches"] = static_cast<double>(matches);
  if (matches != expected) state.SkipWithError("not the vehicles whose plate holds the text");
}
BENCHMARK_CAPTURE(BM_VehicleContains, many, "黑A", outbound_bench::kVehicles / 8);  // every eighth plate
BENCHMARK_CAPTURE(BM_VehicleContains, few, "01234", 1);
BENCHMARK_CAPTURE(BM_VehicleContains, none, "XX", 0);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
