// The data connection: one open data file, statements in the Jet dialect
// with "?" parameters, integer recordset handles and transactions.
//
// Failures are results (false, handle 0, an empty value), never exceptions
// and never messages: callers report them in their own words.
#pragma once

#include <QDate>
#include <QDateTime>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace db {

enum class Type { Null, Text, Integer, Double, Boolean, DateTime };

// A field value, keeping the type of its column. Reading a NULL gives the
// column type's empty value ("" / 0 / false / invalid date) through the as_*
// conversions; is_null() tells it apart.
class Value {
 public:
  Value() = default;
  static Value null(Type column_type = Type::Null);
  static Value of_text(std::string v);
  static Value of_integer(long long v);
  static Value of_double(double v);
  static Value of_bool(bool v);
  static Value of_datetime(const QDateTime& v);

  Type type() const { return type_; }
  bool is_null() const { return null_; }

  // Text as the system converts values: numbers in the general number form,
  // booleans "真"/"假", dates as the date text; NULL gives "".
  std::string as_text() const;
  // Numbers; a text is read as a number (0 when it is not one); true is 1.
  double as_number() const;
  long long as_integer() const;
  // Booleans; any non-zero number is true; a text is true when non-empty and
  // not "0" / "假" / "false" (no case).
  bool as_bool() const;
  QDateTime as_datetime() const;

 private:
  Type type_ = Type::Null;
  bool null_ = true;
  std::variant<std::monostate, std::string, long long, double, bool, QDateTime> v_;
};

// A statement parameter bound to the next "?".
//
// Dates go in as QDate / QDateTime (stored 'YYYY-MM-DD HH:MM:SS'); a date
// column refuses any other text. Booleans are stored 1/0. A number column
// takes a number or a numeric text ("12.5") and refuses any other text. Text
// columns take texts: a double given for one is stored as SQLite writes it
// ("12.0"), so pass the text the window shows.
class Param {
 public:
  Param(std::nullptr_t) : v_(std::monostate{}) {}
  Param(const char* v) : v_(std::string(v)) {}
  Param(std::string v) : v_(std::move(v)) {}
  Param(std::string_view v) : v_(std::string(v)) {}
  Param(double v) : v_(v) {}
  Param(int v) : v_(static_cast<long long>(v)) {}
  Param(long long v) : v_(v) {}
  Param(bool v) : v_(v) {}
  Param(const QDateTime& v) : v_(v) {}
  Param(const QDate& v) : v_(QDateTime(v, QTime(0, 0))) {}

  using Storage = std::variant<std::monostate, std::string, double, long long, bool, QDateTime>;
  const Storage& storage() const { return v_; }
  bool operator==(const Param& other) const { return v_ == other.v_; }
  bool operator!=(const Param& other) const { return !(v_ == other.v_); }

 private:
  Storage v_;
};

using Params = std::vector<Param>;

// The names and declared types of a query's result columns (Type::Null
// where a column has no declared type).
struct ResultColumns {
  std::vector<std::string> names;
  std::vector<Type> types;
};

// A row of a query read as it steps (Connection::read); it is good only
// during the call it is handed to. Columns count from 0. A cell is what the
// file stores, before any conversion by the column's declared type.
class Row {
 public:
  enum class Kind { Null, Integer, Real, Text };
  int count() const { return n_; }
  Kind kind(int column) const;
  long long integer(int column) const;
  double real(int column) const;
  std::string_view text(int column) const;  // a text's (or blob's) bytes

 private:
  friend class Connection;
  Row(sqlite3_stmt* st, int n);
  sqlite3_stmt* st_;
  int n_;
};

// The day and time of a stored date text (the forms a date column holds,
// as field() reads them); false for any other text.
bool parse_stored_date(std::string_view text, QDate* day, QTime* time);

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // How a connection may use its file.
  //
  // ReadOnly (the report engine's): SQLite opens the file read-only, and the
  // connection runs queries only: a statement that SQLite does not judge
  // read-only (sqlite3_stmt_readonly: DELETE, VACUUM INTO ...), one that
  // gives no rows (BEGIN, PRAGMA x = y) and ATTACH / DETACH are refused with
  // a reason in last_error(). It never rebuilds the derived views: it reads
  // them as the file holds them, so the connection that writes brings them
  // in step first (bring_views_in_step).
  enum class Access { ReadWrite, ReadOnly };

  // Opens an existing data file (never creates one) and checks the password
  // against the salted hash kept in the file. False for a missing file, a
  // file that is not a data file or a wrong password; the file is untouched.
  // ReadWrite also checks that the file can be written, in a write
  // transaction that is rolled back: false for a file or a folder (where the
  // journal goes) that cannot be written, and for a file that another
  // process holds in its write longer than the busy timeout.
  bool open(const std::string& path, const std::string& password, Access access = Access::ReadWrite);
  // Closes every recordset and the file. Safe when not open.
  void close();
  bool is_open() const;
  bool is_read_only() const;
  const std::string& path() const;

  // One statement that returns no rows. The statement is in the Jet dialect
  // (platform/db/jet.h); it takes exactly one parameter per "?", and a second
  // statement in the text is refused.
  bool execute(std::string_view sql, const Params& params = {});

  // A query: the handle stands on the first row; 0 when the query failed.
  // The rows are read when the query runs, so an open recordset holds no
  // lock and never stands in the way of a write, a commit or a rollback.
  int query(std::string_view sql, const Params& params = {});

  // A query read as the statement steps, its rows not kept: `columns` once
  // with the result's columns, then `row` with each row until it returns
  // false (the rest is then not read). False when the query fails, with the
  // reason in last_error(); rows handed over before a failure were handed
  // over. The callbacks must not use this connection meanwhile (the
  // statement is still stepping).
  bool read(std::string_view sql, const Params& params, const std::function<void(const ResultColumns&)>& columns,
            const std::function<bool(const Row&)>& row);

  // True past the last row, and for 0 or a closed handle.
  bool is_eof(int handle) const;
  void move_first(int handle);
  void move_next(int handle);
  // Runs the query again and stands on its first row.
  bool requery(int handle);

  // A field of the current row: by name (without case; the first column of
  // that name wins) or by 1-based position. A bad handle, a missing column or
  // no current row gives a NULL value.
  Value field(int handle, std::string_view column) const;
  Value field(int handle, int position) const;
  int field_count(int handle) const;
  std::string field_name(int handle, int position) const;  // 1-based
  int row_count(int handle) const;

  void close_recordset(int handle);
  void close_all_recordsets();

  // One transaction at a time. commit() tells whether it succeeded; after a
  // failed commit the transaction has been rolled back.
  bool begin_transaction();
  bool commit();
  void rollback();
  bool in_transaction() const;

  // The autonumber of the last row inserted on this connection.
  long long last_insert_id() const;

  // The rows the last execute() or query() inserted, updated or deleted; 0
  // after a statement that failed or only read.
  long long changed_rows() const;

  // True when the open file has a table of that name (names compare as the
  // file compares them, without ASCII case); a view does not count. Reads
  // only.
  bool has_table(std::string_view name) const;

  // Rebuilds the derived views (platform/db/views.h) now when they are out
  // of step, as a statement reading them would. Another connection that may
  // only read the file (the report engine's) then finds them current.
  void bring_views_in_step();

  // How long a statement, a begin or a commit waits for another connection
  // that holds the file before it fails (5 s unless set); kept across opens.
  void set_busy_timeout(int milliseconds);

  // For tests: called with every statement's text before it runs, and with
  // "BEGIN" and "COMMIT" before a transaction begins or commits; false makes
  // that statement fail (a fault at a chosen step), and a hook may also end
  // the process there (a crash at a chosen step). Empty: none.
  void set_statement_hook(std::function<bool(std::string_view statement)> hook);

  // The driver's last error text, for diagnostics and tests; never shown.
  const std::string& last_error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace db
