// Reports over real data files: the engine's own connection through the
// data layer, the connection string the station builds, the Jet forms of
// the report SQL, and the stored-query views.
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

// Exercises reports end to end on a real data file that the fixture creates in a temporary folder,
// then compares the printed PDF lines, viewer rows, field values and query errors. Two connections
// meet on that file: the fixture's db_ writes tickets and rebuilds the stored views, while a
// report opens the file itself from the text in connection_. What a report sees therefore depends
// on what db_ did beforehand. The tests on refused SQL and on open descriptors close db_ first, so
// that only the report can account for what they measure.
const char* const kPassword = "kqm3857";

// There is only a report header here and no detail query, so a test must call set_sql before any
// ticket value can appear. 单位名称 and 备注 are declared parameters, and the other placeholders take
// their values from the query's record. Text after a colon inside a placeholder is a value format:
// [#净重:0.00#] turns 10000 into 10000.00. Memos with the same top are read back from the PDF as one
// line.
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

// googletest builds a new fixture object for each test, so a test may add rows, close db_ or even
// delete the file without affecting the next one.
class DataFileReports : public ::testing::Test {
 protected:
  // The five tickets differ in exactly what the queries test: J1 has two parameters, J2 one and J3
  // none, J4 lacks its tare and J5 lies on another day. Changing a weight, date or flag here
  // changes the expected rows in several tests.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    data_file_ = folder_ + "/sgdat.dat";
    db::NewDataFile fresh;
    fresh.unit_name = "东风粮库";
    fresh.operator_name = "张三";
    // This belongs to the operator record; the file itself is opened with kPassword.
    fresh.operator_password = "1234";
    std::string error;
    ASSERT_TRUE(db::create_data_file(data_file_, fresh, &error)) << error;
    ASSERT_TRUE(db_.open(data_file_, kPassword)) << db_.last_error();
    // J1 and J2 add up to 18000.5 for 玉米 on 5 March, and J3 alone gives 5000 for 大豆. The grouped
    // Jet query expects these sums.
    add_ticket("J1", "玉米", QDateTime(QDate(2024, 3, 5), QTime(8, 0)), 10000, true, {{"水分", 14.5}, {"等级", 2}});
    add_ticket("J2", "玉米", QDateTime(QDate(2024, 3, 5), QTime(9, 30)), 8000.5, true, {{"水分", 13}});
    add_ticket("J3", "大豆", QDateTime(QDate(2024, 3, 5), QTime(10, 0)), 5000, true, {});
    add_ticket("J4", "大豆", QDateTime(QDate(2024, 3, 5), QTime(11, 0)), 7000, false, {});   // no tare yet
    add_ticket("J5", "玉米", QDateTime(QDate(2024, 3, 4), QTime(11, 0)), 9000, true, {});   // the day before
    // The station builds the path with "\" before the file name.
    connection_ = "ODBC;DBQ=" + folder_ + "\\sgdat.dat;Driver={Microsoft Access Driver (*.mdb)};Pwd=" + kPassword;
  }

  // Writes one row to 收购数据表 and one row per parameter to 收购数据扩展表, tied together by 检质证号. It
  // returns void because ASSERT_TRUE leaves the function with a plain return.
  void add_ticket(const std::string& no, const std::string& variety, const QDateTime& date, double net, bool tare,
                  const std::vector<std::pair<std::string, double>>& params) {
    ASSERT_TRUE(db_.execute("INSERT INTO 收购数据表 (检质证号, 日期, 品名, 姓名, 净重, 皮检完成, 修改标志, 手工标志) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                            {no, date, variety, "售粮人" + no, net, tare, false, false}))
        << db_.last_error();
    // An empty list writes no extension rows, which is how J3 gets blank parameter columns through
    // the LEFT JOIN.
    for (const auto& [name, value] : params)
      ASSERT_TRUE(db_.execute("INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES (?, ?, ?, ?)",
                              {no, name, value, true}))
          << db_.last_error();
  }

  // Prints to the same out.pdf on each call, so a second print in one test replaces the first; the
  // lines are returned by value and stay valid. EXPECT_TRUE is used since an ASSERT cannot sit in
  // a function that returns a value. Printing must succeed even when the query failed, because
  // tests with bad connections also come through here.
  std::vector<std::string> print(report::Report& r) {
    const std::string pdf = folder_ + "/out.pdf";
    r.set_print_output_file(pdf);
    EXPECT_TRUE(r.print(false));
    return pdf_lines(pdf);
  }

  // Counts this process's descriptors on the data file by reading the links under /proc/self/fd,
  // so it works on Linux only. The file must exist when this is called, since canonical throws for
  // a missing path.
  int open_descriptors_on_data_file() const {
    int n = 0;
    // The links in /proc hold resolved paths. Without canonical, a temporary folder reached
    // through a symbolic link would never match and the count would stay 0.
    const std::string target = std::filesystem::canonical(data_file_).string();
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      // An entry can vanish between listing and reading it. The error code makes such an entry be
      // skipped, where the other overload would throw and end the test.
      std::error_code ec;
      const auto link = std::filesystem::read_symlink(e.path(), ec);
      if (!ec && link.string() == target) ++n;
    }
    return n;
  }

  // Declared before db_ and therefore destroyed after it, so the folder is removed only once the
  // connection object is gone.
  QTemporaryDir dir_;
  std::string folder_, data_file_, connection_;
  db::Connection db_;
};

// The LEFT JOIN keeps a ticket that has no parameter rows; an inner join would lose J3 altogether.
// The number is pasted into the SQL text, so it must not contain a single quote.
std::string ticket_sql(const std::string& no) {
  return "SELECT 收购数据表.*, 查询_扩展参数.* FROM 收购数据表 LEFT JOIN 查询_扩展参数 ON 收购数据表.检质证号 = "
         "查询_扩展参数.jzzh where 检质证号='" + no + "'";
}

// Both prints use one Report: set_sql replaces the query, while the template and 单位名称 stay as set.
// 备注 is declared but not given a value, so only its label prints.
TEST_F(DataFileReports, TicketShowsItsFieldsAndParameterColumns) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket)) << r.load_error();
  r.set_connection(connection_);
  r.set_sql(ticket_sql("J1"));
  r.set_parameter("单位名称", "东风粮库");
  EXPECT_EQ(print(r), (std::vector<std::string>{"东风粮库收购票据", "检质证号：J1 品名：玉米 日期：2024年3月5日",
                                                "净重：10000.00 水分：14.5 等级：2", "备注："}));
  // A ticket without parameter rows still prints: its parameter columns are empty.
  r.set_sql(ticket_sql("J3"));
  EXPECT_EQ(print(r), (std::vector<std::string>{"东风粮库收购票据", "检质证号：J3 品名：大豆 日期：2024年3月5日",
                                                "净重：5000.00 水分： 等级：", "备注："}));
}

// The SQL keeps its Jet spelling: datediff with 'd', a #2024-3-5# date literal and TRUE. The group
// has no "by", so all rows fall into one group with a single footer.
TEST_F(DataFileReports, JetFormsOfReportSqlRunThroughTheDataLayer) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(R"({"format": "station-report/1",
    "detail": {"columns": [{"name": "品名", "width": 3}, {"name": "zs", "title": "车数", "width": 2},
                           {"name": "净重", "width": 3, "format": "0.00"}],
      "groups": [{"name": "g", "footer": {"height": 0.6, "controls": [
        {"type": "static", "text": "合计", "width": 3, "height": 0.6},
        {"type": "summary", "column": "净重", "align_column": "净重", "format": "#,##0.00"}]}}]}})"));
  r.set_connection(connection_);
  // datediff('d', ...)=0 compares calendar days, so tickets at 8:00 and at 10:00 both count while
  // J5 from 4 March drops out. The tare condition removes J4, leaving J1 to J3.
  r.set_sql("SELECT count(*) as zs,a.品名 ,Sum(a.净重) AS 净重 FROM 查询_收购数据 AS a where "
            "datediff('d',a.日期,#2024-3-5#)=0 and 皮检完成=TRUE  GROUP BY a.品名");
  report::DisplayViewer viewer;
  viewer.attach(&r);
  viewer.start();
  // Two varieties and the footer make three rows. The check must stop the test on failure, because
  // rows.end() - 1 below needs at least one row.
  ASSERT_EQ(viewer.row_count(), 3);
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < viewer.row_count(); ++i) rows.push_back(viewer.row_texts(i));
  // GROUP BY without ORDER BY promises no order, so the variety rows are sorted before comparing.
  // The last row is the footer and stays out of the sort.
  std::sort(rows.begin(), rows.end() - 1);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"大豆", "1", "5000.00"}, {"玉米", "2", "18000.50"}, {"合计", "", "23,000.50"}}));
}

// Counts calls of the before-run hook to show that it fires once per run, for make_document and
// for a viewer start alike, and early enough for the query to see the rebuilt views.
TEST_F(DataFileReports, StoredQueryViewsAreBroughtInStepBeforeEachRun) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket));
  r.set_connection(connection_);
  r.set_sql(ticket_sql("J2"));
  int runs = 0;
  // The station's connection is the one that may rebuild the views; the
  // engine's own connection only reads them.
  r.set_before_run([&] {
    ++runs;
    db_.bring_views_in_step();
  });
  r.make_document();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(r.field("杂质").is_null());  // no such parameter name yet
  // A save on the station's connection adds a parameter name: the next run
  // of the report sees its column.
  ASSERT_TRUE(db_.execute("INSERT INTO 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) VALUES ('J2', '杂质', 0.8, 1)"));
  r.make_document();
  EXPECT_EQ(runs, 2);
  // 杂质 was null after the first run. It reads 0.8 now only because the hook rebuilt the view
  // between the insert and the query.
  EXPECT_EQ(r.field("杂质").as_number(), 0.8);
  EXPECT_EQ(r.field_text("水分"), "13");
  EXPECT_EQ(r.query_error(), "");

  // A name of 参数名表 no ticket has yet: its column is there, blank.
  ASSERT_TRUE(db_.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('21', '容重', 1, 0)"));
  r.set_sql("select 检质证号, 容重 from 查询_收购数据 where 检质证号='J2'");
  report::DisplayViewer viewer;
  viewer.attach(&r);
  // Starting the viewer runs the report again, which brings the hook count to 3.
  viewer.start();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(r.query_error(), "");
  EXPECT_EQ(r.record_count(), 1);
  EXPECT_TRUE(r.field("容重").is_null());
}

// The counterpart of the test with a hook: no before-run callback is set, so the new name 容重 is
// missing from the view until db_ rebuilds it by hand. Up to then the run yields no record and an
// error that names the column.
TEST_F(DataFileReports, WithoutTheWriterTheEngineReadsTheViewsAsTheFileHoldsThem) {
  ASSERT_TRUE(db_.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('21', '容重', 1, 0)"));
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket));
  r.set_connection(connection_);
  r.set_sql("select 检质证号, 容重 from 查询_收购数据 where 检质证号='J2'");
  r.make_document();
  // Its connection does not rebuild them (it cannot write), and says so.
  EXPECT_EQ(r.record_count(), 0);
  EXPECT_NE(r.query_error().find("容重"), std::string::npos) << r.query_error();
  db_.bring_views_in_step();
  r.make_document();
  EXPECT_EQ(r.record_count(), 1);
  EXPECT_EQ(r.query_error(), "");
}

// A template's SQL is outside input: whatever it holds, the report only
// reads the data file.
struct RefusedReportSql {
  // May contain 'COPY' or 'ATTACHED', which the test replaces with quoted paths in its temporary
  // folder.
  const char* sql;
  // The text the query error must begin with; more may follow it.
  const char* reason;
};

// Tries each statement in three places where a report accepts SQL and expects the same refusal in
// each, with no rows shown. Afterwards the file must equal its earlier content and no copied or
// attached file may exist.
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
  // Another process may have left this file in the shared folder, so its absence is checked at the
  // end only if it was absent at the start.
  const bool stray_before = std::filesystem::exists("/tmp/x.dat");
  db_.close();  // nothing else may explain a change
  for (const RefusedReportSql& c : cases) {
    std::string sql = c.sql;
    // The replaced lengths include the quotes: 'COPY' is 6 characters and 'ATTACHED' is 10.
    if (const auto at = sql.find("'COPY'"); at != std::string::npos) sql.replace(at, 6, "'" + copy + "'");
    if (const auto at = sql.find("'ATTACHED'"); at != std::string::npos) sql.replace(at, 10, "'" + attached + "'");
    // As the detail query, as the report's own record set and as a sub-report's query.
    for (int where = 0; where < 3; ++where) {
      // A new report for each place keeps an error from an earlier statement from satisfying the
      // check.
      report::Report r;
      ASSERT_TRUE(r.load_from_text(R"({"format": "station-report/1",
        "report_header": {"height": 2, "controls": [
          {"type": "memo", "text": "[#检斤员#]", "width": 5, "height": 0.6},
          {"type": "subreport", "name": "SubReport1", "top": 0.7, "width": 12, "height": 1,
           "report": {"detail": {"columns": [{"name": "检斤员", "width": 3}]}}}]},
        "detail": {"columns": [{"name": "检斤员", "width": 3}]}})"));
      r.set_connection(connection_);
      if (where == 0) r.set_sql(sql);
      if (where == 1) r.set_property("QuerySQL", sql);
      if (where == 2) r.subreport("SubReport1")->set_sql(sql);
      report::DisplayViewer viewer;
      viewer.attach(&r);
      viewer.start();
      // rfind with start position 0 can match only at the beginning, so this is a prefix test. In
      // the third round the error comes from the sub-report's query and still has to show on the
      // parent.
      EXPECT_EQ(r.query_error().rfind(c.reason, 0), 0u) << sql << " at " << where << ": " << r.query_error();
      EXPECT_EQ(viewer.row_count(), 0) << sql;
      r.print_preview(false);
      r.set_print_output_file(folder_ + "/out.pdf");
      EXPECT_TRUE(r.print(false));
      // Previewing and printing run the queries again, and the refusal must still be reported.
      // Only the start shared by all the reasons is compared here.
      EXPECT_EQ(r.query_error().rfind("只读连接", 0), 0u) << sql;
    }
  }
  EXPECT_TRUE(Files::read(data_file_) == before) << "the data file changed";
  if (!stray_before) {
    EXPECT_FALSE(std::filesystem::exists("/tmp/x.dat"));
  }
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(attached));
  ASSERT_TRUE(db_.open(data_file_, kPassword));
  EXPECT_EQ(db_.query("select * from 检斤员 where 检斤员='张三'") != 0, true);
}

// query_error describes the latest run: a failure sets it, and a good run or an empty query clears
// it. One Report is reused throughout so that a stale message would be noticed.
TEST_F(DataFileReports, AFailingQueryIsReportedAndAGoodRunClearsIt) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket));
  r.set_connection(connection_);
  r.set_sql("select * from 查询_收购数据 where 没有的列 = 1");
  r.make_document();
  EXPECT_NE(r.query_error().find("没有的列"), std::string::npos) << r.query_error();
  EXPECT_EQ(r.record_count(), 0);
  r.set_sql(ticket_sql("J1"));
  r.make_document();
  EXPECT_EQ(r.query_error(), "");
  EXPECT_EQ(r.record_count(), 1);
  r.set_sql("");  // no query is no failure
  r.make_document();
  EXPECT_EQ(r.query_error(), "");
  // A file it cannot open.
  r.set_connection("ODBC;DBQ=" + folder_ + "/none.dat;Pwd=" + kPassword);
  r.set_sql(ticket_sql("J1"));
  r.make_document();
  // The text after this prefix is left open, so only the start is compared.
  EXPECT_EQ(r.query_error().rfind("打开数据文件失败", 0), 0u) << r.query_error();
}

// db_ has to be closed first, or its own descriptor would be counted. The viewer stays attached
// during the counts, so they cover the viewer as well as the report.
TEST_F(DataFileReports, TheReportHoldsNoConnectionBetweenRuns) {
  EXPECT_GT(open_descriptors_on_data_file(), 0);  // the count sees an open connection
  db_.close();
  ASSERT_EQ(open_descriptors_on_data_file(), 0);
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kTicket));
  r.set_connection(connection_);
  r.set_sql(ticket_sql("J1"));
  report::DisplayViewer viewer;
  viewer.attach(&r);
  viewer.start();
  EXPECT_EQ(r.record_count(), 1);
  EXPECT_EQ(open_descriptors_on_data_file(), 0);
  r.make_document();
  EXPECT_EQ(open_descriptors_on_data_file(), 0);
  // So the file can be replaced under it (a restore) and the next run reads the new one.
  ASSERT_TRUE(std::filesystem::remove(data_file_));
  db::NewDataFile fresh;
  fresh.unit_name = "新";
  fresh.operator_name = "李四";
  fresh.operator_password = "1";
  std::string error;
  ASSERT_TRUE(db::create_data_file(data_file_, fresh, &error)) << error;
  viewer.refresh();
  // The new file holds no tickets, so the J1 query that found one record before now finds none. A
  // count of 1 would mean that the old file was still being read.
  EXPECT_EQ(r.record_count(), 0);
}

// Four connection strings fail in different ways: wrong password, missing file, no DBQ key, and
// empty text. In each case the layout and the parameter still print and only the record's values
// are blank.
TEST_F(DataFileReports, AWrongPasswordOrMissingFileGivesAnEmptyReport) {
  const std::string wrong = "ODBC;DBQ=" + data_file_ + ";Driver={Microsoft Access Driver (*.mdb)};Pwd=nope";
  const std::string missing = "ODBC;DBQ=" + folder_ + "/none.dat;Driver={Microsoft Access Driver (*.mdb)};Pwd=" + kPassword;
  for (const std::string& c : {wrong, missing, std::string("ODBC;Pwd=kqm3857"), std::string()}) {
    report::Report r;
    ASSERT_TRUE(r.load_from_text(kTicket));
    r.set_connection(c);
    r.set_sql(ticket_sql("J1"));
    r.set_parameter("单位名称", "东风粮库");
    EXPECT_EQ(print(r), (std::vector<std::string>{"东风粮库收购票据", "检质证号： 品名： 日期：", "净重： 水分： 等级：", "备注："}))
        << c;
    EXPECT_EQ(r.record_count(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none.dat"));  // never created
}

// The report's own record set fills the header memo and the sub-report runs a separate query, both
// on the one connection string given to the parent.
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
  r.set_property("ConnectionString", connection_);
  r.set_property("QuerySQL", "select * from 付款单 where 单号='P1'");
  r.subreport("SubReport1")->set_sql("select * from 收购数据表 where 品名='大豆' order by 检质证号");
  // J4 appears because this query does not filter on tare. The weights print as 5000 and 7000
  // since the sub-report's column has no format, while the memo's 0.00 gives 300.00.
  EXPECT_EQ(print(r), (std::vector<std::string>{"付款单 P1 售粮人J1 300.00", "检质证号 净重", "J3 5000", "J4 7000"}));
}

}  // namespace
