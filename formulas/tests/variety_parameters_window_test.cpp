// VarietyParametersWindow and ParameterAttributesWindow, opened from the
// variety page.
#include "formulas/windows/parameter_attributes_window.h"
#include "formulas/windows/variety_parameters_window.h"
#include "formulas/tests/price_fixture.h"

namespace price_test {
namespace {

using formulas::ParameterAttributesWindow;
using formulas::VarietyParametersWindow;

// Drives two windows through the settings page: the parameter window of a variety and, from there,
// the attributes window of one parameter. Neither is modal, so tests can go on using the page and
// the first window while both are open.
class VarietyParametersTest : public PriceWindowTest {
 protected:
  void SetUp() override {
    PriceWindowTest::SetUp();
    seed();
    // Both seeded varieties find their template here, so selecting either row raises no message
    // that a test would have to expect.
    write_file("票据/玉米.grf", "{}");
    write_file("票据/大豆.grf", "{}");
    settings = settings_on(shell::SystemSettingsWindow::kVarietiesPage);
    page = dynamic_cast<formulas::VarietyPage*>(settings->page(shell::SystemSettingsWindow::kVarietiesPage));
    ASSERT_NE(page, nullptr);
  }

  // Opens the window for the variety in that row of the variety page.
  VarietyParametersWindow* open_for_row(int row) {
    // The row must be selected first, since the button opens the window for the selected variety.
    click_row(page->超级列表框_品种, row);
    click(page->按钮_品种_选择参数);
    VarietyParametersWindow* w = page->parameters_window();
    // A function that returns a value cannot use the fatal ASSERT macros, so the failure is only
    // recorded and null is returned. Callers have to check the pointer before using it.
    EXPECT_NE(w, nullptr);
    if (w) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
      settle();
    }
    return w;
  }

  Rows assigned(VarietyParametersWindow* w) { return grid_rows(w->超级列表框_参数); }

  // Rows are looked up by name because assigning and removing parameters shifts them. Returns -1
  // when the parameter is not assigned, which some tests expect.
  int assigned_row(VarietyParametersWindow* w, const std::string& name) {
    for (int r = 0; r < w->超级列表框_参数->rowCount(); ++r) {
      if (w->超级列表框_参数->cell(r, 0) == name) return r;
    }
    return -1;
  }

  // Returns the attributes window now open, or null with a recorded failure. The pointer is good
  // only until that window closes; a later opening needs a new call.
  ParameterAttributesWindow* attributes(VarietyParametersWindow* w) {
    ParameterAttributesWindow* a = w->attributes_window();
    EXPECT_NE(a, nullptr);
    if (a) {
      EXPECT_TRUE(a->isVisible());
      EXPECT_FALSE(a->isModal());
    }
    return a;
  }

  std::unique_ptr<shell::SystemSettingsWindow> settings;
  formulas::VarietyPage* page = nullptr;
};

// The two lists split the parameters between them: 玉米 has 5 assigned and 2 free, 大豆 has 2 and 5,
// which is 7 both times. Picking another variety reloads both lists.
TEST_F(VarietyParametersTest, OpensForTheSelectedVarietyWithBothLists) {
  VarietyParametersWindow* w = open_for_row(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "");
  EXPECT_EQ(w->size(), QSize(670, 449));
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->parentWidget(), settings.get());
  EXPECT_EQ(items(w->组合框1), (std::vector<std::string>{"玉米", "大豆"}));
  EXPECT_EQ(text_of(w->组合框1), "玉米");
  // The marks: "是" for a set flag, nothing for a clear one; the code hidden.
  EXPECT_EQ(assigned(w), (Rows{{"等级", "", "0", "0", "2", "1", "是", "1"},
                               {"水分", "是", "10", "30", "4", "14.5", "是", "2"},
                               {"水分扣量", "", "0", "0", "0", "0", "", "11"},
                               {"杂质扣价", "", "0", "0", "0", "0", "", "12"},
                               {"卸车费", "", "0", "0", "0", "0", "", "13"}}));
  EXPECT_TRUE(w->超级列表框_参数->isColumnHidden(VarietyParametersWindow::kCode));
  EXPECT_EQ(w->超级列表框_参数->selected_row(), 0);
  // Basic parameters are offered too.
  EXPECT_EQ(items(w->列表框_参数名), (std::vector<std::string>{"杂质", "净重"}));
  EXPECT_EQ(w->列表框_参数名->selected_index(), 0) << "the first free parameter is picked on opening";

  select_item(w->组合框1, "大豆");
  EXPECT_EQ(assigned(w), (Rows{{"水分", "", "0", "0", "0", "", "是", "2"}, {"水分扣量", "", "0", "0", "0", "0", "", "11"}}));
  EXPECT_EQ(items(w->列表框_参数名), (std::vector<std::string>{"等级", "杂质扣价", "卸车费", "杂质", "净重"}));
  // Opening picks the first free parameter, but a reload through the combo box picks none, so an
  // add right after it has nothing to act on.
  EXPECT_EQ(w->列表框_参数名->selected_index(), -1);

  // Opening again takes the same window to the variety now selected.
  VarietyParametersWindow* again = open_for_row(1);
  EXPECT_EQ(again, w);
  EXPECT_EQ(text_of(w->组合框1), "大豆");
}

// A computed parameter has no limits or default to enter, so one click stores it with the check
// off and zeros in the other four columns. It then moves from the free list to the assigned one.
TEST_F(VarietyParametersTest, AComputedParameterIsAssignedWithTheFixedValues) {
  VarietyParametersWindow* w = open_for_row(1);
  ASSERT_NE(w, nullptr);
  select_item(w->列表框_参数名, "杂质扣价");
  click(w->按钮_添加);
  EXPECT_EQ(w->attributes_window(), nullptr) << "no dialog for a computed parameter";
  EXPECT_EQ(query("SELECT * FROM 品种参数表 WHERE 品种编号 = '02' AND 参数编号 = '12'"),
            (Rows{{"12", "02", "假", "0", "0", "0", "0"}}));
  EXPECT_NE(assigned_row(w, "杂质扣价"), -1);
  EXPECT_EQ(w->列表框_参数名->find_item("杂质扣价"), -1);

  // Nothing picked after the reload: the add does nothing.
  click(w->按钮_添加);
  // The two seeded rows plus the one just added; the second click stored nothing.
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '02'"), (Rows{{"3"}}));
}

// For an entered parameter the add button only opens the attributes window. The row is written
// when 按钮1 is pressed there, after which the window closes and the lists show the new row.
TEST_F(VarietyParametersTest, AnEnteredParameterIsAssignedThroughTheAttributesWindow) {
  VarietyParametersWindow* w = open_for_row(0);
  ASSERT_NE(w, nullptr);
  select_item(w->列表框_参数名, "杂质");
  click(w->按钮_添加);
  ParameterAttributesWindow* a = attributes(w);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->windowTitle(), "参数属性");
  EXPECT_EQ(a->size(), QSize(330, 258));
  EXPECT_EQ(a->attr_edit_mode, ParameterAttributesWindow::kAdd);
  EXPECT_EQ(text_of(a->标签1), "参数名:杂质(玉米)");
  EXPECT_FALSE(a->选择框_验证->isChecked());
  // The four boxes follow the check box. They start disabled, so the box has to be ticked before a
  // test can type into them.
  for (ui::EditBox* box : {a->编辑框_最小值, a->编辑框_最大值, a->编辑框_长度, a->编辑框_默认值}) {
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  }
  click(a->选择框_验证);
  for (ui::EditBox* box : {a->编辑框_最小值, a->编辑框_最大值, a->编辑框_长度, a->编辑框_默认值}) {
    EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
  }
  type_text(a->编辑框_最小值, "0");
  type_text(a->编辑框_最大值, "5.5");
  click(a->按钮1);  // 长度 empty counts as 0; the empty default stays empty
  settle();
  EXPECT_EQ(w->attributes_window(), nullptr) << "closed after the save";
  EXPECT_EQ(query("SELECT * FROM 品种参数表 WHERE 品种编号 = '01' AND 参数编号 = '14'"),
            (Rows{{"14", "01", "真", "0", "5.5", "0", ""}}));
  // The stored truth value appears as "是" in the second column. The seventh column marks an
  // entered parameter and stays empty for computed ones.
  EXPECT_EQ(assigned(w).back(), (std::vector<std::string>{"杂质", "是", "0", "5.5", "0", "", "是", "14"}));
}

// Unticking switches off the check and disables the boxes, but does not clear them: the limit 25
// typed before is still saved, next to the untouched 10, 4 and 14.5.
TEST_F(VarietyParametersTest, AnUntickedAttributeRowKeepsWhatTheBoxesHeld) {
  VarietyParametersWindow* w = open_for_row(0);
  ASSERT_NE(w, nullptr);
  click_row(w->超级列表框_参数, assigned_row(w, "水分"));
  click(w->按钮3);
  ParameterAttributesWindow* a = attributes(w);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->attr_edit_mode, ParameterAttributesWindow::kEdit);
  EXPECT_EQ(text_of(a->标签1), "参数名:水分(玉米)");
  EXPECT_TRUE(a->选择框_验证->isChecked());
  EXPECT_TRUE(a->编辑框_最小值->isEnabled());
  EXPECT_EQ(text_of(a->编辑框_最小值), "10");
  EXPECT_EQ(text_of(a->编辑框_最大值), "30");
  EXPECT_EQ(text_of(a->编辑框_长度), "4");
  EXPECT_EQ(text_of(a->编辑框_默认值), "14.5");
  // Typed before the box is unticked, because a disabled box takes no input.
  retype(a->编辑框_最大值, "25");
  click(a->选择框_验证);
  EXPECT_FALSE(a->编辑框_最大值->isEnabled());
  click(a->按钮1);
  EXPECT_EQ(query("SELECT * FROM 品种参数表 WHERE 品种编号 = '01' AND 参数编号 = '2'"),
            (Rows{{"2", "01", "假", "10", "25", "4", "14.5"}}));
}

// Adding and editing treat an empty default differently: an add stores "", while saving an edit
// stores 0. Opening and saving an unchanged row can therefore alter it, as it does here.
TEST_F(VarietyParametersTest, AnEditedEmptyDefaultIsStoredAsZero) {
  VarietyParametersWindow* w = open_for_row(1);
  ASSERT_NE(w, nullptr);
  click_row(w->超级列表框_参数, assigned_row(w, "水分"));
  click(w->按钮3);
  ParameterAttributesWindow* a = attributes(w);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->选择框_验证->isChecked());
  EXPECT_FALSE(a->编辑框_默认值->isEnabled());
  EXPECT_EQ(text_of(a->编辑框_默认值), "");
  click(a->按钮1);
  EXPECT_EQ(query("SELECT 默认值 FROM 品种参数表 WHERE 品种编号 = '02' AND 参数编号 = '2'"), (Rows{{"0"}}));
}

// The selected row decides before any window is created, so the user gets a message and
// attributes_window() stays null.
TEST_F(VarietyParametersTest, ComputedParametersHaveNoAttributes) {
  VarietyParametersWindow* w = open_for_row(0);
  ASSERT_NE(w, nullptr);
  click_row(w->超级列表框_参数, assigned_row(w, "卸车费"));
  dialogs.expect_message("计算型参数没有可修改选项！").title("").buttons(ui::Buttons::Ok);
  click(w->按钮3);
  EXPECT_EQ(w->attributes_window(), nullptr);
}

// Input that is no number is refused on saving, both for an add and for an edit. The window closes
// even then, so the typed values are lost and the parameter window shows the unchanged tables.
TEST_F(VarietyParametersTest, BadNumbersAreReportedAndTheWindowCloses) {
  VarietyParametersWindow* w = open_for_row(0);
  ASSERT_NE(w, nullptr);
  select_item(w->列表框_参数名, "杂质");
  click(w->按钮_添加);
  ParameterAttributesWindow* a = attributes(w);
  ASSERT_NE(a, nullptr);
  click(a->选择框_验证);
  type_text(a->编辑框_长度, "八");
  // The leading space belongs to the message text and has to match.
  dialogs.expect_message(" 插入新参数失败").title("");
  click(a->按钮1);
  EXPECT_EQ(w->attributes_window(), nullptr);
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 参数编号 = '14'"), (Rows{{"0"}}));
  EXPECT_EQ(w->列表框_参数名->find_item("杂质"), 0) << "the lists show what was stored";

  click_row(w->超级列表框_参数, assigned_row(w, "水分"));
  click(w->按钮3);
  // The earlier pointer refers to a window that has closed, so the new one is fetched.
  a = attributes(w);
  ASSERT_NE(a, nullptr);
  retype(a->编辑框_最小值, "低");
  dialogs.expect_message("更新失败").title("");
  click(a->按钮1);
  EXPECT_EQ(w->attributes_window(), nullptr);
  EXPECT_EQ(query("SELECT 最小值 FROM 品种参数表 WHERE 品种编号 = '01' AND 参数编号 = '2'"), (Rows{{"10"}}));
}

// The attributes window takes its variety and parameter code when it opens. Picking 大豆 behind it
// must not redirect the save, which still goes to 01.
TEST_F(VarietyParametersTest, TheAttributesWindowKeepsItsCodesWhenAnotherVarietyIsPicked) {
  VarietyParametersWindow* w = open_for_row(0);
  ASSERT_NE(w, nullptr);
  select_item(w->列表框_参数名, "杂质");
  click(w->按钮_添加);
  ParameterAttributesWindow* a = attributes(w);
  ASSERT_NE(a, nullptr);
  select_item(w->组合框1, "大豆");
  click(a->按钮1);
  EXPECT_EQ(query("SELECT 品种编号 FROM 品种参数表 WHERE 参数编号 = '14'"), (Rows{{"01"}}));
  // The parameter window reloads for the variety it shows now.
  EXPECT_EQ(assigned(w).size(), 2u);

  // 取消 closes without saving.
  click_row(w->超级列表框_参数, assigned_row(w, "水分"));
  click(w->按钮3);
  a = attributes(w);
  ASSERT_NE(a, nullptr);
  click(a->选择框_验证);
  retype(a->编辑框_最大值, "99");
  click(a->按钮2);
  EXPECT_EQ(w->attributes_window(), nullptr);
  // The tick and the 99 were only in the window, so the row still has its seeded values.
  EXPECT_EQ(query("SELECT 值检验, 最大值 FROM 品种参数表 WHERE 品种编号 = '02' AND 参数编号 = '2'"), (Rows{{"假", "0"}}));
}

// Formulas are removed by variety code and parameter code together. Those computing 水分扣量 for 玉米
// go, while the formula for the same parameter under 大豆 stays.
TEST_F(VarietyParametersTest, RemovingAParameterTakesItsFormulasOfThatVarietyOnly) {
  VarietyParametersWindow* w = open_for_row(0);
  ASSERT_NE(w, nullptr);
  // A formula of 玉米 that only names 水分扣量.
  ASSERT_TRUE(t::insert_formula(station.database, formula("01", "13", t::FormulaType::money, "[水分扣量]*2", "", "0",
                                                          "0", "1", "2")));
  click_row(w->超级列表框_参数, assigned_row(w, "水分扣量"));
  click(w->按钮2);  // no question
  EXPECT_EQ(assigned_row(w, "水分扣量"), -1);
  EXPECT_NE(w->列表框_参数名->find_item("水分扣量"), -1);
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '01' AND 参数编号 = '11'"), (Rows{{"0"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '01' AND 参数编号 = '11'"), (Rows{{"0"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '02' AND 参数编号 = '11'"), (Rows{{"1"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表 WHERE 公式 = '[水分扣量]*2'"), (Rows{{"1"}}));
}

struct RemoveFailure {
  const char* table;
  const char* message;
};

void PrintTo(const RemoveFailure& c, std::ostream* os) { *os << c.table; }

class RemoveFailureTest : public VarietyParametersTest, public ::testing::WithParamInterface<RemoveFailure> {};

// Removing touches two tables, and the message tells which of them refused. If the second delete
// fails, the first has to be undone, or the parameter and its formulas would no longer match.
TEST_P(RemoveFailureTest, NamesTheStepAndLeavesBothTables) {
  VarietyParametersWindow* w = open_for_row(0);
  ASSERT_NE(w, nullptr);
  const Rows parameters = query("SELECT * FROM 品种参数表 ORDER BY rowid");
  const Rows formulas = query("SELECT * FROM 参数计算表 ORDER BY id");
  refuse("DELETE", GetParam().table);
  click_row(w->超级列表框_参数, assigned_row(w, "水分扣量"));
  dialogs.expect_message(GetParam().message).title("");
  click(w->按钮2);
  EXPECT_EQ(query("SELECT * FROM 品种参数表 ORDER BY rowid"), parameters);
  EXPECT_EQ(query("SELECT * FROM 参数计算表 ORDER BY id"), formulas);
  EXPECT_NE(assigned_row(w, "水分扣量"), -1);
}

INSTANTIATE_TEST_SUITE_P(EachStep, RemoveFailureTest,
                         ::testing::Values(RemoveFailure{"品种参数表", "删除品种参数表失败"},
                                           RemoveFailure{"参数计算表", "删除参数计算表失败"}));

// A computed parameter is written straight from the parameter window, so the failure is reported
// there without an attributes window. The parameter stays in the free list and can be tried again.
TEST_F(VarietyParametersTest, AFailedComputedAssignmentIsReported) {
  VarietyParametersWindow* w = open_for_row(1);
  ASSERT_NE(w, nullptr);
  refuse("INSERT", "品种参数表");
  select_item(w->列表框_参数名, "卸车费");
  dialogs.expect_message(" 插入新参数失败").title("");
  click(w->按钮_添加);
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '02'"), (Rows{{"2"}}));
  EXPECT_NE(w->列表框_参数名->find_item("卸车费"), -1);
}


// The variety page changes a variety's code, or deletes it, while this window
// (and an attributes window) is open: nothing is assigned to the old code.
TEST_F(VarietyParametersTest, AChangedCodeOnTheVarietyPageReachesTheOpenWindows) {
  VarietyParametersWindow* w = open_for_row(0);
  ASSERT_NE(w, nullptr);
  select_item(w->列表框_参数名, "杂质");
  click(w->按钮_添加);
  ParameterAttributesWindow* a = attributes(w);
  ASSERT_NE(a, nullptr);

  // Clicking the row loads the variety into the form, so the save changes the existing row.
  click_row(page->超级列表框_品种, 0);
  retype(page->编辑框_品种编号, "09");
  dialogs.expect_message("品种数据已修改");
  click(page->按钮_品种_保存);
  EXPECT_EQ(text_of(w->组合框1), "玉米");
  EXPECT_EQ(w->picked_variety_code(), "09");
  EXPECT_EQ(assigned(w).size(), 5u) << "the carried rows are listed under the new code";

  // Saves from the attributes window opened before the change; the row must carry 09.
  click(a->按钮1);
  settle();
  // This parameter is added without an attributes window, which tests the code held by the
  // parameter window itself. Rows in insertion order therefore give 14 first, then 3.
  select_item(w->列表框_参数名, "净重");
  click(w->按钮_添加);
  EXPECT_EQ(query("SELECT 参数编号 FROM 品种参数表 WHERE 品种编号 = '09' AND 参数编号 IN ('14', '3') ORDER BY rowid"),
            (Rows{{"14"}, {"3"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '01'"), (Rows{{"0"}}));
}

// Deleting the variety shown closes the attributes window, since a save there would bring back
// rows for the deleted code. The parameter window stays open but picks no other variety by itself:
// its code is empty and both lists are cleared.
TEST_F(VarietyParametersTest, ADeletedVarietyLeavesTheOpenWindowWithoutIt) {
  VarietyParametersWindow* w = open_for_row(1);
  ASSERT_NE(w, nullptr);
  select_item(w->列表框_参数名, "杂质");
  click(w->按钮_添加);
  ASSERT_NE(attributes(w), nullptr);

  click_row(page->超级列表框_品种, 1);
  dialogs.expect_message("确定要删除编号为：02 的品种吗？").answer(ui::kOk);
  dialogs.expect_message("成功删除");
  click(page->按钮_品种_删除);
  settle();
  EXPECT_EQ(w->attributes_window(), nullptr) << "its variety is gone";
  EXPECT_EQ(items(w->组合框1), (std::vector<std::string>{"玉米"}));
  EXPECT_EQ(w->picked_variety_code(), "");
  EXPECT_TRUE(assigned(w).empty());
  EXPECT_EQ(w->列表框_参数名->count(), 0);
  // With no variety and no free parameter the add button does nothing, so no row appears under the
  // deleted code.
  click(w->按钮_添加);
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '02'"), (Rows{{"0"}}));
}

}  // namespace
}  // namespace price_test
