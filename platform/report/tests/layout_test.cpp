// Reports run over rows held in memory, printed to PDF and read back.
#include "platform/report/display_viewer.h"
#include "platform/report/detail/document.h"
#include "platform/report/report.h"
#include "platform/report/tests/support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace report_test;

// Rows are registered under this exact text, and the templates below repeat it literally. A
// template whose query differs finds no rows and prints an empty report.
const char* const kTickets = "select * from 查询_收购数据";

// A purchase list: a title, the unit name, the tickets, their total.
const char* const kList = R"({
  "format": "station-report/1",
  "page": {"size": "A4", "margins": {"left": 1.5, "top": 1.5, "right": 1.5, "bottom": 1.5}},
  "font": {"name": "宋体", "size": 10},
  "parameters": [{"name": "单位名称"}, {"name": "备注"}],
  "report_header": {"height": 1.6, "controls": [
    {"type": "static", "name": "staticbox1", "text": "收购明细表", "left": 0, "top": 0, "width": 18, "height": 0.9,
     "align": "center", "font": {"size": 16, "bold": true}},
    {"type": "memo", "name": "单位", "text": "单位：[#单位名称#]  备注：[#备注#] [#没有这个#]", "left": 0, "top": 0.9, "width": 18, "height": 0.6}]},
  "detail": {"query": "select * from 查询_收购数据",
    "fields": [{"name": "日期", "format": "%d年%d月%d日"}],
    "columns": [
      {"name": "检质证号", "width": 3},
      {"name": "姓名", "width": 2.5},
      {"name": "净重", "width": 3, "align": "right", "format": "#,##0.00"},
      {"name": "日期", "width": 4},
      {"name": "修改标志", "title": "修改", "width": 1.5, "format": "是|"},
      {"name": "缺的列", "width": 2}]},
  "report_footer": {"height": 0.8, "controls": [
    {"type": "static", "text": "合计", "left": 0, "top": 0.1, "width": 3, "height": 0.6},
    {"type": "summary", "name": "合计净重", "column": "净重", "align_column": "净重", "format": "#,##0.00"}]}
})";

Table tickets() {
  return table({"检质证号", "姓名", "净重", "日期", "修改标志", "品名"},
               {{T("2024030501"), T("张三"), N(1234.5), D(2024, 3, 5, 8, 30), B(true), T("玉米")},
                {T("2024030502"), T("李四"), N(2000), D(2024, 3, 5, 9, 0), B(false), T("玉米")},
                {T("2024030503"), T("王五"), N(469.75), D(2024, 3, 6), B(false), T("大豆")}});
}

// gtest builds a new fixture for each test, so the source's call list, the template and the
// parameters start fresh every time.
class ReportOutput : public ::testing::Test {
 protected:
  // The source and the event routing are set before a template is loaded and stay in force across
  // later loads, so a test may call load() more than once.
  void SetUp() override {
    source_ = std::make_shared<MemorySource>();
    source_->add(kTickets, tickets());
    report_.set_data_source(source_);
    report_.route_events(&events_);
  }

  // ASSERT_TRUE returns from this helper alone. After a failed load the calling test goes on, with
  // the failure and the load error already recorded.
  void load(const std::string& json) { ASSERT_TRUE(report_.load_from_text(json)) << report_.load_error(); }

  // ASSERT_ macros need a void function, so a failed print is recorded with EXPECT_TRUE and the
  // file is read regardless. Each call writes to the same path, so the lines are those of the
  // latest run; cells on one row come back joined by a space.
  std::vector<std::string> print_lines() {
    const std::string pdf = files_.path("out.pdf");
    report_.set_print_output_file(pdf);
    EXPECT_TRUE(report_.print(false));
    return pdf_lines(pdf);
  }

  Files files_;
  std::shared_ptr<MemorySource> source_;
  report::Report report_;
  report::EventControl events_;
};

TEST_F(ReportOutput, PrintsFieldsParametersAndTheTotal) {
  load(kList);
  report_.set_parameter("单位名称", "东风粮站");
  const auto lines = print_lines();
  ASSERT_GE(lines.size(), 6u) << pdf_text(files_.path("out.pdf"));
  EXPECT_EQ(lines[0], "收购明细表");
  EXPECT_EQ(lines[1], "单位：东风粮站 备注：");  // a missing field prints nothing
  // A column's title replaces its name (修改 for 修改标志). A column the query does not return keeps its
  // title and has empty cells.
  EXPECT_EQ(lines[2], "检质证号 姓名 净重 日期 修改 缺的列");
  EXPECT_EQ(lines[3], "2024030501 张三 1,234.50 2024年3月5日 是");
  EXPECT_EQ(lines[4], "2024030502 李四 2,000.00 2024年3月5日");
  EXPECT_EQ(lines[5], "2024030503 王五 469.75 2024年3月6日");
  // The sum is taken from the raw values and formatted once: 1234.5 + 2000 + 469.75 = 3704.25.
  EXPECT_EQ(lines[6], "合计 3,704.25");
  // A whole print run asks the source for its rows just once.
  ASSERT_EQ(source_->calls.size(), 1u);
  EXPECT_EQ(source_->calls[0], db::Query(kTickets)) << "the template's own query";
}

// The 9.3 cm page has 7.3 cm inside its margins and 6.3 cm below the header. Two rows of 5 cm
// cannot fit there, so each record opens a page of its own.
TEST_F(ReportOutput, PerRecordEventReadsFieldsAndSetsParametersShownOnThatRecord) {
  // One ticket per page: the remark in the page header is the one the event
  // set for the record on that page.
  load(R"({"format": "station-report/1",
    "parameters": [{"name": "备注"}],
    "page": {"size": "custom", "width": 21, "height": 9.3, "margins": {"left": 1, "top": 1, "right": 1, "bottom": 1}},
    "page_header": {"height": 1, "controls": [{"type": "memo", "text": "备注：[#备注#]", "width": 10, "height": 0.8}]},
    "detail": {"query": "select * from 查询_收购数据", "row_height": 5,
      "columns": [{"name": "检质证号", "width": 4}, {"name": "姓名", "width": 4}]}})");
  std::vector<std::string> seen;
  // The event fires once the record is current, so field() reads that record, and before its page
  // header is laid out, so the header shows the parameter set here. Both outcomes set 备注; the
  // empty text is what clears the remark of record 1 on page 2.
  QObject::connect(&events_, &report::EventControl::fetch_record, [&] {
    seen.push_back(report_.field_text("检质证号"));
    report_.set_parameter("备注", report_.field("修改标志").as_bool() ? "票据被修改!" : "");
    // Setting a parameter the template does not declare is harmless: the run goes on and nothing
    // of it is printed.
    report_.set_parameter("没有的参数", "ignored");
  });
  const std::string pdf = files_.path("out.pdf");
  report_.set_print_output_file(pdf);
  ASSERT_TRUE(report_.print(false));
  EXPECT_EQ(seen, (std::vector<std::string>{"2024030501", "2024030502", "2024030503"}));
  ASSERT_EQ(pdf_page_count(pdf), 3);
  EXPECT_EQ(pdf_lines(pdf, 1)[0], "备注：票据被修改!");
  EXPECT_EQ(pdf_lines(pdf, 1)[1], "检质证号 姓名");
  EXPECT_EQ(pdf_lines(pdf, 1)[2], "2024030501 张三");
  EXPECT_EQ(pdf_lines(pdf, 2)[0], "备注：");
  EXPECT_EQ(pdf_lines(pdf, 2)[2], "2024030502 李四");
}

// The header prints the first record's fields and a remark set by that record's event, so the run
// must fetch record 1 and raise its event before it lays out the header.
TEST_F(ReportOutput, FirstRecordsEventComesBeforeTheReportHeader) {
  // A ticket: one record, its fields and the remark in the report header.
  load(R"({"format": "station-report/1",
    "parameters": [{"name": "备注"}, {"name": "单位名称"}],
    "report_header": {"height": 3, "controls": [
      {"type": "memo", "text": "[#单位名称#]收购票据", "width": 10, "height": 0.8},
      {"type": "field", "field": "检质证号", "top": 0.8, "width": 5, "height": 0.6},
      {"type": "field", "field": "净重", "format": "0.0", "left": 5, "top": 0.8, "width": 5, "height": 0.6},
      {"type": "memo", "text": "备注：[#备注#]", "top": 1.6, "width": 10, "height": 0.6}]},
    "detail": {"query": "select * from 查询_收购数据"}})");
  report_.set_parameter("单位名称", "东风粮站");
  int events = 0;
  QObject::connect(&events_, &report::EventControl::fetch_record, [&] {
    // Only the first event sets the remark. The header is laid out once, so later records could
    // not change it.
    if (events++ == 0) report_.set_parameter("备注", "票据被修改!手工输入票据!");
  });
  const auto lines = print_lines();
  // The detail has no columns and prints no lines, yet every record is still fetched and raises
  // its event.
  EXPECT_EQ(events, 3);
  ASSERT_EQ(lines.size(), 3u) << pdf_text(files_.path("out.pdf"));
  EXPECT_EQ(lines[0], "东风粮站收购票据");
  EXPECT_EQ(lines[1], "2024030501 1234.5");
  EXPECT_EQ(lines[2], "备注：票据被修改!手工输入票据!");
}

// The group's summary names no format and takes the one of its column, "0.00". The summary in the
// report footer has its own, "#,##0.0", which wins over the column's.
const char* const kGrouped = R"({"format": "station-report/1",
  "detail": {"query": "select * from 查询_收购数据",
    "columns": [{"name": "品名", "width": 3}, {"name": "检质证号", "width": 4}, {"name": "净重", "width": 3, "format": "0.00"}],
    "groups": [{"name": "品种", "by": "品名",
      "header": {"height": 0.7, "controls": [{"type": "memo", "text": "品种：[#品名#]", "width": 6, "height": 0.6}]},
      "footer": {"height": 0.7, "controls": [
        {"type": "memo", "text": "[#品名#]小计", "width": 3, "height": 0.6},
        {"type": "summary", "column": "净重", "align_column": "净重"}]}}]},
  "report_footer": {"height": 0.7, "controls": [
    {"type": "static", "text": "总计", "width": 3, "height": 0.6},
    {"type": "summary", "column": "净重", "align_column": "净重", "format": "#,##0.0"}]}})";

// A group closes when the next record has another 品名. Its footer must still show the closing
// group's value, 玉米, although the record that ended it is 大豆.
TEST_F(ReportOutput, GroupsGetHeadersAndFootersWithTheirOwnSums) {
  load(kGrouped);
  const auto lines = print_lines();
  // The titles come once, above the first group header. 玉米 sums to 1234.50 + 2000.00 = 3234.50,
  // and the sum starts again at zero for 大豆. The report total 3704.25 rounds half away from zero
  // to 3,704.3.
  const std::vector<std::string> expected = {
      "品名 检质证号 净重",
      "品种：玉米",
      "玉米 2024030501 1234.50",
      "玉米 2024030502 2000.00",
      "玉米小计 3234.50",
      "品种：大豆",
      "大豆 2024030503 469.75",
      "大豆小计 469.75",
      "总计 3,704.3"};
  EXPECT_EQ(lines, expected) << pdf_text(files_.path("out.pdf"));
}

TEST_F(ReportOutput, FieldsColumnsAndTotalsAddedAtRunTimeShow) {
  // The ticket query's way: a hidden parameter column per parameter name,
  // then a total for each ticked column in the first group's footer.
  source_->add(kTickets, table({"检质证号", "净重", "水分"},
                               {{T("A1"), N(100), N(14.5)}, {T("A2"), N(50), N(13)}}));
  load(R"({"format": "station-report/1",
    "detail": {"query": "select * from 查询_收购数据",
      "columns": [{"name": "检质证号", "width": 3}, {"name": "净重", "width": 3}],
      "groups": [{"name": "g", "footer": {"height": 0.6}}]}})");
  // The field gives the new column something to read from the record. The column is then added
  // hidden, so the first print shows neither its title nor its cells.
  report_.add_field("水分", "水分");
  report_.add_column("水分", "水分", "水分", 2.5, false);
  auto lines = print_lines();
  EXPECT_EQ(lines, (std::vector<std::string>{"检质证号 净重", "A1 100", "A2 50"}));

  // The reference is taken before the second print and read after it. That holds because a run
  // works from the template and does not replace its bands.
  report::Band& footer = report_.detail().group(0)->footer;
  for (const char* name : {"净重", "水分"}) {
    report_.detail().column(name)->visible = true;
    // The group has no "by", so all rows form one group and its footer prints once, with the
    // totals of the whole report.
    report_.detail().group(0)->footer.add_summary_box(name, name).text_align = 68;
  }
  lines = print_lines();
  // Both totals stand on one line under their columns: 100 + 50 = 150 and 14.5 + 13 = 27.5.
  EXPECT_EQ(lines, (std::vector<std::string>{"检质证号 净重 水分", "A1 100 14.5", "A2 50 13", "150 27.5"}));
  EXPECT_EQ(footer.control_count(), 2);
  // Alignment is kept as a plain number; the 68 assigned above equals kBottomRight.
  EXPECT_EQ(footer.control_at(1)->text_align, report::align::kBottomRight);
}

TEST_F(ReportOutput, TotalOfAHiddenColumnIsNotPrintedUnderAnother) {
  // The column dialog may hide a totalled column: its total goes with it,
  // as in the display viewer, and never lands under the first column.
  source_->add(kTickets, table({"检质证号", "净重", "水分"},
                               {{T("A1"), N(100), N(14.5)}, {T("A2"), N(50), N(13)}}));
  load(R"({"format": "station-report/1",
    "detail": {"query": "select * from 查询_收购数据",
      "columns": [{"name": "检质证号", "width": 3}, {"name": "净重", "width": 3}, {"name": "水分", "width": 3}],
      "groups": [{"name": "g", "footer": {"height": 0.6, "controls": [
        {"type": "summary", "column": "净重", "align_column": "净重"},
        {"type": "summary", "column": "水分", "align_column": "水分"}]}}]}})");
  // The column is hidden after loading, while both summary boxes remain in the footer. The 27.5 of
  // 水分 must therefore be dropped when the page is laid out.
  report_.detail().column("水分")->visible = false;
  const report::Document doc = report_.make_document();
  const std::vector<std::string> texts = doc.page_texts(0);
  // Page texts come cell by cell in print order: two titles, two rows of two cells, then the
  // single total that is left.
  EXPECT_EQ(texts, (std::vector<std::string>{"检质证号", "净重", "A1", "100", "A2", "50", "150"}));
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  // The viewer's rows do not count the titles, so rows 0 and 1 are the records and row 2 is the
  // footer. It has one cell for each visible column, with 150 under 净重.
  EXPECT_EQ(viewer.row_texts(2), (std::vector<std::string>{"", "150"}));
}

// The sub-report in the template has columns but no query. Its query arrives with the request,
// matched by the control's name, and must be set before the run.
TEST_F(ReportOutput, SubReportRunsItsOwnQueryOnTheParentsDataFile) {
  // The outbound ticket detail's way: the report's own record set fills the
  // header, the sub-report lists the earlier states.
  source_->add("select * from 检斤出库单 where 单号='CK1'", table({"单号", "车号"}, {{T("CK1"), T("吉A12345")}}));
  source_->add("select * from 已改出库单 where 单号='CK1'",
               table({"单号", "净重"}, {{T("CK1"), N(30000)}, {T("CK1"), N(29980)}}));
  load(R"({"format": "station-report/1",
    "parameters": [{"name": "单号"}],
    "report_header": {"height": 4, "controls": [
      {"type": "memo", "text": "单号：[#单号#] 车号：[#车号#]", "width": 10, "height": 0.6},
      {"type": "static", "text": "修改记录", "top": 0.7, "width": 4, "height": 0.6},
      {"type": "subreport", "name": "SubReport1", "left": 1, "top": 1.4, "width": 15, "height": 1,
       "report": {"detail": {"columns": [{"name": "单号", "width": 3}, {"name": "净重", "width": 3}]}}},
      {"type": "static", "text": "以上", "top": 2.6, "width": 4, "height": 0.6}]}})");
  report::Request request;
  request.record = db::Query("select * from 检斤出库单 where 单号='CK1'");
  // The second entry names a control that is not a sub-report of this template. apply() still
  // succeeds, and that query is never sent to the source.
  request.subreports = {{"SubReport1", db::Query("select * from 已改出库单 where 单号='CK1'")},
                        {"staticbox1", db::Query("select * from 没有的表")}};
  request.parameters = {{"单号", "CK1"}};
  ASSERT_TRUE(report_.apply(request));
  ASSERT_NE(report_.subreport("SubReport1"), nullptr);
  EXPECT_EQ(report_.subreport("SubReport1")->query().sql, "select * from 已改出库单 where 单号='CK1'");
  EXPECT_EQ(report_.subreport("staticbox1"), nullptr) << "no sub-report: its query is passed over";

  const auto lines = print_lines();
  // 单号 is filled from the parameter and 车号 from the report's own record, in the same memo. The
  // sub-report prints its titles and rows between the controls above and below it, so 以上 must come
  // after its last row.
  EXPECT_EQ(lines, (std::vector<std::string>{"单号：CK1 车号：吉A12345", "修改记录", "单号 净重", "CK1 30000",
                                             "CK1 29980", "以上"}))
      << pdf_text(files_.path("out.pdf"));
  // The sub-report has no source of its own: it read through its parent's.
  ASSERT_EQ(source_->calls.size(), 2u);
  // The sub-report's query goes second, after the parent's own record set has been read.
  EXPECT_EQ(source_->calls[1].sql, "select * from 已改出库单 where 单号='CK1'");
}

// A query that gives no rows, or that fails, does not make the print fail. Titles, header and
// footer still appear, and the total of no rows prints as 0.00.
TEST_F(ReportOutput, EmptyAndFailingQueriesGiveAnEmptyReport) {
  for (const char* sql : {"", "select * from 没有的表"}) {
    // Loading again in each round discards the query and parameter set by the round before.
    load(kList);
    // The request replaces the template's own query, which would have returned the three tickets.
    report_.apply(report_test::rows_of(sql));
    report_.set_parameter("单位名称", "东风粮站");
    int events = 0;
    // The handler holds a reference to this round's counter, so it must be disconnected before the
    // counter goes out of scope.
    auto c = QObject::connect(&events_, &report::EventControl::fetch_record, [&] { ++events; });
    const auto lines = print_lines();
    QObject::disconnect(c);
    EXPECT_EQ(events, 0) << sql;
    EXPECT_EQ(lines, (std::vector<std::string>{"收购明细表", "单位：东风粮站 备注：", "检质证号 姓名 净重 日期 修改 缺的列",
                                               "合计 0.00"}))
        << sql;
    // With no current record, reading a field gives empty text and not an error.
    EXPECT_EQ(report_.record_count(), 0);
    EXPECT_EQ(report_.field_text("检质证号"), "");
  }
}

// At 27 rows a page, 120 rows fill four pages (108 rows) and leave 12 for the fifth, where the
// total also has room.
TEST_F(ReportOutput, LongReportsRepeatPageHeaderAndTitlesAndCountPages) {
  std::vector<std::vector<report::Value>> rows;
  for (int i = 1; i <= 120; ++i) rows.push_back({T("K" + std::to_string(1000 + i)), N(i)});
  source_->add(kTickets, table({"检质证号", "净重"}, std::move(rows)));
  load(R"({"format": "station-report/1",
    "page": {"size": "A5", "margins": {"left": 1, "top": 1, "right": 1, "bottom": 1}},
    "page_header": {"height": 0.8, "controls": [{"type": "static", "text": "收购清单", "width": 12, "height": 0.7}]},
    "page_footer": {"height": 0.8, "controls": [
      {"type": "memo", "text": "第[#页码#]页/共[#页数#]页", "width": 12, "height": 0.7, "align": "center"}]},
    "detail": {"query": "select * from 查询_收购数据", "row_height": 0.6,
      "columns": [{"name": "检质证号", "width": 4}, {"name": "净重", "width": 3}]},
    "report_footer": {"height": 0.7, "controls": [{"type": "summary", "column": "净重", "align_column": "净重"}]}})");
  const report::Document doc = report_.make_document();
  const int pages = static_cast<int>(doc.pages.size());
  // A5 is 21 cm high: 19 cm inside the margins, 16.7 cm after header,
  // footer and titles: 27 rows a page.
  ASSERT_EQ(pages, 5);
  // The document measures in millimetres, the template in centimetres. On a 210 mm page, taking
  // off the 10 mm margin and the 8 mm footer puts the lowest edge of the body at 192 mm.
  const double body_bottom = doc.height_mm() - 10.0 - 8.0;
  // A multiset keeps repeats, so a row printed on two pages shows up in the count. Its size finds
  // lost or extra rows, and the set made from it finds duplicates.
  std::multiset<std::string> keys;
  for (int p = 0; p < pages; ++p) {
    const auto texts = doc.page_texts(p);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "收购清单");
    EXPECT_EQ(texts[1], "检质证号");
    EXPECT_EQ(texts.back(), "第" + std::to_string(p + 1) + "页/共5页");
    for (const auto& t : texts)
      if (t.rfind("K1", 0) == 0) keys.insert(t);
    // A row that crosses the bottom edge must move whole to the next page, so the lower edge of
    // each key cell is checked. The small tolerance absorbs floating-point error from adding up
    // row heights.
    for (const report::Item& it : doc.pages[p].items) {
      if (it.kind == report::Item::Text && it.text.startsWith("K1")) {
        EXPECT_LE(it.y + it.h, body_bottom + 1e-6);
      }
    }
  }
  EXPECT_EQ(keys.size(), 120u);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 120u);  // none twice
  // The page footer is the last text on a page, so the total is the one before it: 1 + 2 + … + 120
  // = 120 × 121 / 2 = 7260.
  EXPECT_EQ(doc.page_texts(pages - 1)[doc.page_texts(pages - 1).size() - 2], "7260");

  const std::string pdf = files_.path("long.pdf");
  ASSERT_TRUE(report_.export_pdf(pdf));
  EXPECT_EQ(pdf_page_count(pdf), 5);
  const auto third = pdf_lines(pdf, 3);
  EXPECT_EQ(third.front(), "收购清单");
  EXPECT_EQ(third[1], "检质证号 净重");
  // Two full pages hold 2 × 27 = 54 rows, so page 3 opens with row 55.
  EXPECT_EQ(third[2], "K1055 55");
  EXPECT_EQ(third.back(), "第3页/共5页");
  const auto size = pdf_page_size(pdf);
  EXPECT_NEAR(size.first, 419.53, 0.5);  // A5 in points
  EXPECT_NEAR(size.second, 595.28, 0.5);
}

// Printing lays out pages as it goes, while make_document() builds them all first. Both must break
// pages at the same rows, and printing must also know the total page count for the footer of page
// 1.
TEST_F(ReportOutput, PagesPrintedAsTheyAreLaidOutMatchTheDocumentAndFetchEachRecordOnce) {
  std::vector<std::vector<report::Value>> rows;
  // The first 70 rows are one group and the other 80 the next, so a group footer falls in the
  // middle of the run and shifts the rows that follow it.
  for (int i = 1; i <= 150; ++i) rows.push_back({T("K" + std::to_string(1000 + i)), T(i <= 70 ? "大豆" : "玉米"), N(i)});
  source_->add(kTickets, table({"检质证号", "品名", "净重"}, std::move(rows)));
  load(R"({"format": "station-report/1",
    "page": {"size": "A5", "margins": {"left": 1, "top": 1, "right": 1, "bottom": 1}},
    "page_footer": {"height": 0.8, "controls": [
      {"type": "memo", "text": "第[#页码#]页/共[#页数:0#]页", "width": 12, "height": 0.7, "align": "center"}]},
    "detail": {"query": "select * from 查询_收购数据", "row_height": 0.6,
      "columns": [{"name": "检质证号", "width": 4}, {"name": "净重", "width": 3}],
      "groups": [{"name": "g", "by": "品名", "footer": {"height": 1.2, "controls": [
        {"type": "memo", "text": "[#品名#]小计", "width": 4, "height": 0.6},
        {"type": "summary", "column": "净重", "align_column": "净重"}]}}]}})");
  QSignalSpy fetched(&events_, &report::EventControl::fetch_record);
  const report::Document doc = report_.make_document();
  const int pages = static_cast<int>(doc.pages.size());
  ASSERT_GE(pages, 5);
  EXPECT_EQ(fetched.count(), 150);
  const std::string pdf = files_.path("streamed.pdf");
  report_.set_print_output_file(pdf);
  ASSERT_TRUE(report_.print(false));
  // make_document() raised 150 events and print() another 150. Pages are counted ahead without
  // events, so a handler with side effects runs once per record in each run.
  EXPECT_EQ(fetched.count(), 300);  // the counting pass raises no event
  ASSERT_EQ(pdf_page_count(pdf), pages);
  for (int p = 0; p < pages; ++p) {
    const auto lines = pdf_lines(pdf, p + 1);
    const auto texts = doc.page_texts(p);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "第" + std::to_string(p + 1) + "页/共" + std::to_string(pages) + "页");
    EXPECT_EQ(lines.back(), texts.back());
    EXPECT_EQ(lines[1].substr(0, 5), texts[2]) << "page " << p + 1;  // its first record
  }
  // Group sums must carry over page breaks: 1 to 70 add up to 2485, and 71 to 150 to 11325 − 2485
  // = 8840. find_line gives -1 when no line matches.
  EXPECT_NE(find_line(pdf_lines(pdf), "大豆小计 2485"), -1);
  EXPECT_NE(find_line(pdf_lines(pdf), "玉米小计 8840"), -1);
}

// Sizes are in points, 72 to the inch: 9.3 cm is 93 / 25.4 × 72 = 263.62. A custom page wider than
// it is tall keeps its sides as given, while "landscape" swaps those of A4.
TEST_F(ReportOutput, TicketSizedPagesKeepTheirSizeAndOrientation) {
  load(R"({"format": "station-report/1", "page": {"size": "custom", "width": 21, "height": 9.3}})");
  const std::string pdf = files_.path("t.pdf");
  ASSERT_TRUE(report_.export_pdf(pdf));
  EXPECT_NEAR(pdf_page_size(pdf).first, 595.28, 0.5);
  EXPECT_NEAR(pdf_page_size(pdf).second, 263.62, 0.5);
  load(R"({"format": "station-report/1", "page": {"size": "A4", "orientation": "landscape"}})");
  ASSERT_TRUE(report_.export_pdf(pdf));
  EXPECT_NEAR(pdf_page_size(pdf).first, 841.89, 0.5);
  EXPECT_NEAR(pdf_page_size(pdf).second, 595.28, 0.5);
}

// A handler runs inside the run that raised it, so anything that would replace the template or
// start a second run must be refused until that run ends.
TEST_F(ReportOutput, HandlersCannotSwapTheTemplateOrRestartTheRunMidway) {
  load(kList);
  int events = 0;
  QObject::connect(&events_, &report::EventControl::fetch_record, [&] {
    ++events;
    EXPECT_FALSE(report_.load_from_text(kGrouped));
    EXPECT_EQ(report_.make_document().pages.size(), 1u);  // a nested run is refused
    // Called once per record, this adds three columns to the template's six, which gives the nine
    // counted below. The rows of the current run keep their six cells.
    report_.add_column("加的", "加的", "姓名");           // takes effect on the next run
  });
  const auto lines = print_lines();
  EXPECT_EQ(events, 3);
  EXPECT_EQ(lines[3], "2024030501 张三 1,234.50 2024年3月5日 是");
  EXPECT_EQ(report_.detail().columns.size(), 9u);
}

// The first row is shorter than the column list and the second longer. Missing cells read as empty
// and add nothing to the total, and the surplus 99 belongs to no column and is ignored.
TEST_F(ReportOutput, RaggedRowsFromASourceReadAsEmpty) {
  source_->add(kTickets, table({"检质证号", "姓名", "净重"}, {{T("R1")}, {T("R2"), T("赵六"), N(5), N(99)}}));
  load(kList);
  const auto lines = print_lines();
  EXPECT_EQ(lines[3], "R1");
  EXPECT_EQ(lines[4], "R2 赵六 5.00");
  EXPECT_EQ(lines[5], "合计 5.00");
}

// After a run the report stays on its last record, so index 2 is the third of three, counted from
// zero.
TEST_F(ReportOutput, FieldsStayReadableAfterTheRun) {
  load(kList);
  report_.make_document();
  EXPECT_EQ(report_.record_count(), 3);
  EXPECT_EQ(report_.record_index(), 2);
  EXPECT_EQ(report_.field_text("姓名"), "王五");
  EXPECT_EQ(report_.field("净重").as_number(), 469.75);
  // has_field() looks at the record set and not at the printed columns: 品名 is no column of this
  // template but is still found. An unknown field reads as null, so has_field() is the way to tell
  // it from an empty one.
  EXPECT_TRUE(report_.has_field("品名"));
  EXPECT_FALSE(report_.has_field("没有"));
  EXPECT_TRUE(report_.field("没有").is_null());
}

// A list whose grouping the program chooses at run time: a field box in the
// group header shows the chosen field, the group and report footers count
// and sum the rows; the template's group bands have no height.
const char* const kRegroupable = R"({"format": "station-report/1",
  "parameters": [{"name": "分组字段"}],
  "detail": {"query": "select * from 查询_收购数据",
    "fields": [{"name": "货主", "column": "姓名"}],
    "columns": [{"name": "检质证号", "width": 3}, {"name": "品名", "width": 2}, {"name": "姓名", "width": 2},
                {"name": "净重", "width": 3, "format": "0.00"}],
    "groups": [{"name": "分组1", "by": "",
      "header": {"height": 0, "controls": [
        {"type": "memo", "text": "[#分组字段#]：", "width": 3, "height": 0.6},
        {"type": "field", "name": "fieldbox", "field": "", "left": 3, "width": 3, "height": 0.6}]},
      "footer": {"height": 0, "controls": [
        {"type": "static", "text": "小计", "width": 2, "height": 0.6},
        {"type": "summary", "function": "count", "align_column": "品名", "format": "0车"},
        {"type": "summary", "column": "净重", "align_column": "净重"}]}}]},
  "report_footer": {"height": 0.7, "controls": [
    {"type": "static", "text": "合计", "width": 2, "height": 0.6},
    {"type": "summary", "function": "count", "align_column": "品名"},
    {"type": "summary", "column": "净重", "align_column": "净重"}]}})";

// Both group bands start with height 0, and a band of no height is not printed even though it
// holds controls. Showing a grouping therefore takes the key, the field box and both heights, set
// together.
TEST_F(ReportOutput, AFieldBoxsFieldAGroupsKeyAndItsBandHeightsSetAtRunTime) {
  load(kRegroupable);
  // As loaded: no group bands, the rows and the report footer's count.
  const std::vector<std::string> plain = {"检质证号 品名 姓名 净重", "2024030501 玉米 张三 1234.50",
                                          "2024030502 玉米 李四 2000.00", "2024030503 大豆 王五 469.75",
                                          "合计 3 3704.25"};
  EXPECT_EQ(print_lines(), plain);

  ASSERT_TRUE(report_.set_field_box_field("fieldbox", "品名"));
  ASSERT_TRUE(report_.set_group_by(0, "品名"));
  ASSERT_TRUE(report_.set_group_header_height(0, 0.6));
  ASSERT_TRUE(report_.set_group_footer_height(0, 0.6));
  report_.set_parameter("分组字段", "品名");
  EXPECT_EQ(report_.detail().group(0)->header.height, 0.6) << "centimetres, as in the template";
  // The count starts again for each group (2, then 1) and takes its text from "0车". The report
  // footer's count has no format and prints a plain 3.
  EXPECT_EQ(print_lines(), (std::vector<std::string>{"检质证号 品名 姓名 净重", "品名： 玉米",
                                                     "2024030501 玉米 张三 1234.50", "2024030502 玉米 李四 2000.00",
                                                     "小计 2车 3234.50", "品名： 大豆", "2024030503 大豆 王五 469.75",
                                                     "小计 1车 469.75", "合计 3 3704.25"}));

  // A declared field groups by its column (货主 is 姓名).
  ASSERT_TRUE(report_.set_field_box_field("fieldbox", "货主"));
  ASSERT_TRUE(report_.set_group_by(0, "货主"));
  report_.set_parameter("分组字段", "货主");
  const auto by_owner = print_lines();
  EXPECT_EQ(by_owner[1], "货主： 张三");
  EXPECT_EQ(by_owner[3], "小计 1车 1234.50");
  EXPECT_EQ(by_owner[4], "货主： 李四");

  // Back to "" and 0: the rows as loaded, no group bands.
  ASSERT_TRUE(report_.set_field_box_field("fieldbox", ""));
  ASSERT_TRUE(report_.set_group_by(0, ""));
  ASSERT_TRUE(report_.set_group_header_height(0, 0));
  ASSERT_TRUE(report_.set_group_footer_height(0, 0));
  report_.set_parameter("分组字段", "");
  EXPECT_EQ(print_lines(), plain);

  // What the template lacks is refused and changes nothing.
  EXPECT_FALSE(report_.set_field_box_field("没有", "品名"));
  EXPECT_FALSE(report_.set_field_box_field("", "品名"));
  // The template has one group, so 0 is the only valid index.
  EXPECT_FALSE(report_.set_group_by(1, "品名"));
  EXPECT_FALSE(report_.set_group_by(-1, "品名"));
  EXPECT_FALSE(report_.set_group_header_height(1, 0.6));
  EXPECT_FALSE(report_.set_group_footer_height(1, 0.6));
  EXPECT_EQ(print_lines(), plain);

  // Loading the template again drops what was set.
  ASSERT_TRUE(report_.set_group_by(0, "品名"));
  ASSERT_TRUE(report_.set_group_header_height(0, 0.6));
  // Run-time settings live in the loaded template, so a program that reloads it must apply them
  // again.
  load(kRegroupable);
  EXPECT_EQ(report_.detail().group(0)->by, "");
  EXPECT_EQ(report_.detail().group(0)->header.height, 0);
}

// The viewer must place band controls in the grid of columns. The field box starts at 3 cm, where
// the second column begins, so its value lands under 品名; a column with no control gets an empty
// cell.
TEST_F(ReportOutput, ADisplayShowsTheGroupingSetAtRunTime) {
  load(kRegroupable);
  ASSERT_TRUE(report_.set_field_box_field("fieldbox", "品名"));
  ASSERT_TRUE(report_.set_group_by(0, "品名"));
  ASSERT_TRUE(report_.set_group_header_height(0, 0.6));
  ASSERT_TRUE(report_.set_group_footer_height(0, 0.6));
  report_.set_parameter("分组字段", "品名");
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < viewer.row_count(); ++r) rows.push_back(viewer.row_texts(r));
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"品名：", "玉米", "", ""},
                      {"2024030501", "玉米", "张三", "1234.50"},
                      {"2024030502", "玉米", "李四", "2000.00"},
                      {"小计", "2车", "", "3234.50"},
                      {"品名：", "大豆", "", ""},
                      {"2024030503", "大豆", "王五", "469.75"},
                      {"小计", "1车", "", "469.75"},
                      {"合计", "3", "", "3704.25"}}));
  // Just the heights go back to 0 while the key stays 品名, so height alone decides whether the
  // group bands show. refresh() then brings the change into the viewer.
  ASSERT_TRUE(report_.set_group_header_height(0, 0));
  ASSERT_TRUE(report_.set_group_footer_height(0, 0));
  viewer.refresh();
  EXPECT_EQ(viewer.row_count(), 4) << "the three rows and the report footer";
  viewer.attach(nullptr);
}

// A count needs no column because it counts records. "function" belongs to summary boxes alone,
// and a name other than sum or count makes the whole load fail.
TEST(SummaryFunction, OnlySumAndCountOfASummaryBox) {
  report::Report r;
  // The text stops inside the controls list; each case adds one control and the closing brackets.
  const std::string head = R"({"format": "station-report/1", "report_footer": {"height": 1, "controls": [)";
  EXPECT_TRUE(r.load_from_text(head + R"({"type": "summary", "function": "count"}]}})")) << r.load_error();
  EXPECT_TRUE(r.report_footer().control_at(0)->count);
  EXPECT_TRUE(r.load_from_text(head + R"({"type": "summary", "function": "sum", "column": "净重"}]}})"));
  EXPECT_FALSE(r.report_footer().control_at(0)->count);
  EXPECT_FALSE(r.load_from_text(head + R"({"type": "summary", "function": "sum"}]}})")) << "a sum needs its column";
  EXPECT_FALSE(r.load_from_text(head + R"({"type": "summary", "function": "avg", "column": "净重"}]}})"));
  EXPECT_FALSE(r.load_from_text(head + R"({"type": "static", "function": "count"}]}})"));
}

}  // namespace
