#include "platform/db/compact.h"

#include "platform/db/datafile.h"
#include "platform/db/fileops.h"

#include <sqlite3.h>

namespace db {
namespace {

// Opens a data file for the compaction; kCompactDone when it is open.
int open_file(const std::string& path, sqlite3** db) {
  *db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(*db, 5000);
    return kCompactDone;
  }
  const bool no_engine = !*db || (rc & 0xff) == SQLITE_NOMEM;
  sqlite3_close(*db);
  *db = nullptr;
  return no_engine ? kCompactNoEngine : kCompactFailed;
}

}  // namespace

int compact_database_file(const std::string& given_path, const std::string& password, bool source_has_password) {
  if (sqlite3_initialize() != SQLITE_OK) return kCompactNoEngine;
  // Through a link: the file it leads to is compacted, in its own folder,
  // and the link stays.
  const std::string path = fileops::resolve_links(given_path);
  if (path.empty() || !looks_like_data_file(path)) return kCompactFailed;

  sqlite3* source = nullptr;
  if (int r = open_file(path, &source); r != kCompactDone) return r;
  const std::string source_password = source_has_password ? password : std::string();
  if (!check_data_file_password(source, source_password)) {
    sqlite3_close(source);
    return kCompactFailed;
  }

  // The compacted copy is made beside the data file (same file system, so
  // the final rename is atomic), mode 0600 from its creation on.
  const std::string temp = fileops::make_temp_beside(path, "compact");
  if (temp.empty()) {
    sqlite3_close(source);
    return kCompactFileError;
  }
  int result = kCompactDone;
  auto discard = [&] {
    fileops::remove_if_present(temp + "-journal");
    fileops::remove_if_present(temp);
  };

  sqlite3_stmt* st = nullptr;
  bool copied = sqlite3_prepare_v2(source, "VACUUM INTO ?", -1, &st, nullptr) == SQLITE_OK;
  if (copied) {
    sqlite3_bind_text(st, 1, temp.c_str(), static_cast<int>(temp.size()), SQLITE_TRANSIENT);
    copied = sqlite3_step(st) == SQLITE_DONE;
  }
  sqlite3_finalize(st);
  sqlite3_close(source);
  if (!copied) {
    discard();
    return kCompactFailed;
  }

  // The copy carries the source's password hash; a new password (the source
  // opened without one, or the other way round) is written into it.
  if (!looks_like_data_file(temp)) {
    discard();
    return kCompactFailed;
  }
  if (password != source_password) {
    sqlite3* target = nullptr;
    result = open_file(temp, &target);
    if (result == kCompactDone && !store_data_file_password(target, password)) result = kCompactFailed;
    sqlite3_close(target);
    if (result != kCompactDone) {
      discard();
      return result;
    }
  }
  if (!fileops::sync_file(temp)) {
    discard();
    return kCompactFileError;
  }

  // A journal left beside the data file belongs to the old file; kept, it
  // would be played into the new one at the next open. (Opening the source
  // above already rolled back a hot one.)
  if (!fileops::remove_if_present(path + "-journal") || !fileops::move_replace(temp, path)) {
    discard();
    return kCompactFileError;
  }
  fileops::sync_folder(fileops::folder_of(path));
  fileops::remove_if_present(temp + "-journal");
  return kCompactDone;
}

}  // namespace db
