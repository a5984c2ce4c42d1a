// The page "付款" of PaymentsWindow: opening state and voucher numbers, the
// account drop list, the spreading of the paid amount in cents, the
// two-decimals rule, validation, the account password, the save with the
// rows it writes and its refusals and failures, and the voucher's lines.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <memory>

#include "payments/money.h"
#include "payments/tests/payment_fixture.h"
#include "payments/windows/payments_window.h"
#include "payments/windows/registration.h"
#include "platform/db/settings.h"
#include "platform/text/text.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"

namespace {

using payments::PaymentsWindow;
using payments_test::Rows;

// Sixteen digits, a length the account check accepts; the validation test below shows 15 bytes
// being refused.
constexpr const char* kPayerAccount = "6222000011112222";

// Each test gets a station from the base fixture and a clock fixed at 5 March 2024, 9:00, so the
// first free voucher number is 20240305001. Accounts are stored before open(), because the opening
// page reads the first one. A dialog is announced with expect_message or expect_input before the
// click that raises it.
class VoucherEntryTest : public payments_test::PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    // The clock is fixed before any window exists, since the opening page takes both its date and
    // its voucher number from it.
    clock = std::make_unique<text::ScopedTestClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  }
  void TearDown() override {
    // The window was built on the base's station, so it is destroyed before the base cleans up.
    window.reset();
    PaymentsTest::TearDown();
  }

  // The reference stays valid until the next open() or TearDown, as the window belongs to the
  // fixture.
  PaymentsWindow& open() {
    window = std::make_unique<PaymentsWindow>(station);
    show(*window);
    return *window;
  }

  // The ticket as the choice window hands it over.
  void add(const std::string& no, const std::string& balance) {
    // The balance goes in as whole cents, so "100.5" is handed over as 10050. This only fills the
    // grid: a test that saves must also store a ticket of the same number with add_ticket.
    window->add_ticket_to_voucher({no, "玉米", "王五", "230102198001011234", "黑A12345", "6222021234567890",
                                   payments::cents_or_zero(balance)});
  }

  // The box holds "0" on a new voucher, so it is cleared first or the typed text would join it.
  // Call this after the last add(), because a row added later gets no part of the amount.
  void pay(const std::string& typed) {
    window->编辑框实付->clear();
    type_text(window->编辑框实付, typed);
  }

  // The name, card and identity number are the ones add() puts on its tickets.
  void fill_payee() {
    window->编辑框收款人->set_text("王五");
    window->编辑框收款账号->set_text("6222021234567890");
    window->编辑框身份证号->set_text("230102198001011234");
    window->编辑框备注->set_text("三月");
  }

  // Two stored tickets of 100 and 50 on the voucher, the payee filled.
  void ready_voucher() {
    add_ticket("J1", 100);
    add_ticket("J2", 50);
    add_account(kPayerAccount, "赵会计");
    // Opened only after the account is stored, so the payer boxes are already filled when the
    // entry starts.
    open();
    add("J1", "100");
    add("J2", "50");
    fill_payee();
    // 120 against 150 payable: J1 takes 100 and is left with 0, J2 takes the remaining 20 and is
    // left with 30. The save tests rely on these figures.
    pay("120");
  }

  // The cells 实付金额, 余额 of each row, with the 余额 cell's colour.
  Rows spread() {
    // The colour is given as its number in text, "0" for black and "255" for red. Returning all
    // rows at once lets one comparison also catch a missing or an extra row.
    Rows rows;
    for (int r = 0; r < window->高级表格->rowCount(); ++r)
      rows.push_back({cell_text(window->高级表格, r, 8), cell_text(window->高级表格, r, 9),
                      std::to_string(cell_colour(window->高级表格, r, 9))});
    return rows;
  }

  std::string label(const QLabel* l) { return l->text().toStdString(); }

  // Held by pointer so that SetUp can start it; a test moves the time with set() while the window
  // stays open.
  std::unique_ptr<text::ScopedTestClock> clock;
  std::unique_ptr<PaymentsWindow> window;
};

// ---- opening and numbers ----------------------------------------------------------------

TEST_F(VoucherEntryTest, OpensOnANewVoucherPaidFromTheFirstAccount) {
  // The account stored first has the higher number, so a list sorted by number would put the other
  // one first and fail the test.
  add_account("6222000011113333", "钱出纳");
  add_account(kPayerAccount, "赵会计");
  PaymentsWindow& w = open();
  EXPECT_EQ(w.windowTitle().toStdString(), "付款记账");
  EXPECT_EQ(w.size(), QSize(PaymentsWindow::kWidth, PaymentsWindow::kHeight));
  ASSERT_EQ(w.高级选择夹1->count(), 4);
  EXPECT_EQ(w.高级选择夹1->tabText(1).toStdString(), "记录");
  EXPECT_EQ(w.高级选择夹1->currentIndex(), PaymentsWindow::kPayPage);
  EXPECT_EQ(label(w.标签单号), "20240305001");
  EXPECT_EQ(label(w.标签日期), "2024年3月5日");
  EXPECT_EQ(w.编辑框付款人->text_utf8(), "钱出纳") << "the first account in stored order";
  EXPECT_EQ(w.编辑框付款账号->text_utf8(), "6222000011113333");
  EXPECT_EQ(label(w.标签应付金额), "0");
  EXPECT_EQ(w.编辑框实付->text_utf8(), "0");
  EXPECT_EQ(label(w.标签余额), "0");
  EXPECT_EQ(w.编辑框实付->palette().color(QPalette::Text), QColor(255, 0, 0));
  ASSERT_EQ(w.高级表格->columnCount(), 10);
  EXPECT_EQ(w.高级表格->horizontalHeaderItem(7)->text().toStdString(), "金额");
  EXPECT_EQ(w.高级表格->columnWidth(4), 150);
  EXPECT_EQ(w.高级表格->rowCount(), 0);
  EXPECT_FALSE(w.列表框账户->isVisible());
}

TEST_F(VoucherEntryTest, WithoutAnAccountThePayerStaysEmpty) {
  // An empty account table raises no message: the page opens with both payer boxes blank.
  PaymentsWindow& w = open();
  EXPECT_EQ(w.编辑框付款人->text_utf8(), "");
  EXPECT_EQ(w.编辑框付款账号->text_utf8(), "");
}

TEST_F(VoucherEntryTest, NumberFollowsTheDaysHighest) {
  // The highest number of the 5th is 009, so 010 follows. The voucher of the 4th ends in 020 and
  // would lead to 021 if other days were counted.
  add_voucher("20240305009", 1, 1);
  add_voucher("20240304020", 1, 1, "王五", QDate(2024, 3, 4));
  EXPECT_EQ(label(open().标签单号), "20240305010");
}

TEST_F(VoucherEntryTest, AFullDayGivesNoNumberAndSavesNothing) {
  // The running part has three digits, so 999 is the last number of a day. The message is expected
  // twice, once on opening and once on saving.
  add_voucher("20240305999", 1, 1);
  dialogs.expect_message("今天的付款单已满999张").title("").icon(ui::Icon::Critical);
  add_ticket("J1", 100);
  add_account(kPayerAccount, "赵会计");
  PaymentsWindow& w = open();
  EXPECT_EQ(label(w.标签单号), "");
  add("J1", "100");
  fill_payee();
  pay("100");
  // The save computes the number again: still none, nothing is saved.
  dialogs.expect_message("今天的付款单已满999张").icon(ui::Icon::Critical);
  click(w.按钮保存);
  // The one row is the voucher 999 stored by the test itself.
  EXPECT_EQ(query("select count(*) from 付款单"), (Rows{{"1"}}));
  EXPECT_EQ(balance_of("J1"), "100");
}

TEST_F(VoucherEntryTest, AFailingNumberQueryIsTold) {
  // The hook returns false to make a statement fail. Only the query holding max(单号) is hit, so the
  // rest of the opening runs as usual.
  station.database.set_statement_hook([](std::string_view s) { return s.find("max(单号)") == std::string_view::npos; });
  dialogs.expect_message("查询付款失败！").title("").icon(ui::Icon::None);
  EXPECT_EQ(label(open().标签单号), "");
  station.database.set_statement_hook({});
}

TEST_F(VoucherEntryTest, ASaveStartsTheNextVoucherOnTheNewDay) {
  ready_voucher();
  clock->set(QDateTime(QDate(2024, 3, 6), QTime(0, 0, 5)));  // midnight passed while entering
  dialogs.expect_message("保存成功").title("").icon(ui::Icon::None);
  click(window->按钮保存);
  EXPECT_EQ(query("select 单号, 日期 from 付款单"), (Rows{{"20240305001", "2024年3月5日"}}))
      << "stored with the day the entry began";
  // No voucher is stored for the 6th, so counting starts again at 001 instead of going on to 002.
  EXPECT_EQ(label(window->标签单号), "20240306001");
  EXPECT_EQ(label(window->标签日期), "2024年3月6日");
}

// ---- the account drop list ---------------------------------------------------------------

TEST_F(VoucherEntryTest, TheAccountListPicksByEnterOrDoubleClickAndHides) {
  add_account(kPayerAccount, "赵会计");
  add_account("6222000011113333", "钱出纳");
  PaymentsWindow& w = open();
  click(w.按钮选择账户);
  ASSERT_TRUE(w.列表框账户->isVisible());
  EXPECT_EQ(items(w.列表框账户),
            (std::vector<std::string>{"赵会计-6222000011112222", "钱出纳-6222000011113333"}));
  EXPECT_EQ(w.列表框账户->selected_index(), 0);
  // The focus has to be in the list: the keys pressed below go to it, and losing the focus is one
  // of the ways it closes.
  EXPECT_TRUE(w.列表框账户->hasFocus());
  // Down moves from index 0, the account of 赵会计, to index 1, so Return picks an account other than
  // the one already shown.
  press(w.列表框账户, Qt::Key_Down);
  press(w.列表框账户, Qt::Key_Return);
  EXPECT_FALSE(w.列表框账户->isVisible());
  EXPECT_EQ(w.编辑框付款人->text_utf8(), "钱出纳");
  EXPECT_EQ(w.编辑框付款账号->text_utf8(), "6222000011113333");

  click(w.按钮选择账户);
  press(w.列表框账户, Qt::Key_Escape);
  EXPECT_FALSE(w.列表框账户->isVisible());
  EXPECT_EQ(w.编辑框付款人->text_utf8(), "钱出纳") << "Esc picks nothing";

  click(w.按钮选择账户);
  choose_item(w.列表框账户, "赵会计-6222000011112222");
  EXPECT_FALSE(w.列表框账户->isVisible());
  EXPECT_EQ(w.编辑框付款人->text_utf8(), "赵会计");

  click(w.按钮选择账户);
  click(w.编辑框备注);
  EXPECT_FALSE(w.列表框账户->isVisible()) << "losing the focus hides it";

  // The page shown again goes back to the first account.
  w.编辑框付款人->set_text("别人");
  w.高级选择夹1->setCurrentIndex(PaymentsWindow::kSettingsPage);
  w.高级选择夹1->setCurrentIndex(PaymentsWindow::kPayPage);
  EXPECT_EQ(w.编辑框付款人->text_utf8(), "赵会计");
}

// ---- the paid amount ------------------------------------------------------------------------

struct SpreadCase {
  // Printed by PrintTo; the suite is given no name generator, so the test names themselves carry
  // only an index.
  const char* name;
  // One voucher row for each amount, added as J1, J2 and so on.
  std::vector<const char*> amounts;
  const char* paid;
  Rows expected;  // 实付金额, 余额, colour of the 余额 cell
  // The sum of the amounts less the paid amount, negative when more is paid than owed.
  const char* left;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its output; otherwise
// it would print the bytes of the struct.
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class SpreadTest : public VoucherEntryTest, public ::testing::WithParamInterface<SpreadCase> {};

// The rule itself is tested with its cases in the core; here the window
// shows its result: the parts, the balances, red on the line that took the
// rest, and what is left in 余额.
TEST_P(SpreadTest, ShowsThePaidAmountSpreadOverTheLines) {
  const SpreadCase& c = GetParam();
  // Neither accounts nor tickets are stored, because these cases stop at the grid and never save.
  open();
  int n = 0;
  for (const char* amount : c.amounts) add("J" + std::to_string(++n), amount);
  pay(c.paid);
  EXPECT_EQ(spread(), c.expected);
  EXPECT_EQ(label(window->标签余额), c.left);
  // The header's paid amount is the sum of the lines' paid parts.
  long long sum = 0;
  // Nothing may be lost or paid twice in the spreading. With 200 paid on 100 and 50 the parts are
  // 100 and 100, which again make 200.
  for (int r = 0; r < window->高级表格->rowCount(); ++r) sum += payments::cents_or_zero(window->高级表格->cell(r, 8));
  EXPECT_EQ(sum, payments::cents_or_zero(c.paid));
}

// The lines are filled from the top, and the last one takes whatever remains: 200 on 100 and 50
// leaves 100 for a line of 50, so its balance is -50. The last line is red even at exactly 0,
// while 60 on 100 and 50 never reaches it and nothing turns red. The tenths add up to
// 0.6000000000000001 as doubles; in cents, 10 + 20 + 30 is exactly 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadTest,
    ::testing::Values(
        SpreadCase{"PartOfTheLast", {"100", "50"}, "120", {{"100", "0", "0"}, {"20", "30", "0"}}, "30"},
        SpreadCase{"MoreThanAll", {"100", "50"}, "200", {{"100", "0", "0"}, {"100", "-50", "255"}}, "-50"},
        SpreadCase{"ExactlyAll", {"100", "50"}, "150", {{"100", "0", "0"}, {"50", "0", "255"}}, "0"},
        SpreadCase{"PartOfTheFirst", {"100", "50"}, "60", {{"60", "40", "0"}, {"0", "50", "0"}}, "90"},
        SpreadCase{"DriftingTenths", {"0.1", "0.2", "0.3"}, "0.6",
                   {{"0.1", "0", "0"}, {"0.2", "0", "0"}, {"0.3", "0", "255"}}, "0"}));

TEST_F(VoucherEntryTest, MoreThanTwoDecimalsLoseTheirLastCharacters) {
  PaymentsWindow& w = open();
  add("J1", "100");
  // The third decimal is cut off, not rounded, so 12.34 stays and 100 - 12.34 leaves 87.66.
  pay("12.345");
  EXPECT_EQ(w.编辑框实付->text_utf8(), "12.34");
  EXPECT_EQ(spread(), (Rows{{"12.34", "87.66", "0"}}));
  EXPECT_EQ(label(w.标签余额), "87.66");

  // A paste brings all the surplus decimals at once, so the rule has to cut three characters here
  // and not just the last one typed.
  QApplication::clipboard()->setText("7.89912");
  w.编辑框实付->selectAll();
  w.编辑框实付->setFocus();
  press(w.编辑框实付, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.编辑框实付->text_utf8(), "7.89") << "pasted";
  EXPECT_EQ(spread(), (Rows{{"7.89", "92.11", "0"}}));

  w.编辑框实付->set_text("1.2345");
  EXPECT_EQ(w.编辑框实付->text_utf8(), "1.23") << "set by the program";
  EXPECT_EQ(spread(), (Rows{{"1.23", "98.77", "0"}}));

  // The minus sign, the letter and the second point are dropped as they are typed, which leaves 1,
  // the point, 2 and 3.
  pay("-1a.2.3");
  EXPECT_EQ(w.编辑框实付->text_utf8(), "1.23") << "digits and one point only";
}

// ---- validation and password ------------------------------------------------------------------

TEST_F(VoucherEntryTest, ChecksInOrderAndSavesNothingUntilTheyPass) {
  // A ticket but no account is stored, so the payer is empty and the first check fails at once.
  add_ticket("J1", 100);
  PaymentsWindow& w = open();
  // Each step below repairs only the cause just refused, so the next message shows which check
  // follows. The count shows after every click that nothing was written.
  const auto refused = [&](const std::string& text) {
    dialogs.expect_message(text).title("").icon(ui::Icon::Critical).buttons(ui::Buttons::Ok);
    click(w.按钮保存);
    EXPECT_EQ(query("select count(*) from 付款单"), (Rows{{"0"}})) << text;
  };
  refused("付款人不能为空");
  w.编辑框付款人->set_text("赵会计");
  w.编辑框付款账号->set_text("622200001111222");  // 15 bytes
  refused("付款账号不正确");
  w.编辑框付款账号->set_text("6222000011112222");
  refused("收款人不能为空");
  w.编辑框收款人->set_text("王五");
  // Seven characters of two bytes each. Counted in UTF-8 they would be 21 bytes and long enough,
  // so this fixes the encoding in which the length is measured.
  w.编辑框收款账号->set_text("工行卡号一二三");  // 14 bytes in GBK
  refused("收款账号不正确");
  w.编辑框收款账号->set_text("工行卡号一二三四");  // 16 bytes
  refused("没有应付金额");
  add("J1", "100");
  pay("0");
  refused("没有实付金额");
  w.编辑框实付->clear();
  refused("没有实付金额");
  pay("0.00");  // passes, and the zero-paid line is stored
  dialogs.expect_message("保存成功");
  click(w.按钮保存);
  EXPECT_EQ(query("select 实付金额, 余额 from 付款明细"), (Rows{{"0", "100"}}));
  EXPECT_EQ(balance_of("J1"), "100");
}

TEST_F(VoucherEntryTest, AProtectedAccountAsksForItsPasswordUntilRightOrCancelled) {
  add_ticket("J1", 100);
  add_account(kPayerAccount, "赵会计");
  // The page opens on the first row, which has no password; the second row with the same number
  // still makes the save ask for one.
  add_account(kPayerAccount, "赵会计", text::make_stored_password("pw1234"));  // any row with the number
  PaymentsWindow& w = open();
  add("J1", "100");
  fill_payee();
  pay("100");

  dialogs.expect_input("请输入密码：").title("密码保护").masked(true).cancel();
  click(w.按钮保存);
  EXPECT_EQ(query("select count(*) from 付款单"), (Rows{{"0"}}));

  // A wrong answer brings the message and then the prompt again within the same click, so the
  // three dialogs are queued in that order.
  dialogs.expect_input("请输入密码：").answer("wrong");
  dialogs.expect_message("密码错误").title("").icon(ui::Icon::Critical);
  dialogs.expect_input("请输入密码：").answer("");  // an empty answer ends like Cancel
  click(w.按钮保存);
  EXPECT_EQ(query("select count(*) from 付款单"), (Rows{{"0"}}));

  // The beginning of the right password must not pass for the whole.
  dialogs.expect_input("请输入密码：").answer("pw123");
  dialogs.expect_message("密码错误").icon(ui::Icon::Critical);
  dialogs.expect_input("请输入密码：").title("密码保护").masked(true).answer("pw1234");
  dialogs.expect_message("保存成功");
  click(w.按钮保存);
  EXPECT_EQ(query("select count(*) from 付款单"), (Rows{{"1"}}));
  for (const auto& p : dialogs.prompts()) EXPECT_EQ(p.text.find("pw1234"), std::string::npos) << "never shown";
}

TEST_F(VoucherEntryTest, AnOlderFilesPlainPasswordStillMatches) {
  add_ticket("J1", 100);
  // Stored exactly as typed, without make_stored_password, so the comparison has to recognise both
  // forms.
  add_account(kPayerAccount, "赵会计", "old99");
  PaymentsWindow& w = open();
  add("J1", "100");
  fill_payee();
  pay("100");
  dialogs.expect_input("请输入密码：").answer("old99");
  dialogs.expect_message("保存成功");
  click(w.按钮保存);
  EXPECT_EQ(balance_of("J1"), "0");
}

// ---- the save ---------------------------------------------------------------------------------

TEST_F(VoucherEntryTest, TheSaveWritesTheVoucherAndStartsTheNext) {
  ready_voucher();
  dialogs.expect_message("保存成功").title("").icon(ui::Icon::None);
  click(window->按钮保存);
  EXPECT_EQ(query("select 单号, 日期, 应付, 实付, 付款人, 付款账号, 收款人, 身份证号, 收款账号, 备注 from 付款单"),
            (Rows{{"20240305001", "2024年3月5日", "150", "120", "赵会计", kPayerAccount, "王五", "230102198001011234",
                   "6222021234567890", "三月"}}));
  // Ordered by ID, so the lines are compared in the order in which the grid held them. Each
  // carries the number of its header.
  EXPECT_EQ(query("select 付款单号, 检质证号, 姓名, 身份证号, 卡号, 品种, 车号, 应付金额, 实付金额, 余额 from 付款明细 order by ID"),
            (Rows{{"20240305001", "J1", "王五", "230102198001011234", "6222021234567890", "玉米", "黑A12345", "100",
                   "100", "0"},
                  {"20240305001", "J2", "王五", "230102198001011234", "6222021234567890", "玉米", "黑A12345", "50",
                   "20", "30"}}));
  // Compared as numbers with exact equality, so a remainder left by inexact arithmetic would fail
  // here.
  EXPECT_EQ(stored_balance("J1"), 0.0);
  EXPECT_EQ(stored_balance("J2"), 30.0);

  PaymentsWindow& w = *window;
  for (ui::EditBox* box : {w.编辑框收款人, w.编辑框收款账号, w.编辑框身份证号, w.编辑框备注}) EXPECT_EQ(box->text_utf8(), "");
  EXPECT_EQ(w.高级表格->rowCount(), 0);
  EXPECT_EQ(label(w.标签应付金额), "0");
  EXPECT_EQ(w.编辑框实付->text_utf8(), "0");
  EXPECT_EQ(label(w.标签余额), "0");
  // The voucher just stored is 001, so the next number of the same day is 002.
  EXPECT_EQ(label(w.标签单号), "20240305002");
  EXPECT_EQ(w.编辑框付款人->text_utf8(), "赵会计") << "the payer stays";
}

TEST_F(VoucherEntryTest, AThousandTicketsOfTenCentsPayExactlyOneHundred) {
  add_account(kPayerAccount, "赵会计");
  // A running sum of 0.1 as a double ends slightly below 100 after 1000 steps; in cents it is 1000
  // times 10, exactly 10000.
  for (int i = 0; i < 1000; ++i) add_ticket("T" + std::to_string(i), 0.1);
  PaymentsWindow& w = open();
  for (int i = 0; i < 1000; ++i) add("T" + std::to_string(i), "0.1");
  EXPECT_EQ(label(w.标签应付金额), "100");
  fill_payee();
  pay("100");
  // The last row takes what the 999 rows before it left, so an error gathered on the way would
  // show up here first.
  EXPECT_EQ(cell_text(w.高级表格, 999, 8), "0.1");
  EXPECT_EQ(cell_text(w.高级表格, 999, 9), "0");
  EXPECT_EQ(label(w.标签余额), "0");
  dialogs.expect_message("保存成功");
  click(w.按钮保存);
  // Fields are counted from 1 here. They are read as numbers because formatted text could hide a
  // tiny difference.
  db::Recordset header(station.database, "select 应付, 实付 from 付款单");
  EXPECT_EQ(header.field(1).as_number(), 100.0);
  EXPECT_EQ(header.field(2).as_number(), 100.0);
  EXPECT_EQ(query("select count(*) from 收购数据表 where 余额 = 0"), (Rows{{"1000"}})) << "each exactly 0";
  EXPECT_EQ(query("select count(*) from 付款明细 where 实付金额 = 0.1"), (Rows{{"1000"}}));
}

TEST_F(VoucherEntryTest, EachFailingSaveStepLeavesTheFileAndTheEntry) {
  ready_voucher();
  // Taken after the tickets and the account are stored but before the first save, so it is the
  // state each failed save must return to.
  const Rows before = snapshot();
  // Each entry pairs a piece of the statement that is made to fail with the message the user then
  // sees, from the header insert to the final COMMIT.
  const std::pair<const char*, const char*> steps[] = {
      {"insert into 付款单 (", "保存付款单失败"},
      {"insert into 付款明细", "插入付款明细失败"},
      {"update 收购数据表", "更新收购数据表失败"},
      {"COMMIT", "保存付款单失败"},
  };
  for (const auto& [statement, text] : steps) {
    int seen = 0;
    // A variable of its own, since C++17 does not let a lambda capture a structured binding.
    const std::string refused = statement;
    // The line steps fail on the second line, once the first is written.
    const int nth = refused.find("付款单 (") != std::string::npos || refused == "COMMIT" ? 1 : 2;
    // Statements without the text pass at once and are not counted. A matching one raises seen and
    // fails only when it is the nth: for the lines the first passes and the second is refused.
    station.database.set_statement_hook(
        [&](std::string_view s) { return s.find(refused) == std::string_view::npos || ++seen != nth; });
    dialogs.expect_message(text).title("").icon(ui::Icon::Critical);
    click(window->按钮保存);
    // Removed before the checks, so that the queries of snapshot() run unhindered.
    station.database.set_statement_hook({});
    EXPECT_EQ(snapshot(), before) << statement;
    EXPECT_EQ(window->高级表格->rowCount(), 2) << "the entry stays for another try";
    EXPECT_EQ(label(window->标签单号), "20240305001");
  }
  // After four failures the same entry is saved without being typed again; J2 goes from 50 to 30.
  dialogs.expect_message("保存成功");
  click(window->按钮保存);
  EXPECT_EQ(balance_of("J2"), "30");
}

TEST_F(VoucherEntryTest, ATicketPaidElsewhereMeanwhileIsRefused) {
  ready_voucher();
  // A second connection to the same data file plays the part of another window paying the ticket.
  db::Connection other;
  ASSERT_TRUE(other.open(path("sgdat.dat"), db::data_file_password(folder)));
  // The file now says 10 while the voucher still holds the 50 it was given, and the save notices
  // the difference.
  ASSERT_TRUE(other.execute("update 收购数据表 set 余额=10 where 检质证号='J2'"));
  other.close();
  // Taken after the outside change, so the 10 belongs to the state that must survive the refusal.
  const Rows before = snapshot();
  dialogs.expect_message("票据J2的余额已改变，请重新选择单据").title("").icon(ui::Icon::Critical);
  click(window->按钮保存);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(balance_of("J1"), "100") << "the first line's payment is taken back";
}

TEST_F(VoucherEntryTest, ANumberUsedMeanwhileIsReplaced) {
  ready_voucher();
  // Takes the number the open window already shows. The first click only exchanges it, and a
  // second click is needed to save.
  add_voucher("20240305001", 1, 1, "别的窗口");
  dialogs.expect_message("单号已被使用，已换为20240305002，请重新保存").title("").icon(ui::Icon::Critical);
  click(window->按钮保存);
  EXPECT_EQ(label(window->标签单号), "20240305002");
  EXPECT_EQ(query("select count(*) from 付款明细"), (Rows{{"0"}}));
  dialogs.expect_message("保存成功");
  click(window->按钮保存);
  EXPECT_EQ(query("select distinct 付款单号 from 付款明细"), (Rows{{"20240305002"}}));
}

TEST_F(VoucherEntryTest, ARowAddedAfterThePaidAmountCannotBeSaved) {
  ready_voucher();
  add_ticket("J3", 30);
  add("J3", "30");
  // The paid amount of 120 stays spread over J1 and J2. The totals do follow the new row: 150 + 30
  // = 180 payable, and 180 - 120 = 60 left.
  EXPECT_EQ(cell_text(window->高级表格, 2, 8), "") << "not spread when a row is added";
  EXPECT_EQ(label(window->标签应付金额), "180");
  EXPECT_EQ(label(window->标签余额), "60");
  const Rows before = snapshot();
  // The new row has no paid part, and its line is refused. The snapshot shows that the refusal
  // covers the whole voucher, J1 and J2 included.
  dialogs.expect_message("插入付款明细失败").icon(ui::Icon::Critical);
  click(window->按钮保存);
  EXPECT_EQ(snapshot(), before);
}

// ---- the lines ---------------------------------------------------------------------------

TEST_F(VoucherEntryTest, RemovingARowSpreadsThePaidAmountAgain) {
  ready_voucher();
  ui::Grid* grid = window->高级表格;
  dialogs.expect_message("首先应当选择一条记录，再删除它").title("").icon(ui::Icon::Critical);
  // No row is selected, which must lead to the message and not to a deletion.
  grid->select_row(-1);
  click(window->按钮删除单据);

  // The click selects the row; the button then acts on the selected row and names its ticket in
  // the question.
  click_cell(grid, 0, 1);
  dialogs.expect_message("您确定要在付款明细中删除编号为J1的票据么？")
      .title("")
      .icon(ui::Icon::Question)
      .buttons(ui::Buttons::YesNo)
      .answer(ui::kNo);
  click(window->按钮删除单据);
  EXPECT_EQ(grid->rowCount(), 2);

  dialogs.expect_message("您确定要在付款明细中删除编号为J1的票据么？").answer(ui::kYes);
  click(window->按钮删除单据);
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(cell_text(grid, 0, 0), "2") << "the other rows keep their 序号";
  // J2 is now the last line and takes all 120 against its 50, so its balance is 50 - 120 = -70,
  // shown in red.
  EXPECT_EQ(spread(), (Rows{{"120", "-70", "255"}}));
  EXPECT_EQ(label(window->标签应付金额), "50");
  EXPECT_EQ(label(window->标签余额), "-70");
  dialogs.expect_message("保存成功");
  click(window->按钮保存);
  EXPECT_EQ(query("select 实付 from 付款单"), (Rows{{"120"}}));
  EXPECT_EQ(query("select sum(实付金额) from 付款明细"), (Rows{{"120"}}));
  // The overpaid balance reaches the ticket as a negative number and is not held at 0.
  EXPECT_EQ(balance_of("J2"), "-70");
}

TEST_F(VoucherEntryTest, ThePayeeComesFromTheCurrentRow) {
  open();
  // Called directly, because add() always uses the same payee. The last value is in cents, so 8000
  // stands for 80.
  window->add_ticket_to_voucher({"J1", "玉米", "李四", "230102199001011111", "黑B00001", "6222029999999999", 8000});
  dialogs.expect_message("应当选择一条记录").title("").icon(ui::Icon::Critical);
  click(window->按钮收款人);
  click_cell(window->高级表格, 0, 2);
  click(window->按钮收款人);
  EXPECT_EQ(window->编辑框收款人->text_utf8(), "李四");
  EXPECT_EQ(window->编辑框收款账号->text_utf8(), "6222029999999999");
  EXPECT_EQ(window->编辑框身份证号->text_utf8(), "230102199001011111");
  // Cleared so that the name found afterwards can only come from the double click, which fills the
  // payee as the button does.
  window->编辑框收款人->clear();
  double_click_cell(window->高级表格, 0, 3);
  EXPECT_EQ(window->编辑框收款人->text_utf8(), "李四");
}

TEST_F(VoucherEntryTest, ATicketIsOnTheVoucherOnceAndANegativeOneIsRed) {
  open();
  add("J1", "100.5");
  // The same number again adds no row; counted twice, the total below would be 181 instead of
  // 80.5.
  add("J1", "100.5");
  add("J2", "-20");
  ASSERT_EQ(window->高级表格->rowCount(), 2);
  EXPECT_TRUE(window->voucher_has_ticket("J2"));
  // The whole number has to match: "J" begins both tickets and is still not on the voucher.
  EXPECT_FALSE(window->voucher_has_ticket("J"));
  EXPECT_EQ(cell_colour(window->高级表格, 0, 7), 0);
  EXPECT_EQ(cell_colour(window->高级表格, 1, 7), 255);
  EXPECT_EQ(cell_text(window->高级表格, 1, 0), "2");
  EXPECT_EQ(label(window->标签应付金额), "80.5");
  EXPECT_EQ(label(window->标签余额), "80.5") << "recomputed against the paid amount 0";
}

TEST_F(VoucherEntryTest, TheMenuItemOpensTheWindowModally) {
  shell::Program program;
  // The windows are registered first, because the main window is built from program.menu.
  payments::register_windows(program);
  station.database.close();
  shell::MainWindow main(station, program.menu);
  ASSERT_TRUE(main.start());
  bool opened = false;
  // The callback runs while the window is open and has to close it, as a modal window holds up
  // open_menu_item until then.
  dialogs.expect_window<PaymentsWindow>([&](PaymentsWindow& w) {
    opened = true;
    EXPECT_EQ(w.parentWidget(), &main);
    EXPECT_TRUE(w.isModal());
    EXPECT_EQ(w.pos().y(), 100);
    click(w.按钮关闭);
  });
  main.open_menu_item("收购入库", "付款记账");
  // The checks inside the callback prove something only if it ran at all.
  EXPECT_TRUE(opened);
}

}  // namespace
