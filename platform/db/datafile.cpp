#include "platform/db/datafile.h"

#include "platform/db/schema.h"
#include "platform/text/text.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

namespace db {
namespace {

// yescrypt takes some 30 ms per hash and per check, on purpose. A process
// that opens the same file again (the report engine opens its own connection
// for every report) or makes several files (the tests make one per case)
// need not pay that again for a pair it has already worked out. Only pairs
// that were hashed or checked for real are remembered, a handful at most.
class PasswordMemo {
 public:
  bool checked(const std::string& hash, const std::string& password) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [h, p] : checked_)
      if (h == hash && p == password) return true;
    return false;
  }
  void remember_check(const std::string& hash, const std::string& password) {
    std::lock_guard<std::mutex> lock(mutex_);
    checked_.emplace_back(hash, password);
    if (checked_.size() > kKeep) checked_.pop_front();
  }
  std::string hash_of(const std::string& password) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [p, h] : made_)
        if (p == password) return h;
    }
    std::string h = text::make_stored_password(password);  // may throw
    std::lock_guard<std::mutex> lock(mutex_);
    made_.emplace_back(password, h);
    if (made_.size() > kKeep) made_.pop_front();
    return h;
  }

 private:
  static constexpr std::size_t kKeep = 8;
  std::mutex mutex_;
  std::deque<std::pair<std::string, std::string>> checked_;  // hash, password
  std::deque<std::pair<std::string, std::string>> made_;     // password, hash
};

PasswordMemo& memo() {
  static PasswordMemo m;
  return m;
}

}  // namespace

std::string stored_password_for(const std::string& password) { return memo().hash_of(password); }

bool looks_like_data_file(const std::string& path, std::string* why) {
  auto no = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return no("no such file");
  if (!S_ISREG(st.st_mode)) return no("not a regular file");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return no("cannot read the file");
  unsigned char header[100];
  ssize_t got = 0;
  while (got < static_cast<ssize_t>(sizeof header)) {
    const ssize_t n = ::read(fd, header + got, sizeof header - static_cast<std::size_t>(got));
    if (n <= 0) break;
    got += n;
  }
  ::close(fd);
  if (got < static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0)
    return no("not a data file");
  // Bytes 18 and 19: 1 = rollback journal, 2 = WAL. A WAL file would make
  // SQLite create -wal and -shm files beside it on the first read.
  if (header[18] != 1 || header[19] != 1) return no("not a data file (journal mode)");
  return true;
}

bool check_data_file_password(sqlite3* db, const std::string& password, std::string* why) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM station_meta WHERE key IN ('format', 'password_hash')", -1,
                         &st, nullptr) != SQLITE_OK) {
    if (why) *why = std::string("not a data file: ") + sqlite3_errmsg(db);
    return false;
  }
  std::string format, hash;
  bool has_hash = false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (!k) continue;
    if (std::strcmp(k, schema::kMetaFormat) == 0) format = v ? v : "";
    if (std::strcmp(k, schema::kMetaPasswordHash) == 0 && v) {
      hash = v;
      has_hash = true;
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    if (why) *why = std::string("not a data file: ") + sqlite3_errmsg(db);
    return false;
  }
  if (format != schema::kFormatValue || !has_hash || !text::is_hashed_password(hash)) {
    if (why) *why = "not a data file";
    return false;
  }
  if (memo().checked(hash, password)) return true;
  if (!text::stored_password_matches(password, hash)) {
    if (why) *why = "wrong password";
    return false;
  }
  memo().remember_check(hash, password);
  return true;
}

bool store_data_file_password(sqlite3* db, const std::string& password, std::string* why) {
  std::string hash;
  try {
    hash = stored_password_for(password);
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return false;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO station_meta (key, value) VALUES ('password_hash', ?)", -1,
                         &st, nullptr) != SQLITE_OK) {
    if (why) *why = sqlite3_errmsg(db);
    return false;
  }
  sqlite3_bind_text(st, 1, hash.c_str(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
  const bool ok = sqlite3_step(st) == SQLITE_DONE;
  if (!ok && why) *why = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return ok;
}

}  // namespace db
