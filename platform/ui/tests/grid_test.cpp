// The grid's cell colours and check-box cells, its right button, the link
// label and the pop-up menu.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/style.h"
#include "platform/ui/window.h"

namespace {

// Each test starts with a fresh window and a grid of three rows: J1, J2 and J3 are rows 0 to 2,
// columns 0 and 1 hold plain text, and column 2 holds unticked check boxes. The row and column
// numbers in the tests rest on this layout.
class GridTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. It dereferences qApp, so the application object
  // must exist by then.
  static void SetUpTestSuite() { ui::install_station_style(*qApp); }

  void SetUp() override {
    window = std::make_unique<ui::Window>();
    window->resize(420, 300);
    // The window is the Qt parent and deletes the grid, so the fixture keeps a plain pointer that
    // must not be deleted.
    grid = new ui::Grid(window.get());
    grid->setGeometry(10, 10, 400, 200);
    grid->set_columns({{"检质证号", 120}, {"余额", 120}, {"选择", 60}});
    for (const char* no : {"J1", "J2", "J3"}) {
      const int row = grid->add_row({no, "100", ""});
      grid->set_check_cell(row, 2, false);
    }
    window->show();
    window->activateWindow();
    // A fatal failure in SetUp() skips the test body, so no test runs on a window that never
    // became active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // visualRect() answers in viewport coordinates, which is why the mouse events go to
  // grid->viewport() and not to the grid itself.
  QPoint centre(int row, int column) const { return grid->visualRect(grid->model()->index(row, column)).center(); }

  // Sends one half of a right click, so a test can look at the grid between press and release. The
  // buttons argument is the state after the event: the right button is held on a press, and
  // nothing is held on a release. sendEvent() delivers at once, so the effects are there on
  // return.
  void right_button(QEvent::Type type, int row, int column) {
    const QPoint at = centre(row, column);
    QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &event);
  }

  std::unique_ptr<ui::Window> window;
  ui::Grid* grid = nullptr;
};

TEST_F(GridTest, CellColoursAreWindowsValues) {
  grid->set_cell_text_colour(1, 1, 255);
  EXPECT_EQ(grid->cell_text_colour(1, 1), 255);
  EXPECT_EQ(grid->item(1, 1)->foreground().color(), QColor(255, 0, 0)) << "255 is red in a Windows value";
  EXPECT_EQ(grid->cell_text_colour(0, 1), 0) << "unset cells are black";
  grid->set_cell_text_colour(1, 1, 0);
  EXPECT_EQ(grid->cell_text_colour(1, 1), 0);
  EXPECT_EQ(grid->item(1, 1)->foreground().color(), QColor(0, 0, 0));
  grid->set_cell_text_colour(9, 9, 255);  // outside: nothing happens
  // Outside the grid the getter answers 0, the same value as for an unset or black cell.
  EXPECT_EQ(grid->cell_text_colour(9, 9), 0);
}

TEST_F(GridTest, AClickTicksNothingByItselfAndIsReportedOnce) {
  std::vector<std::pair<int, int>> clicks;
  QObject::connect(grid, &ui::Grid::cell_clicked, [&](int r, int c) {
    clicks.emplace_back(r, c);
    // The handler does the ticking. If the grid toggled the box as well, the two inversions would
    // cancel out and the box would read unticked after the first click.
    if (c == 2) grid->set_ticked(r, c, !grid->is_ticked(r, c));
  });
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(1, 2));
  EXPECT_TRUE(grid->is_ticked(1, 2)) << "the handler's inversion stands: Qt toggled nothing on top";
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 2}}));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(1, 2));
  EXPECT_FALSE(grid->is_ticked(1, 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(0, 0));
  EXPECT_EQ(clicks.back(), std::make_pair(0, 0));
  EXPECT_FALSE(grid->is_ticked(0, 2));
  EXPECT_EQ(grid->selected_row(), 0) << "a click still selects its row";

  // Space on a check cell does not toggle it either.
  grid->setCurrentCell(2, 2);
  // The key goes to the current cell, so that is set to the check cell first; on a plain cell the
  // test would prove nothing.
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_FALSE(grid->is_ticked(2, 2));
}

TEST_F(GridTest, ADoubleClickIsOneClickAndADoubleClick) {
  int clicks = 0, doubles = 0;
  QObject::connect(grid, &ui::Grid::cell_clicked, [&](int, int) { ++clicks; });
  QObject::connect(grid, &ui::Grid::row_double_clicked, [&](int) { ++doubles; });
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(2, 0));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(2, 0));
  EXPECT_EQ(doubles, 1);
  // The single click before counts one, and the double-click with its release must add none.
  EXPECT_EQ(clicks, 1) << "the release that ends a double-click is no second click";
}

TEST_F(GridTest, CheckCellsReadBackAndPlainCellsReadUnticked) {
  EXPECT_TRUE(grid->is_check_cell(0, 2));
  EXPECT_FALSE(grid->is_check_cell(0, 1));
  grid->set_ticked(0, 1, true);  // no check box there: nothing happens
  EXPECT_FALSE(grid->is_ticked(0, 1));
  // The call above must not turn the plain cell into a check cell either.
  EXPECT_FALSE(grid->is_check_cell(0, 1));
  grid->set_ticked(0, 2, true);
  EXPECT_TRUE(grid->is_ticked(0, 2));
  EXPECT_FALSE(grid->is_ticked(7, 2));
}

TEST_F(GridTest, RightPressSelectsTheRowAndReleaseTellsWhere) {
  std::vector<QPoint> released;
  QObject::connect(grid, &ui::Grid::right_released, [&](const QPoint& p) { released.push_back(p); });
  int clicks = 0;
  QObject::connect(grid, &ui::Grid::cell_clicked, [&](int, int) { ++clicks; });
  // Starting from row 0 makes the change to row 2 the work of the right press alone.
  grid->select_row(0);
  right_button(QEvent::MouseButtonPress, 2, 1);
  EXPECT_EQ(grid->selected_row(), 2);
  EXPECT_TRUE(released.empty());
  right_button(QEvent::MouseButtonRelease, 2, 1);
  ASSERT_EQ(released.size(), 1u);
  // The signal carries screen coordinates, not viewport ones.
  EXPECT_EQ(released.front(), grid->viewport()->mapToGlobal(centre(2, 1)));
  EXPECT_EQ(clicks, 0) << "the right button clicks no cell";
}

TEST_F(GridTest, LinkLabelReportsClicksAndKeys) {
  auto* link = new ui::LinkLabel(QStringLiteral("下一页"), window.get());
  link->setGeometry(10, 250, 80, 24);
  // The window is already visible, and a child added to a visible window stays hidden until it is
  // shown.
  link->show();
  int clicks = 0;
  QObject::connect(link, &ui::LinkLabel::clicked, [&] { ++clicks; });
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(link, Qt::RightButton);
  EXPECT_EQ(clicks, 1);
  link->setFocus();
  QTest::keyClick(link, Qt::Key_Return);
  QTest::keyClick(link, Qt::Key_Space);
  QTest::keyClick(link, Qt::Key_A);
  // One left click, Return and Space make three; the right click and the A key add nothing.
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(link->focusPolicy(), Qt::StrongFocus);
  EXPECT_TRUE(link->font().underline());
}

TEST_F(GridTest, PopupMenuFindsItsItemsByName) {
  auto* menu = new ui::PopupMenu(window.get());
  QAction* remove = menu->add_item("删除付款", "删除付款");
  EXPECT_EQ(menu->item("删除付款"), remove);
  EXPECT_EQ(remove->text().toStdString(), "删除付款");
  // An unknown name gives a null pointer, so a caller must check before using the result.
  EXPECT_EQ(menu->item("打印"), nullptr);
}

}  // namespace
