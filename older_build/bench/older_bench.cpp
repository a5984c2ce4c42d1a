// The older build's ticket-number proposal on data files of the older
// schema with 1,000,000 tickets:
// - numbered as a station numbers by date (2024 and seven digits): the
//   highest ends in 000, so the proposal is 1, which is free;
// - the same with a run of N taken numbers from the proposal on, up to
//   1,000,000 (added inside a transaction that is rolled back afterwards):
//   the proposal counts past them;
// - numbered 1 ... 1,000,000, as a station that always took the older
//   proposal is: the highest as text is 999999, whose proposal 1000 is the
//   start of a run of 999,001 taken numbers.
//
// The files are built on the first run and kept in the build folder
// (STATION_BENCH_DIR); later runs reuse them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "older_build/ticket_numbering.h"
#include "platform/db/connection.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"

namespace {

constexpr int kTickets = 1000000;
constexpr const char* kPassword = "kqm3857";

// An older file of kTickets tickets named by `number_of(i)`, made once.
std::string older_file(const std::string& name, const std::function<std::string(int)>& number_of) {
  return bench::build_once(
      bench::data_dir() + "/" + name,
      [&](sqlite3* db) {
        bench::Statement t(db,
                           "INSERT INTO 收购数据表 (检质证号, 日期, 品名, 姓名, 毛重, 毛检完成, 检斤员, 手工标志, 皮重, "
                           "净重, 金额, 余额, 皮检完成) VALUES (?, ?, '玉米', '售粮人', 30000, 1, '基准', 0, 10000, "
                           "20000, 48000, 48000, 1)",
                           "prepare ticket");
        for (int i = 1; i <= kTickets; ++i) {
          const std::string no = number_of(i);
          char when[32];
          std::snprintf(when, sizeof when, "%d-%02d-%02d 08:%02d:00", 2019 + i / 200000, 1 + (i / 16000) % 12,
                        1 + (i / 600) % 28, i % 60);
          sqlite3_bind_text(t, 1, no.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(t, 2, when, -1, SQLITE_TRANSIENT);
          t.step("ticket");
        }
      },
      bench::bench_unit_file(true));
}

const std::string& dated_file() {
  static const std::string path = older_file("older-dated-1m.dat", [](int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2024%07d", i);
    return std::string(buf);
  });
  return path;
}

const std::string& counted_file() {
  static const std::string path = older_file("older-counted-1m.dat", [](int i) { return std::to_string(i); });
  return path;
}

void open(db::Connection& db, const std::string& path) {
  if (!db.open(path, kPassword)) {
    std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), db.last_error().c_str());
    std::exit(1);
  }
}

// Highest 20241000000: the proposal 1, which is free (Arg 0). With a run:
// the ticket 99999999999 added makes the proposal 1000, and the run of taken
// numbers 1000 ... 999 + N (all lower as text) is counted past to 1000 + N.
void BM_OlderProposal(benchmark::State& state) {
  db::Connection db;
  open(db, dated_file());
  const int run = static_cast<int>(state.range(0));
  std::string expected = "1";
  if (run > 0) {
    if (!db.begin_transaction()) std::exit(1);
    auto add = [&](const std::string& number) {
      if (!db.execute("INSERT INTO 收购数据表 (检质证号, 日期, 品名) VALUES (?, '2024-06-15 08:00:00', '玉米')", {number}))
        std::exit(1);
    };
    add("99999999999");
    for (int n = 1000; n < 1000 + run; ++n) add(std::to_string(n));
    expected = std::to_string(1000 + run);
  }
  for (auto _ : state) {
    const std::string proposal = older_build::propose_older_ticket_number(db);
    if (proposal != expected) state.SkipWithError(("proposed " + proposal + ", not " + expected).c_str());
    benchmark::DoNotOptimize(proposal);
  }
  if (run > 0) db.rollback();
  state.counters["taken"] = run;
}
BENCHMARK(BM_OlderProposal)
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

// Numbered 1 ... 1,000,000: the run from 1000 to 1,000,000.
void BM_OlderProposalAfterAMillionOlderProposals(benchmark::State& state) {
  db::Connection db;
  open(db, counted_file());
  for (auto _ : state) {
    const std::string proposal = older_build::propose_older_ticket_number(db);
    if (proposal != "1000001") state.SkipWithError(("proposed " + proposal).c_str());
    benchmark::DoNotOptimize(proposal);
  }
}
BENCHMARK(BM_OlderProposalAfterAMillionOlderProposals)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
