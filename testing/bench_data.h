// What the benchmarks share to build their large data files: each file is
// built once under STATION_BENCH_DIR (the build tree's bench-data, set by
// station_add_benchmark) and kept, so later runs measure at once.
//
// A file is written under a temporary name and renamed into place only when
// it is whole, so a run stopped half-way leaves no file that a later run
// would take for a finished one. A failed build step ends the run.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/db/setup.h"

#ifndef STATION_BENCH_DIR
#error "STATION_BENCH_DIR is defined for the targets made with station_add_benchmark"
#endif

namespace bench {

inline bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Ends the run on a failed step of a build.
inline void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

inline void exec(sqlite3* db, const std::string& sql) {
  check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// A statement prepared for a build, finalized when it goes; it converts to
// the raw statement for sqlite3_bind_*.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql, const char* what) : db_(db) {
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr), db, what);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  operator sqlite3_stmt*() const { return statement_; }

  // Runs the bound statement, then readies it for the next row.
  void step(const char* what) {
    check(sqlite3_step(statement_), db_, what);
    sqlite3_reset(statement_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// The folder of the kept files (or `sub` in it), made when missing.
inline std::string data_dir(const std::string& sub = {}) {
  const std::string dir = sub.empty() ? std::string(STATION_BENCH_DIR) : std::string(STATION_BENCH_DIR) + "/" + sub;
  QDir().mkpath(QString::fromStdString(dir));
  return dir;
}

// The new data file every benchmark file starts as, of the older schema
// (without 品种表.场地扣量 and 收购数据表.粮食价款) when asked.
inline db::NewDataFile bench_unit_file(bool older_schema = false) {
  db::NewDataFile fresh;
  fresh.unit_name = "基准粮库";
  fresh.operator_name = "基准";
  fresh.operator_password = "x";
  fresh.older_schema = older_schema;
  return fresh;
}

// The data file at `path`, made once: `fresh` written under a temporary
// name, filled by `fill` on a raw connection in one transaction (without
// syncs: a crash only loses the temporary file), then renamed into place. A
// later run finds it and returns at once.
inline std::string build_once(const std::string& path, const std::function<void(sqlite3*)>& fill,
                              const db::NewDataFile& fresh = bench_unit_file()) {
  if (exists(path)) return path;
  const std::string building = path + ".building";
  std::remove(building.c_str());
  std::string error;
  if (!db::create_data_file(building, fresh, &error)) {
    std::fprintf(stderr, "cannot make the file: %s\n", error.c_str());
    std::exit(1);
  }
  std::fprintf(stderr, "building %s (once) ...\n", path.c_str());
  sqlite3* db = nullptr;
  check(sqlite3_open(building.c_str(), &db), db, "open");
  check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
  fill(db);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
  if (std::rename(building.c_str(), path.c_str()) != 0) std::exit(1);
  return path;
}

// The insert of a whole newer ticket up to VALUES: the gross columns, the
// tare's and the computed ones. Each file adds its own values.
constexpr const char* kTicketInsert =
    "INSERT INTO 收购数据表 (检质证号, 日期, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, 毛重, 毛检完成, "
    "检斤员, 手工标志, 皮重, 掺杂扣量, 净重, 扣量, 扣价, 扣款, 扣后净重, 结算单价, 标准单价, 粮食价款, 金额, 余额, "
    "皮检完成) VALUES ";

}  // namespace bench
