#include "platform/db/snapshot.h"

#include "platform/db/datafile.h"
#include "platform/db/fileops.h"

#include <sqlite3.h>

#include <chrono>

namespace db {
namespace {

bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// The one row "ok" of a quick check, or what it found.
bool passes_quick_check(const std::string& path, std::string* why) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    const std::string e = db ? sqlite3_errmsg(db) : "cannot open the copy";
    sqlite3_close(db);
    return fail(why, "check: " + e);
  }
  sqlite3_stmt* st = nullptr;
  std::string result;
  int rows = 0;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      if (rows++ == 0 && t) result = reinterpret_cast<const char*>(t);
    }
  }
  const std::string error = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (rc != SQLITE_DONE) return fail(why, "check: " + error);
  if (rows != 1 || result != "ok") return fail(why, "check: " + result);
  return true;
}

// Waits for the source in steps of a millisecond until the deadline: a
// writer that commits one transaction after another leaves the file free
// only for moments, which SQLite's own growing waits would mostly miss.
int wait_briefly(void* deadline, int) {
  if (std::chrono::steady_clock::now() >= *static_cast<std::chrono::steady_clock::time_point*>(deadline)) return 0;
  sqlite3_sleep(1);
  return 1;
}

}  // namespace

bool snapshot_file(const std::string& source, const std::string& target, std::string* why, int busy_timeout_ms) {
  std::string reason;
  // A WAL file, a text or nothing at all: no copy (and a WAL file opened
  // here would get -wal and -shm files beside it).
  if (!looks_like_data_file(source, &reason)) return fail(why, "source: " + reason);

  sqlite3* from = nullptr;
  sqlite3* to = nullptr;
  const auto close_both = [&] {
    sqlite3_close(to);
    sqlite3_close(from);
  };
  if (sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    reason = from ? sqlite3_errmsg(from) : "cannot open the source";
    close_both();
    return fail(why, "source: " + reason);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busy_timeout_ms);
  sqlite3_busy_handler(from, wait_briefly, &deadline);
  if (sqlite3_open_v2(target.c_str(), &to, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    reason = to ? sqlite3_errmsg(to) : "cannot open the copy";
    close_both();
    return fail(why, "copy: " + reason);
  }
  // The copy is a private temporary until it is renamed into place: no
  // journal of its own; it is synced once, whole, below.
  sqlite3_exec(to, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(to, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);

  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) {
    reason = sqlite3_errmsg(to);
    close_both();
    return fail(why, "copy: " + reason);
  }
  // All pages in one step: the source stays read-locked from the first page
  // to the last, so no commit of another process falls in between. A writer
  // in its commit makes the step wait (the source's busy handler); past the
  // deadline the copy fails.
  int rc;
  while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_OK) {
    if (std::chrono::steady_clock::now() >= deadline) break;
    if (rc != SQLITE_OK) sqlite3_sleep(5);
  }
  const int finished = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE || finished != SQLITE_OK) {
    reason = rc == SQLITE_DONE ? sqlite3_errstr(finished) : sqlite3_errstr(rc);
    close_both();
    return fail(why, "copy: " + reason);
  }
  const int closed = sqlite3_close(to);
  to = nullptr;
  sqlite3_close(from);
  from = nullptr;
  if (closed != SQLITE_OK) return fail(why, "copy: not closed");

  if (!fileops::sync_file(target)) return fail(why, "copy: sync failed");
  if (!looks_like_data_file(target, &reason)) return fail(why, "copy: " + reason);
  return passes_quick_check(target, why);
}

}  // namespace db
