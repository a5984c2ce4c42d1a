// OutboundTicketWindow driven by its control names: the form at open, both
// weighings with the fake weighing seam (scale and manual mode), the lists
// and filters, the hints, the validation, a plate query that fails, a
// pending ticket deleted while on screen, the save failures, the clock, the
// older build's seams, and one real weighing on a pseudo-terminal scale.
#include "outbound/windows/outbound_ticket_window.h"

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "outbound/tests/outbound_ticket_fixture.h"
#include "platform/ui/colour.h"
#include "tickets/tests/scale_fixture.h"
#include "tickets/windows/manual_weight_dialog.h"
#include "tickets/windows/scale_reading_dialog.h"

namespace outbound_test {
namespace {

using harness::Rows;
using outbound::OutboundTicketWindow;

// The label shows this time as 2024-03-05 10:30:15, while a saved ticket stores it as 2024年3月5日
// 10:30:15. The tests check both forms.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 30, 15));

// Runs the weighing window with a fake in place of the scale. A test queues the weight with
// weighing.answer and then enters a plate, which opens the weighing.
class OutboundWeighingTest : public OutboundTicketTest {
 protected:
  void SetUp() override {
    OutboundTicketTest::SetUp();
    clock_.emplace(kNow);
  }
  // The window goes first, while the clock, the fake weighing and the station it was built on
  // still exist.
  void TearDown() override {
    window_.reset();
    clock_.reset();
    OutboundTicketTest::TearDown();
  }

  // Calling it again replaces the window, so the looping tests start each case from an idle form.
  // A reference from an earlier call must not be used afterwards.
  OutboundTicketWindow& open() {
    window_ = std::make_unique<OutboundTicketWindow>(station, weighing.seam());
    show(*window_);
    return *window_;
  }

  // A plate typed and Enter pressed.
  void enter_plate(OutboundTicketWindow& w, const std::string& plate) {
    // Types at the cursor without clearing. A test that enters a second plate in the same window
    // has to empty the box first.
    type_text(w.编辑框车号, plate);
    press(w.编辑框车号, Qt::Key_Return);
  }

  // Returns a readable word when nothing has the focus, so a comparison fails with a message where
  // a null pointer would crash.
  static std::string focus_name() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "(none)";
  }

  // Asks isHidden, the box's own state, so the answer does not depend on whether the window itself
  // is on screen.
  static bool fields_shown(OutboundTicketWindow& w) {
    for (ui::EditBox* box : w.ticket_boxes())
      if (box->isHidden()) return false;
    return true;
  }
  // Not the opposite of fields_shown: with some boxes hidden and some not, both return false. Each
  // therefore proves that the boxes changed together.
  static bool fields_hidden(OutboundTicketWindow& w) {
    for (ui::EditBox* box : w.ticket_boxes())
      if (!box->isHidden()) return false;
    return true;
  }

  static std::vector<std::string> list_items(OutboundTicketWindow& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.列表框->count(); ++i) out.push_back(w.列表框->item_text(i));
    return out;
  }

  // Declared before window_, so it outlives the window even when the members are destroyed without
  // TearDown having run.
  FakeWeighing weighing;
  std::optional<text::ScopedTestClock> clock_;
  std::unique_ptr<OutboundTicketWindow> window_;
};

// ---- the window at open ---------------------------------------------------------------------

TEST_F(OutboundWeighingTest, OpensIdleWithItsControlsCachesAndClock) {
  // Until a plate is entered only the plate box, the yard list button and the general buttons are
  // of use. The ticket boxes and their two list buttons stay hidden.
  OutboundTicketWindow& w = open();
  EXPECT_EQ(w.windowTitle().toStdString(), "出库检斤");
  EXPECT_EQ(w.size(), QSize(720, 468));
  EXPECT_EQ(text_of(w.标签时间), "2024-03-05 10:30:15");
  EXPECT_EQ(text_of(w.标签出库单号), "");
  EXPECT_FALSE(w.outbound_manual_mode);
  EXPECT_FALSE(w.时钟1->isActive());
  EXPECT_EQ(w.时钟1->objectName(), "时钟1");
  EXPECT_TRUE(fields_hidden(w));
  EXPECT_TRUE(w.按钮打开计划->isHidden());
  EXPECT_TRUE(w.按钮打开品名->isHidden());
  EXPECT_FALSE(w.按钮打开在库->isHidden());
  EXPECT_TRUE(w.列表框->isHidden());
  EXPECT_EQ(w.列表框->size(), QSize(150, 100));
  EXPECT_EQ(w.列表框->parentWidget(), &w) << "a list inside the window";
  EXPECT_TRUE(w.标签手工警告->isHidden());
  EXPECT_EQ(text_of(w.标签手工警告), "注：当前为手工检斤模式");
  // Windows colours keep red in the lowest byte, so 255 is pure red.
  EXPECT_EQ(ui::to_windows_colour(w.标签手工警告->palette().color(QPalette::Window)), 255);
  EXPECT_EQ(w.超级按钮保存->text().toStdString(), "保存");
  EXPECT_EQ(w.超级按钮清除->text().toStdString(), "清除");
  EXPECT_EQ(w.按钮手工->text().toStdString(), "手工检斤");
  EXPECT_EQ(focus_name(), "编辑框车号");
  // Both lists are read when the window opens, in contrast to the modification window, which loads
  // its vehicles at the first lookup.
  EXPECT_EQ(outbound::outbound_group(station).plan_cache.size(), 3u);
  EXPECT_EQ(outbound::outbound_group(station).vehicle_cache.size(), 3u);

  // The named controls and their tags.
  const std::vector<std::pair<const char*, const char*>> tags = {
      {"编辑框车号", "车号"},     {"编辑框运输单位", "承运"}, {"编辑框司机", "司机"},     {"编辑框电话", "司机电话"},
      {"编辑框毛重", "毛重"},     {"编辑框皮重", "皮重"},     {"编辑框数量", "净重"},     {"编辑框计划号", "计划"},
      {"编辑框发货单位", "发货单位"}, {"编辑框发货地点", "发货地点"}, {"编辑框收货单位", "收货单位"},
      {"编辑框收货地点", "收货地点"}, {"编辑框品名", "品名"}, {"编辑框货位", "仓位"},     {"编辑框单价", "单价"},
      {"编辑框金额", ""}};
  // Tags are compared with the kind of the open list. 编辑框品名 carries the kind of its list, while
  // 编辑框计划号 carries 计划 and its list has the kind 计划号.
  for (const auto& [name, tag] : tags) {
    ui::EditBox* box = find<ui::EditBox>(&w, name);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tag, tag) << name;
  }
  for (const char* name : {"按钮打开在库", "按钮打开计划", "按钮打开品名", "超级按钮保存", "超级按钮清除", "按钮手工"}) {
    EXPECT_NE(find<ui::Button>(&w, name), nullptr);
  }
  for (const char* name : {"标签出库单号", "标签时间", "标签手工警告", "标签提示"}) EXPECT_NE(find<ui::Label>(&w, name), nullptr);
  EXPECT_NE(find<ui::ListBox>(&w, "列表框"), nullptr);
  // Found as a child of the window by its object name, so the timer belongs to the window.
  EXPECT_NE(w.findChild<QTimer*>("时钟1"), nullptr);
}

TEST_F(OutboundWeighingTest, TheFocusFollowsTheFormAndSkipsTheListButtons) {
  OutboundTicketWindow& w = open();
  // An empty answer stands for a weighing closed without a weight. The form still opens in full,
  // which puts all the boxes into the walk below.
  weighing.answer("");
  enter_plate(w, "黑Z00001");
  ASSERT_TRUE(fields_shown(w));
  std::vector<std::string> order;
  QWidget* at = w.编辑框车号;
  // Follows Qt's focus chain, which also holds widgets that Tab does not reach. The limit of 40
  // ends the walk if the chain does not lead back to the plate box.
  do {
    order.push_back(at->objectName().toStdString());
    at = at->nextInFocusChain();
    // Skips what Tab would skip: widgets without a Tab policy, hidden ones and disabled ones.
    // Stopping at the plate box keeps this inner loop from circling.
    while (at != w.编辑框车号 && (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisible() || !at->isEnabled()))
      at = at->nextInFocusChain();
  } while (at != w.编辑框车号 && order.size() < 40);
  // The save button follows the price directly and the weight boxes come after it, so a clerk
  // using the keyboard reaches 保存 without passing the weighed and calculated figures.
  EXPECT_EQ(order, (std::vector<std::string>{"编辑框车号", "编辑框运输单位", "编辑框司机", "编辑框电话", "编辑框计划号",
                                             "编辑框发货单位", "编辑框发货地点", "编辑框收货单位", "编辑框收货地点",
                                             "编辑框品名", "编辑框货位", "编辑框单价", "超级按钮保存", "编辑框毛重",
                                             "编辑框皮重", "编辑框数量", "编辑框金额", "超级按钮清除", "按钮手工"}));
}

// ---- the first weighing ------------------------------------------------------------------------

TEST_F(OutboundWeighingTest, AKnownPlateStartsANewTicketWithItsCarrierAndStoresTheTare) {
  // Gives the file a highest number of 41, so the new ticket must be CK00042. Its net of 20000
  // also puts JH0001 at 25000 before the test begins.
  complete_ticket("CK00041", "黑A99999");
  OutboundTicketWindow& w = open();
  weighing.answer("15020");
  enter_plate(w, "黑A12345");

  // One plate and one Enter must open one weighing. A second call would mean that the plate had
  // been loaded twice.
  ASSERT_EQ(weighing.calls().size(), 1u);
  EXPECT_EQ(weighing.calls()[0].mode, tickets::WeighingMode::Scale);
  EXPECT_EQ(weighing.calls()[0].opener, &w) << "the dialog is modal over this window";
  EXPECT_FALSE(weighing.calls()[0].with_manual_callback) << "nothing here is locked by the manual dialog";
  EXPECT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kTare);
  EXPECT_TRUE(fields_shown(w));
  EXPECT_FALSE(w.按钮打开计划->isHidden());
  EXPECT_EQ(text_of(w.标签出库单号), "CK00042");
  EXPECT_EQ(w.编辑框发货单位->text_utf8(), kUnitName);
  EXPECT_EQ(w.编辑框运输单位->text_utf8(), "顺达运输有限公司");
  EXPECT_EQ(w.编辑框司机->text_utf8(), "张师傅");
  EXPECT_EQ(w.编辑框电话->text_utf8(), "13100000001");
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "15020");
  EXPECT_EQ(w.编辑框毛重->text_utf8(), "");
  // The weight went to the carrier, which is filled: on to the plan.
  EXPECT_EQ(focus_name(), "编辑框计划号");
  EXPECT_EQ(text_of(w.标签提示), " 计划编号。空格键：打开已有计划编号列表。无计划可不填，直接回车跳过。");

  // A plan number and Enter fill the plan's fields and move on.
  type_text(w.编辑框计划号, "JH0001");
  // Enter does two things here: it looks up the plan and then moves on as Tab does, to 编辑框发货单位.
  press(w.编辑框计划号, Qt::Key_Return);
  EXPECT_EQ(w.编辑框收货单位->text_utf8(), "远禾集团大连公司");
  EXPECT_EQ(w.编辑框发货地点->text_utf8(), "五常市拉林镇");
  EXPECT_EQ(w.编辑框收货地点->text_utf8(), "大连市中山区港湾街");
  EXPECT_EQ(w.编辑框品名->text_utf8(), "玉米");
  EXPECT_EQ(w.编辑框单价->text_utf8(), "1.2345");
  EXPECT_EQ(focus_name(), "编辑框发货单位");
  type_text(w.编辑框货位, "k-2");

  dialogs.expect_message("保存成功!").title("").icon(ui::Icon::None);
  click(w.超级按钮保存);
  // The gross is checked by its type because an unset gross must be null, not 0 or an empty text.
  // State 1 marks the ticket as waiting for its second weighing.
  EXPECT_EQ(query("SELECT 单号, 计划号, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品名, 日期, 皮重, typeof(毛重), 单价, "
                  "出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, 检斤状态, 手工标志, 修改标志 "
                  "FROM 检斤出库单 WHERE 车号 = '黑A12345'"),
            (Rows{{"CK00042", "JH0001", "", "测试粮库", "远禾集团大连公司", "五常市拉林镇", "大连市中山区港湾街", "玉米",
                   "2024年3月5日 10:30:15", "15020", "null", "1.2345", "k-2", "顺达运输有限公司", "张师傅",
                   "13100000001", "黑A12345", "", "0", "0", "1", "假", "假"}}));
  EXPECT_EQ(totals(), (Rows{{"JH0001", "25000"}, {"JH0002", "0"}, {"JH0012", "0"}})) << "a tare counts for no plan";
  // Back to idle.
  EXPECT_TRUE(fields_hidden(w));
  EXPECT_EQ(w.编辑框车号->text_utf8(), "");
  EXPECT_EQ(text_of(w.标签出库单号), "");
  EXPECT_EQ(focus_name(), "编辑框车号");
}

// An unknown plate is not refused: the ticket starts with empty carrier fields. The focus stays in
// 编辑框运输单位 since there is something to type; a filled carrier would pass it on to the plan.
TEST_F(OutboundWeighingTest, APlateNotInTheVehicleListLeavesTheCarrierToTheClerk) {
  OutboundTicketWindow& w = open();
  weighing.answer("9800");
  enter_plate(w, "辽C11111");
  EXPECT_EQ(text_of(w.标签出库单号), "CK00001") << "the first ticket of the file";
  EXPECT_EQ(w.编辑框运输单位->text_utf8(), "");
  EXPECT_EQ(w.编辑框司机->text_utf8(), "");
  EXPECT_EQ(w.编辑框电话->text_utf8(), "");
  EXPECT_EQ(focus_name(), "编辑框运输单位");
  EXPECT_EQ(text_of(w.标签提示), " 承运单位名称，可不填。");
  // Enter in a shared box moves on as Tab.
  type_text(w.编辑框运输单位, "个体");
  press(w.编辑框运输单位, Qt::Key_Return);
  EXPECT_EQ(focus_name(), "编辑框司机");
  // A plan number that is no plan leaves the plan fields; Enter still moves on.
  w.编辑框计划号->setFocus();
  settle();
  type_text(w.编辑框计划号, "JH9999");
  press(w.编辑框计划号, Qt::Key_Return);
  EXPECT_EQ(w.编辑框发货单位->text_utf8(), kUnitName);
  EXPECT_EQ(w.编辑框品名->text_utf8(), "");
  // The move to the next box does not depend on the plan having been found.
  EXPECT_EQ(focus_name(), "编辑框发货单位");
  // An empty price is stored as 0.
  dialogs.expect_message("保存成功!");
  click(w.超级按钮保存);
  EXPECT_EQ(query("SELECT 单号, 承运单位, 计划号, 单价, 皮重 FROM 检斤出库单"), (Rows{{"CK00001", "个体", "JH9999", "0", "9800"}}));
}

TEST_F(OutboundWeighingTest, AWeighingClosedWithoutAWeightWritesNothingAndADoubleClickWeighsAgain) {
  OutboundTicketWindow& w = open();
  weighing.answer("");
  enter_plate(w, "黑A12345");
  EXPECT_TRUE(fields_shown(w));
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "");
  EXPECT_EQ(focus_name(), "编辑框车号");
  EXPECT_EQ(text_of(w.标签出库单号), "CK00001");
  // The save checks the tare before it writes anything, so the table stays empty. No second
  // weighing is opened by the refusal.
  dialogs.expect_message("皮重不能为空").title("").icon(ui::Icon::Critical);
  click(w.超级按钮保存);
  EXPECT_EQ(w.编辑框单价->text_utf8(), "0.00") << "an empty price becomes 0.00 first";
  EXPECT_EQ(query("SELECT count(*) FROM 检斤出库单"), (Rows{{"0"}}));

  weighing.answer("15000");
  // A double click in a weight box opens the weighing again. Its result moves the focus to the
  // carrier, which is filled and hands it on to 编辑框计划号.
  double_click(w.编辑框皮重);
  // Lets the chained focus changes finish before the focus is checked.
  settle();
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "15000");
  EXPECT_EQ(focus_name(), "编辑框计划号");
}

// ---- the second weighing ------------------------------------------------------------------------

TEST_F(OutboundWeighingTest, APendingPlateIsCompletedCountedForItsPlanPrintedAndCleared) {
  pending_ticket("CK00007", "黑A12345");
  OutboundTicketWindow& w = open();
  // The fraction stays in the gross box and in the stored gross, but the net uses whole kilograms:
  // 35000 - 15000 = 20000, and 20000 at 1.2345 is 24690.00.
  weighing.answer("35000.6");
  enter_plate(w, "黑A12345");
  EXPECT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kGross);
  EXPECT_EQ(text_of(w.标签出库单号), "CK00007");
  EXPECT_EQ(w.编辑框运输单位->text_utf8(), "顺达运输有限公司");
  EXPECT_EQ(w.编辑框计划号->text_utf8(), "JH0001");
  EXPECT_EQ(w.编辑框品名->text_utf8(), "玉米");
  EXPECT_EQ(w.编辑框货位->text_utf8(), "k-1");
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "15000");
  EXPECT_EQ(w.编辑框单价->text_utf8(), "1.2345");
  EXPECT_EQ(w.编辑框毛重->text_utf8(), "35000.6");
  EXPECT_EQ(w.编辑框数量->text_utf8(), "20000") << "whole kilograms of both";
  EXPECT_EQ(w.编辑框金额->text_utf8(), "24690.00");
  EXPECT_EQ(focus_name(), "编辑框计划号");

  // This callback runs while the print window is open, which makes it the place to check that the
  // commit has happened and the form has not been cleared yet.
  expect_print([&](outbound::OutboundTicketPrintWindow& print) {
    EXPECT_EQ(print.parentWidget(), &w);
    EXPECT_EQ(query("SELECT 检斤状态 FROM 检斤出库单"), (Rows{{"2"}})) << "committed before the print";
    EXPECT_TRUE(fields_shown(w)) << "the form is cleared once the print window has closed";
  });
  click(w.超级按钮保存);
  EXPECT_EQ(query("SELECT 单号, 毛重, 皮重, 净重, 单价, 金额, 日期, 检斤状态, 手工标志, 修改标志 FROM 检斤出库单"),
            (Rows{{"CK00007", "35000.6", "15000", "20000", "1.2345", "24690", "2024年3月5日 10:30:15", "2", "假", "假"}}));
  // The plan began at 5000 and gains the net of 20000. A first weighing alone leaves it unchanged.
  EXPECT_EQ(totals(), (Rows{{"JH0001", "25000"}, {"JH0002", "0"}, {"JH0012", "0"}}));
  EXPECT_EQ(line_of(printed(), "单号"), "单号：CK00007 日期：2024年3月5日 10:30:15 重量：公斤 单价：元/公斤 金额：元");
  EXPECT_TRUE(fields_hidden(w));
  EXPECT_EQ(w.编辑框车号->text_utf8(), "");
  EXPECT_EQ(focus_name(), "编辑框车号");
}

TEST_F(OutboundWeighingTest, TheGrossGoesToItsBoxWhicheverBoxIsDoubleClicked) {
  pending_ticket("CK00001", "黑A12345");
  pending_ticket("CK00002", "黑A12345", "JH0002", 14000);  // a second pending ticket: the first is completed
  OutboundTicketWindow& w = open();
  weighing.answer("");
  enter_plate(w, "黑A12345");
  EXPECT_EQ(text_of(w.标签出库单号), "CK00001");
  EXPECT_EQ(focus_name(), "编辑框车号");
  weighing.answer("30000");
  // The double click is on the tare, yet the weight goes to the gross, because the window's stage
  // and not the clicked box decides the target. The stored tare of 15000 must survive.
  double_click(w.编辑框皮重);
  settle();
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "15000");
  EXPECT_EQ(w.编辑框毛重->text_utf8(), "30000");
  EXPECT_EQ(w.编辑框数量->text_utf8(), "15000");
  // Typing the tare computes nothing; the next gross does.
  w.编辑框皮重->clear();
  type_text(w.编辑框皮重, "14000.9");
  // Still 30000 - 15000, as the changed tare has not been used yet.
  EXPECT_EQ(w.编辑框数量->text_utf8(), "15000");
  w.编辑框毛重->clear();
  type_text(w.编辑框毛重, "31000");
  // 31000 less the tare cut to 14000 gives 17000, and 17000 at 1.2345 gives the 20986.50 below.
  EXPECT_EQ(w.编辑框数量->text_utf8(), "17000");
  EXPECT_EQ(w.编辑框金额->text_utf8(), "20986.50");
  // And the price computes the amount again.
  w.编辑框单价->clear();
  type_text(w.编辑框单价, "2");
  // 17000 at a price of 2. The price changes the amount and leaves the quantity alone.
  EXPECT_EQ(w.编辑框金额->text_utf8(), "34000.00");
}

TEST_F(OutboundWeighingTest, CompletingWithoutAPlanChangesNoPlanAndStoresTheModeOfThisWeighing) {
  pending_ticket("CK00001", "黑A12345", "");
  // Sets the flag that the second weighing must replace. The gross comes from the scale, so the
  // completed ticket ends with 假 although its tare was typed.
  execute("UPDATE 检斤出库单 SET 手工标志 = TRUE");  // the tare was typed by hand
  OutboundTicketWindow& w = open();
  weighing.answer("25000");
  enter_plate(w, "黑A12345");
  expect_print();
  // One print is expected. A key press that both activated the button and counted as a click would
  // save or print a second time.
  press(w.超级按钮保存, Qt::Key_Return);  // Enter on 保存 saves once
  EXPECT_EQ(query("SELECT 手工标志, 净重, 计划号 FROM 检斤出库单"), (Rows{{"假", "10000", ""}}));
  // An empty plan number is allowed, and JH0001 keeps its starting 5000.
  EXPECT_EQ(totals(), (Rows{{"JH0001", "5000"}, {"JH0002", "0"}, {"JH0012", "0"}}));
}

// Each case spoils a form that was ready to save, so the message can only come from the box
// emptied. The last case empties two boxes and shows that the plate is checked before the gross.
TEST_F(OutboundWeighingTest, ValidationRefusesInItsOrder) {
  struct Case {
    const char* what;
    bool pending;
    std::function<void(OutboundTicketWindow&)> spoil;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no plate", false, [](OutboundTicketWindow& w) { w.编辑框车号->clear(); }, "车号不能为空"},
      {"no tare", false, [](OutboundTicketWindow& w) { w.编辑框皮重->clear(); }, "皮重不能为空"},
      {"no gross", true, [](OutboundTicketWindow& w) { w.编辑框毛重->clear(); }, "毛重不能为空"},
      {"no variety", true, [](OutboundTicketWindow& w) { w.编辑框品名->clear(); }, "品名不能为空"},
      {"no plate before no gross", true,
       [](OutboundTicketWindow& w) {
         w.编辑框毛重->clear();
         w.编辑框车号->clear();
       },
       "车号不能为空"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    execute("DELETE FROM 检斤出库单");
    if (c.pending) pending_ticket("CK00001", "黑A12345");
    const Rows before = snapshot();
    OutboundTicketWindow& w = open();
    weighing.answer(c.pending ? "35000" : "15000");
    enter_plate(w, "黑A12345");
    // Done after the weighing, which would otherwise fill the weight box again.
    c.spoil(w);
    dialogs.expect_message(c.message).title("").icon(ui::Icon::Critical).buttons(ui::Buttons::Ok);
    click(w.超级按钮保存);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fields_shown(w)) << "the ticket stays on screen";
  }
}

// ---- the lists -------------------------------------------------------------------------------

TEST_F(OutboundWeighingTest, SpaceOpensTheYardListWhoseItemLoadsThePlate) {
  pending_ticket("CK00001", "黑A12345");
  pending_ticket("CK00002", "吉B00777");
  complete_ticket("CK00003", "黑A54321");
  OutboundTicketWindow& w = open();
  press(w.编辑框车号, Qt::Key_Space);
  EXPECT_EQ(w.编辑框车号->text_utf8(), "") << "the space is not typed";
  EXPECT_TRUE(w.列表框->isVisible());
  EXPECT_EQ(list_items(w), (std::vector<std::string>{"黑A12345", "吉B00777"}));
  // QRect::bottom is the last row inside the box, so one more puts the list directly under it
  // without overlap.
  EXPECT_EQ(w.列表框->geometry(), QRect(w.编辑框车号->x(), w.编辑框车号->geometry().bottom() + 1, 150, 100));
  EXPECT_EQ(w.list_kind, "车号");
  // Down moves from the box into the list and selects the first entry. A second Down, now in the
  // list, reaches 吉B00777.
  press(w.编辑框车号, Qt::Key_Down);
  EXPECT_EQ(focus_name(), "列表框");
  EXPECT_EQ(w.列表框->selected_index(), 0);
  press(w.列表框, Qt::Key_Down);
  weighing.answer("21000");
  // Taking an entry does what typing the plate and Enter would do: it loads the pending ticket and
  // opens the weighing.
  press(w.列表框, Qt::Key_Return);
  EXPECT_EQ(weighing.calls().size(), 1u) << "taken once";
  EXPECT_EQ(w.编辑框车号->text_utf8(), "吉B00777");
  EXPECT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kGross);
  EXPECT_EQ(text_of(w.标签出库单号), "CK00002");
  EXPECT_EQ(w.编辑框毛重->text_utf8(), "21000");
  EXPECT_TRUE(w.列表框->isHidden());
  EXPECT_EQ(focus_name(), "编辑框计划号");
}

// The filter matches any part of a plate. A finds both 黑A plates, A5 leaves 黑A54321, and A5x
// matches nothing and hides the list until Backspace makes it A5 again.
TEST_F(OutboundWeighingTest, TypingAPlateFiltersTheVehicleListAndTheListKeysWork) {
  OutboundTicketWindow& w = open();
  type_text(w.编辑框车号, "A");
  EXPECT_TRUE(w.列表框->isVisible());
  EXPECT_EQ(list_items(w), (std::vector<std::string>{"黑A12345", "黑A54321"}));
  type_text(w.编辑框车号, "5");
  EXPECT_EQ(list_items(w), (std::vector<std::string>{"黑A54321"}));
  type_text(w.编辑框车号, "x");
  EXPECT_TRUE(w.列表框->isHidden()) << "nothing matches";
  press(w.编辑框车号, Qt::Key_Backspace);
  EXPECT_TRUE(w.列表框->isVisible());
  // Into the list and Backspace: back to the box, as typed there.
  press(w.编辑框车号, Qt::Key_Down);
  EXPECT_EQ(focus_name(), "列表框");
  // Backspace in the list moves to the box, whose text is selected on entry, and acts there. The
  // selected A5 is deleted as a whole, and with an empty box the list closes.
  press(w.列表框, Qt::Key_Backspace);
  EXPECT_EQ(focus_name(), "编辑框车号");
  EXPECT_EQ(w.编辑框车号->text_utf8(), "") << "the box's text was selected on entry";
  EXPECT_TRUE(w.列表框->isHidden());

  // A list without a selection takes nothing.
  type_text(w.编辑框车号, "黑");
  ASSERT_TRUE(w.列表框->isVisible());
  w.列表框->setFocus();
  settle();
  // Removes the selection while the list keeps the focus, a state that Down from the box does not
  // produce.
  w.列表框->set_selected_index(-1);
  press(w.列表框, Qt::Key_Return);
  press(w.列表框, Qt::Key_Space);
  EXPECT_EQ(w.编辑框车号->text_utf8(), "黑");
  // No weighing may open, since Enter and Space had nothing to take.
  EXPECT_TRUE(weighing.calls().empty());
  // A click on an item takes it.
  weighing.answer("");
  choose_item(w.列表框, "黑A54321");
  settle();
  EXPECT_EQ(w.编辑框车号->text_utf8(), "黑A54321");
  EXPECT_EQ(w.编辑框司机->text_utf8(), "王师傅");
  EXPECT_EQ(weighing.calls().size(), 1u);
}

TEST_F(OutboundWeighingTest, ThePlanAndVarietyListsFillTheirBoxesAndMoveToTheStoragePlace) {
  OutboundTicketWindow& w = open();
  weighing.answer("15000");
  // A plate without a vehicle entry is enough: the plan and variety lists do not depend on the
  // carrier.
  enter_plate(w, "辽C11111");
  w.编辑框计划号->setFocus();
  settle();
  press(w.编辑框计划号, Qt::Key_Space);
  EXPECT_EQ(list_items(w), (std::vector<std::string>{"JH0001", "JH0002", "JH0012"}));
  EXPECT_EQ(w.list_kind, "计划号");
  // Filters the open list by the text in the box: the 1 is found in JH0001 and JH0012 but not in
  // JH0002.
  type_text(w.编辑框计划号, "1");
  EXPECT_EQ(list_items(w), (std::vector<std::string>{"JH0001", "JH0012"}));
  press(w.编辑框计划号, Qt::Key_Down);
  press(w.列表框, Qt::Key_Down);
  press(w.列表框, Qt::Key_Space);
  EXPECT_EQ(w.编辑框计划号->text_utf8(), "JH0012");
  EXPECT_EQ(w.编辑框收货单位->text_utf8(), "通达粮贸");
  EXPECT_EQ(w.编辑框品名->text_utf8(), "高粱");
  EXPECT_EQ(w.编辑框单价->text_utf8(), "2.0000");
  EXPECT_TRUE(w.列表框->isHidden());
  // Taking a plan from the list goes straight to the storage place. Enter in the plan box goes to
  // 编辑框发货单位 instead.
  EXPECT_EQ(focus_name(), "编辑框货位");
  EXPECT_EQ(text_of(w.标签提示), " 出库的仓位编号，如1号库编号‘k-1’，可不填。");

  // The varieties in use, from the button; the list serves the variety box.
  click(w.按钮打开品名);
  EXPECT_EQ(list_items(w), (std::vector<std::string>{"玉米", "大豆"}));
  // The button opens the list under the variety box, the box it fills, and not under the button.
  EXPECT_EQ(w.列表框->pos(), QPoint(w.编辑框品名->x(), w.编辑框品名->geometry().bottom() + 1));
  choose_item(w.列表框, "大豆");
  settle();
  EXPECT_EQ(w.编辑框品名->text_utf8(), "大豆");
  EXPECT_EQ(focus_name(), "编辑框货位");
  EXPECT_TRUE(w.列表框->isHidden()) << "the list goes with its focus";

  // A list left for another control goes too.
  press(w.编辑框品名, Qt::Key_Space);
  ASSERT_TRUE(w.列表框->isVisible());
  w.列表框->setFocus();
  settle();
  w.超级按钮清除->setFocus();
  settle();
  EXPECT_TRUE(w.列表框->isHidden());
}

TEST_F(OutboundWeighingTest, EachSharedBoxShowsItsHintAndEntersAnotherKindOfListHidden) {
  OutboundTicketWindow& w = open();
  weighing.answer("");
  enter_plate(w, "辽C11111");
  const std::vector<std::pair<ui::EditBox*, const char*>> hints = {
      {w.编辑框车号, " 输入车号。空格键：打开已检毛重车列表；向下光标键：进入列表；输入其它字符：打开运输单位设置中的车号列表"},
      {w.编辑框计划号, " 计划编号。空格键：打开已有计划编号列表。无计划可不填，直接回车跳过。"},
      {w.编辑框品名, " 出库的品种名称，必填项。空格键：打开品种列表。"},
      {w.编辑框货位, " 出库的仓位编号，如1号库编号‘k-1’，可不填。"},
      {w.编辑框单价, " 必填项，除非你想白送。注意：这里是公斤单价。"},
      {w.编辑框司机, ""},
      {w.编辑框电话, ""},
      {w.编辑框发货单位, ""},
      {w.编辑框收货地点, ""},
  };
  w.超级按钮清除->setFocus();  // out of the plate box, which has it after the load
  settle();
  // The order matters for the empty hints: 编辑框司机 comes right after the price box, so its empty
  // label shows that the previous hint was removed and not merely left unset.
  for (const auto& [box, hint] : hints) {
    // Filled before the focus arrives, so that selecting the whole text on entry has something to
    // select.
    box->setText(QString::fromUtf8("xy"));
    box->setFocus();
    settle();
    EXPECT_EQ(text_of(w.标签提示), hint) << box->objectName().toStdString();
    // The window remembers the last box entered. The lists and the return from the manual mode
    // button use it as their target.
    EXPECT_EQ(w.outbound_input_target, box);
    EXPECT_EQ(box->selectedText(), QString::fromUtf8("xy")) << "the whole text is selected";
    // No space goes into a shared box.
    type_text(box, " ");
    EXPECT_EQ(box->text_utf8(), "xy");
  }
  w.超级按钮保存->setFocus();
  settle();
  EXPECT_EQ(text_of(w.标签提示), "保存数据。");

  // The carrier box: its hint while empty; filled, it passes the focus on.
  w.编辑框运输单位->clear();
  w.编辑框运输单位->setFocus();
  settle();
  EXPECT_EQ(text_of(w.标签提示), " 承运单位名称，可不填。");
  EXPECT_EQ(focus_name(), "编辑框运输单位");
  w.编辑框司机->setFocus();
  settle();
  w.编辑框运输单位->set_text("通达物流");
  w.编辑框运输单位->setFocus();
  settle();
  // A filled carrier passes over driver and telephone, which came from the same vehicle entry, and
  // goes to the plan box.
  EXPECT_EQ(focus_name(), "编辑框计划号");

  // A list stays while the focus is in a box of its kind and goes elsewhere.
  w.编辑框品名->setFocus();
  settle();
  press(w.编辑框品名, Qt::Key_Space);
  ASSERT_TRUE(w.列表框->isVisible());
  // The focus is already in this box and its tag equals the kind of the list, so the list must
  // stay open.
  w.编辑框品名->setFocus();
  settle();
  EXPECT_TRUE(w.列表框->isVisible());
  w.编辑框货位->setFocus();
  settle();
  EXPECT_TRUE(w.列表框->isHidden());
  // The plan box's tag is no list kind: entering it hides even the plan list.
  w.编辑框计划号->clear();
  click(w.按钮打开计划);  // the focus stays in 货位
  ASSERT_TRUE(w.列表框->isVisible());
  EXPECT_EQ(w.list_kind, "计划号");
  w.编辑框计划号->setFocus();
  settle();
  EXPECT_TRUE(w.列表框->isHidden());
}

TEST_F(OutboundWeighingTest, FailedListQueriesSayWhichAndChangeNothing) {
  OutboundTicketWindow& w = open();
  weighing.answer("");
  enter_plate(w, "辽C11111");
  // The text is part of the yard list's query. The test refuses this one statement while the
  // others go on working, and checks that the message names the list that failed.
  refuse("检斤状态 = 1 ORDER BY");
  dialogs.expect_message("查询检斤车号失败").title("").icon(ui::Icon::None);
  click(w.按钮打开在库);
  EXPECT_TRUE(w.列表框->isHidden());
  refuse("FROM 品种表");
  dialogs.expect_message("查询品名表失败").title("").icon(ui::Icon::None);
  click(w.按钮打开品名);
  EXPECT_TRUE(w.列表框->isHidden());
  refuse_nothing();
}

// ---- failures ---------------------------------------------------------------------------------------

TEST_F(OutboundWeighingTest, AFailedPlateQueryLeavesTheWindowIdle) {
  pending_ticket("CK00001", "黑A12345");
  OutboundTicketWindow& w = open();
  weighing.answer("15000");
  enter_plate(w, "辽C11111");  // a first weighing on screen
  ASSERT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kTare);
  // enter_plate adds to the text that is there, so the first plate has to go.
  w.编辑框车号->clear();
  refuse("车号 = ? AND 检斤状态");
  dialogs.expect_message("查询检斤车号失败").title("").icon(ui::Icon::None);
  enter_plate(w, "黑A12345");
  refuse_nothing();
  EXPECT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kIdle);
  EXPECT_TRUE(fields_hidden(w));
  EXPECT_EQ(text_of(w.标签出库单号), "");
  EXPECT_EQ(w.编辑框车号->text_utf8(), "黑A12345") << "the plate stays to be tried again";
  EXPECT_EQ(focus_name(), "编辑框车号");
  // A save now stores nothing: no stage is loaded.
  const Rows before = snapshot();
  // No message is expected here either: without a stage the button does nothing.
  click(w.超级按钮保存);
  EXPECT_EQ(snapshot(), before);
}

// The window still holds a ticket whose row is gone, while another pending ticket now has the same
// number and plate. The save must notice that its own row is missing and must not complete the
// other one.
TEST_F(OutboundWeighingTest, APendingTicketDeletedWhileOnScreenIsNotCountedNorPrinted) {
  const long long id = pending_ticket("CK00001", "黑A12345");
  OutboundTicketWindow& w = open();
  weighing.answer("35000");
  enter_plate(w, "黑A12345");
  execute("DELETE FROM 检斤出库单 WHERE id = ?", {id});  // from the modification window, meanwhile
  pending_ticket("CK00001", "黑A12345");                  // and the number weighed again
  const Rows before = snapshot();
  // For this failure the statement itself is the message and the Chinese sentence is the title.
  // The other save failures put their sentence in the message and leave the title empty.
  dialogs.expect_message(outbound::store::kCompleteTicketStatement).title("保存毛重检斤数据失败").icon(ui::Icon::None);
  click(w.超级按钮保存);
  EXPECT_EQ(snapshot(), before) << "no total counted, the other ticket untouched";
  EXPECT_FALSE(std::filesystem::exists(pdf()));
  EXPECT_TRUE(fields_shown(w));
}

// Covers the single insert of a first weighing and the transaction of a second one: begin, ticket
// update, plan total, commit. A refused commit reports the message of the write before it.
TEST_F(OutboundWeighingTest, FailedSavesKeepTheTicketOnScreenAndTheFileAsItWas) {
  struct Case {
    const char* what;
    bool pending;
    std::function<void()> fault;
    std::string message;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"tare insert", false, [this] { refuse_by_trigger("检斤出库单", "INSERT"); }, "保存皮重检斤数据失败", ""},
      {"tare commit", false, [this] { refuse("COMMIT"); }, "保存皮重检斤数据失败", ""},
      {"gross begin", true, [this] { refuse("BEGIN"); }, "启动事务失败", ""},
      {"gross update", true, [this] { refuse_by_trigger("检斤出库单", "UPDATE"); },
       outbound::store::kCompleteTicketStatement, "保存毛重检斤数据失败"},
      {"plan total", true, [this] { refuse_by_trigger("出库计划", "UPDATE"); }, "保存完成数量失败", ""},
      {"gross commit", true, [this] { refuse("COMMIT"); }, "保存完成数量失败", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    execute("DELETE FROM 检斤出库单");
    if (c.pending) pending_ticket("CK00001", "黑A12345");
    const Rows before = snapshot();
    OutboundTicketWindow& w = open();
    weighing.answer(c.pending ? "35000" : "15000");
    enter_plate(w, "黑A12345");
    // Applied after the plate has loaded, so the queries for the pending ticket and the next
    // number run as usual and only the save meets the fault.
    c.fault();
    dialogs.expect_message(c.message).title(c.title);
    click(w.超级按钮保存);
    // Lifted before the snapshot is read, together with the trigger, whichever of the two the case
    // used.
    refuse_nothing();
    drop_trigger();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fields_shown(w));
    EXPECT_EQ(w.编辑框车号->text_utf8(), "黑A12345");
    EXPECT_FALSE(std::filesystem::exists(pdf()));
  }
}

// A real lock takes the place of a refused statement. The writes succeed inside the transaction
// and the commit fails, because another connection is still reading the file.
TEST_F(OutboundWeighingTest, ASecondWeighingThatCannotCommitPrintsNothing) {
  pending_ticket("CK00001", "黑A12345");
  const Rows before = snapshot();
  OutboundTicketWindow& w = open();
  weighing.answer("35000");
  enter_plate(w, "黑A12345");
  // Shortens SQLite's wait for a lock to 50 milliseconds, so the commit gives up quickly.
  station.database.set_busy_timeout(50);
  HeldRead reader(path("sgdat.dat"));
  ASSERT_TRUE(reader.ok());
  dialogs.expect_message("保存完成数量失败").title("");
  click(w.超级按钮保存);
  // After the failed commit the window has to roll back. An open transaction would keep its locks
  // and make the next BEGIN fail.
  EXPECT_FALSE(station.database.in_transaction());
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(std::filesystem::exists(pdf()));
}

TEST_F(OutboundWeighingTest, AFirstWeighingWhoseNumberQueryFailedStoresNothing) {
  OutboundTicketWindow& w = open();
  // Refuses the query for the highest ticket number. The window opens the form without a number
  // and shows no message at that point; the missing number stops the save later.
  refuse("MAX(单号)");
  weighing.answer("15000");
  enter_plate(w, "黑A12345");
  refuse_nothing();
  EXPECT_EQ(text_of(w.标签出库单号), "");
  dialogs.expect_message("保存皮重检斤数据失败").title("");
  click(w.超级按钮保存);
  EXPECT_EQ(query("SELECT count(*) FROM 检斤出库单"), (Rows{{"0"}}));
  EXPECT_TRUE(fields_shown(w));
}

// ---- manual mode and the clock ---------------------------------------------------------------------

TEST_F(OutboundWeighingTest, ManualModeWeighsByHandShowsTheWarningAndRunsTheClock) {
  OutboundTicketWindow& w = open();
  w.outbound_input_target = nullptr;  // as before any box had the focus
  w.按钮手工->setFocus();
  settle();
  click(w.按钮手工);
  EXPECT_TRUE(w.outbound_manual_mode);
  EXPECT_TRUE(w.标签手工警告->isVisible());
  EXPECT_TRUE(w.时钟1->isActive());
  EXPECT_EQ(w.时钟1->interval(), 1000);
  EXPECT_EQ(focus_name(), "编辑框车号");

  clock_->set(QDateTime(QDate(2024, 3, 5), QTime(10, 31, 2)));
  // Calls the timer's handler directly, so the test does not wait a second for each tick.
  w.clock_tick();
  EXPECT_EQ(text_of(w.标签时间), "2024-03-05 10:31:02");
  const auto warning_colour = [&] { return ui::to_windows_colour(w.标签手工警告->palette().color(QPalette::Window)); };
  // 65535 has the red and green bytes full, which is yellow. Each tick swaps the warning between
  // red and yellow.
  EXPECT_EQ(warning_colour(), 65535);
  w.clock_tick();
  EXPECT_EQ(warning_colour(), 255);
  w.标签手工警告->set_back_colour(0x00FF00);
  w.clock_tick();
  EXPECT_EQ(warning_colour(), 255) << "any other colour becomes red";

  weighing.answer("14880");
  enter_plate(w, "黑A12345");
  EXPECT_EQ(weighing.calls().back().mode, tickets::WeighingMode::Manual);
  EXPECT_FALSE(weighing.calls().back().with_manual_callback);
  dialogs.expect_message("保存成功!");
  click(w.超级按钮保存);
  // The flag comes from the mode used for this weighing, and the typed weight is stored like one
  // from the scale.
  EXPECT_EQ(query("SELECT 皮重, 手工标志 FROM 检斤出库单"), (Rows{{"14880", "真"}}));

  w.编辑框车号->setFocus();
  settle();
  click(w.按钮手工);
  EXPECT_FALSE(w.outbound_manual_mode);
  EXPECT_TRUE(w.标签手工警告->isHidden());
  EXPECT_FALSE(w.时钟1->isActive());
  EXPECT_EQ(focus_name(), "编辑框车号") << "back to the box it served";
}

// Uses the station's own weighing in place of the fake, so the real manual dialog opens. It covers
// cancelling, a text that is no number and a correct weight, all on one ticket.
TEST_F(OutboundWeighingTest, TheStationsManualWeighingTakesTheTypedTextAndAWrongOneIsRefusedAtTheSave) {
  OutboundTicketWindow w(station, tickets::station_weighing(station));
  show(w);
  click(w.按钮手工);
  // Takes the weight by value in the inner handler, because the handler runs later, when the
  // dialog opens, and the parameter is gone by then.
  const auto typed_weight = [&](const std::string& weight) {
    dialogs.expect_window<tickets::ManualWeightDialog>([&, weight](tickets::ManualWeightDialog& d) {
      EXPECT_EQ(d.parentWidget(), &w);
      type_text(d.编辑框1, weight);
      click(d.按钮1);
    });
  };
  // 按钮2 closes the dialog without a weight. The tare stays empty and the focus goes back to the
  // plate box.
  dialogs.expect_window<tickets::ManualWeightDialog>([&](tickets::ManualWeightDialog& d) { click(d.按钮2); });
  type_text(w.编辑框车号, "黑A12345");
  press(w.编辑框车号, Qt::Key_Return);
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "");
  EXPECT_EQ(QApplication::focusWidget(), w.编辑框车号);

  // A text that is no number goes into the box as typed; the save refuses it.
  typed_weight("1488O");
  double_click(w.编辑框皮重);
  settle();
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "1488O");
  dialogs.expect_message("保存皮重检斤数据失败").title("").icon(ui::Icon::None);
  click(w.超级按钮保存);
  EXPECT_EQ(query("SELECT count(*) FROM 检斤出库单"), (Rows{{"0"}}));

  typed_weight("14880");
  double_click(w.编辑框皮重);
  settle();
  dialogs.expect_message("保存成功!");
  click(w.超级按钮保存);
  EXPECT_EQ(query("SELECT 皮重, 手工标志 FROM 检斤出库单"), (Rows{{"14880", "真"}}));
}

// close only hides the window here, as window_ still owns it. A timer left running would go on
// calling clock_tick on a closed window.
TEST_F(OutboundWeighingTest, ClosingTheWindowStopsItsClock) {
  OutboundTicketWindow& w = open();
  click(w.按钮手工);
  ASSERT_TRUE(w.时钟1->isActive());
  w.close();
  EXPECT_FALSE(w.时钟1->isActive());
}

// ---- the older build's seams ----------------------------------------------------------------------------

TEST_F(OutboundWeighingTest, TheOlderBuildsSeamsKeepTheButtonsAndServeTheLastBox) {
  // Must be set before open, so that the window is built with the older behaviour. The two list
  // buttons are then visible while the ticket boxes are still hidden.
  station.variants.set(outbound::OutboundTicketWindowVariant{false, false});
  OutboundTicketWindow& w = open();
  EXPECT_TRUE(fields_hidden(w));
  EXPECT_TRUE(w.按钮打开计划->isVisible());
  EXPECT_TRUE(w.按钮打开品名->isVisible());
  // With the focus last in the plate box, a variety taken from the button's
  // list goes into the plate box and loads as a plate.
  click(w.按钮打开品名);
  ASSERT_TRUE(w.列表框->isVisible());
  // Taking 玉米 counts as entering a plate, so a weighing opens and needs an answer.
  weighing.answer("");
  choose_item(w.列表框, "玉米");
  settle();
  EXPECT_EQ(w.编辑框车号->text_utf8(), "玉米");
  EXPECT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kTare);
  EXPECT_EQ(w.编辑框品名->text_utf8(), "");
}

// ---- a real scale on a pseudo-terminal ------------------------------------------------------------------

class OutboundScaleTest : public scale_test::ScaleWindowTest {};

// Sends bytes through a pseudo-terminal into the real reading dialog, so the serial port, the
// frame parsing and the handover of the weight are tested together.
TEST_F(OutboundScaleTest, TheTareComesFromTheScaleReadingDialog) {
  // Stores the scale settings before the weighing starts, since the dialog opens the port with
  // them.
  save_scale(scale_test::kEqualsLowFirst);
  OutboundTicketWindow w(station, tickets::station_weighing(station));
  show(w);
  dialogs.expect_window<tickets::ScaleReadingDialog>([&](tickets::ScaleReadingDialog& d) {
    EXPECT_EQ(d.parentWidget(), &w);
    ASSERT_TRUE(pty.write(scale_test::repeat(scale_test::equals_frame(15020), 8)));
    // The frames arrive while the event loop runs, so the confirm button becomes usable only after
    // a while. Clicking a disabled button would do nothing.
    ASSERT_TRUE(test_pty::wait_until([&] { return d.确认_按钮->isEnabled(); }));
    click(d.确认_按钮);
  });
  type_text(w.编辑框车号, "黑A12345");
  press(w.编辑框车号, Qt::Key_Return);
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "15020");
  EXPECT_TRUE(pty.wait_hang_up()) << "the port is closed again";
}

}  // namespace
}  // namespace outbound_test
