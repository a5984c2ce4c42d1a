// An outbound ticket weighed with the keyboard alone, in both builds: the
// login, 出库检斤 opened from the side bar, the tare of a new ticket with its
// plan picked from the list, the gross of the pending ticket and its print
// answered from the keyboard; after every step the window that is active and
// the control that has the focus. Only the manual-mode switch is clicked. At
// the end, the data file.
#include <QApplication>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>

#include "outbound/windows/outbound_group.h"
#include "outbound/windows/outbound_ticket_print_window.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "outbound/windows/registration.h"
#include "platform/text/text.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "testing/keyboard_walk.h"
#include "tickets/windows/manual_weight_dialog.h"

namespace {

namespace fs = std::filesystem;
using harness::Rows;
using outbound::OutboundTicketPrintWindow;
using outbound::OutboundTicketWindow;
using tickets::ManualWeightDialog;


class OutboundKeyboardDayTest : public harness::KeyboardWalk {
 protected:
  void SetUp() override {
    harness::KeyboardWalk::SetUp();
    execute("INSERT INTO 出库计划 (计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品种, 数量, "
            "单价, 金额, 质量, 备注, 完成数量) VALUES "
            "('JH0001', '销售计划', #2024-3-1#, 'HT-01', '测试粮库', '北方粮贸', '五常市', '大连市', '玉米', 300000, "
            "1.2345, 370350, '', '', 5000), "
            "('JH0002', '调拨计划', #2024-3-4#, 'HT-02', '测试粮库', '南方粮贸', '五常市', '哈尔滨市', '大豆', 50000, 4.1, "
            "205000, '', '', 0)");
    execute("INSERT INTO 运输单位 (名称, 地址, 联系人, 电话, 备注) VALUES ('顺达运输', '五常市', '李四', '135', '')");
    execute("INSERT INTO 车辆 (单位ID, 车号, 车型, 司机, 电话) VALUES (1, '黑A12345', '半挂', '张师傅', '13100000001')");
    execute("INSERT INTO 品种表 (品种编号, 品名, 使用, 定价方案) VALUES ('01', '玉米', TRUE, 1), ('02', '大豆', TRUE, 1)");
    fs::create_directories(path("票据"));
    fs::copy_file(std::string(STATION_TICKET_TEMPLATES) + "/出库单1.grf", path("票据/出库单1.grf"));
    fs::copy_file(std::string(STATION_TICKET_TEMPLATES) + "/config.ini", path("票据/config.ini"));
    outbound::outbound_group(station).outbound_print_report.set_print_output_file(path("出库单.pdf"));
  }

  void expect_manual_weight(const std::string& weight) { KeyboardWalk::expect_manual_weight<ManualWeightDialog>(weight); }
};

TEST_P(OutboundKeyboardDayTest, ATicketWeighedTwiceAndPrintedWithTheKeyboardAlone) {
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));
  station.database.close();
  shell::Program program;
  outbound::register_windows(program);
  shell::MainWindow main(station, program.menu);
  ASSERT_TRUE(main.start());
  main.resize(1000, 700);

  expect_keyboard_login();
  show(main);
  // 销售出库 is the second group; 出库检斤 its fourth item.
  at(&main, main.卷帘式菜单1->group_button(0), "after the login");
  for (int i = 0; i < 6; ++i) key(Qt::Key_Tab);
  at(&main, main.卷帘式菜单1->group_button(1), "the side bar's 销售出库");
  key(Qt::Key_Return);
  for (int i = 0; i < 4; ++i) key(Qt::Key_Tab);
  at(&main, main.卷帘式菜单1->item_button(1, 3), "the side bar's 出库检斤");
  key(Qt::Key_Return);
  auto windows = main.findChildren<OutboundTicketWindow*>();
  ASSERT_EQ(windows.size(), 1);
  OutboundTicketWindow& w = *windows.front();
  at(&w, w.编辑框车号, "the weighing window opens");
  click(w.按钮手工);
  ASSERT_TRUE(w.outbound_manual_mode);
  at(&w, w.编辑框车号, "manual weighing");
  const int before = keystrokes;

  // The tare of a new ticket: the carrier comes from the vehicle list, the
  // plan is picked from its list.
  keys("黑A12345");
  expect_manual_weight("15000");
  key(Qt::Key_Return);
  at(&w, w.编辑框计划号, "the tare taken, the known carrier passed");
  EXPECT_EQ(w.编辑框运输单位->text_utf8(), "顺达运输");
  key(Qt::Key_Space);
  key(Qt::Key_Down);
  at(&w, w.列表框, "the plan list");
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  at(&w, w.编辑框货位, "the plan taken");
  keys("k-2");
  key(Qt::Key_Return);
  at(&w, w.编辑框单价, "the price of the plan");
  key(Qt::Key_Return);
  at(&w, w.超级按钮保存, "on to 保存");
  expect_ok("保存成功!");
  key(Qt::Key_Return);
  at(&w, w.编辑框车号, "the tare saved");

  // The gross of the pending ticket, printed.
  keys("黑A12345");
  expect_manual_weight("35000");
  key(Qt::Key_Return);
  at(&w, w.编辑框计划号, "the gross taken");
  for (int i = 0; i < 8; ++i) key(Qt::Key_Return);
  at(&w, w.超级按钮保存, "on to 保存");
  dialogs.expect_window<OutboundTicketPrintWindow>([this](OutboundTicketPrintWindow& p) {
    at(&p, p.按钮_打印票据, "the print window opens on 打印");
    key(Qt::Key_Return);
    EXPECT_FALSE(p.isVisible());
  });
  key(Qt::Key_Return);
  at(&w, w.编辑框车号, "saved and printed, the next plate goes here");
  std::fprintf(stderr, "[ keys     ] one outbound ticket: %d\n", keystrokes - before);

  EXPECT_TRUE(fs::exists(path("出库单.pdf")));
  EXPECT_EQ(query("SELECT 单号, 车号, 承运单位, 司机姓名, 计划号, 发货单位, 收货单位, 品名, 出货仓位, 皮重, 毛重, 净重, 单价, "
                  "金额, 检斤状态, 手工标志 FROM 检斤出库单"),
            (Rows{{"CK00001", "黑A12345", "顺达运输", "张师傅", "JH0002", "测试粮库", "南方粮贸", "大豆", "k-2", "15000",
                   "35000", "20000", "4.1", "82000", "2", "真"}}));
  EXPECT_EQ(query("SELECT 计划号, 完成数量 FROM 出库计划 ORDER BY 计划号"), (Rows{{"JH0001", "5000"}, {"JH0002", "20000"}}));
  w.close();
  settle();
}

STATION_FOR_BOTH_BUILDS(OutboundKeyboardDayTest);

}  // namespace
