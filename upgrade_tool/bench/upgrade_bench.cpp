// The upgrade of an older data file of 1,000,000 tickets, from the click on
// 修改表 to the last log line; each iteration on a fresh copy of the file,
// made (and written to disk) outside the timing. Beside it the same two
// statements with SQLite's test of every existing row against the table's
// checks left on.
//
// The older file is built once and kept in the build folder
// (STATION_BENCH_DIR); later runs reuse it.
#include "platform/db/connection.h"
#include "platform/db/setup.h"
#include "testing/bench_data.h"
#include "testing/bench_main.h"
#include "upgrade_tool/upgrade.h"
#include "upgrade_tool/upgrade_window.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kTickets = 1000000;
constexpr const char* kPassword = "kqm3857";
constexpr const char* kDone = "开始升级数据库表...\r\n修改品种表完成\r\n修改收购数据表完成\r\n";

// The older file with 1,000,000 complete tickets and two parameter rows
// each, made on the first run.
const std::string& older_file() {
  static const std::string path = bench::build_once(
      bench::data_dir() + "/older-tickets-1m.dat",
      [](sqlite3* db) {
        bench::exec(db,
                    "INSERT INTO 品种表 VALUES ('01', '玉米', 1, 2, '玉米.grf', '', 0, 0, '1.2;1.18;1.16');"
                    "INSERT INTO 品种表 VALUES ('02', '大豆', 1, 1, '', '', 0, 0, '')");
        bench::Statement t(
            db,
            "INSERT INTO 收购数据表 (检质证号, 日期, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, "
            "毛重, 毛检完成, 检斤员, 手工标志, 皮重, 掺杂扣量, 净重, 扣量, 扣价, 扣款, 扣后净重, 结算单价, "
            "标准单价, 金额, 余额, 皮检完成) VALUES (?, ?, '玉米', '五常市拉林镇红旗村三屯', "
            "'6222020000000000', '13900000000', ?, '230000199001010000', '四轮', '黑A12345', 30000, 1, "
            "'基准', 0, 10000, 100, 19900, 200, 0.02, 5, 19700, 1.2, 1.22, 23635, 23635, 1)",
            "prepare ticket");
        bench::Statement v(db, "INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES (?, ?, ?, 1)",
                           "prepare value");
        for (int i = 1; i <= kTickets; ++i) {
          char no[32];
          std::snprintf(no, sizeof no, "2024%06d", i);
          char when[32];
          std::snprintf(when, sizeof when, "2024-%02d-%02d %02d:%02d:00", 1 + (i / 100000) % 12, 1 + (i / 4000) % 28,
                        6 + (i / 60) % 12, i % 60);
          const std::string name = "售粮人" + std::to_string(i % 5000);
          sqlite3_bind_text(t, 1, no, -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(t, 2, when, -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(t, 3, name.c_str(), -1, SQLITE_TRANSIENT);
          t.step("insert ticket");
          const char* names[] = {"等级", "水分"};
          for (int k = 0; k < 2; ++k) {
            sqlite3_bind_text(v, 1, no, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(v, 2, names[k], -1, SQLITE_STATIC);
            sqlite3_bind_double(v, 3, k == 0 ? 1 + i % 3 : 14.0 + (i % 10) / 10.0);
            v.step("insert value");
          }
        }
      },
      bench::bench_unit_file(/*older_schema=*/true));
  return path;
}

// A fresh copy of the older file, on disk as a station's file is (so the
// commit's sync does not write the copy itself).
std::string fresh_copy() {
  const std::string work = std::string(STATION_BENCH_DIR) + "/upgrade-work/sgdat.dat";
  std::filesystem::create_directories(std::filesystem::path(work).parent_path());
  std::filesystem::remove(work + "-journal");
  std::filesystem::copy_file(older_file(), work, std::filesystem::copy_options::overwrite_existing);
  const int fd = ::open(work.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) std::exit(1);
  ::close(fd);
  return work;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The tool as the clerk runs it: the click on 修改表 in the window.
void BM_UpgradeOlderFile_Click(benchmark::State& state) {
  for (auto _ : state) {
    const std::string path = fresh_copy();
    upgrade_tool::UpgradeWindow window(std::filesystem::path(path).parent_path().string());
    window.show();
    QCoreApplication::processEvents();
    window.编辑框1->set_text(path);
    const auto start = std::chrono::steady_clock::now();
    window.按钮2->click();
    state.SetIterationTime(seconds_since(start));
    if (window.log() != kDone) {
      state.SkipWithError(window.log().c_str());
      break;
    }
  }
}
BENCHMARK(BM_UpgradeOlderFile_Click)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same open and statements in one transaction, with SQLite testing every
// existing row against the table's checks as each column is added.
void BM_UpgradeOlderFile_RowTestOn(benchmark::State& state) {
  for (auto _ : state) {
    const std::string path = fresh_copy();
    const auto start = std::chrono::steady_clock::now();
    db::Connection c;
    bool ok = c.open(path, kPassword) && c.begin_transaction();
    for (const auto& column : db::schema::newer_only_columns())
      ok = ok && c.execute(upgrade_tool::add_column_statement(column));
    ok = ok && c.commit();
    state.SetIterationTime(seconds_since(start));
    if (!ok) {
      state.SkipWithError(c.last_error().c_str());
      break;
    }
  }
}
BENCHMARK(BM_UpgradeOlderFile_RowTestOn)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_application(
      argc, argv,
      [](QApplication&) {
        std::fprintf(stderr, "file: %s, %lld bytes\n", older_file().c_str(),
                     static_cast<long long>(std::filesystem::file_size(older_file())));
      },
      {}, bench::kUpgradeToolStart);
}
