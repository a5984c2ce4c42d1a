// The outbound ticket print over real data files: the shipped template with
// every field of the ticket, the template choice and the names that are no
// choice, a template that does not load, the window's keys and layout; and
// the template setting window.
#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include "outbound/tests/outbound_ticket_fixture.h"
#include "outbound/ticket_rules.h"
#include "outbound/windows/outbound_settings_window.h"
#include "outbound/windows/outbound_ticket_print_window.h"
#include "testing/fake_print_service.h"

namespace outbound_test {
namespace {

namespace fs = std::filesystem;
using harness::Rows;
using outbound::OutboundSettingsWindow;
using outbound::OutboundTicketPrintWindow;

// A small template of the station's form: the ticket number and the plate.
std::string small_template(const std::string& title) {
  // The title is spliced in by closing the raw string right after the JSON opening quote and
  // reopening it at the closing one. It goes in unescaped, so a title holding a quote or a
  // backslash would break the JSON. The memo starts at 0.8, below the 0.6 high title, so the two
  // come out as separate printed lines.
  return R"({"format": "station-report/1",
  "page": {"size": "custom", "width": 21, "height": 9.3, "margins": {"left": 1, "top": 0.8, "right": 1, "bottom": 0.8}},
  "detail": {"show_title": false, "grid_lines": false, "content": {"height": 2, "controls": [
    {"type": "static", "text": ")" + title + R"(", "width": 10, "height": 0.6},
    {"type": "memo", "text": "单号 [#单号#] 车号 [#车号#]", "top": 0.8, "width": 10, "height": 0.6}]}}})";
}

// Adds the choice of template to the ticket fixture. The tests first arrange tickets and files,
// then queue the expected windows and messages, and only then call print_outbound_ticket, because
// the queued handlers run during that call.
class OutboundPrintTest : public OutboundTicketTest {
 protected:
  // Stores the name as given, valid or not, so tests can also plant names the print must refuse. A
  // failed ASSERT leaves only this helper; the calling test goes on.
  void choose(const std::string& name) {
    ASSERT_TRUE(ini::write_key(path("票据/config.ini"), "当前出库单", "file", name));
  }
};

TEST_F(OutboundPrintTest, TheShippedTemplatePrintsEveryFieldOfTheTicket) {
  const long long id = complete_ticket("CK00001", "黑A12345");
  // Sets both flags, so the remark must hold both warnings, and a price with four decimals. The
  // amount agrees with the net weight: 20000 x 1.2345 = 24690.
  execute("UPDATE 检斤出库单 SET 合同号 = 'HT-2024-001', 手工标志 = TRUE, 修改标志 = TRUE, 单价 = 1.2345, 金额 = 24690 "
          "WHERE id = ?",
          {id});
  bool shown = false;
  // The checks run inside the handler while the window is open. If no window came they would be
  // skipped without a failure, which is why shown is tested after the call.
  dialogs.expect_window<OutboundTicketPrintWindow>([&](OutboundTicketPrintWindow& w) {
    shown = true;
    EXPECT_EQ(w.windowTitle().toStdString(), "出库单打印预览");
    EXPECT_EQ(w.size(), QSize(992, 647));
    EXPECT_EQ(w.打印显示器1->geometry(), QRect(0, 0, 984, 576));
    EXPECT_EQ(w.按钮_打印票据->text().toStdString(), "打印");
    EXPECT_EQ(w.按钮_取消打印票据->text().toStdString(), "取消");
    EXPECT_NE(w.findChild<report::EventControl*>("报表事件1"), nullptr);
    EXPECT_EQ(w.outbound_template_name, "出库单1.grf");
    EXPECT_EQ(w.request().ticket_no, "CK00001");
    EXPECT_EQ(w.打印显示器1->page_count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w.按钮_打印票据);
    // Left and Right move between the buttons; Enter on 打印 prints once and
    // the print closes the window.
    press(w.按钮_打印票据, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), w.按钮_取消打印票据);
    press(w.按钮_取消打印票据, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), w.按钮_打印票据);
    press(w.按钮_打印票据, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
  });
  QWidget opener;
  outbound::print_outbound_ticket(station, {"CK00001"}, &opener);
  EXPECT_TRUE(shown);

  const std::vector<std::string> lines = printed();
  EXPECT_EQ(report_test::pdf_page_count(pdf()), 1);
  const auto [width, height] = report_test::pdf_page_size(pdf());
  // The page size is read in points, 72 to the inch: 241 mm / 25.4 * 72 is about 683.1 and 140 mm
  // about 396.9, with one point of tolerance for rounding.
  EXPECT_NEAR(width, 241 / 25.4 * 72, 1.0);
  EXPECT_NEAR(height, 140 / 25.4 * 72, 1.0);
  EXPECT_EQ(line_of(lines, "粮食出库单"), "粮食出库单");
  EXPECT_EQ(line_of(lines, "单号"), "单号：CK00001 日期：2024年3月5日 9:30:00 重量：公斤 单价：元/公斤 金额：元");
  EXPECT_EQ(line_of(lines, "车号"), "车号 黑A12345 承运单位 顺达运输有限公司 司机姓名 张师傅 联系电话 13100000001");
  EXPECT_EQ(line_of(lines, "计划号"), "计划号 JH0001 合同号 HT-2024-001 品名 玉米 出货仓位 k-1");
  EXPECT_EQ(line_of(lines, "发货单位"), "发货单位 测试粮库 发货地点 五常市拉林镇");
  EXPECT_EQ(line_of(lines, "收货单位"), "收货单位 远禾集团大连公司 收货地点 大连市中山区港湾街");
  EXPECT_EQ(line_of(lines, "毛重"), "毛重 35000 皮重 15000 净重 20000 单价 1.2345");
  // The amount is printed with two decimals while the unit price keeps its four. The edited
  // warning comes before the weighed by hand warning.
  EXPECT_EQ(line_of(lines, "金额"), "金额 24690.00 备注 票据被修改! 手工检斤!");
  EXPECT_EQ(line_of(lines, "司机签字"), "司机签字： 检斤员签字：");
}

TEST_F(OutboundPrintTest, ATicketWeighedOnTheScaleHasNoRemark) {
  complete_ticket("CK00001", "黑A12345");
  expect_print();
  outbound::print_outbound_ticket(station, {"CK00001"}, nullptr);
  // Neither flag is set on this ticket, so the line must end at the label 备注 with nothing after
  // it.
  EXPECT_EQ(line_of(printed(), "金额"), "金额 24690.00 备注");
}

TEST_F(OutboundPrintTest, APrinterTakesTheJobUnderTheTicketsNumberOrTheWindowSaysWhyNot) {
  complete_ticket("CK00001", "黑A12345");
  // This is the report object the print window itself uses, so changing it here changes how the
  // coming print is delivered.
  report::Report& report = outbound::outbound_group(station).outbound_print_report;
  // Without an output file the job goes to a print queue instead of the PDF that the other tests
  // read.
  report.set_print_output_file("");
  fake_print::FakePrintService service;
  // The queue starts out refusing jobs; the handler switches it to accepting between the two
  // clicks.
  service.add_queue("station-test", false);
  // The guard needs a name: an unnamed temporary would be destroyed at the end of this line,
  // before the print runs.
  const fake_print::UsePrintServer use(service.address());

  // Rejecting jobs: told, the window stays for another try.
  dialogs.expect_window<OutboundTicketPrintWindow>([&](OutboundTicketPrintWindow& w) {
    click(w.按钮_打印票据);
    EXPECT_TRUE(w.isVisible());
    service.set_accepting("station-test", true);
    click(w.按钮_打印票据);
    EXPECT_FALSE(w.isVisible()) << "printed this time";
  });
  // Queued before the print call but met inside it, at the first click in the window handler
  // above.
  dialogs.expect_message("打印失败：打印机 station-test 不接受打印任务").title("").icon(ui::Icon::Warning);
  outbound::print_outbound_ticket(station, {"CK00001"}, nullptr);
  const std::vector<fake_print::Job> jobs = service.jobs();
  // One job from two clicks: the refused attempt leaves nothing in the queue. ASSERT, because
  // jobs[0] is read next.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].name, "CK00001") << "the queue shows the ticket, not the template's path";
  // Searching backwards from position 0 can match only at the very start, so 0 means the document
  // begins with the PDF marker.
  EXPECT_EQ(jobs[0].document.rfind("%PDF", 0), 0u);
}

// Tries three ways out in turn: Enter on the cancel button, a click on it, and Esc while the print
// button has the focus. Each print call uses up one expected window.
TEST_F(OutboundPrintTest, CancelClosesTheWindowWithoutPrinting) {
  complete_ticket("CK00001", "黑A12345");
  dialogs.expect_window<OutboundTicketPrintWindow>([&](OutboundTicketPrintWindow& w) {
    press(w.按钮_取消打印票据, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
  });
  outbound::print_outbound_ticket(station, {"CK00001"}, nullptr);
  dialogs.expect_window<OutboundTicketPrintWindow>([&](OutboundTicketPrintWindow& w) { click(w.按钮_取消打印票据); });
  outbound::print_outbound_ticket(station, {"CK00001"}, nullptr);
  dialogs.expect_window<OutboundTicketPrintWindow>([&](OutboundTicketPrintWindow& w) {
    press(w.按钮_打印票据, Qt::Key_Escape);  // Esc is 取消, whichever button has the focus
    EXPECT_FALSE(w.isVisible());
  });
  outbound::print_outbound_ticket(station, {"CK00001"}, nullptr);
  // One check serves all three rounds, since a print in any of them would have left the file
  // behind.
  EXPECT_FALSE(fs::exists(pdf()));
}

TEST_F(OutboundPrintTest, NoUsableChoiceMeansNoPrint) {
  complete_ticket("CK00001", "黑A12345");
  // The purchase template exists and is well formed, so its refusal below rests on its name and
  // not on a missing or broken file.
  write_file("票据/收购票据.grf", small_template("收购"));
  // arrange changes the files just before the print, and message is the one text the clerk must
  // then see.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  };
  // The cases run in order on the same folder, each starting from what the one before left. Two
  // answers are told apart: a name that does not count as a choice gives 没有配置出库单, while an
  // acceptable name whose file is missing or unreadable gives the load failure with that name.
  const std::vector<Case> cases = {
      {"no settings file", [this] { fs::remove(path("票据/config.ini")); }, "没有配置出库单"},
      {"no section", [this] { write_file("票据/config.ini", "[其它]\r\nfile=出库单1.grf\r\n"); }, "没有配置出库单"},
      {"an empty name", [this] { choose(""); }, "没有配置出库单"},
      {"a path out of the folder", [this] { choose("../出库单1.grf"); }, "没有配置出库单"},
      {"an absolute path", [this] { choose(path("票据/出库单1.grf")); }, "没有配置出库单"},
      {"another kind of template", [this] { choose("收购票据.grf"); }, "没有配置出库单"},
      {"a missing file", [this] { choose("出库单9.grf"); }, "加载票据模板失败：出库单9.grf"},
      {"a broken file",
       [this] {
         // The JSON stops in the middle of a value, so the file is found but cannot be parsed.
         write_file("票据/出库单坏.grf", "{\"format\": \"station-report/1\", \"page\": ");
         choose("出库单坏.grf");
       },
       "加载票据模板失败：出库单坏.grf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    // Only a message is queued and no window, as a template that cannot be used must stop the
    // print before the preview opens.
    dialogs.expect_message(c.message).title("").icon(ui::Icon::None);
    outbound::print_outbound_ticket(station, {"CK00001"}, nullptr);
    EXPECT_FALSE(fs::exists(pdf()));
  }
}

TEST_F(OutboundPrintTest, TheSettingListsTheTemplatesAndTheChoiceIsWhatPrints) {
  complete_ticket("CK00001", "黑A12345");
  write_file("票据/出库单A.grf", small_template("模板甲"));
  // The capital extension must be listed too. The two files after it must not: one has another
  // prefix, the other the right prefix but the wrong extension.
  write_file("票据/出库单B.GRF", small_template("模板乙"));
  write_file("票据/收购票据.grf", small_template("收购"));
  write_file("票据/出库单说明.txt", "");
  dialogs.expect_window<OutboundSettingsWindow>([&](OutboundSettingsWindow& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "出库设置");
    EXPECT_EQ(w.size(), QSize(573, 373));
    EXPECT_EQ(w.高级选择夹1->count(), 1);
    EXPECT_EQ(w.高级选择夹1->tabText(0).toStdString(), "  出库单");
    EXPECT_EQ(w.标签1->text().toStdString(), "出库单模板：");
    EXPECT_EQ(w.按钮1->text().toStdString(), "保存");
    EXPECT_FALSE(w.组合框出库单->isEditable());
    EXPECT_EQ(items(w.组合框出库单), (std::vector<std::string>{"出库单1.grf", "出库单A.grf", "出库单B.GRF"}));
    EXPECT_EQ(w.组合框出库单->text_utf8(), "出库单1.grf") << "the shipped choice";
    select_item(w.组合框出库单, "出库单B.GRF");
    // Queued inside the handler, just ahead of the click on save that brings it up.
    dialogs.expect_message("保存成功").title("").icon(ui::Icon::None);
    click(w.按钮1);
  });
  OutboundSettingsWindow settings(station);
  station.dialogs().run_modal(settings);
  EXPECT_EQ(ini::read_key(path("票据/config.ini"), "当前出库单", "file"), "出库单B.GRF");

  expect_print();
  outbound::print_outbound_ticket(station, {"CK00001"}, nullptr);
  // Two lines and nothing else prove that the print followed the new choice: the shipped form
  // would have printed many more.
  EXPECT_EQ(printed(), (std::vector<std::string>{"模板乙", "单号 CK00001 车号 黑A12345"}));
}

TEST_F(OutboundPrintTest, AStoredNameNotListedShowsAsNoChoiceAndAFailedWriteSaysNothing) {
  choose("出库单旧.grf");
  {
    OutboundSettingsWindow w(station);
    show(w);
    EXPECT_EQ(w.组合框出库单->text_utf8(), "");
    // Index -1 means no item is selected, so the clerk is not shown the first template as if it
    // were the stored choice.
    EXPECT_EQ(w.组合框出库单->currentIndex(), -1);
  }
  // The folder's settings file cannot be replaced: no message at all.
  fs::remove(path("票据/config.ini"));
  // The file has to be removed first, since a directory cannot be created under a name that a file
  // still holds.
  fs::create_directory(path("票据/config.ini"));
  OutboundSettingsWindow w(station);
  show(w);
  EXPECT_EQ(w.组合框出库单->text_utf8(), "");
  select_item(w.组合框出库单, "出库单1.grf");
  click(w.按钮1);
  // Neither the success message nor an error may appear, as either one would be recorded here.
  EXPECT_TRUE(dialogs.prompts().empty());
}

// The number travels as a bound value beside the SQL, so the quote needs no doubling and cannot
// end a literal. The print that follows shows that the same number also finds its ticket.
TEST_F(OutboundPrintTest, ANumberWithAQuoteIsBoundAsItIs) {
  EXPECT_EQ(outbound::outbound_ticket_report_query("CK'1"),
            db::Query("SELECT * FROM 检斤出库单 WHERE 单号 = ? ORDER BY id", {"CK'1"}));
  pending_ticket("CK'1", "黑A12345");
  expect_print();
  outbound::print_outbound_ticket(station, {"CK'1"}, nullptr);
  EXPECT_EQ(line_of(printed(), "单号"), "单号：CK'1 日期：2024年3月5日 8:00:00 重量：公斤 单价：元/公斤 金额：元");
}

}  // namespace
}  // namespace outbound_test
