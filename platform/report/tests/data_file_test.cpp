// Reports over real data files: the engine reading through a read-only
// connection its owner keeps, bound values, the Jet forms of the report SQL,
// and the stored-query views.
#include "platform/db/connection.h"
#include "platform/db/setup.h"
#include "platform/report/display_viewer.h"
#include "platform/report/detail/document.h"
#include "platform/report/report.h"
#include "platform/report/tests/support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace report_test;

// Runs reports against a data file made anew for each test and checks the printed lines, viewer
// rows, record counts and error texts. The fixture holds two connections: db_ writes tickets as
// the owner would, and reader_ is the read-only one the report gets through source_. A test loads
// a template, routes it to source_, applies a request and then prints, views or makes the
// document; the query runs only in that last step. Its outcome is read from query_error() and
// record_count().
const char* const kPassword = "kqm3857";

// The three boxes at top 0.9 stand side by side and come out of the PDF as one line, so the tests
// expect four lines from six boxes. Of the two parameters, 备注 is not set by any test and prints
// blank.
const char* const kTicket = R"({"format": "station-report/1",
  "page": {"size": "custom", "width": 21, "height": 9.3, "margins": {"left": 1, "top": 0.8, "right": 1, "bottom": 0.8}},
  "parameters": [{"name": "单位名称"}, {"name": "备注"}],
  "report_header": {"height": 3.2, "controls": [
    {"type": "memo", "text": "[#单位名称#]收购票据", "width": 19, "height": 0.8, "align": "center", "font": {"size": 14}},
    {"type": "memo", "text": "检质证号：[#检质证号#]", "top": 0.9, "width": 6, "height": 0.6},
    {"type": "memo", "text": "品名：[#品名#]", "left": 6, "top": 0.9, "width": 5, "height": 0.6},
    {"type": "memo", "text": "日期：[#日期:%d年%d月%d日#]", "left": 11, "top": 0.9, "width": 8, "height": 0.6},
    {"type": "memo", "text": "净重：[#净重:0.00#] 水分：[#水分#] 等级：[#等级#]", "top": 1.6, "width": 19, "height": 0.6},
    {"type": "memo", "text": "备注：[#备注#]", "top": 2.3, "width": 19, "height": 0.6}]}})";

// Each test gets its own folder, file and connections, so a test may close, replace or repoint
// them freely. source_ captures the fixture and looks up data_file_ when it is asked, not when it
// is made.
class DataFileReports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    data_file_ = folder_ + "/sgdat.dat";
    db::NewDataFile fresh;
    fresh.unit_name = "东风粮库";
    fresh.operator_name = "张三";
    fresh.operator_password = "1234";
    std::string error;
    ASSERT_TRUE(db::create_data_file(data_file_, fresh, &error)) << error;
    ASSERT_TRUE(db_.open(data_file_, kPassword)) << db_.last_error();
    // The five tickets are chosen for the totals below. On 5 March with the tare done there are J1
    // and J2 for 玉米 (10000 + 8000.5) and J3 for 大豆 (5000); J4 fails the tare condition and J5 the
    // date.
    add_ticket("J1", "玉米", QDateTime(QDate(2024, 3, 5), QTime(8, 0)), 10000, true, {{"水分", 14.5}, {"等级", 2}});
    add_ticket("J2", "玉米", QDateTime(QDate(2024, 3, 5), QTime(9, 30)), 8000.5, true, {{"水分", 13}});
    add_ticket("J3", "大豆", QDateTime(QDate(2024, 3, 5), QTime(10, 0)), 5000, true, {});
    add_ticket("J4", "大豆", QDateTime(QDate(2024, 3, 5), QTime(11, 0)), 7000, false, {});   // no tare yet
    add_ticket("J5", "玉米", QDateTime(QDate(2024, 3, 4), QTime(11, 0)), 9000, true, {});   // the day before
    // The owner's read-only connection, as the station keeps one.
    source_ = report::connection_source([this](std::string* why) -> db::Connection* {
      ++asked_;
      // Opens the reader at the first request and again whenever a test has closed it; otherwise
      // the open connection is handed out. On failure the reason goes to *why and the null result
      // tells the engine there is nothing to read.
      if (!reader_.is_open() && !reader_.open(data_file_, kPassword, db::Connection::Access::ReadOnly)) {
        *why = "打开数据文件失败：" + reader_.last_error();
        return nullptr;
      }
      return &reader_;
    });
  }

  // A report reading through the owner's connection.
  void route(report::Report& r) { r.set_data_source(source_); }

  // Writes one ticket row and one further row for each named parameter. An ASSERT that fails here
  // leaves only this helper, and the calling test goes on with the failure recorded.
  void add_ticket(const std::string& no, const std::string& variety, const QDateTime& date, double net, bool tare,
                  const std::vector<std::pair<std::string, double>>& params) {
    ASSERT_TRUE(db_.execute("INSERT INTO 收购数据表 (检质证号, 日期, 品名, 姓名, 净重, 皮检完成, 修改标志, 手工标志) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                            {no, date, variety, "售粮人" + no, net, tare, false, false}))
        << db_.last_error();
    for (const auto& [name, value] : params)
      ASSERT_TRUE(db_.execute("INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES (?, ?, ?, ?)",
                              {no, name, value, true}))
          << db_.last_error();
  }

  // Prints to a file in the test's folder, the same one each time, and returns its lines of text.
  // It uses EXPECT because an ASSERT can't stand in a function that returns a value.
  std::vector<std::string> print(report::Report& r) {
    const std::string pdf = folder_ + "/out.pdf";
    r.set_print_output_file(pdf);
    EXPECT_TRUE(r.print(false));
    return pdf_lines(pdf);
  }

  // Declared before the connections and so destroyed after them: both are closed by the time the
  // folder is removed.
  QTemporaryDir dir_;
  std::string folder_, data_file_;
  db::Connection db_;
  db::Connection reader_;
  // Counts how often the engine asked for a connection.
  int asked_ = 0;
  std::shared_ptr<report::DataSource> source_;
};

// The LEFT JOIN keeps a ticket that has no parameter rows, such as J3; its joined columns are then
// NULL. The number is given as a bound value for the "?".
report::Request ticket(const std::string& no) {
  return rows_of("SELECT 收购数据表.*, 查询_扩展参数.* FROM 收购数据表 LEFT JOIN 查询_扩展参数 ON 收购数据表.检质证号 = "
                 "查询_扩展参数.jzzh where 检质证号=?",
                 {no});
}

TEST_F(DataFileReports, TicketShowsItsFieldsAndParameterColumns) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket)) << r.load_error();
  route(r);
  r.apply(ticket("J1"));
  r.set_parameter("单位名称", "东风粮库");
  // The formats show in the expected text: 0.00 turns 10000 into 10000.00, and %d prints month and
  // day without a leading zero. 水分 and 等级 have no format and print as 14.5 and 2.
  EXPECT_EQ(print(r), (std::vector<std::string>{"东风粮库收购票据", "检质证号：J1 品名：玉米 日期：2024年3月5日",
                                                "净重：10000.00 水分：14.5 等级：2", "备注："}));
  // A ticket without parameter rows still prints: its parameter columns are empty.
  r.apply(ticket("J3"));
  // The unit name set before the first print still heads this one, although a new request was
  // applied in between.
  EXPECT_EQ(print(r), (std::vector<std::string>{"东风粮库收购票据", "检质证号：J3 品名：大豆 日期：2024年3月5日",
                                                "净重：5000.00 水分： 等级：", "备注："}));
}

TEST_F(DataFileReports, JetFormsOfReportSqlRunThroughTheDataLayer) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(R"({"format": "station-report/1",
    "detail": {"columns": [{"name": "品名", "width": 3}, {"name": "zs", "title": "车数", "width": 2},
                           {"name": "净重", "width": 3, "format": "0.00"}],
      "groups": [{"name": "g", "footer": {"height": 0.6, "controls": [
        {"type": "static", "text": "合计", "width": 3, "height": 0.6},
        {"type": "summary", "column": "净重", "align_column": "净重", "format": "#,##0.00"}]}}]}})"));
  route(r);
  // Three Access forms in one query: datediff with an interval in quotes, a date between # signs,
  // and TRUE as a value. The day is compared without its time, so tickets at 8:00 and 9:30 both
  // count.
  r.apply(rows_of("SELECT count(*) as zs,a.品名 ,Sum(a.净重) AS 净重 FROM 查询_收购数据 AS a where "
                  "datediff('d',a.日期,#2024-3-5#)=0 and 皮检完成=TRUE  GROUP BY a.品名"));
  report::DisplayViewer viewer;
  viewer.attach(&r);
  viewer.start();
  // Two variety rows and the footer of the one group. The group names no "by", so all rows share a
  // single total.
  ASSERT_EQ(viewer.row_count(), 3);
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < viewer.row_count(); ++i) rows.push_back(viewer.row_texts(i));
  // The query has no ORDER BY, so the variety rows may come in either order and are sorted. The
  // last row is left out of the sort because the total must stand at the end.
  std::sort(rows.begin(), rows.end() - 1);
  // 10000 + 8000.5 gives 18000.50, and with 5000 the total is 23000.50. The footer box has its own
  // format, hence the comma that the column's cells lack.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"大豆", "1", "5000.00"}, {"玉米", "2", "18000.50"}, {"合计", "", "23,000.50"}}));
}

TEST_F(DataFileReports, StoredQueryViewsAreBroughtInStepBeforeEachRun) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket));
  route(r);
  r.apply(ticket("J2"));
  int runs = 0;
  // The station's connection is the one that may rebuild the views; the
  // engine's connection only reads them.
  r.set_before_run([&] {
    // Counting here shows that the hook is called once for each run: two documents and one viewer
    // start give 3.
    ++runs;
    db_.bring_views_in_step();
  });
  r.make_document();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(r.field("杂质").is_null());  // no such parameter name yet
  // A save on the station's connection adds a parameter name: the next run
  // of the report sees its column.
  ASSERT_TRUE(db_.execute("INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES ('J2', '杂质', 0.8, 1)"));
  // No new request is applied: the same one is run again, and the added column appears because the
  // hook rebuilt the views first.
  r.make_document();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(r.field("杂质").as_number(), 0.8);
  EXPECT_EQ(r.field_text("水分"), "13");
  EXPECT_EQ(r.query_error(), "");

  // A name of 参数名表 no ticket has yet: its column is there, blank.
  ASSERT_TRUE(db_.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('21', '容重', 1, 0)"));
  // The name was added to 参数名表 only, so the run succeeds just because the view now has the column;
  // without it the query would fail as in the next test.
  r.apply(rows_of("select 检质证号, 容重 from 查询_收购数据 where 检质证号=?", {"J2"}));
  report::DisplayViewer viewer;
  viewer.attach(&r);
  viewer.start();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(r.query_error(), "");
  EXPECT_EQ(r.record_count(), 1);
  EXPECT_TRUE(r.field("容重").is_null());
}

// The counterpart of the test above: no hook is set, so the view stays behind the new parameter
// name until the test brings it in step itself.
TEST_F(DataFileReports, WithoutTheWriterTheEngineReadsTheViewsAsTheFileHoldsThem) {
  ASSERT_TRUE(db_.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('21', '容重', 1, 0)"));
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket));
  route(r);
  r.apply(rows_of("select 检质证号, 容重 from 查询_收购数据 where 检质证号='J2'"));
  r.make_document();
  // Its connection does not rebuild them (it cannot write), and says so.
  EXPECT_EQ(r.record_count(), 0);
  // The message must name the missing column, so whoever reads it can tell which one the view
  // lacks.
  EXPECT_NE(r.query_error().find("容重"), std::string::npos) << r.query_error();
  db_.bring_views_in_step();
  // The same request now succeeds, so the earlier failure came from the state of the views and
  // does not stay with the report.
  r.make_document();
  EXPECT_EQ(r.record_count(), 1);
  EXPECT_EQ(r.query_error(), "");
}

// A template's SQL is outside input: whatever it holds, the report only
// reads the data file.
struct RefusedReportSql {
  // May hold 'COPY' or 'ATTACHED' in place of a path, which the test fills in once its folder is
  // known.
  const char* sql;
  // The start of the expected message, not the whole of it: "只读连接" alone accepts any refusal that
  // begins that way.
  const char* reason;
};

// Runs 14 statements in each of three places, 42 rounds with a fresh report each. Every round must
// give the refusal as the query error and no rows. Afterwards the file must hold the same bytes
// and no new file may have appeared.
TEST_F(DataFileReports, ReportQueriesOnlyReadAndARefusalIsReported) {
  const std::string copy = folder_ + "/copy.dat";
  const std::string attached = folder_ + "/attached.dat";
  const std::vector<RefusedReportSql> cases = {
      {"DELETE FROM 检斤员", "只读连接不执行改动数据的语句"},
      {"delete * from 收购数据表", "只读连接不执行改动数据的语句"},
      {"UPDATE 检斤员 SET 密码='1'", "只读连接不执行改动数据的语句"},
      {"insert into 车种表 values('货车')", "只读连接不执行改动数据的语句"},
      {"DROP TABLE 车种表", "只读连接不执行改动数据的语句"},
      {"CREATE TABLE 新表 (a TEXT)", "只读连接不执行改动数据的语句"},
      {"CREATE TEMP TABLE t (a TEXT)", "只读连接不执行改动数据的语句"},
      {"VACUUM", "只读连接不执行改动数据的语句"},
      {"VACUUM INTO '/tmp/x.dat'", "只读连接不执行改动数据的语句"},
      {"VACUUM INTO 'COPY'", "只读连接不执行改动数据的语句"},
      {"ATTACH DATABASE 'ATTACHED' AS 另一个", "只读连接不附加其他数据文件"},
      {"PRAGMA user_version = 7", "只读连接"},
      {"BEGIN", "只读连接只执行查询语句"},
      {"BEGIN EXCLUSIVE", "只读连接"},
  };
  const std::string before = Files::read(data_file_);
  // The path lies outside the test's folder, so a file may be there already; its absence is
  // checked at the end only if it was absent at the start.
  const bool stray_before = std::filesystem::exists("/tmp/x.dat");
  db_.close();  // nothing else may explain a change
  for (const RefusedReportSql& c : cases) {
    std::string sql = c.sql;
    // The search text includes its quotes, so 6 characters are replaced here and 10 in the line
    // below, and the real path is put between new quotes.
    if (const auto at = sql.find("'COPY'"); at != std::string::npos) sql.replace(at, 6, "'" + copy + "'");
    if (const auto at = sql.find("'ATTACHED'"); at != std::string::npos) sql.replace(at, 10, "'" + attached + "'");
    // As the detail query, as the report's own record set and as a sub-report's query.
    for (int where = 0; where < 3; ++where) {
      report::Report r;
      ASSERT_TRUE(r.load_from_text(R"({"format": "station-report/1",
        "report_header": {"height": 2, "controls": [
          {"type": "memo", "text": "[#检斤员#]", "width": 5, "height": 0.6},
          {"type": "subreport", "name": "SubReport1", "top": 0.7, "width": 12, "height": 1,
           "report": {"detail": {"columns": [{"name": "检斤员", "width": 3}]}}}]},
        "detail": {"columns": [{"name": "检斤员", "width": 3}]}})"));
      route(r);
      report::Request request;
      // Only one of the three queries is set in each round, so the error can come from no other
      // place. The name SubReport1 has to match the control in the template above.
      if (where == 0) request.detail = db::Query(sql);
      if (where == 1) request.record = db::Query(sql);
      if (where == 2) request.subreports = {{"SubReport1", db::Query(sql)}};
      r.apply(request);
      report::DisplayViewer viewer;
      viewer.attach(&r);
      viewer.start();
      EXPECT_EQ(r.query_error().rfind(c.reason, 0), 0u) << sql << " at " << where << ": " << r.query_error();
      EXPECT_EQ(viewer.row_count(), 0) << sql;
      r.print_preview(false);
      r.set_print_output_file(folder_ + "/out.pdf");
      EXPECT_TRUE(r.print(false));
      // The preview and the print after the viewer run must end with the refusal still in
      // query_error(). Only its common beginning is compared here.
      EXPECT_EQ(r.query_error().rfind("只读连接", 0), 0u) << sql;
    }
  }
  // Compared with == inside EXPECT_TRUE so that a failure prints the short message and not both
  // files' bytes.
  EXPECT_TRUE(Files::read(data_file_) == before) << "the data file changed";
  if (!stray_before) {
    EXPECT_FALSE(std::filesystem::exists("/tmp/x.dat"));
  }
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(attached));
  ASSERT_TRUE(db_.open(data_file_, kPassword));
  // The operator made in SetUp is still there, which the DELETE on the same table would have
  // removed.
  EXPECT_EQ(db_.query("select * from 检斤员 where 检斤员='张三'") != 0, true);
}

// Both a plain SELECT and a DELETE get the same message, so the refusal depends on the connection
// handed over and not on the statement.
TEST_F(DataFileReports, AConnectionThatMayWriteIsNotRead) {
  // The source reads only a connection that refuses changes: handed the
  // owner's writing connection, a template's query never runs on it.
  auto writer = report::connection_source([this](std::string*) { return &db_; });
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket));
  r.set_data_source(writer);
  for (const char* sql : {"select * from 检斤员", "DELETE FROM 检斤员"}) {
    r.apply(rows_of(sql));
    r.make_document();
    EXPECT_EQ(r.query_error(), "报表只从只读连接读数据") << sql;
    EXPECT_EQ(r.record_count(), 0);
  }
  EXPECT_NE(db_.query("select * from 检斤员 where 检斤员='张三'"), 0);
}

TEST_F(DataFileReports, TypedValuesAreBoundNeverPartOfTheQuery) {
  add_ticket("J'6", "玉米", QDateTime(QDate(2024, 3, 5), QTime(12, 0)), 100, true, {});
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket));
  route(r);
  struct Case {
    std::string value;
    int rows;
  };
  // As bound values these are compared as plain text. "J'6" finds its one ticket in spite of the
  // quote. "x' or '1'='1" finds none, though pasted into the SQL it would be true for every row.
  // "?" is not taken for another placeholder.
  for (const Case& c : {Case{"J'6", 1}, Case{"x' or '1'='1", 0}, Case{"J1", 1}, Case{"?", 0}}) {
    r.apply(rows_of("select * from 收购数据表 where 检质证号=?", {c.value}));
    r.make_document();
    EXPECT_EQ(r.query_error(), "") << c.value;
    EXPECT_EQ(r.record_count(), c.rows) << c.value;
  }
  // A value given for no "?" (or one missing) is a failure, told.
  r.apply(rows_of("select * from 收购数据表 where 检质证号=?"));
  r.make_document();
  // One "?" and no value: the run must end with an error and must not pass as a query that happens
  // to find nothing.
  EXPECT_NE(r.query_error(), "");
  EXPECT_EQ(r.record_count(), 0);
}

TEST_F(DataFileReports, AFailingQueryIsReportedAndAGoodRunClearsIt) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket));
  route(r);
  r.apply(rows_of("select * from 查询_收购数据 where 没有的列 = 1"));
  r.make_document();
  // The message has to name the unknown column, the part of the query its writer must correct.
  EXPECT_NE(r.query_error().find("没有的列"), std::string::npos) << r.query_error();
  EXPECT_EQ(r.record_count(), 0);
  r.apply(ticket("J1"));
  r.make_document();
  // The error belongs to the last run only: a good run after a failed one leaves it empty.
  EXPECT_EQ(r.query_error(), "");
  EXPECT_EQ(r.record_count(), 1);
  r.apply(rows_of(""));  // no query is no failure
  r.make_document();
  EXPECT_EQ(r.query_error(), "");
  // A file it cannot open: the owner's reason.
  reader_.close();
  // The new path takes effect only because the reader was closed first; an open reader would be
  // handed out again, still on the old file.
  data_file_ = folder_ + "/none.dat";
  r.apply(ticket("J1"));
  r.make_document();
  EXPECT_EQ(r.query_error().rfind("打开数据文件失败", 0), 0u) << r.query_error();
  // Opening read-only must not create a file that is missing.
  EXPECT_FALSE(std::filesystem::exists(data_file_)) << "never created";
  // A report with no source at all.
  report::Report alone;
  ASSERT_TRUE(alone.load_from_text(kTicket));
  alone.apply(ticket("J1"));
  alone.make_document();
  EXPECT_EQ(alone.query_error(), "报表没有数据来源");
  EXPECT_EQ(alone.record_count(), 0);
}

TEST_F(DataFileReports, ARunHoldsNothingOfTheFileAndTheOwnersNextConnectionIsRead) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket));
  route(r);
  r.apply(ticket("J1"));
  report::DisplayViewer viewer;
  viewer.attach(&r);
  viewer.start();
  EXPECT_EQ(r.record_count(), 1);
  r.make_document();
  // One request for the viewer's start and one for make_document. Asking at each query is what
  // lets the owner replace its connection between runs, as the end of this test does.
  EXPECT_EQ(asked_, 2) << "the connection is asked for at each query";
  // Between runs the reader holds no lock: a write of the owner goes
  // through at once.
  db_.set_busy_timeout(0);
  ASSERT_TRUE(db_.execute("UPDATE 收购数据表 SET 姓名 = '改' WHERE 检质证号 = 'J1'")) << db_.last_error();
  // The owner closes its connections and replaces the file (a restore);
  // the next run reads the new file through the connection opened anew.
  db_.close();
  reader_.close();
  // Both connections are closed before the file is removed. The new file made below takes the same
  // path, so source_ needs no change.
  ASSERT_TRUE(std::filesystem::remove(data_file_));
  db::NewDataFile fresh;
  fresh.unit_name = "新";
  fresh.operator_name = "李四";
  fresh.operator_password = "1";
  std::string error;
  ASSERT_TRUE(db::create_data_file(data_file_, fresh, &error)) << error;
  // The refresh runs the report again: the source finds the reader closed and opens it on the new
  // file. That file has no tickets, so J1 gives no records, and this is not an error.
  viewer.refresh();
  EXPECT_EQ(r.query_error(), "");
  EXPECT_EQ(r.record_count(), 0);
}

TEST_F(DataFileReports, AConnectionThatDoesNotOpenGivesAnEmptyReport) {
  // Two ways to fail: a path where no file lies, and no path at all.
  for (const std::string& file : {folder_ + "/none.dat", std::string()}) {
    data_file_ = file;
    reader_.close();
    report::Report r;
    ASSERT_TRUE(r.load_from_text(kTicket));
    route(r);
    r.apply(ticket("J1"));
    r.set_parameter("单位名称", "东风粮库");
    // The report still prints when nothing can be read. Labels and the unit name appear, and every
    // field from the data is blank, its format adding no zeros.
    EXPECT_EQ(print(r), (std::vector<std::string>{"东风粮库收购票据", "检质证号： 品名： 日期：", "净重： 水分： 等级：", "备注："}))
        << file;
    EXPECT_EQ(r.record_count(), 0);
    EXPECT_EQ(r.query_error().rfind("打开数据文件失败", 0), 0u) << r.query_error();
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none.dat"));  // never created
}

TEST_F(DataFileReports, SubReportAndRecordSetReadTheSameFile) {
  ASSERT_TRUE(db_.execute("INSERT INTO 付款单 (单号, 日期, 应付, 实付, 付款人, 收款人) VALUES ('P1', ?, 300, 300, '会计', '售粮人J1')",
                          {QDateTime(QDate(2024, 3, 6), QTime(0, 0))}))
      << db_.last_error();
  report::Report r;
  ASSERT_TRUE(r.load_from_text(R"({"format": "station-report/1",
    "report_header": {"height": 3, "controls": [
      {"type": "memo", "text": "付款单 [#单号#] [#收款人#] [#实付:0.00#]", "width": 12, "height": 0.6},
      {"type": "subreport", "name": "SubReport1", "top": 0.7, "width": 12, "height": 1,
       "report": {"detail": {"columns": [{"name": "检质证号", "width": 3}, {"name": "净重", "width": 3}]}}}]}})"));
  route(r);
  report::Request request;
  // The payment slip fills the memo through the report's record set, while the sub-report runs its
  // own query. Each has its own bound value.
  request.record = db::Query("select * from 付款单 where 单号=?", {"P1"});
  request.subreports = {{"SubReport1", db::Query("select * from 收购数据表 where 品名=? order by 检质证号", {"大豆"})}};
  ASSERT_TRUE(r.apply(request));
  // The sub-report's columns give only name and width, so the name serves as title and field, and
  // without a format 5000 prints bare. J4 is listed because this query does not ask for the tare;
  // ORDER BY puts it after J3.
  EXPECT_EQ(print(r), (std::vector<std::string>{"付款单 P1 售粮人J1 300.00", "检质证号 净重", "J3 5000", "J4 7000"}));
}

}  // namespace
