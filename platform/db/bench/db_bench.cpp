// The data connection against raw SQLite on a file of 1,000,000 tickets:
// a point lookup by 检质证号 and a ticket insert in its own transaction.
//
// The file is built once and kept in the build folder (STATION_BENCH_DIR);
// later runs reuse it.
#include "platform/db/connection.h"
#include "platform/db/setup.h"
#include "platform/text/text.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kTickets = 1000000;
constexpr const char* kPassword = "kqm3857";

// Pads to six digits, so 7 gives 2024000007; the last ticket, 1000000, needs seven and becomes
// 20241000000.
std::string ticket_no(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "2024%06d", i);
  return buf;
}

// The 1M-ticket file, made on the first run.
const std::string& big_file() {
  // The static local runs the build step on the first call only; later calls in the same process
  // just return the path.
  static const std::string path = bench::build_once(bench::data_dir() + "/tickets-1m.dat", [](sqlite3* db) {
    bench::Statement t(db,
                       std::string(bench::kTicketInsert) +
                           "(?, ?, '玉米', '五常市拉林镇红旗村三屯', '6222020000000000', '13900000000', ?, "
                           "'230000199001010000', '四轮', '黑A12345', 30000, 1, '基准', 0, 10000, 100, 19900, 200, "
                           "0.02, 5, 19700, 1.2, 1.22, 23640, 23635, 0, 1)",
                       "prepare ticket");
    bench::Statement v(db, "INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES (?, ?, ?, 1)",
                       "prepare value");
    for (int i = 1; i <= kTickets; ++i) {
      const std::string no = ticket_no(i);
      char when[32];
      // Each part stays in a valid range, with days ending at 28 so that February works too.
      // Ticket 123456 gets 2024-02-03 11:36:00.
      std::snprintf(when, sizeof when, "2024-%02d-%02d %02d:%02d:00", 1 + (i / 100000) % 12, 1 + (i / 4000) % 28,
                    6 + (i / 60) % 12, i % 60);
      // 5000 different names, each on 200 tickets.
      const std::string name = "售粮人" + std::to_string(i % 5000);
      // SQLITE_TRANSIENT makes SQLite copy the text, as these buffers end with the loop pass; the
      // literals in `names` outlive the statement and can be bound as SQLITE_STATIC.
      sqlite3_bind_text(t, 1, no.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(t, 2, when, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(t, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      t.step("insert ticket");
      const char* names[] = {"等级", "水分"};
      for (int k = 0; k < 2; ++k) {
        sqlite3_bind_text(v, 1, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(v, 2, names[k], -1, SQLITE_STATIC);
        // Ticket 7 gets 等级 2 and 水分 14.7; the ranges are 1 to 3 and 14.0 to 14.9.
        sqlite3_bind_double(v, 3, k == 0 ? 1 + i % 3 : 14.0 + (i % 10) / 10.0);
        v.step("insert value");
      }
    }
  });
  return path;
}

// The same pseudo-random ticket numbers for both sides: over the whole file
// (pages mostly read from the file system), or over 1000 tickets whose pages
// stay in SQLite's cache (what the adapter costs on top shows most there).
struct Keys {
  explicit Keys(int range = kTickets) : range(range) {}
  int range;
  unsigned state = 12345;
  std::string next() {
    // Unsigned overflow wraps by definition, and the shift drops the low bits, the least random
    // ones of such a generator. The first state is 3554416254, shifted 13884438, which gives
    // ticket 439 for a range of 1000 and 884439 for the whole file.
    state = state * 1103515245u + 12345u;
    return ticket_no(1 + static_cast<int>((state >> 8) % static_cast<unsigned>(range)));
  }
};

constexpr const char* kLookup = "select * from 收购数据表 where 检质证号=?";

void BM_Lookup_Connection(benchmark::State& state) {
  db::Connection c;
  if (!c.open(big_file(), kPassword)) {
    state.SkipWithError(c.last_error().c_str());
    return;
  }
  Keys keys(static_cast<int>(state.range(0)));
  double sum = 0;
  for (auto _ : state) {
    const int h = c.query(kLookup, {keys.next()});
    sum += c.field(h, "毛重").as_number();
    benchmark::DoNotOptimize(c.field(h, "姓名").as_text());
    benchmark::DoNotOptimize(c.field(h, "皮检完成").as_bool());
    c.close_recordset(h);
  }
  // Every ticket weighs 30000, so 1000 lookups must add up to exactly 30000000; a lookup without
  // its row makes the sum fall short and the run count as an error.
  if (sum != 30000.0 * static_cast<double>(state.iterations())) state.SkipWithError("a lookup found nothing");
}
// The argument reaches the function as state.range(0) and sets the range of Keys: the whole file,
// then the 1000 cached tickets.
BENCHMARK(BM_Lookup_Connection)->Arg(kTickets)->Arg(1000);

void BM_Lookup_RawSqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(big_file().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* st = nullptr;
  // Prepared once before the timed loop and reused in each pass; the persistent flag tells SQLite
  // that the statement will be kept for long.
  bench::check(sqlite3_prepare_v3(db, kLookup, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr), db, "prepare");
  Keys keys(static_cast<int>(state.range(0)));
  double sum = 0;
  for (auto _ : state) {
    const std::string no = keys.next();
    // SQLITE_STATIC binds without a copy, so `no` has to live until the statement is reset at the
    // end of the pass.
    sqlite3_bind_text(st, 1, no.c_str(), static_cast<int>(no.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      // Every column read, as a recordset reads its row.
      const int n = sqlite3_column_count(st);
      for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(st, i));
            break;
          case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(st, i));
            break;
          case SQLITE_TEXT:
            benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            benchmark::DoNotOptimize(sqlite3_column_bytes(st, i));
            break;
          default:
            break;
        }
      }
      // Columns are taken by position here: 10 is 毛重 and 6 is 姓名. A column put in front of them in
      // the table would shift both.
      sum += sqlite3_column_double(st, 10);
      benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 6))));
      benchmark::DoNotOptimize(sqlite3_column_int(st, 25) != 0);
    }
    // A statement that has been stepped refuses new bindings until it is reset.
    sqlite3_reset(st);
  }
  // sqlite3_close refuses to close a connection that still has unfinalized statements, so they go
  // first.
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (sum != 30000.0 * static_cast<double>(state.iterations())) state.SkipWithError("a lookup found nothing");
}
BENCHMARK(BM_Lookup_RawSqlite)->Arg(kTickets)->Arg(1000);

// The gross save's insert (the 14 gross columns), one transaction per ticket.
constexpr const char* kInsert =
    "insert into 收购数据表 (检质证号, 日期, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, 毛重, 毛检完成, "
    "检斤员, 手工标志) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Gives Bc1, Bc2 and so on for the connection and Br1 for raw SQLite; the leading B keeps them
// apart from the 2024 numbers of the built tickets.
std::string insert_no(const char* side, long long i) { return std::string("B") + side + std::to_string(i); }

// Brings the kept file back to its built tickets. The library may call a benchmark several times
// with growing iteration counts, and each call numbers its tickets from 1 again.
void remove_inserted(const char* side) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(big_file().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  const std::string sql = std::string("DELETE FROM 收购数据表 WHERE 检质证号 LIKE 'B") + side + "%'";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void BM_InsertTicket_Connection(benchmark::State& state) {
  db::Connection c;
  if (!c.open(big_file(), kPassword)) {
    state.SkipWithError(c.last_error().c_str());
    return;
  }
  const QDateTime when(QDate(2024, 3, 5), QTime(8, 7, 9));
  long long i = 0;
  for (auto _ : state) {
    bool ok = c.begin_transaction();
    // Each step runs only if the one before succeeded, so a failed begin inserts nothing and a
    // failed insert is not committed.
    ok = ok && c.execute(kInsert, {insert_no("c", ++i), when, "玉米", "五常市拉林镇红旗村三屯", "6222020000000000",
                                   "13900000000", "张三", "230000199001010000", "四轮", "黑A12345", 30000.0, true,
                                   "基准", false});
    ok = ok && c.commit();
    if (!ok) {
      state.SkipWithError(c.last_error().c_str());
      break;
    }
  }
  // Closed before the cleanup, which opens a connection of its own and could be locked out by a
  // transaction left open here.
  c.close();
  remove_inserted("c");
}
BENCHMARK(BM_InsertTicket_Connection)->Unit(benchmark::kMicrosecond);

void BM_InsertTicket_RawSqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(big_file().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt *begin = nullptr, *commit = nullptr, *ins = nullptr;
  // IMMEDIATE takes the write lock at the start rather than at the insert.
  bench::check(sqlite3_prepare_v3(db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin, nullptr), db, "begin");
  bench::check(sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit, nullptr), db, "commit");
  bench::check(sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &ins, nullptr), db, "insert");
  long long i = 0;
  for (auto _ : state) {
    sqlite3_step(begin);
    sqlite3_reset(begin);
    const std::string no = insert_no("r", ++i);
    const char* texts[] = {"玉米", "五常市拉林镇红旗村三屯", "6222020000000000", "13900000000", "张三",
                           "230000199001010000", "四轮", "黑A12345"};
    sqlite3_bind_text(ins, 1, no.c_str(), static_cast<int>(no.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 2, "2024-03-05 08:07:09", -1, SQLITE_STATIC);
    // Bind positions count from 1: the eight texts fill 3 (品名) to 10 (车牌号), and 毛重 follows at 11.
    for (int k = 0; k < 8; ++k) sqlite3_bind_text(ins, 3 + k, texts[k], -1, SQLITE_STATIC);
    sqlite3_bind_double(ins, 11, 30000.0);
    sqlite3_bind_int(ins, 12, 1);
    sqlite3_bind_text(ins, 13, "基准", -1, SQLITE_STATIC);
    sqlite3_bind_int(ins, 14, 0);
    const int rc = sqlite3_step(ins);
    sqlite3_reset(ins);
    const int rc2 = sqlite3_step(commit);
    sqlite3_reset(commit);
    // Neither statement returns rows, so SQLITE_DONE is the success code for both.
    if (rc != SQLITE_DONE || rc2 != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
  }
  sqlite3_finalize(begin);
  sqlite3_finalize(commit);
  sqlite3_finalize(ins);
  sqlite3_close(db);
  remove_inserted("r");
}
BENCHMARK(BM_InsertTicket_RawSqlite)->Unit(benchmark::kMicrosecond);

// What a window sees beyond the two: the ticket print's statement over the
// stored query, opening the file, and making a fresh one.
void BM_TicketPrintQuery_Connection(benchmark::State& state) {
  db::Connection c;
  if (!c.open(big_file(), kPassword)) {
    state.SkipWithError(c.last_error().c_str());
    return;
  }
  Keys keys;
  double moisture = 0;
  for (auto _ : state) {
    const std::string sql = "SELECT 收购数据表.*, 查询_扩展参数.* FROM 收购数据表 LEFT JOIN 查询_扩展参数 ON "
                            "收购数据表.检质证号 = 查询_扩展参数.jzzh where 检质证号='" +
                            keys.next() + "'";
    const int h = c.query(sql);
    if (h == 0) {
      state.SkipWithError(("the query failed: " + c.last_error()).c_str());
      break;
    }
    moisture += c.field(h, "水分").as_number();
    c.close_recordset(h);
  }
  // Every ticket has a 水分 of 14 to 14.9.
  if (moisture < 14.0 * static_cast<double>(state.iterations())) state.SkipWithError("a ticket's 水分 was not read");
}
BENCHMARK(BM_TicketPrintQuery_Connection)->Unit(benchmark::kMicrosecond);

void BM_PasswordCheck(benchmark::State& state) {
  // Hashing happens once, outside the loop; only the comparison with the stored form is timed.
  const std::string hash = text::make_stored_password(kPassword);
  for (auto _ : state) benchmark::DoNotOptimize(text::stored_password_matches(kPassword, hash));
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond);

void BM_OpenAgain(benchmark::State& state) {
  db::Connection c;
  for (auto _ : state) {
    // One Connection object is opened and closed again in each pass, so both halves count towards
    // the time.
    if (!c.open(big_file(), kPassword)) state.SkipWithError("open failed");
    c.close();
  }
}
BENCHMARK(BM_OpenAgain)->Unit(benchmark::kMicrosecond);

void BM_CreateDataFile(benchmark::State& state) {
  QTemporaryDir dir;
  int i = 0;
  for (auto _ : state) {
    db::NewDataFile fresh;
    fresh.unit_name = "粮库";
    fresh.operator_name = "张三";
    fresh.operator_password = "1234";
    std::string error;
    // The counter gives each pass a file name not used before, so a new file is made each time;
    // the files pile up until QTemporaryDir removes the folder at the end.
    if (!db::create_data_file(dir.path().toStdString() + "/f" + std::to_string(++i) + ".dat", fresh, &error))
      state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_CreateDataFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
