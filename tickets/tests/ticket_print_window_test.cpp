// The ticket print window over real data files: the shipped ticket template,
// the remark, the template messages, the unit name at print time, tickets
// without parameter rows, printing to PDF and the window's keys and layout.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <chrono>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/report/tests/support.h"
#include "shell/windows/main_window.h"
#include "testing/fake_print_service.h"
#include "testing/test_files.h"
#include "testing/window_test.h"
#include "tickets/ticket_report.h"
#include "tickets/windows/ticket_group.h"
#include "tickets/windows/ticket_print_window.h"

namespace {

namespace fs = std::filesystem;
using harness::Rows;
using report_test::find_line;
using report_test::pdf_lines;
using tickets::TicketPrintWindow;

// The defaults name a corn ticket that fits the variety row SetUp adds, so `print_ticket({})`
// prints it. `no`, `variety` and `summaries` travel in the print request, while `modified` and
// `manual` reach the print through the row that add_ticket writes.
struct Ticket {
  std::string no = "J20240305001";
  std::string variety = "玉米";
  bool modified = false;
  bool manual = false;
  // What the computation that completed it gives the print.
  formulas::DeductionSummaries summaries;
};

// A print of the ticket of that number and variety, without summaries.
tickets::TicketPrintRequest print_of(const std::string& no, const std::string& variety) { return {no, variety, {}}; }

// A template of the station's form that lacks 备注 (and the optional
// parameters).
const char* const kWithoutRemark = R"({"format": "station-report/1",
  "page": {"size": "custom", "width": 21, "height": 9.3, "margins": {"left": 1, "top": 0.8, "right": 1, "bottom": 0.8}},
  "detail": {"show_title": false, "grid_lines": false, "content": {"height": 2, "controls": [
    {"type": "memo", "text": "检质证号：[#检质证号#]", "width": 10, "height": 0.6},
    {"type": "memo", "text": "姓名：[#姓名#]", "top": 0.8, "width": 10, "height": 0.6}]}}})";

// Fixture with one variety, 玉米, tied to the shipped template. A test stores its rows first, then
// scripts the window or message it expects through `dialogs`, then starts the print, and last
// reads the PDF back. The script has to come before the print call, because the window is handled
// while that call runs.
class TicketPrintTest : public harness::WindowTest {
 protected:
  // Copies the shipped template into the data folder's 票据 folder, where tests can add templates
  // beside it without touching the source. Setting an output file sends the print to a PDF; the
  // tests that need a printer clear it again with "".
  void SetUp() override {
    WindowTest::SetUp();
    fs::create_directory(path("票据"));
    fs::copy_file(fs::path(STATION_TICKET_TEMPLATES) / "收购票据.grf", path("票据/收购票据.grf"));
    add_variety("01", "玉米", "收购票据.grf");
    tickets::ticket_print_report(station).report.set_print_output_file(pdf());
  }

  std::string pdf() const { return path("票据.pdf"); }

  // Stores the template name exactly as given, so tests can also pass an empty name, the name of a
  // missing file or a path. Every variety needs its own code and name.
  void add_variety(const std::string& code, const std::string& name, const std::string& ticket_template) {
    execute("insert into 品种表 (品种编号, 品名, 使用, 定价方案, 票据模板) values (?, ?, ?, ?, ?)",
            {code, name, true, 1, ticket_template});
  }

  // A complete ticket with only its key columns and flags.
  void add_ticket(const Ticket& t) {
    // The columns left out here (phone, address, prices, amounts) stay unset, so their labels
    // print with nothing after them. 皮检完成 is true for each ticket made this way.
    execute("insert into 收购数据表 (检质证号, 日期, 品名, 姓名, 毛重, 皮重, 净重, 皮检完成, 修改标志, 手工标志) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {t.no, QDateTime(QDate(2024, 3, 5), QTime(8, 30)), t.variety, "王五", 15000.0, 5000.0, 10000.0, true,
             t.modified, t.manual});
  }

  // Writes one row per parameter of a ticket. `typed` fills 输入: true for a value entered by hand
  // such as 水分, false for a computed one such as 水分扣量.
  void add_value(const std::string& no, const std::string& name, double value, bool typed) {
    execute("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values (?, ?, ?, ?)", {no, name, value, typed});
  }

  // Opens the print window for the ticket, lets `inside` look at it, then
  // prints it with the print button; the window must close by itself.
  void print_ticket(const Ticket& t, std::function<void(TicketPrintWindow&)> inside = {}) {
    // `closed` is taken inside the script, right after the click, while the reference to the
    // window is certainly valid. It stays false if the window never opens, so the one check after
    // the print covers both cases.
    bool closed = false;
    dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& w) {
      if (inside) inside(w);
      click(w.按钮_打印票据);
      closed = !w.isVisible();
    });
    // The two flags are not handed over here; a test that wants a remark must have stored them
    // with add_ticket before.
    tickets::print_purchase_ticket(station, {t.no, t.variety, t.summaries});
    EXPECT_TRUE(closed) << "the window closes once the print has finished";
  }

  // The check on the file does not end the helper, so a missing PDF is named as the cause before
  // the line comparisons fail as well.
  std::vector<std::string> printed() {
    EXPECT_TRUE(fs::exists(pdf())) << "nothing was printed";
    return pdf_lines(pdf());
  }

  // The printed line that starts with `label`, or "" when there is none.
  static std::string line_of(const std::vector<std::string>& lines, const std::string& label) {
    // Matches the start of a line and takes the first hit, so the label must be the leftmost text
    // of its line. With "毛重 15000 皮重 5000", the label "毛重" finds the line and "皮重" does not.
    for (const std::string& line : lines)
      if (line.rfind(label, 0) == 0) return line;
    // An empty result lets the caller's comparison fail with readable output, and it cannot be
    // mistaken for a label printed without a value, which comes back as the label itself.
    return {};
  }

  // Reads the first page only, which is enough for tickets of one page.
  static std::vector<std::string> page_texts(TicketPrintWindow& w) { return w.打印显示器1->document().page_texts(0); }
  // Looks for `text` within a single text of the page; a phrase spread over two texts is not
  // found.
  static bool shows(TicketPrintWindow& w, const std::string& text) {
    for (const std::string& t : page_texts(w))
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
};

// ---- the shipped ticket ------------------------------------------------------------------

TEST_F(TicketPrintTest, ShippedTemplatePrintsTheWholeTicket) {
  // Columns and values are matched by position, 28 of each. The figures agree with one another:
  // 15000 - 5000 - 20 = 9980 net, less 12.5 is 9967.5; the price 1.2 - 0.02 = 1.18 gives 9967.5 ×
  // 1.18 = 11761.65, and less 5 that is 11756.65.
  execute("insert into 收购数据表 (检质证号, 日期, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, 毛重, 毛检完成, "
          "检斤员, 手工标志, 皮重, 掺杂扣量, 净重, 扣量, 扣价, 扣款, 扣后净重, 结算单价, 标准单价, 粮食价款, 金额, 余额, "
          "皮检完成, 修改标志) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {"J20240305001", QDateTime(QDate(2024, 3, 5), QTime(8, 30)), "玉米", "东风乡红旗村", "6222021234567890",
           "13900001111", "王五", "230102198001011234", "四轮车", "黑A12345", 15000.0, true, "张三", false, 5000.0,
           20.0, 9980.0, 12.5, 0.02, 5.0, 9967.5, 1.18, 1.2, 11761.65, 11756.65, 11756.65, true, false});
  add_value("J20240305001", "等级", 2, true);
  add_value("J20240305001", "水分", 14.5, true);
  add_value("J20240305001", "水分扣量", 12.5, false);
  add_value("J20240305001", "杂质扣价", 0.02, false);
  Ticket t;
  // In order: weight, price and money deductions. These texts come from the request and not from
  // the parameter rows: 卸车费 has no row above, yet it must appear on the ticket.
  t.summaries = {"水分扣量:12.5;", "杂质扣价:0.0200;", "卸车费:5.00;"};

  print_ticket(t, [&](TicketPrintWindow& w) {
    EXPECT_EQ(w.ticket_template_name, "收购票据.grf");
    EXPECT_EQ(w.打印显示器1->page_count(), 1);
    EXPECT_TRUE(shows(w, "测试粮库收购票据")) << "the viewer shows the ticket before it is printed";
  });

  const std::vector<std::string> lines = printed();
  EXPECT_EQ(report_test::pdf_page_count(pdf()), 1);
  const auto [width, height] = report_test::pdf_page_size(pdf());
  // PDF sizes are in points, 72 to the inch: 241 mm is about 683.1 points and 140 mm about 396.9.
  // One point of tolerance absorbs rounding.
  EXPECT_NEAR(width, 241 / 25.4 * 72, 1.0) << "241 mm continuous paper";
  EXPECT_NEAR(height, 140 / 25.4 * 72, 1.0);
  EXPECT_EQ(line_of(lines, "测试粮库"), "测试粮库收购票据");
  EXPECT_EQ(line_of(lines, "检质证号"), "检质证号：J20240305001 日期：2024年3月5日 8:30:00 重量：公斤 单价：元/公斤 金额：元");
  EXPECT_EQ(line_of(lines, "售粮人"), "售粮人 王五 电话 13900001111 身份证号 230102198001011234");
  EXPECT_EQ(line_of(lines, "住址"), "住址 东风乡红旗村 银行卡号 6222021234567890");
  EXPECT_EQ(line_of(lines, "品名"), "品名 玉米 车种 四轮车 车牌号 黑A12345 检斤员 张三");
  // Number formats differ by kind, as this and the following lines check: weights drop needless
  // decimals (15000.0 prints as 15000, 12.5 stays), prices have four decimals (1.2 prints as
  // 1.2000) and money has two (5.0 prints as 5.00).
  EXPECT_EQ(line_of(lines, "毛重"), "毛重 15000 皮重 5000 掺杂扣量 20 净重 9980");
  EXPECT_EQ(line_of(lines, "等级"), "等级 2 水分 14.5 水分扣量 12.5 扣量 12.5");
  EXPECT_EQ(line_of(lines, "扣后净重"), "扣后净重 9967.5 标准单价 1.2000 扣价 0.0200 结算单价 1.1800");
  EXPECT_EQ(line_of(lines, "粮食价款"), "粮食价款 11761.65 扣款 5.00 金额 11756.65");
  EXPECT_EQ(line_of(lines, "扣量明细"), "扣量明细 水分扣量:12.5;");
  EXPECT_EQ(line_of(lines, "扣价明细"), "扣价明细 杂质扣价:0.0200;");
  EXPECT_EQ(line_of(lines, "扣款明细"), "扣款明细 卸车费:5.00;");
  // Both flags are false, so the label stands alone.
  EXPECT_EQ(line_of(lines, "备注"), "备注");
  EXPECT_EQ(line_of(lines, "售粮人签字"), "售粮人签字： 检斤员签字：");
}

// Where a text was printed: the words of `pdftotext -bbox`, in points from
// the page's top left corner.
struct PrintedWord {
  std::string text;
  // In points, with y growing downwards, so `top` is smaller than `bottom`. The order of the
  // members matters, since printed_words fills them by position.
  double left, top, right, bottom;
};

// Runs the external pdftotext and picks the words out of its markup. On failure it records a test
// failure and returns an empty list, so a caller should stop on an empty result before comparing
// boxes.
std::vector<PrintedWord> printed_words(const std::string& pdf) {
  QProcess p;
  p.start("pdftotext", {"-bbox", "-enc", "UTF-8", QString::fromStdString(pdf), "-"});
  // waitForFinished also returns false when the program could not be started, so a missing
  // pdftotext ends here too.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext -bbox failed";
    return {};
  }
  // The text group stops at the next "<" and entities are not decoded: a word with an ampersand
  // would come back in its escaped form.
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  std::vector<PrintedWord> words;
  // The text is the fifth group because it follows the four coordinates in the markup, though it
  // is the first member of PrintedWord.
  for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
    const auto m = it.next();
    words.push_back({m.captured(5).toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble(),
                     m.captured(3).toDouble(), m.captured(4).toDouble()});
  }
  return words;
}

// The box of the shipped ticket's control whose text is `text`, in points on
// the page (its content band starts at the page margins).
QRectF shipped_box(const std::string& text) {
  // Reads the template in the source folder, not the copy in the data folder. A file that cannot
  // be opened, or a text no control has, gives an empty rectangle, which callers can test with
  // isEmpty().
  QFile file(QString::fromStdString(std::string(STATION_TICKET_TEMPLATES) + "/收购票据.grf"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  const QJsonObject margins = root["page"].toObject()["margins"].toObject();
  // One centimetre is about 28.35 points. A position missing from the JSON reads as 0, so a
  // control without "left" or "top" starts at the edge of the band.
  constexpr double kPointsPerCm = 72 / 2.54;
  for (const QJsonValue c : root["detail"].toObject()["content"].toObject()["controls"].toArray()) {
    const QJsonObject o = c.toObject();
    // The whole text must match, and the first such control wins: "[#住址#]" does not find a control
    // that has a label in front of the field.
    if (o["text"].toString().toStdString() != text) continue;
    return QRectF((margins["left"].toDouble() + o["left"].toDouble()) * kPointsPerCm,
                  (margins["top"].toDouble() + o["top"].toDouble()) * kPointsPerCm, o["width"].toDouble() * kPointsPerCm,
                  o["height"].toDouble() * kPointsPerCm);
  }
  return {};
}

// The words printed inside the box, in reading order, joined; a word that
// starts inside and runs out of the box fails the test.
std::string text_in_box(const std::vector<PrintedWord>& words, const QRectF& box) {
  // Half a point of play at the edges, so rounding in the coordinates is not reported as an
  // overflow.
  constexpr double kSlack = 0.5;
  std::vector<PrintedWord> inside;
  for (const PrintedWord& w : words) {
    // A word belongs to the box if its vertical middle lies inside. One that sticks out above or
    // below is thus still picked up and reported by the checks further down; asking for full
    // containment here would drop it silently.
    const double mid_y = (w.top + w.bottom) / 2;
    if (mid_y < box.top() || mid_y > box.bottom() || w.left < box.left() - kSlack || w.left > box.right()) continue;
    EXPECT_LE(w.right, box.right() + kSlack) << w.text << " runs out of its box";
    EXPECT_GE(w.top, box.top() - kSlack) << w.text << " runs out of its box";
    EXPECT_LE(w.bottom, box.bottom() + kSlack) << w.text << " runs out of its box";
    inside.push_back(w);
  }
  // Tops within one point count as the same line and are ordered from left to right; a larger
  // difference means a new line. Words at 100.0 and 100.6 share a line, one at 112 comes after
  // both.
  std::stable_sort(inside.begin(), inside.end(), [](const PrintedWord& a, const PrintedWord& b) {
    return a.top + 1 < b.top || (std::abs(a.top - b.top) <= 1 && a.left < b.left);
  });
  // Joined without separators, so a text wrapped over several lines compares equal to the stored
  // value. Spaces between words are lost, so this suits values without spaces.
  std::string joined;
  for (const PrintedWord& w : inside) joined += w.text;
  return joined;
}

// Prints a ticket with long values and compares each box of the template with the words found on
// the paper, so text that was cut off, wrapped out of its box or pushed into a neighbour is
// noticed.
TEST_F(TicketPrintTest, LongSellerNameAndAddressStayWholeInTheirBoxes) {
  // An identity card's address runs to 35 characters, a name to a dozen.
  const std::string address = "新疆维吾尔自治区伊犁哈萨克自治州伊宁市巴彦岱镇红星村五组一百二十三号院";
  const std::string name = "买买提艾力·阿不都热合曼";
  // Counted as a QString, because std::string would count bytes: 35 characters at three bytes each
  // are 105 in UTF-8.
  ASSERT_EQ(QString::fromStdString(address).size(), 35);
  // Written out instead of using add_ticket, which has a fixed short name and sets no address or
  // card number. The ticket number equals the default of Ticket, so the print below finds this
  // row.
  execute("insert into 收购数据表 (检质证号, 日期, 品名, 姓名, 住址, 卡号, 身份证号, 皮检完成) values (?, ?, ?, ?, ?, ?, ?, ?)",
          {"J20240305001", QDateTime(QDate(2024, 3, 5), QTime(8, 30)), "玉米", name, address, "6222021234567890123",
           "65400219800101123X", true});
  print_ticket({});

  const std::vector<PrintedWord> words = printed_words(pdf());
  ASSERT_FALSE(words.empty());
  const QRectF address_box = shipped_box("[#住址#]");
  const QRectF name_box = shipped_box("[#姓名#]");
  // An empty box means the template has no control with this text. Stopping here keeps that apart
  // from a real layout failure.
  ASSERT_FALSE(address_box.isEmpty());
  ASSERT_FALSE(name_box.isEmpty());
  EXPECT_EQ(text_in_box(words, address_box), address);
  EXPECT_EQ(text_in_box(words, name_box), name);
  // The neighbours keep theirs.
  EXPECT_EQ(text_in_box(words, shipped_box("[#卡号#]")), "6222021234567890123");
  EXPECT_EQ(text_in_box(words, shipped_box("[#身份证号#]")), "65400219800101123X");
}

// ---- the remark ----------------------------------------------------------------------------

struct RemarkCase {
  bool modified;
  bool manual;
  // The expected remark; empty when neither flag is set.
  std::string remark;
  // Becomes part of the test's name, so it must be unique among the cases and made of letters,
  // digits or underscores, as GoogleTest demands.
  const char* name;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RemarkCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const RemarkCase& c, std::ostream* out) { *out << c.name; }

class RemarkTest : public TicketPrintTest, public ::testing::WithParamInterface<RemarkCase> {};

// Follows the remark from the stored flags to the report's parameter, to the viewer and to the
// paper. The flags are set on the row only, so the print has to read them from the database.
TEST_P(RemarkTest, RemarkTellsAChangedAndAHandWeighedTicket) {
  const RemarkCase& c = GetParam();
  Ticket t;
  t.modified = c.modified;
  t.manual = c.manual;
  add_ticket(t);
  print_ticket(t, [&](TicketPrintWindow& w) {
    EXPECT_EQ(tickets::ticket_print_report(station).report.parameter("备注"), c.remark);
    if (c.remark.empty()) {
      EXPECT_FALSE(shows(w, "票据被修改") || shows(w, "手工输入票据"));
    } else {
      EXPECT_TRUE(shows(w, c.remark));
    }
  });
  // With no remark the line is the bare label, without a trailing space.
  EXPECT_EQ(line_of(printed(), "备注"), c.remark.empty() ? "备注" : "备注 " + c.remark);
  EXPECT_TRUE(dialogs.messages().empty());
}

// All four combinations of the two flags. When both are set the texts are joined, the change first
// and the hand weighing second.
INSTANTIATE_TEST_SUITE_P(Flags, RemarkTest,
                         ::testing::Values(RemarkCase{true, true, "票据被修改!手工输入票据!", "ChangedAndByHand"},
                                           RemarkCase{true, false, "票据被修改!", "Changed"},
                                           RemarkCase{false, true, "手工输入票据!", "ByHand"},
                                           RemarkCase{false, false, "", "Neither"}),
                         [](const ::testing::TestParamInfo<RemarkCase>& info) { return std::string(info.param.name); });

TEST_F(TicketPrintTest, SecondTicketStartsFromTheTemplateAgain) {
  // The report object lives for the run: nothing of one ticket may stay for
  // the next.
  Ticket first;
  // The first ticket carries everything that could linger: both flags and, further down, a weight
  // summary. The second has none of it, so any leftover would show on its 备注 or 扣量明细 line.
  first.modified = first.manual = true;
  add_ticket(first);
  Ticket second;
  second.no = "J20240305002";
  add_ticket(second);
  first.summaries.weight = "水分扣量:12.5;";
  print_ticket(first);
  // Without this a second print that wrote nothing would go unnoticed, since printed() would read
  // the first ticket's file.
  fs::remove(pdf());
  print_ticket(second);
  const std::vector<std::string> lines = printed();
  EXPECT_EQ(line_of(lines, "检质证号"), "检质证号：J20240305002 日期：2024年3月5日 8:30:00 重量：公斤 单价：元/公斤 金额：元");
  EXPECT_EQ(line_of(lines, "备注"), "备注");
  EXPECT_EQ(line_of(lines, "扣量明细"), "扣量明细");
}

// ---- templates -------------------------------------------------------------------------------

TEST_F(TicketPrintTest, VarietyWithoutTemplateShowsNoWindow) {
  struct Case {
    std::string variety;
    const char* what;
  };
  // 大豆 has a row with an empty template name, while 高粱 gets no row at all; both must end in the
  // same message.
  add_variety("02", "大豆", "");
  for (const Case& c : {Case{"大豆", "empty 票据模板"}, Case{"高粱", "no 品种表 row"}}) {
    SCOPED_TRACE(c.what);
    Ticket t;
    t.no = "J-" + c.variety;
    t.variety = c.variety;
    add_ticket(t);
    dialogs.expect_message("此品种的票据格式没有定义").title("").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
    tickets::print_purchase_ticket(station, print_of(t.no, t.variety));  // an unscripted window would fail the test
    // Nothing pending means the expected message really appeared. `dialogs` takes expectations in
    // advance, so one that was not met has to be looked for after the call.
    EXPECT_EQ(dialogs.pending(), 0u);
  }
  EXPECT_FALSE(fs::exists(pdf()));
  EXPECT_EQ(dialogs.prompts().size(), 2u);
}

TEST_F(TicketPrintTest, UnloadableTemplateShowsNoWindow) {
  struct Case {
    std::string file;
    std::string content;  // "" : the file is missing
  };
  // Four ways to fail: no file, JSON cut off in the middle, valid JSON with a foreign format name,
  // and a folder where a file is expected. "dir" is no content but the mark for the folder case.
  const Case cases[] = {
      {"没有.grf", ""},
      {"坏.grf", "{\"format\": \"station-report/1\", \"page\": "},
      {"旧格式.grf", "{\"format\": \"gridpp\"}"},
      {"子目录.grf", "dir"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.content == "dir") {
      fs::create_directory(path("票据/" + c.file));
    } else if (!c.content.empty()) {
      write_file("票据/" + c.file, c.content);
    }
    // Each case gets its own variety and ticket: the first is 品种1 with code 11 and number J1. The
    // increment must stay in this statement, because the code and the number below use the new
    // value.
    const std::string variety = "品种" + std::to_string(++n);
    add_variety("1" + std::to_string(n), variety, c.file);
    Ticket t;
    t.no = "J" + std::to_string(n);
    t.variety = variety;
    add_ticket(t);
    dialogs.expect_message("加载票据模板失败：" + c.file).title("").icon(ui::Icon::None);
    tickets::print_purchase_ticket(station, print_of(t.no, t.variety));
    EXPECT_EQ(dialogs.pending(), 0u);
  }
  EXPECT_FALSE(fs::exists(pdf()));
}

TEST_F(TicketPrintTest, TemplateNameLeadingOutOfTheFolderIsAMissingTemplate) {
  // Loadable templates wait outside 票据 and in a folder below it: a name
  // from the data file must not reach them.
  fs::copy_file(path("票据/收购票据.grf"), path("外面.grf"));
  fs::create_directory(path("票据/子"));
  fs::copy_file(path("票据/收购票据.grf"), path("票据/子/收购票据.grf"));
  // Covers the parent folder with either slash, a subfolder, the bare parent and an absolute path.
  // Cutting such a name down to its last part would not do either: "子/收购票据.grf" would then load
  // the template of that name in 票据 and open a window. The message repeats the name as stored.
  const std::string names[] = {"../外面.grf", "子/收购票据.grf", "..\\外面.grf", "..", path("外面.grf")};
  int n = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string variety = "品种" + std::to_string(++n);
    add_variety("2" + std::to_string(n), variety, name);
    Ticket t;
    t.no = "J" + std::to_string(n);
    t.variety = variety;
    add_ticket(t);
    dialogs.expect_message("加载票据模板失败：" + name).title("").icon(ui::Icon::None);
    tickets::print_purchase_ticket(station, print_of(t.no, t.variety));  // an unscripted window would fail the test
    EXPECT_EQ(dialogs.pending(), 0u);
  }
  EXPECT_FALSE(fs::exists(pdf()));
}

TEST_F(TicketPrintTest, TemplateWithoutRemarkStillPrints) {
  write_file("票据/简单.grf", kWithoutRemark);
  add_variety("03", "大豆", "简单.grf");
  Ticket t;
  t.variety = "大豆";
  // Gives the ticket a remark that this template has no place for, so the message about the
  // missing parameter matters.
  t.modified = true;
  t.summaries.weight = "水分扣量:12.5;";
  add_ticket(t);
  // The missing optional parameters (单位名称, 扣量明细 ...) say nothing.
  dialogs.expect_message("票据模板必须有\"备注\"参数").title("").icon(ui::Icon::None);
  print_ticket(t, [&](TicketPrintWindow& w) { EXPECT_EQ(page_texts(w)[0], "检质证号：J20240305001"); });
  // Compares the whole page, so neither the remark nor the summary may turn up elsewhere on it.
  EXPECT_EQ(printed(), (std::vector<std::string>{"检质证号：J20240305001", "姓名：王五"}));
  // Exactly one message: the absent 备注 is reported, the absent 扣量明细 is not, although the request
  // carries a summary for it.
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"票据模板必须有\"备注\"参数"});
}

// ---- data ---------------------------------------------------------------------------------------

TEST_F(TicketPrintTest, UnitNameIsReadAtPrintTime) {
  add_ticket({});
  execute("update 系统参数 set 单位名称=?", {"红星粮库"});
  // Precondition: the name held in `station` must still be the old one, otherwise the new name on
  // the paper would not show where it was read.
  ASSERT_EQ(station.own_unit_name, kUnitName) << "the name read at start";
  print_ticket({});
  EXPECT_EQ(line_of(printed(), "红星粮库"), "红星粮库收购票据");
  EXPECT_EQ(station.own_unit_name, kUnitName) << "the print reads the name for itself";
}

// The second ticket has parameter rows and the printed one has none. The ticket must still give
// one record, and the other's values must not slip into it.
TEST_F(TicketPrintTest, TicketWithoutParameterRowsStillPrints) {
  add_ticket({});
  Ticket other;
  other.no = "J20240305002";
  add_ticket(other);
  add_value(other.no, "等级", 1, true);
  add_value(other.no, "水分", 13, true);
  print_ticket({}, [&](TicketPrintWindow&) { EXPECT_EQ(tickets::ticket_print_report(station).report.record_count(), 1); });
  const std::vector<std::string> lines = printed();
  EXPECT_EQ(line_of(lines, "检质证号"), "检质证号：J20240305001 日期：2024年3月5日 8:30:00 重量：公斤 单价：元/公斤 金额：元");
  // Columns that were not filled print as bare labels.
  EXPECT_EQ(line_of(lines, "售粮人"), "售粮人 王五 电话 身份证号");
  EXPECT_EQ(line_of(lines, "等级"), "等级 水分 水分扣量 扣量") << "the parameter columns are empty";
}

TEST_F(TicketPrintTest, TicketNumberIsBoundToTheQuery) {
  // Compares both the SQL text and the bound values: the number, quote included, belongs in the
  // value list and not in the text.
  EXPECT_EQ(tickets::ticket_query("J'1"),
            db::Query("SELECT 收购数据表.*, 查询_扩展参数.* FROM 收购数据表 LEFT JOIN 查询_扩展参数 ON 收购数据表.检质证号 = "
                      "查询_扩展参数.jzzh where 检质证号=?",
                      {"J'1"}));
  Ticket quoted;
  quoted.no = "J'1";
  add_ticket(quoted);
  add_value(quoted.no, "等级", 3, true);
  // A second ticket of the same variety, so a query that matched too much would give two records
  // or print the other number.
  add_ticket({});
  print_ticket(quoted, [&](TicketPrintWindow&) { EXPECT_EQ(tickets::ticket_print_report(station).report.record_count(), 1); });
  const std::vector<std::string> lines = printed();
  EXPECT_EQ(find_line(lines, "J20240305001"), -1);
  EXPECT_EQ(line_of(lines, "等级"), "等级 3 水分 水分扣量 扣量");

  // A number made to widen the query finds nothing: no such ticket.
  const std::string sly = "x' or '1'='1";
  dialogs.expect_message("没有找到此票据").title("").icon(ui::Icon::None);
  tickets::print_purchase_ticket(station, print_of(sly, "玉米"));
  EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(TicketPrintTest, TicketThatIsNotThereOpensNoWindow) {
  // Another ticket of the variety exists; the number asked for does not.
  add_ticket({});
  // The empty number is treated like an unknown one and gets the same message.
  for (const std::string& number : {std::string("J20240305999"), std::string()}) {
    SCOPED_TRACE(number);
    dialogs.expect_message("没有找到此票据").title("").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
    tickets::print_purchase_ticket(station, print_of(number, "玉米"));  // an unscripted window would fail the test
    EXPECT_EQ(dialogs.pending(), 0u);
  }
  EXPECT_FALSE(fs::exists(pdf())) << "nothing was printed";
  EXPECT_TRUE(tickets::ticket_exists(station.database, "J20240305001"));
  EXPECT_TRUE(tickets::ticket_exists(station.database, "j20240305001")) << "numbers compare as the query does";
  // One digit short of an existing number: the comparison takes the whole number, not a prefix.
  EXPECT_FALSE(tickets::ticket_exists(station.database, "J2024030500"));
}

// ---- printing and the window -------------------------------------------------------------------

TEST_F(TicketPrintTest, FailedPrintIsToldAndKeepsTheWindowOpen) {
  add_ticket({});
  report::Report& report = tickets::ticket_print_report(station).report;
  // With no output file the print goes to the print service, which the cases below replace with a
  // fake one.
  report.set_print_output_file("");
  using Service = fake_print::FakePrintService;
  // `queues` prepares the fake service, `stopped` points the print at an address where nothing
  // answers, and `printer` is the name set on the report. With an empty `printer` the messages
  // below name station-test, the only queue there is.
  struct Case {
    const char* what;
    Service::Behaviour behaviour;
    std::function<void(Service&)> queues;
    bool stopped;
    std::string printer;
    std::string message;
  };
  const auto one_queue = [](Service& s) { s.add_queue("station-test"); };
  const Case cases[] = {
      {"no such printer", Service::Behaviour::Answers, one_queue, false, "station-test-no-such-printer",
       "打印失败：找不到打印机 station-test-no-such-printer"},
      {"the queue rejects jobs", Service::Behaviour::Answers, [](Service& s) { s.add_queue("station-test", false); },
       false, "", "打印失败：打印机 station-test 不接受打印任务"},
      {"the queue refuses the job", Service::Behaviour::Answers,
       [](Service& s) {
         s.add_queue("station-test");
         s.refuse_jobs("station-test", true);
       },
       false, "", "打印失败：打印机 station-test 没有接受打印任务（Destination \"station-test\" is not accepting jobs.）"},
      {"the service is stopped", Service::Behaviour::Answers, one_queue, true, "", "打印失败：打印服务没有运行"},
      {"the service hangs", Service::Behaviour::Silent, one_queue, false, "", "打印失败：打印服务没有响应"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before `use`, so it is destroyed after it and the address in use stays valid for
    // the whole case. It is created even for the stopped case, where jobs() can then still be
    // asked.
    Service service(c.behaviour);
    c.queues(service);
    const fake_print::UsePrintServer use(c.stopped ? fake_print::stopped_service_address() : service.address());
    report.set_printer_name(c.printer);
    // Stays -1 unless the click returns, so the check for at least 0 also catches a window that
    // never opened.
    qint64 blocked = -1;
    dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& w) {
      QElapsedTimer clock;
      clock.start();
      // The click returns once the attempt is over, so the clock covers all the time the window
      // was held up.
      click(w.按钮_打印票据);
      blocked = clock.elapsed();
      EXPECT_TRUE(w.isVisible()) << "nothing was printed: the clerk may try again or cancel";
      click(w.按钮_取消打印票据);
      EXPECT_FALSE(w.isVisible());
    });
    // Scripted before the print starts, although the message appears in the middle of the window's
    // own script, during the click on print.
    dialogs.expect_message(c.message).title("").icon(ui::Icon::Warning);
    tickets::print_purchase_ticket(station, print_of("J20240305001", "玉米"));
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_GE(blocked, 0);
    EXPECT_LT(blocked, 8000) << "the window waits a moment at most (a hung service held it two minutes)";
    EXPECT_TRUE(service.jobs().empty());
  }
  report.set_printer_name("");
}

TEST_F(TicketPrintTest, APrintGoesToThePrinterUnderTheTicketsNumber) {
  add_ticket({});
  report::Report& report = tickets::ticket_print_report(station).report;
  report.set_print_output_file("");
  fake_print::FakePrintService service;
  service.add_queue("station-test");
  const fake_print::UsePrintServer use(service.address());
  print_ticket({});
  const std::vector<fake_print::Job> jobs = service.jobs();
  // Ends the test here if there is no job, because the lines below index into the list.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "station-test");
  EXPECT_EQ(jobs[0].name, "J20240305001") << "the queue shows the ticket, not the template's path";
  // rfind with position 0 gives 0 only if the document begins with the PDF signature.
  EXPECT_EQ(jobs[0].document.rfind("%PDF", 0), 0u);
}

TEST_F(TicketPrintTest, CancelClosesWithoutPrinting) {
  add_ticket({});
  struct Case {
    const char* what;
    std::function<void(TicketPrintWindow&)> act;
  };
  // Three ways out: a click, Return on the focused cancel button, and Esc while the print button
  // is the target. Each must close the window before `act` returns.
  const Case cases[] = {
      {"click", [&](TicketPrintWindow& w) { click(w.按钮_取消打印票据); }},
      {"Enter", [&](TicketPrintWindow& w) {
         w.按钮_取消打印票据->setFocus();
         press(w.按钮_取消打印票据, Qt::Key_Return);
       }},
      {"Esc on 打印", [&](TicketPrintWindow& w) { press(w.按钮_打印票据, Qt::Key_Escape); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool closed = false;
    dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& w) {
      c.act(w);
      closed = !w.isVisible();
    });
    tickets::print_purchase_ticket(station, print_of("J20240305001", "玉米"));
    EXPECT_TRUE(closed);
  }
  // One check after all three cases is enough, since a file written by any of them would still be
  // there.
  EXPECT_FALSE(fs::exists(pdf()));
}

TEST_F(TicketPrintTest, EnterPrintsAndArrowsSwitchTheButtons) {
  add_ticket({});
  bool closed = false;
  int prints = 0;
  dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& w) {
    EXPECT_EQ(QApplication::focusWidget(), w.按钮_打印票据) << "the print button has the focus";
    // With two buttons, either arrow leads to the other one, so each key is pressed twice to go
    // there and back.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
      press(w.按钮_打印票据, key);
      EXPECT_EQ(QApplication::focusWidget(), w.按钮_取消打印票据);
      press(w.按钮_取消打印票据, key);
      EXPECT_EQ(QApplication::focusWidget(), w.按钮_打印票据);
    }
    // Moving the focus must not trigger a button.
    EXPECT_FALSE(fs::exists(pdf()));
    // Connected before the key press so no signal is missed. The window is the context object, so
    // the connection ends with it and the lambda cannot run later on the dead counter.
    QObject::connect(w.报表事件1, &report::EventControl::print_finished, &w, [&] { ++prints; });
    // Key_Enter is the key on the number pad; the cancel test uses Key_Return, the main one.
    press(w.按钮_打印票据, Qt::Key_Enter);
    closed = !w.isVisible();
  });
  tickets::print_purchase_ticket(station, print_of("J20240305001", "玉米"));
  EXPECT_TRUE(closed);
  EXPECT_EQ(prints, 1) << "Enter prints once";
  EXPECT_EQ(line_of(printed(), "检质证号").rfind("检质证号：J20240305001", 0), 0u);
}

TEST_F(TicketPrintTest, WindowOverTheMainWindowFollowsItsSize) {
  add_ticket({});
  // The print call below names no parent, yet the window must turn up as a child of this main
  // window.
  shell::MainWindow main(station, {});
  dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "票据打印");
    EXPECT_EQ(w.parentWidget(), &main);
    EXPECT_TRUE(w.isModal());
    EXPECT_EQ(w.size(), QSize(856, 578));
    // The viewer leaves 6 pixels free in width and 80 in height, and the buttons sit 8 below it:
    // 578 - 80 = 498, and 498 + 8 = 506. After the resize the same distances give 994, 700 - 80 =
    // 620 and 628.
    EXPECT_EQ(w.打印显示器1->geometry(), QRect(0, 0, 850, 498));
    EXPECT_EQ(w.按钮_打印票据->y(), 506);
    EXPECT_EQ(w.按钮_取消打印票据->y(), 506);
    EXPECT_EQ(w.按钮_打印票据->text().toStdString(), "打印");
    EXPECT_EQ(w.按钮_取消打印票据->text().toStdString(), "取消");
    // Looked up by object name, so renaming the object breaks this even if the member keeps its
    // name.
    EXPECT_NE(w.findChild<report::EventControl*>("报表事件1"), nullptr);
    w.resize(1000, 700);
    EXPECT_EQ(w.打印显示器1->geometry(), QRect(0, 0, 994, 620));
    EXPECT_EQ(w.按钮_打印票据->y(), 628);
    EXPECT_EQ(w.按钮_取消打印票据->y(), 628);
    EXPECT_LT(w.按钮_打印票据->x(), w.按钮_取消打印票据->x());
    EXPECT_EQ(w.request().ticket_no, "J20240305001");
    EXPECT_EQ(w.request().variety, "玉米");
    click(w.按钮_取消打印票据);
  });
  tickets::print_purchase_ticket(station, print_of("J20240305001", "玉米"));
}

}  // namespace

namespace {

// The template is read once and kept while its file stays as it is; a
// changed file, or another variety's template, is read again at the next
// print.
TEST_F(TicketPrintTest, TheTemplateIsReadAgainOnlyWhenItsFileChanged) {
  // Inserts a 备注 parameter ahead of the "detail" key. Without it each print would bring up the
  // message about the missing parameter, which no script here expects.
  std::string form = kWithoutRemark;
  form.replace(form.find("\"detail\""), 0, "\"parameters\": [{\"name\": \"备注\"}],\n  ");
  // Writes the template with another label before the number, so the viewer tells which version
  // was loaded. A failed ASSERT in here leaves only the lambda, not the test.
  const auto write_form = [&](const std::string& title, int seconds_later) {
    std::string text = form;
    text.replace(text.find("检质证号："), std::string("检质证号：").size(), title);
    ASSERT_TRUE(test_files::write_bytes(path("票据/简单.grf"), text));
    // Sets the time explicitly, since two quick writes could otherwise carry the same one. The
    // labels 票号： and 单号： are equally long, so the file's size does not give the change away.
    fs::last_write_time(path("票据/简单.grf"), fs::file_time_type::clock::now() + std::chrono::seconds(seconds_later));
  };
  execute("update 品种表 set 票据模板 = '简单.grf' where 品名 = '玉米'");
  add_variety("02", "大豆", "收购票据.grf");
  Ticket corn;
  add_ticket(corn);
  Ticket soy;
  soy.no = "J20240305002";
  soy.variety = "大豆";
  add_ticket(soy);
  // Taken once and used across all the prints, since each template is loaded into this same report
  // object.
  report::Report& report = tickets::ticket_print_report(station).report;

  write_form("票号：", 0);
  print_ticket(corn, [&](TicketPrintWindow& w) { EXPECT_TRUE(shows(w, "票号：J20240305001")); });
  // Run-time state of the report that a fresh read would drop.
  report.add_field("留下的字段", "姓名");
  print_ticket(corn, [&](TicketPrintWindow&) { EXPECT_TRUE(report.has_field("留下的字段")) << "not read again"; });

  // Five seconds ahead of the clock, so the file's time surely differs from that of the first
  // version.
  write_form("单号：", 5);
  print_ticket(corn, [&](TicketPrintWindow& w) {
    EXPECT_TRUE(shows(w, "单号：J20240305001"));
    EXPECT_FALSE(report.has_field("留下的字段")) << "read again";
  });
  print_ticket(soy, [&](TicketPrintWindow& w) { EXPECT_FALSE(shows(w, "单号：")) << "the other variety's template"; });
  // The corn file has not changed since its last print, but the report now holds the soy template,
  // so it must be loaded again.
  print_ticket(corn, [&](TicketPrintWindow& w) { EXPECT_TRUE(shows(w, "单号：J20240305001")); });
}

}  // namespace
