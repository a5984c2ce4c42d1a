// The outbound weighing window in both builds: the plan and variety buttons
// in each state of the window (the older build keeps them visible), a list
// opened by a button writing into its own box only, and a list opened while
// no plate is loaded storing nothing.
#include <QApplication>

#include "outbound/tests/outbound_ticket_fixture.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "testing/build_variants.h"

namespace outbound_test {
namespace {

using harness::Rows;
using outbound::OutboundTicketWindow;

// Whether the two buttons and the boxes beside them are shown.
struct Shown {
  bool plan_button, variety_button, plan_box, variety_box;
  bool operator==(const Shown& o) const {
    return plan_button == o.plan_button && variety_button == o.variety_button && plan_box == o.plan_box &&
           variety_box == o.variety_box;
  }
};

class OutboundButtonsTest : public OutboundTicketTest, public ::testing::WithParamInterface<harness::Build> {
 protected:
  void SetUp() override {
    older_build = older();
    OutboundTicketTest::SetUp();
  }
  void TearDown() override {
    window_.reset();
    OutboundTicketTest::TearDown();
  }
  bool older() const { return GetParam() == harness::Build::Older; }

  OutboundTicketWindow& open() {
    window_ = std::make_unique<OutboundTicketWindow>(station, weighing.seam());
    show(*window_);
    return *window_;
  }

  void enter_plate(OutboundTicketWindow& w, const std::string& plate) {
    w.编辑框车号->setFocus();
    settle();
    type_text(w.编辑框车号, plate);
    press(w.编辑框车号, Qt::Key_Return);
  }

  static Shown shown(const OutboundTicketWindow& w) {
    return {w.按钮打开计划->isVisible(), w.按钮打开品名->isVisible(), w.编辑框计划号->isVisible(),
            w.编辑框品名->isVisible()};
  }

  static std::string focus_name() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "(none)";
  }

  FakeWeighing weighing;
  text::ScopedTestClock clock_{QDateTime(QDate(2024, 3, 5), QTime(10, 30))};
  std::unique_ptr<OutboundTicketWindow> window_;
};

void PrintTo(const Shown& s, std::ostream* os) {
  *os << "buttons " << s.plan_button << s.variety_button << " boxes " << s.plan_box << s.variety_box;
}

TEST_P(OutboundButtonsTest, TheListButtonsInEachStateOfTheWindow) {
  pending_ticket("CK00001", "黑A54321");
  OutboundTicketWindow& w = open();
  const Shown idle = {older(), older(), false, false};
  const Shown loaded = {true, true, true, true};
  EXPECT_EQ(shown(w), idle) << "at open";

  weighing.answer("15000");
  enter_plate(w, "黑A12345");
  ASSERT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kTare);
  EXPECT_EQ(shown(w), loaded) << "a first weighing";
  dialogs.expect_message("保存成功!");
  click(w.超级按钮保存);
  EXPECT_EQ(shown(w), idle) << "after the tare save";

  weighing.answer("35000");
  enter_plate(w, "黑A54321");
  ASSERT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kGross);
  EXPECT_EQ(shown(w), loaded) << "a second weighing";
  expect_print();
  click(w.超级按钮保存);
  EXPECT_EQ(shown(w), idle) << "after the gross save";

  weighing.answer("15500");
  enter_plate(w, "吉B00777");
  EXPECT_EQ(shown(w), loaded);
  click(w.超级按钮清除);
  EXPECT_EQ(shown(w), idle) << "after 清除";
  EXPECT_EQ(query("SELECT 车号, 检斤状态 FROM 检斤出库单 ORDER BY id"), (Rows{{"黑A54321", "2"}, {"黑A12345", "1"}}));
}

TEST_P(OutboundButtonsTest, AListOpenedByAButtonWritesIntoItsOwnBoxOnly) {
  OutboundTicketWindow& w = open();
  weighing.answer("15000");
  enter_plate(w, "黑A12345");
  ASSERT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kTare);
  const Rows before = snapshot();

  // The focus last in the plate box; the variety list from its button.
  w.编辑框车号->setFocus();
  settle();
  click(w.按钮打开品名);
  ASSERT_TRUE(w.列表框->isVisible());
  EXPECT_EQ(w.列表框->pos(), QPoint(w.编辑框品名->x(), w.编辑框品名->geometry().bottom() + 1));
  choose_item(w.列表框, "大豆");
  settle();
  EXPECT_EQ(w.编辑框品名->text_utf8(), "大豆");
  EXPECT_EQ(w.编辑框车号->text_utf8(), "黑A12345") << "the plate box keeps its plate";
  EXPECT_EQ(focus_name(), "编辑框货位");

  // The plan list likewise, with the focus last in the plate box.
  w.编辑框车号->setFocus();
  settle();
  click(w.按钮打开计划);
  ASSERT_TRUE(w.列表框->isVisible());
  choose_item(w.列表框, "JH0002");
  settle();
  EXPECT_EQ(w.编辑框计划号->text_utf8(), "JH0002");
  EXPECT_EQ(w.编辑框收货单位->text_utf8(), "青禾原粮食集团");
  EXPECT_EQ(w.编辑框品名->text_utf8(), "大豆");
  EXPECT_EQ(w.编辑框车号->text_utf8(), "黑A12345");
  EXPECT_EQ(focus_name(), "编辑框货位");

  // Nothing weighed again, nothing stored; still the first weighing of the plate.
  EXPECT_EQ(weighing.calls().size(), 1u);
  EXPECT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kTare);
  EXPECT_EQ(w.编辑框皮重->text_utf8(), "15000");
  EXPECT_EQ(snapshot(), before);
}

STATION_FOR_BOTH_BUILDS(OutboundButtonsTest);

// Only the older build shows the buttons while no plate is loaded.
class OlderIdleListTest : public OutboundButtonsTest {};

TEST_P(OlderIdleListTest, AListOpenedUnderAHiddenBoxStoresNothing) {
  OutboundTicketWindow& w = open();
  const Rows before = snapshot();
  click(w.按钮打开计划);
  ASSERT_TRUE(w.列表框->isVisible());
  EXPECT_EQ(w.list_kind, "计划号");
  choose_item(w.列表框, "JH0001");
  settle();
  EXPECT_FALSE(w.列表框->isVisible());
  EXPECT_EQ(focus_name(), "编辑框车号");
  for (ui::EditBox* box : w.ticket_boxes()) EXPECT_EQ(box->text_utf8(), "") << box->objectName().toStdString();

  click(w.按钮打开品名);
  ASSERT_TRUE(w.列表框->isVisible());
  choose_item(w.列表框, "玉米");
  settle();
  EXPECT_EQ(w.编辑框品名->text_utf8(), "");
  EXPECT_EQ(w.编辑框车号->text_utf8(), "") << "not loaded as a plate either";
  EXPECT_EQ(w.outbound_weighing_stage, OutboundTicketWindow::kIdle);

  // Backspace in such a list goes back to the plate box.
  w.编辑框车号->set_text("黑A1");
  click(w.按钮打开品名);
  w.列表框->setFocus();
  settle();
  press(w.列表框, Qt::Key_Backspace);
  settle();
  EXPECT_EQ(focus_name(), "编辑框车号");
  EXPECT_EQ(w.编辑框车号->text_utf8(), "黑A1");

  // A plate then loads with nothing of those lists.
  w.编辑框车号->clear();
  weighing.answer("15000");
  enter_plate(w, "黑A12345");
  EXPECT_EQ(w.编辑框计划号->text_utf8(), "");
  EXPECT_EQ(w.编辑框品名->text_utf8(), "");
  EXPECT_EQ(weighing.calls().size(), 1u);
  EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(OlderBuild, OlderIdleListTest, ::testing::Values(harness::Build::Older),
                         harness::build_test_name);

}  // namespace
}  // namespace outbound_test
