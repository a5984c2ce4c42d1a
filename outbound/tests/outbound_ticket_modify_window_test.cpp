// OutboundTicketModifyWindow driven by its control names: the load and its
// "CK" rule, corrections of a pending and a complete ticket (twice without
// reloading, with a changed plan), the carrier and plan fills, a save with
// nothing loaded, the deletion, and every failed step leaving the file.
#include "outbound/windows/outbound_ticket_modify_window.h"

#include <QApplication>

#include <string>
#include <vector>

#include "outbound/tests/outbound_ticket_fixture.h"
#include "outbound/windows/outbound_ticket_window.h"

namespace outbound_test {
namespace {

using harness::Rows;
using outbound::OutboundTicketModifyWindow;

// One day after the date on the fixture's tickets (2024年3月5日). A row stamped 2024年3月6日 14:05:00
// was therefore written by the window under test, not by the set-up.
const QDateTime kNow(QDate(2024, 3, 6), QTime(14, 5, 0));

// Keeps one modification window and the frozen clock for the length of a test. The station, the
// dialogs and the data file come from the base class.
class OutboundModifyTest : public OutboundTicketTest {
 protected:
  void SetUp() override {
    OutboundTicketTest::SetUp();
    clock_.emplace(kNow);
  }
  // Takes down in the reverse order of building: the window was constructed on the station, so it
  // goes before the clock and before the base class ends its part.
  void TearDown() override {
    window_.reset();
    clock_.reset();
    OutboundTicketTest::TearDown();
  }

  // A second call constructs the new window first and destroys the previous one on assignment.
  // References from an earlier call dangle after that, which is why the looping tests take a new
  // one on each pass.
  OutboundTicketModifyWindow& open() {
    window_ = std::make_unique<OutboundTicketModifyWindow>(station);
    show(*window_);
    return *window_;
  }

  // Clears first because the window opens with a number already in the box and typed keys would
  // join it. An empty number types nothing, but Enter is still pressed, so the empty case can be
  // tested as well.
  void load(OutboundTicketModifyWindow& w, const std::string& number) {
    w.编辑框1->clear();
    type_text(w.编辑框1, number);
    press(w.编辑框1, Qt::Key_Return);
  }

  // Sets the text without going through the keyboard. The calculated boxes still follow: a gross
  // retyped as 35200 over a tare of 15000 gives 20200 in 编辑框数量.
  static void retype(ui::EditBox* box, const std::string& text) {
    box->clear();
    box->set_text(text);
  }

  // Ordered by ID, so the rows stand in the order of the saves that copied them. A null gross, net
  // or amount reads as an empty string here.
  harness::Rows history() {
    return query("SELECT 单号, 计划号, 毛重, 皮重, 净重, 金额, 日期, 修改标志, 修改时间 FROM 已改出库单 ORDER BY ID");
  }

  // Optional so that SetUp and TearDown decide when the fixed time starts and ends, inside the
  // life of the base fixture.
  std::optional<text::ScopedTestClock> clock_;
  std::unique_ptr<OutboundTicketModifyWindow> window_;
};

// The data file holds no ticket here, yet the number box offers CK00001. Tests that save or delete
// that ticket rely on this and do not type the number.
TEST_F(OutboundModifyTest, OpensWithTheFirstNumberAndItsControls) {
  OutboundTicketModifyWindow& w = open();
  EXPECT_EQ(w.windowTitle().toStdString(), "出库单修改删除");
  EXPECT_EQ(w.size(), QSize(720, 438));
  EXPECT_EQ(w.编辑框1->text_utf8(), "CK00001");
  EXPECT_EQ(QApplication::focusWidget(), w.编辑框1);
  const std::vector<std::pair<const char*, const char*>> buttons = {
      {"超级按钮4", "取车辆信息"}, {"超级按钮5", "取计划信息"}, {"超级按钮1", "保存修改"},
      {"超级按钮2", "放弃修改"},   {"超级按钮6", "删除单据"},
  };
  for (const auto& [name, caption] : buttons) {
    ui::Button* b = find<ui::Button>(&w, name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text().toStdString(), caption);
  }
  EXPECT_NE(find<ui::Button>(&w, "超级按钮3"), nullptr);
  EXPECT_NE(find<ui::Label>(&w, "标签时间"), nullptr);
  EXPECT_EQ(w.form_boxes().size(), 17u);
  // Looks up each box by its own object name, which shows that the name is set and leads to an
  // edit box inside the window.
  for (ui::EditBox* box : w.form_boxes()) EXPECT_NE(find<ui::EditBox>(&w, box->objectName().toStdString()), nullptr);
}

// The name of the focused box is noted before each Enter. Seventeen presses therefore record the
// seventeen form boxes, and the last press leaves the focus on 超级按钮1 without pressing it.
TEST_F(OutboundModifyTest, EnterMovesFromBoxToBox) {
  complete_ticket("CK00001", "黑A12345");
  OutboundTicketModifyWindow& w = open();
  press(w.编辑框1, Qt::Key_Return);
  ASSERT_TRUE(w.loaded());
  EXPECT_EQ(QApplication::focusWidget(), w.编辑框1) << "Enter there loads";
  w.编辑框车号->setFocus();
  settle();
  std::vector<std::string> visited;
  for (int i = 0; i < 17; ++i) {
    visited.push_back(QApplication::focusWidget()->objectName().toStdString());
    press(Qt::Key_Return);
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"编辑框车号", "编辑框运输单位", "编辑框司机", "编辑框电话", "编辑框计划号",
                                               "编辑框合同号", "编辑框发货单位", "编辑框发货地点", "编辑框收货单位",
                                               "编辑框收货地点", "编辑框品名", "编辑框货位", "编辑框毛重", "编辑框皮重",
                                               "编辑框数量", "编辑框单价", "编辑框金额"}));
  EXPECT_EQ(QApplication::focusWidget(), w.超级按钮1);
  EXPECT_EQ(query("SELECT count(*) FROM 已改出库单"), (Rows{{"0"}})) << "Enter saves nothing on its way";
}

TEST_F(OutboundModifyTest, LoadingPutsThePrefixAndFindsNothingOrTheFirstRow) {
  complete_ticket("CK00012", "黑A12345");
  OutboundTicketModifyWindow& w = open();
  // Expected dialogs are announced before the action that opens them, because the call that
  // triggers a message does not return until the message has been answered.
  dialogs.expect_message("没有找到单据：CK12").title("").icon(ui::Icon::Critical);
  load(w, "12");
  EXPECT_EQ(w.编辑框1->text_utf8(), "CK12") << "the prefix is added, nothing is padded";
  EXPECT_FALSE(w.loaded());
  // A load that finds nothing must also lower the loading flag again, not just one that succeeds.
  EXPECT_FALSE(w.outbound_modify_loading);

  load(w, "00012");
  EXPECT_EQ(w.编辑框1->text_utf8(), "CK00012");
  ASSERT_TRUE(w.loaded());
  EXPECT_EQ(w.loaded()->row.id, 1);
  EXPECT_EQ(w.编辑框车号->text_utf8(), "黑A12345");
  EXPECT_EQ(w.编辑框运输单位->text_utf8(), "顺达运输有限公司");
  // The label shows the day alone, without leading zeros and without the time stored in the
  // ticket.
  EXPECT_EQ(w.标签时间->text().toStdString(), "2024-3-5");
  EXPECT_EQ(w.编辑框毛重->text_utf8(), "35000");
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "15000");
  EXPECT_EQ(w.编辑框数量->text_utf8(), "20000");
  EXPECT_EQ(w.编辑框单价->text_utf8(), "1.2345");
  // 20000 kg at 1.2345 gives 24690.00, shown with two decimals while the price keeps its four.
  EXPECT_EQ(w.编辑框金额->text_utf8(), "24690.00");
  EXPECT_EQ(w.编辑框计划号->text_utf8(), "JH0001");
  EXPECT_EQ(w.编辑框货位->text_utf8(), "k-1");
  EXPECT_TRUE(editable_and_white(w.编辑框毛重));
  EXPECT_TRUE(editable_and_white(w.编辑框皮重));
  EXPECT_EQ(w.outbound_modify_stage, outbound::kComplete);
  // This is the net already counted in the plan's total. A later save takes it off before adding
  // the new net, so it must be set by the load.
  EXPECT_EQ(w.outbound_modify_old_quantity, 20000);

  // A number in any case of "ck" stays as typed.
  load(w, "ck00012");
  EXPECT_EQ(w.编辑框1->text_utf8(), "ck00012");
  EXPECT_TRUE(w.loaded()) << "the data file compares numbers without case";

  dialogs.expect_message("请输入要修改或删除的出库单号").title("").icon(ui::Icon::Information);
  load(w, "");
  EXPECT_EQ(w.编辑框车号->text_utf8(), "") << "the form was cleared first";
  EXPECT_FALSE(w.loaded());
}

// A pending ticket has a tare and no gross, so only the tare can be corrected. The save goes
// through the pending update, shows a message and prints nothing.
TEST_F(OutboundModifyTest, APendingTicketHasItsTareCorrectedAndKeepsItsHistory) {
  pending_ticket("CK00001", "黑A12345");
  OutboundTicketModifyWindow& w = open();
  click(w.超级按钮3);
  EXPECT_TRUE(editable_and_white(w.编辑框皮重));
  EXPECT_TRUE(read_only_and_default(w.编辑框毛重)) << "a pending ticket has no gross yet";
  EXPECT_EQ(w.编辑框数量->text_utf8(), "");
  retype(w.编辑框皮重, "14800");
  EXPECT_EQ(w.编辑框数量->text_utf8(), "") << "without a gross nothing is computed";
  retype(w.编辑框合同号, "HT-改");
  dialogs.expect_message("保存成功!").title("").icon(ui::Icon::None);
  click(w.超级按钮1);
  EXPECT_EQ(query("SELECT 单号, 皮重, 合同号, 日期, 检斤状态, 手工标志, 修改标志, typeof(毛重) FROM 检斤出库单"),
            (Rows{{"CK00001", "14800", "HT-改", "2024年3月6日 14:05:00", "1", "假", "真", "null"}}));
  // The copy holds the row as it was before the save: the old tare, date and unset flag. Only the
  // last column, the time of the change, comes from the fixed clock.
  EXPECT_EQ(history(), (Rows{{"CK00001", "JH0001", "", "15000", "", "", "2024年3月5日 8:00:00", "假", "2024年3月6日 14:05:00"}}));
  // The plan stays at its starting 5000, because a ticket without a net has not been counted for
  // it.
  EXPECT_EQ(totals(), (Rows{{"JH0001", "5000"}, {"JH0002", "0"}, {"JH0012", "0"}}));
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "14800") << "the form stays";
}

// Each save must leave the window ready for the next one. The old quantity and the old plan have
// to follow what was just stored, or the second correction would be taken from the wrong figure.
TEST_F(OutboundModifyTest, ACompleteTicketIsCorrectedTwiceWithoutReloadingAndAcrossPlans) {
  complete_ticket("CK00001", "黑A12345");  // net 20000 on JH0001: 25000
  OutboundTicketModifyWindow& w = open();
  click(w.超级按钮3);
  retype(w.编辑框毛重, "35200");
  EXPECT_EQ(w.编辑框数量->text_utf8(), "20200");
  EXPECT_EQ(w.编辑框金额->text_utf8(), "24936.90");
  expect_print([](outbound::OutboundTicketPrintWindow& print) { EXPECT_NE(print.parentWidget(), nullptr); });
  click(w.超级按钮1);  // no message: the ticket prints again
  // 25000 less the old net 20000 plus the new net 20200 gives 25200.
  EXPECT_EQ(totals(), (Rows{{"JH0001", "25200"}, {"JH0002", "0"}, {"JH0012", "0"}}));
  EXPECT_EQ(w.outbound_modify_old_quantity, 20200);

  // Again without loading: corrected by what the first save stored.
  retype(w.编辑框皮重, "15100");
  EXPECT_EQ(w.编辑框数量->text_utf8(), "20100");
  expect_print();
  click(w.超级按钮1);
  // 25200 - 20200 + 20100 = 25100. Had the window still held the 20000 from the load, the total
  // would have come to 25300.
  EXPECT_EQ(totals(), (Rows{{"JH0001", "25100"}, {"JH0002", "0"}, {"JH0012", "0"}}));

  // To another plan: the old one gives back, the new one gets the net.
  retype(w.编辑框计划号, "JH0002");
  expect_print();
  click(w.超级按钮1);
  // JH0001 gives back the whole 20100 and returns to 5000, and JH0002 goes from 0 to 20100.
  EXPECT_EQ(totals(), (Rows{{"JH0001", "5000"}, {"JH0002", "20100"}, {"JH0012", "0"}}));
  EXPECT_EQ(query("SELECT 计划号, 毛重, 皮重, 净重, 金额, 检斤状态, 修改标志 FROM 检斤出库单"),
            (Rows{{"JH0002", "35200", "15100", "20100", "24813.45", "2", "真"}}));
  // Three saves make three copies, each the state before its save. The first still has the flag
  // unset, and the third still names JH0001 because the plan changed only with that save.
  EXPECT_EQ(history(),
            (Rows{{"CK00001", "JH0001", "35000", "15000", "20000", "24690", "2024年3月5日 9:30:00", "假", "2024年3月6日 14:05:00"},
                  {"CK00001", "JH0001", "35200", "15000", "20200", "24936.9", "2024年3月6日 14:05:00", "真",
                   "2024年3月6日 14:05:00"},
                  {"CK00001", "JH0001", "35200", "15100", "20100", "24813.45", "2024年3月6日 14:05:00", "真",
                   "2024年3月6日 14:05:00"}}));
  EXPECT_NE(line_of(printed(), "单号"), "") << "printed with the template";
}

// Discarding reads the ticket from the file again by the number in 编辑框1, so the quantity
// calculated from 99999 goes back to 20000 too.
TEST_F(OutboundModifyTest, DiscardingLoadsTheTicketAgain) {
  complete_ticket("CK00001", "黑A12345");
  OutboundTicketModifyWindow& w = open();
  click(w.超级按钮3);
  retype(w.编辑框毛重, "99999");
  retype(w.编辑框车号, "黑X");
  click(w.超级按钮2);
  EXPECT_EQ(w.编辑框毛重->text_utf8(), "35000");
  EXPECT_EQ(w.编辑框数量->text_utf8(), "20000");
  EXPECT_EQ(w.编辑框车号->text_utf8(), "黑A12345");
  // With no number there is nothing to load again.
  w.编辑框1->clear();
  // With an empty number the form stays as it is, and no message is expected, unlike Enter on an
  // empty number.
  click(w.超级按钮2);
  EXPECT_EQ(w.编辑框车号->text_utf8(), "黑A12345");
}

// The ticket is stored without a plan. The two fill buttons look up a plate and a plan by the text
// in their boxes and copy the matching entry into the form.
TEST_F(OutboundModifyTest, TheCarrierAndThePlanComeFromTheirLists) {
  pending_ticket("CK00001", "黑A12345", "");
  OutboundTicketModifyWindow& w = open();
  click(w.超级按钮3);
  // Opening and loading leave the vehicle list empty. The first lookup fills it.
  EXPECT_TRUE(outbound::outbound_group(station).vehicle_cache.empty());
  retype(w.编辑框车号, "吉B00777");
  click(w.超级按钮4);
  EXPECT_EQ(outbound::outbound_group(station).vehicle_cache.size(), 3u) << "loaded when empty";
  EXPECT_EQ(w.编辑框运输单位->text_utf8(), "顺达运输有限公司");
  EXPECT_EQ(w.编辑框司机->text_utf8(), "赵师傅");
  EXPECT_EQ(w.编辑框电话->text_utf8(), "13100000003");
  // The plate is matched with its case, so a small b finds nothing. The plan number below is
  // matched without case: jh0002 finds JH0002.
  retype(w.编辑框车号, "吉b00777");
  dialogs.expect_message("没有此车号的信息").title("").icon(ui::Icon::Critical);
  click(w.超级按钮4);

  retype(w.编辑框计划号, "jh0002");
  click(w.超级按钮5);
  EXPECT_EQ(w.编辑框计划号->text_utf8(), "jh0002") << "the box keeps its text";
  EXPECT_EQ(w.编辑框合同号->text_utf8(), "HT-2024-002");
  EXPECT_EQ(w.编辑框发货单位->text_utf8(), "五常分库");
  EXPECT_EQ(w.编辑框收货单位->text_utf8(), "青禾原粮食集团");
  EXPECT_EQ(w.编辑框发货地点->text_utf8(), "五常市");
  EXPECT_EQ(w.编辑框收货地点->text_utf8(), "哈尔滨市");
  EXPECT_EQ(w.编辑框品名->text_utf8(), "大豆");
  EXPECT_EQ(w.编辑框单价->text_utf8(), "4.1000");
  retype(w.编辑框计划号, "JH9");
  dialogs.expect_message("没有此计划的信息").title("").icon(ui::Icon::Critical);
  click(w.超级按钮5);
}

// A save needs a loaded ticket and the same number still in the box. Otherwise the form of CK00001
// could be written while the clerk reads CK00002.
TEST_F(OutboundModifyTest, ASaveWithNothingLoadedOrAnotherNumberWritesNothing) {
  pending_ticket("CK00001", "黑A12345");
  pending_ticket("CK00002", "黑A54321");
  const Rows before = snapshot();
  OutboundTicketModifyWindow& w = open();
  dialogs.expect_message("请输入要修改或删除的出库单号").title("").icon(ui::Icon::Information);
  click(w.超级按钮1);
  click(w.超级按钮3);
  ASSERT_TRUE(w.loaded());
  w.编辑框1->set_text("CK00002");  // typed, not loaded
  dialogs.expect_message("请输入要修改或删除的出库单号").title("").icon(ui::Icon::Information);
  click(w.超级按钮1);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(OutboundModifyTest, ValidationRefusesWithoutAnIcon) {
  complete_ticket("CK00001", "黑A12345");
  const Rows before = snapshot();
  OutboundTicketModifyWindow& w = open();
  const std::vector<std::pair<ui::EditBox*, const char*>> cases = {
      {w.编辑框车号, "车号不能为空"}, {w.编辑框品名, "品名不能为空"}, {w.编辑框皮重, "皮重不能为空"}, {w.编辑框毛重, "毛重不能为空"}};
  for (const auto& [box, text] : cases) {
    // Loading again puts back the box emptied in the previous pass, so each pass has just one
    // empty box and one possible message.
    click(w.超级按钮3);
    box->clear();
    dialogs.expect_message(text).title("").icon(ui::Icon::None);
    click(w.超级按钮1);
  }
  EXPECT_EQ(snapshot(), before);
}

// Each case breaks one step of the save and expects the file unchanged, which holds only if the
// steps before the broken one are rolled back. A refused commit shows the message of the last
// write before it.
TEST_F(OutboundModifyTest, EveryFailedStepOfASaveLeavesTheFile) {
  struct Case {
    const char* what;
    bool complete;
    // Runs after the ticket is on screen. The last case reads window_ at that moment, since no
    // window exists yet when the table of cases is built.
    std::function<void()> fault;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"begin", true, [this] { refuse("BEGIN"); }, "启动事务失败"},
      {"copy", true, [this] { refuse_by_trigger("已改出库单", "INSERT"); }, "复制出库单失败"},
      {"pending update", false, [this] { refuse_by_trigger("检斤出库单", "UPDATE"); }, "保存失败1"},
      {"complete update", true, [this] { refuse_by_trigger("检斤出库单", "UPDATE"); }, "保存失败2"},
      {"plan", true, [this] { refuse_by_trigger("出库计划", "UPDATE"); }, "修改完成数量失败"},
      {"pending commit", false, [this] { refuse("COMMIT"); }, "保存失败1"},
      {"complete commit", true, [this] { refuse("COMMIT"); }, "修改完成数量失败"},
      {"a box that is no number", true, [this] { retype(window_->编辑框金额, "二十元"); }, "保存失败2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the last pass's ticket directly. The snapshot is taken after the new ticket is made,
    // so each pass is compared with its own start.
    execute("DELETE FROM 检斤出库单");
    if (c.complete) {
      complete_ticket("CK00001", "黑A12345");
    } else {
      pending_ticket("CK00001", "黑A12345");
    }
    const Rows before = snapshot();
    OutboundTicketModifyWindow& w = open();
    click(w.超级按钮3);
    // Done before the fault, because a changed tare recalculates the amount and would overwrite
    // the text that the last case puts there.
    retype(w.编辑框皮重, "14000");
    c.fault();
    dialogs.expect_message(c.message).title("").icon(ui::Icon::None);
    click(w.超级按钮1);
    // Both kinds of fault are lifted whichever one the case used, before the file is read and the
    // next ticket is made.
    refuse_nothing();
    drop_trigger();
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(std::filesystem::exists(pdf()));
  }
}

// ---- deletion -------------------------------------------------------------------------------------

TEST_F(OutboundModifyTest, DeletingAskesFirstAndTakesACompleteTicketsNetFromItsPlan) {
  complete_ticket("CK00001", "黑A12345");
  complete_ticket("CK00002", "黑A54321");  // JH0001: 45000
  OutboundTicketModifyWindow& w = open();

  dialogs.expect_message("请输入出库单号").title("").icon(ui::Icon::None);
  w.编辑框1->clear();
  click(w.超级按钮6);
  w.编辑框1->set_text("CK00099");
  dialogs.expect_message("没有找到单据：CK00099").title("").icon(ui::Icon::Critical);
  click(w.超级按钮6);

  w.编辑框1->set_text("CK00002");
  dialogs.expect_message("确认要删除：CK00002").title("").icon(ui::Icon::Warning).buttons(ui::Buttons::OkCancel)
      .answer(ui::kCancel);
  // The ticket was not loaded here; the number in the box is enough for the question to be asked.
  click(w.超级按钮6);
  EXPECT_EQ(query("SELECT count(*) FROM 检斤出库单"), (Rows{{"2"}}));

  click(w.超级按钮3);
  ASSERT_TRUE(w.loaded());
  dialogs.expect_message("确认要删除：CK00002").icon(ui::Icon::Warning).buttons(ui::Buttons::OkCancel).answer(ui::kOk);
  dialogs.expect_message("删除成功").title("").icon(ui::Icon::None);
  click(w.超级按钮6);
  EXPECT_EQ(query("SELECT 单号 FROM 检斤出库单"), (Rows{{"CK00001"}}));
  // 45000 less the deleted ticket's net of 20000.
  EXPECT_EQ(totals(), (Rows{{"JH0001", "25000"}, {"JH0002", "0"}, {"JH0012", "0"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 已改出库单"), (Rows{{"0"}})) << "a deletion keeps no copy";
  EXPECT_EQ(w.编辑框车号->text_utf8(), "");
  EXPECT_FALSE(w.loaded());
  // The number as typed, no prefix added: "00001" is no ticket.
  w.编辑框1->set_text("00001");
  dialogs.expect_message("没有找到单据：00001").icon(ui::Icon::Critical);
  click(w.超级按钮6);
}

// A quantity typed with a fraction, at the second weighing of either build's
// weighing window and in the modification: the ticket holds its whole
// kilograms and the plan moves by exactly that, so deleting the ticket gives
// the plan back the total it had.
TEST_F(OutboundModifyTest, AFractionalQuantityMovesThePlanByTheWholeKilogramsTheTicketHolds) {
  // The second pass also starts from a total of 5000, because the deletion at the end of the first
  // gave everything back.
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "the older build" : "the newer build");
    // Set before the weighing window is constructed, so that window opens as the older build.
    if (older) station.variants.set(outbound::OutboundTicketWindowVariant{false, false});
    const std::string number = older ? "CK00002" : "CK00001";
    const std::string plate = older ? "黑A54321" : "黑A12345";
    pending_ticket(number, plate);
    {
      FakeWeighing weighing;
      weighing.answer("45260");
      outbound::OutboundTicketWindow weigh(station, weighing.seam());
      show(weigh);
      type_text(weigh.编辑框车号, plate);
      press(weigh.编辑框车号, Qt::Key_Return);
      // The weighing had already calculated 45260 - 15000 = 30260. The typed fraction replaces
      // that, and the ticket stores 30260, which takes the plan from 5000 to 35260.
      retype(weigh.编辑框数量, "30260.7");
      expect_print();
      click(weigh.超级按钮保存);
    }
    EXPECT_EQ(query("SELECT 净重 FROM 检斤出库单 WHERE 单号 = '" + number + "'"), (Rows{{"30260"}}));
    EXPECT_EQ(totals(), (Rows{{"JH0001", "35260"}, {"JH0002", "0"}, {"JH0012", "0"}}));

    OutboundTicketModifyWindow& w = open();
    load(w, number);
    // 30259.6 is cut to 30259, not rounded to 30260. The plan moves by the stored figures: 35260 -
    // 30260 + 30259 = 35259.
    retype(w.编辑框数量, "30259.6");
    expect_print();
    click(w.超级按钮1);
    EXPECT_EQ(query("SELECT 净重 FROM 检斤出库单 WHERE 单号 = '" + number + "'"), (Rows{{"30259"}}));
    EXPECT_EQ(totals(), (Rows{{"JH0001", "35259"}, {"JH0002", "0"}, {"JH0012", "0"}}));

    dialogs.expect_message("确认要删除：" + number).answer(ui::kOk);
    dialogs.expect_message("删除成功");
    click(w.超级按钮6);
    EXPECT_EQ(totals(), (Rows{{"JH0001", "5000"}, {"JH0002", "0"}, {"JH0012", "0"}}));
  }
}

// A deletion removes the ticket and lowers the plan's total in one transaction. Whichever write or
// the commit fails, both must stay as they were.
TEST_F(OutboundModifyTest, ADeletionThatFailsKeepsTicketAndTotal) {
  complete_ticket("CK00001", "黑A12345");
  const Rows before = snapshot();
  OutboundTicketModifyWindow& w = open();
  // The same window serves all attempts: after a failure the number is still in its box, so the
  // next click asks about CK00001 again.
  for (const char* table : {"检斤出库单", "出库计划"}) {
    SCOPED_TRACE(table);
    refuse_by_trigger(table, std::string(table) == "检斤出库单" ? "DELETE" : "UPDATE");
    dialogs.expect_message("确认要删除：CK00001").answer(ui::kOk);
    dialogs.expect_message("删除失败").title("").icon(ui::Icon::Critical);
    click(w.超级按钮6);
    drop_trigger();
    EXPECT_EQ(snapshot(), before);
  }
  refuse("COMMIT");
  dialogs.expect_message("确认要删除：CK00001").answer(ui::kOk);
  dialogs.expect_message("删除失败").icon(ui::Icon::Critical);
  click(w.超级按钮6);
  refuse_nothing();
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace outbound_test
