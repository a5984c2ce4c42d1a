// The purchase ticket entry on a data file of 1,000,000 tickets with five
// parameter rows each, 300 of them dated on the benchmark's day: the
// next-number proposal, the recall's reads by ticket number, the reset and
// variety layout of the shown ticket window, and the gross and the tare
// save with their transactions.
//
// The file is built on the first run and kept in the build folder
// (STATION_BENCH_DIR); later runs reuse it. The station clock is set to the
// benchmark's day.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "formulas/tables.h"
#include "platform/db/connection.h"
#include "platform/text/text.h"
#include "platform/ui/style.h"
#include "shell/windows/station.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"
#include "tickets/numbering.h"
#include "tickets/ticket_saving.h"
#include "tickets/ticket_store.h"
#include "tickets/windows/purchase_ticket_window.h"

namespace {

constexpr int kTickets = 1000000;
constexpr int kTodaysTickets = 300;
constexpr const char* kPassword = "kqm3857";
const QDate kBenchDay(2024, 6, 15);

std::string ticket_no(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "2024%07d", i);
  return buf;
}

// The slot parameters of the bench variety 玉米, then the seven fixed names.
const char* const kSlotNames[] = {"等级", "水分", "杂质", "容重", "出糙", "整精", "色泽", "气味", "黄粒"};
const char* const kFixedNames[] = {"姓名", "身份证号", "住址", "联系电话", "车型", "车牌号", "银行卡号"};
// The five parameter rows each stored ticket has.
const char* const kTicketRows[] = {"等级", "水分", "杂质", "容重", "水分扣量"};

void add_price_settings(sqlite3* db) {
  bench::check(
      sqlite3_exec(db,
                   "INSERT INTO 品种表 VALUES ('01', '玉米', 1, 2, '收购票据.grf', '', 0, 0, '2.4;2.3;2.2', 3);"
                   "INSERT INTO 品种表 VALUES ('02', '大豆', 1, 1, '收购票据.grf', '', 0, 0, '', 0);",
                   nullptr, nullptr, nullptr),
      db, "varieties");
  int code = 1;
  auto add = [&](const char* name, bool entered) {
    const std::string c = std::to_string(code++);
    const std::string sql = "INSERT INTO 参数名表 (参数编号, 参数名, 输入) VALUES ('" + c + "', '" + name + "', " +
                            (entered ? "1" : "0") + ")";
    bench::check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "parameter name");
    const std::string assign = "INSERT INTO 品种参数表 VALUES ('" + c + "', '01', 0, 0, 0, 0, '" +
                               (entered ? "1" : "0") + "')";
    bench::check(sqlite3_exec(db, assign.c_str(), nullptr, nullptr, nullptr), db, "assignment");
  };
  for (const char* name : kSlotNames) add(name, true);
  for (const char* name : kFixedNames) add(name, true);
  add("水分扣量", false);
}

// The 1M-ticket file, made on the first run.
const std::string& big_file() {
  static const std::string path = bench::build_once(bench::data_dir() + "/purchase-1m.dat", [](sqlite3* db) {
    add_price_settings(db);
    bench::Statement t(db,
                       std::string(bench::kTicketInsert) +
                           "(?, ?, '玉米', '五常市拉林镇红旗村三屯', '6222020000000000', '13900000000', ?, "
                           "'230000199001010000', '四轮', '黑A12345', 30000, 1, '基准', 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?)",
                       "prepare ticket");
    bench::Statement v(db, "INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES (?, ?, ?, ?)",
                       "prepare value");
    for (int i = 1; i <= kTickets; ++i) {
      const std::string no = ticket_no(i);
      const bool today = i > kTickets - kTodaysTickets;
      // Every tenth of today's tickets is still pending.
      const bool pending = today && i % 10 == 0;
      char when[32];
      if (today) {
        std::snprintf(when, sizeof when, "2024-06-15 %02d:%02d:00", 6 + (i % 600) / 60, i % 60);
      } else {
        std::snprintf(when, sizeof when, "%d-%02d-%02d %02d:%02d:00", 2019 + (i / 200000), 1 + (i / 16000) % 12,
                      1 + (i / 600) % 28, 6 + (i / 60) % 12, i % 60);
      }
      const std::string name = "售粮人" + std::to_string(i % 5000);
      sqlite3_bind_text(t, 1, no.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(t, 2, when, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(t, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      const double done[] = {10000, 100, 19900, 200, 0.02, 5, 19700, 1.2, 1.22, 23640, 23635, 0};
      for (int k = 0; k < 12; ++k) {
        if (pending) {
          sqlite3_bind_null(t, 4 + k);
        } else {
          sqlite3_bind_double(t, 4 + k, done[k]);
        }
      }
      sqlite3_bind_int(t, 16, pending ? 0 : 1);
      t.step("insert ticket");
      const int rows = pending ? 4 : 5;
      for (int k = 0; k < rows; ++k) {
        sqlite3_bind_text(v, 1, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(v, 2, kTicketRows[k], -1, SQLITE_STATIC);
        sqlite3_bind_double(v, 3, k == 0 ? 1 + i % 3 : 14.0 + (i % 10) / 10.0);
        sqlite3_bind_int(v, 4, k < 4 ? 1 : 0);
        v.step("insert value");
      }
    }
  });
  return path;
}

// Pseudo-random ticket numbers over the whole file.
struct Keys {
  unsigned state = 12345;
  std::string next() {
    state = state * 1103515245u + 12345u;
    return ticket_no(1 + static_cast<int>((state >> 8) % static_cast<unsigned>(kTickets)));
  }
};

void BM_ProposeTicketNumber(benchmark::State& state) {
  db::Connection c;
  if (!c.open(big_file(), kPassword)) {
    state.SkipWithError(c.last_error().c_str());
    return;
  }
  text::ScopedTestClock clock(QDateTime(kBenchDay, QTime(14, 0)));
  std::string proposal;
  for (auto _ : state) {
    proposal = tickets::propose_ticket_number(c);
    benchmark::DoNotOptimize(proposal);
  }
  if (proposal != ticket_no(kTickets + 1)) state.SkipWithError(("unexpected proposal " + proposal).c_str());
}
BENCHMARK(BM_ProposeTicketNumber)->Unit(benchmark::kMicrosecond);

// What Enter on the number of a ticket reads: the count, the row, its
// parameter rows and its variety's scheme and rate.
void BM_RecallReads(benchmark::State& state) {
  db::Connection c;
  if (!c.open(big_file(), kPassword)) {
    state.SkipWithError(c.last_error().c_str());
    return;
  }
  Keys keys;
  std::size_t rows = 0;
  for (auto _ : state) {
    const std::string no = keys.next();
    const auto count = tickets::store::count_tickets(c, no);
    const auto ticket = tickets::store::ticket_by_number(c, no);
    const auto values = tickets::store::ticket_parameter_values(c, no);
    const auto variety = formulas::tables::variety_by_name(c, ticket ? ticket->variety : std::string());
    if (!count || *count != 1 || !ticket || !values || !variety) {
      state.SkipWithError("a recall read found nothing");
      break;
    }
    rows += values->size();
    benchmark::DoNotOptimize(variety->yard_deduction_rate);
  }
  if (rows < 5 * static_cast<std::size_t>(state.iterations())) state.SkipWithError("parameter rows missing");
}
BENCHMARK(BM_RecallReads)->Unit(benchmark::kMicrosecond);

// reset_ticket_form, then the layout of 玉米 (nine slots, the seven fixed
// names) as the pick from the variety list runs it, on the shown window.
void BM_ResetAndVarietyLayout(benchmark::State& state) {
  shell::Station station;
  if (!station.database.open(big_file(), kPassword)) {
    state.SkipWithError(station.database.last_error().c_str());
    return;
  }
  tickets::PurchaseTicketWindow window(station, tickets::TakeWeight{});
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    window.reset_ticket_form();
    window.ticket_first_pass = true;
    window.编辑框_品名->setEnabled(true);
    window.编辑框_品名->set_text("玉米");
    window.ticket_item_picked = 1;
    window.choose_variety();
    QApplication::processEvents();  // the Tab that ends the layout
  }
  if (window.parameter_labels[8]->text() != "黄粒" || !window.编辑框_车牌号->isEnabled() ||
      !window.编辑框_毛重->isEnabled()) {
    state.SkipWithError("the layout did not fill the window");
  }
}
BENCHMARK(BM_ResetAndVarietyLayout)->Unit(benchmark::kMillisecond);

// The saves' own tickets are removed after each benchmark, so the file stays
// as it was built.
void remove_saved(const char* prefix) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(big_file().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  const std::string p = prefix;
  const std::string sql = "DELETE FROM 收购数据表 WHERE 检质证号 LIKE '" + p + "%'; DELETE FROM 收购数据扩展表 WHERE 检质证号 LIKE '" +
                          p + "%'; DELETE FROM 售粮人 WHERE 姓名 = '基准售粮人'";
  bench::check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "clean up");
  sqlite3_close(db);
}

tickets::GrossTicket gross_ticket(const std::string& number) {
  tickets::GrossTicket g;
  g.row.number = number;
  g.row.date = QDateTime(kBenchDay, QTime(15, 0));
  g.row.variety = "玉米";
  g.row.address = "五常市拉林镇红旗村三屯";
  g.row.card = "6222020000000000";
  g.row.phone = "13900000000";
  g.row.name = "基准售粮人";
  g.row.id_number = "230000199001010000";
  g.row.vehicle_type = "四轮";
  g.row.plate = "黑A12345";
  g.row.weigher = "基准";
  g.gross_text = "30000";
  g.slot_rows = {{1, "等级", "2"}, {2, "水分", "15.5"}, {3, "杂质", "0.8"}, {4, "容重", "720"}, {5, "出糙", "78"}};
  return g;
}

// The gross save: the ticket and its five slot rows in one transaction, then
// the seller.
void BM_GrossSave(benchmark::State& state) {
  db::Connection c;
  if (!c.open(big_file(), kPassword)) {
    state.SkipWithError(c.last_error().c_str());
    return;
  }
  long long i = 0;
  tickets::SellerBoxes seller;
  seller.values.name = "基准售粮人";
  for (auto _ : state) {
    const tickets::GrossTicket g = gross_ticket("BG" + std::to_string(++i));
    if (tickets::save_gross_ticket(c, g).step != tickets::GrossSaveResult::Step::saved ||
        !tickets::record_seller(c, 0, seller)) {
      state.SkipWithError(c.last_error().c_str());
      break;
    }
  }
  c.close();
  remove_saved("BG");
}
BENCHMARK(BM_GrossSave)->Unit(benchmark::kMillisecond)->Iterations(2000);

// The tare save: the ticket's completion, its five slot updates and six
// computed items in one transaction, on tickets saved pending beforehand.
void BM_TareSave(benchmark::State& state) {
  db::Connection c;
  if (!c.open(big_file(), kPassword)) {
    state.SkipWithError(c.last_error().c_str());
    return;
  }
  const long long count = state.max_iterations;
  for (long long i = 1; i <= count; ++i) {
    if (tickets::save_gross_ticket(c, gross_ticket("BT" + std::to_string(i))).step !=
        tickets::GrossSaveResult::Step::saved) {
      state.SkipWithError(c.last_error().c_str());
      return;
    }
  }
  tickets::TareTicket tare;
  tare.row.weight_deduction = 99.7;
  tare.row.price_deduction = 0.03;
  tare.row.money_deduction = 7;
  tare.row.net_after_deductions = 19800.3;
  tare.row.settlement_price = 2.27;
  tare.row.standard_price = 2.3;
  tare.row.grain_value = 44946.68;
  tare.row.manual = false;
  tare.tare_text = "10000";
  tare.impurity_text = "100";
  tare.net_text = "19900";
  tare.amount_text = "44939.68";
  tare.slot_rows = gross_ticket("").slot_rows;
  tare.price_items = {{"杂质扣价", "0.02"}, {"色泽扣价", "0.01"}};
  tare.weight_items = {{"水分扣量", "99.7"}, {"杂质扣量", "0"}};
  tare.money_items = {{"卸车费", "5"}, {"整理费", "2"}};
  long long i = 0;
  for (auto _ : state) {
    tare.row.number = "BT" + std::to_string(++i);
    if (tickets::save_tare_ticket(c, tare, true) != tickets::TareSaveStep::saved) {
      state.SkipWithError(c.last_error().c_str());
      break;
    }
  }
  c.close();
  remove_saved("BT");
}
BENCHMARK(BM_TareSave)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
