// The purchase ticket window's two saves end to end: validation, the gross
// save with its seller, the price box's computation, the tare save with its
// print, and a failure at each step leaving the data file as it was.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <sqlite3.h>

#include <filesystem>
#include <set>

#include "platform/report/tests/support.h"
#include "platform/text/text.h"
#include "testing/test_data_file.h"
#include "tickets/tests/purchase_fixture.h"
#include "tickets/ticket_saving.h"
#include "tickets/windows/ticket_group.h"
#include "tickets/windows/ticket_print_window.h"

namespace purchase_test {
namespace {

namespace fs = std::filesystem;
using ticket_windows_test::failing_trigger;
using tickets::TicketPrintWindow;

// Drives the purchase window's two saves through its real boxes and buttons, then reads the data
// file back with SQL. gross_pass() fills in a new ticket up to 保存. tare_pass() recalls a pending
// ticket, and compute() must follow it, because a tare save is refused without a finished
// computation. The weights come from the fixture's queue, and the messages and print window are
// scripted before the step that opens them. The tests cover successful saves, refusals that keep
// the ticket on screen, and failed steps after which the data file must hold no partial write and
// the window is reset.
class SavingTest : public PurchaseWindowTest {
 protected:
  void SetUp() override {
    PurchaseWindowTest::SetUp();
    // The formulas below refer to variety 01 and to parameters 11, 12 and 13, which seed()
    // creates, so it has to run first.
    seed();
    install_ticket_template(STATION_TICKET_TEMPLATES);
    // 玉米's formulas: a price, a weight and a money deduction and the amount.
    formula("12", t::FormulaType::price, "[杂质]*0.01", "4");
    // Moisture above 14 costs one percent of the net weight per point, rounded to one decimal:
    // with 水分 15 and 9970 net, (15-14)*0.01*9970 = 99.7.
    formula("11", t::FormulaType::weight, "([水分]-14)*0.01*[净重]", "1", "水分", "14", "30");
    formula("13", t::FormulaType::money, "5", "2");
    ASSERT_EQ(t::save_amount_formula(station.database, "01", "[结算单价]*[扣后净重]-[扣款]", "2"),
              t::AmountSaveResult::inserted);
  }

  // A formula row of 玉米.
  void formula(const std::string& parameter, t::FormulaType type, const std::string& text,
               const std::string& decimals, const std::string& constraint = "", const std::string& minimum = "0",
               const std::string& maximum = "0") {
    // The qualified name is needed because this method hides the base class's formula(), which
    // also takes the variety as its first argument.
    TicketWindowTest::formula("01", parameter, type, text, decimals, constraint, minimum, maximum);
  }

  // A new 玉米 ticket J2 with its seller and slots filled and the gross
  // weight 15000 taken; the focus on 保存.
  void gross_pass(PurchaseTicketWindow& w, const std::string& moisture = "15") {
    // The queue has to be filled before 毛重 gets the focus, since focusing that box is what takes
    // the weight. An empty queue yields no weight.
    weights = {"15000"};
    start_new(w, "J2", "玉米");
    w.编辑框_姓名->set_text("李四");
    w.编辑框_身份证号->set_text("2302");
    w.编辑框_住址->set_text("红旗村");
    w.编辑框_电话->set_text("138");
    w.编辑框_车种->set_text("货车");
    w.编辑框_车牌号->set_text("黑B2");
    w.编辑框_卡号->set_text("6223");
    // Slots follow the parameter numbers, so box 1 is 等级 and box 2 is 水分. The third slot, 杂质, is
    // left alone and keeps its assigned default of 0.5, which the gross save test reads back.
    w.编辑框_参数1->set_text("2");
    w.编辑框_参数2->set_text(moisture);
    w.编辑框_毛重->setFocus();
    settle();
    ASSERT_EQ(focus(), w.按钮_保存);
  }

  // The pending 玉米 ticket J1 (15000; 等级 2, 水分 15, 杂质 2) recalled, its
  // tare 5000 taken and the impurity proposed (3 per thousand: 30).
  void tare_pass(PurchaseTicketWindow& w) {
    // The window is already open in the tests that call this, so the ticket is found when its
    // number is entered, not when the window is built.
    add_pending("J1", "玉米", {{"等级", 2}, {"水分", 15}, {"杂质", 2}});
    weights = {"5000"};
    enter_number(w, "J1");
    w.编辑框_皮重->setFocus();
    settle();
    ASSERT_EQ(focus(), w.编辑框_掺杂);
    // The proposal is the yard rate applied to gross less tare: (15000-5000)*3/1000 = 30.
    ASSERT_EQ(w.编辑框_掺杂->text_utf8(), "30");
  }

  // Enter through the impurity and the price box: the price is proposed,
  // then the ticket computed; the focus lands on 保存.
  void compute(PurchaseTicketWindow& w) {
    // Each Enter leaves a box and so triggers its step. Leaving the impurity proposes the price,
    // and leaving the price box works out the amount.
    press(w.编辑框_掺杂, Qt::Key_Return);
    ASSERT_EQ(focus(), w.编辑框_单价);
    press(w.编辑框_单价, Qt::Key_Return);
    ASSERT_EQ(focus(), w.按钮_保存);
  }

  void expect_print() {
    // The print window opens inside the click on 保存, so this expectation must be registered before
    // that click.
    dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& p) { click(p.按钮_打印票据); });
  }

  void expect_idle(PurchaseTicketWindow& w) {
    EXPECT_EQ(enabled_boxes(w), (std::vector<std::string>{"编辑框_检质证号"}));
    EXPECT_EQ(w.编辑框_检质证号->text_utf8(), "");
    EXPECT_FALSE(w.编辑框_检质证号->isReadOnly());
    EXPECT_TRUE(w.按钮1->isEnabled());
    // A seller id left over here would make the next ticket's save overwrite the previous seller
    // instead of inserting a new one.
    EXPECT_EQ(w.current_seller_id, 0);
  }
};

// ---- the gross save -----------------------------------------------------------------

TEST_F(SavingTest, TheGrossSaveInsertsTheTicketItsSlotsAndTheSeller) {
  // The fixed clock makes 日期 predictable. The stored text has no leading zeros in month, day or
  // hour: 2024年3月5日 8:30:05.
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 5)));
  auto w = open_window();
  gross_pass(*w);
  dialogs.expect_message("保存成功!").title("提示").icon(ui::Icon::None);
  press(w->按钮_保存, Qt::Key_Return);
  EXPECT_EQ(query("SELECT 检质证号, 日期, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, 毛重, 毛检完成, 检斤员, "
                  "手工标志, 皮检完成 FROM 收购数据表"),
            (Rows{{"J2", "2024年3月5日 8:30:05", "玉米", "红旗村", "6223", "138", "李四", "2302", "货车", "黑B2",
                   "15000", "真", "张三", "假", "假"}}));
  EXPECT_EQ(query("SELECT 参数名, 参数值, 输入 FROM 收购数据扩展表 WHERE 检质证号 = 'J2' ORDER BY rowid"),
            (Rows{{"等级", "2", "真"}, {"水分", "15", "真"}, {"杂质", "0.5", "真"}}));
  EXPECT_EQ(query("SELECT 姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号 FROM 售粮人"),
            (Rows{{"李四", "2302", "红旗村", "138", "货车", "黑B2", "6223"}}));
  expect_idle(*w);
  EXPECT_EQ(focus(), w->编辑框_检质证号);
}

TEST_F(SavingTest, AClickSavesAsEnterDoesAndAManualWeightMarksTheTicket) {
  auto w = open_window();
  // The mode is switched before the weight is taken. It outlives the reset after the save, while
  // 按钮1 is enabled again.
  w->toggle_weighing_mode();
  gross_pass(*w);
  w->按钮1->setEnabled(false);  // as the manual dialog leaves it
  dialogs.expect_message("保存成功!").title("提示");
  click(w->按钮_保存);
  EXPECT_EQ(query("SELECT 手工标志 FROM 收购数据表"), (Rows{{"真"}}));
  EXPECT_TRUE(w->按钮1->isEnabled());
  EXPECT_TRUE(w->ticket_manual_mode);
}

TEST_F(SavingTest, AValidationFailureSavesNothingAndPutsTheFocusOnTheSlot) {
  // The window is given a moisture of 30.1, just above the maximum. The later 30 equals the
  // maximum and is saved, so the upper bound is inclusive.
  execute("UPDATE 品种参数表 SET 值检验 = TRUE, 最小值 = 10, 最大值 = 30, 长度 = 4 WHERE 参数编号 = '2'");
  auto w = open_window();
  gross_pass(*w, "30.1");
  dialogs.expect_message("水分 没有通过检验,请核对有效性,或更改此品种参数的校验规则.").title("").icon(ui::Icon::None);
  press(w->按钮_保存, Qt::Key_Return);
  EXPECT_EQ(query("SELECT count(*) FROM 收购数据表"), (Rows{{"0"}}));
  // Unlike a failed save step, a validation failure does not reset the window: the entries stay
  // and the focus goes to the offending slot, so the clerk can correct it and save again.
  EXPECT_EQ(focus(), w->编辑框_参数2);
  // The window keeps the ticket.
  EXPECT_EQ(w->编辑框_检质证号->text_utf8(), "J2");
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "李四");
  EXPECT_EQ(w->编辑框_毛重->text_utf8(), "15000");
  EXPECT_TRUE(w->按钮_保存->isEnabled());
  // Corrected, it saves.
  w->编辑框_参数2->set_text("30");
  dialogs.expect_message("保存成功!").title("提示");
  click(w->按钮_保存);
  EXPECT_EQ(query("SELECT count(*) FROM 收购数据表"), (Rows{{"1"}}));
}

struct BadSlotCase {
  const char* name;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadSlotCase& c, std::ostream* os) { *os << c.name; }

class BadSlot : public SavingTest, public ::testing::WithParamInterface<BadSlotCase> {};

TEST_P(BadSlot, FailsItsSlotsStepAndWritesNothing) {
  auto w = open_window();
  gross_pass(*w, GetParam().text);
  dialogs.expect_message("数据保存失败3!").title("错误提示").icon(ui::Icon::None);
  press(w->按钮_保存, Qt::Key_Return);
  // The bad text sits in the second slot, so neither the ticket row nor the valid 等级 row before it
  // may remain.
  EXPECT_EQ(query("SELECT count(*) FROM 收购数据表"), (Rows{{"0"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 收购数据扩展表 WHERE 检质证号 = 'J2'"), (Rows{{"0"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 售粮人"), (Rows{{"0"}}));
  expect_idle(*w);
}

// The whole text has to be a number. A parser that stopped at the first bad character would read
// 15abc as 15 and save it.
INSTANTIATE_TEST_SUITE_P(Texts, BadSlot,
                         ::testing::Values(BadSlotCase{"Empty", ""}, BadSlotCase{"NotANumber", "十五"},
                                           BadSlotCase{"NumberPrefix", "15abc"}));

TEST_F(SavingTest, AGrossWeightThatIsNotANumberFailsTheTicketStep) {
  auto w = open_window();
  gross_pass(*w);
  w->编辑框_毛重->set_text("15 000");  // typed so in the manual dialog
  dialogs.expect_message("数据保存失败1!").title("错误提示");
  click(w->按钮_保存);
  EXPECT_EQ(query("SELECT count(*) FROM 收购数据表"), (Rows{{"0"}}));
}

TEST_F(SavingTest, AFoundSellerIsUpdatedKeepingWhatItsDisabledEmptyBoxesDidNotShow) {
  execute("INSERT INTO 售粮人 (姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号) VALUES "
          "('王五', '2301', '东风乡', '139', '四轮车', '黑A1', '6222')");
  // The database assigns the id, so it is read back. The row just inserted has the highest one.
  const long long id = std::stoll(query("SELECT max(id) FROM 售粮人")[0][0]);
  auto w = open_window();
  weights = {"12000"};
  // 大豆 switches on only 姓名 and 车牌号.
  start_new(*w, "J3", "大豆");
  w->编辑框_姓名->set_text("王五");
  w->编辑框_车牌号->set_text("黑A9");
  // This id decides between updating and inserting: non-zero updates that seller, zero adds a new
  // one.
  w->current_seller_id = id;  // as the seller lookup leaves it
  w->编辑框_毛重->setFocus();
  settle();
  dialogs.expect_message("保存成功!").title("提示");
  click(w->按钮_保存);
  // Only 车号 changes, from 黑A1 to 黑A9. The address, phone and other columns belong to boxes that 大豆
  // leaves disabled and empty, and those blanks must not overwrite stored data.
  EXPECT_EQ(query("SELECT 姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号 FROM 售粮人"),
            (Rows{{"王五", "2301", "东风乡", "139", "四轮车", "黑A9", "6222"}}));
  EXPECT_EQ(w->current_seller_id, 0);

  // Without a found seller, a seller is inserted with every box as it is.
  weights = {"12000"};
  start_new(*w, "J4", "大豆");
  w->编辑框_姓名->set_text("王五");
  w->编辑框_毛重->setFocus();
  settle();
  dialogs.expect_message("保存成功!").title("提示");
  click(w->按钮_保存);
  // The same name does not merge sellers: without an id a second 王五 is added, with blanks for the
  // boxes left empty.
  EXPECT_EQ(query("SELECT 姓名, 身份证号, 住址, 车号 FROM 售粮人 ORDER BY id"),
            (Rows{{"王五", "2301", "东风乡", "黑A9"}, {"王五", "", "", ""}}));
}

TEST_F(SavingTest, ASellerThatCannotBeWrittenLeavesTheTicketSaved) {
  // The trigger makes the seller insert fail while the ticket's own statements succeed. The ticket
  // and its three slot rows must survive, so the seller cannot share their transaction.
  raw("CREATE TRIGGER refuse_seller BEFORE INSERT ON 售粮人 BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto w = open_window();
  gross_pass(*w);
  w->current_seller_id = 0;
  dialogs.expect_message("保存售粮人信息失败").title("错误提示").icon(ui::Icon::None);
  click(w->按钮_保存);
  EXPECT_EQ(query("SELECT count(*) FROM 收购数据表"), (Rows{{"1"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 收购数据扩展表 WHERE 检质证号 = 'J2'"), (Rows{{"3"}}));
  expect_idle(*w);
}

// ---- the price box and the tare save ----------------------------------------------------

TEST_F(SavingTest, TheTareSaveCompletesTheTicketAndPrintsIt) {
  auto w = open_window();
  tare_pass(*w);
  press(w->编辑框_掺杂, Qt::Key_Return);
  ASSERT_EQ(focus(), w->编辑框_单价);
  // Grade 2 costs 2.3, and 杂质扣价 is 2*0.01 = 0.02, which gives 2.28. The four decimals come from
  // that price formula.
  EXPECT_EQ(w->编辑框_单价->text_utf8(), "2.2800") << "grade 2's price less 杂质扣价";
  EXPECT_EQ(w->编辑框_单价->selectedText(), "2.2800");
  EXPECT_TRUE(w->编辑框_单价->isReadOnly());
  EXPECT_EQ(w->编辑框_金额->text_utf8(), "") << "the amount waits for the box to be left";
  press(w->编辑框_单价, Qt::Key_Return);
  ASSERT_EQ(focus(), w->按钮_保存);
  EXPECT_TRUE(w->按钮_保存->isEnabled());
  // 9970 net; 水分扣量 99.7; 2.28 × 9870.3 − 5.
  EXPECT_EQ(w->编辑框_金额->text_utf8(), "22499.28");
  // The label lists weight, price and money deductions in that order, each with its formula's
  // decimals. The stored rows further down run price, weight, money instead.
  EXPECT_EQ(w->标签_其它->text(), "  水分扣量:99.7;  杂质扣价:0.0200;  卸车费:5.00;");

  expect_print();
  press(w->按钮_保存, Qt::Key_Return);
  // 粮食价款 is the value before money deductions: 2.28*9870.3 = 22504.28. Taking off the 5 of 卸车费
  // gives 金额, and 余额 starts out equal to it.
  EXPECT_EQ(query("SELECT 皮重, 掺杂扣量, 净重, 扣量, 扣价, 扣款, 扣后净重, 结算单价, 标准单价, 粮食价款, 金额, 余额, "
                  "皮检完成, 手工标志, 车牌号, 卡号 FROM 收购数据表 WHERE 检质证号 = 'J1'"),
            (Rows{{"5000", "30", "9970", "99.7", "0.02", "5", "9870.3", "2.28", "2.3", "22504.28", "22499.28",
                   "22499.28", "真", "假", "黑A1", "6222"}}));
  EXPECT_EQ(query("SELECT 参数名, 参数值, 输入 FROM 收购数据扩展表 WHERE 检质证号 = 'J1' ORDER BY rowid"),
            (Rows{{"等级", "2", "真"},
                  {"水分", "15", "真"},
                  {"杂质", "2", "真"},
                  {"杂质扣价", "0.02", "假"},
                  {"水分扣量", "99.7", "假"},
                  {"卸车费", "5", "假"}}));
  const std::vector<std::string> lines = printed_lines();
  auto line = [&](const std::string& label) { return line_starting(lines, label); };
  EXPECT_EQ(line("扣量明细"), "扣量明细 水分扣量:99.7;");
  EXPECT_EQ(line("扣价明细"), "扣价明细 杂质扣价:0.0200;");
  EXPECT_EQ(line("扣款明细"), "扣款明细 卸车费:5.00;");
  EXPECT_EQ(line("粮食价款"), "粮食价款 22504.28 扣款 5.00 金额 22499.28");
  expect_idle(*w);
  EXPECT_EQ(w->标签_其它->text(), "  双击自动获取编号");
}

TEST_F(SavingTest, ATypedPriceTicketStoresNoPriceStep) {
  // The ticket is marked manual at its gross pass. The tare here is weighed in the normal mode,
  // and the final query shows that the mark is kept.
  add_pending("J5", "大豆", {{"水分", 13}}, true);
  // The shared seed() gives 大豆 no amount formula, so the test adds one.
  ASSERT_EQ(t::save_amount_formula(station.database, "02", "[结算单价]*[净重]", "2"), t::AmountSaveResult::inserted);
  weights = {"5000"};
  auto w = open_window();
  enter_number(*w, "J5");
  w->编辑框_皮重->setFocus();
  settle();
  press(w->编辑框_掺杂, Qt::Key_Return);
  EXPECT_EQ(w->编辑框_单价->text_utf8(), "0.00");
  EXPECT_FALSE(w->编辑框_单价->isReadOnly());
  w->编辑框_单价->selectAll();
  type_text(w->编辑框_单价, "3.15");
  press(w->编辑框_单价, Qt::Key_Return);
  // 大豆 has a yard rate of 0, so nothing comes off the net weight: 3.15*(15000-5000) = 31500.
  EXPECT_EQ(w->编辑框_金额->text_utf8(), "31500.00");
  expect_print();
  click(w->按钮_保存);
  EXPECT_EQ(query("SELECT 标准单价, 扣价, 结算单价, 粮食价款, 金额, 手工标志 FROM 收购数据表 WHERE 检质证号 = 'J5'"),
            (Rows{{"0", "0", "3.15", "31500", "31500", "真"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 收购数据扩展表 WHERE 检质证号 = 'J5' AND 输入 = FALSE"), (Rows{{"0"}}));
}

TEST_F(SavingTest, AnIncompleteComputationIsRefusedAndTheTicketStays) {
  formula("14", t::FormulaType::weight, "[水分扣量]/0", "1");
  // The broken formula reads 水分扣量, so it is given order 2. This class's formula() has no argument
  // for the order, hence the UPDATE.
  execute("UPDATE 参数计算表 SET 计算顺序 = 2 WHERE 公式 = '[水分扣量]/0'");
  auto w = open_window();
  tare_pass(*w);
  dialogs.expect_message("公式计算错误：除数不能为零").title("").icon(ui::Icon::None);
  compute(*w);
  // Shown all the same: the money deductions and the amount.
  EXPECT_EQ(w->编辑框_金额->text_utf8(), "22499.28");
  // The snapshot is taken after the pending ticket exists and the computation has run, so any
  // difference can only come from the refused save.
  const Rows before = tables();
  dialogs.expect_message("计算未完成，不能保存").title("错误提示").icon(ui::Icon::None);
  press(w->按钮_保存, Qt::Key_Return);
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(w->编辑框_检质证号->text_utf8(), "J1") << "no reset";
  EXPECT_EQ(w->编辑框_皮重->text_utf8(), "5000");
  EXPECT_FALSE(fs::exists(pdf()));
}

TEST_F(SavingTest, ChangedInputsAfterTheComputationAreRefused) {
  auto w = open_window();
  tare_pass(*w);
  compute(*w);
  // Setting the text directly runs no new computation, so the amount on screen still belongs to a
  // tare of 5000. The save has to notice the mismatch and refuse.
  w->编辑框_皮重->set_text("4000");  // as a mouse could leave it
  dialogs.expect_message("计算未完成，不能保存").title("错误提示");
  click(w->按钮_保存);
  EXPECT_EQ(query("SELECT 皮检完成 FROM 收购数据表 WHERE 检质证号 = 'J1'"), (Rows{{"假"}}));
}

TEST_F(SavingTest, ATicketDeletedWhilePendingIsNotCompleted) {
  auto w = open_window();
  tare_pass(*w);
  compute(*w);
  // Deleted in the modification window meanwhile.
  execute("DELETE FROM 收购数据表 WHERE 检质证号 = 'J1'");
  const Rows before = tables();
  // An UPDATE that matches no row is not an SQL error, so the save must treat zero changed rows as
  // a failure. Otherwise it would go on to write computed rows for a ticket that is gone.
  dialogs.expect_message("数据保存失败-1").title("错误提示").icon(ui::Icon::None);
  click(w->按钮_保存);
  EXPECT_EQ(tables(), before) << "no computed row under the number";
  EXPECT_FALSE(fs::exists(pdf())) << "nothing printed";
  expect_idle(*w);
}

TEST_F(SavingTest, SaveLosingTheFocusInTheTarePassIsDisabledAgain) {
  auto w = open_window();
  tare_pass(*w);
  compute(*w);
  // Checked first so that the later disabled state is known to come from the focus leaving, not
  // from a button that was never enabled.
  ASSERT_TRUE(w->按钮_保存->isEnabled());
  w->编辑框_车牌号->setFocus();
  settle();
  EXPECT_FALSE(w->按钮_保存->isEnabled());
}

// A message box that takes the activation as a real one does, then answers
// from the script.
class ActivatingDialogs : public ui::ScriptedDialogs {
 public:
  int activations = 0;

 protected:
  int do_message_box(const std::string& text, const std::string& title, ui::Buttons buttons, ui::Icon icon,
                     QWidget* parent) override {
    // A guarded pointer, because the opener could be destroyed while the nested event loop below
    // runs. It then reads as null and the hand-back is skipped.
    QPointer<QWidget> opener = QApplication::activeWindow();
    QDialog box(parent ? parent->window() : opener.data());
    box.setModal(true);
    box.resize(200, 80);
    QTimer::singleShot(0, &box, [&box] { box.activateWindow(); });
    // The delay gives the activation time to arrive before it is counted. Accepting the box then
    // ends exec().
    QTimer::singleShot(150, &box, [&] {
      if (QApplication::activeWindow() == &box) ++activations;
      box.accept();
    });
    // The nested loop delivers the focus and activation events to the window underneath, as a real
    // modal box would. A purely scripted answer would not make the price box lose the focus.
    box.exec();
    // The activation goes back, as a window manager gives it.
    if (opener) {
      opener->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(opener, 1000));
    }
    // The scripted answer is given only after the opener is active again, so the caller resumes in
    // the state a real box leaves behind.
    return ui::ScriptedDialogs::do_message_box(text, title, buttons, icon, parent);
  }
};

TEST_F(SavingTest, AWarningFromThePriceBoxDoesNotRunTheComputation) {
  ActivatingDialogs activating;
  station.use_dialogs(activating);
  auto w = open_window();
  add_pending("J1", "玉米", {{"水分", 15}, {"杂质", 2}});  // no 等级
  weights = {"5000"};
  enter_number(*w, "J1");
  w->编辑框_皮重->setFocus();
  settle();
  activating.expect_message("没有找到等级参数，程序将使用一等单价计算，否则请检查品种设置！").icon(ui::Icon::Warning).title("");
  press(w->编辑框_掺杂, Qt::Key_Return);
  // Late focus events get time to arrive. Without the wait, the check for an empty amount could
  // pass before an unwanted computation had run.
  QTest::qWait(50);
  settle();
  EXPECT_EQ(activating.activations, 1) << "the box took the activation";
  // With no 等级 the first grade's 2.4 is used, less 0.02 for 杂质. The amount after Enter is then
  // 2.38*9870.3-5 = 23486.31.
  EXPECT_EQ(w->编辑框_单价->text_utf8(), "2.3800") << "grade 1's price";
  EXPECT_EQ(w->编辑框_金额->text_utf8(), "") << "compute_ticket did not run";
  EXPECT_EQ(focus(), w->编辑框_单价);
  press(w->编辑框_单价, Qt::Key_Return);
  EXPECT_EQ(w->编辑框_金额->text_utf8(), "23486.31");
  activating.verify();
  // The local dialogs object ends with this test while the station belongs to the fixture, so the
  // fixture's own dialogs are put back.
  station.use_dialogs(dialogs);
}

// ---- a failure at each step ------------------------------------------------------------------

enum class Pass { gross, tare };
using StepCase = ticket_windows_test::FailingStepCase<Pass>;
using ticket_windows_test::failing_trigger;

class FailingStep : public SavingTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FailingStep, LeavesTheFileAsItWas) {
  const StepCase& c = GetParam();
  auto w = open_window();
  if (c.kind == Pass::tare) {
    tare_pass(*w);
    compute(*w);
  } else {
    gross_pass(*w);
  }
  // Only the click runs with the failure in place. The pass before it has to succeed, or the test
  // would not reach the step it names.
  fail_one_step(c, [&] { click(w->按钮_保存); });
  expect_idle(*w);
  EXPECT_EQ(dialogs.messages().size(), 1u) << "after a failed commit no seller and no 保存成功!";
}

// Each case breaks the save at one point, by an SQL statement or at BEGIN or COMMIT, and the
// message tells which step failed. Later cases matter most for the rollback: when 卸车费 is refused,
// the completed ticket, its slots and the price and weight items must all be undone.
// TareSlotRowGone covers an update that finds no row, which has to fail just like a refused one.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingStep,
    ::testing::Values(
        StepCase{"GrossBegin", Pass::gross, "", "BEGIN", "启动事务失败", ""},
        StepCase{"GrossTicket", Pass::gross, failing_trigger("INSERT", "收购数据表"), "", "数据保存失败1!", "错误提示"},
        StepCase{"GrossSecondSlot", Pass::gross, failing_trigger("INSERT", "收购数据扩展表", "水分"),
                 "", "数据保存失败3!", "错误提示"},
        StepCase{"GrossCommit", Pass::gross, "", "COMMIT", "数据保存失败1!", "错误提示"},
        StepCase{"TareBegin", Pass::tare, "", "BEGIN", "启动事务失败", ""},
        StepCase{"TareTicket", Pass::tare, failing_trigger("UPDATE", "收购数据表"), "", "数据保存失败-1", "错误提示"},
        StepCase{"TareSlot", Pass::tare, failing_trigger("UPDATE", "收购数据扩展表", "杂质"),
                 "", "数据保存失败2!", "错误提示"},
        StepCase{"TareSlotRowGone", Pass::tare, "DELETE FROM 收购数据扩展表 WHERE 检质证号 = 'J1' AND 参数名 = '水分'",
                 "", "数据保存失败2!", "错误提示"},
        StepCase{"TarePriceItem", Pass::tare, failing_trigger("INSERT", "收购数据扩展表", "杂质扣价"),
                 "", "数据保存失败-2!", "错误提示"},
        StepCase{"TareWeightItem", Pass::tare, failing_trigger("INSERT", "收购数据扩展表", "水分扣量"),
                 "", "数据保存失败-3!", "错误提示"},
        StepCase{"TareMoneyItem", Pass::tare, failing_trigger("INSERT", "收购数据扩展表", "卸车费"),
                 "", "数据保存失败-4!", "错误提示"},
        StepCase{"TareCommit", Pass::tare, "", "COMMIT", "数据保存失败-1", "错误提示"}));

}  // namespace
}  // namespace purchase_test
