// The purchase ticket window through the harness: its controls, the
// decision on Enter in the number box, the recall of pending tickets, the
// next-number proposal, the variety layout, the pop-up list, the weighing
// seam with the manual weight dialog, the impurity deduction, the weighing
// mode and the display colours.
#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/ini/ini.h"
#include "platform/text/text.h"
#include "platform/ui/colour.h"
#include "shell/windows/colour_settings_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "testing/test_files.h"
#include "tickets/numbering.h"
#include "tickets/tests/purchase_fixture.h"
#include "tickets/windows/manual_weight_dialog.h"
#include "tickets/windows/registration.h"

namespace purchase_test {
namespace {

using tickets::ManualWeightDialog;

// ---- the window and its controls ------------------------------------------------------

struct ControlCase {
  // The Qt object name. The lookup by name, the failure messages and the final check that nothing
  // else is in the window all rest on it.
  const char* name;
  const char* kind;  // class name
  // A nullptr caption leaves the text unchecked, as for the date, whose text follows the clock,
  // and for the hint line, which is checked further down. An empty string does check that there is
  // no text.
  const char* caption;
  // A null rectangle, which an empty initialiser gives, leaves the place unchecked. QRect counts
  // as null only when width and height are both 0, so 编辑框1 with width 0 and height 32 is still
  // compared.
  QRect geometry;
};

TEST_F(PurchaseWindowTest, SixtyControlsWithTheirNamesKindsCaptionsAndPlaces) {
  auto w = open_window();
  EXPECT_EQ(w->windowTitle(), "");
  EXPECT_EQ(w->size(), QSize(677, 497));
  const std::vector<ControlCase> cases = {
      {"外形框1", "ui::ShapeBox", "", {0, 56, 672, 384}},
      {"标签4", "ui::Label", "粮食检斤入库", {239, 8, 192, 40}},
      {"外形框2", "ui::ShapeBox", "", {656, 64, 8, 8}},
      {"标签_日期", "ui::Label", nullptr, {24, 77, 208, 32}},
      {"标签_检质证号", "ui::Label", "检质证号", {231, 76, 103, 32}},
      {"编辑框_检质证号", "ui::EditBox", "", {334, 76, 105, 32}},
      {"标签_品名", "ui::Label", "品名", {440, 76, 103, 32}},
      {"编辑框_品名", "ui::EditBox", "", {543, 76, 105, 32}},
      {"标签_姓名", "ui::Label", "姓名", {22, 109, 59, 32}},
      {"编辑框_姓名", "ui::EditBox", "", {81, 109, 149, 32}},
      {"标签_身份证号", "ui::Label", "身份证号", {231, 109, 111, 32}},
      {"编辑框_身份证号", "ui::EditBox", "", {342, 109, 306, 32}},
      {"标签_住址", "ui::Label", "住址", {22, 142, 58, 32}},
      {"编辑框_住址", "ui::EditBox", "", {80, 142, 384, 32}},
      {"标签_电话", "ui::Label", "电话", {465, 142, 55, 32}},
      {"编辑框_电话", "ui::EditBox", "", {520, 142, 128, 32}},
      {"标签_车型", "ui::Label", "车型", {22, 175, 58, 32}},
      {"编辑框_车种", "ui::EditBox", "", {80, 175, 88, 32}},
      {"标签_车号", "ui::Label", "车牌号", {169, 175, 79, 32}},
      {"编辑框_车牌号", "ui::EditBox", "", {248, 175, 88, 32}},
      {"标签_卡号", "ui::Label", "银行卡号", {337, 175, 87, 32}},
      {"编辑框_卡号", "ui::EditBox", "", {424, 175, 224, 32}},
      {"标签_毛重", "ui::Label", "毛重", {22, 310, 103, 32}},
      {"编辑框_毛重", "ui::EditBox", "", {125, 310, 105, 32}},
      {"标签_皮重", "ui::Label", "皮重", {231, 310, 103, 32}},
      {"编辑框_皮重", "ui::EditBox", "", {334, 310, 105, 32}},
      {"标签_掺杂", "ui::Label", "掺杂扣量", {440, 310, 103, 32}},
      {"编辑框_掺杂", "ui::EditBox", "", {543, 310, 105, 32}},
      {"标签_净重", "ui::Label", "净重", {22, 343, 103, 32}},
      {"编辑框_净重", "ui::EditBox", "", {125, 343, 105, 32}},
      {"标签_单价", "ui::Label", "单价", {231, 343, 103, 32}},
      {"编辑框_单价", "ui::EditBox", "", {334, 343, 105, 32}},
      {"标签_金额", "ui::Label", "金额", {440, 343, 103, 32}},
      {"编辑框_金额", "ui::EditBox", "", {543, 343, 105, 32}},
      {"按钮_保存", "ui::Button", "保存", {378, 392, 104, 32}},
      {"按钮_清除", "ui::Button", "清除", {522, 392, 96, 32}},
      {"按钮2", "ui::Button", "外观", {26, 396, 32, 24}},
      {"按钮1", "ui::Button", "手工方式", {60, 396, 61, 24}},
      {"标签1", "ui::Label", " 当前为手工输入秤重值!", {121, 396, 136, 24}},
      {"标签_其它", "ui::Label", nullptr, {0, 440, 672, 48}},
      {"编辑框1", "ui::EditBox", "", {520, 16, 0, 32}},
      {"列表框", "ui::ListBox", nullptr, {}},
  };
  // Gathers the name of each control that was found. Being a set it drops duplicates, so a name
  // listed twice would show up in the count of 60.
  std::set<std::string> named;
  for (const ControlCase& c : cases) {
    // findChild searches at any depth, while the closing comparison looks at direct children only.
    // Together they also require each named control to sit directly on the window and not inside
    // another control.
    QWidget* control = w->findChild<QWidget*>(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    named.insert(c.name);
    // Compares the exact class name. A qobject_cast would also accept a subclass, and one that
    // lacks Q_OBJECT would report its parent's name here.
    EXPECT_STREQ(control->metaObject()->className(), c.kind) << c.name;
    if (!c.geometry.isNull()) {
      EXPECT_EQ(control->geometry(), c.geometry) << c.name;
    }
    if (c.caption) {
      // Stays empty for kinds without a text, so the shape boxes match their empty caption. At
      // most one of the three casts succeeds for a control.
      QString caption;
      if (auto* l = qobject_cast<QLabel*>(control)) caption = l->text();
      if (auto* b = qobject_cast<QPushButton*>(control)) caption = b->text();
      if (auto* e = qobject_cast<QLineEdit*>(control)) caption = e->text();
      EXPECT_EQ(caption.toStdString(), c.caption) << c.name;
    }
  }
  for (int n = 1; n <= 9; ++n) {
    // The nine parameter pairs fill a grid of three by three, row by row. For n = 5 both row and
    // column are 1, so the pair has its top at 242, its label at x = 231 and its box at x = 334.
    const int row = (n - 1) / 3, column = (n - 1) % 3;
    const int top = 209 + 33 * row;
    auto* label = find<ui::Label>(w.get(), "标签_参数" + std::to_string(n));
    auto* box = find<ui::EditBox>(w.get(), "编辑框_参数" + std::to_string(n));
    ASSERT_TRUE(label && box);
    named.insert(label->objectName().toStdString());
    named.insert(box->objectName().toStdString());
    EXPECT_EQ(label->geometry(), QRect(22 + 209 * column, top, 104, 32)) << n;
    EXPECT_EQ(box->geometry(), QRect(125 + 209 * column, top, 105, 32)) << n;
    // The window's arrays count from 0 and the control names from 1, so 参数1 is element 0.
    EXPECT_EQ(w->parameter_labels[static_cast<std::size_t>(n - 1)], label);
    EXPECT_EQ(w->parameter_edits[static_cast<std::size_t>(n - 1)], box);
  }
  // 42 controls come from the table and 18 from the nine label and box pairs.
  EXPECT_EQ(named.size(), 60u);
  std::set<std::string> all;
  for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Children without an object name are passed over, so only a named addition to the window
    // makes the comparison fail.
    if (!child->objectName().isEmpty()) all.insert(child->objectName().toStdString());
  }
  EXPECT_EQ(all, named) << "no control beyond the sixty";

  // At the start only the number box is enabled, and it has the focus.
  EXPECT_EQ(enabled_boxes(*w), (std::vector<std::string>{"编辑框_检质证号"}));
  EXPECT_EQ(focus(), w->编辑框_检质证号);
  EXPECT_EQ(w->标签_其它->text(), "  双击自动获取编号");
  EXPECT_FALSE(w->按钮_保存->isEnabled());
  EXPECT_FALSE(w->列表框->isVisible());
  EXPECT_FALSE(w->按钮1->isVisible());
  EXPECT_FALSE(w->标签1->isVisible());
  EXPECT_FALSE(w->ticket_manual_mode);
}

// Reads the focus chain instead of pressing Tab, because at the start nearly all of these boxes
// are disabled and Tab would skip them. The chain holds a widget whatever its enabled state or
// focus policy.
TEST_F(PurchaseWindowTest, TabOrderRunsThroughTheFormInThePartsOrder) {
  auto w = open_window();
  const std::vector<QWidget*> order = {
      w->编辑框_检质证号, w->编辑框_品名,  w->编辑框_姓名,  w->编辑框_身份证号, w->编辑框_住址, w->编辑框_电话,
      w->编辑框_车种,     w->编辑框_车牌号, w->编辑框_卡号,  w->编辑框_参数1,   w->编辑框_参数2, w->编辑框_参数3,
      w->编辑框_参数4,    w->编辑框_参数5,  w->编辑框_参数6, w->编辑框_参数7,   w->编辑框_参数8, w->编辑框_参数9,
      w->编辑框_毛重,     w->编辑框_皮重,   w->编辑框_净重,  w->编辑框_掺杂,    w->编辑框_单价,  w->编辑框_金额,
      w->按钮_保存,       w->按钮_清除,     w->编辑框1};
  // Each control's next one among them in the focus chain (the chain also
  // holds the labels and the controls' own parts).
  const std::set<QWidget*> in_order(order.begin(), order.end());
  // The chain is circular. Stopping on return to the starting control ends the walk when no other
  // listed control is met, and the comparison then fails instead of looping for ever.
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget* next = order[i - 1]->nextInFocusChain();
    while (next != order[i - 1] && !in_order.count(next)) next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i]) << name_of(order[i - 1]) << " is followed by " << name_of(next);
  }
  // The box keeps its place in the chain checked above, but Tab passes it by. It gets the focus
  // from a click or from code.
  EXPECT_EQ(w->编辑框_品名->focusPolicy(), Qt::ClickFocus) << "no tab stop";
  // The zero-width park takes the focus.
  w->编辑框1->setFocus();
  settle();
  EXPECT_EQ(focus(), w->编辑框1);
}

TEST_F(PurchaseWindowTest, TheMenuItemOpensOneWindowOverTheMainWindow) {
  ticket_windows_test::TicketMenu menu(station, "入库检斤");
  ASSERT_NE(menu.open, nullptr) << "started, with the item";
  shell::MainWindow& main = *menu.main;
  const shell::MenuOpener* open = menu.open;
  (*open)(main);
  settle();
  auto windows = main.findChildren<PurchaseTicketWindow*>();
  ASSERT_EQ(windows.size(), 1);
  PurchaseTicketWindow* w = windows.front();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
  // The integer division gives (1000 - 677) / 2 = 161, so the window stands 241 pixels to the
  // right of the main window's left edge and 50 below its top.
  EXPECT_EQ(w->pos(), QPoint(main.geometry().x() + (1000 - 677) / 2 + 80, main.geometry().y() + 50));
  (*open)(main);
  settle();
  EXPECT_EQ(main.findChildren<PurchaseTicketWindow*>().size(), 1) << "opened again: the same window";
  // With WA_DeleteOnClose the object is deleted later from the event loop, so the count is taken
  // after settle(). From there on w dangles and must not be used.
  w->close();
  settle();
  EXPECT_TRUE(main.findChildren<PurchaseTicketWindow*>().isEmpty()) << "deleted on close";
}

TEST_F(PurchaseWindowTest, DateLabelShowsTodayByTheStationClock) {
  // The clock is fixed before the window opens, and as the earlier local it is destroyed after the
  // window. Half a minute before midnight the date must still be the 5th, and month and day appear
  // without a leading zero.
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 30)));
  auto w = open_window();
  EXPECT_EQ(w->标签_日期->text(), "2024年3月5日");
}

// ---- Enter on the number ---------------------------------------------------------------

TEST_F(PurchaseWindowTest, EnterOnAnEmptyNumberAsksForOne) {
  auto w = open_window();
  // Expected messages are queued before the action that raises them, since the message comes up
  // while the key press is still being handled.
  dialogs.expect_message("请输入检质证号!").title("错误提示").icon(ui::Icon::None);
  press(w->编辑框_检质证号, Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_检质证号);
  EXPECT_FALSE(w->编辑框_检质证号->isReadOnly());
  EXPECT_EQ(enabled_boxes(*w), (std::vector<std::string>{"编辑框_检质证号"}));
}

TEST_F(PurchaseWindowTest, EnterOnANewNumberStartsTheGrossPass) {
  seed();
  auto w = open_window();
  enter_number(*w, "2024035001");
  // The number is not in the table, so this is the first of two passes: it takes the gross weight,
  // and recalling the ticket later takes the tare.
  EXPECT_TRUE(w->ticket_first_pass);
  // Read-only but still enabled during a pass, which is why the number box stays in the list of
  // enabled boxes below.
  EXPECT_TRUE(w->编辑框_检质证号->isReadOnly());
  EXPECT_EQ(enabled_boxes(*w), (std::vector<std::string>{"编辑框_品名", "编辑框_检质证号"}));
  EXPECT_EQ(base_of(w->编辑框_品名), ui::from_windows_colour(station.input_back_colour));
  // The variety box opened its list: the varieties in use, in file order,
  // under the box.
  ASSERT_TRUE(w->列表框->isVisible());
  EXPECT_EQ(focus(), w->列表框);
  EXPECT_EQ(items(w->列表框), (std::vector<std::string>{"玉米", "大豆", "稻谷", "小麦"}));
  EXPECT_EQ(w->列表框->selected_index(), 0);
  // The list takes the box's left edge and width, x = 543 and 105 wide. Its top lies 70 below the
  // box's top at 76, and the four rows make it 4 * 23 + 2 = 94 high.
  EXPECT_EQ(w->列表框->geometry(), QRect(543, 146, 105, 4 * 23 + 2)) << "rows of 23 in a 1-pixel border";
  EXPECT_EQ(w->ticket_list_target(), w->编辑框_品名);
}

TEST_F(PurchaseWindowTest, EnterOnACompleteTicketRefusesIt) {
  seed();
  add_pending("J1", "玉米", {});
  // add_pending leaves a ticket that still waits for its tare. Setting 皮检完成 is what makes it
  // complete, and the window decides by this flag.
  execute("UPDATE 收购数据表 SET 皮检完成 = TRUE WHERE 检质证号 = 'J1'");
  auto w = open_window();
  dialogs.expect_message("此票据已检!").title("错误提示").icon(ui::Icon::None);
  enter_number(*w, "J1");
  EXPECT_EQ(focus(), w->编辑框_检质证号);
  EXPECT_FALSE(w->编辑框_检质证号->isReadOnly());
  // The refused number stays in the box and the box stays editable, so the operator can correct it
  // without typing it again.
  EXPECT_EQ(w->编辑框_检质证号->text_utf8(), "J1");
  EXPECT_EQ(enabled_boxes(*w), (std::vector<std::string>{"编辑框_检质证号"}));
}

TEST_F(PurchaseWindowTest, EnterOnAPendingTicketRecallsItForTheTarePass) {
  seed();
  // The order of the values is deliberately not that of the parameter numbers, where 等级 comes
  // before 水分, so the caption check below can tell saved order from numbered order. The final true
  // marks the gross weight as typed by hand.
  add_pending("J1", "玉米", {{"水分", 14.5}, {"等级", 2}, {"杂质", 0.25}}, true);
  auto w = open_window();
  enter_number(*w, "J1");
  EXPECT_FALSE(w->ticket_first_pass);
  EXPECT_TRUE(w->ticket_gross_manual);
  EXPECT_TRUE(w->编辑框_检质证号->isReadOnly());
  const std::vector<std::pair<ui::EditBox*, const char*>> filled = {
      {w->编辑框_品名, "玉米"},   {w->编辑框_住址, "东风乡"}, {w->编辑框_电话, "139"},
      {w->编辑框_姓名, "王五"},   {w->编辑框_身份证号, "2301"}, {w->编辑框_车种, "四轮车"},
      {w->编辑框_车牌号, "黑A1"}, {w->编辑框_卡号, "6222"},    {w->编辑框_毛重, "15000"}};
  for (const auto& [box, text] : filled) EXPECT_EQ(box->text_utf8(), text) << name_of(box);
  // The slots in the order the rows were saved.
  EXPECT_EQ(captions(*w), (std::vector<std::string>{"水分", "等级", "杂质", "", "", "", "", "", ""}));
  // The stored numbers come back without padding: 2 shows as 2 and not as 2.0, and 0.25 keeps both
  // decimals.
  EXPECT_EQ(slot_texts(*w), (std::vector<std::string>{"14.5", "2", "0.25", "", "", "", "", "", ""}));
  // The list is in the order of the names' characters, not in the order of the form. 单价 is in it
  // although a formula sets the price, because such a box is read-only and not disabled.
  EXPECT_EQ(enabled_boxes(*w),
            (std::vector<std::string>{"编辑框_单价", "编辑框_卡号", "编辑框_参数1", "编辑框_参数2", "编辑框_参数3",
                                      "编辑框_掺杂", "编辑框_检质证号", "编辑框_皮重", "编辑框_车牌号"}));
  // The pricing scheme and the yard rate are taken from the variety's row when the ticket is
  // recalled. The deduction and the price box depend on them later in the pass.
  EXPECT_EQ(w->pricing_scheme, 2);
  EXPECT_DOUBLE_EQ(w->yard_deduction_rate, 3);
  EXPECT_EQ(focus(), w->编辑框_车牌号) << "the first enabled box after the number";
  EXPECT_EQ(base_of(w->编辑框_车牌号), ui::from_windows_colour(station.input_back_colour));
  EXPECT_EQ(base_of(w->编辑框_毛重), ui::from_windows_colour(station.disabled_back_colour));
}

// What a pricing scheme does to the price box: with 1 the price is typed, with 2 a formula gives
// it and the box is enabled but read-only, with 3 the box is disabled.
struct SchemeCase {
  int scheme;
  bool enabled;
  // Under scheme 3 this must be false although the ticket before it left the box read-only, so the
  // recall has to set the state both ways and not only switch it on.
  bool read_only;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SchemeCase. Without it a failing case would print as raw bytes.
void PrintTo(const SchemeCase& c, std::ostream* os) { *os << "scheme " << c.scheme; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class RecallScheme : public PurchaseWindowTest, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(RecallScheme, ThePriceBoxFollowsThePricingScheme) {
  seed();
  // The scheme under test sits on a variety of its own, while 玉米 keeps scheme 2 for the ticket
  // that goes first.
  add_variety("09", "试验品", true, GetParam().scheme, "1.5", 0);
  add_pending("J1", "玉米", {{"等级", 1}});
  add_pending("J2", "试验品", {});
  auto w = open_window();
  // A formula-priced ticket first: the next one's scheme decides afresh.
  enter_number(*w, "J1");
  EXPECT_TRUE(w->编辑框_单价->isReadOnly());
  // Needed between the tickets: during a pass the number box is read-only and takes no second
  // number.
  click(w->按钮_清除);
  enter_number(*w, "J2");
  EXPECT_EQ(w->pricing_scheme, GetParam().scheme);
  EXPECT_EQ(w->编辑框_单价->isEnabled(), GetParam().enabled);
  EXPECT_EQ(w->编辑框_单价->isReadOnly(), GetParam().read_only);
  // The tare can be weighed whatever the scheme, as only the price box depends on it.
  EXPECT_TRUE(w->编辑框_皮重->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Schemes, RecallScheme,
                         ::testing::Values(SchemeCase{1, true, false}, SchemeCase{2, true, true},
                                           SchemeCase{3, false, false}));

TEST_F(PurchaseWindowTest, ATenthParameterRowStopsTheRecall) {
  seed();
  std::vector<std::pair<std::string, double>> values;
  for (const char* name : {"等级", "水分", "杂质", "容重", "出糙", "整精", "色泽", "气味", "黄粒", "互混"}) {
    // The value is worked out before the element is added, so the names get 1 to 10 in order and
    // 互混 is the tenth row, one more than there are slots.
    values.emplace_back(name, static_cast<double>(values.size() + 1));
  }
  add_pending("J1", "玉米", values);
  auto w = open_window();
  dialogs.expect_message("扩展参数的数量大于9个了").title("").icon(ui::Icon::None);
  enter_number(*w, "J1");
  // The nine slots are filled before the tenth row is met, so the message finds the form partly
  // filled. Only 清除 brings it back to idle.
  EXPECT_EQ(captions(*w), (std::vector<std::string>{"等级", "水分", "杂质", "容重", "出糙", "整精", "色泽", "气味", "黄粒"}));
  EXPECT_FALSE(w->编辑框_皮重->isEnabled()) << "the pass is left unfinished";
  EXPECT_FALSE(w->编辑框_单价->isEnabled());
  click(w->按钮_清除);
  EXPECT_EQ(enabled_boxes(*w), (std::vector<std::string>{"编辑框_检质证号"}));
  EXPECT_EQ(captions(*w), std::vector<std::string>(9, ""));
}

TEST_F(PurchaseWindowTest, AVarietyWithoutARowAndAnOlderRateRecallWithZeros) {
  seed();
  // A NULL rate must read as 0. The seeded rate of 玉米 is 3, so a leftover or default rate would
  // show in the check below.
  execute("UPDATE 品种表 SET 场地扣量 = NULL WHERE 品名 = '玉米'");
  add_pending("J1", "玉米", {});
  add_pending("J2", "已删品种", {});
  auto w = open_window();
  enter_number(*w, "J1");
  EXPECT_EQ(w->yard_deduction_rate, 0);
  click(w->按钮_清除);
  enter_number(*w, "J2");
  // With no row for the variety the scheme is 0, which matches no pricing and leaves the price box
  // disabled. The tare pass itself still starts.
  EXPECT_EQ(w->pricing_scheme, 0);
  EXPECT_FALSE(w->编辑框_单价->isEnabled());
  EXPECT_TRUE(w->编辑框_皮重->isEnabled());
}

// ---- the proposal ------------------------------------------------------------------------

TEST_F(PurchaseWindowTest, DoubleClickProposesTheNextNumberOnlyWhileIdle) {
  seed();
  // The proposal counts the tickets of the station's day, so the clock must stand still while the
  // tickets below are dated to it.
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  auto w = open_window();
  type_text(w->编辑框_检质证号, "手写");
  double_click(w->编辑框_检质证号);
  EXPECT_EQ(w->编辑框_检质证号->text_utf8(), "2024035001") << "the first of the day, whatever the box held";

  add_pending("2024035001", "玉米", {});
  // Only the tickets moved to this date count as today's. The two added without such an update
  // keep another day.
  execute("UPDATE 收购数据表 SET 日期 = ? WHERE 检质证号 = '2024035001'", {QDateTime(QDate(2024, 3, 5), QTime(8, 0))});
  add_pending("A-17", "玉米", {});  // not a plain number: passed over
  execute("UPDATE 收购数据表 SET 日期 = ? WHERE 检质证号 = 'A-17'", {QDateTime(QDate(2024, 3, 5), QTime(8, 5))});
  add_pending("2024035002", "玉米", {});  // taken on another day
  // As text 99999 sorts above 2024035001, so a maximum taken over the numbers of all days would
  // start from the wrong ticket.
  add_pending("99999", "玉米", {});       // a higher number of an earlier day
  double_click(w->编辑框_检质证号);
  // Today's highest plain number is 2024035001. The next one, 2024035002, already exists although
  // it belongs to another day, so the search goes on to 2024035003: numbers must be unique across
  // all days.
  EXPECT_EQ(w->编辑框_检质证号->text_utf8(), "2024035003");

  // During a pass the box is read-only and keeps the number the saves use.
  enter_number(*w, "2024035001");
  ASSERT_TRUE(w->编辑框_检质证号->isReadOnly());
  double_click(w->编辑框_检质证号);
  // Proposing a new number here would make the tare pass save under a number other than that of
  // the recalled ticket.
  EXPECT_EQ(w->编辑框_检质证号->text_utf8(), "2024035001");
}

TEST_F(PurchaseWindowTest, TheProposalFollowsTheBuildsSeam) {
  // The station's variant replaces the numbering rule. Its text goes into the box as it is, here
  // without any date in it.
  station.variants.set(tickets::NumberProposal{[](db::Connection&) { return std::string("7"); }});
  auto w = open_window();
  double_click(w->编辑框_检质证号);
  EXPECT_EQ(w->编辑框_检质证号->text_utf8(), "7");
}

// ---- the variety and its layout ---------------------------------------------------------

TEST_F(PurchaseWindowTest, AVarietyLaysOutItsSlotsWithDefaultsAndItsFixedBoxesEmpty) {
  seed();
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  EXPECT_FALSE(w->列表框->isVisible());
  EXPECT_EQ(w->编辑框_品名->text_utf8(), "玉米");
  // By parameter number, though 水分 was assigned first.
  EXPECT_EQ(captions(*w), (std::vector<std::string>{"等级", "水分", "杂质", "", "", "", "", "", ""}));
  // The defaults come from the variety's parameter assignments and follow the captions' order, so
  // each value must stay with its own name.
  EXPECT_EQ(slot_texts(*w), (std::vector<std::string>{"1", "14.5", "0.5", "", "", "", "", "", ""}));
  for (ui::EditBox* box : {w->编辑框_姓名, w->编辑框_身份证号, w->编辑框_住址, w->编辑框_电话, w->编辑框_车种,
                           w->编辑框_车牌号, w->编辑框_卡号}) {
    EXPECT_TRUE(box->isEnabled()) << name_of(box);
    EXPECT_EQ(box->text_utf8(), "") << name_of(box) << ": no default in a fixed box";
    EXPECT_EQ(base_of(box), ui::from_windows_colour(station.input_back_colour)) << name_of(box);
  }
  EXPECT_TRUE(w->编辑框_毛重->isEnabled());
  EXPECT_FALSE(w->编辑框_皮重->isEnabled());
  // 保存 needs a weight first. Choosing a variety enables the gross box, and the tare waits for the
  // ticket's second pass.
  EXPECT_FALSE(w->按钮_保存->isEnabled());
  EXPECT_EQ(focus(), w->编辑框_姓名) << "Tab from the variety box";
  // Back to 0 once the pick has been handled, so a later opening of the list does not take it for
  // a new one.
  EXPECT_EQ(w->ticket_item_picked, 0);
}

TEST_F(PurchaseWindowTest, ANameAndPlateVarietyEnablesOnlyThoseAndTabsToTheName) {
  seed();
  auto w = open_window();
  start_new(*w, "J1", "大豆");
  // 大豆 has one slot parameter besides the name and the plate. Boxes it does not use stay disabled,
  // and Tab and Enter therefore skip them.
  EXPECT_EQ(enabled_boxes(*w), (std::vector<std::string>{"编辑框_参数1", "编辑框_品名", "编辑框_姓名",
                                                          "编辑框_检质证号", "编辑框_毛重", "编辑框_车牌号"}));
  EXPECT_EQ(focus(), w->编辑框_姓名);
  EXPECT_EQ(w->标签_其它->text(), "按空格键读取身份证信息");
}

TEST_F(PurchaseWindowTest, AVarietyWithoutParametersGoesStraightToTheWeighing) {
  seed();
  auto w = open_window();
  start_new(*w, "J1", "稻谷");
  EXPECT_EQ(enabled_boxes(*w), (std::vector<std::string>{"编辑框_品名", "编辑框_检质证号", "编辑框_毛重"}));
  // Exactly one weighing took place. With nothing to fill in between, the focus reached the gross
  // box by itself, and arriving there is what starts a weighing.
  EXPECT_EQ(weighings, std::vector<tickets::WeighingMode>{tickets::WeighingMode::Scale});
  EXPECT_EQ(focus(), w->按钮_清除) << "no weight was taken: on past the weight box, where 保存 is still disabled";
  EXPECT_EQ(w->编辑框_毛重->text_utf8(), "");
}

TEST_F(PurchaseWindowTest, ATenthSlotNameIsToldOnceAndLeftOut) {
  seed();
  add_variety("09", "高粱", true, 2, "1.5", 0);
  // Twelve assignments: nine fill the slots, two more find none free, and the remaining one is a
  // fixed name that takes no slot but enables its own box.
  for (const char* code : {"1", "2", "3", "14", "15", "16", "17", "18", "19", "20", "21", "6"}) assign("09", code, code);
  auto w = open_window();
  dialogs.expect_message("扩展参数太多了，改程序吧").title("").icon(ui::Icon::None);
  // Each name that finds no slot raises the message, so two left over mean two messages.
  dialogs.expect_message("扩展参数太多了，改程序吧").title("").icon(ui::Icon::None);
  start_new(*w, "J1", "高粱");
  EXPECT_EQ(captions(*w), (std::vector<std::string>{"等级", "水分", "杂质", "容重", "出糙", "整精", "色泽", "气味", "黄粒"}));
  EXPECT_TRUE(w->编辑框_住址->isEnabled()) << "a fixed name after the full slots still switches its box on";
  EXPECT_TRUE(w->编辑框_毛重->isEnabled());
}

TEST_F(PurchaseWindowTest, AFormulaPricedVarietyWithoutGradeCannotBeWeighed) {
  seed();
  auto w = open_window();
  // Without 等级 the price formula could not be applied, so the choice is refused before any
  // weighing.
  dialogs.expect_message("该品种为公式定价，必须要有等级参数，请到参数设置中设置").title("").icon(ui::Icon::None);
  start_new(*w, "J1", "小麦");
  EXPECT_FALSE(w->编辑框_毛重->isEnabled());
  EXPECT_EQ(focus(), w->编辑框_品名);
  EXPECT_EQ(w->ticket_item_picked, 0);
  // The check comes after the layout, so the slots of the refused variety are already on the form.
  EXPECT_EQ(captions(*w)[0], "水分");
}

TEST_F(PurchaseWindowTest, ChoosingAgainClearsWhatWasTyped) {
  seed();
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  type_text(w->编辑框_姓名, "王五");
  // Changes a default that the next choice must not carry over: slot 2 has to end up empty, and
  // slot 1 has to show the new variety's own default.
  retype(w->编辑框_参数2, "15.5");
  // Back to the variety box: its list again, and a new layout.
  w->编辑框_品名->setFocus();
  settle();
  ASSERT_TRUE(w->列表框->isVisible());
  choose_item(w->列表框, "大豆");
  EXPECT_EQ(w->编辑框_品名->text_utf8(), "大豆");
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "");
  // 玉米 filled three slots and 大豆 uses one, so the captions of the two others must be cleared as
  // well.
  EXPECT_EQ(captions(*w), (std::vector<std::string>{"水分", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(slot_texts(*w), (std::vector<std::string>{"13", "", "", "", "", "", "", "", ""}));
  EXPECT_FALSE(w->编辑框_住址->isEnabled());
  EXPECT_EQ(base_of(w->编辑框_住址), ui::from_windows_colour(station.disabled_back_colour));
}

TEST_F(PurchaseWindowTest, EnterInTheListPicksAsADoubleClickDoes) {
  seed();
  auto w = open_window();
  enter_number(*w, "J1");
  // The list opens with its first row selected, so one step down moves from 玉米 to 大豆.
  press(w->列表框, Qt::Key_Down);
  press(w->列表框, Qt::Key_Return);
  EXPECT_EQ(w->编辑框_品名->text_utf8(), "大豆");
  EXPECT_FALSE(w->列表框->isVisible());
}

// ---- the vehicle-type list ----------------------------------------------------------------

TEST_F(PurchaseWindowTest, TheVehicleTypeComesFromItsListAndTheFocusMovesOn) {
  seed();
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  w->编辑框_车种->setFocus();
  settle();
  ASSERT_TRUE(w->列表框->isVisible());
  EXPECT_EQ(items(w->列表框), (std::vector<std::string>{"四轮车", "货车", "拖拉机"}));
  // This list is placed differently from the variety list: 10 to the left of its box at x = 80 and
  // 20 below the box's top at 175, so it covers the box's lower 12 pixels. Three rows make it 71
  // high.
  EXPECT_EQ(w->列表框->geometry(), QRect(70, 195, 88, 3 * 23 + 2));
  choose_item(w->列表框, "货车");
  EXPECT_EQ(w->编辑框_车种->text_utf8(), "货车");
  EXPECT_FALSE(w->列表框->isVisible());
  EXPECT_EQ(focus(), w->编辑框_车牌号) << "the pick tabs on";
  EXPECT_EQ(w->ticket_item_picked, 0);
}

TEST_F(PurchaseWindowTest, LeavingTheListWithoutAPickHidesItAndChangesNothing) {
  seed();
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  type_text(w->编辑框_车牌号, "黑A1");
  w->编辑框_车种->setFocus();
  settle();
  ASSERT_TRUE(w->列表框->isVisible());
  // Tab takes the focus away from the list. Losing the focus is what hides it, and the selected
  // row does not count as picked.
  press(w->列表框, Qt::Key_Tab);
  EXPECT_FALSE(w->列表框->isVisible());
  EXPECT_EQ(w->编辑框_车种->text_utf8(), "");
  EXPECT_EQ(w->编辑框_车牌号->text_utf8(), "黑A1");
  // Clicking elsewhere hides it as well.
  w->编辑框_车种->setFocus();
  settle();
  ASSERT_TRUE(w->列表框->isVisible());
  // A real click and not a setFocus() call. It lands in the middle of the address box, near (272,
  // 158), above the list that starts at y = 195.
  QTest::mouseClick(w->编辑框_住址, Qt::LeftButton);
  settle();
  EXPECT_FALSE(w->列表框->isVisible());
  EXPECT_EQ(w->编辑框_车种->text_utf8(), "");
}

// Esc leaves a list without a pick, as losing the focus does, and the focus
// goes on past the box the list serves (back in that box, the list would
// open again).
TEST_F(PurchaseWindowTest, EscLeavesAListWithoutAPickAndGoesOnPastItsBox) {
  seed();
  auto w = open_window();
  enter_number(*w, "J1");
  ASSERT_TRUE(w->列表框->isVisible());
  press(w->列表框, Qt::Key_Escape);
  EXPECT_FALSE(w->列表框->isVisible());
  EXPECT_EQ(w->编辑框_品名->text_utf8(), "") << "no variety picked";
  EXPECT_EQ(focus(), w->按钮_清除) << "nothing is enabled before a variety but 清除";

  start_new(*w, "J2", "玉米");
  w->编辑框_车种->setFocus();
  settle();
  ASSERT_TRUE(w->列表框->isVisible());
  // Moves the selection first, to show that Esc takes neither the first row nor the one the
  // operator had moved to.
  press(w->列表框, Qt::Key_Down);
  press(w->列表框, Qt::Key_Escape);
  EXPECT_FALSE(w->列表框->isVisible());
  EXPECT_EQ(w->编辑框_车种->text_utf8(), "");
  EXPECT_EQ(focus(), w->编辑框_车牌号);
  EXPECT_EQ(w->ticket_item_picked, 0);

  // Two sellers of the name: Esc picks neither, as a name without a seller.
  for (const char* plate : {"黑A1", "黑A2"}) {
    // The two sellers share the name and differ only in the plate, so the name alone cannot decide
    // and the list opens for the operator to choose.
    execute("INSERT INTO 售粮人 (姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号) VALUES ('王五', '', '', '', '', ?, '')",
            {plate});
  }
  retype(w->编辑框_姓名, "王五");
  press(w->编辑框_姓名, Qt::Key_Return);
  ASSERT_TRUE(w->列表框->isVisible());
  press(w->列表框, Qt::Key_Escape);
  EXPECT_FALSE(w->列表框->isVisible());
  // 0 means that no known seller is attached to the ticket.
  EXPECT_EQ(w->current_seller_id, 0);
  EXPECT_EQ(w->编辑框_车牌号->text_utf8(), "");
  EXPECT_EQ(focus(), w->编辑框_身份证号);
}

// ---- keys, hints and the caret ------------------------------------------------------------

TEST_F(PurchaseWindowTest, EnterMovesOnThroughTheFormAndTheHintsFollow) {
  seed();
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  ASSERT_EQ(focus(), w->编辑框_姓名);
  // Enter works like Tab here: it moves to the next enabled box, so the variety's layout decides
  // the path through the form.
  press(Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_身份证号);
  EXPECT_EQ(w->标签_其它->text(), "按空格键读取身份证信息");
  press(Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_住址);
  press(Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_电话);
  EXPECT_EQ(w->标签_其它->text(), "") << "the hint goes with the focus";
  w->编辑框_车牌号->set_text("黑A1");
  w->编辑框_车牌号->setFocus();
  settle();
  // The position counts characters and not UTF-8 bytes: 黑A1 is three characters long.
  EXPECT_EQ(w->编辑框_车牌号->cursorPosition(), 3) << "the caret at the end";
  EXPECT_FALSE(w->编辑框_车牌号->hasSelectedText());
  press(Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_卡号);
  press(Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_参数1);
  // Slots come with a default, so their text is selected and typing replaces it. The fixed boxes
  // only put the caret at the end.
  EXPECT_EQ(w->编辑框_参数1->selectedText(), "1") << "a slot box selects its text";
  EXPECT_EQ(w->caret_window, w->编辑框_参数1);
  press(Qt::Key_Return);
  press(Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_参数3);
  // 玉米 leaves slots 4 to 9 disabled, so Enter goes from slot 3 straight to the gross weight.
  press(Qt::Key_Return);  // on to the gross weight, which parks the focus while it weighs
  EXPECT_EQ(weighings.size(), 1u);
  EXPECT_EQ(focus(), w->按钮_清除) << "no weight: the focus moves on from the parking place";
}

// ---- weights ---------------------------------------------------------------------------------

TEST_F(PurchaseWindowTest, AGrossWeightFromTheSeamEnablesTheSave) {
  seed();
  // The fixture's weighing gives out these texts one by one, and no weight once they are used up.
  // They must be set before the variety is chosen, because 稻谷 is weighed at once.
  weights = {"15000"};
  auto w = open_window();
  start_new(*w, "J1", "稻谷");
  EXPECT_EQ(w->编辑框_毛重->text_utf8(), "15000");
  EXPECT_TRUE(w->按钮_保存->isEnabled());
  // With the weight taken 保存 is enabled and is the next stop. Without a weight the same move ends
  // on 清除.
  EXPECT_EQ(focus(), w->按钮_保存);
  // In the gross pass 保存 stays enabled when it loses the focus.
  w->编辑框_检质证号->setFocus();
  settle();
  EXPECT_TRUE(w->按钮_保存->isEnabled());
}

TEST_F(PurchaseWindowTest, TheTareWeightGoesOnToTheImpurityDeduction) {
  seed();
  add_pending("J1", "玉米", {{"等级", 1}}, false, 20000);
  // The rate must be changed before the recall, which reads it into the window.
  execute("UPDATE 品种表 SET 场地扣量 = 5 WHERE 品名 = '玉米'");
  weights = {"7655"};
  auto w = open_window();
  enter_number(*w, "J1");
  w->编辑框_皮重->setFocus();
  settle();
  EXPECT_EQ(w->编辑框_皮重->text_utf8(), "7655");
  EXPECT_EQ(focus(), w->编辑框_掺杂);
  // 5 per thousand of 12345 is 61.725: 62.
  EXPECT_EQ(w->编辑框_掺杂->text_utf8(), "62");
  EXPECT_EQ(w->编辑框_掺杂->selectedText(), "62");
  // 20000 - 7655 = 12345, less the proposed deduction of 62.
  EXPECT_EQ(w->编辑框_净重->text_utf8(), "12283");
  // No weight the second time: the box keeps its weight, and the focus goes
  // on to the impurity again, not back into the weight box.
  w->编辑框_皮重->setFocus();
  settle();
  EXPECT_EQ(w->编辑框_皮重->text_utf8(), "7655");
  EXPECT_EQ(focus(), w->编辑框_掺杂);
  // Entering the weight box again did weigh again. Only the missing result kept the old weight in
  // place.
  EXPECT_EQ(weighings.size(), 2u);
}

// One weighing as the boxes hold it: the weights as text, the yard rate in parts per thousand,
// then the deduction and the net weight to be shown.
struct ImpurityCase {
  const char* gross;
  const char* tare;
  double rate;
  const char* impurity;
  const char* net;
};

void PrintTo(const ImpurityCase& c, std::ostream* os) { *os << c.gross << "-" << c.tare << " at " << c.rate; }

// The fixture brings the window and the database, and WithParamInterface adds only the parameter,
// so testing::Test stays a single base.
class ImpurityDeduction : public PurchaseWindowTest, public ::testing::WithParamInterface<ImpurityCase> {};

TEST_P(ImpurityDeduction, ProposedFromTheYardRate) {
  seed();
  add_pending("J1", "玉米", {{"等级", 1}});
  auto w = open_window();
  enter_number(*w, "J1");
  // Set after the recall, which would otherwise overwrite it with the rate of 玉米.
  w->yard_deduction_rate = GetParam().rate;
  w->编辑框_毛重->set_text(GetParam().gross);
  w->编辑框_皮重->set_text(GetParam().tare);
  // Entering the impurity box is what computes the proposal, so both weights must be in their
  // boxes by then.
  w->编辑框_掺杂->setFocus();
  settle();
  EXPECT_EQ(w->编辑框_掺杂->text_utf8(), GetParam().impurity);
  // 15000.9 and 5000.7 count as 15000 and 5000, so 2 per thousand of 10000 is 20 and 9980 remains.
  // A tare above the gross gives -1000, a deduction of -3 and a net of -1000 + 3 = -997. Text that
  // is no number counts as 0.
  EXPECT_EQ(w->编辑框_净重->text_utf8(), GetParam().net);
}

// The rule's own cases are the tickets core's (impurity_deduction_test); here
// the window reads its boxes into it and shows what it gives.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImpurityDeduction,
    ::testing::Values(ImpurityCase{"20000", "7655", 5, "62", "12283"},
                      ImpurityCase{"20000", "7655", 0, "0", "12345"},
                      ImpurityCase{"15000.9", "5000.7", 2, "20", "9980"},  // weights cut toward zero
                      ImpurityCase{"5000", "6000", 3, "-3", "-997"},
                      ImpurityCase{"", "abc", 3, "0", "0"}));

TEST_F(PurchaseWindowTest, ANegativeImpurityIsRefusedAndTheFocusGoesBack) {
  seed();
  add_pending("J1", "玉米", {{"等级", 1}});
  auto w = open_window();
  enter_number(*w, "J1");
  w->编辑框_皮重->set_text("5000");
  w->编辑框_掺杂->setFocus();
  settle();
  // The box already holds the proposed deduction. Selecting it makes the typed text replace it
  // instead of being added to it.
  w->编辑框_掺杂->selectAll();
  type_text(w->编辑框_掺杂, "-1");
  dialogs.expect_message("掺杂扣量不应该小于0").title("").icon(ui::Icon::None);
  press(Qt::Key_Return);
  // The focus comes back to the refused value, so the pass cannot go on to the price with it.
  EXPECT_EQ(focus(), w->编辑框_掺杂);
  // A valid value: the net follows the typed impurity.
  w->编辑框_掺杂->selectAll();
  type_text(w->编辑框_掺杂, "12.5");
  press(Qt::Key_Return);
  EXPECT_EQ(focus(), w->编辑框_单价);
  // The recalled gross is 15000, so 15000 - 5000 - 12.5 = 9987.5. A typed deduction keeps its
  // decimals, unlike the whole number proposed from the rate.
  EXPECT_EQ(w->编辑框_净重->text_utf8(), "9987.5");
}

TEST_F(PurchaseWindowTest, ManualWeightsComeFromTheDialogExactlyAsTyped) {
  seed();
  // Uses the station's own weighing in place of the fixture's list of weights, so the manual mode
  // really opens its dialog.
  auto w = open_window(tickets::station_weighing(station));
  double_click(w->外形框2);
  ASSERT_TRUE(w->ticket_manual_mode);
  // Must be queued before the variety is chosen: 稻谷 goes straight to the gross weight, and the
  // modal dialog opens inside that call.
  dialogs.expect_window<ManualWeightDialog>([&](ManualWeightDialog& d) {
    EXPECT_EQ(d.windowTitle(), "秤重值手工输入");
    EXPECT_EQ(d.size(), QSize(384, 167));
    EXPECT_EQ(d.编辑框1->size(), QSize(344, 68));
    EXPECT_EQ(d.按钮1->text(), "确认");
    EXPECT_EQ(d.按钮2->text(), "取消");
    EXPECT_EQ(d.编辑框1->text_utf8(), "");
    EXPECT_EQ(focus(), d.编辑框1);
    // The space and the decimal show that the text reaches the gross box untouched, with no number
    // parsing or reformatting on the way.
    type_text(d.编辑框1, "15 000.5");
    // The first Enter only moves the focus to 确认. A weight needs a second Enter there, so one key
    // press cannot confirm it by accident.
    press(Qt::Key_Return);  // on to 确认
    EXPECT_EQ(focus(), d.按钮1);
    press(Qt::Key_Right);
    EXPECT_EQ(focus(), d.按钮2);
    press(Qt::Key_Left);
    EXPECT_EQ(focus(), d.按钮1);
    press(Qt::Key_Return);
  });
  start_new(*w, "J1", "稻谷");
  EXPECT_EQ(w->编辑框_毛重->text_utf8(), "15 000.5");
  // While the ticket holds a typed weight its mode must not change. Clearing the ticket is what
  // frees the button again.
  EXPECT_FALSE(w->按钮1->isEnabled()) << "a typed weight locks the mode button";
  EXPECT_EQ(focus(), w->按钮_保存);
  click(w->按钮_清除);
  EXPECT_TRUE(w->按钮1->isEnabled()) << "清除 unlocks it";
  EXPECT_TRUE(w->ticket_manual_mode) << "the mode stays across tickets";
}

TEST_F(PurchaseWindowTest, CancelAndTheCloseBoxTakeNoManualWeight) {
  seed();
  auto w = open_window(tickets::station_weighing(station));
  w->toggle_weighing_mode();
  dialogs.expect_window<ManualWeightDialog>([&](ManualWeightDialog& d) {
    type_text(d.编辑框1, "15000");
    click(d.按钮2);
    // The box held text when 取消 was pressed. typed_weight() reports what was confirmed, not what
    // the box contains.
    EXPECT_EQ(d.typed_weight(), std::nullopt);
  });
  start_new(*w, "J1", "稻谷");
  EXPECT_EQ(w->编辑框_毛重->text_utf8(), "");
  EXPECT_EQ(focus(), w->按钮_清除);
  EXPECT_TRUE(w->按钮1->isEnabled());
  EXPECT_FALSE(w->按钮_保存->isEnabled());

  dialogs.expect_window<ManualWeightDialog>([&](ManualWeightDialog& d) {
    type_text(d.编辑框1, "15000");
    d.close();
    EXPECT_EQ(d.typed_weight(), std::nullopt);
  });
  // Entering the gross box again starts another weighing, so each setFocus() below opens a new
  // dialog and needs its own expectation.
  w->编辑框_毛重->setFocus();
  settle();
  EXPECT_EQ(w->编辑框_毛重->text_utf8(), "");

  // Enter on 取消 cancels as its click does.
  dialogs.expect_window<ManualWeightDialog>([&](ManualWeightDialog& d) {
    type_text(d.编辑框1, "15000");
    d.按钮2->setFocus();
    press(d.按钮2, Qt::Key_Return);
  });
  w->编辑框_毛重->setFocus();
  settle();
  EXPECT_EQ(w->编辑框_毛重->text_utf8(), "");

  // Esc, in the box or on 确认, is the close box: 取消.
  for (bool on_confirm : {false, true}) {
    // The callback captures the loop variable by reference. This holds because the dialog opens
    // and closes within the same turn of the loop.
    dialogs.expect_window<ManualWeightDialog>([&](ManualWeightDialog& d) {
      type_text(d.编辑框1, "15000");
      // Enter in the box confirms nothing yet. It moves the focus to 确认, so that Esc is then
      // pressed on the button.
      if (on_confirm) press(d.编辑框1, Qt::Key_Return);
      press(Qt::Key_Escape);
      EXPECT_FALSE(d.isVisible());
      EXPECT_EQ(d.typed_weight(), std::nullopt);
    });
    w->编辑框_毛重->setFocus();
    settle();
    EXPECT_EQ(w->编辑框_毛重->text_utf8(), "");
    EXPECT_TRUE(w->按钮1->isEnabled()) << "nothing taken: the mode button stays free";
  }
}

TEST_F(PurchaseWindowTest, AManualDialogWithoutAnOpenerCallbackTouchesNoWindow) {
  auto w = open_window();
  // A local object that has the window as its Qt parent. Declared after w it is destroyed first,
  // which takes it off the parent's list of children. The other way round the window would delete
  // an object on the stack.
  ManualWeightDialog dialog(station, w.get());
  dialogs.expect_window<ManualWeightDialog>([&](ManualWeightDialog& d) {
    type_text(d.编辑框1, "800");
    click(d.按钮1);
  });
  // Returns once the dialog has closed, so the queued callback has already typed and confirmed by
  // the next line.
  station.dialogs().run_modal(dialog);
  EXPECT_EQ(dialog.typed_weight(), "800");
  // Locking the mode button is the opener's work and not the dialog's. With no opener callback the
  // window behind stays as it was, even though it is the parent.
  EXPECT_TRUE(w->按钮1->isEnabled());

  // 确认 on an empty box takes nothing: the opener sees no weight.
  dialogs.expect_window<ManualWeightDialog>([&](ManualWeightDialog& d) { click(d.按钮1); });
  EXPECT_EQ(tickets::take_manual_weight(station, *w), std::nullopt);
}

TEST_F(PurchaseWindowTest, TheWeighingModeSwitchesBothWays) {
  seed();
  auto w = open_window();
  double_click(w->外形框2);
  EXPECT_TRUE(w->ticket_manual_mode);
  // The button names the mode that a switch would lead to: 手工方式 while the scale is in use, 自动方式
  // while weights are typed.
  EXPECT_EQ(w->按钮1->text(), "自动方式");
  EXPECT_TRUE(w->标签1->isVisible());
  start_new(*w, "J1", "稻谷");
  EXPECT_EQ(weighings, std::vector<tickets::WeighingMode>{tickets::WeighingMode::Manual});
  double_click(w->外形框2);
  EXPECT_FALSE(w->ticket_manual_mode);
  EXPECT_EQ(w->按钮1->text(), "手工方式");
  EXPECT_FALSE(w->标签1->isVisible());
  w->编辑框_毛重->setFocus();
  settle();
  // The mode is read at each weighing, so a switch in the middle of a ticket holds from the next
  // entry into the weight box.
  EXPECT_EQ(weighings.back(), tickets::WeighingMode::Scale);
}

// ---- reset ------------------------------------------------------------------------------------

TEST_F(PurchaseWindowTest, ClearReturnsToIdleAndForgetsTheSeller) {
  seed();
  weights = {"15000"};
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  // Set directly, without looking up a seller, so that clearing has an identity to forget. One
  // left behind would attach the next ticket to the wrong person.
  w->current_seller_id = 7;
  type_text(w->编辑框_姓名, "王五");
  // The one weight in the list is taken here, which enables 保存 and brings the focus to it.
  // Clearing has to undo both.
  w->编辑框_毛重->setFocus();
  settle();
  ASSERT_EQ(focus(), w->按钮_保存);
  click(w->按钮_清除);
  EXPECT_EQ(w->current_seller_id, 0);
  EXPECT_EQ(enabled_boxes(*w), (std::vector<std::string>{"编辑框_检质证号"}));
  EXPECT_FALSE(w->按钮_保存->isEnabled());
  EXPECT_FALSE(w->编辑框_检质证号->isReadOnly());
  EXPECT_EQ(w->编辑框_检质证号->text_utf8(), "");
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "");
  EXPECT_EQ(w->编辑框_毛重->text_utf8(), "");
  EXPECT_EQ(captions(*w), std::vector<std::string>(9, ""));
  EXPECT_EQ(focus(), w->编辑框_检质证号);
  // Disabling a focused box moves the focus on. If that ran the handlers of the boxes it passes,
  // clearing would start a weighing of its own.
  EXPECT_EQ(weighings.size(), 1u) << "disabling the boxes ran none of their handlers";
}

TEST_F(PurchaseWindowTest, TheSlotsAreGivenForTheComputation) {
  seed();
  auto w = open_window();
  start_new(*w, "J1", "玉米");
  // One pair of caption and text for each slot, counted from 0 and read from the boxes as they
  // stand.
  const formulas::ParameterSlots s = w->parameter_slots();
  EXPECT_EQ(s[0], (std::pair<std::string, std::string>{"等级", "1"}));
  EXPECT_EQ(s[1], (std::pair<std::string, std::string>{"水分", "14.5"}));
  // The first slot that 玉米 leaves unused. Unused slots are given as empty pairs, so the positions
  // stay fixed.
  EXPECT_EQ(s[3], (std::pair<std::string, std::string>{"", ""}));
}

// ---- colours ----------------------------------------------------------------------------------

TEST_F(PurchaseWindowTest, TheWindowPaintsItselfInTheStationsColours) {
  seed();
  // Windows colours hold blue in the high byte and red in the low one, so 0x0000FF is red and the
  // navy 0x800000 becomes RGB (0, 0, 128). The colours are set before the window opens, as it
  // paints itself with them on opening.
  station.caption_text_colour = 0x0000FF;   // red
  station.caption_back_colour = 0x00FFFF;   // yellow
  station.input_text_colour = 0x800000;     // navy
  station.input_back_colour = 0xF0FFF0;
  station.disabled_back_colour = 0x808080;
  auto w = open_window();
  EXPECT_EQ(w->标签_毛重->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(w->标签_参数5->palette().color(QPalette::Window), QColor(255, 255, 0));
  // A label paints its background colour only with this switched on. The palette alone would show
  // nothing.
  EXPECT_TRUE(w->标签_参数5->autoFillBackground());
  EXPECT_EQ(text_colour_of(w->编辑框_金额), QColor(0, 0, 128));
  EXPECT_EQ(base_of(w->编辑框_检质证号), QColor(240, 255, 240));
  // Right after opening 金额 is disabled, so it shows the disabled background while its text keeps
  // the input colour.
  EXPECT_EQ(base_of(w->编辑框_金额), QColor(128, 128, 128));
  // The heading, the date and the hint line keep their own colours.
  EXPECT_FALSE(w->标签4->autoFillBackground());
  EXPECT_FALSE(w->标签_其它->autoFillBackground());
}

TEST_F(PurchaseWindowTest, TheColourWindowShowsBlackForMissingKeysAndAppliesTheFive) {
  seed();
  const std::string foreign = "[数据文件]\r\n密码=kqm3857\r\n[电子秤]\r\n端口=COM1\r\n";
  // The file is stored in GBK with CRLF line ends. Its sections have nothing to do with colours
  // and must survive the save.
  write_file("config.ini", text::utf8_to_gbk(foreign));
  auto w = open_window();
  // 大豆 leaves the name enabled and the address disabled, so both kinds of box are on the form when
  // the colours change.
  start_new(*w, "J1", "大豆");
  ASSERT_TRUE(w->编辑框_姓名->isEnabled());
  ASSERT_FALSE(w->编辑框_住址->isEnabled());

  dialogs.expect_window<shell::ColourSettingsWindow>([&](shell::ColourSettingsWindow& c) {
    EXPECT_EQ(c.windowTitle(), "检斤窗口颜色设置");
    EXPECT_EQ(c.size(), QSize(285, 353));
    for (ui::ColourPicker* p : {c.项目_前_颜色选择器, c.项目_背_颜色选择器, c.有效_前_颜色选择器, c.有效_背_颜色选择器,
                                c.无效_背_颜色选择器}) {
      EXPECT_EQ(p->colour(), 0) << name_of(p) << " shows black for a missing key";
    }
    click(c.应用颜色_按钮);
  });
  click(w->按钮2);
  EXPECT_EQ(station.caption_text_colour, 0);
  EXPECT_EQ(station.input_back_colour, 0);
  ini::IniFile written;
  ASSERT_TRUE(written.load(path("config.ini")));
  for (const auto& [section, key] : std::vector<std::pair<std::string, std::string>>{
           {"项目", "前景色"}, {"项目", "背景色"}, {"有效", "前景色"}, {"有效", "背景色"}, {"无效", "背景色"}}) {
    // Black is written out as 0. The fallback text tells a key that was written with 0 from one
    // that was never written.
    EXPECT_EQ(written.value(section, key, "missing"), "0") << section << key;
  }
  // rfind with start position 0 can match only at the beginning, so this tests that the old
  // content is still the unchanged start of the file.
  EXPECT_EQ(text::gbk_to_utf8(read_file("config.ini")).rfind(foreign, 0), 0u) << "the other lines stay as they were";
  // The five keys fall into three sections, which are added after the existing ones in this order.
  EXPECT_EQ(written.sections(), (std::vector<std::string>{"数据文件", "电子秤", "项目", "有效", "无效"}));
}

TEST_F(PurchaseWindowTest, AppliedColoursRecolourTheTicketWindow) {
  seed();
  auto w = open_window();
  start_new(*w, "J1", "大豆");
  dialogs.expect_window<shell::ColourSettingsWindow>([&](shell::ColourSettingsWindow& c) {
    // Each picker opens a colour dialog inside its click, so the answer is queued just before.
    // These expectations nest in the callback of the window that is already open.
    dialogs.expect_colour().answer(QColor(255, 0, 0));
    click(c.项目_前_颜色选择器);
    dialogs.expect_colour().answer(QColor(0, 255, 0));
    click(c.项目_背_颜色选择器);
    dialogs.expect_colour().answer(QColor(0, 0, 255));
    click(c.有效_前_颜色选择器);
    dialogs.expect_colour().answer(QColor(255, 255, 0));
    click(c.有效_背_颜色选择器);
    dialogs.expect_colour().answer(QColor(64, 64, 64));
    click(c.无效_背_颜色选择器);
    // The samples show the pending colours.
    EXPECT_EQ(c.项目_标签->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(base_of(c.有效_编辑框), QColor(255, 255, 0));
    EXPECT_EQ(base_of(c.无效_编辑框), QColor(64, 64, 64));
    EXPECT_EQ(station.input_back_colour, shell::kDefaultInputBackColour) << "nothing applies before 应用";
    click(c.应用颜色_按钮);
  });
  click(w->按钮2);
  // The picked RGB colours are stored with red and blue exchanged: red becomes 0x0000FF, blue
  // 0xFF0000 and yellow 0x00FFFF. Green and grey look the same either way.
  EXPECT_EQ(station.caption_text_colour, 0x0000FF);
  EXPECT_EQ(station.caption_back_colour, 0x00FF00);
  EXPECT_EQ(station.input_text_colour, 0xFF0000);
  EXPECT_EQ(station.input_back_colour, 0x00FFFF);
  EXPECT_EQ(station.disabled_back_colour, 0x404040);
  // The file holds the value in decimal: 0x00FFFF is 65535.
  EXPECT_EQ(ini::read_key(path("config.ini"), "有效", "背景色"), "65535");
  EXPECT_EQ(w->标签_姓名->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(w->标签_姓名->palette().color(QPalette::Window), QColor(0, 255, 0));
  EXPECT_EQ(text_colour_of(w->编辑框_姓名), QColor(0, 0, 255));
  EXPECT_EQ(base_of(w->编辑框_姓名), QColor(255, 255, 0)) << "enabled: the input background";
  // 毛重 is enabled in the gross pass and follows the input colours, while 金额 below is still
  // disabled.
  EXPECT_EQ(base_of(w->编辑框_毛重), QColor(255, 255, 0));
  EXPECT_EQ(base_of(w->编辑框_住址), QColor(64, 64, 64)) << "disabled: the disabled background";
  EXPECT_EQ(base_of(w->编辑框_金额), QColor(64, 64, 64));
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "") << "the ticket stays as it was";
  EXPECT_EQ(w->编辑框_品名->text_utf8(), "大豆");
}

TEST_F(PurchaseWindowTest, AColourFileThatCannotBeWrittenIsSilentAndTheColoursStillApply) {
  std::filesystem::remove(path("config.ini"));
  // A directory in the place of the settings file makes writing it fail on any system, without
  // depending on access rights.
  std::filesystem::create_directory(path("config.ini"));
  auto w = open_window();
  dialogs.expect_window<shell::ColourSettingsWindow>([&](shell::ColourSettingsWindow& c) {
    dialogs.expect_colour().answer(QColor(255, 0, 0));
    click(c.项目_前_颜色选择器);
    click(c.应用颜色_按钮);  // no message
  });
  click(w->按钮2);
  // The colours reach the station although nothing could be saved, so they hold for this run.
  EXPECT_EQ(station.caption_text_colour, 0x0000FF);
  EXPECT_EQ(w->标签_检质证号->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_TRUE(std::filesystem::is_directory(path("config.ini")));
}

TEST_F(PurchaseWindowTest, ClosingTheColourWindowWithoutApplyChangesNothing) {
  auto w = open_window();
  dialogs.expect_window<shell::ColourSettingsWindow>([&](shell::ColourSettingsWindow& c) {
    dialogs.expect_colour().answer(QColor(255, 0, 0));
    // The picked colour stays pending in the window. Only 应用 passes it on to the station and the
    // file.
    click(c.项目_前_颜色选择器);
    c.close();
  });
  click(w->按钮2);
  EXPECT_EQ(station.caption_text_colour, shell::kDefaultCaptionTextColour);
  // The fallback comes back because the key was never written. A default colour written on closing
  // would show here.
  EXPECT_EQ(ini::read_key(path("config.ini"), "项目", "前景色", "missing"), "missing");
}

}  // namespace
}  // namespace purchase_test
