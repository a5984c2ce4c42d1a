// A clerk's day in 入库检斤 with the keyboard alone, in both builds: the
// login, the window opened from the side bar, three tickets through both
// passes (a new seller, the same seller found again, a failed parameter
// check corrected, a weighing cancelled, prints answered from the keyboard),
// and after every step the window that is active and the control that has
// the focus. Only the double-click that switches to manual weighing is a
// mouse action. At the end, the data file.
//
// The keys are counted: a typed character is one key (a Chinese one too, as
// if the input method took one key for it), a message box answered is one
// key (Enter on its button).
#include <QApplication>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>

#include "formulas/tables.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "testing/keyboard_walk.h"
#include "tickets/windows/manual_weight_dialog.h"
#include "tickets/windows/purchase_ticket_window.h"
#include "tickets/windows/registration.h"
#include "tickets/windows/ticket_group.h"
#include "tickets/windows/ticket_print_window.h"

namespace {

namespace fs = std::filesystem;
using harness::Rows;
using tickets::ManualWeightDialog;
using tickets::PurchaseTicketWindow;
using tickets::TicketPrintWindow;


class KeyboardDayTest : public harness::KeyboardWalk {
 protected:
  void SetUp() override {
    harness::KeyboardWalk::SetUp();
    // 大豆: a typed price; 水分 checked between 10 and 30 in at most 4 bytes;
    // the seller's seven boxes.
    const std::pair<const char*, const char*> names[] = {{"1", "水分"},     {"2", "姓名"},     {"3", "身份证号"},
                                                         {"4", "住址"},     {"5", "联系电话"}, {"6", "车型"},
                                                         {"7", "车牌号"},   {"8", "银行卡号"}};
    for (const auto& [code, name] : names)
      execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES (?, ?, TRUE, FALSE)", {code, name});
    execute("INSERT INTO 品种表 (品种编号, 品名, 使用, 定价方案, 票据模板, 打印机, 扦样加量, 等级单价) "
            "VALUES ('01', '大豆', TRUE, 1, '收购票据.grf', '', 0, '')");
    execute("INSERT INTO 品种参数表 (参数编号, 品种编号, 值检验, 最小值, 最大值, 长度, 默认值) "
            "VALUES ('1', '01', TRUE, 10, 30, 4, '13')");
    for (const char* code : {"2", "3", "4", "5", "6", "7", "8"})
      execute("INSERT INTO 品种参数表 (参数编号, 品种编号, 值检验, 最小值, 最大值, 长度, 默认值) "
              "VALUES (?, '01', FALSE, 0, 0, 0, '')",
              {code});
    ASSERT_EQ(formulas::tables::save_amount_formula(station.database, "01", "[结算单价]*[净重]", "2"),
              formulas::tables::AmountSaveResult::inserted);
    for (const char* vehicle : {"货车", "四轮车"}) execute("INSERT INTO 车种表 VALUES (?)", {vehicle});
    fs::create_directory(path("票据"));
    fs::copy_file(fs::path(STATION_TICKET_TEMPLATES) / "收购票据.grf", path("票据/收购票据.grf"));
    tickets::ticket_print_report(station).report.set_print_output_file(path("票据.pdf"));
  }

  // ---- the clerk's hands ------------------------------------------------------------

  void expect_manual_weight(const std::string& weight) { KeyboardWalk::expect_manual_weight<ManualWeightDialog>(weight); }
  void expect_cancelled_weighing() {
    dialogs.expect_window<ManualWeightDialog>([this](ManualWeightDialog& d) {
      at(&d, d.编辑框1, "the manual dialog opens again");
      key(Qt::Key_Escape);
      EXPECT_FALSE(d.isVisible()) << "Esc cancels";
    });
  }
  // The print window with 打印 focused; Enter prints, Esc cancels.
  void expect_print(bool print) {
    dialogs.expect_window<TicketPrintWindow>([this, print](TicketPrintWindow& p) {
      at(&p, p.按钮_打印票据, "the print window opens on 打印");
      key(print ? Qt::Key_Return : Qt::Key_Escape);
      EXPECT_FALSE(p.isVisible());
    });
  }

  // ---- the passes -----------------------------------------------------------------------

  // The gross pass of a new ticket for a seller typed in full, or (found)
  // for the seller found by the name.
  void gross_pass(PurchaseTicketWindow& w, const std::string& number, const std::string& weight, bool found,
                  const std::string& moisture) {
    at(&w, w.编辑框_检质证号, number + ": idle");
    keys(number);
    key(Qt::Key_Return);
    at(&w, w.列表框, number + ": the variety list");
    key(Qt::Key_Return);
    at(&w, w.编辑框_姓名, number + ": the variety laid out");
    keys("赵六");
    key(Qt::Key_Return);
    if (!found) {
      at(&w, w.编辑框_身份证号, number + ": no seller of that name");
      keys("230103199001011234");
      key(Qt::Key_Return);
      at(&w, w.编辑框_住址, number + ": address");
      keys("红旗村");
      key(Qt::Key_Return);
      at(&w, w.编辑框_电话, number + ": phone");
      keys("13900000001");
      key(Qt::Key_Return);
      at(&w, w.列表框, number + ": the vehicle type list");
      key(Qt::Key_Down);
      key(Qt::Key_Return);
      at(&w, w.编辑框_车牌号, number + ": the vehicle type picked");
      keys("黑A1234");
      key(Qt::Key_Return);
      at(&w, w.编辑框_卡号, number + ": card");
      keys("6222000011112222");
      key(Qt::Key_Return);
    } else if (older()) {
      // The older build tabs on from the name box after a match.
      at(&w, w.编辑框_身份证号, number + ": the seller found");
      for (int i = 0; i < 3; ++i) key(Qt::Key_Return);
      at(&w, w.列表框, number + ": the vehicle type list");
      key(Qt::Key_Escape);  // the type the seller had stays
      at(&w, w.编辑框_车牌号, number + ": past the vehicle type");
      key(Qt::Key_Return);
      at(&w, w.编辑框_卡号, number + ": card");
      key(Qt::Key_Return);
    } else {
      at(&w, w.编辑框_车牌号, number + ": the seller found");
      key(Qt::Key_Return);
      at(&w, w.编辑框_卡号, number + ": card");
      key(Qt::Key_Return);
    }
    at(&w, w.编辑框_参数1, number + ": moisture");
    keys(moisture);
    expect_manual_weight(weight);
    key(Qt::Key_Return);
    at(&w, w.按钮_保存, number + ": the gross weight taken");
  }

  void save_gross(PurchaseTicketWindow& w, const std::string& number) {
    expect_ok("保存成功!", "提示");
    key(Qt::Key_Return);
    at(&w, w.编辑框_检质证号, number + ": gross saved");
  }

  void tare_pass(PurchaseTicketWindow& w, const std::string& number, const std::string& tare, const std::string& price,
                 bool print) {
    at(&w, w.编辑框_检质证号, number + ": idle for the tare");
    keys(number);
    key(Qt::Key_Return);
    at(&w, w.编辑框_车牌号, number + ": recalled");
    key(Qt::Key_Return);
    at(&w, w.编辑框_卡号, number + ": card");
    key(Qt::Key_Return);
    at(&w, w.编辑框_参数1, number + ": moisture");
    expect_manual_weight(tare);
    key(Qt::Key_Return);
    at(&w, w.编辑框_掺杂, number + ": the tare taken");
    key(Qt::Key_Return);
    at(&w, w.编辑框_单价, number + ": the price");
    keys(price);
    key(Qt::Key_Return);
    at(&w, w.按钮_保存, number + ": computed");
    expect_print(print);
    key(Qt::Key_Return);
    at(&w, w.编辑框_检质证号, number + ": saved and printed, the next ticket's number goes here");
  }
};

TEST_P(KeyboardDayTest, ThreeTicketsWithTheKeyboardAlone) {
  station.database.close();
  shell::Program program;
  tickets::register_windows(program);
  shell::MainWindow main(station, program.menu);
  ASSERT_TRUE(main.start());
  main.resize(1000, 700);

  expect_keyboard_login();
  show(main);
  QToolButton* item = main.卷帘式菜单1->item_button(0, 0);
  ASSERT_NE(item, nullptr);
  at(&main, main.卷帘式菜单1->group_button(0), "after the login");
  key(Qt::Key_Tab);
  at(&main, item, "the side bar's 入库检斤");
  key(Qt::Key_Return);
  auto windows = main.findChildren<PurchaseTicketWindow*>();
  ASSERT_EQ(windows.size(), 1);
  PurchaseTicketWindow& w = *windows.front();
  at(&w, w.编辑框_检质证号, "the ticket window opens");
  double_click(w.外形框2);  // manual weighing
  ASSERT_TRUE(w.ticket_manual_mode);
  const int before_tickets = keystrokes;
  const int typed_before = typed;

  // Ticket 1 of a new seller, both passes: the keys of one ticket.
  gross_pass(w, "2401", "15000", false, "14");
  save_gross(w, "2401");
  const int gross_keys = keystrokes - before_tickets;
  tare_pass(w, "2401", "5000", "3.15", true);
  const int ticket_keys = keystrokes - before_tickets;
  const int ticket_typed = typed - typed_before;
  const int before_second = keystrokes;
  EXPECT_TRUE(fs::exists(path("票据.pdf")));

  // Ticket 2, the seller found by the name; the moisture fails its check and
  // is corrected, the weighing that follows is cancelled: the weight taken
  // before stands and 保存 saves it.
  gross_pass(w, "2402", "16200", true, "35");
  expect_ok("水分 没有通过检验,请核对有效性,或更改此品种参数的校验规则.");
  key(Qt::Key_Return);
  at(&w, w.编辑框_参数1, "2402: back on the moisture");
  EXPECT_EQ(w.编辑框_毛重->text_utf8(), "16200");
  keys("15");
  expect_cancelled_weighing();
  key(Qt::Key_Return);
  at(&w, w.按钮_保存, "2402: the weighing cancelled, the weight taken before stands");
  save_gross(w, "2402");
  const int second_gross_keys = keystrokes - before_second;

  // Ticket 3, the same seller; then ticket 2's tare.
  gross_pass(w, "2403", "9800", true, "12");
  save_gross(w, "2403");
  tare_pass(w, "2402", "6200", "3.2", true);

  // Ticket 3's tare: the first weighing cancelled, the focus on past the
  // tare box; Shift+Tab back into it weighs again; its print cancelled.
  at(&w, w.编辑框_检质证号, "2403: idle");
  keys("2403");
  key(Qt::Key_Return);
  at(&w, w.编辑框_车牌号, "2403: recalled");
  key(Qt::Key_Return);
  key(Qt::Key_Return);
  at(&w, w.编辑框_参数1, "2403: moisture");
  expect_cancelled_weighing();
  key(Qt::Key_Return);
  at(&w, w.编辑框_掺杂, "2403: no tare taken, on past the tare box");
  EXPECT_EQ(w.编辑框_皮重->text_utf8(), "");
  expect_manual_weight("4800");
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  at(&w, w.编辑框_掺杂, "2403: back into the tare box, the tare taken");
  key(Qt::Key_Return);
  at(&w, w.编辑框_单价, "2403: the price");
  keys("3.1");
  key(Qt::Key_Return);
  at(&w, w.按钮_保存, "2403: computed");
  expect_print(false);
  key(Qt::Key_Return);
  at(&w, w.编辑框_检质证号, "2403: saved, its print cancelled");

  std::fprintf(stderr,
               "[ keys     ] one ticket: %d (gross pass with a new seller %d, tare pass with its print %d; %d of them "
               "the data typed); the gross pass of the seller found, with a failed check and a cancelled weighing: %d\n",
               ticket_keys, gross_keys, ticket_keys - gross_keys, ticket_typed, second_gross_keys);
  const std::string grain_value = older() ? "" : ", 粮食价款";
  EXPECT_EQ(query("SELECT 检质证号, 品名, 姓名, 身份证号, 住址, 电话, 车种, 车牌号, 卡号, 毛重, 皮重, 掺杂扣量, 净重, "
                  "结算单价, 金额, 余额, 毛检完成, 皮检完成, 手工标志, 检斤员 FROM 收购数据表 ORDER BY 检质证号"),
            (Rows{{"2401", "大豆", "赵六", "230103199001011234", "红旗村", "13900000001", "四轮车", "黑A1234",
                   "6222000011112222", "15000", "5000", "0", "10000", "3.15", "31500", "31500", "真", "真", "真", "张三"},
                  {"2402", "大豆", "赵六", "230103199001011234", "红旗村", "13900000001", "四轮车", "黑A1234",
                   "6222000011112222", "16200", "6200", "0", "10000", "3.2", "32000", "32000", "真", "真", "真", "张三"},
                  {"2403", "大豆", "赵六", "230103199001011234", "红旗村", "13900000001", "四轮车", "黑A1234",
                   "6222000011112222", "9800", "4800", "0", "5000", "3.1", "15500", "15500", "真", "真", "真", "张三"}}));
  EXPECT_EQ(query("SELECT 检质证号, 参数名, 参数值 FROM 收购数据扩展表 WHERE 检质证号 <> '' ORDER BY 检质证号, rowid"),
            (Rows{{"2401", "水分", "14"}, {"2402", "水分", "15"}, {"2403", "水分", "12"}}));
  EXPECT_EQ(query("SELECT 姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号 FROM 售粮人"),
            (Rows{{"赵六", "230103199001011234", "红旗村", "13900000001", "四轮车", "黑A1234", "6222000011112222"}}))
      << "one seller, found again by the name";
  w.close();
  settle();
}

STATION_FOR_BOTH_BUILDS(KeyboardDayTest);

}  // namespace
