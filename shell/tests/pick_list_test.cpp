#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "shell/windows/pick_list.h"
#include "testing/window_test.h"

namespace {

struct SizeCase {
  const char* name;
  std::vector<shell::PickItem> items;
  int width, height;
};

TEST(PickListSize, CountsGbkBytes) {
  const std::vector<SizeCase> cases = {
      {"SevenBytes", {{"abcdefg", 0}}, 62, 25},
      {"EightBytes", {{"abcdefgh", 0}}, 69, 25},
      {"FourChineseCharactersAreEightBytes", {{"远禾集团", 3}}, 69, 25},
      {"LongestTextCounts", {{"a", 0}, {"东风村粮站", 1}, {"ab", 2}}, 85, 65},
      {"Empty", {}, 62, 5},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shell::pick_list_size(c.items), QSize(c.width, c.height));
  }
}

class PickListTest : public harness::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    caller = std::make_unique<QWidget>();
    caller->setGeometry(100, 100, 400, 300);
    show(*caller);
  }

  // Runs `act` on the pop-up once it is up, while show_pick_list waits.
  void when_shown(std::function<void(shell::PickListPopup&)> act) {
    // The zero timer fires only once show_pick_list runs its event loop, so this must be called
    // before it. The lambda holds its own copy of act, since the parameter is gone by then.
    QTimer::singleShot(0, qApp, [act] {
      auto* popup = qobject_cast<shell::PickListPopup*>(QApplication::activePopupWidget());
      if (!popup) {
        ADD_FAILURE() << "no pop-up is shown";
        return;
      }
      act(*popup);
    });
  }

  void click_elsewhere() {
    // The point lies near the lower right corner of the 400 by 300 caller, clear of the small
    // pop-ups that the cancelling tests open at (110, 110).
    QTest::mouseClick(caller->windowHandle(), Qt::LeftButton, {}, QPoint(390, 290));
    settle();
  }

  const std::vector<shell::PickItem> customers{{"远禾集团", 12}, {"东风粮站", 7}, {"abc", 3}};
  std::unique_ptr<QWidget> caller;
};

TEST_F(PickListTest, DoubleClickPicksAnItem) {
  QRect geometry;
  QSize list_size;
  QPointer<shell::PickListPopup> shown;
  when_shown([&](shell::PickListPopup& popup) {
    shown = &popup;
    geometry = popup.geometry();
    list_size = popup.列表框1->size();
    EXPECT_EQ(popup.picked().value, -1) << "nothing is picked yet";
    EXPECT_EQ(popup.picked().text, "");
    choose_item(popup.列表框1, "东风粮站");
  });
  const shell::PickItem picked = shell::show_pick_list({150, 160}, customers, caller.get());
  EXPECT_EQ(picked.text, "东风粮站");
  EXPECT_EQ(picked.value, 7);
  EXPECT_EQ(geometry, QRect(150, 160, 69, 65));
  EXPECT_EQ(list_size, QSize(67, 63));
  EXPECT_TRUE(shown.isNull()) << "the pop-up is gone when the wait ends";
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(PickListTest, EnterPicksAndOtherKeysDoNot) {
  when_shown([&](shell::PickListPopup& popup) {
    select_item(popup.列表框1, "abc");
    press(popup.列表框1, Qt::Key_A);
    press(popup.列表框1, Qt::Key_Space);
    EXPECT_TRUE(popup.isVisible()) << "only Enter picks";
    press(popup.列表框1, Qt::Key_Return);
  });
  const shell::PickItem picked = shell::show_pick_list({0, 0}, customers, caller.get());
  EXPECT_EQ(picked.text, "abc");
  EXPECT_EQ(picked.value, 3);
}

// Esc is no pick and no cancel either: only a click elsewhere cancels.
TEST_F(PickListTest, EscChangesNothing) {
  when_shown([&](shell::PickListPopup& popup) {
    const QPointer<shell::PickListPopup> guard(&popup);
    select_item(popup.列表框1, "东风粮站");
    press(popup.列表框1, Qt::Key_Escape);
    ASSERT_TRUE(guard && guard->isVisible()) << "Esc closed the pop-up";
    EXPECT_EQ(guard->picked().value, -1);
    press(popup.列表框1, Qt::Key_Return);
  });
  const shell::PickItem picked = shell::show_pick_list({0, 0}, customers, caller.get());
  EXPECT_EQ(picked.text, "东风粮站");
  EXPECT_EQ(picked.value, 7);
}

TEST_F(PickListTest, ClickingElsewhereCancels) {
  when_shown([&](shell::PickListPopup&) { click_elsewhere(); });
  const shell::PickItem picked = shell::show_pick_list({110, 110}, customers, caller.get());
  EXPECT_EQ(picked.text, "");
  EXPECT_EQ(picked.value, -1);
}

TEST_F(PickListTest, EmptyListIsATinyPopUpThatOnlyCancels) {
  QSize size;
  when_shown([&](shell::PickListPopup& popup) {
    size = popup.size();
    press(popup.列表框1, Qt::Key_Return);
    EXPECT_TRUE(popup.isVisible());
    click_elsewhere();
  });
  const shell::PickItem picked = shell::show_pick_list({110, 110}, {}, caller.get());
  EXPECT_EQ(size, QSize(62, 5));
  EXPECT_EQ(picked.text, "");
  EXPECT_EQ(picked.value, -1);
}

TEST_F(PickListTest, CallerWindowClosingMeanwhileEndsTheWait) {
  QPointer<QWidget> window = caller.release();
  QPointer<shell::PickListPopup> shown;
  when_shown([&](shell::PickListPopup& popup) {
    shown = &popup;
    delete window.data();
  });
  const shell::PickItem picked = shell::show_pick_list({110, 110}, customers, window.data());
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(picked.value, -1);
  EXPECT_TRUE(shown.isNull());
}

}  // namespace
