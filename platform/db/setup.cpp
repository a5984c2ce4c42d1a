/*
 * Builds a new data file under a temporary name beside its target and moves it into place only
 * once it is complete. create_data_file opens the temporary file and has fill write the schema,
 * passwords, first operator, seed rows and views in one transaction, then closes and syncs it
 * before the move. The helpers return false with a reason in `error`, which create_data_file
 * passes on after deleting the temporary file.
 */
#include "platform/db/setup.h"

#include "platform/db/datafile.h"
#include "platform/db/fileops.h"
#include "platform/db/functions.h"
#include "platform/db/schema.h"
#include "platform/db/views.h"
#include "platform/text/text.h"

#include <sqlite3.h>

#include <exception>

namespace db {
namespace {

// SQLite allocates the message on failure, so it is freed here; without one, the connection's last
// error is used.
bool exec(sqlite3* db, const std::string& sql, std::string* error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
  if (error) *error = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return false;
}

// Values are bound as text in order, the first to parameter 1, so a quote in a unit or operator
// name needs no escaping.
bool insert(sqlite3* db, const char* sql, const std::vector<std::string>& values, std::string* error) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    if (error) *error = sqlite3_errmsg(db);
    return false;
  }
  int i = 1;
  for (const std::string& v : values)
    sqlite3_bind_text(st, i++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  const bool ok = sqlite3_step(st) == SQLITE_DONE;
  if (!ok && error) *error = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return ok;
}

// The derived views of a fresh file, when the program installed them: a
// connection that may only read (the report engine's) finds them there.
bool make_derived_views(sqlite3* db, std::string* error) {
  const DerivedViews* views = installed_derived_views();
  if (!views) return true;
  if (views->register_functions && !views->register_functions(db)) {
    if (error) *error = sqlite3_errmsg(db);
    return false;
  }
  return !views->rebuild || views->rebuild(db, nullptr, error);
}

bool fill(sqlite3* db, const NewDataFile& fresh, std::string* error) {
  // Building a file nobody sees yet: no syncing until it is complete (the
  // caller syncs it once before moving it into place).
  if (!exec(db, "PRAGMA journal_mode=DELETE", error) || !exec(db, "PRAGMA synchronous=OFF", error) ||
      !exec(db, "BEGIN", error))
    return false;
  for (const std::string& s : schema::schema_statements(fresh.older_schema))
    if (!exec(db, s, error)) return false;
  std::string operator_hash;
  // An exception leaving fill would skip the closing and deleting in create_data_file, so it
  // becomes an ordinary failure.
  try {
    operator_hash = stored_password_for(fresh.operator_password);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  // The order matters: the view_generation row must exist before the seed rows, whose insert
  // triggers raise it by one for each new name, here from 0 to 3. The views come after the seeds
  // so that they are built with them present, and a failure at any step leaves the transaction
  // uncommitted.
  const bool ok =
      insert(db, "INSERT INTO station_meta (key, value) VALUES ('format', ?)", {schema::kFormatValue}, error) &&
      exec(db, "INSERT INTO station_meta (key, value) VALUES ('view_generation', 0)", error) &&
      store_data_file_password(db, fresh.data_password, error) &&
      insert(db, "INSERT INTO \"系统参数\" (\"单位名称\") VALUES (?)", {fresh.unit_name}, error) &&
      insert(db, "INSERT INTO \"检斤员\" (\"检斤员\", \"密码\") VALUES (?, ?)", {fresh.operator_name, operator_hash},
             error) &&
      // The seed rows keep 等级, 水分 and 水分扣量 columns in the stored queries
      // of a file without tickets.
      exec(db,
           "INSERT INTO \"收购数据扩展表\" (\"参数名\") VALUES ('等级'); "
           "INSERT INTO \"收购数据扩展表\" (\"参数名\") VALUES ('水分'); "
           "INSERT INTO \"收购数据扩展表\" (\"参数名\") VALUES ('水分扣量')",
           error) &&
      make_derived_views(db, error) && exec(db, "COMMIT", error);
  return ok;
}

}  // namespace

bool create_data_file(const std::string& path, const NewDataFile& fresh, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (path.empty()) return fail("no path given");
  if (fresh.operator_name.empty()) return fail("the first operator needs a name");
  if (fileops::something_at(path)) return fail("a file exists at " + path + "; it is not overwritten");

  const std::string temp = fileops::make_temp_beside(path, "setup");
  if (temp.empty()) return fail("cannot create a file in " + fileops::folder_of(path));
  auto discard = [&] {
    fileops::remove_if_present(temp + "-journal");
    fileops::remove_if_present(temp);
  };

  sqlite3* db = nullptr;
  std::string why;
  // Opened without SQLITE_OPEN_CREATE, so the temporary file must already exist.
  bool ok = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            register_station_functions(db);
  if (!ok) why = db ? sqlite3_errmsg(db) : "cannot open the new file";
  if (ok) ok = fill(db, fresh, &why);
  // The close also runs after a failed open, since SQLite usually hands back a handle even then;
  // it rolls back an unfinished transaction.
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    ok = false;
    why = "cannot close the new file";
  }
  if (ok && !fileops::sync_file(temp)) {
    ok = false;
    why = "cannot write the new file to disk";
  }
  if (!ok) {
    discard();
    return fail(why);
  }
  // Another program may have put a file at this path since the first check; that file stays and
  // the new one is discarded.
  if (!fileops::move_no_replace(temp, path)) {
    discard();
    return fail(fileops::something_at(path) ? "a file exists at " + path + "; it is not overwritten"
                                            : "cannot put the new file at " + path);
  }
  fileops::sync_folder(fileops::folder_of(path));
  return true;
}

}  // namespace db
