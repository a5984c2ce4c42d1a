// The payment windows on large files:
// - the records page (show_payment_page: the page's rows in the grid, the
//   count, total and page label) on 100,000 and 1,000,000 lines (two a
//   voucher, 2,000 payees in turn): first, middle and last page of all
//   records and of one payee's (收款人, 50 and 500 lines); the same page
//   once a change makes the page count and total the lines again; and the
//   listing of a line once per voucher row of its number (as on a file
//   without unique voucher numbers) for comparison;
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
#include <map>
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
constexpr int kTickets = 1000000;
constexpr int kTicketsWithBalance = 1000;
constexpr int kPayees = 2000;

// `lines` payment lines, two a voucher; voucher i pays 售粮人(i % 2000).
void fill_records(sqlite3* db, int lines) {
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
  for (int i = 1; i <= lines / 2; ++i) {
    char number[32], payee[32];
    std::snprintf(number, sizeof number, "%08d%03d", 20200101 + i / 999, i % 999 + 1);
    std::snprintf(payee, sizeof payee, "售粮人%d", i % kPayees);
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
  // The values must keep to the order kTicketInsert expects; number, name and balance are the
  // three that vary.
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
    // With a step of 1000, tickets 1000, 2000 and so on up to 1000000 get 23635.5, the amount that
    // BM_StoreVoucher_100Tickets pays off.
    sqlite3_bind_double(t, 3, i % (kTickets / kTicketsWithBalance) == 0 ? 23635.5 : 0.0);
    t.step("ticket");
  }
}

struct Bench {
  explicit Bench(const std::string& file) {
    station.program_folder = file.substr(0, file.rfind('/'));
    station.data_file_password = kPassword;
    // Without an open file there is nothing to measure, so the whole run ends here instead of
    // timing errors.
    if (!station.database.open(file, kPassword)) {
      std::fprintf(stderr, "cannot open %s\n", file.c_str());
      std::exit(1);
    }
    station.use_dialogs(dialogs);
  }
  // No message is expected on these paths.
  bench::AnsweringDialogs dialogs{"unexpected message: "};
  // Declared after dialogs so that it is destroyed first: the station has been given dialogs to
  // use.
  shell::Station station;
};

// The records file of `lines` lines with its payments window, made once;
// the windows live until the process ends (they are not destroyed after the
// application object).
struct RecordsFile {
  explicit RecordsFile(int lines)
      : bench(bench::build_once(bench::data_dir() + "/payments-lines-" + std::to_string(lines) + ".dat",
                                [lines](sqlite3* db) { fill_records(db, lines); })),
        window(new payments::PaymentsWindow(bench.station)) {}
  Bench bench;
  payments::PaymentsWindow* window;
};

RecordsFile& records_file(int lines) {
  static std::map<int, std::unique_ptr<RecordsFile>> files;
  std::unique_ptr<RecordsFile>& file = files[lines];
  if (!file) file = std::make_unique<RecordsFile>(lines);
  return *file;
}

Bench& records_bench() { return records_file(100000).bench; }  // the view file

Bench& tickets_bench() {
  static Bench b(bench::build_once(bench::data_dir() + "/payments-tickets-1m-v3.dat", fill_tickets));
  return b;
}

enum class Page { First, Middle, Last };

const payments::RecordFilter kPayee7{"收款人", "等于", "售粮人7"};

// Lists one page (Arg: the lines of the file), arriving from another page
// (listed untimed before it: the first page for the others, the last for
// the first), and checks that it shows the rows, page label and positions
// it should, without a message. With `change`, each round first changes a
// voucher row, as a save does, so the page counts and totals the lines
// again.
void records_page(benchmark::State& state, Page where, bool filtered, bool change = false) {
  const int lines = static_cast<int>(state.range(0));
  RecordsFile& file = records_file(lines);
  payments::PaymentRecordsPage& records = file.window->records_page();
  const payments::RecordFilter filter = filtered ? kPayee7 : payments::RecordFilter{};
  const long long listed = filtered ? lines / kPayees : lines;
  const long long pages = payments::payment_page_count(listed);
  const long long page = where == Page::First ? 1 : where == Page::Middle ? (pages + 1) / 2 : pages;
  const long long rows = page < pages ? payments::kRecordsPerPage : listed - (pages - 1) * payments::kRecordsPerPage;
  db::Connection& db = file.bench.station.database;
  const int messages = file.bench.dialogs.messages;
  const long long elsewhere = page == 1 ? pages : 1;
  for (auto _ : state) {
    state.PauseTiming();
    records.payment_page = elsewhere;
    records.show_payment_page(filter);
    if (change &&
        !db.execute("update 付款单 set 备注 = ? where ID = 1", {std::string(state.iterations() % 2 ? "a" : "")}))
      state.SkipWithError("the change failed");
    state.ResumeTiming();
    records.payment_page = page;
    records.show_payment_page(filter);
    benchmark::DoNotOptimize(records.高级表格记录->rowCount());
  }
  const std::string label = std::to_string(page) + "/" + std::to_string(pages);
  if (file.bench.dialogs.messages != messages) {
    state.SkipWithError(("a message: " + file.bench.dialogs.last).c_str());
  } else if (records.高级表格记录->rowCount() != rows || records.标签页码->text().toStdString() != label) {
    state.SkipWithError(("listed " + std::to_string(records.高级表格记录->rowCount()) + " rows as " +
                         records.标签页码->text().toStdString() + ", not " + std::to_string(rows) + " as " + label)
                            .c_str());
  } else if (records.高级表格记录->item(0, 0)->text().toLongLong() != (page - 1) * payments::kRecordsPerPage + 1) {
    state.SkipWithError("the first row is not the page's first position");
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["page"] = static_cast<double>(page);
}

void BM_RecordsPage_First(benchmark::State& state) { records_page(state, Page::First, false); }
void BM_RecordsPage_Middle(benchmark::State& state) { records_page(state, Page::Middle, false); }
void BM_RecordsPage_Last(benchmark::State& state) { records_page(state, Page::Last, false); }
void BM_RecordsPage_PayeeFirst(benchmark::State& state) { records_page(state, Page::First, true); }
void BM_RecordsPage_PayeeMiddle(benchmark::State& state) { records_page(state, Page::Middle, true); }
void BM_RecordsPage_PayeeLast(benchmark::State& state) { records_page(state, Page::Last, true); }
void BM_RecordsPage_FirstAfterAChange(benchmark::State& state) { records_page(state, Page::First, false, true); }
void BM_RecordsPage_PayeeFirstAfterAChange(benchmark::State& state) {
  records_page(state, Page::First, true, true);
}
BENCHMARK(BM_RecordsPage_First)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsPage_Middle)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsPage_Last)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsPage_PayeeFirst)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsPage_PayeeMiddle)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsPage_PayeeLast)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsPage_FirstAfterAChange)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsPage_PayeeFirstAfterAChange)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The view file: 100,000 lines, 7,143 pages, the last of 12 lines.
constexpr long long kLines = 100000;
constexpr long long kPages = (kLines + payments::kRecordsPerPage - 1) / payments::kRecordsPerPage;
constexpr long long kLastPageLines = kLines - (kPages - 1) * payments::kRecordsPerPage;

// A line once per voucher row of its number, counted and paged afresh, for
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
    // Picks tickets that fill_tickets gave a balance: i = 1 gives 20240001000, i = 100 gives
    // 20240100000.
    std::snprintf(no, sizeof no, "2024%07d", i * (kTickets / kTicketsWithBalance));
    payments::VoucherLine line;
    line.ticket_no = no;
    line.name = "售粮人";
    line.payable = balance;
    line.paid = balance;
    line.balance = 0;
    v.lines.push_back(line);
    // Summed in whole cents, so nothing is lost to rounding: 100 x 2363550 = 236355000.
    v.payable += balance;
  }
  v.paid = v.payable;
  for (auto _ : state) {
    const payments::SaveResult r = payments::store_voucher(db, v);
    // A save that did not go through must not be reported as a fast one, so the case is marked as
    // failed and its rounds stop.
    if (r.outcome != payments::SaveOutcome::Saved) {
      state.SkipWithError("the voucher was not stored");
      break;
    }
    // The undo is kept off the clock. Without it the next round would meet its own voucher number
    // and tickets already paid, and the file, kept for later runs, would have lost balances that
    // the ticket cases search for.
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

BENCHMARK(BM_ThroughTheView_First)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ThroughTheView_Last)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TicketChoice_CreationToFilledGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreVoucher_100Tickets)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
