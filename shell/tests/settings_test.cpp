/*
 * Drives the settings window through its tabs, lists, buttons and boxes, then checks both what the
 * window shows and what the data file holds. Tests set up rows first and then show a page, because
 * a page reads its table when it is shown; later changes by SQL need another showing. Expected
 * dialogs are queued before the click or modal run that raises them. The first tests cover the
 * frame, closing and placing, the next the vehicle types, and the last group works on an operators
 * page opened by its own fixture.
 */
#include <QTest>

#include <cmath>

#include "platform/text/text.h"
#include "shell/windows/main_window.h"
#include "shell/windows/operators_page.h"
#include "shell/windows/system_settings_window.h"
#include "shell/windows/vehicle_types_page.h"
#include "testing/window_test.h"

namespace {

using harness::Rows;

// A page that counts its loader's runs.
class CountingPage : public shell::SettingsPage {
 public:
  // Keeps a reference to the caller's counter, so the counter has to outlive the page.
  explicit CountingPage(int& loads) : loads_(loads) {}
  void load() override { ++loads_; }

 private:
  int& loads_;
};

class SettingsTest : public harness::WindowTest {
 protected:
  ui::ListBox* vehicle_list(shell::SystemSettingsWindow& w) { return find<ui::ListBox>(&w, "列表框1"); }
  // Switching away and back through this is how the tests make a page read its table again; the
  // list widget stays the same and only its items change.
  void show_page(shell::SystemSettingsWindow& w, int index) {
    w.高级选择夹->setCurrentIndex(index);
    settle();
  }
  // The answer is queued before the click, since the name box opens while the click is being
  // handled.
  void add_vehicle_type(shell::SystemSettingsWindow& w, const std::string& name) {
    dialogs.expect_input("").title("新车种名称？").masked(false).answer(name);
    click(find<ui::Button>(&w, "按钮_车种_增加"));
  }
};

// ---- the frame ------------------------------------------------------------------------

TEST_F(SettingsTest, FrameHasItsPagesAndRunsTheLoaderOfThePageShown) {
  // Declared ahead of the window: the page makers capture these by reference and the pages go on
  // counting into them until the window is destroyed.
  int scale_loads = 0;
  int variety_loads = 0;
  shell::SettingsPages pages;
  pages[0] = [&](shell::SystemSettingsWindow&, QWidget&) { return std::make_unique<CountingPage>(scale_loads); };
  pages[3] = [&](shell::SystemSettingsWindow&, QWidget&) { return std::make_unique<CountingPage>(variety_loads); };
  shell::SystemSettingsWindow window(station, pages);
  EXPECT_EQ(scale_loads, 0) << "nothing loads before the window is shown";
  EXPECT_EQ(window.windowTitle(), "");
  EXPECT_EQ(window.size(), QSize(691, 471));
  EXPECT_EQ(window.标签1->text().toStdString(), "系统设置窗口");
  std::vector<std::string> captions;
  for (int i = 0; i < window.高级选择夹->count(); ++i) captions.push_back(window.高级选择夹->tabText(i).toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"电子秤", "车 型", "参数名", "品 种", "检斤员"}));
  EXPECT_EQ(window.page(2), nullptr) << "a page nobody built stays empty";

  // The window opens on page 0, so showing it already counts as a showing of that page.
  show(window);
  EXPECT_EQ(scale_loads, 1);
  show_page(window, 3);
  EXPECT_EQ(variety_loads, 1);
  show_page(window, 2);  // no loader: nothing happens
  show_page(window, 0);
  // One run from showing the window and one from coming back to page 0; the stop at page 2 added
  // none.
  EXPECT_EQ(scale_loads, 2) << "every showing of a page reloads it";
  EXPECT_EQ(variety_loads, 1);
}

// Its only way out is the close button; Esc is the same, wherever the focus
// is on its pages.
TEST_F(SettingsTest, EscClosesTheWindowAsItsCloseButtonDoes) {
  // With an empty page table the window still has its vehicle types and operators pages, so only
  // the other pages need makers.
  shell::SystemSettingsWindow window(station, {});
  // The callback runs inside run_modal below, which does not return until the window has closed.
  dialogs.expect_window<shell::SystemSettingsWindow>([&](shell::SystemSettingsWindow& w) {
    show_page(w, 1);
    // Focus is put on a list inside the page, so that the key has to take effect from a child
    // widget and not just from the window itself.
    vehicle_list(w)->setFocus();
    settle();
    press(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
  });
  EXPECT_EQ(station.dialogs().run_modal(window), QDialog::Rejected);
}

TEST_F(SettingsTest, PlacesItselfByTheMainWindow) {
  struct Case {
    // For 1024: 333 / 2 + 80 = 246.5, cut to 246. The 600 case is narrower than the settings
    // window: -91 / 2 + 80 = 34.5 gives 34, where whole-number division would round -45.5 to -45
    // and give 35.
    int main_width, left;
  };
  // (main - 691) / 2 + 80 in real numbers, cut at the end.
  for (const Case& c : {Case{1024, 246}, Case{904, 186}, Case{600, 34}}) {
    SCOPED_TRACE(c.main_width);
    shell::MainWindow main(station);
    main.resize(c.main_width, 700);
    shell::SystemSettingsWindow window(station, {}, &main);
    EXPECT_EQ(window.pos(), QPoint(c.left, 70));
    show(window);
    // Once shown the windows have their frames (the offscreen platform's are
    // 2 pixels a side), and it is placed again by the outer widths.
    const int outer = window.frameGeometry().width();
    const int main_outer = main.frameGeometry().width();
    EXPECT_GT(outer, 691);
    // Where both windows gain the same frame width, the difference of the widths stays as it was
    // and so does the position; the frameless main window further down is what makes the frame's
    // effect visible.
    EXPECT_EQ(window.pos(), QPoint(static_cast<int>(std::trunc((main_outer - outer) / 2.0 + 80)), 70));
    window.close();
  }
  // A main window without a frame of its own: only the settings window's
  // frame, known once it is shown, moves it.
  shell::MainWindow main(station);
  main.setWindowFlag(Qt::FramelessWindowHint);
  main.resize(1024, 700);
  shell::SystemSettingsWindow window(station, {}, &main);
  EXPECT_EQ(window.pos(), QPoint(246, 70));
  show(window);
  // These two widths are what the worked sum below rests on, so the test stops here if the
  // platform draws other frames.
  ASSERT_EQ(main.frameGeometry().width(), 1024);
  ASSERT_EQ(window.frameGeometry().width(), 695);
  EXPECT_EQ(window.pos(), QPoint(244, 70)) << "(1024 - 695) / 2 + 80 = 244.5";
}

// ---- vehicle types ------------------------------------------------------------------------

TEST_F(SettingsTest, VehicleTypesAreListedAddedAndReloaded) {
  // Inserted before the page is shown, so that its loader finds them.
  execute("insert into 车种表 values(?)", {"拖拉机"});
  execute("insert into 车种表 values(?)", {"三轮车"});
  shell::SystemSettingsWindow window(station, {});
  show(window);
  show_page(window, shell::SystemSettingsWindow::kVehicleTypesPage);
  ui::ListBox* list = vehicle_list(window);
  EXPECT_EQ(items(list), (std::vector<std::string>{"拖拉机", "三轮车"}));

  add_vehicle_type(window, "货车");
  add_vehicle_type(window, "货车");  // duplicates are accepted
  EXPECT_EQ(items(list), (std::vector<std::string>{"拖拉机", "三轮车", "货车", "货车"}));
  EXPECT_EQ(query("select 车种 from 车种表"), (Rows{{"拖拉机"}, {"三轮车"}, {"货车"}, {"货车"}}));

  // Deleting one of two equal items deletes both rows; the other item stays
  // until the page is shown again.
  select_item(list, "货车");
  // The row is matched by its name, not by its place in the list: four rows become two while the
  // list goes from four items to three.
  click(find<ui::Button>(&window, "按钮_车种_删除"));
  EXPECT_EQ(items(list), (std::vector<std::string>{"拖拉机", "三轮车", "货车"}));
  EXPECT_EQ(query("select 车种 from 车种表"), (Rows{{"拖拉机"}, {"三轮车"}}));
  show_page(window, shell::SystemSettingsWindow::kOperatorsPage);
  show_page(window, shell::SystemSettingsWindow::kVehicleTypesPage);
  EXPECT_EQ(items(list), (std::vector<std::string>{"拖拉机", "三轮车"}));
  EXPECT_EQ(dialogs.messages().size(), 0u) << "vehicle types show no messages";
}

// Cancelling must differ from accepting a name: neither the list nor the table gets an entry.
TEST_F(SettingsTest, CancelledNameBoxAddsNothing) {
  shell::SystemSettingsWindow window(station, {});
  show(window);
  show_page(window, shell::SystemSettingsWindow::kVehicleTypesPage);
  dialogs.expect_input("").title("新车种名称？").cancel();
  click(find<ui::Button>(&window, "按钮_车种_增加"));
  EXPECT_TRUE(items(vehicle_list(window)).empty());
  EXPECT_TRUE(query("select * from 车种表").empty());
}

TEST_F(SettingsTest, FailedVehicleTypeStatementsAreSilent) {
  execute("insert into 车种表 values(?)", {"拖拉机"});
  shell::SystemSettingsWindow window(station, {});
  show(window);
  show_page(window, shell::SystemSettingsWindow::kVehicleTypesPage);
  ui::ListBox* list = vehicle_list(window);
  click(find<ui::Button>(&window, "按钮_车种_删除"));  // nothing selected: nothing happens
  EXPECT_EQ(query("select * from 车种表"), (Rows{{"拖拉机"}}));

  // The list was filled before the table went, so there is still an item to select while both the
  // insert and the delete fail.
  execute("drop table 车种表");
  add_vehicle_type(window, "货车");
  select_item(list, "拖拉机");
  click(find<ui::Button>(&window, "按钮_车种_删除"));
  // The list follows the table only when a statement succeeds: the failed insert adds no item and
  // the failed delete removes none.
  EXPECT_EQ(items(list), std::vector<std::string>{"拖拉机"});
  EXPECT_EQ(dialogs.messages().size(), 0u);
}

// ---- operators -----------------------------------------------------------------------------

class OperatorsTest : public SettingsTest {
 protected:
  // The page pointer is taken from the shown window; if the page is of another type the cast gives
  // null, and the fatal failure keeps the test body from running.
  void SetUp() override {
    SettingsTest::SetUp();
    window = std::make_unique<shell::SystemSettingsWindow>(station, shell::SettingsPages{});
    show(*window);
    show_page(*window, shell::SystemSettingsWindow::kOperatorsPage);
    page = dynamic_cast<shell::OperatorsPage*>(window->page(shell::SystemSettingsWindow::kOperatorsPage));
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    // The window was built on the fixture's station, so it goes before the base class takes that
    // down. The page pointer is dangling from here on.
    window.reset();
    SettingsTest::TearDown();
  }

  ui::Button* button(const char* name) { return find<ui::Button>(window.get(), name); }

  // Opens the edit group for a new operator and fills it.
  void fill_new(const std::string& name, const std::string& password) {
    // Nothing is cleared before typing, so this relies on the add button opening the group with
    // empty boxes.
    click(button("按钮_添加用户"));
    type_text(page->编辑框_检斤员姓名, name);
    type_text(page->编辑框_检斤员密码, password);
  }

  // The marker for a missing row keeps it apart from a row whose password is an empty string.
  std::string stored_password(const std::string& name) {
    const Rows rows = query("select 密码 from 检斤员 where 检斤员=?", {name});
    return rows.empty() ? std::string("(no row)") : rows[0][0];
  }

  bool edit_group_closed() {
    // isHidden asks about the group itself; isVisible would also be false when merely a parent is
    // not showing, for example on another tab.
    return page->分组框_检斤员->isHidden() && button("按钮_添加用户")->isEnabled() &&
           button("按钮_修改用户")->isEnabled() && button("按钮_删除用户")->isEnabled() &&
           page->编辑框_检斤员姓名->text().isEmpty() && page->编辑框_检斤员密码->text().isEmpty();
  }

  // Owns the page as well; the pointer below only borrows it.
  std::unique_ptr<shell::SystemSettingsWindow> window;
  shell::OperatorsPage* page = nullptr;
};

TEST_F(OperatorsTest, AddsAnOperatorWithAHashedPassword) {
  EXPECT_EQ(items(page->列表框_检斤员), std::vector<std::string>{kOperatorName});
  EXPECT_TRUE(page->分组框_检斤员->isHidden());
  click(button("按钮_添加用户"));
  EXPECT_TRUE(page->分组框_检斤员->isVisible());
  EXPECT_TRUE(page->编辑框_检斤员姓名->hasFocus());
  EXPECT_FALSE(button("按钮_添加用户")->isEnabled());
  EXPECT_FALSE(button("按钮_修改用户")->isEnabled());
  EXPECT_FALSE(button("按钮_删除用户")->isEnabled());
  EXPECT_EQ(page->编辑框_检斤员密码->echoMode(), QLineEdit::Password);
  type_text(page->编辑框_检斤员姓名, "李四");
  type_text(page->编辑框_检斤员密码, "ls");
  click(button("按钮_确认"));

  EXPECT_EQ(items(page->列表框_检斤员), (std::vector<std::string>{kOperatorName, "李四"}));
  const std::string stored = stored_password("李四");
  EXPECT_TRUE(text::is_hashed_password(stored)) << stored;
  // The stored text is a hash, so it is checked through the matching function and not compared
  // with what was typed.
  EXPECT_TRUE(text::stored_password_matches("ls", stored));
  EXPECT_TRUE(edit_group_closed());
  EXPECT_TRUE(dialogs.prompts().empty());
}

// An empty password is accepted for a new operator, and even then the column holds a hash and not
// an empty string.
TEST_F(OperatorsTest, EmptyPasswordIsStoredHashed) {
  fill_new("小李", "");
  click(button("按钮_确认"));
  const std::string stored = stored_password("小李");
  EXPECT_TRUE(text::is_hashed_password(stored));
  EXPECT_TRUE(text::stored_password_matches("", stored));
}

TEST_F(OperatorsTest, DuplicateNameFailsAndKeepsTheGroupOpen) {
  fill_new(kOperatorName, "other");
  dialogs.expect_message("添加检斤员失败").title("").icon(ui::Icon::None).buttons(ui::Buttons::Ok);
  click(button("按钮_确认"));
  EXPECT_TRUE(page->分组框_检斤员->isVisible());
  EXPECT_EQ(page->编辑框_检斤员姓名->text_utf8(), kOperatorName);
  EXPECT_EQ(items(page->列表框_检斤员), std::vector<std::string>{kOperatorName});
  // The refused insert must not have replaced the existing operator's password with the one typed.
  EXPECT_TRUE(text::stored_password_matches(kOperatorPassword, stored_password(kOperatorName)));
  EXPECT_EQ(query("select count(*) from 检斤员"), (Rows{{"1"}}));
}

TEST_F(OperatorsTest, NameBoxTakesEightBytesAndPasswordTenCharacters) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  // A Chinese character counts as two bytes here, not the three of UTF-8: five of them are cut to
  // four, 8 bytes. "abc李四王" would be 3 + 6 = 9, and since no character is split it stops at 3 + 4
  // = 7, one byte short of the limit.
  for (const Case& c : {Case{"李四王五赵", "李四王五"}, Case{"abcdefghij", "abcdefgh"}, Case{"ab李四王五", "ab李四王"},
                        Case{"abc李四王", "abc李四"}}) {
    // Typing adds to what is in the box, so the previous case's text has to go first.
    page->编辑框_检斤员姓名->clear();
    type_text(page->编辑框_检斤员姓名, c.typed);
    EXPECT_EQ(page->编辑框_检斤员姓名->text_utf8(), c.kept) << c.typed;
  }
  type_text(page->编辑框_检斤员密码, "1234567890abc");
  EXPECT_EQ(page->编辑框_检斤员密码->text_utf8(), "1234567890");
}

TEST_F(OperatorsTest, ModifyWithoutPasswordKeepsTheStoredOne) {
  // Taken as the raw stored text, so the later comparison shows that the hash itself was carried
  // over to the renamed row.
  const std::string before = stored_password(kOperatorName);
  click(button("按钮_修改用户"));  // nothing selected: nothing happens
  EXPECT_TRUE(page->分组框_检斤员->isHidden());

  select_item(page->列表框_检斤员, kOperatorName);
  click(button("按钮_修改用户"));
  EXPECT_TRUE(page->分组框_检斤员->isVisible());
  EXPECT_EQ(page->编辑框_检斤员姓名->text_utf8(), kOperatorName);
  EXPECT_EQ(page->编辑框_检斤员密码->text_utf8(), "") << "a stored password is never shown";
  // Modifying fills in the current name, unlike adding, so it is cleared before the new one is
  // typed.
  page->编辑框_检斤员姓名->clear();
  type_text(page->编辑框_检斤员姓名, "张三丰");
  click(button("按钮_确认"));

  EXPECT_EQ(items(page->列表框_检斤员), std::vector<std::string>{"张三丰"});
  EXPECT_EQ(stored_password("张三丰"), before);
  EXPECT_EQ(query("select 检斤员 from 检斤员"), (Rows{{"张三丰"}}));
  EXPECT_TRUE(edit_group_closed());
}

TEST_F(OperatorsTest, ModifyWithPasswordStoresTheNewOne) {
  select_item(page->列表框_检斤员, kOperatorName);
  click(button("按钮_修改用户"));
  // The name is left as it was filled in: saving an operator under an unchanged name is not taken
  // for a duplicate.
  type_text(page->编辑框_检斤员密码, "new");
  click(button("按钮_确认"));
  const std::string stored = stored_password(kOperatorName);
  EXPECT_TRUE(text::is_hashed_password(stored));
  EXPECT_TRUE(text::stored_password_matches("new", stored));
  EXPECT_FALSE(text::stored_password_matches(kOperatorPassword, stored));
}

TEST_F(OperatorsTest, RenamingOntoAnotherOperatorFails) {
  // Written straight to the table, which the open page does not notice; leaving the page and
  // coming back lists the new operator.
  execute("insert into 检斤员(检斤员, 密码) values(?, ?)", {"李四", text::make_stored_password("ls")});
  show_page(*window, shell::SystemSettingsWindow::kVehicleTypesPage);
  show_page(*window, shell::SystemSettingsWindow::kOperatorsPage);
  select_item(page->列表框_检斤员, "李四");
  click(button("按钮_修改用户"));
  page->编辑框_检斤员姓名->clear();
  type_text(page->编辑框_检斤员姓名, kOperatorName);
  dialogs.expect_message("更新检斤员失败").title("").icon(ui::Icon::None);
  click(button("按钮_确认"));
  EXPECT_TRUE(page->分组框_检斤员->isVisible());
  // A refused rename leaves the list as it was, and the group stays open with the typed name.
  EXPECT_EQ(items(page->列表框_检斤员), (std::vector<std::string>{kOperatorName, "李四"}));
  EXPECT_TRUE(text::stored_password_matches("ls", stored_password("李四")));
}

TEST_F(OperatorsTest, CancelClosesTheGroupAndSavesNothing) {
  fill_new("李四", "ls");
  click(button("按钮_取消"));
  EXPECT_TRUE(edit_group_closed());
  EXPECT_EQ(query("select 检斤员 from 检斤员"), (Rows{{kOperatorName}}));
}

TEST_F(OperatorsTest, DeletesTheSelectedOperator) {
  fill_new("李四", "ls");
  click(button("按钮_确认"));
  // Adding an operator does not select it, so this click has nothing to delete.
  click(button("按钮_删除用户"));  // nothing selected: nothing happens
  select_item(page->列表框_检斤员, "李四");
  dialogs.expect_message("删除成功").title("").icon(ui::Icon::None);
  click(button("按钮_删除用户"));
  EXPECT_EQ(items(page->列表框_检斤员), std::vector<std::string>{kOperatorName});
  EXPECT_EQ(query("select 检斤员 from 检斤员"), (Rows{{kOperatorName}}));
}

TEST_F(OperatorsTest, TheLastOperatorCannotBeDeleted) {
  select_item(page->列表框_检斤员, kOperatorName);
  // The refusal comes even though an operator is selected: the table must keep at least one.
  dialogs.expect_message("不能删除最后一个检斤员").title("").icon(ui::Icon::None);
  click(button("按钮_删除用户"));
  EXPECT_EQ(items(page->列表框_检斤员), std::vector<std::string>{kOperatorName});
  EXPECT_EQ(query("select 检斤员 from 检斤员"), (Rows{{kOperatorName}}));
}

TEST_F(OperatorsTest, FailedDeleteIsReported) {
  // A second operator is needed, or the rule about the last one would answer in place of the
  // failed statement.
  execute("insert into 检斤员(检斤员, 密码) values(?, ?)", {"李四", text::make_stored_password("ls")});
  show_page(*window, shell::SystemSettingsWindow::kVehicleTypesPage);
  show_page(*window, shell::SystemSettingsWindow::kOperatorsPage);
  select_item(page->列表框_检斤员, "李四");
  // Dropped only after the list is loaded and the item selected, so that the delete itself is what
  // fails; the item then stays in the list.
  execute("drop table 检斤员");
  dialogs.expect_message("删除检斤员失败").title("").icon(ui::Icon::None);
  click(button("按钮_删除用户"));
  EXPECT_EQ(items(page->列表框_检斤员), (std::vector<std::string>{kOperatorName, "李四"}));
}

}  // namespace
