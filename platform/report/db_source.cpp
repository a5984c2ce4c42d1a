// The report engine's reads of the data file, through the data layer, on a
// connection that only reads.
#include "platform/db/connection.h"
#include "platform/report/data_source.h"

#include <algorithm>

namespace report {
namespace {

// One cell of the statement into the table, typed as the data layer types
// a field (db::Connection::field): by the column's declared type, else as
// stored.
void add_cell(Table& t, const db::Row& row, int i, db::Type type) {
  switch (row.kind(i)) {
    case db::Row::Kind::Null:
      t.add_null();
      return;
    case db::Row::Kind::Integer: {
      const long long v = row.integer(i);
      if (type == db::Type::Boolean) {
        t.add_boolean(v != 0);
      } else if (type == db::Type::Double) {
        t.add_number(static_cast<double>(v));
      } else {
        t.add_integer(v);
      }
      return;
    }
    case db::Row::Kind::Real: {
      const double v = row.real(i);
      if (type == db::Type::Boolean) {
        t.add_boolean(v != 0);
      } else {
        t.add_number(v);
      }
      return;
    }
    case db::Row::Kind::Text: {
      const std::string_view s = row.text(i);
      if (type == db::Type::DateTime) {
        QDate day;
        QTime time;
        if (db::parse_stored_date(s, &day, &time)) {
          t.add_datetime(day, time.msecsSinceStartOfDay());
          return;
        }
      }
      t.add_text(s);
      return;
    }
  }
}

class ConnectionSource : public DataSource {
 public:
  explicit ConnectionSource(ConnectionProvider connection) : connection_(std::move(connection)) {}

  bool fetch(const db::Query& query, Table* out) override {
    std::string error;
    auto table = fetch_shared(query, &error);
    *out = table ? *table : Table();
    return table != nullptr;
  }

  std::shared_ptr<const Table> fetch_shared(const db::Query& query, std::string* error) override {
    auto fail = [&](std::string why) -> std::shared_ptr<const Table> {
      if (error) *error = std::move(why);
      return nullptr;
    };
    if (query.sql.empty()) return fail("没有查询语句");
    std::string why;
    db::Connection* db = connection_ ? connection_(&why) : nullptr;
    if (!db) return fail(why.empty() ? std::string("没有数据连接") : why);
    // A connection that may write would run what a template's query says.
    if (!db->is_read_only()) return fail("报表只从只读连接读数据");
    // The table is filled as the statement steps: the rows are read once,
    // into their compact cells, and never held a second time.
    auto out = std::make_shared<Table>();
    std::vector<db::Type> types;
    const bool ok = db->read(
        query.sql, query.params,
        [&](const db::ResultColumns& columns) {
          *out = Table(columns.names);
          types = columns.types;
        },
        [&](const db::Row& row) {
          out->begin_row();
          const int n = std::min(row.count(), static_cast<int>(types.size()));
          for (int i = 0; i < n; ++i) add_cell(*out, row, i, types[static_cast<std::size_t>(i)]);
          out->end_row();
          return true;
        });
    if (!ok) return fail(db->last_error());
    return out;
  }

 private:
  ConnectionProvider connection_;
};

}  // namespace

std::shared_ptr<DataSource> connection_source(ConnectionProvider connection) {
  return std::make_shared<ConnectionSource>(std::move(connection));
}

}  // namespace report
