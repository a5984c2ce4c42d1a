// The seller lookup of the ticket window on a file of 1,000,000 sellers, 20
// of them of the name looked up: the query with the items, and the same with
// the window's list filled.
//
// The file is built once and kept in the build folder (STATION_BENCH_DIR);
// later runs reuse it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/db/connection.h"
#include "platform/ui/controls.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"
#include "tickets/seller_lookup.h"
#include "tickets/ticket_store.h"

namespace {

constexpr int kSellers = 1000000;
constexpr int kNamesakes = 20;
constexpr const char* kName = "张三";
constexpr const char* kPassword = "kqm3857";

const std::string& big_file() {
  static const std::string path = bench::build_once(bench::data_dir() + "/sellers-1m.dat", [](sqlite3* db) {
    bench::Statement ins(db,
                         "INSERT INTO 售粮人 (姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号) VALUES "
                         "(?, ?, '五常市拉林镇红旗村三屯', '13900000000', '四轮', ?, '6222020000000000')",
                         "prepare");
    for (int i = 1; i <= kSellers; ++i) {
      // The namesakes spread over the whole file.
      const std::string name = i % (kSellers / kNamesakes) == 0 ? std::string(kName) : "售粮人" + std::to_string(i);
      char number[32], plate[32];
      std::snprintf(number, sizeof number, "230103%012d", i);
      std::snprintf(plate, sizeof plate, "黑A%05d", i % 100000);
      sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, number, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 3, plate, -1, SQLITE_TRANSIENT);
      ins.step("insert");
    }
  });
  return path;
}

void BM_FindSellersByName(benchmark::State& state) {
  db::Connection c;
  if (!c.open(big_file(), kPassword)) {
    state.SkipWithError(c.last_error().c_str());
    return;
  }
  for (auto _ : state) {
    const auto sellers = tickets::store::sellers_by_name(c, kName);
    if (!sellers || sellers->size() != kNamesakes) {
      state.SkipWithError("the lookup did not find the 20 namesakes");
      break;
    }
    benchmark::DoNotOptimize(tickets::seller_items(*sellers));
  }
}
BENCHMARK(BM_FindSellersByName)->Unit(benchmark::kMicrosecond);

// As the window does it: the list emptied, one item per seller, the first
// selected.
void BM_FindSellersByName_ListFilled(benchmark::State& state) {
  db::Connection c;
  if (!c.open(big_file(), kPassword)) {
    state.SkipWithError(c.last_error().c_str());
    return;
  }
  ui::ListBox list;
  for (auto _ : state) {
    list.clear();
    const auto sellers = tickets::store::sellers_by_name(c, kName);
    if (!sellers || sellers->size() != kNamesakes) {
      state.SkipWithError("the lookup did not find the 20 namesakes");
      break;
    }
    for (const auto& item : tickets::seller_items(*sellers)) list.add_item(item.text, item.id);
    list.set_selected_index(0);
    list.setGeometry(80, 140, 200, 23 * list.count());
  }
  if (list.count() != kNamesakes) state.SkipWithError("the list is not filled");
}
BENCHMARK(BM_FindSellersByName_ListFilled)->Unit(benchmark::kMicrosecond);

void BM_FindSellerById(benchmark::State& state) {
  db::Connection c;
  if (!c.open(big_file(), kPassword)) {
    state.SkipWithError(c.last_error().c_str());
    return;
  }
  unsigned next = 12345;
  for (auto _ : state) {
    next = next * 1103515245u + 12345u;
    const long long id = 1 + static_cast<long long>((next >> 8) % kSellers);
    if (!tickets::store::seller_by_id(c, id)) {
      state.SkipWithError("a seller was not found");
      break;
    }
  }
}
BENCHMARK(BM_FindSellerById)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
