#include "upgrade_tool/upgrade.h"

#include <sys/stat.h>

#include <vector>

#include "platform/db/fileops.h"
#include "platform/db/folder_lock.h"
#include "platform/db/recordset.h"
#include "platform/text/text.h"

namespace upgrade_tool {
namespace {

using db::schema::NewerColumn;

// A folder, a device or nothing at all is no data file; opening it could
// only fail, and must never create one.
bool is_regular_file(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the table has the column. A table that cannot be read counts as
// lacking it: its statement then fails and takes the whole upgrade back.
bool has_column(db::Connection& database, const NewerColumn& c) {
  bool found = false;
  db::for_each_row(database, "select name from pragma_table_info(?)", {c.table}, [&](const db::Recordset& row) {
    found = found || text::same_name(row.text("name"), c.column);
  });
  return found;
}

// Adds the missing columns in one transaction. SQLite tests every existing
// row against the table's checks when a column is added; every row holds
// NULL in the new column, which passes, so that test is left out for the
// two statements (seconds on a large file) and switched on again before
// the commit.
bool add_columns(db::Connection& database, const std::vector<NewerColumn>& missing) {
  if (!database.begin_transaction()) return false;
  bool ok = database.execute("PRAGMA ignore_check_constraints = ON");
  for (const NewerColumn& c : missing) ok = ok && database.execute(add_column_statement(c));
  const bool checks_back = database.execute("PRAGMA ignore_check_constraints = OFF");
  if (ok && checks_back && database.commit()) return true;
  database.rollback();
  // A connection that does not check its rows is never left open.
  if (!checks_back) database.close();
  return false;
}

}  // namespace

std::string data_file_in(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return (f == "/" ? std::string() : f) + "/sgdat.dat";
}

std::string add_column_statement(const NewerColumn& column) {
  return "alter table " + column.table + " add column " + column.column + " double";
}

std::string upgrade_data_file(db::Connection& database, const std::string& path, const std::string& password,
                              const std::function<void(const std::string& log)>& show) {
  std::string log;
  auto replace = [&](std::string text) {
    log = std::move(text);
    if (show) show(log);
  };
  database.close();
  if (!is_regular_file(path)) {
    replace(kNoFileLog);
    return log;
  }
  // The lock a station holds on its program folder for its whole run: while
  // it is taken, a station works on the file. Held here until the columns
  // are in, so that no station starts on the file half way.
  const std::string folder = db::fileops::folder_of(path);
  db::FolderLock lock;
  if (lock.acquire(folder) == db::FolderLock::Result::InUse) {
    replace(std::string(kInUseLog) + folder + "\r\n");
    return log;
  }
  if (!database.open(path, password)) {
    replace(std::string(kStartLine) + "打开数据库文件" + path + "失败!\r\n");
    return log;
  }
  replace(kStartLine);

  const std::vector<NewerColumn> columns = db::schema::newer_only_columns();
  std::vector<NewerColumn> missing;
  std::vector<bool> lacked;
  for (const NewerColumn& c : columns) {
    lacked.push_back(!has_column(database, c));
    if (lacked.back()) missing.push_back(c);
  }
  const bool added = missing.empty() || add_columns(database, missing);

  for (std::size_t i = 0; i < columns.size(); ++i) {
    const NewerColumn& c = columns[i];
    if (!lacked[i])
      log += c.table + "已有" + c.column + "\r\n";
    else
      log += "修改" + c.table + (added ? "完成\r\n" : "失败\r\n");
  }
  if (show) show(log);
  return log;
}

}  // namespace upgrade_tool
