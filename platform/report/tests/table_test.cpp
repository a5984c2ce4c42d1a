// The engine's table: every cell comes back as it went in, whatever compact
// form its column took, and a data file's rows read into it are the values
// the data layer gives for the same query.
#include "platform/db/connection.h"
#include "platform/db/setup.h"
#include "platform/report/data_source.h"
#include "platform/report/tests/support.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace report_test;
using report::ValueType;

// The same value: type, and the very same text, number (bit for bit),
// boolean or date.
::testing::AssertionResult identical(const Value& got, const Value& want) {
  // Types come first, because the getters below are chosen by the wanted type; an integer 2 and a
  // double 2 are not identical.
  if (got.type() != want.type())
    return ::testing::AssertionFailure() << "type " << static_cast<int>(got.type()) << " instead of "
                                         << static_cast<int>(want.type()) << " (" << want.as_text() << ")";
  bool same = true;
  switch (want.type()) {
    case ValueType::Null:
      break;
    case ValueType::Text:
      same = got.text_view() == want.text_view();
      break;
    case ValueType::Integer:
      same = got.integer_value() == want.integer_value();
      break;
    case ValueType::Double: {
      const double a = got.double_value(), b = want.double_value();
      // Comparing bytes tells -0.0 from 0.0, which == would call equal. NaN is not equal to
      // itself, so two NaNs are accepted separately, whatever their bits.
      same = (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
      break;
    }
    case ValueType::Boolean:
      same = got.as_bool() == want.as_bool();
      break;
    case ValueType::DateTime:
      // QDateTime's == compares moments, so two values in different time specs can be equal; the
      // spec is therefore compared too.
      same = got.as_datetime() == want.as_datetime() && got.as_datetime().timeSpec() == want.as_datetime().timeSpec();
      break;
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << got.as_text() << "\" instead of \"" << want.as_text() << "\"";
}

Value null() { return Value(); }

// Columns whose cells make the table change a column's form on the way:
// numbers that are hundredths and then are not, whole numbers past 32 bits,
// NULLs first, a second type after a first one.
struct ColumnCase {
  // Also the column's name in the table under test.
  const char* name;
  std::vector<Value> cells;
};

// The limits sit at the edge of 32 bits: 21474836.47 is 2147483647 hundredths, the largest signed
// 32-bit number, and 21474836.48 is one more. The sum 0.1 + 0.2 is not exactly 0.3 as a double, so
// rounding it to hundredths would show. The text with a zero byte is built with its length, or it
// would end after "a". Keep "texts" sixth: a test looks it up at index 5.
std::vector<ColumnCase> column_cases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string long_text(3 << 20, 'x');  // longer than a chunk of the arena
  return {
      {"hundredths", {N(0), N(1.22), N(-17640.5), N(0.1), N(21474836.47), null(), N(-21474836.47)}},
      {"hundredths then not",
       {N(12.5), null(), N(0.1 + 0.2), N(1e300), N(-0.0), N(nan), N(inf), N(21474836.48), N(1.0 / 3), N(7)}},
      {"minus zero first", {N(-0.0), N(3)}},
      {"integers", {I(0), I(-5), I(std::numeric_limits<std::int32_t>::min()), I(std::numeric_limits<std::int32_t>::max())}},
      {"integers past 32 bits", {I(1), null(), I(1LL << 40), I(std::numeric_limits<long long>::min()), I(-2)}},
      {"texts",
       {T(""), T("玉米"), T("玉米"), null(), T(std::string("a\0b", 3)), T(long_text), T("玉米"), T("大豆"), T("")}},
      {"booleans", {B(true), B(false), null(), B(true)}},
      {"dates",
       {D(2024, 3, 5, 8, 7, 9), null(), D(2024, 3, 5), D(1, 1, 1), D(2199, 12, 31, 23, 59, 59),
        Value::datetime(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9, 250)))}},
      {"a date of another time spec",
       {D(2024, 3, 5), Value::datetime(QDateTime(QDate(2024, 3, 5), QTime(8, 0), QTimeZone::utc())),
        D(2024, 3, 6)}},
      {"nulls only", {null(), null()}},
      {"nulls then a number", {null(), null(), N(2.5)}},
      {"numbers then texts", {N(1.5), I(2), T("3"), B(true), D(2024, 1, 2), null(), N(4)}},
      {"texts then numbers", {T("甲"), null(), N(1)}},
  };
}

// Puts all the cases side by side as columns of one table, so each row mixes types and every
// column has to keep its own form. The cells are then read back through a moved copy.
TEST(ReportTable, EveryCellComesBackAsItWentIn) {
  const auto cases = column_cases();
  std::size_t rows = 0;
  std::vector<std::string> names;
  for (const auto& c : cases) {
    names.push_back(c.name);
    rows = std::max(rows, c.cells.size());
  }
  Table t(names);
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<Value> row;
    // The longest case has 10 cells; shorter ones are filled up with NULL, and those NULLs are
    // checked as well.
    for (const auto& c : cases) row.push_back(r < c.cells.size() ? c.cells[r] : Value());
    t.add_row(row);
  }
  ASSERT_EQ(t.row_count(), static_cast<int>(rows));
  ASSERT_EQ(t.column_count(), static_cast<int>(cases.size()));

  // A copy holds its own cells; rows added to the original later are not in it.
  Table copy = t;
  // The row has a single cell, a text that goes into the first column, which held only numbers and
  // a NULL. The copy must keep both its row count and that column's values.
  t.add_row({T("later")});
  EXPECT_EQ(copy.row_count(), static_cast<int>(rows));
  EXPECT_EQ(t.row_count(), static_cast<int>(rows) + 1);
  // Everything below reads from here, so one pass checks copying and moving together.
  Table moved = std::move(copy);

  for (std::size_t k = 0; k < cases.size(); ++k) {
    const auto& c = cases[k];
    const int col = static_cast<int>(k);
    for (std::size_t r = 0; r < rows; ++r) {
      const Value want = r < c.cells.size() ? c.cells[r] : Value();
      const int row = static_cast<int>(r);
      EXPECT_TRUE(identical(moved.value(row, col), want)) << c.name << " row " << r;
      EXPECT_EQ(moved.is_null(row, col), want.is_null()) << c.name << " row " << r;
      EXPECT_EQ(moved.number(row, col), want.as_number()) << c.name << " row " << r;
      // Group keys compare as before: same type, same text.
      for (std::size_t s = 0; s < rows; ++s) {
        const Value other = s < c.cells.size() ? c.cells[s] : Value();
        // Each row is compared with every row, itself included. Two NULLs count as the same value,
        // while an integer and a double do not, even if they print alike.
        const bool same = want.type() == other.type() && want.as_text() == other.as_text();
        EXPECT_EQ(moved.same_value(row, static_cast<int>(s), col), same) << c.name << " rows " << r << ", " << s;
      }
    }
  }
  // Outside the table: NULL.
  EXPECT_TRUE(moved.value(-1, 0).is_null());
  // Row indices start at 0, so the row count itself is the first index outside.
  EXPECT_TRUE(moved.value(static_cast<int>(rows), 0).is_null());
  EXPECT_TRUE(moved.value(0, static_cast<int>(cases.size())).is_null());
  // Names match without case.
  EXPECT_EQ(moved.column_index("TEXTS"), 5);
  EXPECT_EQ(moved.column_index("no such"), -1);
}

// Formats each date twice, once read from a table and once made directly, and wants the same text.
// The dates include a midnight and one with 500 milliseconds, which a form that keeps whole
// seconds would lose.
TEST(ReportTable, ADateFromATablePrintsAsTheDateItWas) {
  const std::vector<QDateTime> dates = {QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)), QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 500))};
  Table t({"d"});
  for (const QDateTime& d : dates) t.add_row({Value::datetime(d)});
  for (std::size_t r = 0; r < dates.size(); ++r) {
    const Value from_table = t.value(static_cast<int>(r), 0);
    const Value made = Value::datetime(dates[r]);
    EXPECT_EQ(from_table.as_text(), made.as_text());
    // Both printf-like and Qt-like patterns are tried; zzz shows lost milliseconds, and t, the
    // time zone in Qt's patterns, shows a changed time spec.
    for (const char* format : {"", "%d年%d月%d日", "%d-%02d-%02d %02d:%02d:%02d", "yyyy-MM-dd hh:mm", "hh:mm:ss.zzz AP",
                               "yyyy-MM-dd t"})
      EXPECT_EQ(report::format_value(from_table, format), report::format_value(made, format)) << format;
  }
}

TEST(ReportTable, ShortRowsGetNullsAndLongOnesAreCut) {
  // For two columns the rows bring one cell, three cells and none.
  Table t({"a", "b"}, {{T("x")}, {T("y"), N(2), N(3)}, {}});
  ASSERT_EQ(t.row_count(), 3);
  EXPECT_TRUE(identical(t.value(0, 0), T("x")));
  EXPECT_TRUE(t.is_null(0, 1));
  EXPECT_TRUE(identical(t.value(1, 1), N(2)));
  EXPECT_TRUE(t.is_null(2, 0));
  EXPECT_TRUE(t.is_null(2, 1));
  // Cell by cell the same.
  Table u({"a", "b"});
  u.begin_row();
  u.add_text("z");
  // The row ends after one of two cells; the missing one must read as NULL.
  u.end_row();
  u.begin_row();
  u.add_number(1);
  u.add_number(2);
  // A cell too many is dropped: it must neither replace the 2 in the last column nor start another
  // row.
  u.add_number(3);
  u.end_row();
  ASSERT_EQ(u.row_count(), 2);
  EXPECT_TRUE(u.is_null(0, 1));
  EXPECT_TRUE(identical(u.value(1, 0), N(1)));
  EXPECT_TRUE(identical(u.value(1, 1), N(2)));
}

// Compares the memory of two tables of 100,000 rows, one repeating a single text and one with a
// different text in each row.
TEST(ReportTable, RepeatedTextsAreStoredOnce) {
  Table once({"t"}), every({"t"});
  for (int i = 0; i < 100000; ++i) {
    once.add_row({T("黑龙江省五常市拉林镇红旗村三屯")});
    // The row number at the end makes every text distinct, so none can be shared.
    every.add_row({T("黑龙江省五常市拉林镇红旗村三屯" + std::to_string(i))});
  }
  EXPECT_TRUE(identical(once.value(99999, 0), T("黑龙江省五常市拉林镇红旗村三屯")));
  EXPECT_TRUE(identical(every.value(99999, 0), T("黑龙江省五常市拉林镇红旗村三屯99999")));
  // 100,000 cells of 4 bytes, and the text once.
  EXPECT_LT(once.memory_bytes(), std::size_t{600} * 1024);
  // The common part is 15 characters of 3 bytes in UTF-8, so the texts alone take over 4,500,000
  // bytes, above the limit of 4,194,304.
  EXPECT_GT(every.memory_bytes(), std::size_t{4} * 1024 * 1024);
}

// ------------------------------------------------ a data file's rows ----

// A value as the data layer gives a field, in the engine's types (the way
// the engine read the rows before it read them as the statement steps).
Value field_value(const db::Value& v) {
  // NULL is tested before the type, so a NULL field stays NULL whatever type it reports.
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

// Reads the same queries in two ways and compares them cell by cell: the report source goes
// through a read-only connection, the data layer through the one that wrote the rows.
TEST(ReportTable, ADataFilesRowsAreTheValuesTheDataLayerGives) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/sgdat.dat";
  db::NewDataFile fresh;
  fresh.unit_name = "测试粮库";
  fresh.operator_name = "张三";
  fresh.operator_password = "1";
  std::string error;
  ASSERT_TRUE(db::create_data_file(path, fresh, &error)) << error;
  db::Connection db;
  ASSERT_TRUE(db.open(path, fresh.data_password)) << db.last_error();
  // The rows mix NULL with an empty text, which must stay different, and hold amounts beyond
  // 32-bit hundredths, such as 1e300 and 21474836.48.
  ASSERT_TRUE(db.execute("INSERT INTO 收购数据表 (检质证号, 日期, 品名, 姓名, 毛重, 净重, 金额, 皮检完成, 修改标志) "
                         "VALUES ('J1', '2024-03-05 08:07:09', '玉米', '张三', 25000, 15000.5, 18000.6, 1, 0), "
                         "('J2', NULL, NULL, '', NULL, 0.1, 1e300, 0, 1), "
                         "('J3', '2024-12-31 23:59:59', '大豆', 'O''Brien', -0.5, 7, 21474836.48, 1, 1)"))
      << db.last_error();
  ASSERT_TRUE(db.execute("INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值) VALUES ('J1', '水分', 14.5), "
                         "('J3', '等级', 2)"))
      << db.last_error();
  db::Connection reader;
  ASSERT_TRUE(reader.open(path, fresh.data_password, db::Connection::Access::ReadOnly)) << reader.last_error();
  // The source gets a pointer to reader and does not own it, so reader is declared first and
  // outlives it.
  auto source = report::connection_source([&](std::string*) { return &reader; });
  // The queries go from whole tables to computed columns: "+ 0" and "|| ''" turn plain columns
  // into expressions, beside constants, a NULL, a blob and aggregates. None has an order by, and
  // rows are compared by position, so both ways must return them in the same order.
  for (const char* sql :
       {"select * from 收购数据表", "select * from 收购数据扩展表", "select * from 检斤员",
        "select 检质证号, 日期, 皮检完成 + 0 as n, 毛重 || '' as t, 1 as i, 2.5 as d, NULL as z, x'41' as b "
        "from 收购数据表",
        "select count(*) as zs, sum(净重) as s, max(日期) as m from 收购数据表 group by 皮检完成"}) {
    SCOPED_TRACE(sql);
    std::string why;
    auto table = source->fetch_shared(db::Query(sql), &why);
    ASSERT_TRUE(table) << why;
    const int h = db.query(sql);
    ASSERT_NE(h, 0) << db.last_error();
    ASSERT_EQ(table->column_count(), db.field_count(h));
    // The data layer counts fields from 1 and the table counts columns from 0, hence k - 1.
    for (int k = 1; k <= db.field_count(h); ++k) EXPECT_EQ(table->columns()[k - 1], db.field_name(h, k));
    int row = 0;
    for (; !db.is_eof(h); db.move_next(h), ++row) {
      // Stops when the table has too few rows; the comparison after the loop catches one with too
      // many.
      ASSERT_LT(row, table->row_count());
      for (int k = 1; k <= db.field_count(h); ++k)
        EXPECT_TRUE(identical(table->value(row, k - 1), field_value(db.field(h, k))))
            << "row " << row << " column " << db.field_name(h, k);
    }
    EXPECT_EQ(row, table->row_count());
    db.close_recordset(h);
  }
  // A query that fails gives no table and says why.
  std::string why;
  EXPECT_FALSE(source->fetch_shared(db::Query("select 无此列 from 收购数据表"), &why));
  // The reason must name the unknown column, so a general failure text is not enough.
  EXPECT_NE(why.find("无此列"), std::string::npos) << why;
}

}  // namespace
