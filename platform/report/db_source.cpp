// The report engine's own reads of the data file, through the data layer,
// on a connection that only reads.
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

class DataFileSource : public DataSource {
 public:
  bool fetch(const std::string& connection, const std::string& sql, Table* out) override {
    std::string error;
    auto table = fetch_shared(connection, sql, &error);
    *out = table ? *table : Table();
    return table != nullptr;
  }

  std::shared_ptr<const Table> fetch_shared(const std::string& connection, const std::string& sql,
                                            std::string* error) override {
    auto fail = [&](std::string why) -> std::shared_ptr<const Table> {
      if (error) *error = std::move(why);
      return nullptr;
    };
    const ConnectionInfo info = parse_connection_string(connection);
    if (!info.valid) return fail("连接串没有数据文件");
    if (sql.empty()) return fail("没有查询语句");
    db::Connection db;
    if (!db.open(info.path, info.password, db::Connection::Access::ReadOnly))
      return fail("打开数据文件失败：" + db.last_error());
    // The table is filled as the statement steps: the rows are read once,
    // into their compact cells, and never held a second time.
    auto out = std::make_shared<Table>();
    std::vector<db::Type> types;
    const bool ok = db.read(
        sql, {},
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
    if (!ok) return fail(db.last_error());
    db.close();
    return out;
  }
};

}  // namespace

std::shared_ptr<DataSource> data_file_source() { return std::make_shared<DataFileSource>(); }

}  // namespace report
