// An older station's day from end to end, then the same folder in station.
//
// The program folder is station_older's as the build assembles it, its data
// file made by the built station_setup --older-schema. On the older
// variation value, through the real start sequence and login: a variety set
// up on the older variety page with its parameters and formulas; a ticket
// weighed in two passes and printed, modified and saved again; the daily and
// summary purchase reports; an outbound ticket in two passes and the
// outbound report, grouped. Then the upgrade tool's window upgrades the file,
// and station opens the folder through its start sequence: the ticket query,
// both purchase reports, a yard rate saved on the variety page, and a new
// ticket that stores its grain payment. Each step is checked in the data file.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QTest>

#include <deque>
#include <filesystem>
#include <memory>

#include "formulas/windows/formula_editor_window.h"
#include "formulas/windows/parameter_attributes_window.h"
#include "formulas/windows/parameter_names_page.h"
#include "formulas/windows/registration.h"
#include "formulas/windows/variety_page.h"
#include "formulas/windows/variety_parameters_window.h"
#include "older_build/variants.h"
#include "outbound/windows/outbound_group.h"
#include "outbound/windows/outbound_report_group.h"
#include "outbound/windows/outbound_report_window.h"
#include "outbound/windows/outbound_ticket_print_window.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "payments/windows/purchase_report_window.h"
#include "payments/windows/query_group.h"
#include "payments/windows/ticket_query_window.h"
#include "platform/db/settings.h"
#include "platform/report/display_viewer.h"
#include "platform/report/tests/support.h"
#include "platform/text/text.h"
#include "shell/windows/login_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/system_settings_window.h"
#include "testing/window_test.h"
#include "tickets/windows/purchase_ticket_window.h"
#include "tickets/windows/ticket_group.h"
#include "tickets/windows/ticket_modify_window.h"
#include "tickets/windows/ticket_print_window.h"
#include "upgrade_tool/upgrade_window.h"

namespace {

namespace fs = std::filesystem;
using harness::Rows;

// Plays one station folder through two program lifetimes. start_program rebuilds the main window
// with a given set of variants, first the older build's and, after the upgrade, station's own, and
// the helpers for purchase tickets and purchase reports run in both. State passes from step to
// step through the data file, so each step relies on the rows the earlier ones left and the order
// is fixed. Printing goes to fixed PDF paths that start_program sets, and each is read once and
// deleted. Expected dialogs are queued before the click that opens them.
std::vector<std::string> lines_of(const std::string& pdf) {
  EXPECT_TRUE(fs::exists(pdf)) << pdf;
  std::vector<std::string> lines = report_test::pdf_lines(pdf);
  // Several prints share one path, so the file goes once it is read; the next call then finds a
  // file only if something was printed again.
  fs::remove(pdf);
  return lines;
}

// The search gives -1 for no match, so a hit at index 0 counts as found.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return report_test::find_line(lines, line) != -1;
}

// Used for failure messages, and for substring searches where the expected text need not be a
// whole printed line.
std::string all_of(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

class OlderDayTest : public harness::WindowTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so that the flag is already in place while the base class
    // prepares the station.
    older_build = true;
    WindowTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    // The harness's own file gives way to one made by the setup tool, in the
    // folder station_older's build assembles.
    station.database.close();
    // The file is deleted after the database is closed, and the setup tool below then creates it
    // anew under the same folder.
    fs::remove(path("sgdat.dat"));
    // config.ini is a single file and the other two are directories; the recursive option serves
    // both. No overwrite option is given, so a file already present in the test folder makes
    // fs::copy throw.
    for (const char* name : {"config.ini", "表格", "票据"})
      fs::copy(fs::path(STATION_OLDER_DIR) / name, fs::path(folder) / name, fs::copy_options::recursive);
    QProcess setup;
    setup.start(STATION_SETUP_PATH, {"--unit", kUnitName, "--operator", kOperatorName, "--older-schema",
                                     QString::fromStdString(folder)});
    ASSERT_TRUE(setup.waitForStarted());
    // The password goes in on standard input, ended by a newline, and not among the arguments.
    // Closing the channel afterwards gives the tool its end of input.
    setup.write((std::string(kOperatorPassword) + "\n").c_str());
    setup.closeWriteChannel();
    // A timeout of 30 seconds fails here; only a tool that did finish has its exit code compared,
    // with its error output as the message.
    ASSERT_TRUE(setup.waitForFinished(30000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
  }

  // The main window was built on station, so it is destroyed before the base class takes the
  // station apart.
  void TearDown() override {
    main_.reset();
    WindowTest::TearDown();
  }

  // The program's start sequence on the folder with the build's variants,
  // and the login.
  void start_program(shell::Variants variants) {
    // Stands for a fresh process: the old window goes first, then the database it used is closed,
    // and the variants are in place before the new window is built.
    main_.reset();
    station.database.close();
    station.variants = std::move(variants);
    // Emptied so that the checks on the title and the operator after the login can't pass on
    // values left from the harness or from an earlier start.
    station.current_operator_name.clear();
    station.own_unit_name.clear();
    main_ = std::make_unique<shell::MainWindow>(station);
    ASSERT_TRUE(main_->start());
    EXPECT_EQ(main_->windowTitle().toStdString(), std::string("Quillane系统3.9.0-") + kUnitName);
    // Only queued here; the handler runs when the login window opens, during the show and settle
    // below.
    dialogs.expect_window<shell::LoginWindow>([&](shell::LoginWindow& login) {
      EXPECT_EQ(login.组合框_检斤员->text_utf8(), kOperatorName);
      type_text(login.编辑框_密码, kOperatorPassword);
      click(login.按钮_登录);
    });
    show(*main_);
    settle();
    // A login window that never appeared would leave its handler queued, so zero pending proves
    // that the login took place.
    ASSERT_EQ(dialogs.pending(), 0u) << "the login";
    ASSERT_EQ(station.current_operator_name, kOperatorName);
    // Each start sends the four reports to files in the test folder. The later steps read these
    // same names, so a name changed here must change there too.
    tickets::ticket_print_report(station).report.set_print_output_file(path("票据.pdf"));
    payments::query_group(station).purchase_report.set_print_output_file(path("报表.pdf"));
    outbound::outbound_group(station).outbound_print_report.set_print_output_file(path("出库单.pdf"));
    outbound::outbound_report_group(station).outbound_statistics_report.set_print_output_file(path("出库统计.pdf"));
  }

  // True if the table has the column. The names are joined into the SQL text, so pass plain
  // literals. A table that doesn't exist yields no rows either and gives false.
  bool has_column(const std::string& table, const std::string& column) {
    return !query("SELECT name FROM pragma_table_info('" + table + "') WHERE name = '" + column + "'").empty();
  }

  // Replaces the text by focus and key events, as a clerk would, so the box's own handlers run.
  // Assigning the text directly would not send these keys.
  void retype(ui::EditBox* box, const std::string& text) {
    ASSERT_NE(box, nullptr);
    box->setFocus();
    settle();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    type_text(box, text);
  }

  // Clicks the centre of the row's cell in column 0, which must hold an item. visualItemRect is in
  // viewport coordinates, so the event goes to the viewport and not to the grid.
  void click_row(ui::Grid* grid, int row) {
    ASSERT_LT(row, grid->rowCount());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
    settle();
  }

  static QWidget* focus() { return QApplication::focusWidget(); }

  // ---- the settings --------------------------------------------------------------------

  // 玉米 by grade (2.4; 2.3) with 等级 and 水分 entered, 水分扣量 and 卸车费
  // computed, and its formulas, all through the settings window.
  void set_up_the_variety() {
    // The order matters: parameter names come first, then the variety that picks from them, then
    // the formulas that refer to them in square brackets. Each stage is checked in its table
    // before the next begins.
    shell::SystemSettingsWindow window(station, formulas::price_settings_pages());
    show(window);
    window.高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kParameterNamesPage);
    settle();
    auto* names = dynamic_cast<formulas::ParameterNamesPage*>(
        window.page(shell::SystemSettingsWindow::kParameterNamesPage));
    // The cast gives null if the index leads to a page of another type, and the test stops before
    // using it.
    ASSERT_NE(names, nullptr);
    for (const auto& [code, name, entered] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"1", "等级", true}, {"2", "水分", true}, {"11", "水分扣量", false}, {"13", "卸车费", false}}) {
      retype(names->编辑框_编号, code);
      retype(names->编辑框_参数名, name);
      // The flag picks the radio button and is what the column 输入 stores: 真 for the two entered
      // parameters, 假 for the two computed ones.
      click(entered ? names->单选框_输入1 : names->单选框_计算1);
      click(names->按钮_参数_增加);
    }
    // Adding 0 makes the order numeric. Sorted as text, 11 and 13 would come before 2.
    EXPECT_EQ(query("SELECT 参数编号, 参数名, 输入 FROM 参数名表 ORDER BY 参数编号 + 0"),
              (Rows{{"1", "等级", "真"}, {"2", "水分", "真"}, {"11", "水分扣量", "假"}, {"13", "卸车费", "假"}}));

    window.高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kVarietiesPage);
    settle();
    auto* page = dynamic_cast<formulas::VarietyPage*>(window.page(shell::SystemSettingsWindow::kVarietiesPage));
    ASSERT_NE(page, nullptr);
    // In the older build this pointer is null, not a hidden box, so code shared by both builds has
    // to test it before use.
    EXPECT_EQ(page->编辑框_场地扣量比, nullptr) << "no yard rate in the older build";
    click(page->按钮_品种_添加);
    EXPECT_EQ(page->编辑框_品种编号->text_utf8(), "01");
    type_text(page->编辑框_品名, "玉米");
    select_item(page->组合框_定价方案, "公式定价");
    select_item(page->组合框_票据, "收购票据.grf");
    click(page->选择框_使用);
    // The boxes count from 0 and the grades on a ticket from 1: grade 2 takes its price from
    // grade_boxes[1], which is 2.3.
    type_text(page->grade_boxes[0], "2.4");
    type_text(page->grade_boxes[1], "2.3");
    dialogs.expect_message("品种数据已保存").title("");
    click(page->按钮_品种_保存);
    // SELECT * also pins the number and order of the older columns, so an added column fails here.
    // Unfilled grade boxes stay as empty fields between the semicolons.
    EXPECT_EQ(query("SELECT * FROM 品种表"), (Rows{{"01", "玉米", "真", "2", "收购票据.grf", "", "假", "0",
                                                   "2.4;2.3;;;;;;;;"}}));

    // The buttons for parameters and formulas act on the selected variety, so the row is clicked
    // first.
    click_row(page->超级列表框_品种, 0);
    click(page->按钮_品种_选择参数);
    formulas::VarietyParametersWindow* parameters = page->parameters_window();
    ASSERT_NE(parameters, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parameters));
    settle();
    for (const char* name : {"等级", "水分", "水分扣量", "卸车费"}) {
      SCOPED_TRACE(name);
      ASSERT_GE(select_item(parameters->列表框_参数名, name), 0);
      click(parameters->按钮_添加);
      // Where adding a parameter opens its attributes window, that window is answered with 按钮1,
      // its contents unchanged, before the next name is added.
      if (formulas::ParameterAttributesWindow* a = parameters->attributes_window()) {
        click(a->按钮1);
        settle();
      }
    }
    EXPECT_EQ(query("SELECT 参数编号 FROM 品种参数表 WHERE 品种编号 = '01' ORDER BY 参数编号 + 0"),
              (Rows{{"1"}, {"2"}, {"11"}, {"13"}}));
    parameters->close();

    // The handler runs inside the click on 按钮_品种_计算公式 further down, so the formulas are already
    // stored when the query after that click reads them.
    dialogs.expect_window<formulas::FormulaEditorWindow>([&](formulas::FormulaEditorWindow& e) {
      // Fills one tab of the editor and saves it. The stored 类型 is the tab index plus one: tab 0
      // gives 1, tab 2 gives 3, and tab 3 below gives 4.
      auto deduction = [&](int tab, const char* parameter, const char* formula, const char* constraint,
                           const char* minimum, const char* maximum, const char* decimals) {
        e.选择夹1->setCurrentIndex(tab);
        settle();
        select_item(e.组合框1, parameter);
        retype(e.编辑框2, formula);
        select_item(e.组合框2, constraint);
        retype(e.编辑框3, minimum);
        retype(e.编辑框4, maximum);
        retype(e.编辑框1, decimals);
        retype(e.编辑框5, "1");
        click(e.按钮1);
      };
      // Applies for moisture from 14 to 30, kept to one decimal. Moisture 15 on 10000 net gives
      // (15 − 14) × 0.01 × 10000 = 100.
      deduction(0, "水分扣量", "([水分]-14)*0.01*[净重]", "水分", "14", "30", "1");
      // A flat charge with no constraint parameter. The bounds 0 and 0 don't suppress it: the
      // tickets below carry the 5.
      deduction(2, "卸车费", "5", "", "0", "0", "2");
      e.选择夹1->setCurrentIndex(3);
      settle();
      click(e.单选框3);
      // The amount has no parameter of its own and is stored under the number 00. It uses the net
      // weight after deduction, so the impurity and the moisture deduction both lower it.
      retype(e.编辑框6, "[结算单价]*[扣后净重]-[扣款]");
      retype(e.编辑框7, "2");
      click(e.按钮17);
    });
    click(page->按钮_品种_计算公式);
    EXPECT_EQ(query("SELECT 参数编号, 类型, 约束参数, 最小值, 最大值, 公式, 保留位数 FROM 参数计算表 "
                    "WHERE 品种编号 = '01' ORDER BY 类型"),
              (Rows{{"11", "1", "水分", "14", "30", "([水分]-14)*0.01*[净重]", "1"},
                    {"13", "3", "", "0", "0", "5", "2"},
                    {"00", "4", "", "", "", "[结算单价]*[扣后净重]-[扣款]", "2"}}));
  }

  // ---- a purchase ticket --------------------------------------------------------------

  std::deque<std::string> weights;

  // The window asks the given function for each weight, and that takes the front of the queue at
  // that moment. A test can therefore fill the queue after the window is open.
  std::unique_ptr<tickets::PurchaseTicketWindow> ticket_window() {
    auto w = std::make_unique<tickets::PurchaseTicketWindow>(
        station, [this](tickets::WeighingMode, QWidget&, const std::function<void()>&) {
          EXPECT_FALSE(weights.empty()) << "a weighing the test did not expect";
          // front() on an empty deque is undefined, so an unexpected weighing is reported above
          // and then answered with an empty string.
          if (weights.empty()) return std::string();
          std::string weight = weights.front();
          weights.pop_front();
          return weight;
        });
    show(*w);
    return w;
  }

  // Clears the box before typing, since the second pass uses the same window, and ends with
  // Return, which makes the window take up the number.
  void enter_number(tickets::PurchaseTicketWindow& w, const std::string& number) {
    w.编辑框_检质证号->setFocus();
    w.编辑框_检质证号->selectAll();
    QTest::keyClick(w.编辑框_检质证号, Qt::Key_Delete);
    type_text(w.编辑框_检质证号, number);
    press(w.编辑框_检质证号, Qt::Key_Return);
  }

  // Both passes of a 玉米 ticket of grade 2 and moisture 15: 15000 gross,
  // 5000 tare, printed. Returns the number the double-click proposed.
  std::string weigh_purchase(const std::string& expected_impurity) {
    // The function returns a value, so it can't use ASSERT macros; its EXPECT checks record a
    // failure and go on. 玉米 must already be set up with its parameters and formulas.
    auto w = ticket_window();
    double_click(w->编辑框_检质证号);
    const std::string number = w->编辑框_检质证号->text_utf8();
    press(w->编辑框_检质证号, Qt::Key_Return);
    EXPECT_TRUE(w->列表框->isVisible()) << "the variety list";
    choose_item(w->列表框, "玉米");
    w->编辑框_姓名->set_text("李四");
    w->编辑框_参数1->set_text("2");
    w->编辑框_参数2->set_text("15");
    // Focus on the gross box starts the weighing, so the weight is queued before the focus moves.
    weights = {"15000"};
    w->编辑框_毛重->setFocus();
    settle();
    EXPECT_EQ(focus(), w->按钮_保存);
    dialogs.expect_message("保存成功!").title("提示");
    click(w->按钮_保存);
    // After the first pass the row exists with only the gross side finished; the second pass
    // completes this same row.
    EXPECT_EQ(query("SELECT 毛重, 毛检完成, 皮检完成 FROM 收购数据表 WHERE 检质证号 = ?", {number}),
              (Rows{{"15000", "真", "假"}}));

    weights = {"5000"};
    enter_number(*w, number);
    w->编辑框_皮重->setFocus();
    settle();
    EXPECT_EQ(focus(), w->编辑框_掺杂);
    // The proposal depends on the yard rate: 0 in the older build, and 30 once the rate is 3, from
    // 3 × 10000 / 1000.
    EXPECT_EQ(w->编辑框_掺杂->text_utf8(), expected_impurity);
    press(w->编辑框_掺杂, Qt::Key_Return);
    // The price follows from grade 2 and is shown with four decimals.
    EXPECT_EQ(w->编辑框_单价->text_utf8(), "2.3000");
    press(w->编辑框_单价, Qt::Key_Return);
    EXPECT_EQ(focus(), w->按钮_保存);
    // The save that completes the ticket opens the print window, where the first save only showed
    // a message. The click there produces the PDF that the caller reads.
    dialogs.expect_window<tickets::TicketPrintWindow>([&](tickets::TicketPrintWindow& p) { click(p.按钮_打印票据); });
    click(w->按钮_保存);
    return number;
  }

  // ---- the purchase reports -------------------------------------------------------------

  // The daily and the summary report, shown and printed; their PDF text.
  std::pair<std::vector<std::string>, std::vector<std::string>> purchase_reports() {
    payments::PurchaseReportWindow w(station);
    show(w);
    std::vector<std::vector<std::string>> printed;
    // Both kinds print through the same button to the same file, so each PDF is read and removed
    // inside the loop before the next is made. The order here fixes which result is daily and
    // which is summary.
    for (ui::Button* kind : {w.按钮_生成报表, w.按钮_汇总报表}) {
      click(kind);
      EXPECT_EQ(payments::query_group(station).purchase_report.query_error(), "");
      EXPECT_GE(w.查询显示器1->row_count(), 2) << "a row and the totals";
      dialogs.expect_window("打印对话框", [](QDialog& d) { d.accept(); });
      click(w.按钮_日报表打印);
      printed.push_back(lines_of(path("报表.pdf")));
    }
    return {printed[0], printed[1]};
  }

  // Null until the first start_program; each start replaces it, and the login goes through it.
  std::unique_ptr<shell::MainWindow> main_;
  text::ScopedTestClock clock_{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
};

TEST_F(OlderDayTest, AnOlderStationsDayThenItsFileUpgradedAndOpenedInStation) {
  // Proves that the file begins on the older schema. Without this, finding the two columns after
  // the upgrade would show nothing.
  ASSERT_FALSE(has_column("品种表", "场地扣量"));
  ASSERT_FALSE(has_column("收购数据表", "粮食价款"));
  // A failed ASSERT leaves only the helper it stands in. The wrapper ends the test as well, so
  // nothing runs on a half-started program.
  ASSERT_NO_FATAL_FAILURE(start_program(older_build::variants()));

  // ---- the older day ----
  ASSERT_NO_FATAL_FAILURE(set_up_the_variety());

  // A ticket in two passes: the older proposal, the impurity box at 0.
  const std::string first = weigh_purchase("0");
  EXPECT_EQ(first, "1");
  const std::string ticket_columns =
      "SELECT 检质证号, 皮重, 掺杂扣量, 净重, 扣量, 扣款, 扣后净重, 结算单价, 标准单价, 金额, 余额, 皮检完成, 修改标志 "
      "FROM 收购数据表 ORDER BY rowid";
  // 10000 net; 水分扣量 100; 2.3 × 9900 − 5.
  EXPECT_EQ(query(ticket_columns),
            (Rows{{"1", "5000", "0", "10000", "100", "5", "9900", "2.3", "2.3", "22765", "22765", "真", "假"}}));
  EXPECT_EQ(query("SELECT 参数名, 参数值, 输入 FROM 收购数据扩展表 WHERE 检质证号 = '1' ORDER BY rowid"),
            (Rows{{"等级", "2", "真"}, {"水分", "15", "真"}, {"水分扣量", "100", "假"}, {"卸车费", "5", "假"}}));
  {
    const std::vector<std::string> ticket = lines_of(path("票据.pdf"));
    // On the older file the label 粮食价款 prints with no figure after it; the last ticket of this
    // test prints 22701.69 in that place.
    EXPECT_TRUE(has_line(ticket, "粮食价款 扣款 5.00 金额 22765.00")) << all_of(ticket);
    EXPECT_TRUE(has_line(ticket, "扣量明细 水分扣量:100;")) << all_of(ticket);
  }

  // Modified: the impurity 20, recalculated and saved, printed again.
  {
    tickets::TicketModifyWindow w(station);
    show(w);
    type_text(w.编辑框1, "1");
    press(w.编辑框1, Qt::Key_Return);
    // Makes sure that Return loaded the ticket before its impurity is changed.
    ASSERT_EQ(w.loaded_number(), "1");
    retype(w.编辑框_掺杂, "20");
    dialogs.expect_window<tickets::TicketPrintWindow>([&](tickets::TicketPrintWindow& p) { click(p.按钮_打印票据); });
    click(w.按钮_保存);
  }
  // 9980 net; 水分扣量 99.8; 2.3 × 9880.2 − 5.
  EXPECT_EQ(query(ticket_columns),
            (Rows{{"1", "5000", "20", "9980", "99.8", "5", "9880.2", "2.3", "2.3", "22719.46", "22719.46", "真",
                   "真"}}));
  // The main table still holds a single row for the ticket, now flagged as modified. The parameter
  // rows from before the change stay in the extension table under the number with an asterisk,
  // four of them.
  EXPECT_EQ(query("SELECT count(*) FROM 收购数据扩展表 WHERE 检质证号 = '*1'"), (Rows{{"4"}})) << "the old rows kept";
  {
    const std::vector<std::string> ticket = lines_of(path("票据.pdf"));
    EXPECT_TRUE(has_line(ticket, "粮食价款 扣款 5.00 金额 22719.46")) << all_of(ticket);
    EXPECT_TRUE(has_line(ticket, "票据被修改!")) << all_of(ticket);
  }

  // The purchase reports: the older template, without 卸车费 and 粮食价款.
  {
    const auto [daily, summary] = purchase_reports();
    const std::string titles = "品名 等级 水分 票数 掺杂扣量 净重 水分扣量 扣后净重 金额";
    // With one ticket in the file, the daily and the summary report print the same row.
    const std::string row = "玉米 2 15 1 20 9980 99.8 9880.2 22719.46";
    EXPECT_TRUE(has_line(daily, titles)) << all_of(daily);
    EXPECT_TRUE(has_line(daily, row)) << all_of(daily);
    EXPECT_TRUE(has_line(summary, "Quillane汇总报表")) << all_of(summary);
    EXPECT_TRUE(has_line(summary, titles)) << all_of(summary);
    EXPECT_TRUE(has_line(summary, row)) << all_of(summary);
  }

  // An outbound ticket in two passes, printed.
  {
    // The order is the reverse of a purchase: the empty truck first, then the loaded one. The
    // queue is declared before the window, so it outlives the function that refers to it.
    std::deque<std::string> outbound_weights = {"15000", "35000"};
    outbound::OutboundTicketWindow w(station, [&](tickets::WeighingMode, QWidget&, const std::function<void()>&) {
      EXPECT_FALSE(outbound_weights.empty());
      if (outbound_weights.empty()) return std::string();
      std::string weight = outbound_weights.front();
      outbound_weights.pop_front();
      return weight;
    });
    show(w);
    EXPECT_TRUE(w.按钮打开品名->isVisible()) << "the older build's buttons at open";
    type_text(w.编辑框车号, "辽A1");
    press(w.编辑框车号, Qt::Key_Return);
    // A plate with no open ticket begins with the tare. The same plate entered again below finds
    // the ticket at state 1 and goes to the gross pass, where 35000 − 15000 gives 20000.
    ASSERT_EQ(w.outbound_weighing_stage, outbound::OutboundTicketWindow::kTare);
    EXPECT_EQ(w.编辑框皮重->text_utf8(), "15000");
    w.编辑框收货单位->set_text("东风米业");
    w.编辑框收货地点->set_text("松江路1号");
    w.编辑框品名->set_text("玉米");
    w.编辑框单价->set_text("2.1");
    dialogs.expect_message("保存成功!");
    click(w.超级按钮保存);
    EXPECT_EQ(query("SELECT 车号, 品名, 皮重, 检斤状态 FROM 检斤出库单"), (Rows{{"辽A1", "玉米", "15000", "1"}}));

    type_text(w.编辑框车号, "辽A1");
    press(w.编辑框车号, Qt::Key_Return);
    ASSERT_EQ(w.outbound_weighing_stage, outbound::OutboundTicketWindow::kGross);
    EXPECT_EQ(w.编辑框数量->text_utf8(), "20000");
    dialogs.expect_window<outbound::OutboundTicketPrintWindow>(
        [&](outbound::OutboundTicketPrintWindow& p) { click(p.按钮_打印票据); });
    click(w.超级按钮保存);
    // Both weights were taken, one for each pass.
    EXPECT_TRUE(outbound_weights.empty());
  }
  const Rows outbound_ticket = query("SELECT 单号, 车号, 收货单位, 收货地址, 品名, 毛重, 皮重, 净重, 单价, 金额, 检斤状态 "
                                     "FROM 检斤出库单");
  ASSERT_EQ(outbound_ticket.size(), 1u);
  // The number is made by the program, so it is read back from the file and used in the checks of
  // the two printouts.
  const std::string outbound_number = outbound_ticket[0][0];
  EXPECT_EQ(outbound_ticket[0], (std::vector<std::string>{outbound_number, "辽A1", "东风米业", "松江路1号", "玉米",
                                                          "35000", "15000", "20000", "2.1", "42000", "2"}));
  {
    const std::vector<std::string> printed = lines_of(path("出库单.pdf"));
    EXPECT_NE(all_of(printed).find(outbound_number), std::string::npos) << all_of(printed);
    EXPECT_NE(all_of(printed).find("42000.00"), std::string::npos) << all_of(printed);
  }

  // The outbound report, grouped by 品名, printed.
  {
    outbound::OutboundReportWindow w(station);
    show(w);
    // station's window has no grouping controls, so they are looked up by object name.
    click(find<ui::CheckBox>(&w, "选择框分组"));
    ASSERT_GE(select_item(find<ui::ComboBox>(&w, "组合框分组"), "品名"), 0);
    click(w.按钮生成报表);
    ASSERT_EQ(w.report().query_error(), "");
    ASSERT_TRUE(w.report().print(false));
    const std::vector<std::string> printed = lines_of(path("出库统计.pdf"));
    EXPECT_TRUE(has_line(printed, std::string(kUnitName) + "当日出库统计表")) << all_of(printed);
    EXPECT_TRUE(has_line(printed, "品名：玉米")) << all_of(printed);
    EXPECT_TRUE(has_line(printed, outbound_number + " 2024-03-05 辽A1 东风米业 玉米 20000 2.1000 42000.00"))
        << all_of(printed);
    // With a single ticket the group's subtotal and the grand total are equal.
    EXPECT_TRUE(has_line(printed, "小计 共1车 20000 42000.00")) << all_of(printed);
    EXPECT_TRUE(has_line(printed, "合计 共1车 20000 42000.00")) << all_of(printed);
  }
  EXPECT_FALSE(has_column("收购数据表", "粮食价款")) << "the older day left the schema alone";

  // ---- the upgrade, through the tool's window ----
  // The older station's program ends: its file closed, its folder free
  // (the lock the system drops with the process).
  main_.reset();
  // The file and the folder lock are given up before the upgrade window opens, since it works on
  // the same file from within this process.
  station.database.close();
  station.folder_lock.release();
  {
    upgrade_tool::UpgradeWindow upgrade(folder);
    show(upgrade);
    EXPECT_EQ(upgrade.编辑框1->text_utf8(), path("sgdat.dat"));
    click(upgrade.按钮2);
    // The whole log is compared, so a further altered table or a changed order of the two steps
    // would fail.
    EXPECT_EQ(upgrade.log(), "开始升级数据库表...\r\n修改品种表完成\r\n修改收购数据表完成\r\n");
  }
  EXPECT_TRUE(has_column("品种表", "场地扣量"));
  EXPECT_TRUE(has_column("收购数据表", "粮食价款"));

  // ---- station on the folder: its own templates installed, settings kept ----
  for (const char* sub : {"表格", "票据"})
    for (const fs::directory_entry& file : fs::directory_iterator(fs::path(STATION_DIR) / sub))
      if (file.path().extension() == ".grf")
        fs::copy_file(file.path(), fs::path(folder) / sub / file.path().filename(),
                      fs::copy_options::overwrite_existing);
  // Later on the same day, so the daily report still takes in the morning's ticket and the next
  // number proposed is 2.
  clock_.set(QDateTime(QDate(2024, 3, 5), QTime(15, 0)));
  ASSERT_NO_FATAL_FAILURE(start_program(shell::Variants()));

  // The ticket query lists the older ticket, 粮食价款 empty.
  {
    payments::TicketQueryWindow w(station);
    show(w);
    click(w.按钮_所有票据);
    EXPECT_EQ(payments::query_group(station).ticket_query_report.query_error(), "");
    ASSERT_EQ(w.查询显示器1->row_count(), 1);
    // The column is hidden until the clerk shows it.
    dialogs.expect_window("ShowColumnVisibleDlg", [&](QDialog& dialog) {
      auto* list = dialog.findChild<QListWidget*>("列表_列");
      ASSERT_NE(list, nullptr);
      const QList<QListWidgetItem*> found = list->findItems("粮食价款", Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      found.front()->setCheckState(Qt::Checked);
      dialog.findChild<QPushButton*>("按钮_确定")->click();
    });
    click(w.按钮_列设置);
    ASSERT_EQ(w.查询显示器1->row_count(), 1);
    const std::vector<std::string> titles = w.查询显示器1->visible_titles();
    // The position is found by title, since showing a column shifts the others. The index fits
    // only while row_texts lists the same visible columns as visible_titles.
    const auto column = std::find(titles.begin(), titles.end(), "粮食价款");
    ASSERT_NE(column, titles.end()) << "station shows 粮食价款: " << testing::PrintToString(titles);
    const std::vector<std::string> row = w.查询显示器1->row_texts(0);
    EXPECT_EQ(row.at(static_cast<std::size_t>(column - titles.begin())), "");
    EXPECT_EQ(row.at(0), "1");
  }
  // The upgrade adds the column but computes nothing for existing tickets, so the older one keeps
  // an empty 粮食价款.
  EXPECT_EQ(query("SELECT 检质证号, 金额, 粮食价款 FROM 收购数据表"), (Rows{{"1", "22719.46", ""}}));

  // Both purchase reports run, with station's columns.
  {
    const auto [daily, summary] = purchase_reports();
    const std::string titles = "品名 等级 水分 票数 掺杂扣量 净重 水分扣量 扣后净重 卸车费 金额 粮食价款";
    EXPECT_TRUE(has_line(daily, titles)) << all_of(daily);
    // The row ends at the amount, one value short of the titles, because 粮食价款 is empty for this
    // ticket.
    EXPECT_TRUE(has_line(daily, "玉米 2 15 1 20 9980 99.8 9880.2 5.00 22719.46")) << all_of(daily);
    EXPECT_TRUE(has_line(summary, titles)) << all_of(summary);
  }

  // The variety page saves a yard rate of 3 per thousand.
  {
    shell::SystemSettingsWindow window(station, formulas::price_settings_pages());
    show(window);
    window.高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kVarietiesPage);
    settle();
    auto* page = dynamic_cast<formulas::VarietyPage*>(window.page(shell::SystemSettingsWindow::kVarietiesPage));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->编辑框_场地扣量比, nullptr);
    click_row(page->超级列表框_品种, 0);
    retype(page->编辑框_场地扣量比, "3");
    // With an existing row selected, the save changes that variety and says 已修改; the new variety
    // earlier got 已保存.
    dialogs.expect_message("品种数据已修改").title("");
    click(page->按钮_品种_保存);
  }
  EXPECT_EQ(query("SELECT 品名, 等级单价, 场地扣量 FROM 品种表"), (Rows{{"玉米", "2.4;2.3;;;;;;;;", "3"}}));

  // A new ticket: station's proposal, the yard rate's impurity (3 × 10000 /
  // 1000), and its tare save stores 粮食价款 (2.3 × 9870.3).
  const std::string second = weigh_purchase("30");
  EXPECT_EQ(second, "2") << "station's proposal after today's 1";
  // The second ticket: 10000 − 30 = 9970 net, 99.7 deducted, 9870.3 left; × 2.3 = 22701.69 grain
  // payment, less 5 = 22696.69. The first row is unchanged by the new rate.
  EXPECT_EQ(query("SELECT 检质证号, 掺杂扣量, 净重, 扣量, 扣后净重, 金额, 粮食价款 FROM 收购数据表 ORDER BY rowid"),
            (Rows{{"1", "20", "9980", "99.8", "9880.2", "22719.46", ""},
                  {"2", "30", "9970", "99.7", "9870.3", "22696.69", "22701.69"}}));
  {
    const std::vector<std::string> ticket = lines_of(path("票据.pdf"));
    EXPECT_TRUE(has_line(ticket, "粮食价款 22701.69 扣款 5.00 金额 22696.69")) << all_of(ticket);
  }
}

}  // namespace
