// The ticket modification window on a data file of 1,000,000 complete
// tickets with six parameter rows each (three slots, three computed items)
// and a payment line on every tenth: the search that loads a ticket into the
// shown window, and the save of a complete ticket with its recalculation,
// history rows and print, the print window answered at once by the dialog
// seam.
//
// The file and its program folder (with the ticket template) are built on
// the first run and kept in the build folder (STATION_BENCH_DIR); later runs
// reuse them. The saves modify the tickets they pick, as a station would.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/db/connection.h"
#include "platform/ui/style.h"
#include "shell/windows/station.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"
#include "testing/bench_station.h"
#include "tickets/windows/ticket_group.h"
#include "tickets/windows/ticket_modify_window.h"

namespace {

constexpr int kTickets = 1000000;
constexpr const char* kPassword = "kqm3857";

std::string ticket_no(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "2023%07d", i);
  return buf;
}

// 玉米 by grade with a price, a weight and a money deduction and the amount.
void add_price_settings(sqlite3* db) {
  bench::exec(
      db,
      "INSERT INTO 品种表 VALUES ('01', '玉米', 1, 2, '收购票据.grf', '', 0, 0, '2.4;2.3;2.2', 3);"
      "INSERT INTO 参数名表 (参数编号, 参数名, 输入) VALUES ('1', '等级', 1), ('2', '水分', 1), ('3', '杂质', 1), "
      "('11', '水分扣量', 0), ('12', '杂质扣价', 0), ('13', '卸车费', 0);"
      "INSERT INTO 参数计算表 (品种编号, 参数编号, 类型, 约束参数, 最小值, 最大值, 计算顺序, 公式, 保留位数) VALUES "
      "('01', '12', 2, '', 0, 0, 1, '[杂质]*0.01', 4), "
      "('01', '11', 1, '水分', 14, 30, 1, '([水分]-14)*0.01*[净重]', 1), "
      "('01', '13', 3, '', 0, 0, 1, '5', 2), "
      "('01', '00', 4, '', 0, 0, 0, '[结算单价]*[扣后净重]-[扣款]', 2)");
}

// The program folder: the data file and the ticket template.
const std::string& folder() {
  static const std::string path = [] {
    const std::string dir = bench::data_dir("modify-1m");
    const QString grf = QString::fromStdString(bench::data_dir("modify-1m/票据") + "/收购票据.grf");
    if (!QFile::exists(grf)) QFile::copy(QStringLiteral(STATION_TICKET_TEMPLATES "/收购票据.grf"), grf);
    bench::build_once(dir + "/sgdat.dat", [](sqlite3* db) {
      add_price_settings(db);
      bench::Statement t(db,
                         std::string(bench::kTicketInsert) +
                             "(?, ?, '玉米', '五常市拉林镇红旗村三屯', '6222020000000000', '13900000000', ?, "
                             "'230000199001010000', '四轮', '黑A12345', 30000, 1, '基准', 0, 10000, 100, 19900, 199, "
                             "0.02, 5, 19701, 2.28, 2.3, 44918.28, 44913.28, ?, 1)",
                         "prepare ticket");
      bench::Statement v(db, "INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES (?, ?, ?, ?)",
                         "prepare value");
      bench::Statement pay(db,
                           "INSERT INTO 付款明细 (付款单号, 检质证号, 姓名, 应付金额, 实付金额, 余额) VALUES "
                           "(?, ?, ?, 44913.28, 44913.28, 0)",
                           "prepare payment");
      const char* const names[] = {"等级", "水分", "杂质", "杂质扣价", "水分扣量", "卸车费"};
      for (int i = 1; i <= kTickets; ++i) {
        const std::string no = ticket_no(i);
        const bool paid = i % 10 == 0;
        char when[32];
        std::snprintf(when, sizeof when, "%d-%02d-%02d %02d:%02d:00", 2019 + (i / 200000), 1 + (i / 16000) % 12,
                      1 + (i / 600) % 28, 6 + (i / 60) % 12, i % 60);
        const std::string name = "售粮人" + std::to_string(i % 5000);
        sqlite3_bind_text(t, 1, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, 2, when, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(t, 4, paid ? 0 : 44913.28);
        t.step("insert ticket");
        const double values[] = {static_cast<double>(1 + i % 3), 15.0 + (i % 10) / 10.0, 2, 0.02, 199, 5};
        for (int k = 0; k < 6; ++k) {
          sqlite3_bind_text(v, 1, no.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(v, 2, names[k], -1, SQLITE_STATIC);
          sqlite3_bind_double(v, 3, values[k]);
          sqlite3_bind_int(v, 4, k < 3 ? 1 : 0);
          v.step("insert value");
        }
        if (paid) {
          const std::string voucher = "FK" + std::to_string(i / 10);
          sqlite3_bind_text(pay, 1, voucher.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(pay, 2, no.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(pay, 3, name.c_str(), -1, SQLITE_TRANSIENT);
          pay.step("insert payment");
        }
      }
    });
    return dir;
  }();
  return path;
}

struct Bench {
  Bench() {
    station.program_folder = folder();
    station.data_file_password = kPassword;
    if (!station.database.open(station.data_file_path(), kPassword)) {
      std::fprintf(stderr, "cannot open %s\n", station.data_file_path().c_str());
      std::exit(1);
    }
    station.use_dialogs(dialogs);
    // Printing goes to a file, should a print ever be asked for.
    tickets::ticket_print_report(station).report.set_print_output_file(folder() + "/print.pdf");
    window = std::make_unique<tickets::TicketModifyWindow>(station);
    window->show();
    QApplication::processEvents();
  }
  void search(const std::string& number) {
    window->编辑框1->set_text(number);
    window->search_ticket();
  }
  // Every modal window returns at once; a message box is counted (none is
  // expected on these paths).
  bench::AnsweringDialogs dialogs;
  shell::Station station;
  std::unique_ptr<tickets::TicketModifyWindow> window;
};

Bench& bench() {
  static Bench* b = new Bench();  // outlives the benchmarks, not the application
  return *b;
}

// Pseudo-random ticket numbers over the whole file; `unpaid` skips the
// tickets with a payment line.
struct Keys {
  unsigned state = 12345;
  std::string next(bool unpaid) {
    for (;;) {
      state = state * 1103515245u + 12345u;
      const int i = 1 + static_cast<int>((state >> 8) % static_cast<unsigned>(kTickets));
      if (!unpaid || i % 10 != 0) return ticket_no(i);
    }
  }
};

void BM_SearchAndLoad(benchmark::State& state) {
  Bench& b = bench();
  Keys keys;
  std::string number;
  for (auto _ : state) {
    number = keys.next(false);
    b.search(number);
  }
  if (b.window->loaded_number() != number || b.window->parameter_labels[2]->text() != "杂质" ||
      b.window->编辑框_金额->text().isEmpty() || b.dialogs.messages != 0) {
    state.SkipWithError(("the search did not load the ticket: " + b.dialogs.last).c_str());
  }
}
BENCHMARK(BM_SearchAndLoad)->Unit(benchmark::kMillisecond);

void BM_SaveCompleteTicket(benchmark::State& state) {
  Bench& b = bench();
  Keys keys;
  keys.state = 777;
  const int windows_before = b.dialogs.windows;
  for (auto _ : state) {
    state.PauseTiming();
    b.search(keys.next(true));
    b.window->编辑框_掺杂->set_text("120");
    state.ResumeTiming();
    b.window->save_ticket();
  }
  if (b.dialogs.messages != 0 || b.window->标签_其它->text() != "**数据已保持！" ||
      b.dialogs.windows - windows_before != static_cast<int>(state.iterations())) {
    state.SkipWithError(("a save did not go through: " + b.dialogs.last).c_str());
  }
}
BENCHMARK(BM_SaveCompleteTicket)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
