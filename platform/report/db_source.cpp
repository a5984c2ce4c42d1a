// The report engine's own reads of the data file, through the data layer,
// on a connection that only reads.
#include "platform/db/connection.h"
#include "platform/report/data_source.h"

namespace report {
namespace {

// Goes by the type of each value, not of its column, so one column may mix types. Null is dealt
// with first, and a type outside the cases gives the same default Value.
Value to_report_value(const db::Value& v) {
  if (v.is_null()) return Value();
  switch (v.type()) {
    case db::Type::Text:
      return Value::text(v.as_text());
    case db::Type::Integer:
      return Value::integer(v.as_integer());
    case db::Type::Double:
      return Value::number(v.as_number());
    case db::Type::Boolean:
      return Value::boolean(v.as_bool());
    case db::Type::DateTime:
      return Value::datetime(v.as_datetime());
    case db::Type::Null:
      break;
  }
  return Value();
}

class DataFileSource : public DataSource {
 public:
  bool fetch(const std::string& connection, const std::string& sql, Table* out) override {
    std::string error;
    // Here fetch() rests on fetch_shared(), the reverse of the base class; if both kept to the
    // other's direction they would call each other without end. The reason for a failure is
    // dropped, and the rows are copied.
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
    // Both checks come before the open, so a missing DBQ or an empty query never touches the file.
    if (!info.valid) return fail("连接串没有数据文件");
    if (sql.empty()) return fail("没有查询语句");
    db::Connection db;
    if (!db.open(info.path, info.password, db::Connection::Access::ReadOnly))
      return fail("打开数据文件失败：" + db.last_error());
    const int handle = db.query(sql);
    if (handle == 0) return fail(db.last_error());
    auto out = std::make_shared<Table>();
    const int n = db.field_count(handle);
    out->columns.reserve(static_cast<std::size_t>(n));
    // Fields count from 1, columns and cells from 0: field 1 lands in columns[0].
    for (int k = 1; k <= n; ++k) out->columns.push_back(db.field_name(handle, k));
    const int expected = db.row_count(handle);
    // The count only sizes the vector. The loop below runs until the recordset ends, so a count of
    // zero or less still reads the rows.
    if (expected > 0) out->rows.reserve(static_cast<std::size_t>(expected));
    for (; !db.is_eof(handle); db.move_next(handle)) {
      std::vector<Value> row;
      row.reserve(static_cast<std::size_t>(n));
      for (int k = 1; k <= n; ++k) row.push_back(to_report_value(db.field(handle, k)));
      out->rows.push_back(std::move(row));
    }
    db.close_recordset(handle);
    db.close();
    return out;
  }
};

}  // namespace

std::shared_ptr<DataSource> data_file_source() { return std::make_shared<DataFileSource>(); }

}  // namespace report
