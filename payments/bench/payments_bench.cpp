// The payment windows on large files:
// - the records page (show_payment_page: view, count, total, the page's
//   rows in the grid) on 100,000 vouchers with 200,000 lines, first and
//   last page, all records and filtered, and the same listing read through
//   the view's join for comparison;
// - the ticket choice on 1,000,000 tickets of which 1,000 have a balance,
//   from the window's creation to its filled grid;
// - the store step of the voucher save for 100 tickets on that file.
//
// The files are built once and kept in the build folder (STATION_BENCH_DIR).
#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "payments/money.h"
#include "payments/payment_tables.h"
#include "payments/windows/payment_records_page.h"
#include "payments/windows/payments_window.h"
#include "payments/windows/ticket_choice_window.h"
#include "platform/db/recordset.h"
#include "shell/windows/station.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"
#include "testing/bench_station.h"

namespace {

constexpr const char* kPassword = "kqm3857";
constexpr int kVouchers = 100000;
constexpr int kTickets = 1000000;
constexpr int kTicketsWithBalance = 1000;

void fill_records(sqlite3* db) {
  bench::Statement v(db,
                     "INSERT INTO 付款单 (单号, 日期, 应付, 实付, 付款人, 付款账号, 收款人, 身份证号, 收款账号, 备注) "
                     "VALUES (?, '2024-03-05 00:00:00', 300.5, 300.5, '赵会计', '6222000011112222', ?, "
                     "'230102198001011234', '6222021234567890', '')",
                     "prepare voucher");
  bench::Statement l(
      db,
      "INSERT INTO 付款明细 (付款单号, 检质证号, 姓名, 身份证号, 卡号, 品种, 车号, 应付金额, 实付金额, 余额) "
      "VALUES (?, ?, ?, '230102198001011234', '6222021234567890', '玉米', '黑A12345', ?, ?, 0)",
      "prepare line");
  for (int i = 1; i <= kVouchers; ++i) {
    char number[32], payee[32];
    std::snprintf(number, sizeof number, "%08d%03d", 20200101 + i / 999, i % 999 + 1);
    std::snprintf(payee, sizeof payee, "售粮人%d", i % 2000);
    sqlite3_bind_text(v, 1, number, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(v, 2, payee, -1, SQLITE_TRANSIENT);
    v.step("voucher");
    for (int k = 0; k < 2; ++k) {
      char ticket[32];
      std::snprintf(ticket, sizeof ticket, "J%07d%d", i, k);
      sqlite3_bind_text(l, 1, number, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(l, 2, ticket, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(l, 3, payee, -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(l, 4, k == 0 ? 100.5 : 200);
      sqlite3_bind_double(l, 5, k == 0 ? 100.5 : 200);
      l.step("line");
    }
  }
}

// Every 1000th ticket has a balance; the others are paid.
void fill_tickets(sqlite3* db) {
  bench::Statement t(db,
                     std::string(bench::kTicketInsert) +
                         "(?, '2024-03-05 08:30:00', '玉米', '红旗村', "
                         "'6222020000000000', '13900000000', ?, '230000199001010000', '四轮', '黑A12345', 30000, 1, "
                         "'基准', 0, 10000, 100, 19900, 200, 0.02, 5, 19700, 1.2, 1.22, 23640, 23635, ?, 1)",
                     "prepare ticket");
  for (int i = 1; i <= kTickets; ++i) {
    char no[32], name[32];
    std::snprintf(no, sizeof no, "2024%07d", i);
    std::snprintf(name, sizeof name, "售粮人%d", i % 5000);
    sqlite3_bind_text(t, 1, no, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(t, 2, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(t, 3, i % (kTickets / kTicketsWithBalance) == 0 ? 23635.5 : 0.0);
    t.step("ticket");
  }
}

struct Bench {
  explicit Bench(const std::string& file) {
    station.program_folder = file.substr(0, file.rfind('/'));
    station.data_file_password = kPassword;
    if (!station.database.open(file, kPassword)) {
      std::fprintf(stderr, "cannot open %s\n", file.c_str());
      std::exit(1);
    }
    station.use_dialogs(dialogs);
  }
  // No message is expected on these paths.
  bench::AnsweringDialogs dialogs{"unexpected message: "};
  shell::Station station;
};

Bench& records_bench() {
  static Bench b(bench::build_once(bench::data_dir() + "/payments-100k-v3.dat", fill_records));
  return b;
}

Bench& tickets_bench() {
  static Bench b(bench::build_once(bench::data_dir() + "/payments-tickets-1m-v3.dat", fill_tickets));
  return b;
}

// The windows live until the process ends (they are not destroyed after
// the application object).
payments::PaymentsWindow& records_window() {
  static auto* window = new payments::PaymentsWindow(records_bench().station);
  return *window;
}

// 200,000 lines: 14,286 pages, the last of 10 lines.
constexpr long long kLines = 2LL * kVouchers;
constexpr long long kPages = (kLines + payments::kRecordsPerPage - 1) / payments::kRecordsPerPage;
constexpr long long kLastPageLines = kLines - (kPages - 1) * payments::kRecordsPerPage;

// `rows` lines on the page shown, no message.
void show_page(benchmark::State& state, long long page, const payments::RecordFilter& filter, long long rows) {
  payments::PaymentRecordsPage& records = records_window().records_page();
  const int messages_before = records_bench().dialogs.messages;
  for (auto _ : state) {
    records.payment_page = page;
    records.show_payment_page(filter);
    benchmark::DoNotOptimize(records.高级表格记录->rowCount());
  }
  state.counters["rows"] = records.高级表格记录->rowCount();
  state.counters["page"] = static_cast<double>(records.payment_page);
  if (records.高级表格记录->rowCount() != rows || records_bench().dialogs.messages != messages_before) {
    state.SkipWithError("not the page's lines");
  }
}

void BM_ShowPaymentPage_First(benchmark::State& state) { show_page(state, 1, {}, payments::kRecordsPerPage); }
void BM_ShowPaymentPage_Last(benchmark::State& state) { show_page(state, 1000000, {}, kLastPageLines); }
// A payee with 50 vouchers (100 lines): a header column.
void BM_ShowPaymentPage_FilteredByPayee(benchmark::State& state) {
  show_page(state, 1, {"收款人", "等于", "售粮人7"}, payments::kRecordsPerPage);
}
// The same seller by a line column.
void BM_ShowPaymentPage_FilteredByName(benchmark::State& state) {
  show_page(state, 1, {"姓名", "等于", "售粮人7"}, payments::kRecordsPerPage);
}

// The same pages read through the payment view (RecordsPlan::View), for
// comparison.
void view_page(benchmark::State& state, long long page, long long lines) {
  db::Connection& db = records_bench().station.database;
  for (auto _ : state) {
    payments::create_payment_view(db);  // refused once the view is there, as at every listing
    const auto totals = payments::count_payment_records(db, {}, payments::RecordsPlan::View);
    const auto rows = payments::payment_page_records(db, {}, page, payments::RecordsPlan::View);
    benchmark::DoNotOptimize(totals);
    benchmark::DoNotOptimize(rows);
    if (!totals || totals->count != kLines || !rows || static_cast<long long>(rows->size()) != lines) {
      state.SkipWithError("the view did not give the page's lines");
      break;
    }
  }
}
void BM_ThroughTheView_First(benchmark::State& state) { view_page(state, 1, payments::kRecordsPerPage); }
void BM_ThroughTheView_Last(benchmark::State& state) { view_page(state, kPages, kLastPageLines); }

// The parts of a listing: the count and total, the page's rows, the check
// of the voucher numbers' index, the view statement that fails.
void BM_Part_CountAndTotal(benchmark::State& state) {
  db::Connection& db = records_bench().station.database;
  std::optional<payments::RecordTotals> totals;
  for (auto _ : state) {
    totals = payments::count_payment_records(db, {});
    benchmark::DoNotOptimize(totals);
  }
  if (!totals || totals->count != kLines) state.SkipWithError("not every line counted");
}
void BM_Part_LastPageRows(benchmark::State& state) {
  db::Connection& db = records_bench().station.database;
  std::optional<std::vector<payments::PaymentRecord>> rows;
  for (auto _ : state) {
    rows = payments::payment_page_records(db, {}, kPages);
    benchmark::DoNotOptimize(rows);
  }
  if (!rows || rows->size() != static_cast<std::size_t>(kLastPageLines)) state.SkipWithError("not the last page");
}
void BM_Part_UniqueCheck(benchmark::State& state) {
  db::Connection& db = records_bench().station.database;
  for (auto _ : state) benchmark::DoNotOptimize(payments::voucher_numbers_unique(db));
}
// The view is there already, so its statement is refused: what every
// listing through the view pays first.
void BM_Part_CreateView(benchmark::State& state) {
  db::Connection& db = records_bench().station.database;
  payments::create_payment_view(db);
  bool refused = true;
  for (auto _ : state) refused = !payments::create_payment_view(db) && refused;
  db::Recordset view(db, "SELECT count(*) FROM sqlite_master WHERE type = 'view' AND name = '付款'");
  if (!refused || !view.ok() || view.eof() || view.field(1).as_integer() != 1) {
    state.SkipWithError("not the statement refused for the view that is there");
  }
}
BENCHMARK(BM_Part_CountAndTotal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_LastPageRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_UniqueCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Part_CreateView)->Unit(benchmark::kMicrosecond);

void BM_TicketChoice_CreationToFilledGrid(benchmark::State& state) {
  static auto* payments = new payments::PaymentsWindow(tickets_bench().station);
  int rows = 0;
  for (auto _ : state) {
    payments::TicketChoiceWindow choice(tickets_bench().station, *payments);
    rows = choice.高级表格选择单据->rowCount();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
  if (rows != kTicketsWithBalance || tickets_bench().dialogs.messages) state.SkipWithError("not the tickets to pay");
}

// The search alone.
void BM_Part_TicketSearch(benchmark::State& state) {
  db::Connection& db = tickets_bench().station.database;
  std::optional<std::vector<payments::PayableTicket>> found;
  for (auto _ : state) {
    found = payments::find_tickets_to_pay(db, "余额", "大于", "0");
    benchmark::DoNotOptimize(found);
  }
  if (!found || found->size() != static_cast<std::size_t>(kTicketsWithBalance)) {
    state.SkipWithError("not the tickets to pay");
  }
}
BENCHMARK(BM_Part_TicketSearch)->Unit(benchmark::kMillisecond);

void BM_StoreVoucher_100Tickets(benchmark::State& state) {
  db::Connection& db = tickets_bench().station.database;
  payments::Voucher v;
  v.number = "20240305001";
  v.day = QDate(2024, 3, 5);
  v.payer = "赵会计";
  v.payer_account = "6222000011112222";
  v.payee = "售粮人";
  v.payee_account = "6222021234567890";
  const long long balance = payments::to_cents(23635.5);
  for (int i = 1; i <= 100; ++i) {
    char no[32];
    std::snprintf(no, sizeof no, "2024%07d", i * (kTickets / kTicketsWithBalance));
    payments::VoucherLine line;
    line.ticket_no = no;
    line.name = "售粮人";
    line.payable = balance;
    line.paid = balance;
    line.balance = 0;
    v.lines.push_back(line);
    v.payable += balance;
  }
  v.paid = v.payable;
  for (auto _ : state) {
    const payments::SaveResult r = payments::store_voucher(db, v);
    if (r.outcome != payments::SaveOutcome::Saved) {
      state.SkipWithError("the voucher was not stored");
      break;
    }
    state.PauseTiming();
    // Back as it was for the next round.
    db.begin_transaction();
    db.execute("delete from 付款明细 where 付款单号=?", {v.number});
    db.execute("delete from 付款单 where 单号=?", {v.number});
    for (const payments::VoucherLine& line : v.lines)
      db.execute("update 收购数据表 set 余额=? where 检质证号=?", {payments::cents_to_yuan(balance), line.ticket_no});
    db.commit();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ShowPaymentPage_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPaymentPage_Last)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPaymentPage_FilteredByPayee)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPaymentPage_FilteredByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThroughTheView_First)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ThroughTheView_Last)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TicketChoice_CreationToFilledGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreVoucher_100Tickets)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
