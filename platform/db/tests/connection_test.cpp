// The data connection on a real data file: opening, typed reads, handles,
// transactions and the column rules the saves rely on.
#include "platform/db/connection.h"

#include "db_test_util.h"
#include "platform/db/setup.h"
#include "platform/text/text.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using db::Param;
using db::Type;
using db_test::DataFileTest;
using db_test::FileState;
using db_test::folder_entries;
using db_test::kPassword;
using db_test::state_of;
using db_test::write_bytes;

// ---- opening ----------------------------------------------------------------

class OpenTest : public DataFileTest {};

TEST_F(OpenTest, OpensOnlyAWholeDataFileWithItsPassword) {
  // The fixture's own connection is closed first, so what follows depends on c alone.
  db_.close();
  EXPECT_FALSE(db_.is_open());
  db::Connection c;
  EXPECT_TRUE(c.open(path_, kPassword)) << c.last_error();
  EXPECT_TRUE(c.is_open());
  EXPECT_EQ(c.path(), path_);
  EXPECT_EQ(rows_on(c, "select 单位名称 from 系统参数"), (std::vector<std::vector<std::string>>{{"测试粮库"}}));
  // Rollback journal, never WAL.
  EXPECT_EQ(rows_on(c, "PRAGMA journal_mode"), (std::vector<std::vector<std::string>>{{"delete"}}));
  c.close();
  EXPECT_FALSE(c.is_open());
  c.close();  // twice is harmless
}

// One way a file can be unacceptable. The password is the one given to open; prepare is a plain
// function pointer, so the lambdas in the table cannot capture anything and work from the path
// alone.
struct RefusedFile {
  const char* name;
  std::string password;
  // Prepares the file at `path` (a copy of a fresh data file is there).
  void (*prepare)(const std::string& path);
};

// The journal mode is written into the file header and outlasts this handle, so a later open meets
// a WAL file. These helpers use SQLite directly, going around db::Connection and its checks.
void make_wal(const std::string& path) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
}

// The fresh data file is removed first, so that sqlite3_open starts an empty one. It gets a table
// with a familiar name but no station_meta, so the table name alone must not be enough for open.
void make_plain_sqlite(const std::string& path) {
  ::unlink(path.c_str());
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE 收购数据表 (检质证号 TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
}

// station_meta stays and only its format row goes, so the mere presence of that table must not
// satisfy open either.
void make_meta_without_mark(const std::string& path) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "DELETE FROM station_meta WHERE key = 'format'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
}

// Puts readable text where open expects the stored form of the password. Such a file must be
// refused rather than compared as plain text.
void make_plain_password(const std::string& path) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "UPDATE station_meta SET value = 'kqm3857' WHERE key = 'password_hash'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
}

TEST_F(OpenTest, RefusesAndLeavesUntouchedWhatIsNotItsFile) {
  db_.close();
  // The good bytes are kept in memory, because the prepare functions change or replace the file
  // and every case has to start from a whole one.
  const std::string original = db_test::read_bytes(path_);
  // Some of these get past SQLite itself. A file of zero bytes counts there as a new, empty
  // database, so refusing it takes a check of its own. The 60 bytes of the truncated file end
  // inside SQLite's 100-byte header.
  const std::vector<RefusedFile> cases = {
      {"wrong password", "kqm3858", [](const std::string&) {}},
      {"empty password", "", [](const std::string&) {}},
      {"password differing in case", "KQM3857", [](const std::string&) {}},
      {"junk bytes", kPassword, [](const std::string& p) { write_bytes(p, std::string(4096, 'x')); }},
      {"empty file", kPassword, [](const std::string& p) { write_bytes(p, ""); }},
      {"truncated data file", kPassword,
       [](const std::string& p) { write_bytes(p, db_test::read_bytes(p).substr(0, 60)); }},
      {"SQLite file of another program", kPassword, make_plain_sqlite},
      {"data file in WAL mode", kPassword, make_wal},
      {"no format mark", kPassword, make_meta_without_mark},
      {"password kept in plain text", kPassword, make_plain_password},
  };
  for (const RefusedFile& c : cases) {
    write_bytes(path_, original);
    c.prepare(path_);
    // The folder list and the file state are taken after prepare has run, so that only what open
    // does is compared.
    const std::vector<std::string> entries = folder_entries(folder_);
    const FileState before = state_of(path_);
    db::Connection conn;
    EXPECT_FALSE(conn.open(path_, c.password)) << c.name;
    EXPECT_FALSE(conn.is_open()) << c.name;
    EXPECT_FALSE(conn.last_error().empty()) << c.name;
    EXPECT_TRUE(state_of(path_) == before) << c.name << ": the file changed";
    // Reading a WAL database normally creates -wal and -shm files next to it. This check would
    // show them if open looked into the file in the ordinary way.
    EXPECT_EQ(folder_entries(folder_), entries) << c.name << ": files appeared beside it";
    // After a refused open the connection stays usable as a closed one: a query gives handle 0.
    EXPECT_EQ(conn.query("select 1"), 0) << c.name;
  }
}

TEST_F(OpenTest, NeverCreatesAFile) {
  db_.close();
  db::Connection c;
  // A missing file in an existing folder is the case SQLite would create by default. The other two
  // are a path through missing folders and a folder in place of a file.
  for (const std::string& p : {folder_ + "/none.dat", folder_ + "/no/such/folder/sgdat.dat", folder_}) {
    EXPECT_FALSE(c.open(p, kPassword)) << p;
  }
  EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"sgdat.dat"});
}

TEST_F(OpenTest, ReopeningClosesTheFirstFile) {
  const int h = db_.query("select * from 系统参数");
  ASSERT_NE(h, 0);
  // There is no close before this open. The handle from the first open must read as empty
  // afterwards, even though the same file is opened again.
  ASSERT_TRUE(db_.open(path_, kPassword));
  EXPECT_TRUE(db_.is_eof(h));
  EXPECT_TRUE(db_.field(h, 1).is_null());
}

TEST_F(OpenTest, TellsWhichTablesTheFileHas) {
  EXPECT_TRUE(db_.has_table("检斤员"));
  EXPECT_TRUE(db_.has_table("station_META")) << "names compare without ASCII case";
  EXPECT_FALSE(db_.has_table("查询_收购数据")) << "a view is no table";
  EXPECT_FALSE(db_.has_table("没有"));
  // The quote has to be taken as part of the name. Pasted into the SQL text it would end the
  // string, and the OR would make the condition true.
  EXPECT_FALSE(db_.has_table("检斤员' OR '1'='1"));
  // The table existed when the file was opened, so the answer must come from the present state of
  // the file and not from a list made at opening.
  exec("drop table 车种表");
  EXPECT_FALSE(db_.has_table("车种表"));
  db_.close();
  EXPECT_FALSE(db_.has_table("检斤员")) << "a closed connection has none";
}

// ---- typed reads ------------------------------------------------------------

class ReadTest : public DataFileTest {
 protected:
  // One ticket serves all the read tests. Several columns, such as 皮重 and 皮检完成, are left out on
  // purpose, so the tests can see what an unwritten column gives.
  void SetUp() override {
    DataFileTest::SetUp();
    exec("insert into 收购数据表 (检质证号, 日期, 品名, 毛重, 毛检完成, 手工标志, 金额) values (?, ?, ?, ?, ?, ?, ?)",
         {"2024035001", QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)), "玉米", 30000.5, true, false, 12345.67});
  }
};

TEST_F(ReadTest, FieldsKeepTheirColumnType) {
  const int h = db_.query("select * from 收购数据表 where 检质证号=?", {"2024035001"});
  ASSERT_NE(h, 0) << db_.last_error();
  ASSERT_FALSE(db_.is_eof(h));
  // What one column should give through each accessor. number is the result of as_number: a
  // numeric text is converted, other text and dates give 0, and a true boolean gives 1.
  struct Expect {
    const char* column;
    Type type;
    bool null;
    std::string text;
    double number;
  };
  const std::vector<Expect> cases = {
      {"检质证号", Type::Text, false, "2024035001", 2024035001},
      {"日期", Type::DateTime, false, "2024年3月5日 8:07:09", 0},
      {"品名", Type::Text, false, "玉米", 0},
      {"毛重", Type::Double, false, "30000.5", 30000.5},
      {"金额", Type::Double, false, "12345.67", 12345.67},
      {"毛检完成", Type::Boolean, false, "真", 1},
      {"手工标志", Type::Boolean, false, "假", 0},
      // Columns the insert did not write: booleans are false, never empty;
      // 日结日期 is the empty text; the rest read as their type's empty value.
      {"皮检完成", Type::Boolean, false, "假", 0},
      {"日结日期", Type::Text, false, "", 0},
      {"皮重", Type::Double, true, "", 0},
      {"住址", Type::Text, true, "", 0},
  };
  for (const Expect& e : cases) {
    const db::Value v = db_.field(h, e.column);
    // The type follows the column and not the value, so the NULL 皮重 is still a Double and the NULL
    // 住址 is still Text.
    EXPECT_EQ(v.type(), e.type) << e.column;
    EXPECT_EQ(v.is_null(), e.null) << e.column;
    EXPECT_EQ(v.as_text(), e.text) << e.column;
    EXPECT_DOUBLE_EQ(v.as_number(), e.number) << e.column;
  }
  EXPECT_EQ(db_.field(h, "日期").as_datetime(), QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)));
  EXPECT_TRUE(db_.field(h, "毛检完成").as_bool());
  // A value that holds no date gives an invalid QDateTime, so callers must test isValid before
  // using it.
  EXPECT_FALSE(db_.field(h, "皮重").as_datetime().isValid());
  db_.close_recordset(h);
}

TEST_F(ReadTest, NamesMatchWithoutCaseAndTheFirstOfARepeatedNameWins) {
  exec("insert into 售粮人 (姓名, 车号) values ('李四', 'A1')");
  // The join has no condition between the tables, but one ticket and one 售粮人 row give exactly one
  // row.
  const int h = db_.query(
      "select 收购数据表.*, 售粮人.*, 1 as Total from 收购数据表, 售粮人 where 收购数据表.检质证号='2024035001'");
  ASSERT_NE(h, 0) << db_.last_error();
  // 姓名 is in both tables: the ticket's (NULL) comes first.
  EXPECT_TRUE(db_.field(h, "姓名").is_null());
  EXPECT_EQ(db_.field(h, "车号").as_text(), "A1");
  EXPECT_EQ(db_.field(h, "total").as_integer(), 1);
  EXPECT_EQ(db_.field(h, "TOTAL").as_integer(), 1);
  EXPECT_EQ(db_.field(h, "ID").type(), Type::Integer);
  // An unknown column name reads as null and raises no error, so a misspelled name looks just like
  // an empty field.
  EXPECT_TRUE(db_.field(h, "no such column").is_null());
  // By position, 1-based.
  EXPECT_EQ(db_.field(h, 1).as_text(), "2024035001");
  EXPECT_EQ(db_.field_name(h, 1), "检质证号");
  // Valid positions run from 1 to field_count. Position 0 and the one after the last read as null.
  EXPECT_TRUE(db_.field(h, 0).is_null());
  EXPECT_TRUE(db_.field(h, db_.field_count(h) + 1).is_null());
  EXPECT_EQ(db_.field_name(h, db_.field_count(h)), "Total");
  db_.close_recordset(h);
}

TEST_F(ReadTest, ComputedColumnsTakeTheTypeOfTheirValue) {
  // Computed columns have no declared type to go by, so the type comes from the value: count gives
  // an Integer, the sum of a number column a Double.
  const int h = db_.query(
      "select count(*) as CS, sum(毛重) as s, max(检质证号) as m, max(皮重) as p, max(日期) as d from 收购数据表");
  ASSERT_NE(h, 0) << db_.last_error();
  EXPECT_EQ(db_.field(h, "CS").type(), Type::Integer);
  EXPECT_EQ(db_.field(h, "CS").as_text(), "1");
  EXPECT_EQ(db_.field(h, "s").type(), Type::Double);
  EXPECT_EQ(db_.field(h, "m").as_text(), "2024035001");
  // An aggregate over NULLs: empty, and never a stop.
  EXPECT_TRUE(db_.field(h, "p").is_null());
  EXPECT_EQ(db_.field(h, "p").as_number(), 0);
  EXPECT_EQ(db_.field(h, "p").as_text(), "");
  // A date computed by SQL is its stored text, still readable as a date.
  EXPECT_EQ(db_.field(h, "d").as_datetime(), QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)));
  db_.close_recordset(h);
}

TEST_F(ReadTest, ParametersOfEveryKindBindInOrder) {
  exec("insert into 付款单 (单号, 日期, 应付, 实付, 付款人, 备注) values (?, ?, ?, ?, ?, ?)",
       {"20240305001", QDate(2024, 3, 5), 100, 99.5, std::string("王五"), nullptr});
  // A QDate is stored with the time 00:00:00, and midnight is left out of the displayed text. The
  // null given for 备注 stays NULL and does not become an empty text.
  EXPECT_EQ(rows("select 单号, 日期, 应付, 实付, 付款人, 备注 from 付款单"),
            (std::vector<std::vector<std::string>>{{"20240305001", "2024年3月5日", "100", "99.5", "王五", "<null>"}}));
  EXPECT_EQ(rows("select typeof(日期), 日期 = '2024-03-05 00:00:00' from 付款单"),
            (std::vector<std::vector<std::string>>{{"text", "1"}}));
  // A boolean parameter compares with a boolean column.
  EXPECT_EQ(count("select count(*) from 收购数据表 where 毛检完成=?", {true}), 1);
  EXPECT_EQ(count("select count(*) from 收购数据表 where 手工标志=?", {true}), 0);
  // Too few or too many values for the "?" of a statement: a failure.
  EXPECT_FALSE(db_.execute("update 付款单 set 备注=? where 单号=?", {"x"}));
  EXPECT_FALSE(db_.execute("update 付款单 set 备注=?", {"x", "y"}));
  EXPECT_EQ(db_.query("select * from 付款单 where 单号=?"), 0);
  // 备注 is still NULL, so none of the refused statements wrote anything.
  EXPECT_EQ(rows("select 备注 from 付款单"), (std::vector<std::vector<std::string>>{{"<null>"}}));
}

// ---- recordset handles ------------------------------------------------------

TEST_F(ReadTest, AFailedQueryGivesHandleZeroThatReadsNothing) {
  // SQLite prepares only the first statement of a text and leaves the rest, so "select 1; select
  // 2" fails only because the connection does not accept the remainder.
  const std::vector<std::string> failing = {
      "select * from no_such_table",
      "select no_such_column from 收购数据表",
      "select * from 收购数据表 where",
      "select 1; select 2",
      "select * from t where a = :named",
  };
  for (const std::string& sql : failing) {
    const int h = db_.query(sql);
    EXPECT_EQ(h, 0) << sql;
    EXPECT_FALSE(db_.last_error().empty()) << sql;
    EXPECT_TRUE(db_.is_eof(h));
    int loops = 0;
    // Handle 0 is at its end from the start, so the usual read loop is skipped and callers may run
    // it without checking the handle first.
    for (; !db_.is_eof(h); db_.move_next(h)) ++loops;
    EXPECT_EQ(loops, 0);
    EXPECT_TRUE(db_.field(h, "检质证号").is_null());
    EXPECT_TRUE(db_.field(h, 1).is_null());
    EXPECT_EQ(db_.field_count(h), 0);
    EXPECT_FALSE(db_.requery(h));
    // Moving and closing must also do nothing on handle 0, since callers go through the same
    // closing steps after a failed query.
    db_.move_first(h);
    db_.close_recordset(h);
  }
  EXPECT_FALSE(db_.execute("update no_such_table set a=1"));
}

TEST_F(ReadTest, HandlesCountUpAndMoveThroughTheRows) {
  exec("insert into 车种表 values (?)", {"小四轮"});
  exec("insert into 车种表 values (?)", {"四轮"});
  exec("insert into 车种表 values (?)", {"三轮"});
  const int a = db_.query("select 车种 from 车种表 order by 车种");
  const int b = db_.query("select 车种 from 车种表 order by 车种");
  ASSERT_NE(a, 0);
  // Handles are consecutive numbers, even for two queries with the same text; they do not share a
  // recordset.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(db_.row_count(a), 3);
  std::vector<std::string> seen;
  for (; !db_.is_eof(a); db_.move_next(a)) seen.push_back(db_.field(a, 1).as_text());
  // Chinese text sorts by code point: 三 is U+4E09, 四 is U+56DB and 小 is U+5C0F.
  EXPECT_EQ(seen, (std::vector<std::string>{"三轮", "四轮", "小四轮"}));
  db_.move_next(a);  // past the end stays at the end
  EXPECT_TRUE(db_.is_eof(a));
  EXPECT_TRUE(db_.field(a, "车种").is_null());
  // Reaching the end does not use the recordset up; its rows can be read again from the first one.
  db_.move_first(a);
  EXPECT_EQ(db_.field(a, "车种").as_text(), "三轮");
  // The second handle has its own position.
  db_.move_next(b);
  EXPECT_EQ(db_.field(b, 1).as_text(), "四轮");
  db_.close_recordset(a);
  EXPECT_TRUE(db_.is_eof(a));
  EXPECT_EQ(db_.field(b, 1).as_text(), "四轮");
  // A closed handle is never handed out again.
  const int c = db_.query("select 1");
  EXPECT_GT(c, b);
  db_.close_all_recordsets();
  EXPECT_TRUE(db_.is_eof(b));
  EXPECT_TRUE(db_.is_eof(c));
  // Closing everything does not restart the numbering either, so an old handle can never point
  // into a newer recordset.
  EXPECT_GT(db_.query("select 1"), c);
}

TEST_F(ReadTest, RequeryRunsTheQueryAgainWithItsParameters) {
  const int h = db_.query("select 检质证号 from 收购数据表 where 品名=? order by 检质证号", {"玉米"});
  ASSERT_NE(h, 0);
  EXPECT_EQ(db_.row_count(h), 1);
  // Of the two new tickets only this one has the 品名 that h asked for, so the count goes from 1 to
  // 2 and not to 3.
  exec("insert into 收购数据表 (检质证号, 品名) values ('2024035002', '玉米')");
  exec("insert into 收购数据表 (检质证号, 品名) values ('2024035003', '大豆')");
  db_.move_next(h);
  EXPECT_TRUE(db_.is_eof(h));
  // requery reuses the parameter given to query and goes back to the first row, although the
  // recordset stood at its end.
  EXPECT_TRUE(db_.requery(h));
  EXPECT_EQ(db_.row_count(h), 2);
  EXPECT_EQ(db_.field(h, 1).as_text(), "2024035001");
  db_.close_recordset(h);
}

TEST_F(ReadTest, AQueryReadAsItStepsGivesTheStoredCellsAndCanStop) {
  exec("insert into 收购数据表 (检质证号, 品名, 毛重) values ('2024035002', NULL, 7)");
  std::vector<std::string> names;
  std::vector<Type> types;
  std::vector<std::string> cells;
  auto cell = [](const db::Row& row, int i) -> std::string {
    switch (row.kind(i)) {
      case db::Row::Kind::Null:
        return "null";
      case db::Row::Kind::Integer:
        return "i" + std::to_string(row.integer(i));
      case db::Row::Kind::Real:
        return "r" + text::number_to_text(row.real(i));
      case db::Row::Kind::Text:
        return "t" + std::string(row.text(i));
    }
    return "?";
  };
  ASSERT_TRUE(db_.read(
      "select 检质证号, 日期, 品名, 毛重, 毛检完成, ? as p from 收购数据表 order by 检质证号", {"x"},
      [&](const db::ResultColumns& c) {
        names = c.names;
        types = c.types;
      },
      [&](const db::Row& row) {
        for (int i = 0; i < row.count(); ++i) cells.push_back(cell(row, i));
        return true;
      }))
      << db_.last_error();
  EXPECT_EQ(names, (std::vector<std::string>{"检质证号", "日期", "品名", "毛重", "毛检完成", "p"}));
  EXPECT_EQ(types, (std::vector<Type>{Type::Text, Type::DateTime, Type::Text, Type::Double, Type::Boolean, Type::Null}));
  // What the file stores: the date as its text, the boolean as 1, the whole
  // weight of a REAL column as a real.
  EXPECT_EQ(cells, (std::vector<std::string>{"t2024035001", "t2024-03-05 08:07:09", "t玉米", "r30000.5", "i1", "tx",
                                             "t2024035002", "null", "null", "r7", "i0", "tx"}));
  // A reader that has what it wants stops the query; the connection goes on.
  int rows = 0;
  EXPECT_TRUE(db_.read("select 检质证号 from 收购数据表", {}, {}, [&](const db::Row&) { return ++rows < 1; }));
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(count("select count(*) from 收购数据表"), 2);
  // A query that fails says why, and hands over nothing.
  rows = 0;
  EXPECT_FALSE(db_.read("select no_such_column from 收购数据表", {}, {}, [&](const db::Row&) { return ++rows > 0; }));
  EXPECT_FALSE(db_.last_error().empty());
  EXPECT_EQ(rows, 0);
}

TEST(StoredDates, TheFormsADateColumnHolds) {
  struct Case {
    const char* text;
    bool ok;
    QDate day;
    QTime time;
  };
  const std::vector<Case> cases = {
      {"2024-03-05 08:07:09", true, QDate(2024, 3, 5), QTime(8, 7, 9)},
      {"2024-03-05", true, QDate(2024, 3, 5), QTime(0, 0)},
      {"2024-3-5 8:07", true, QDate(2024, 3, 5), QTime(8, 7)},
      {"2024/03/05T23:59:59", true, QDate(2024, 3, 5), QTime(23, 59, 59)},
      {"2024-02-30 08:07:09", false, {}, {}},
      {"2024-03-05 24:00:00", false, {}, {}},
      {"2024-03-05 08:07:0x", false, {}, {}},
      {"", false, {}, {}},
      {"玉米", false, {}, {}},
  };
  for (const Case& c : cases) {
    QDate day;
    QTime time;
    EXPECT_EQ(db::parse_stored_date(c.text, &day, &time), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(day, c.day) << c.text;
    EXPECT_EQ(time, c.time) << c.text;
  }
}

// ---- writes and transactions -------------------------------------------------

class WriteTest : public DataFileTest {};

TEST_F(WriteTest, ANumberColumnRefusesTextThatIsNotANumber) {
  exec("insert into 收购数据表 (检质证号) values ('1')");
  // stored is the text read back after an accepted write. It is empty for the refused values,
  // where the column must stay NULL.
  struct Case {
    Param value;
    bool accepted;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"12.5", true, "12.5"},  // a numeric text is taken as the number, as Jet took it
      {" 7 ", true, "7"},
      {"-0.25", true, "-0.25"},
      {12, true, "12"},
      {nullptr, true, "<null>"},
      {"", false, ""},
      {"abc", false, ""},
      {"12abc", false, ""},
      {"1,5", false, ""},
  };
  for (const Case& c : cases) {
    // The column is cleared before each case, so a refused value is recognised by the NULL that
    // remains and not confused with the number of an earlier case.
    exec("update 收购数据表 set 皮重=NULL");
    const bool ok = db_.execute("update 收购数据表 set 皮重=? where 检质证号='1'", {c.value});
    EXPECT_EQ(ok, c.accepted) << c.stored;
    if (c.accepted) {
      EXPECT_EQ(rows("select 皮重 from 收购数据表"), (std::vector<std::vector<std::string>>{{c.stored}}));
      // Index 0 of the storage is the null value. The others must be stored as real, including the
      // integer 12 and the numeric texts.
      EXPECT_EQ(rows("select typeof(皮重) from 收购数据表")[0][0], c.value.storage().index() == 0 ? "null" : "real");
    } else {
      EXPECT_EQ(rows("select 皮重 from 收购数据表"), (std::vector<std::vector<std::string>>{{"<null>"}}));
    }
  }
  // Integer and date columns refuse what they cannot hold.
  EXPECT_FALSE(db_.execute("insert into 检斤出库单 (单号, 检斤状态) values ('CK00001', 'x')"));
  // An integer column does not round: 1.5 is refused, while the text '2' is taken as the number 2.
  EXPECT_FALSE(db_.execute("insert into 检斤出库单 (单号, 检斤状态) values ('CK00001', 1.5)"));
  EXPECT_TRUE(db_.execute("insert into 检斤出库单 (单号, 检斤状态) values ('CK00001', '2')"));
  // The text must have the full stored form, with two-digit month and day and a time. The next
  // case has that form but names a day that does not exist.
  EXPECT_FALSE(db_.execute("update 收购数据表 set 日期=?", {"2024-3-5"}));
  EXPECT_FALSE(db_.execute("update 收购数据表 set 日期=?", {"2024-02-30 00:00:00"}));
  EXPECT_FALSE(db_.execute("update 收购数据表 set 日期=?", {"abc"}));
  EXPECT_TRUE(db_.execute("update 收购数据表 set 日期=?", {QDate(2024, 2, 29)}));
  // The #...# date is Jet's notation and unknown to SQLite, so it must be converted before the
  // statement is prepared. Single digits are accepted in this form.
  EXPECT_TRUE(db_.execute("update 收购数据表 set 日期=#2024-2-29 13:5:0#"));
  // Booleans: TRUE/FALSE and 1/0; a NULL is stored as false.
  EXPECT_TRUE(db_.execute("update 收购数据表 set 修改标志=TRUE"));
  EXPECT_EQ(count("select count(*) from 收购数据表 where 修改标志=true"), 1);
  EXPECT_TRUE(db_.execute("update 收购数据表 set 修改标志=?", {nullptr}));
  EXPECT_EQ(rows("select 修改标志 from 收购数据表"), (std::vector<std::vector<std::string>>{{"假"}}));
  EXPECT_FALSE(db_.execute("update 收购数据表 set 修改标志='yes'"));
  // Jet stores true as -1. Here only 0 and 1 are valid, so statements carried over with -1 fail
  // and do not store a third value.
  EXPECT_FALSE(db_.execute("update 收购数据表 set 修改标志=-1"));
}

TEST_F(WriteTest, TextComparesWithoutCase) {
  exec("insert into 售粮人 (姓名, 车号) values ('Li Si', 'hlj-A123')");
  EXPECT_EQ(count("select count(*) from 售粮人 where 车号=?", {"HLJ-a123"}), 1);
  EXPECT_EQ(count("select count(*) from 售粮人 where 姓名='li si'"), 1);
  // Only case is ignored. The second space makes this a different text.
  EXPECT_EQ(count("select count(*) from 售粮人 where 姓名='li  si'"), 0);
  EXPECT_EQ(rows("select 车号 from 售粮人 where 车号 in ('HLJ-A123')"),
            (std::vector<std::vector<std::string>>{{"hlj-A123"}}));
  // The keys are unique without case too.
  exec("insert into 收购数据表 (检质证号) values ('ab1')");
  // ab1 and AB1 are one ticket number to the key, in line with how the comparisons above treat
  // them.
  EXPECT_FALSE(db_.execute("insert into 收购数据表 (检质证号) values ('AB1')"));
}

TEST_F(WriteTest, TheFileKeepsTheKeysTheSystemReliesOn) {
  struct Case {
    const char* first;
    const char* second;
  };
  // The two 品种表 pairs test different keys: the first repeats the code under another name, the
  // second repeats the name under another code.
  const std::vector<Case> cases = {
      {"insert into 品种表 values ('01', '玉米', TRUE, 1, 'a.grf', '', FALSE, 0, '', 0)",
       "insert into 品种表 values ('01', '大豆', TRUE, 1, 'a.grf', '', FALSE, 0, '', 0)"},
      {"insert into 品种表 values ('02', '小麦', TRUE, 1, 'a.grf', '', FALSE, 0, '', 0)",
       "insert into 品种表 values ('03', '小麦', TRUE, 1, 'a.grf', '', FALSE, 0, '', 0)"},
      {"insert into 参数名表 (参数编号, 参数名, 输入) values ('11', '容重', TRUE)",
       "insert into 参数名表 (参数编号, 参数名, 输入) values ('11', '杂质', TRUE)"},
      {"insert into 品种参数表 values ('11', '01', FALSE, 0, 0, 0, '0')",
       "insert into 品种参数表 values ('11', '01', TRUE, 1, 2, 3, '4')"},
      {"insert into 检斤员 values ('李四', 'x')", "insert into 检斤员 values ('李四', 'y')"},
      {"insert into 收购数据表 (检质证号) values ('2024035001')",
       "insert into 收购数据表 (检质证号) values ('2024035001')"},
  };
  for (const Case& c : cases) {
    // The first insert must succeed, or the refusal of the second would prove nothing about the
    // key.
    EXPECT_TRUE(db_.execute(c.first)) << c.first << ": " << db_.last_error();
    EXPECT_FALSE(db_.execute(c.second)) << c.second;
  }
  // Rows the system creates get 基本 = false.
  EXPECT_EQ(rows("select 参数名 from 参数名表 where 基本=false"), (std::vector<std::vector<std::string>>{{"容重"}}));
}

TEST_F(WriteTest, AFailingStatementLeavesTheFileAsItWas) {
  exec("insert into 收购数据表 (检质证号, 毛重) values ('1', 100)");
  exec("insert into 收购数据表 (检质证号, 毛重) values ('2', 200)");
  db_.close();
  // The state is taken while the connection is closed, both here and at the end, so the two
  // compare finished files.
  const FileState before = state_of(path_);
  ASSERT_TRUE(db_.open(path_, kPassword));
  // The second row's update breaks the key: the whole statement goes.
  EXPECT_FALSE(db_.execute("update 收购数据表 set 检质证号='1', 毛重=毛重+1"));
  EXPECT_FALSE(db_.execute("update 收购数据表 set 毛重='x'"));
  EXPECT_FALSE(db_.execute("insert into 收购数据表 (检质证号, 毛重) values ('3', 'heavy')"));
  db_.close();
  EXPECT_TRUE(state_of(path_) == before);
}

TEST_F(WriteTest, RollbackRestoresAndCommitTellsItsResult) {
  exec("insert into 车种表 values ('四轮')");
  ASSERT_TRUE(db_.begin_transaction());
  EXPECT_TRUE(db_.in_transaction());
  // The refused second begin must not disturb the first transaction, which is still there to be
  // rolled back below.
  EXPECT_FALSE(db_.begin_transaction());  // one at a time
  exec("delete from 车种表");
  exec("insert into 车种表 values ('三轮')");
  // The connection sees its own uncommitted changes, so the rollback has something visible to
  // undo.
  EXPECT_EQ(rows("select 车种 from 车种表"), (std::vector<std::vector<std::string>>{{"三轮"}}));
  db_.rollback();
  EXPECT_FALSE(db_.in_transaction());
  EXPECT_EQ(rows("select 车种 from 车种表"), (std::vector<std::vector<std::string>>{{"四轮"}}));

  ASSERT_TRUE(db_.begin_transaction());
  exec("insert into 车种表 values ('三轮')");
  EXPECT_TRUE(db_.commit());
  EXPECT_FALSE(db_.in_transaction());
  db_.close();
  // Reopening makes the count come from the file and not from anything the old connection still
  // held.
  ASSERT_TRUE(db_.open(path_, kPassword));
  EXPECT_EQ(count("select count(*) from 车种表"), 2);
  // Nothing to commit, or to roll back.
  EXPECT_FALSE(db_.commit());
  db_.rollback();
  EXPECT_EQ(count("select count(*) from 车种表"), 2);
}

TEST_F(WriteTest, ASaveThatFailsHalfwayLeavesTheFileAsItWas) {
  exec("insert into 收购数据表 (检质证号, 毛重) values ('1', 100)");
  db_.close();
  const FileState before = state_of(path_);
  ASSERT_TRUE(db_.open(path_, kPassword));
  ASSERT_TRUE(db_.begin_transaction());
  exec("update 收购数据表 set 毛重=200 where 检质证号='1'");
  // This row brings in a parameter name that the file did not have. After the rollback the name
  // must not be a column of 查询_收购数据, which the query for it checks below.
  exec("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values ('1', '新参数', 1, TRUE)");
  // The box text that is not a number fails its statement ...
  EXPECT_FALSE(db_.execute("insert into 收购数据扩展表 (检质证号, 参数名, 参数值) values ('1', '水分', ?)", {"十四"}));
  // ... and the transaction is still open for the caller to roll back.
  EXPECT_TRUE(db_.in_transaction());
  db_.rollback();
  EXPECT_EQ(rows("select 毛重 from 收购数据表"), (std::vector<std::vector<std::string>>{{"100"}}));
  EXPECT_EQ(db_.query("select 新参数 from 查询_收购数据"), 0);
  db_.close();
  EXPECT_TRUE(state_of(path_) == before);
}

TEST_F(WriteTest, ACommitThatCannotFinishReportsFailureAndRollsBack) {
  exec("insert into 车种表 values ('四轮')");
  // Another program reading the file in the middle of a statement holds it:
  // the commit waits for the busy timeout, then gives up.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reader, "select * from 车种表", -1, &st, nullptr), SQLITE_OK);
  // The statement is stepped once and left unfinished, so the reader keeps its shared lock on the
  // file.
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  ASSERT_TRUE(db_.begin_transaction());
  // The insert still works, because in rollback-journal mode a writer may prepare its changes
  // beside a reader. Only the commit needs the file to itself.
  exec("insert into 车种表 values ('三轮')");
  EXPECT_FALSE(db_.commit());
  // SQLite leaves a transaction open when its commit meets a busy file. The connection therefore
  // ends it itself, and the caller can begin again without a rollback.
  EXPECT_FALSE(db_.in_transaction());
  // Finalizing the statement releases the shared lock; the read after it then shows that only the
  // row from before the transaction is there.
  sqlite3_finalize(st);
  sqlite3_close(reader);
  EXPECT_EQ(rows("select 车种 from 车种表"), (std::vector<std::vector<std::string>>{{"四轮"}}));
  // Once the reader is gone the station writes again.
  ASSERT_TRUE(db_.begin_transaction());
  exec("insert into 车种表 values ('三轮')");
  EXPECT_TRUE(db_.commit());
  EXPECT_EQ(count("select count(*) from 车种表"), 2);
}

TEST_F(WriteTest, TheBusyWaitIsASettingKeptAcrossOpens) {
  // Asks SQLite for the value in force, in milliseconds, so the test sees what really applies and
  // not only what was set.
  auto busy_timeout = [&] { return rows("PRAGMA busy_timeout"); };
  EXPECT_EQ(busy_timeout(), (std::vector<std::vector<std::string>>{{"5000"}}));
  db_.set_busy_timeout(40);
  EXPECT_EQ(busy_timeout(), (std::vector<std::vector<std::string>>{{"40"}}));
  // The timeout belongs to the SQLite handle and is lost with it. The connection has to remember
  // the 40 and set it again on the next open.
  db_.close();
  ASSERT_TRUE(db_.open(path_, kPassword));
  EXPECT_EQ(busy_timeout(), (std::vector<std::vector<std::string>>{{"40"}}));
  // With the shorter wait a reader in the middle of a statement still
  // stops the commit, which rolls back.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reader, "select * from 系统参数", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  ASSERT_TRUE(db_.begin_transaction());
  exec("insert into 车种表 values ('三轮')");
  EXPECT_FALSE(db_.commit());
  sqlite3_finalize(st);
  sqlite3_close(reader);
  // The row must be gone after the failed commit, so shortening the wait does not change how the
  // failure ends.
  EXPECT_EQ(count("select count(*) from 车种表"), 0);
}

TEST_F(WriteTest, AnOpenRecordsetNeverStopsAWriteCommitOrRollback) {
  for (const char* v : {"一", "二", "三"}) exec("insert into 车种表 values (?)", {v});
  // Both recordsets are opened before the writes. One is walked while its table changes, the other
  // only shows afterwards that its rows are still there.
  const int list = db_.query("select 车种 from 车种表");
  const int again = db_.query("select 车种 from 车种表");
  ASSERT_NE(list, 0);
  ASSERT_TRUE(db_.begin_transaction());
  // The loop changes the very table it is reading. It works because the recordset holds its rows:
  // 一 becomes 一轮 in the file, while the loop goes on to 二 and never meets a changed row.
  for (; !db_.is_eof(list); db_.move_next(list))
    exec("update 车种表 set 车种=? where 车种=?", {db_.field(list, 1).as_text() + "轮", db_.field(list, 1).as_text()});
  EXPECT_TRUE(db_.commit()) << db_.last_error();
  ASSERT_TRUE(db_.begin_transaction());
  exec("delete from 车种表");
  db_.rollback();
  EXPECT_FALSE(db_.in_transaction());
  // The open recordset still holds the rows it read.
  EXPECT_EQ(db_.field(again, 1).as_text(), "一");
  // The order is again by code point, which puts 三 (U+4E09) before 二 (U+4E8C).
  EXPECT_EQ(rows("select 车种 from 车种表 order by 车种"),
            (std::vector<std::vector<std::string>>{{"一轮"}, {"三轮"}, {"二轮"}}));
}

TEST_F(WriteTest, TheReportEnginesConnectionReadsWhileTheStationWrites) {
  db::Connection report;
  ASSERT_TRUE(report.open(path_, kPassword));
  exec("insert into 车种表 values ('四轮')");
  const int h = report.query("select 车种 from 车种表");
  ASSERT_NE(h, 0);
  // An open recordset on the other connection holds no lock on the file.
  ASSERT_TRUE(db_.begin_transaction());
  exec("insert into 车种表 values ('三轮')");
  // The insert is not committed yet, so the other connection still counts one row. Its short read
  // neither waits for the writer nor blocks the commit that follows.
  EXPECT_EQ(rows_on(report, "select count(*) from 车种表"), (std::vector<std::vector<std::string>>{{"1"}}));
  EXPECT_TRUE(db_.commit()) << db_.last_error();
  EXPECT_EQ(rows_on(report, "select count(*) from 车种表"), (std::vector<std::vector<std::string>>{{"2"}}));
  // h keeps the row it read earlier. It would need a requery to show the new one.
  EXPECT_EQ(report.field(h, 1).as_text(), "四轮");
}

TEST_F(WriteTest, TheAutonumberJustInsertedIsKnown) {
  exec("insert into 付款单 (单号) values ('20240305001')");
  exec("insert into 付款单 (单号) values ('20240305002')");
  // The table is empty in a fresh file, so the two inserts get the numbers 1 and 2.
  EXPECT_EQ(db_.last_insert_id(), 2);
  // This is Jet's way to ask for the last autonumber. SQLite has no such variable, so the
  // connection has to answer the query itself.
  EXPECT_EQ(rows("SELECT @@IDENTITY"), (std::vector<std::vector<std::string>>{{"2"}}));
  // Autonumbers are never reused, as Jet's were not.
  exec("delete from 付款单 where ID=2");
  // Deleting ID 2 leaves 1 as the highest, and a plain SQLite rowid would be given out as 2 again.
  // The result must be 3.
  exec("insert into 付款单 (单号) values ('20240305003')");
  EXPECT_EQ(rows("select max(ID) from 付款单"), (std::vector<std::vector<std::string>>{{"3"}}));
}

TEST_F(WriteTest, RepeatedStatementsBindTheirOwnValues) {
  // The same text runs from the statement cache; nothing of an earlier run
  // is left in a later one.
  ASSERT_TRUE(db_.begin_transaction());
  for (int i = 0; i < 300; ++i) {
    const std::string no = "N" + std::to_string(i);
    // The text is the same in every pass and only the values differ, so a value left bound from an
    // earlier pass would show up in the wrong row.
    exec("insert into 收购数据表 (检质证号, 毛重) values (?, ?)", {no, i * 1.5});
    // Texts that differ each time pass through the cache's limit.
    exec("update 收购数据表 set 电话='" + std::to_string(i) + "' where 检质证号=?", {no});
  }
  ASSERT_TRUE(db_.commit());
  EXPECT_EQ(count("select count(*) from 收购数据表"), 300);
  // Row 123 has 123 * 1.5 = 184.5 and the 电话 text of the same pass. Row 7 below has 7 * 1.5 =
  // 10.5.
  EXPECT_EQ(rows("select 毛重, 电话 from 收购数据表 where 检质证号=?", {"N123"}),
            (std::vector<std::vector<std::string>>{{"184.5", "123"}}));
  EXPECT_EQ(rows("select 毛重 from 收购数据表 where 检质证号=?", {"N7"}), (std::vector<std::vector<std::string>>{{"10.5"}}));
}

}  // namespace

namespace {

TEST_F(WriteTest, AReadOnlyConnectionRunsQueriesOnly) {
  exec("insert into 车种表 values ('四轮')");
  db::Connection reader;
  ASSERT_TRUE(reader.open(path_, kPassword, db::Connection::Access::ReadOnly)) << reader.last_error();
  EXPECT_TRUE(reader.is_read_only());
  EXPECT_FALSE(db_.is_read_only());
  EXPECT_EQ(rows_on(reader, "select 车种 from 车种表"), (std::vector<std::vector<std::string>>{{"四轮"}}));
  EXPECT_EQ(rows_on(reader, "select 检斤员 from 检斤员 where 检斤员=?", {"张三"}),
            (std::vector<std::vector<std::string>>{{"张三"}}));
  const FileState before = state_of(path_);
  // The reasons fall into three kinds: statements that change data, those that attach or detach a
  // file, and others that are not queries, such as begin. A temporary view and a vacuum into
  // another file count as changes, although neither writes to the open data file.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"delete from 检斤员", "只读连接不执行改动数据的语句"},
      {"insert into 车种表 values ('货车')", "只读连接不执行改动数据的语句"},
      {"update 检斤员 set 密码='x'", "只读连接不执行改动数据的语句"},
      {"create temp view v as select 1", "只读连接不执行改动数据的语句"},
      {"vacuum into '" + folder_ + "/copy.dat'", "只读连接不执行改动数据的语句"},
      {"attach database '" + folder_ + "/other.dat' as other", "只读连接不附加其他数据文件"},
      {"detach database main", "只读连接不附加其他数据文件"},
      {"begin", "只读连接只执行查询语句"},
  };
  for (const auto& [sql, reason] : refused) {
    // Each statement goes through both query and execute, because either could carry a write, and
    // both must give the same reason.
    EXPECT_EQ(reader.query(sql), 0) << sql;
    EXPECT_EQ(reader.last_error(), reason) << sql;
    EXPECT_FALSE(reader.execute(sql)) << sql;
    EXPECT_EQ(reader.last_error(), reason) << sql;
  }
  // The check leaves open whether a transaction can begin on a read-only connection. It asks only
  // that no insert succeeds in it, and the rollback then ends whatever was begun.
  EXPECT_FALSE(reader.begin_transaction() && reader.execute("insert into 车种表 values ('货车')"));
  reader.rollback();
  EXPECT_TRUE(state_of(path_) == before);
  // The vacuum and attach statements named these files, so their absence shows that they were
  // refused before SQLite could create anything.
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/copy.dat"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/other.dat"));
  // The writer goes on as before, also while the reader is open.
  exec("insert into 车种表 values ('三轮')");
  // The open reader sees the row just written, so it reads the current file and not a copy made at
  // opening.
  EXPECT_EQ(rows_on(reader, "select count(*) from 车种表"), (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(OpenTest, AReadOnlyOpenChecksThePasswordAndCreatesNothing) {
  db::Connection reader;
  // Read-only access does not relax the password check.
  EXPECT_FALSE(reader.open(path_, "wrong", db::Connection::Access::ReadOnly));
  EXPECT_FALSE(reader.is_open());
  EXPECT_FALSE(reader.open(folder_ + "/none.dat", kPassword, db::Connection::Access::ReadOnly));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none.dat"));
  ASSERT_TRUE(reader.open(path_, kPassword, db::Connection::Access::ReadOnly));
  // Opened again read-write, it writes.
  ASSERT_TRUE(reader.open(path_, kPassword));
  EXPECT_FALSE(reader.is_read_only());
  EXPECT_TRUE(reader.execute("insert into 车种表 values ('货车')")) << reader.last_error();
}

}  // namespace
