#include <QApplication>

#include <algorithm>

#include <stdexcept>
#include <filesystem>
#include <QTest>

#include "platform/db/folder_lock.h"
#include "platform/text/text.h"
#include "shell/windows/about_window.h"
#include "shell/windows/lifecycle.h"
#include "shell/windows/login_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "shell/windows/system_settings_window.h"
#include "testing/test_data_file.h"
#include "testing/window_test.h"

namespace {

using harness::Rows;

class MainWindowTest : public harness::WindowTest {
 protected:
  // The station as the program entry finds it: nothing opened yet.
  void SetUp() override {
    // The base has to run first: it sets up the station that the next lines strip again. With the
    // database left open or the names left filled, the checks after start() would pass even if it
    // did nothing.
    WindowTest::SetUp();
    station.database.close();
    station.own_unit_name.clear();
    station.current_operator_name.clear();
  }

  // The tests write UTF-8 literals, while config.ini is kept in GBK; without the conversion the
  // Chinese section and key names would not be found.
  void write_config(const std::string& utf8) { write_file("config.ini", text::utf8_to_gbk(utf8)); }

  // A folder's names with the lock file that a start leaves there.
  static std::vector<std::string> with_lock_file(std::vector<std::string> names) {
    names.push_back(db::kFolderLockName);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Shows the main window; its first activation opens the login, which
  // this logs in as the fixture's operator.
  void show_and_log_in(shell::MainWindow& main) {
    // Queued before show(), since the activation that follows raises the login. Only the password
    // is typed, because the login window preselects the first operator.
    dialogs.expect_window<shell::LoginWindow>([&](shell::LoginWindow& login) {
      type_text(login.编辑框_密码, kOperatorPassword);
      click(login.按钮_登录);
    });
    show(main);
    settle();
  }

  // Both indices count from 0 and leave out the group's caption: group 2, item 5 is 系统设置/关于. The
  // group is pressed before its item.
  void click_menu(shell::MainWindow& main, int group, int item) {
    click(main.卷帘式菜单1->group_button(group));
    click(main.卷帘式菜单1->item_button(group, item));
  }
};

TEST_F(MainWindowTest, StartOpensTheDataFileAndShowsTheUnitInTheTitle) {
  shell::MainWindow main(station);
  EXPECT_EQ(main.windowTitle().toStdString(), "Quillane系统 Ver3.8.2");
  ASSERT_TRUE(main.start());
  EXPECT_TRUE(station.database.is_open());
  EXPECT_EQ(station.own_unit_name, kUnitName);
  // The constructor's title and the one set by start() are separate texts with different version
  // wording; the unit name is appended to the second only.
  EXPECT_EQ(main.windowTitle().toStdString(), std::string("Quillane系统3.9.0-") + kUnitName);
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(MainWindowTest, TitleTakesTheUnitNameExactlyAsStored) {
  // Blanks in front, inside and behind must all survive, so the name may not be trimmed on its way
  // to the title.
  execute("update 系统参数 set 单位名称=?", {"  东风 粮站 "});
  shell::MainWindow main(station);
  ASSERT_TRUE(main.start());
  EXPECT_EQ(main.windowTitle().toStdString(), "Quillane系统3.9.0-  东风 粮站 ");
}

TEST_F(MainWindowTest, FileWithoutItsSettingsRowStartsWithAnEmptyUnitName) {
  execute("delete from 系统参数");
  // A stale value shows that start() overwrites the name even when there is no row to read. A
  // missing row is tolerated, unlike a missing 系统参数 table, which makes the start fail.
  station.own_unit_name = "left over";
  shell::MainWindow main(station);
  ASSERT_TRUE(main.start());
  EXPECT_EQ(station.own_unit_name, "");
  EXPECT_EQ(main.windowTitle().toStdString(), "Quillane系统3.9.0-");
}

struct ColourCase {
  const char* name;
  const char* config;  // "" : no config.ini
  long long caption_text, caption_back, input_text, input_back, disabled_back;
};

// GoogleTest uses this to print the parameter; otherwise it would dump the struct's raw bytes.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ColourStartTest : public MainWindowTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourStartTest, ReadsTheFiveColours) {
  const ColourCase& c = GetParam();
  if (*c.config) write_config(c.config);
  shell::MainWindow main(station);
  ASSERT_TRUE(main.start());
  EXPECT_EQ(station.caption_text_colour, c.caption_text);
  EXPECT_EQ(station.caption_back_colour, c.caption_back);
  EXPECT_EQ(station.input_text_colour, c.input_text);
  EXPECT_EQ(station.input_back_colour, c.input_back);
  EXPECT_EQ(station.disabled_back_colour, c.disabled_back);
}

// A missing key keeps its own default, while a key that is present but empty or not a number gives
// 0. In SomeKeysMissing only the input background changes, to 255; in NotANumberGivesBlack both 项目
// colours become 0 and the other three keep their defaults.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, ColourStartTest,
    ::testing::Values(
        ColourCase{"NoConfigFile", "", 32768, 12632256, 16711680, 16777215, 12632256},
        ColourCase{"AllKeys",
                   "[项目]\r\n前景色=1\r\n背景色=2\r\n[有效]\r\n前景色=3\r\n背景色=4\r\n[无效]\r\n背景色=5\r\n", 1, 2,
                   3, 4, 5},
        ColourCase{"SomeKeysMissing", "[有效]\r\n背景色=255\r\n", 32768, 12632256, 16711680, 255, 12632256},
        ColourCase{"NotANumberGivesBlack", "[项目]\r\n前景色=green\r\n背景色=\r\n", 0, 0, 16711680, 16777215,
                   12632256}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- start failures ----------------------------------------------------------------

struct FailureCase {
  const char* name;
  // Removes sgdat.dat before the start; the closing comparison of its bytes is then skipped, as
  // there is nothing to compare.
  bool remove_file;
  const char* config;      // written into config.ini
  const char* drop_table;  // "" : none
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StartFailureTest : public MainWindowTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartFailureTest, OneMessageNoWindowNothingWritten) {
  const FailureCase& c = GetParam();
  if (c.remove_file) std::filesystem::remove(path("sgdat.dat"));
  if (*c.config) write_config(c.config);
  if (*c.drop_table) {
    db::Connection own;
    ASSERT_TRUE(own.open(path("sgdat.dat"), station.data_file_password));
    ASSERT_TRUE(own.execute(std::string("drop table ") + c.drop_table)) << own.last_error();
  }
  std::filesystem::create_directory(path("back"));
  const std::string before = exists("sgdat.dat") ? read_file("sgdat.dat") : std::string();
  const std::vector<std::string> files_before = list_folder("");

  dialogs.expect_message("打开数据库文件" + folder + "/sgdat.dat失败!")
      .title("错误消息")
      .icon(ui::Icon::None)
      .buttons(ui::Buttons::Ok);
  shell::Program program;
  shell::register_windows(program);
  EXPECT_EQ(shell::run_station(station, program), 0);

  EXPECT_EQ(dialogs.prompts().size(), 1u) << "no login, no exit question";
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  EXPECT_EQ(list_folder(""), with_lock_file(files_before)) << "no file created but the folder's lock";
  EXPECT_TRUE(list_folder("back").empty());
  EXPECT_EQ(program_ends, 0);
  if (!c.remove_file) {
    EXPECT_EQ(read_file("sgdat.dat"), before);
  }
}

// The password in config.ini takes the place of the usual one, so "other" fails to open an intact
// file. The table cases open with the right password and are refused for their contents.
INSTANTIATE_TEST_SUITE_P(MainWindow, StartFailureTest,
                         ::testing::Values(FailureCase{"MissingDataFile", true, "", ""},
                                           FailureCase{"WrongPassword", false, "[数据文件]\r\n密码=other\r\n", ""},
                                           // The login could never be passed.
                                           FailureCase{"NoOperatorsTable", false, "", "检斤员"},
                                           FailureCase{"NoSettingsTable", false, "", "系统参数"},
                                           FailureCase{"NoVarietyTable", false, "", "品种表"},
                                           FailureCase{"NoOutboundTable", false, "", "检斤出库单"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, StartRemovesStrayTemporariesBeforeTheDataFileIsOpened) {
  std::filesystem::create_directory(path("back"));
  const std::vector<std::string> stray = {".sgdat.dat.station-compact~Ab3dE9", ".sgdat.dat.station-compact~Ab3dE9-journal",
                                          ".sgdat.dat.station-restore~x1y2z3", ".config.ini.station-ini~QQQQQQ"};
  const std::vector<std::string> stray_back = {".autoBack.station-backup~000aaa", ".sg.dat.station-backup~bbb111"};
  for (const std::string& name : stray) write_file(name, "a killed run's copy");
  for (const std::string& name : stray_back) write_file("back/" + name, "a killed run's copy");
  write_file(".hidden", "someone else's");
  write_file("back/.sgdat.dat.backup-Ab3dE9", "someone else's");
  write_file("back/autoBack1", "a backup");

  shell::MainWindow main(station);
  ASSERT_TRUE(main.start());
  EXPECT_TRUE(station.database.is_open());
  EXPECT_EQ(list_folder("."), with_lock_file({".hidden", "back", "sgdat.dat"}));
  EXPECT_EQ(list_folder("back"), (std::vector<std::string>{".sgdat.dat.backup-Ab3dE9", "autoBack1"}));
  EXPECT_EQ(read_file(".hidden"), "someone else's");

  // Also when the data file then does not open: the cleanup comes first.
  station.database.close();
  for (const std::string& name : stray) write_file(name, "a killed run's copy");
  write_config("[数据文件]\r\n密码=other\r\n");
  dialogs.expect_message("打开数据库文件" + folder + "/sgdat.dat失败!");
  shell::MainWindow again(station);
  EXPECT_FALSE(again.start());
  EXPECT_EQ(list_folder("."), with_lock_file({".hidden", "back", "config.ini", "sgdat.dat"}));
}

// ---- login, exit --------------------------------------------------------------------

TEST_F(MainWindowTest, FirstActivationOpensTheLogin) {
  shell::MainWindow main(station);
  ASSERT_TRUE(main.start());
  show_and_log_in(main);
  EXPECT_EQ(station.current_operator_name, kOperatorName);
  EXPECT_EQ(dialogs.pending(), 0u);
  // Later activations do not log in again.
  main.activateWindow();
  settle();
  // The login is the only prompt so far; a second login on reactivation would raise the count to
  // 2.
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(main.边栏->height(), main.height());
}

TEST_F(MainWindowTest, ExitAnsweredNoChangesNothing) {
  std::filesystem::create_directory(path("back"));
  shell::MainWindow main(station);
  ASSERT_TRUE(main.start());
  show_and_log_in(main);
  dialogs.expect_message("确认退出吗？").title("").icon(ui::Icon::Question).buttons(ui::Buttons::YesNo).answer(ui::kNo);
  click(main.超级按钮_退出);
  // The first "no" was used up by the button, so the close request needs its own answer.
  dialogs.expect_message("确认退出吗？").answer(ui::kNo);
  main.close();  // the title bar's close button asks the same
  settle();
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(station.database.is_open());
  EXPECT_FALSE(station.stopped);
  EXPECT_EQ(program_ends, 0);
  EXPECT_TRUE(list_folder("back").empty());
}

TEST_F(MainWindowTest, ExitAnsweredYesClosesTheFileAndBacksItUp) {
  std::filesystem::create_directory(path("back"));
  shell::MainWindow main(station);
  ASSERT_TRUE(main.start());
  show_and_log_in(main);
  dialogs.expect_message("确认退出吗？").answer(ui::kYes);
  click(main.超级按钮_退出);
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(station.database.is_open());
  EXPECT_EQ(program_ends, 1);
  EXPECT_EQ(list_folder("back"), std::vector<std::string>{"autoBack1"});
  EXPECT_TRUE(test_data::same_contents(path("back/autoBack1"), path("sgdat.dat")));
  EXPECT_EQ(query("select 检斤员 from 检斤员"), (Rows{{kOperatorName}})) << "the copy is a whole data file";
}

TEST_F(MainWindowTest, ClosingTheMainWindowAsksAndEndsOnYes) {
  std::filesystem::create_directory(path("back"));
  shell::MainWindow main(station);
  ASSERT_TRUE(main.start());
  show_and_log_in(main);
  dialogs.expect_message("确认退出吗？").buttons(ui::Buttons::YesNo).answer(ui::kYes);
  main.close();
  settle();
  EXPECT_FALSE(main.isVisible());
  EXPECT_EQ(program_ends, 1);
  EXPECT_EQ(list_folder("back"), std::vector<std::string>{"autoBack1"});
}

// ---- the menu ---------------------------------------------------------------------------

TEST_F(MainWindowTest, MenuHasEveryItem) {
  shell::MainWindow main(station);
  const ui::RollUpMenu* menu = main.卷帘式菜单1;
  ASSERT_EQ(menu->group_count(), 3);
  // Each row starts with the group's caption, so item i stands at position i + 1: 帮助 is item 4 of
  // the last group and position 5 of its row. The empty string is a gap that still takes an index.
  const std::vector<std::vector<std::string>> expected = {
      {"收购入库", "入库检斤", "票据查询", "修改删除", "收购报表", "付款记账"},
      {"销售出库", "往来客户", "出库计划", "运输单位", "出库检斤", "修改删除", "出库查询", "出库报表"},
      {"系统设置", "参数设置", "出库设置", "数据维护", "", "帮助", "关于"},
  };
  for (int g = 0; g < 3; ++g) {
    std::vector<std::string> captions{menu->group_button(g)->text().toStdString()};
    for (int i = 0; i < menu->item_count(g); ++i) captions.push_back(menu->item_button(g, i)->text().toStdString());
    EXPECT_EQ(captions, expected[static_cast<std::size_t>(g)]);
  }
}

TEST_F(MainWindowTest, ShellMenuItemsOpenTheirWindows) {
  shell::Program program;
  shell::register_windows(program);
  shell::MainWindow main(station, program.menu);
  ASSERT_TRUE(main.start());
  show_and_log_in(main);

  // The handler runs while the window is open, so its findings are carried out in a flag. The flag
  // also stays false if the click opens nothing.
  bool about_shown = false;
  dialogs.expect_window<shell::AboutWindow>([&](shell::AboutWindow& about) {
    about_shown = about.windowTitle() == "关于" && about.透明标签1->text() == "Quillane系统" &&
                  about.parentWidget() == &main;
  });
  click_menu(main, 2, 5);
  EXPECT_TRUE(about_shown);

  click_menu(main, 2, 4);
  EXPECT_EQ(help_opened, std::vector<std::string>{folder + "/help.chm"});

  bool settings_shown = false;
  dialogs.expect_window<shell::SystemSettingsWindow>(
      [&](shell::SystemSettingsWindow& w) { settings_shown = w.parentWidget() == &main; });
  click_menu(main, 2, 0);
  EXPECT_TRUE(settings_shown);

  // The empty item and the items whose windows are not built do nothing.
  const std::size_t prompts = dialogs.prompts().size();
  click_menu(main, 2, 3);
  click_menu(main, 0, 0);
  click_menu(main, 1, 6);
  EXPECT_EQ(dialogs.prompts().size(), prompts);
}

TEST_F(MainWindowTest, MenuTableOfTheEntryIsUsed) {
  std::vector<std::string> opened;
  shell::MenuTable menu;
  menu.add("收购入库", "票据查询", [&](shell::MainWindow& m) {
    EXPECT_EQ(&m.station(), &station);
    opened.push_back("票据查询");
  });
  // The same caption in two groups: each group's item is its own.
  menu.add("销售出库", "修改删除", [&](shell::MainWindow&) { opened.push_back("销售出库/修改删除"); });
  menu.add("销售出库", "出库检斤", [&](shell::MainWindow&) { opened.push_back("出库检斤"); });
  shell::MainWindow main(station, menu);
  ASSERT_TRUE(main.start());
  show_and_log_in(main);
  click_menu(main, 1, 3);
  click_menu(main, 0, 1);
  click_menu(main, 0, 2);  // 收购入库/修改删除 has no entry
  click_menu(main, 1, 4);
  // Indices outside the menu are ignored, as are items without an entry; none of them may add to
  // the list compared below.
  main.open_menu_window(7, 7);
  main.open_menu_window(2, 3);  // the gap
  EXPECT_EQ(opened, (std::vector<std::string>{"出库检斤", "票据查询", "销售出库/修改删除"}));
}

TEST(MenuTable, RefusesAnItemTheMenuLacksAndAnItemWiredTwice) {
  shell::MenuTable menu;
  const shell::MenuOpener nothing = [](shell::MainWindow&) {};
  // An item is found by group and exact caption. The trailing blank here, the wrong group next and
  // the empty gap after it are all refused, so a typing slip fails at registration instead of
  // leaving a dead menu item.
  EXPECT_THROW(menu.add("收购入库", "入库检斤 ", nothing), std::logic_error);
  EXPECT_THROW(menu.add("系统设置", "入库检斤", nothing), std::logic_error);
  EXPECT_THROW(menu.add("系统设置", "", nothing), std::logic_error);
  menu.add("收购入库", "修改删除", nothing);
  EXPECT_THROW(menu.add("收购入库", "修改删除", nothing), std::logic_error);
  menu.add("销售出库", "修改删除", nothing);
  // Only the two accepted entries count; the refused ones left nothing behind.
  EXPECT_EQ(menu.items().size(), 2u);
}

TEST_F(MainWindowTest, NonModalWindowHasOneInstance) {
  shell::MainWindow main(station);
  int made = 0;
  // The counter tells a reused window from a new one: the factory may run only when no window of
  // that name is open.
  const auto make = [&]() -> QWidget* {
    ++made;
    auto* w = new QWidget(&main, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
  };
  QWidget* first = main.show_single("PurchaseTicketWindow", make);
  QWidget* again = main.show_single("PurchaseTicketWindow", make);
  EXPECT_EQ(first, again);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(first->isVisible());
  QWidget* other = main.show_single("OutboundTicketWindow", make);
  EXPECT_NE(other, first);
  // Closing also deletes this window, because of WA_DeleteOnClose, and settle() lets that happen.
  // From here on the first pointer must not be used, so the reopening is proved by the counter
  // reaching 3.
  first->close();
  settle();
  QWidget* reopened = main.show_single("PurchaseTicketWindow", make);
  EXPECT_EQ(made, 3);
  EXPECT_TRUE(reopened->isVisible());
}

// ---- placement -----------------------------------------------------------------------

struct PlacementCase {
  const char* name;
  // The side bar's width, the main window's client size and position, then the size of the window
  // to place; left and top are the expected result.
  int bar, client_width, client_height, main_left, main_top, width, height;
  int left, top;
};

TEST(CentreInMainWindow, Arithmetic) {
  // Left is centred in the space beside the bar: (1000 - 176 - 400) / 2 = 212, plus 176 gives 388.
  // That needs more room than the window's width; at 576 the space is exactly 400, so it centres
  // over the whole area: (576 - 400) / 2 = 88. Top is half the spare height, at most 150, with no
  // lower limit: (100 - 205) / 2 = -52.5 becomes -52. The main window's position is added after
  // the cap, so 150 + 40 = 190.
  const std::vector<PlacementCase> cases = {
      {"BesideTheSideBar", 176, 1000, 500, 0, 0, 400, 300, 176 + 212, 100},
      {"TopCappedAt150", 176, 1000, 900, 0, 0, 400, 100, 388, 150},
      {"MainWindowPositionAdded", 176, 1000, 900, 30, 40, 400, 100, 418, 190},
      {"TooNarrowCentresOverAll", 176, 500, 500, 0, 0, 400, 300, 50, 100},
      {"ExactFitCentresOverAll", 176, 576, 500, 0, 0, 400, 300, 88, 100},
      {"HalfPixelsCutTowardZero", 176, 1001, 501, 0, 0, 400, 300, 176 + 212, 100},
      {"NegativeTopCutTowardZero", 176, 1000, 100, 0, 0, 400, 205, 388, -52},
      {"WiderThanTheClientArea", 176, 300, 500, 0, 0, 401, 300, -50, 100},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    const shell::ScreenPoint p =
        shell::centred_position(c.bar, c.client_width, c.client_height, c.main_left, c.main_top, c.width, c.height);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.top, c.top);
  }
}

TEST_F(MainWindowTest, CentreUsesTheSideBarAndTheClientArea) {
  shell::MainWindow main(station);
  main.setGeometry(30, 40, 1000, 900);
  show_and_log_in(main);
  EXPECT_EQ(main.边栏->width(), 176);
  EXPECT_EQ(main.边栏->height(), 900);
  // The offsets count from the outer frame's corner, not from the client area that setGeometry()
  // positions. With 1000 by 900 inside, the results are 388 and the capped 150.
  const QRect frame = main.frameGeometry();
  const shell::ScreenPoint p = main.center_in_main_window(400, 100);
  EXPECT_EQ(p.left, frame.x() + 388);
  EXPECT_EQ(p.top, frame.y() + 150);
  // The free function reaches the main window through the station and must agree with the member.
  const shell::ScreenPoint by_station = shell::center_in_main_window(station, 400, 100);
  EXPECT_EQ(by_station.left, p.left);
  EXPECT_EQ(by_station.top, p.top);
  main.resize(1000, 500);
  settle();
  EXPECT_EQ(main.边栏->height(), 500) << "the side bar follows the client height";
}

TEST(SettingsWindowPlacement, Arithmetic) {
  // Half the difference in width plus 80, cut to a whole number only at the end: (1024 - 691) / 2
  // + 80 = 246.5 gives 246. The 600 case guards that order, as cutting -45.5 to -45 first would
  // give 35 instead of 34.
  EXPECT_EQ(shell::settings_window_position(1024, 691).left, 246);
  EXPECT_EQ(shell::settings_window_position(903, 691).left, 186);
  EXPECT_EQ(shell::settings_window_position(904, 691).left, 186);  // 186.5 cut to 186
  EXPECT_EQ(shell::settings_window_position(600, 691).left, 34);   // 34.5 cut at the end, not -45.5 first
  EXPECT_EQ(shell::settings_window_position(0, 691).left, -265);   // -265.5 cut toward zero
  EXPECT_EQ(shell::settings_window_position(1024, 691).top, 70);
}

}  // namespace
