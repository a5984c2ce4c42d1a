#include "platform/db/connection.h"

#include "platform/db/datafile.h"
#include "platform/db/functions.h"
#include "platform/db/jet.h"
#include "platform/db/schema.h"
#include "platform/db/views.h"
#include "platform/text/text.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace db {

QDateTime parse_stored_date(const std::string& s);

namespace {
// One pointer for the whole process, not owned here. While it is null no statement is marked as
// reading views and nothing is rebuilt.
const DerivedViews* g_derived_views = nullptr;
}  // namespace

// Keeps the pointer, not a copy, so the object must outlive every connection that uses it.
// Statements already cached keep the marks they got under the previous set, so install before
// opening.
void install_derived_views(const DerivedViews* views) { g_derived_views = views; }
const DerivedViews* installed_derived_views() { return g_derived_views; }

namespace {

// A busy writer on the report engine's connection holds the file only for
// the moment of its commit; five seconds is far more than any save needs.
constexpr int kBusyTimeoutMs = 5000;
// Statements whose text is built with values in it (report SQL, literal
// dates) would otherwise fill the cache without end.
constexpr std::size_t kMaxCachedStatements = 256;

using Columns = ResultColumns;

// The cache's key is a view into `jet`, so that string must not change once the entry is in the
// map. The entry lives behind a unique_ptr, which keeps its address fixed when the map grows.
struct Cached {
  std::string jet;  // the key: the statement as the caller wrote it
  JetStatement translated;
  sqlite3_stmt* stmt = nullptr;
  bool reads_views = false;
  // Set for a DELETE that mentions one of the counted tables; a successful run then raises the
  // view generation.
  bool deletes_values = false;
  // Read once per preparation of the statement (SQLite prepares it again
  // after a schema change, and the columns may change with it).
  std::shared_ptr<const Columns> columns;
  // SQLite's count of re-preparations when `columns` was read. -1 equals no real count, so the
  // first query reads them.
  int prepared_as = -1;
};

// One cell of a recordset, read from the statement when the query ran.
struct Cell {
  enum Kind : std::uint8_t { Null, Int, Real, Text };
  Kind kind = Null;
  std::uint32_t len = 0;
  union {
    long long i;
    double d;
    // An offset into the recordset's pool, not a pointer, because the pool may move while later
    // rows are appended.
    std::size_t off;
  };
  Cell() : i(0) {}
};

// Cells lie row after row: with 3 columns, row 2, column 1 (both from 0) is cell 2 * 3 + 1 = 7.
// `row` runs from 0 to `rows`, and `row == rows` means past the end.
struct Recordset {
  int handle = 0;
  // Text and parameters are kept so that requery() can run the same statement again.
  std::string jet;
  Params params;
  int columns = 0;
  std::shared_ptr<const Columns> meta;
  std::vector<Cell> cells;
  std::string pool;  // the bytes of the text cells
  std::size_t rows = 0;
  std::size_t row = 0;

  // Resets the cursor as well, so a recordset that is filled again stands on its first row.
  void clear_rows() {
    cells.clear();
    pool.clear();
    rows = 0;
    row = 0;
  }
};

// `word` must be in capitals, since only `s` is folded, and only a-z. "varchar(20)" contains
// "CHAR" from its fourth character. The test of `s[i]` stops a partial match at the end of the
// text.
bool contains_no_case(const char* s, const char* word) {
  if (!s) return false;
  const std::size_t n = std::strlen(word);
  for (; *s; ++s) {
    std::size_t i = 0;
    while (i < n && s[i] && (s[i] == word[i] || (s[i] >= 'a' && s[i] <= 'z' && s[i] - 'a' + 'A' == word[i])))
      ++i;
    if (i == n) return true;
  }
  return false;
}

// The type of a column from its declared type, as the schema writes them.
Type declared_type(const char* decl) {
  // SQLite gives no declared type for an expression such as COUNT(*). Type::Null then lets
  // cell_value() go by what each cell holds.
  if (!decl) return Type::Null;
  // The first match wins, so the order of these tests is part of the result: "DATETIME" stops at
  // DATE, while "DECIMAL(10,2)" passes every earlier test and becomes Double at DEC.
  if (contains_no_case(decl, "BOOL") || contains_no_case(decl, "YESNO") || contains_no_case(decl, "BIT"))
    return Type::Boolean;
  if (contains_no_case(decl, "DATE") || contains_no_case(decl, "TIME")) return Type::DateTime;
  if (contains_no_case(decl, "INT") || contains_no_case(decl, "COUNTER")) return Type::Integer;
  if (contains_no_case(decl, "CHAR") || contains_no_case(decl, "TEXT") || contains_no_case(decl, "CLOB") ||
      contains_no_case(decl, "MEMO"))
    return Type::Text;
  if (contains_no_case(decl, "REAL") || contains_no_case(decl, "FLOA") || contains_no_case(decl, "DOUB") ||
      contains_no_case(decl, "NUM") || contains_no_case(decl, "DEC") || contains_no_case(decl, "CURRENCY") ||
      contains_no_case(decl, "MONEY"))
    return Type::Double;
  return Type::Null;
}

using text::same_name;

// Fixed width with the largest unit first, so comparing the stored texts also compares the times.
// Fractions of a second are dropped.
std::string stored_date_text(const QDateTime& t) {
  return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// What a read-only connection says when it refuses a statement; the report
// windows show it after "查询失败：".
constexpr const char* kRefusedWrite = "只读连接不执行改动数据的语句";
constexpr const char* kRefusedNoRows = "只读连接只执行查询语句";
constexpr const char* kRefusedAttach = "只读连接不附加其他数据文件";

// A read-only connection's authorizer: ATTACH and DETACH never, whatever
// the statement around them (SQLite counts them as read-only).
int read_only_authorizer(void* user, int action, const char*, const char*, const char*, const char*) {
  // SQLite calls this while it compiles a statement, and the denial makes the prepare fail. The
  // flag behind `user` lets statement() tell this refusal from other prepare errors.
  if (action == SQLITE_ATTACH || action == SQLITE_DETACH) {
    *static_cast<bool*>(user) = true;
    return SQLITE_DENY;
  }
  return SQLITE_OK;
}

}  // namespace

struct Connection::Impl {
  sqlite3* db = nullptr;
  std::string path;
  std::string error;

  std::unordered_map<std::string_view, std::unique_ptr<Cached>> cache;
  // find() and close_recordset() search this by bisection, so each insertion must keep the order.
  std::vector<std::unique_ptr<Recordset>> open;  // in handle order
  // Emptied recordsets whose buffers the next query can fill again.
  std::vector<std::unique_ptr<Recordset>> spare;
  // Not reset by close(), so a handle left over from an earlier file does not pick up a recordset
  // of the next one.
  int next_handle = 1;

  sqlite3_stmt* begin_stmt = nullptr;
  sqlite3_stmt* commit_stmt = nullptr;
  sqlite3_stmt* rollback_stmt = nullptr;
  sqlite3_stmt* generation_stmt = nullptr;
  sqlite3_stmt* schema_version_stmt = nullptr;
  sqlite3_stmt* bump_stmt = nullptr;

  // Rows the last statement changed.
  long long changed = 0;
  std::function<bool(std::string_view)> statement_hook;
  int busy_timeout_ms = kBusyTimeoutMs;

  // Opened with Access::ReadOnly; attach_refused is set by its authorizer.
  bool read_only = false;
  bool attach_refused = false;

  // The state in which the stored queries were last found in step.
  bool views_known = false;
  // This and the schema number mean something only while views_known is true.
  long long views_generation = 0;
  long long views_schema = 0;

  ~Impl() { close(); }

  // SQLite reports on the latest call made on the connection, so take the text before another call
  // replaces it.
  void set_error() { error = db ? sqlite3_errmsg(db) : "not open"; }

  // Every Cached pointer handed out before this call is dead afterwards.
  void finalize_cache() {
    for (auto& [k, c] : cache) sqlite3_finalize(c->stmt);
    cache.clear();
  }

  // Leaves `error` alone, so a failed open can still report its reason. The hook, the busy timeout
  // and the handle counter also carry over to the next file.
  void close() {
    open.clear();
    spare.clear();
    finalize_cache();
    for (sqlite3_stmt** s :
         {&begin_stmt, &commit_stmt, &rollback_stmt, &generation_stmt, &schema_version_stmt, &bump_stmt}) {
      // Finalizing a null statement does nothing, so this also works after an open that stopped
      // halfway. Statements must go before the handle: sqlite3_close_v2 keeps a connection alive
      // until its last statement is finalized.
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) {
      // A transaction still open is given up, not committed.
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close_v2(db);
      db = nullptr;
    }
    path.clear();
    views_known = false;
    read_only = false;
  }

  // Whether the open file can be written: SQLite opens a file it may not
  // write read-only without a word, and a folder where no journal can be
  // made fails only at the first change. A write transaction begun, one
  // page changed (which makes the journal) and rolled back tells both; the
  // file stays as it was. A writer of another process that holds the file
  // past the busy timeout fails it too: the file cannot be written now.
  bool can_write(std::string* why) {
    if (sqlite3_db_readonly(db, "main") != 0) {
      *why = "the data file cannot be written";
      return false;
    }
    long long version = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    const std::string change = "PRAGMA user_version = " + std::to_string(version == 1 ? 2 : 1);
    const bool begun = step_fixed(begin_stmt);
    const bool changed = begun && sqlite3_exec(db, change.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!changed) *why = std::string("the data file cannot be written: ") + sqlite3_errmsg(db);
    if (begun && !step_fixed(rollback_stmt)) {
      if (changed) *why = std::string("the write check was not rolled back: ") + sqlite3_errmsg(db);
      return false;
    }
    return changed;
  }

  bool prepare_fixed(const char* sql, sqlite3_stmt** out) {
    // The persistent flag tells SQLite that the statement will be kept and run many times.
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  }

  // Runs a fixed statement that returns nothing.
  bool step_fixed(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    // Without the reset the statement would stay active, and could hold its lock, until its next
    // run.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      set_error();
      return false;
    }
    return true;
  }

  // The value is copied out before the reset ends the row. `ok` is false both for an error and for
  // a result without rows, so a real 0 can be told from nothing read.
  long long read_single(sqlite3_stmt* st, bool* ok) {
    const int rc = sqlite3_step(st);
    long long v = 0;
    if (rc == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    *ok = rc == SQLITE_ROW;
    return v;
  }

  // Before a statement that reads a stored query: rebuild the views when the
  // set of names (or the schema) changed since they were last found in step.
  void ensure_views() {
    // A read-only connection reads the views as the file holds them.
    if (read_only) return;
    bool ok1, ok2;
    const long long generation = read_single(generation_stmt, &ok1);
    const long long schema = read_single(schema_version_stmt, &ok2);
    // Without both counters there is nothing to compare, so the views stay as they are.
    if (!ok1 || !ok2) return;
    if (views_known && generation == views_generation && schema == views_schema) return;
    const DerivedViews* views = installed_derived_views();
    if (!views || !views->rebuild) return;
    std::string why;
    if (!views->rebuild(db, nullptr, &why)) {
      views_known = false;  // try again next time; the statement runs on what is there
      return;
    }
    views_generation = generation;
    // The schema number is read again because creating or dropping views raises it. If it was 40
    // before the rebuild and is 43 after, keeping 40 would make the next call rebuild again, and
    // so on without end.
    views_schema = read_single(schema_version_stmt, &ok2);
    views_known = ok2;
  }

  // The counter lives in the file, so other connections notice the change too. Inside a
  // transaction the increase is undone by a rollback.
  void bump_generation() { step_fixed(bump_stmt); }

  // The pointer belongs to the cache and is good only until the next call, since a later miss may
  // empty the cache. The key is the exact text: the same statement with other spacing is a
  // separate entry.
  Cached* statement(std::string_view jet) {
    auto it = cache.find(jet);
    if (it != cache.end()) {
      // A cached statement may have been prepared long ago, so the views are checked on each use.
      // SQLite prepares it again by itself if the rebuild changed the schema.
      if (it->second->reads_views) ensure_views();
      return it->second.get();
    }
    std::string why;
    auto translated = translate_jet(jet, &why);
    if (!translated) {
      error = "jet: " + why;
      return nullptr;
    }
    auto c = std::make_unique<Cached>();
    c->jet.assign(jet.data(), jet.size());
    // These marks are worked out once, when the statement enters the cache, and must be read from
    // `translated` before it is moved away below.
    if (const DerivedViews* views = installed_derived_views()) {
      for (const std::string& name : views->view_names) c->reads_views = c->reads_views || translated->mentions(name);
      if (translated->kind == StatementKind::Delete)
        for (const std::string& table : views->counted_delete_tables)
          c->deletes_values = c->deletes_values || translated->mentions(table);
    }
    c->translated = std::move(*translated);
    // Must come before the prepare, which resolves view names and fails on a view that does not
    // exist yet.
    if (c->reads_views) ensure_views();
    const char* tail = nullptr;
    const std::string& sql = c->translated.sql;
    // The authorizer only ever sets this flag, so a refusal from an earlier statement has to be
    // cleared first.
    attach_refused = false;
    if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &c->stmt,
                           &tail) != SQLITE_OK ||
        !c->stmt) {
      set_error();
      if (attach_refused) error = kRefusedAttach;
      if (!c->stmt) error = error.empty() ? "empty statement" : error;
      sqlite3_finalize(c->stmt);
      return nullptr;
    }
    // Both tests are needed: a plain BEGIN counts as read-only but has no columns, and DELETE ...
    // RETURNING has columns but writes.
    if (read_only && (!sqlite3_stmt_readonly(c->stmt) || sqlite3_column_count(c->stmt) == 0)) {
      error = !sqlite3_stmt_readonly(c->stmt) ? kRefusedWrite : kRefusedNoRows;
      sqlite3_finalize(c->stmt);
      return nullptr;
    }
    // The tail is what SQLite left after the first statement. For "SELECT 1; " it is one blank and
    // passes; for "SELECT 1; SELECT 2" it holds text and the call fails.
    if (tail && *tail) {
      // The adapter lets no second statement through; this is the backstop.
      for (const char* p = tail; *p; ++p)
        if (!std::strchr(" \t\r\n\f\v", *p)) {
          error = "only one statement per call";
          sqlite3_finalize(c->stmt);
          return nullptr;
        }
    }
    // At the limit the whole cache goes, with no order of age kept. The new statement is not in it
    // yet and so survives, and the others are prepared again when next used.
    if (cache.size() >= kMaxCachedStatements) finalize_cache();
    Cached* raw = c.get();
    // The key must view the entry's own copy of the text. The caller's string may be gone after
    // this call.
    cache.emplace(std::string_view(raw->jet), std::move(c));
    return raw;
  }

  bool bind(sqlite3_stmt* st, const Params& params) {
    // The count must match exactly. Bindings survive sqlite3_reset, so with a short list the
    // remaining places would silently keep the values of the previous run.
    if (sqlite3_bind_parameter_count(st) != static_cast<int>(params.size())) {
      error = "the statement takes " + std::to_string(sqlite3_bind_parameter_count(st)) + " parameters, given " +
              std::to_string(params.size());
      return false;
    }
    int i = 1;
    for (const Param& p : params) {
      int rc = SQLITE_OK;
      const auto& s = p.storage();
      // The case numbers are the positions of the alternatives in Param::Storage. Reordering that
      // variant means reordering these cases.
      switch (s.index()) {
        case 0:
          rc = sqlite3_bind_null(st, i);
          break;
        case 1: {
          const std::string& t = std::get<std::string>(s);
          // SQLite keeps only the pointer, so `params` must stay unchanged until the stepping is
          // over. run() steps to the end before it returns and binds every place anew next time.
          rc = sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
          break;
        }
        case 2:
          rc = sqlite3_bind_double(st, i, std::get<double>(s));
          break;
        case 3:
          rc = sqlite3_bind_int64(st, i, std::get<long long>(s));
          break;
        case 4:
          rc = sqlite3_bind_int(st, i, std::get<bool>(s) ? 1 : 0);
          break;
        case 5: {
          const QDateTime& t = std::get<QDateTime>(s);
          if (t.isValid()) {
            const std::string text = stored_date_text(t);
            // This text dies at the end of the block, so SQLite has to take its own copy.
            rc = sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
          } else {
            // An invalid date is stored as NULL, not as an empty text.
            rc = sqlite3_bind_null(st, i);
          }
          break;
        }
      }
      if (rc != SQLITE_OK) {
        set_error();
        return false;
      }
      ++i;
    }
    return true;
  }

  // Where the rows of a query go as the statement steps.
  struct RowSink {
    virtual ~RowSink() = default;
    virtual void begin(const std::shared_ptr<const Columns>& columns) = 0;
    // False stops the query there.
    virtual bool row(sqlite3_stmt* st, int n) = 0;
    virtual void failed() {}
  };

  // Rows kept in a recordset.
  struct RecordsetSink : RowSink {
    explicit RecordsetSink(Recordset* r) : rs(r) {}
    Recordset* rs;
    void begin(const std::shared_ptr<const Columns>& columns) override {
      rs->clear_rows();
      rs->meta = columns;
      rs->columns = static_cast<int>(columns->names.size());
    }
    bool row(sqlite3_stmt* st, int n) override {
      for (int i = 0; i < n; ++i) {
        Cell cell;
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER:
            cell.kind = Cell::Int;
            cell.i = sqlite3_column_int64(st, i);
            break;
          case SQLITE_FLOAT:
            cell.kind = Cell::Real;
            cell.d = sqlite3_column_double(st, i);
            break;
          case SQLITE_TEXT:
          case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(st, i);
            const int bytes = sqlite3_column_bytes(st, i);
            cell.kind = Cell::Text;
            cell.off = rs->pool.size();
            cell.len = static_cast<std::uint32_t>(bytes);
            if (bytes > 0) rs->pool.append(static_cast<const char*>(p), static_cast<std::size_t>(bytes));
            break;
          }
          default:
            break;
        }
        rs->cells.push_back(cell);
      }
      ++rs->rows;
      return true;
    }
    void failed() override { rs->clear_rows(); }
  };

  // Rows handed to a caller one at a time.
  struct CallbackSink : RowSink {
    const std::function<void(const ResultColumns&)>* on_columns;
    const std::function<bool(const Row&)>* on_row;
    void begin(const std::shared_ptr<const Columns>& columns) override {
      if (*on_columns) (*on_columns)(*columns);
    }
    bool row(sqlite3_stmt* st, int n) override { return (*on_row)(Row(st, n)); }
  };

  bool run(std::string_view jet, const Params& params, Recordset* rs) {
    if (!rs) return run(jet, params, static_cast<RowSink*>(nullptr));
    RecordsetSink sink(rs);
    return run(jet, params, &sink);
  }

  // Runs one statement; with a sink its rows go there as they are read.
  bool run(std::string_view jet, const Params& params, RowSink* rs) {
    error.clear();
    changed = 0;
    if (!db) {
      error = "not open";
      return false;
    }
    if (!allowed_by_hook(jet)) return false;
    const bool was_in_transaction = !sqlite3_get_autocommit(db);
    Cached* c = statement(jet);
    if (!c) return false;
    sqlite3_stmt* st = c->stmt;
    if (!bind(st, params)) {
      sqlite3_reset(st);
      return false;
    }
    int rc = sqlite3_step(st);
    if (rs) {
      const int n = sqlite3_column_count(st);
      const int prepared_as = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
      if (!c->columns || c->prepared_as != prepared_as || static_cast<int>(c->columns->names.size()) != n) {
        auto cols = std::make_shared<Columns>();
        cols->names.resize(static_cast<std::size_t>(n));
        cols->types.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
          const char* name = sqlite3_column_name(st, i);
          cols->names[static_cast<std::size_t>(i)].assign(name ? name : "");
          cols->types[static_cast<std::size_t>(i)] = declared_type(sqlite3_column_decltype(st, i));
        }
        c->columns = std::move(cols);
        c->prepared_as = prepared_as;
      }
      rs->begin(c->columns);
      while (rc == SQLITE_ROW) {
        if (!rs->row(st, n)) {
          // The reader has what it wants: the rest is not read.
          rc = SQLITE_DONE;
          break;
        }
        rc = sqlite3_step(st);
      }
    } else {
      while (rc == SQLITE_ROW) rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE) {
      set_error();
      sqlite3_reset(st);
      if (rs) rs->failed();
      // Some errors end the transaction inside SQLite; views rebuilt in it
      // went with it.
      if (was_in_transaction && sqlite3_get_autocommit(db)) views_known = false;
      return false;
    }
    changed = sqlite3_stmt_readonly(st) ? 0 : sqlite3_changes64(db);
    sqlite3_reset(st);
    if (c->deletes_values) bump_generation();
    return true;
  }

  bool allowed_by_hook(std::string_view what) {
    if (!statement_hook || statement_hook(what)) return true;
    error = "refused by the statement hook";
    return false;
  }

  Recordset* find(int handle) const {
    // 0 is what a failed query returns, so it finds nothing.
    if (handle <= 0) return nullptr;
    auto it = std::lower_bound(open.begin(), open.end(), handle,
                               [](const std::unique_ptr<Recordset>& r, int h) { return r->handle < h; });
    return it != open.end() && (*it)->handle == handle ? it->get() : nullptr;
  }

  std::unique_ptr<Recordset> take_spare() {
    if (spare.empty()) return std::make_unique<Recordset>();
    auto r = std::move(spare.back());
    spare.pop_back();
    return r;
  }

  // The text and the handle stay as they were, since query() overwrites both before the recordset
  // is used again. One that is too big, or beyond the eighth, is freed on return.
  void release(std::unique_ptr<Recordset> r) {
    r->clear_rows();
    r->params.clear();
    r->meta.reset();
    r->columns = 0;
    // Keep a few for reuse, without holding on to the memory of a big query.
    if (spare.size() < 8 && r->pool.capacity() < (1u << 20) && r->cells.capacity() < (1u << 16))
      spare.push_back(std::move(r));
  }

  Value cell_value(const Recordset& rs, std::size_t row, int col) const {
    const Cell& c = rs.cells[row * static_cast<std::size_t>(rs.columns) + static_cast<std::size_t>(col)];
    // The column's type and the cell's kind can differ, because SQLite lets any row hold any kind.
    // The switch below settles each pair.
    const Type t = rs.meta->types[static_cast<std::size_t>(col)];
    switch (c.kind) {
      case Cell::Null:
        return Value::null(t);
      case Cell::Int:
        if (t == Type::Boolean) return Value::of_bool(c.i != 0);
        // SQLite stores a whole number in a numeric column as an integer, so 12.0 can come back as
        // 12. It is turned back so that the column gives doubles in all its rows.
        if (t == Type::Double) return Value::of_double(static_cast<double>(c.i));
        return Value::of_integer(c.i);
      case Cell::Real:
        if (t == Type::Boolean) return Value::of_bool(c.d != 0);
        // A fraction in an integer column stays a double and is not cut.
        return Value::of_double(c.d);
      case Cell::Text: {
        std::string s = rs.pool.substr(c.off, c.len);
        if (t == Type::DateTime) {
          QDateTime d = parse_stored_date(s);
          // A text that is no valid date falls through and is returned as text, so what the file
          // holds stays visible.
          if (d.isValid()) return Value::of_datetime(d);
        }
        return Value::of_text(std::move(s));
      }
    }
    return Value::null(t);
  }
};

Connection::Connection() : d_(std::make_unique<Impl>()) {}
Connection::~Connection() = default;

bool Connection::open(const std::string& path, const std::string& password, Access access) {
  close();
  std::string why;
  if (!looks_like_data_file(path, &why)) {
    d_->error = why;
    return false;
  }
  const bool read_only = access == Access::ReadOnly;
  sqlite3* db = nullptr;
  // NOMUTEX: the connection belongs to the GUI thread alone, so SQLite need
  // not lock around every call.
  const int rc = sqlite3_open_v2(path.c_str(), &db,
                                 (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
                                     SQLITE_OPEN_EXRESCODE,
                                 nullptr);
  if (rc != SQLITE_OK) {
    d_->error = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close_v2(db);
    return false;
  }
  d_->db = db;
  sqlite3_busy_timeout(db, d_->busy_timeout_ms);
  // "x" is a name, never a text: a misspelt column must fail, not compare
  // with its own name.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  if (!check_data_file_password(db, password, &why)) {
    d_->close();
    d_->error = why;
    return false;
  }
  // Rollback journal: a copy of the closed or idle file is always whole. The
  // writing connections keep the file in that mode; a reader takes it as it is.
  bool journal_ok = true;
  if (!read_only) {
    sqlite3_stmt* st = nullptr;
    journal_ok = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=DELETE", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* mode = sqlite3_column_text(st, 0);
      journal_ok = mode && std::strcmp(reinterpret_cast<const char*>(mode), "delete") == 0;
    }
    sqlite3_finalize(st);
  } else {
    // Besides the read-only file: no temporary table or view either.
    journal_ok = sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr) == SQLITE_OK;
    d_->read_only = true;
    sqlite3_set_authorizer(db, read_only_authorizer, &d_->attach_refused);
  }
  const DerivedViews* views = installed_derived_views();
  const bool view_functions_ok = !views || !views->register_functions || views->register_functions(db);
  if (!journal_ok || !register_station_functions(db) || !view_functions_ok || !d_->prepare_fixed("BEGIN IMMEDIATE", &d_->begin_stmt) ||
      !d_->prepare_fixed("COMMIT", &d_->commit_stmt) || !d_->prepare_fixed("ROLLBACK", &d_->rollback_stmt) ||
      !d_->prepare_fixed("SELECT value FROM station_meta WHERE key = 'view_generation'", &d_->generation_stmt) ||
      !d_->prepare_fixed("PRAGMA schema_version", &d_->schema_version_stmt) ||
      !d_->prepare_fixed("UPDATE station_meta SET value = value + 1 WHERE key = 'view_generation'",
                         &d_->bump_stmt)) {
    d_->set_error();
    const std::string e = d_->error;
    d_->close();
    d_->error = e;
    return false;
  }
  if (!read_only && !d_->can_write(&why)) {
    d_->close();
    d_->error = why;
    return false;
  }
  d_->path = path;
  return true;
}

void Connection::close() {
  d_->close();
  // Impl::close() keeps the error for open() to report, so a close asked for by the caller clears
  // it here.
  d_->error.clear();
}

bool Connection::is_open() const { return d_->db != nullptr; }
bool Connection::is_read_only() const { return d_->db != nullptr && d_->read_only; }
const std::string& Connection::path() const { return d_->path; }

bool Connection::execute(std::string_view sql, const Params& params) {
  return d_->run(sql, params, static_cast<Impl::RowSink*>(nullptr));
}

int Connection::query(std::string_view sql, const Params& params) {
  auto rs = d_->take_spare();
  // The recordset joins the open list only after success, so a failed query uses up no handle.
  if (!d_->run(sql, params, rs.get())) {
    d_->release(std::move(rs));
    return 0;
  }
  rs->jet.assign(sql.data(), sql.size());
  rs->params = params;
  // Handles count up and are never handed out twice while open.
  if (d_->next_handle <= 0) d_->next_handle = 1;
  while (d_->find(d_->next_handle)) ++d_->next_handle;
  rs->handle = d_->next_handle++;
  auto& open = d_->open;
  // Usually the new handle is the highest and goes at the end. Otherwise it is inserted in its
  // place: with 3 and 7 open, 5 goes between them.
  if (open.empty() || open.back()->handle < rs->handle) {
    open.push_back(std::move(rs));
  } else {
    auto it = std::lower_bound(open.begin(), open.end(), rs->handle,
                               [](const std::unique_ptr<Recordset>& r, int h) { return r->handle < h; });
    it = open.insert(it, std::move(rs));
    return (*it)->handle;
  }
  return open.back()->handle;
}

bool Connection::read(std::string_view sql, const Params& params,
                      const std::function<void(const ResultColumns&)>& columns,
                      const std::function<bool(const Row&)>& row) {
  Impl::CallbackSink sink;
  sink.on_columns = &columns;
  sink.on_row = &row;
  return d_->run(sql, params, &sink);
}

Row::Row(sqlite3_stmt* st, int n) : st_(st), n_(n) {}

Row::Kind Row::kind(int column) const {
  switch (sqlite3_column_type(st_, column)) {
    case SQLITE_INTEGER:
      return Kind::Integer;
    case SQLITE_FLOAT:
      return Kind::Real;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      return Kind::Text;
    default:
      return Kind::Null;
  }
}

long long Row::integer(int column) const { return sqlite3_column_int64(st_, column); }

double Row::real(int column) const { return sqlite3_column_double(st_, column); }

std::string_view Row::text(int column) const {
  const void* p = sqlite3_column_blob(st_, column);
  const int bytes = sqlite3_column_bytes(st_, column);
  return bytes > 0 ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(bytes)) : std::string_view();
}

bool Connection::is_eof(int handle) const {
  const Recordset* rs = d_->find(handle);
  return !rs || rs->row >= rs->rows;
}

void Connection::move_first(int handle) {
  if (Recordset* rs = d_->find(handle)) rs->row = 0;
}

void Connection::move_next(int handle) {
  if (Recordset* rs = d_->find(handle))
    if (rs->row < rs->rows) ++rs->row;
}

bool Connection::requery(int handle) {
  Recordset* rs = d_->find(handle);
  if (!rs) return false;
  const std::string jet = rs->jet;
  // The handle stays the same. The parameters are passed by reference to the recordset's own list,
  // which run() does not touch while SQLite points into it.
  return d_->run(jet, rs->params, rs);
}

Value Connection::field(int handle, std::string_view column) const {
  const Recordset* rs = d_->find(handle);
  if (!rs) return Value::null();
  for (int i = 0; i < rs->columns; ++i) {
    if (same_name(rs->meta->names[static_cast<std::size_t>(i)], column)) {
      // The column exists but there is no current row, so the NULL still carries the column's
      // type; an unknown column gives one without a type.
      if (rs->row >= rs->rows) return Value::null(rs->meta->types[static_cast<std::size_t>(i)]);
      return d_->cell_value(*rs, rs->row, i);
    }
  }
  return Value::null();
}

Value Connection::field(int handle, int position) const {
  const Recordset* rs = d_->find(handle);
  if (!rs || position < 1 || position > rs->columns) return Value::null();
  if (rs->row >= rs->rows) return Value::null(rs->meta->types[static_cast<std::size_t>(position - 1)]);
  return d_->cell_value(*rs, rs->row, position - 1);
}

int Connection::field_count(int handle) const {
  const Recordset* rs = d_->find(handle);
  return rs ? rs->columns : 0;
}

std::string Connection::field_name(int handle, int position) const {
  const Recordset* rs = d_->find(handle);
  if (!rs || position < 1 || position > rs->columns) return {};
  return rs->meta->names[static_cast<std::size_t>(position - 1)];
}

int Connection::row_count(int handle) const {
  const Recordset* rs = d_->find(handle);
  // Exact from the start, since all rows were read when the query ran.
  return rs ? static_cast<int>(rs->rows) : 0;
}

void Connection::close_recordset(int handle) {
  auto& open = d_->open;
  auto it = std::lower_bound(open.begin(), open.end(), handle,
                             [](const std::unique_ptr<Recordset>& r, int h) { return r->handle < h; });
  // An unknown or already closed handle is ignored, so closing twice does no harm.
  if (it == open.end() || (*it)->handle != handle) return;
  auto rs = std::move(*it);
  open.erase(it);
  d_->release(std::move(rs));
}

void Connection::close_all_recordsets() {
  auto open = std::move(d_->open);
  d_->open.clear();
  for (auto& rs : open) d_->release(std::move(rs));
}

bool Connection::begin_transaction() {
  d_->error.clear();
  if (!d_->db) {
    d_->error = "not open";
    return false;
  }
  // This asks SQLite itself, so a transaction begun through execute("BEGIN") is noticed as well.
  if (!sqlite3_get_autocommit(d_->db)) {
    d_->error = "a transaction is already open";
    return false;
  }
  if (!d_->allowed_by_hook("BEGIN")) return false;
  // IMMEDIATE: the write lock is taken now, so a save never fails halfway
  // because the report engine's connection started to write meanwhile.
  return d_->step_fixed(d_->begin_stmt);
}

bool Connection::commit() {
  d_->error.clear();
  if (!d_->db || sqlite3_get_autocommit(d_->db)) {
    // Nothing to commit: never begun, or SQLite already rolled it back.
    d_->error = "no open transaction";
    d_->views_known = false;
    return false;
  }
  // A refusal by the hook takes the same way out as a failed COMMIT: the transaction is rolled
  // back.
  if (d_->allowed_by_hook("COMMIT") && d_->step_fixed(d_->commit_stmt)) return true;
  // Saved because the rollback may set an error of its own, and the caller needs the reason the
  // commit failed.
  const std::string e = d_->error;
  // After a COMMIT that found the file busy the transaction is still open; after some other errors
  // SQLite has already ended it, and a ROLLBACK would itself fail.
  if (!sqlite3_get_autocommit(d_->db)) d_->step_fixed(d_->rollback_stmt);
  d_->views_known = false;
  d_->error = e;
  return false;
}

void Connection::rollback() {
  if (!d_->db) return;
  if (!sqlite3_get_autocommit(d_->db)) d_->step_fixed(d_->rollback_stmt);
  // Views rebuilt inside the transaction went back with it.
  d_->views_known = false;
}

bool Connection::in_transaction() const { return d_->db && !sqlite3_get_autocommit(d_->db); }

long long Connection::changed_rows() const { return d_->changed; }

bool Connection::has_table(std::string_view name) const {
  if (!d_->db) return false;
  sqlite3_stmt* st = nullptr;
  // Uses a statement of its own, outside run(), so the hook is not called and the last error and
  // changed-row count stay as they were.
  if (sqlite3_prepare_v2(d_->db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE", -1,
                         &st, nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(st, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}

void Connection::bring_views_in_step() {
  // On a read-only connection ensure_views() returns at once, so this does nothing there.
  if (d_->db) d_->ensure_views();
}

void Connection::set_busy_timeout(int milliseconds) {
  // Zero and negative values both mean not waiting at all.
  d_->busy_timeout_ms = milliseconds > 0 ? milliseconds : 0;
  if (d_->db) sqlite3_busy_timeout(d_->db, d_->busy_timeout_ms);
}

void Connection::set_statement_hook(std::function<bool(std::string_view statement)> hook) {
  d_->statement_hook = std::move(hook);
}

long long Connection::last_insert_id() const { return d_->db ? sqlite3_last_insert_rowid(d_->db) : 0; }

const std::string& Connection::last_error() const { return d_->error; }

}  // namespace db
