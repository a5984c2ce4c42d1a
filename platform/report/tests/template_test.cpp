// Loading templates: a good one, reloads, and a table of broken files.
#include "platform/report/detail/document.h"
#include "platform/report/report.h"
#include "platform/report/tests/support.h"

#include <gtest/gtest.h>

namespace {

using namespace report_test;

// Shared good template. ReadsEveryPart asserts its values literally, the reload tests expect them
// to come back, and the "cut off" case takes its first 200 bytes, so an edit here has to be
// carried into those checks. What it leaves out matters too: 备注 has no value, staticbox1's font
// has no name and the first column has no title, and the default and fallback checks rest on those
// gaps.
const char* const kGood = R"({
  "format": "station-report/1",
  "page": {"size": "custom", "width": 21, "height": 9.3, "orientation": "portrait",
           "margins": {"left": 1, "top": 0.5, "right": 1, "bottom": 0.5}},
  "font": {"name": "宋体", "size": 10},
  "parameters": [{"name": "单位名称", "value": "某粮站"}, {"name": "备注"}],
  "record": {"query": "select * from 付款单"},
  "report_header": {"height": 1.5, "controls": [
    {"type": "static", "name": "staticbox1", "text": "收购票据", "left": 0, "top": 0, "width": 19, "height": 0.8,
     "align": "center", "font": {"size": 16, "bold": true}},
    {"type": "memo", "name": "MemoBox1", "text": "[#单位名称#]", "left": 0, "top": 0.8, "width": 10, "height": 0.6}]},
  "detail": {"query": "select * from 收购数据表",
    "columns": [{"name": "检质证号", "width": 3}, {"name": "净重", "format": "0.00", "align": "right"}],
    "groups": [{"name": "分组1", "footer": {"height": 0.6, "controls": [
      {"type": "summary", "name": "合计净重", "column": "净重", "align_column": "净重"}]}}]}
})";

TEST(TemplateLoad, ReadsEveryPart) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kGood)) << r.load_error();
  EXPECT_TRUE(r.is_loaded());
  EXPECT_DOUBLE_EQ(r.page().page_width(), 21.0);
  EXPECT_DOUBLE_EQ(r.page().page_height(), 9.3);
  EXPECT_DOUBLE_EQ(r.page().margin_top, 0.5);
  // The template carries two queries: the one under "detail" comes back from query(), the one
  // under "record" from record_query(). Giving them different tables makes a mix-up show.
  EXPECT_EQ(r.query(), db::Query("select * from 收购数据表"));
  EXPECT_EQ(r.record_query(), db::Query("select * from 付款单"));
  EXPECT_TRUE(r.has_parameter("单位名称"));
  EXPECT_EQ(r.parameter("单位名称"), "某粮站");
  EXPECT_TRUE(r.has_parameter("备注"));
  EXPECT_FALSE(r.has_parameter("扣量明细"));
  // ASSERT, not EXPECT, before a pointer is followed: a missing control then fails this test
  // instead of crashing the whole test program.
  ASSERT_NE(r.control("staticbox1"), nullptr);
  // The template names the horizontal side alone; "center" becomes middle center, and "right" on
  // the second column below becomes middle right.
  EXPECT_EQ(r.control("staticbox1")->text_align, report::align::kMiddleCenter);
  ASSERT_TRUE(r.control("staticbox1")->font.has_value());
  EXPECT_TRUE(r.control("staticbox1")->font->bold);
  EXPECT_EQ(r.control("staticbox1")->font->name, "宋体");  // inherits what it does not set
  EXPECT_EQ(r.control("MemoBox1")->kind, report::ControlKind::MemoBox);
  ASSERT_EQ(r.detail().columns.size(), 2u);
  EXPECT_EQ(r.detail().columns[1].text_align, report::align::kMiddleRight);
  // This column has no title in the template, so its name serves as the title.
  EXPECT_EQ(r.detail().columns[0].title, "检质证号");
  ASSERT_NE(r.detail().group(0), nullptr);
  // Groups and footer controls are reached by position here, so a control put before the summary
  // box in kGood would change what this reads.
  const report::Control* sum = r.detail().group(0)->footer.control_at(0);
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->kind, report::ControlKind::SummaryBox);
  EXPECT_EQ(sum->sum_column, "净重");
}

TEST(TemplateLoad, ParametersAreSetFromTextAndMissingOnesAreIgnored) {
  report::Report r;
  ASSERT_TRUE(r.load_from_text(kGood));
  r.set_parameter("单位名称", "第二粮站");
  // Setting a parameter the template does not declare must not create it. Reading it gives an
  // empty string, the same as a declared parameter set to empty, so has_parameter is the way to
  // tell the two apart.
  r.set_parameter("没有的参数", "x");
  EXPECT_EQ(r.parameter("单位名称"), "第二粮站");
  EXPECT_FALSE(r.has_parameter("没有的参数"));
  EXPECT_EQ(r.parameter("没有的参数"), "");
  EXPECT_TRUE(r.set_control_text("MemoBox1", "x"));
  EXPECT_FALSE(r.set_control_text("合计净重", "x"));  // a summary box has no text
  EXPECT_FALSE(r.set_control_text("nothing", "x"));
}

TEST(TemplateLoad, ReloadDiscardsWhatWasAddedAtRunTime) {
  Files files;
  const std::string path = files.write("t.grf", kGood);
  report::Report r;
  ASSERT_TRUE(r.load(path));
  EXPECT_EQ(r.template_path(), path);
  // The calls up to the second load each change a different part: fields, columns, a group footer,
  // the query, a parameter and a control text. Each has its own check after the reload, so a part
  // that survives it is named by the check that fails.
  r.add_field("水分", "水分");
  r.add_column("水分", "水分", "水分", 2, false);
  r.detail().group(0)->footer.add_summary_box("水分", "水分");
  r.apply(rows_of("select 1"));
  r.set_parameter("单位名称", "改过");
  r.set_control_text("staticbox1", "改过");
  ASSERT_TRUE(r.load(path));
  EXPECT_EQ(r.detail().columns.size(), 2u);
  EXPECT_TRUE(r.detail().fields.empty());
  // The one control left is the template's own 合计净重; the 水分 box added above would make it two.
  EXPECT_EQ(r.detail().group(0)->footer.control_count(), 1);
  EXPECT_EQ(r.query().sql, "select * from 收购数据表");
  EXPECT_EQ(r.parameter("单位名称"), "某粮站");
  EXPECT_EQ(r.control("staticbox1")->text, "收购票据");
}

TEST(TemplateLoad, ARequestSetsWhatItNamesAndKeepsTheRest) {
  Files files;
  const std::string path = files.write("t.grf", kGood);
  report::Report r;
  // This request sets the template path alone, so the query, parameters and texts must come from
  // the file.
  report::Request opening;
  opening.template_path = path;
  ASSERT_TRUE(r.apply(opening));
  EXPECT_EQ(r.query().sql, "select * from 收购数据表") << "unset: the template's own query";
  r.add_field("水分", "水分");

  report::Request query;
  // The values are bound to the question marks and stay out of the SQL text, so the apostrophe in
  // O'Neil needs no escaping.
  query.detail = db::Query("select * from 收购数据表 where 姓名=? and 净重>?", {"O'Neil", 12.5});
  query.record = db::Query("select * from 付款单 where 单号=?", {"P1"});
  // An unknown parameter or control name in a request is skipped; it does not make apply fail or
  // hold back the known names beside it.
  query.parameters = {{"单位名称", "第二粮站"}, {"没有的参数", "x"}};
  query.texts = {{"staticbox1", "日报"}, {"没有的框", "x"}};
  query.document_name = "J1";
  ASSERT_TRUE(r.apply(query)) << "no template asked for";
  EXPECT_EQ(r.query(), db::Query("select * from 收购数据表 where 姓名=? and 净重>?", {"O'Neil", 12.5}));
  EXPECT_EQ(r.record_query(), db::Query("select * from 付款单 where 单号=?", {"P1"}));
  EXPECT_EQ(r.parameter("单位名称"), "第二粮站");
  EXPECT_FALSE(r.has_parameter("没有的参数"));
  EXPECT_EQ(r.control("staticbox1")->text, "日报");
  EXPECT_EQ(r.document_name(), "J1");
  EXPECT_NE(r.detail().field("水分"), nullptr) << "no template read: what was added stays";

  // Always reads the file again; a file that does not load leaves the report
  // empty, with the request's query all the same.
  ASSERT_TRUE(r.apply(opening));
  // The field was added before the last request, so its absence shows that asking for the same
  // path reads the file anew and does not keep the loaded report.
  EXPECT_EQ(r.detail().field("水分"), nullptr);
  report::Request missing;
  missing.template_path = files.path("none.grf");
  missing.detail = db::Query("select 1");
  EXPECT_FALSE(r.apply(missing));
  EXPECT_FALSE(r.is_loaded());
  EXPECT_EQ(r.query().sql, "select 1");
}

TEST(TemplateLoad, AcceptsAByteOrderMark) {
  report::Report r;
  EXPECT_TRUE(r.load_from_text(std::string("\xEF\xBB\xBF") + kGood)) << r.load_error();
}

// The content is a std::string so that it can hold zero bytes. The text in "what" is printed when
// a load wrongly succeeds, since the generated test names carry just an index.
struct BrokenCase {
  const char* what;
  std::string content;  // null-like "<missing>" : no file at all
};

class BrokenTemplate : public ::testing::TestWithParam<BrokenCase> {};

// Wraps members, given without outer braces, in an object with a valid format, so that the body is
// the one reason left to refuse it. For example, the body "page": "A4" becomes {"format":
// "station-report/1", "page": "A4"}.
std::string with(const std::string& body) { return std::string(R"({"format": "station-report/1", )") + body + "}"; }

TEST_P(BrokenTemplate, FailsAndLeavesAnEmptyReportThatStillRuns) {
  const BrokenCase& c = GetParam();
  Files files;
  const std::string good = files.write("good.grf", kGood);
  const std::string path = c.content == "<missing>" ? files.path("none.grf") : files.write("bad.grf", c.content);

  auto source = std::make_shared<MemorySource>();
  // The source has a row for the good template's query, so the empty display further down means
  // the query was dropped, not that there was no data to find.
  source->add("select * from 收购数据表", table({"检质证号", "净重"}, {{T("J1"), N(10)}}));
  report::Report r;
  r.set_data_source(source);
  // A good template and an extra column go in first: the failed load has to clear a report that
  // was full, not just leave a new one empty.
  ASSERT_TRUE(r.load(good));
  r.add_column("extra", "extra", "extra");

  EXPECT_FALSE(r.load(path)) << c.what;
  EXPECT_FALSE(r.is_loaded());
  EXPECT_FALSE(r.load_error().empty());
  EXPECT_TRUE(r.detail().columns.empty());
  EXPECT_EQ(r.report_header().control_count(), 0);
  EXPECT_FALSE(r.has_parameter("单位名称"));
  EXPECT_TRUE(r.query().empty());

  // Still runs: one blank page, no rows, and a print to a file works.
  const report::Document doc = r.make_document();
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_TRUE(doc.pages[0].items.empty());
  EXPECT_TRUE(r.make_display().rows.empty());
  // Output goes to a file and print(false) asks nothing, so this part needs neither a printer nor
  // a user.
  r.set_print_output_file(files.path("out.pdf"));
  EXPECT_TRUE(r.print(false));
  EXPECT_EQ(pdf_page_count(files.path("out.pdf")), 1);
}

// Builds a template with sub-reports nested "depth" levels deep, working from the inside out: each
// pass puts the text so far into the "report" of a new sub-report control. Just the outermost
// object gets a "format".
std::string nested(int depth) {
  std::string inner = R"({"detail": {"query": "x"}})";
  for (int i = 0; i < depth; ++i)
    inner = R"({"report_header": {"height": 1, "controls": [{"type": "subreport", "name": "s", "report": )" + inner +
            "}]}}";
  // Takes off the outer braces, since with() adds its own. With depth 0, {"detail": {"query":
  // "x"}} becomes the body "detail": {"query": "x"}.
  return with(inner.substr(1, inner.size() - 2));
}

// The first cases break the file as a whole; those built by with() break one thing in an otherwise
// valid template. The binary case gives its length, 8, because its first byte is zero: without the
// length the string would end there and repeat the empty file case.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenTemplate,
    ::testing::Values(
        BrokenCase{"missing file", "<missing>"}, BrokenCase{"empty file", ""},
        BrokenCase{"not JSON", "this is a ticket layout"}, BrokenCase{"cut off", std::string(kGood).substr(0, 200)},
        BrokenCase{"binary", std::string("\x00\xff\xfe\x01grf\x00", 8)}, BrokenCase{"a list", "[1, 2]"},
        BrokenCase{"no format", R"({"page": {"size": "A4"}})"},
        BrokenCase{"another format", R"({"format": "gridpp", "page": {"size": "A4"}})"},
        BrokenCase{"page not an object", with(R"("page": "A4")")},
        BrokenCase{"unknown page size", with(R"("page": {"size": "A9"})")},
        BrokenCase{"custom page without height", with(R"("page": {"size": "custom", "width": 20})")},
        BrokenCase{"huge page", with(R"("page": {"size": "custom", "width": 1e9, "height": 10})")},
        BrokenCase{"margins eat the page", with(R"("page": {"margins": {"left": 15, "right": 10}})")},
        BrokenCase{"negative width", with(R"("report_header": {"height": 1, "controls": [{"type": "static", "width": -3}]})")},
        BrokenCase{"text where a number belongs", with(R"("detail": {"row_height": "0.6"})")},
        BrokenCase{"zero row height", with(R"("detail": {"row_height": 0})")},
        BrokenCase{"unknown control type", with(R"("report_header": {"height": 1, "controls": [{"type": "barcode"}]})")},
        BrokenCase{"control not an object", with(R"("report_header": {"height": 1, "controls": ["static"]})")},
        BrokenCase{"unknown key", with(R"("detail": {"colums": []})")},
        BrokenCase{"column without name", with(R"("detail": {"columns": [{"title": "x"}]})")},
        BrokenCase{"summary without column", with(R"("report_footer": {"height": 1, "controls": [{"type": "summary"}]})")},
        BrokenCase{"sub-report without report", with(R"("report_footer": {"height": 1, "controls": [{"type": "subreport"}]})")},
        BrokenCase{"broken sub-report", with(R"("report_footer": {"height": 1, "controls": [{"type": "subreport", "report": {"detail": {"row_height": -1}}}]})")},
        BrokenCase{"sub-reports nested too deep", nested(6)},
        BrokenCase{"unknown alignment", with(R"("detail": {"columns": [{"name": "a", "align": "justify"}]})")},
        BrokenCase{"parameter without name", with(R"("parameters": [{"value": "x"}])")},
        BrokenCase{"font size zero", with(R"("font": {"size": 0})")}));

TEST(TemplateLoad, NestedSubReportsWithinTheLimitLoad) {
  report::Report r;
  // The counterpart of the nested(6) case above: three levels load and six do not. Without it, a
  // loader that refused all nesting would still pass.
  EXPECT_TRUE(r.load_from_text(nested(3))) << r.load_error();
}

}  // namespace

namespace {

// The example in the format description beside the templates must stay a
// template that loads.
TEST(TemplateLoad, TheDocumentedExampleLoads) {
  const std::string doc = report_test::Files::read(STATION_TEMPLATE_FORMAT_DOC);
  const auto example = doc.find("示例");
  ASSERT_NE(example, std::string::npos);
  // Takes the text from the first brace after the first 示例 to the last closing brace of the whole
  // document. The description must therefore have no opening brace between that word and the
  // example, and no closing brace after the example.
  const auto begin = doc.find('{', example);
  const auto end = doc.rfind('}');
  ASSERT_NE(begin, std::string::npos);
  report::Report r;
  ASSERT_TRUE(r.load_from_text(doc.substr(begin, end - begin + 1))) << r.load_error();
  EXPECT_TRUE(r.has_parameter("备注"));
  EXPECT_DOUBLE_EQ(r.page().page_height(), 9.3);
}

}  // namespace
