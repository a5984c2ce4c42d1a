// The ticket modification window end to end, checked in the data file: the
// search and what it loads, the save of pending and complete tickets with
// their history rows and print, renumbering, paid and closed tickets, the
// delete, and a failure at every step leaving the file as it was.
#include "platform/report/tests/support.h"
#include "platform/text/text.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "testing/build_variants.h"
#include "tickets/windows/registration.h"
#include "tickets/tests/modify_fixture.h"

namespace modify_test {
namespace {

using ticket_windows_test::failing_trigger;

// ---- the window ---------------------------------------------------------------------

TEST_F(ModifyTest, OpensTitledSizedPlacedAndFocused) {
  QWidget main;
  main.setGeometry(100, 40, 1024, 700);
  TicketModifyWindow w(station, &main);
  EXPECT_EQ(w.windowTitle(), "票据修改及删除");
  // With these numbers the position is x = 100 + 182 + 80 = 362 and y = 40 + 80 = 120: centred
  // across the main window, then moved 80 right and 80 down from its top left corner. The width
  // 660 is that of the window itself, so a change of the size checked below moves this point too.
  EXPECT_EQ(w.pos(), QPoint(100 + (1024 - 660) / 2 + 80, 40 + 80));
  show(w);
  EXPECT_EQ(w.size(), QSize(660, 473));
  EXPECT_EQ(QApplication::focusWidget(), w.编辑框1);
  EXPECT_FALSE(w.标签_jzz->isVisible());
  // The button stays hidden until a ticket with its tare is found; the search tests below see it
  // appear for a complete ticket and stay hidden for a pending one.
  EXPECT_FALSE(w.按钮_计算->isVisible());
  EXPECT_EQ(w.标签1->text(), "请输入检质证号");
  EXPECT_EQ(w.按钮_计算->text(), "重新计算");
  EXPECT_EQ(editable_boxes(w), editable_with({}));
}

TEST_F(ModifyTest, TheMenuItemRunsTheWindowModallyOverTheMainWindow) {
  ticket_windows_test::TicketMenu menu(station, "修改删除");
  // The opener is dereferenced below, so a missing menu item has to end the test here instead of
  // crashing it.
  ASSERT_NE(menu.open, nullptr) << "started, with the item";
  shell::MainWindow& main = *menu.main;
  const shell::MenuOpener* open = menu.open;
  bool ran = false;
  // The handler has to be registered before the opener is called, because the window runs modally
  // inside that call. The checks in the handler would be skipped silently if no window came up,
  // which is why the flag is tested afterwards.
  dialogs.expect_window<TicketModifyWindow>([&](TicketModifyWindow& w) {
    ran = true;
    EXPECT_TRUE(w.isModal());
    EXPECT_EQ(w.parentWidget(), &main);
    EXPECT_EQ(w.pos(), QPoint(main.geometry().x() + (1000 - 660) / 2 + 80, main.geometry().y() + 80));
    EXPECT_EQ(QApplication::focusWidget(), w.编辑框1);
  });
  (*open)(main);
  EXPECT_TRUE(ran);
}

TEST_F(ModifyTest, TheBoxesTakeOnlyWhatTheirRulesAllow) {
  add_pending("J1", "玉米", kCornSlots);
  auto w = open_window();
  search(*w, "J1");
  // Each case gives a box, the keys typed and the text that must remain. The number and 参数1 keep
  // digits alone, while 参数2 also takes one decimal point, so 14.5x.1 loses the x and the second
  // point and becomes 14.51. 参数3 drops the minus sign. The name stops at four characters of two
  // bytes each, and the identity number is cut from 20 to 18 characters.
  const std::vector<std::tuple<ui::EditBox*, std::string, std::string>> cases = {
      {w->编辑框_检质证号, "12a.3", "123"}, {w->编辑框_参数1, "2.5", "25"},
      {w->编辑框_参数2, "14.5x.1", "14.51"}, {w->编辑框_参数3, "-0.8", "0.8"},
      {w->编辑框_姓名, "欧阳司马诸葛", "欧阳司马"},  // 8 GBK bytes
      {w->编辑框_身份证号, "23010319900101123456", "230103199001011234"}};
  for (const auto& [box, typed, kept] : cases) {
    retype(box, typed);
    EXPECT_EQ(box->text_utf8(), kept) << box->objectName().toStdString();
  }
}

TEST_F(ModifyTest, ALongerNameFromTheFileIsShownAndSavedWhole) {
  // This name takes 12 GBK bytes, more than the 8 the box accepts from the keyboard. The limit
  // must hold for typing alone: if it also cut loaded text, saving an untouched ticket would
  // shorten the name in the file.
  add_pending("J1", "玉米", kCornSlots, "欧阳司马诸葛");
  auto w = open_window();
  search(*w, "J1");
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "欧阳司马诸葛");
  click(w->按钮_保存);
  EXPECT_EQ(query("SELECT 姓名 FROM 收购数据表"), (Rows{{"欧阳司马诸葛"}}));
}

// ---- the search ----------------------------------------------------------------------

TEST_F(ModifyTest, ACompleteTicketFillsTheFormAndOpensItsTareBoxes) {
  add_complete("2024035001");
  auto w = open_window();
  search(*w, "2024035001");
  EXPECT_EQ(w->loaded_number(), "2024035001");
  EXPECT_EQ(w->标签_日期->text(), "2024年3月5日");
  // The boxes show what the file holds, not a fresh calculation: 净重 is 15230 − 5210 − 20 = 10000,
  // and 金额 is the stored 21607.67, although a recalculation of the same ticket gives 22348.30. A
  // loaded amount has a thousands separator; a recalculated one does not.
  const std::vector<std::pair<ui::EditBox*, std::string>> shown = {
      {w->编辑框_检质证号, "2024035001"}, {w->编辑框_品名, "玉米"},  {w->编辑框_姓名, "王五"},
      {w->编辑框_身份证号, "2301"},       {w->编辑框_住址, "东风乡"}, {w->编辑框_电话, "139"},
      {w->编辑框_车种, "四轮车"},         {w->编辑框_车牌号, "黑A1"}, {w->编辑框_卡号, "6222"},
      {w->编辑框_毛重, "15230"},          {w->编辑框_皮重, "5210"},   {w->编辑框_掺杂, "20"},
      {w->编辑框_净重, "10000"},          {w->编辑框_单价, "2.2"},    {w->编辑框_金额, "21,607.67"}};
  for (const auto& [box, text] : shown) EXPECT_EQ(box->text_utf8(), text) << box->objectName().toStdString();
  // There are nine slots in all, and those beyond the ticket's own parameters must be blank so
  // that nothing remains from a ticket shown earlier.
  EXPECT_EQ(captions(*w), (std::vector<std::string>{"等级", "水分", "杂质", "", "", "", "", "", ""}));
  EXPECT_EQ(slot_texts(*w), (std::vector<std::string>{"2", "15.25", "2.5", "", "", "", "", "", ""}));
  // The stored items are listed with full-width colons and the figures as they are in the file.
  // The text written after a recalculation has another layout, so the two strings can't share one
  // expected value.
  EXPECT_EQ(w->标签_其它->text(), " 杂质扣价：0.025;水分扣量：125;卸车费：5;整理费：112.33;");
  EXPECT_TRUE(w->按钮_计算->isVisible());
  // By grade: the price is worked out, not typed.
  EXPECT_EQ(editable_boxes(*w), editable_with({"编辑框_参数1", "编辑框_参数2", "编辑框_参数3", "编辑框_掺杂"}));
  // The search also hands the variety's code and pricing scheme to the recalculation, which
  // therefore depends on a search having run first.
  EXPECT_EQ(w->recalculation.variety_code, "01");
  EXPECT_EQ(w->recalculation.pricing_scheme, 2);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ModifyTest, TheSchemeDecidesWhetherThePriceIsTyped) {
  add_complete("J1", "大豆", {{"水分", 13}}, {});
  add_complete("J2", "高粱", {{"水分", 13}}, {});  // a variety deleted since
  // Code 01 is 玉米, the variety J3 gets by default. The change is made before the window opens, so
  // J3 is found under scheme 3 instead of the 2 seen in the test above.
  execute("UPDATE 品种表 SET 定价方案 = 3 WHERE 品种编号 = '01'");
  add_complete("J3");
  auto w = open_window();
  // The same window searches all three in turn, so the price box must be shut again after J1 had
  // opened it. J2 has no row in the variety table and must still load, with its price locked.
  for (const auto& [number, typed] : std::vector<std::pair<std::string, bool>>{{"J1", true}, {"J2", false}, {"J3", false}}) {
    search(*w, number);
    EXPECT_EQ(!w->编辑框_单价->isReadOnly(), typed) << number;
  }
  // J3 was searched last, so the scheme left behind has to be its own and not that of J1 or J2.
  EXPECT_EQ(w->recalculation.pricing_scheme, 3);
}

TEST_F(ModifyTest, APendingTicketKeepsItsTareBoxesShut) {
  add_pending("J1", "玉米", kCornSlots);
  auto w = open_window();
  search(*w, "J1");
  EXPECT_EQ(w->编辑框_毛重->text_utf8(), "15230");
  EXPECT_EQ(w->编辑框_皮重->text_utf8(), "");
  EXPECT_EQ(w->编辑框_金额->text_utf8(), "");
  EXPECT_FALSE(w->按钮_计算->isVisible());
  // Unlike a complete ticket, a pending one leaves 掺杂 locked as well: without a tare there is no
  // net weight to take it from.
  EXPECT_EQ(editable_boxes(*w), editable_with({"编辑框_参数1", "编辑框_参数2", "编辑框_参数3"}));
  EXPECT_EQ(w->标签_其它->text(), " ");
}

TEST_F(ModifyTest, TenInputParametersFillNineSlotsAndAreToldOnce) {
  add_pending("J1", "玉米",
              {{"等级", 1}, {"水分", 14}, {"杂质", 1}, {"容重", 720}, {"出糙", 78}, {"整精", 60}, {"色泽", 1},
               {"气味", 1}, {"黄粒", 2}, {"互混", 3}});
  auto w = open_window();
  dialogs.expect_message("参数太多了").title("").icon(ui::Icon::None);
  search(*w, "J1");
  EXPECT_EQ(captions(*w),
            (std::vector<std::string>{"等级", "水分", "杂质", "容重", "出糙", "整精", "色泽", "气味", "黄粒"}));
  // The ninth slot holds 黄粒 with 2. The tenth parameter, 互混 with 3, is dropped rather than written
  // over the last slot.
  EXPECT_EQ(slot_texts(*w)[8], "2");
}

// One search that must be turned away: the text typed, the message expected, and whether the
// window forgets the ticket it had loaded.
struct RefusedSearch {
  const char* name;
  const char* typed;
  const char* message;
  // False for the empty box, which is refused before any lookup result can replace the loaded
  // ticket. True when a number was looked up and found missing or closed; a save must then be
  // refused even though the old ticket is still on screen.
  bool clears_loaded;
};

void PrintTo(const RefusedSearch& c, std::ostream* os) { *os << c.name; }

class RefusedSearches : public ModifyTest, public ::testing::WithParamInterface<RefusedSearch> {};

TEST_P(RefusedSearches, LeaveTheFormAsItWas) {
  const RefusedSearch& c = GetParam();
  add_complete("J1");
  add_complete("J2");
  // A filled 日结日期 is what marks a ticket as closed for the day.
  execute("UPDATE 收购数据表 SET 日结日期 = '2024-3-5' WHERE 检质证号 = 'J2'");
  auto w = open_window();
  // A good search comes first so that the form has contents to lose; comparing two empty forms
  // would prove nothing.
  search(*w, "J1");
  const std::vector<std::string> before = form(*w);
  dialogs.expect_message(c.message).title("").icon(ui::Icon::None);
  search(*w, c.typed);
  EXPECT_EQ(form(*w), before);
  EXPECT_EQ(w->loaded_number(), c.clears_loaded ? "" : "J1");
}

INSTANTIATE_TEST_SUITE_P(Searches, RefusedSearches,
                         ::testing::Values(RefusedSearch{"EmptyBox", "", "请输入检质证号", false},
                                           RefusedSearch{"UnknownNumber", "J7", "没有找到此票据", true},
                                           RefusedSearch{"ClosedForTheDay", "J2", "此票据已经日结完毕，不能修改！", true}),
                         [](const ::testing::TestParamInfo<RefusedSearch>& info) { return std::string(info.param.name); });

// ---- recalculation -----------------------------------------------------------------------

TEST_F(ModifyTest, RecalculationShowsItsResultsInTheForm) {
  add_complete("J1");
  auto w = open_window();
  search(*w, "J1");
  // The larger 掺杂 lowers the net weight to 15230 − 5210 − 30 = 9990. The weight deduction and 整理费
  // shrink with it, from 125 to 124.9 and from 112.33 to 112.22.
  retype(w->编辑框_掺杂, "30");
  click(w->按钮_计算);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(w->编辑框_净重->text_utf8(), "9990");
  EXPECT_EQ(w->编辑框_单价->text_utf8(), "2.2750");
  // 2.275 × (9990 − 124.9) − 5 − 112.22 = 22325.8825, to three decimals, and
  // shown with two, without thousands separators.
  EXPECT_EQ(w->编辑框_金额->text_utf8(), "22325.88");
  EXPECT_EQ(w->标签_其它->text(), "  水分扣量:124.9;  杂质扣价:0.0250;  卸车费:5.00;整理费:112.22;");
  // The file still has the old 掺杂 and amount, which shows that the button changes the form and
  // leaves writing to the save.
  EXPECT_EQ(query("SELECT 掺杂扣量, 金额 FROM 收购数据表"), (Rows{{"20", "21607.67"}})) << "nothing saved";
}

// ---- the save ------------------------------------------------------------------------------

TEST_F(ModifyTest, APendingTicketSavesItsFieldsAndSlotsOnly) {
  add_pending("J1", "玉米", kCornSlots);
  auto w = open_window();
  search(*w, "J1");
  retype(w->编辑框_姓名, "李四");
  retype(w->编辑框_身份证号, "2302");
  retype(w->编辑框_住址, "红旗村");
  retype(w->编辑框_电话, "138");
  retype(w->编辑框_车种, "货车");
  retype(w->编辑框_车牌号, "黑B2");
  retype(w->编辑框_卡号, "6223");
  retype(w->编辑框_参数2, "16");
  click(w->按钮_保存);
  EXPECT_TRUE(dialogs.messages().empty());
  // The empty 皮重, 金额 and 余额 have to stay empty and 皮检完成 has to stay 假. Writing zeros or calculated
  // figures here would make a pending ticket look weighed out.
  EXPECT_EQ(query("SELECT 检质证号, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, 毛重, 皮重, 金额, 余额, 皮检完成, "
                  "修改标志 FROM 收购数据表"),
            (Rows{{"J1", "玉米", "红旗村", "6223", "138", "李四", "2302", "货车", "黑B2", "15230", "", "", "", "假",
                   "真"}}));
  // The rows as they were before the save move to the starred number, and a new set is written
  // under the ticket's own number. So 水分 reads 15.25 in the history and 16 in the current rows.
  EXPECT_EQ(rows_of("*J1"), (Rows{{"等级", "2", "真"}, {"水分", "15.25", "真"}, {"杂质", "2.5", "真"}}));
  EXPECT_EQ(rows_of("J1"), (Rows{{"等级", "2", "真"}, {"水分", "16", "真"}, {"杂质", "2.5", "真"}}));
  EXPECT_EQ(w->标签_其它->text(), "**数据已保持！");
  EXPECT_FALSE(fs::exists(pdf())) << "a pending ticket is not printed";
  // The form keeps its contents.
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "李四");
}

TEST_F(ModifyTest, ACompleteTicketIsRecalculatedSavedWithItsItemsAndPrinted) {
  add_complete("J1");
  auto w = open_window();
  search(*w, "J1");
  tickets::TicketPrintRequest printed;
  // The save opens the print window itself, so the handler must be in place before the click. The
  // request is copied out because the print window may be gone by the time it is checked.
  dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& p) {
    EXPECT_EQ(p.parentWidget(), w.get()) << "the print window is parented to the modification window";
    printed = p.request();
    click(p.按钮_打印票据);
  });
  click(w->按钮_保存);
  // Money in whole cents: 粮食价款 22465.625, 金额 22348.295.
  EXPECT_EQ(query("SELECT 毛重, 皮重, 掺杂扣量, 净重, 扣量, 扣价, 扣款, 扣后净重, 结算单价, 标准单价, 粮食价款, 金额, 余额, "
                  "修改标志 FROM 收购数据表"),
            (Rows{{"15230", "5210", "20", "10000", "125", "0.025", "117.33", "9875", "2.275", "2.3", "22465.63",
                   "22348.3", "22348.3", "真"}}));
  // The third column separates the parameters that were typed, 真, from the items that the
  // calculation produced, 假. Slots come first, then the price, weight and money items.
  EXPECT_EQ(rows_of("J1"), (Rows{{"等级", "2", "真"},
                                 {"水分", "15.25", "真"},
                                 {"杂质", "2.5", "真"},
                                 {"杂质扣价", "0.025", "假"},
                                 {"水分扣量", "125", "假"},
                                 {"卸车费", "5", "假"},
                                 {"整理费", "112.33", "假"}}));
  // Three slots and four items. The calculated items are kept in the history too, not just the
  // typed parameters.
  EXPECT_EQ(rows_of("*J1").size(), 7u) << "the old slot and item rows";
  EXPECT_EQ(w->编辑框_金额->text_utf8(), "22348.30");
  EXPECT_EQ(w->标签_其它->text(), "**数据已保持！");
  EXPECT_EQ(printed.ticket_no, "J1");
  EXPECT_EQ(printed.variety, "玉米");
  EXPECT_EQ(printed.summaries.weight, "水分扣量:125;");
  const std::vector<std::string> lines = printed_lines();
  auto line = [&](const std::string& label) { return line_starting(lines, label); };
  EXPECT_EQ(line("扣量明细"), "扣量明细 水分扣量:125;");
  EXPECT_EQ(line("扣价明细"), "扣价明细 杂质扣价:0.0250;");
  EXPECT_EQ(line("扣款明细"), "扣款明细 卸车费:5.00;整理费:112.33;");
  EXPECT_NE(report_test::find_line(lines, "票据被修改!"), -1);
}

TEST_F(ModifyTest, ATypedPriceTicketSavesThePriceAsTyped) {
  add_complete("J1", "大豆", {{"水分", 13}}, {});
  auto w = open_window();
  search(*w, "J1");
  retype(w->编辑框_单价, "3.155");
  expect_print(*w);
  click(w->按钮_保存);
  // The typed price is used as it stands: 10000 × 3.155 = 31550. With no deductions 粮食价款 and 金额
  // are equal, 标准单价 is stored as 0, and no item rows follow the single slot row.
  EXPECT_EQ(query("SELECT 结算单价, 标准单价, 扣价, 扣量, 扣款, 扣后净重, 粮食价款, 金额, 余额 FROM 收购数据表"),
            (Rows{{"3.155", "0", "0", "0", "0", "10000", "31550", "31550", "31550"}}));
  EXPECT_EQ(rows_of("J1"), (Rows{{"水分", "13", "真"}}));
}

TEST_F(ModifyTest, AnIncompleteRecalculationIsToldAndNothingIsWritten) {
  add_complete("J1");
  auto w = open_window();
  search(*w, "J1");
  // No price can be worked out for grade 7. Two messages follow, the first from the calculation
  // and the second from the save that gives up because of it.
  retype(w->编辑框_参数1, "7");
  const Rows before = tables();
  dialogs.expect_message("等级错误").title("").icon(ui::Icon::None);
  dialogs.expect_message("计算未完成，不能保存").title("").icon(ui::Icon::None);
  click(w->按钮_保存);
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(w->loaded_number(), "J1");
}

TEST_F(ModifyTest, HistoryNumbersOfASevenAndATenDigitTicket) {
  // A short number gets a star in front, while in the ten-digit one the star takes the place of
  // the first digit, so the history number is still ten characters long.
  for (const auto& [number, history] :
       std::vector<std::pair<std::string, std::string>>{{"1234567", "*1234567"}, {"2024035001", "*024035001"}}) {
    add_pending(number, "玉米", kCornSlots);
    auto w = open_window();
    search(*w, number);
    click(w->按钮_保存);
    EXPECT_EQ(rows_of(history).size(), 3u) << number;
    EXPECT_EQ(rows_of(number).size(), 3u) << number;
  }
}

TEST_F(ModifyTest, AnEmptySlotFailsItsStepAndChangesNothing) {
  add_complete("J1");
  auto w = open_window();
  search(*w, "J1");
  retype(w->编辑框_参数2, "");
  const Rows before = tables();
  // The recalculation reads the empty 水分 as 0 and completes; its row does not.
  dialogs.expect_message("数据保存失败3!").title("错误提示").icon(ui::Icon::None);
  click(w->按钮_保存);
  EXPECT_EQ(tables(), before);
  EXPECT_FALSE(station.database.in_transaction());
}

TEST_F(ModifyTest, ARenumberMovesTheTicketAndASecondSaveFindsItThere) {
  add_pending("J1", "玉米", kCornSlots);
  auto w = open_window();
  search(*w, "J1");
  retype(w->编辑框_检质证号, "9");
  click(w->按钮_保存);
  // The loaded number has to follow the renumbering. If it stayed at J1, the next save would look
  // for a ticket that no longer exists under that number.
  EXPECT_EQ(w->loaded_number(), "9");
  EXPECT_EQ(query("SELECT 检质证号 FROM 收购数据表"), (Rows{{"9"}}));
  // The history stays under the old number, since it records the ticket as it was before the
  // change.
  EXPECT_EQ(rows_of("*J1").size(), 3u);
  EXPECT_EQ(rows_of("9").size(), 3u);
  // The second save updates the ticket under its new number, once.
  retype(w->编辑框_参数3, "1");
  click(w->按钮_保存);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(query("SELECT 检质证号 FROM 收购数据表"), (Rows{{"9"}}));
  EXPECT_EQ(rows_of("9"), (Rows{{"等级", "2", "真"}, {"水分", "15.25", "真"}, {"杂质", "1", "真"}}));
  // The second save files its history under *9, and the three rows already under *J1 must be
  // neither moved nor doubled.
  EXPECT_EQ(rows_of("*9").size(), 3u);
  EXPECT_EQ(rows_of("*J1").size(), 3u);
}

TEST_F(ModifyTest, ARenumberOntoATakenNumberIsRefused) {
  add_pending("J1", "玉米", kCornSlots);
  add_pending("2", "玉米", {{"等级", 1}});
  auto w = open_window();
  search(*w, "J1");
  // The target has to be made of digits, as the box drops typed letters; that is why the second
  // ticket is called 2 and not J2.
  retype(w->编辑框_检质证号, "2");
  const Rows before = tables();
  dialogs.expect_message("检质证号2已经存在，不能修改！").title("").icon(ui::Icon::None);
  click(w->按钮_保存);
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(w->loaded_number(), "J1");
}

TEST_F(ModifyTest, NothingIsWrittenWithoutALoadedTicket) {
  add_complete("J1");
  auto w = open_window();
  const Rows before = tables();
  // At open: the boxes are typable, but no search loaded a ticket.
  w->编辑框_检质证号->set_text("J1");
  for (ui::Button* button : {w->按钮_保存, w->按钮_删除}) {
    dialogs.expect_message("请先搜索票据").title("").icon(ui::Icon::None);
    click(button);
  }
  // After a refused search the form still shows J1.
  search(*w, "J1");
  dialogs.expect_message("没有找到此票据");
  // The form still shows a real ticket, J1, but the refused search has emptied the loaded number.
  // Save and delete must go by that number and not by what the boxes show.
  search(*w, "J8");
  for (ui::Button* button : {w->按钮_保存, w->按钮_删除}) {
    dialogs.expect_message("请先搜索票据").title("").icon(ui::Icon::None);
    click(button);
  }
  EXPECT_EQ(tables(), before);
}

TEST_F(ModifyTest, AnEmptiedNumberIsAskedFor) {
  add_pending("J1", "玉米", kCornSlots);
  auto w = open_window();
  search(*w, "J1");
  // The ticket is still loaded, so the message concerns the new number: without this check the
  // save would renumber the ticket to an empty one.
  retype(w->编辑框_检质证号, "");
  const Rows before = tables();
  dialogs.expect_message("请输入检质证号").title("").icon(ui::Icon::None);
  click(w->按钮_保存);
  EXPECT_EQ(tables(), before);
}

TEST_F(ModifyTest, ATicketChangedUnderTheWindowIsRefused) {
  add_complete("J1");
  add_complete("J2");
  auto w = open_window();
  search(*w, "J1");
  // The row is changed behind the open window, after the search has accepted it. Save and delete
  // must therefore read the ticket's state again instead of relying on what the search saw.
  execute("UPDATE 收购数据表 SET 日结日期 = '2024-3-5' WHERE 检质证号 = 'J1'");
  Rows before = tables();
  dialogs.expect_message("此票据已经日结完毕，不能修改！").title("");
  click(w->按钮_保存);
  dialogs.expect_message("此票据已经日结完毕，不能修改！").title("");
  click(w->按钮_删除);
  EXPECT_EQ(tables(), before);
  search(*w, "J2");
  execute("DELETE FROM 收购数据表 WHERE 检质证号 = 'J2'");
  // The snapshot is taken anew because the test itself has just deleted a row.
  before = tables();
  dialogs.expect_message("没有找到此票据").title("");
  click(w->按钮_保存);
  dialogs.expect_message("没有找到此票据").title("");
  click(w->按钮_删除);
  EXPECT_EQ(tables(), before);
}

// ---- paid tickets ---------------------------------------------------------------------------

struct PaidCase {
  const char* name;
  bool payment_line;
  double paid;     // the line's 实付金额
  double balance;  // the ticket's 余额 (金额 is 21607.67)
  bool save_refused;
  bool delete_refused;
};

void PrintTo(const PaidCase& c, std::ostream* os) { *os << c.name; }

class PaidTickets : public ModifyTest, public ::testing::WithParamInterface<PaidCase> {};

TEST_P(PaidTickets, AreNeitherModifiedNorDeleted) {
  const PaidCase& c = GetParam();
  add_complete("J1");
  // The balance is set directly, with 金额 left at 21607.67, so each case controls the difference
  // between the two.
  execute("UPDATE 收购数据表 SET 余额 = ? WHERE 检质证号 = 'J1'", {c.balance});
  if (c.payment_line) {
    execute("INSERT INTO 付款明细 (付款单号, 检质证号, 应付金额, 实付金额, 余额) VALUES ('F1', 'J1', 21607.67, ?, ?)",
            {c.paid, c.balance});
  }
  auto w = open_window();
  search(*w, "J1");
  const Rows before = tables();
  // The save is tried just in the cases that must refuse it, and before the delete, since a delete
  // that succeeds clears the form and leaves nothing to save.
  if (c.save_refused) {
    dialogs.expect_message("此票据已付款，不能修改").title("").icon(ui::Icon::None);
    click(w->按钮_保存);
    EXPECT_EQ(tables(), before);
  }
  dialogs.expect_message(c.delete_refused ? "此票据已付款，不能删除!" : "检质证号为J1被成功删除!")
      .title("")
      .icon(ui::Icon::None);
  click(w->按钮_删除);
  if (c.delete_refused) {
    EXPECT_EQ(tables(), before);
  } else {
    EXPECT_EQ(query("SELECT count(*) FROM 收购数据表"), (Rows{{"0"}}));
  }
}

// A payment line alone blocks both actions, even with 0 paid and the balance untouched. A balance
// that differs without a line blocks the delete but not the save. In the last case the difference
// is 0.00000000005, which must pass as rounding noise; an exact comparison of the two doubles
// would refuse that delete.
INSTANTIATE_TEST_SUITE_P(Payments, PaidTickets,
                         ::testing::Values(PaidCase{"PaidInFull", true, 21607.67, 0, true, true},
                                           PaidCase{"LineWithBalanceEqualToAmount", true, 0, 21607.67, true, true},
                                           PaidCase{"BalanceDiffersWithoutALine", false, 0, 100, false, true},
                                           PaidCase{"BalanceWithinTheTolerance", false, 0, 21607.67000000005, false,
                                                    false}),
                         [](const ::testing::TestParamInfo<PaidCase>& info) { return std::string(info.param.name); });

// ---- the delete ---------------------------------------------------------------------------

TEST_F(ModifyTest, TheDeleteRemovesTheTicketAndItsRowsButNotItsHistory) {
  add_pending("J1", "玉米", kCornSlots);
  add_pending("J2", "玉米", {{"等级", 1}});
  auto w = open_window();
  search(*w, "J1");
  click(w->按钮_保存);  // leaves history rows under *J1
  dialogs.expect_message("检质证号为J1被成功删除!").title("").icon(ui::Icon::None);
  click(w->按钮_删除);
  EXPECT_EQ(query("SELECT 检质证号 FROM 收购数据表"), (Rows{{"J2"}}));
  EXPECT_EQ(rows_of("J1"), Rows{});
  // The rows under *J1 outlive the ticket, so the delete must match the exact number and not the
  // starred one.
  EXPECT_EQ(rows_of("*J1").size(), 3u);
  EXPECT_EQ(rows_of("J2").size(), 1u);
  // The form is cleared; the searched and the loaded number stay.
  EXPECT_EQ(w->编辑框_检质证号->text_utf8(), "");
  EXPECT_EQ(w->编辑框_姓名->text_utf8(), "");
  EXPECT_EQ(captions(*w), std::vector<std::string>(9, ""));
  EXPECT_EQ(w->标签_其它->text(), "");
  EXPECT_EQ(w->标签_日期->text(), "");
  EXPECT_EQ(w->编辑框1->text_utf8(), "J1");
  EXPECT_EQ(w->loaded_number(), "J1");
  // A second delete or a save finds nothing to write.
  dialogs.expect_message("检质证号已经改变，不能删除！");
  // The number box is now empty while the loaded number is still J1, so the delete sees a
  // mismatch. The save stops earlier, at the empty number, and gives a different message.
  click(w->按钮_删除);
  dialogs.expect_message("请输入检质证号");
  click(w->按钮_保存);
}

TEST_F(ModifyTest, AChangedNumberIsNotDeleted) {
  add_pending("J1", "玉米", kCornSlots);
  auto w = open_window();
  search(*w, "J1");
  // The delete compares the box with the loaded number, so a half-finished renumbering can't
  // remove a ticket under either number.
  retype(w->编辑框_检质证号, "12");
  dialogs.expect_message("检质证号已经改变，不能删除！").title("").icon(ui::Icon::None);
  click(w->按钮_删除);
  EXPECT_EQ(query("SELECT count(*) FROM 收购数据表"), (Rows{{"1"}}));
}

// ---- a failure at each step ---------------------------------------------------------------------

enum class Act { save, remove };
using StepCase = ticket_windows_test::FailingStepCase<Act>;

class FailingStep : public ModifyTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FailingStep, LeavesTheFileAsItWas) {
  const StepCase& c = GetParam();
  // A complete ticket is needed so that the save reaches every step in the table, including the
  // price, weight and money items that a pending ticket doesn't write.
  add_complete("J1");
  auto w = open_window();
  search(*w, "J1");
  // The loaded number must survive the failure, so that the user can try again without another
  // search.
  fail_one_step(c, [&] { click(c.kind == Act::remove ? w->按钮_删除 : w->按钮_保存); });
  EXPECT_EQ(w->loaded_number(), "J1");
}

// A step fails either through a trigger on its table or, for BEGIN and COMMIT, through the
// statement itself. A write that changes no row must be reported just like one that raises an
// error. The message tells the steps apart: the second slot gives 3, while the price, weight and
// money items give -2, -3 and -4.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingStep,
    ::testing::Values(
        StepCase{"SaveBegin", Act::save, "", "BEGIN", "启动事务失败", ""},
        StepCase{"SaveTicket", Act::save, failing_trigger("UPDATE", "收购数据表"), "", "更改<收购数据表>失败!", ""},
        StepCase{"SaveTicketChangesNoRow", Act::save, failing_trigger("UPDATE", "收购数据表", "", true),
                 "", "更改<收购数据表>失败!", ""},
        StepCase{"SaveHistory", Act::save, failing_trigger("UPDATE", "收购数据扩展表"),
                 "", "更改<收购数据表>失败!", ""},
        StepCase{"SaveSecondSlot", Act::save, failing_trigger("INSERT", "收购数据扩展表", "水分"),
                 "", "数据保存失败3!", "错误提示"},
        StepCase{"SavePriceItem", Act::save, failing_trigger("INSERT", "收购数据扩展表", "杂质扣价"),
                 "", "数据保存失败-2!", "错误提示"},
        StepCase{"SaveWeightItem", Act::save, failing_trigger("INSERT", "收购数据扩展表", "水分扣量"),
                 "", "数据保存失败-3!", "错误提示"},
        StepCase{"SaveMoneyItem", Act::save, failing_trigger("INSERT", "收购数据扩展表", "整理费"),
                 "", "数据保存失败-4!", "错误提示"},
        StepCase{"SaveCommit", Act::save, "", "COMMIT", "更改<收购数据表>失败!", ""},
        StepCase{"DeleteBegin", Act::remove, "", "BEGIN", "启动事务失败", ""},
        StepCase{"DeleteTicket", Act::remove, failing_trigger("DELETE", "收购数据表"), "", "收购主数据表失败", ""},
        StepCase{"DeleteTicketChangesNoRow", Act::remove, failing_trigger("DELETE", "收购数据表", "", true),
                 "", "收购主数据表失败", ""},
        StepCase{"DeleteRows", Act::remove, failing_trigger("DELETE", "收购数据扩展表"), "", "收购扩展数据表失败", ""},
        StepCase{"DeleteCommit", Act::remove, "", "COMMIT", "收购主数据表失败", ""}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Another program reading the file holds it: the commit waits, gives up and
// rolls back.
TEST_F(ModifyTest, ACommitThatCannotFinishLeavesTheFileAsItWas) {
  add_complete("J1");
  auto w = open_window();
  search(*w, "J1");
  // The wait is kept short because each of the two commits below has to run into it and give up.
  station.database.set_busy_timeout(40);
  // Both buttons use the same window without a new search, so the delete also shows that the
  // failed save left the ticket loaded.
  for (ui::Button* button : {w->按钮_保存, w->按钮_删除}) {
    const Rows before = tables();
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path("sgdat.dat").c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The added constant row guarantees that the step below returns a row even when the table is
    // empty, so the statement is still open and holds its read lock during the click.
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT * FROM 车种表 UNION ALL SELECT '' ", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    dialogs.expect_message(button == w->按钮_保存 ? "更改<收购数据表>失败!" : "收购主数据表失败").title("");
    click(button);
    // The statement has to be finalized before the close, as SQLite refuses to close a connection
    // that still has one open, and the lock would then last into the next pass.
    sqlite3_finalize(st);
    sqlite3_close(reader);
    EXPECT_FALSE(station.database.in_transaction());
    EXPECT_EQ(tables(), before);
  }
  // Printing comes after the commit, so a save that failed there must leave no print behind.
  EXPECT_FALSE(fs::exists(pdf()));
}

// ---- both builds --------------------------------------------------------------------------------

class ModifyBothBuilds : public ModifyTest, public ::testing::WithParamInterface<harness::Build> {
 protected:
  void SetUp() override {
    // The flag is set before the base SetUp runs, so that whatever is prepared there already sees
    // the build under test.
    older_build = GetParam() == harness::Build::Older;
    ModifyTest::SetUp();
  }
};

TEST_P(ModifyBothBuilds, TheSaveWritesTheGrainPaymentWhereTheFileHasIt) {
  add_complete("J1");
  auto w = open_window();
  search(*w, "J1");
  // Cancelling the print must not undo the save: the new amounts are expected in the file all the
  // same.
  dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& p) { click(p.按钮_取消打印票据); });
  click(w->按钮_保存);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(query("SELECT 金额, 余额, 修改标志 FROM 收购数据表"), (Rows{{"22348.3", "22348.3", "真"}}));
  // The older build's file lacks this column, so the query is run for the newer one alone; the
  // amount and balance above must be the same in both.
  if (!older_build) {
    EXPECT_EQ(query("SELECT 粮食价款 FROM 收购数据表"), (Rows{{"22465.63"}}));
  }
}

STATION_FOR_BOTH_BUILDS(ModifyBothBuilds);

}  // namespace
}  // namespace modify_test
