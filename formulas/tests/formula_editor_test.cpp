// FormulaEditorWindow: the deduction pages, the builder and the amount page.
#include "formulas/windows/formula_editor_window.h"
#include "formulas/tests/price_fixture.h"

namespace price_test {
namespace {

using formulas::FormulaEditorWindow;

// Page indexes in the tab order of 选择夹1, also used to pick the grid name in list(). The stored 类型
// is one higher than the index: page kWeight (0) holds type 1 and page kAmount (3) holds type 4.
constexpr int kWeight = 0, kPrice = 1, kMoney = 2, kAmount = 3;

class FormulaEditorTest : public PriceWindowTest {
 protected:
  // The base part runs first because seed() writes to station.database. A failed ASSERT in seed()
  // is fatal, so googletest skips the test body instead of running it on half a data file.
  void SetUp() override {
    PriceWindowTest::SetUp();
    seed();
  }

  // Builds the editor for one variety and shows it. Until a test calls this, editor is null, so
  // list(), fields() and fill() must come after it. Rows a test wants to see listed on opening
  // have to be stored before the call.
  void open(const std::string& code = "01", const std::string& name = "玉米") {
    editor = std::make_unique<FormulaEditorWindow>(station, code, name);
    show(*editor);
  }

  void show_page(int index) {
    editor->选择夹1->setCurrentIndex(index);
    settle();
  }

  // The lists are looked up by object name, with the page index as subscript. There is no range
  // check, so page must be one of the four constants above.
  ui::Grid* list(int page) {
    static const char* const names[] = {"超级列表框_扣量", "超级列表框_扣价", "超级列表框_扣款", "超级列表框_金额"};
    return find<ui::Grid>(editor.get(), names[page]);
  }

  // The fields of the frame "公式设置".
  std::vector<std::string> fields() {
    // The order is parameter, formula, constraint, minimum, maximum, decimals, order, which does
    // not follow the numbers of the boxes: 编辑框1 holds the decimals and 编辑框5 the order. The grids
    // put the maximum before the minimum, so the same formula reads "14.5", "30" here and "30",
    // "14.5" in grid_rows().
    return {text_of(editor->组合框1), text_of(editor->编辑框2), text_of(editor->组合框2), text_of(editor->编辑框3),
            text_of(editor->编辑框4), text_of(editor->编辑框1), text_of(editor->编辑框5)};
  }

  // Takes its values in the same order as fields() returns them. An empty constraint picks the
  // blank entry of 组合框2, and an empty number leaves its box blank.
  void fill(const std::string& parameter, const std::string& formula, const std::string& constraint,
            const std::string& minimum, const std::string& maximum, const std::string& decimals,
            const std::string& order) {
    select_item(editor->组合框1, parameter);
    retype(editor->编辑框2, formula);
    select_item(editor->组合框2, constraint);
    retype(editor->编辑框3, minimum);
    retype(editor->编辑框4, maximum);
    retype(editor->编辑框1, decimals);
    retype(editor->编辑框5, order);
  }

  // Reads formula rows straight from the data file, in the order of their ids. The order of
  // calculation comes before the formula text and the decimals come last, so an expected row can't
  // be copied from fields() or from a grid row. The condition is pasted into the SQL as it stands.
  Rows stored(const std::string& where) {
    return query("SELECT 品种编号, 参数编号, 类型, 约束参数, 最小值, 最大值, 计算顺序, 公式, 保留位数 FROM 参数计算表 WHERE " +
                 where + " ORDER BY id");
  }

  // A member of the derived class, so it is destroyed before the members of the base classes,
  // among them what the window was given as station.
  std::unique_ptr<FormulaEditorWindow> editor;
};

TEST_F(FormulaEditorTest, OpensWithTheVarietysFormulasAndParameters) {
  // Stored after the seeded weight formula but with order -1. Sorting by 计算顺序 would list it first,
  // so the expected rows below can tell file order from calculation order.
  ASSERT_TRUE(t::insert_formula(station.database, formula("01", "11", t::FormulaType::weight, "[净重]*0.002", "", "0",
                                                          "0", "-1", "1")));
  open();
  EXPECT_EQ(editor->windowTitle(), "编辑计算公式");
  EXPECT_EQ(editor->size(), QSize(668, 498));
  EXPECT_EQ(text_of(editor->标签1), "品种:玉米");
  std::vector<std::string> pages;
  for (int i = 0; i < editor->选择夹1->count(); ++i) pages.push_back(editor->选择夹1->tabText(i).toStdString());
  EXPECT_EQ(pages, (std::vector<std::string>{"扣量", "扣价", "扣款", "金额"}));

  // In the order the data file holds them, not by 计算顺序.
  EXPECT_EQ(grid_rows(list(kWeight)), (Rows{{"水分扣量", "([水分]-14.5)/0.5*1/100*[净重]", "水分", "30", "14.5", "0", "1"},
                                            {"水分扣量", "[净重]*0.002", "", "0", "0", "1", "-1"}}));
  EXPECT_EQ(grid_rows(list(kPrice)), (Rows{{"杂质扣价", "[杂质]*0.01", "", "0", "0", "4", "1"}}));
  EXPECT_EQ(list(kMoney)->rowCount(), 0);
  EXPECT_EQ(list(kAmount)->rowCount(), 0);
  std::vector<std::string> captions;
  // Caption and width are joined, as in "公式:240", so that one comparison covers the texts, the
  // widths and the order of the columns.
  for (int c = 0; c < list(kWeight)->columnCount(); ++c) {
    captions.push_back(list(kWeight)->horizontalHeaderItem(c)->text().toStdString() + ":" +
                       std::to_string(list(kWeight)->columnWidth(c)));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"参数名:80", "公式:240", "约束参数:80", "最大值:50", "最小值:50",
                                                "精度:50", "顺序:50"}));

  // The three boxes draw on the parameters assigned to 玉米. 组合框1 takes the computed ones, 组合框2 a
  // blank and the entered ones, 组合框3 both kinds. 净重 and 杂质 have names in the data file but are not
  // assigned to the variety, so no box offers them.
  EXPECT_EQ(items(editor->组合框1), (std::vector<std::string>{"水分扣量", "杂质扣价", "卸车费"}));
  EXPECT_EQ(items(editor->组合框2), (std::vector<std::string>{"", "等级", "水分"})) << "no constraint, then entered";
  EXPECT_EQ(items(editor->组合框3), (std::vector<std::string>{"等级", "水分", "水分扣量", "杂质扣价", "卸车费"}));

  EXPECT_EQ(editor->选择夹1->currentIndex(), kWeight);
  EXPECT_FALSE(editor->画板1->isVisible());
  EXPECT_EQ(text_of(editor->标签12), "扣量");
  // Opening fills the fields from the first listed row without a click.
  EXPECT_EQ(fields(), (std::vector<std::string>{"水分扣量", "([水分]-14.5)/0.5*1/100*[净重]", "水分", "14.5", "30",
                                                "0", "1"}));
  EXPECT_TRUE(editor->组合框1->isEnabled());
}

TEST_F(FormulaEditorTest, PickingARowShowsItAndEachPageHasItsCaption) {
  open();
  show_page(kPrice);
  EXPECT_EQ(text_of(editor->标签12), "扣价");
  EXPECT_EQ(list(kPrice)->selected_row(), 0);
  EXPECT_EQ(fields(), (std::vector<std::string>{"杂质扣价", "[杂质]*0.01", "", "0", "0", "4", "1"}));
  show_page(kMoney);
  EXPECT_EQ(text_of(editor->标签12), "扣款");
  EXPECT_EQ(fields(), (std::vector<std::string>{"", "", "", "0", "0", "0", "0"})) << "an empty page";
  show_page(kAmount);
  EXPECT_TRUE(editor->画板1->isVisible());
  EXPECT_EQ(editor->画板1->pos(), QPoint(16, 213));
  // The fields for deduction formulas are switched off while the amount pane is up; the return to
  // the weight page below checks that they come back.
  EXPECT_FALSE(editor->组合框1->isEnabled());
  show_page(kWeight);
  EXPECT_FALSE(editor->画板1->isVisible());
  EXPECT_TRUE(editor->组合框1->isEnabled());
}

struct PageCase {
  int page;
  int type;
  const char* parameter;
  const char* parameter_code;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << "page" << c.page << ":" << c.parameter; }

class FormulaPageTest : public FormulaEditorTest, public ::testing::WithParamInterface<PageCase> {};

// Takes one formula through add, modify and delete on a page, checking the stored row and the list
// after each button. The steps build on each other: the modify and the delete work on the row the
// add appended.
TEST_P(FormulaPageTest, AddModifyAndDeleteOnThePage) {
  const PageCase& c = GetParam();
  const std::string type = std::to_string(c.type);
  // The pattern matches "[净重]*3" as well as "[净重]*3.5", so the same condition finds the row before
  // and after the change. No seeded formula contains "*3", which keeps the seeded rows out of the
  // result.
  const std::string mine = "品种编号 = '01' AND 类型 = " + type + " AND 公式 LIKE '%*3%'";
  open();
  show_page(c.page);
  ui::Grid* l = list(c.page);
  const int before = l->rowCount();

  fill(c.parameter, "[净重]*3", "水分", "14", "20.5", "2", "5");
  click(editor->按钮1);
  EXPECT_EQ(stored(mine), (Rows{{"01", c.parameter_code, type, "水分", "14", "20.5", "5", "[净重]*3", "2"}}));
  ASSERT_EQ(l->rowCount(), before + 1);
  EXPECT_EQ(l->cell(l->selected_row(), 0), c.parameter) << "the first row of the parameter is selected";

  // Modify the new row: the one of the parameter that was added last.
  click_row(l, l->rowCount() - 1);
  // The constraint and the four numbers are emptied on purpose. On the deduction pages blank
  // numbers end up stored as 0, as the row below shows; on the amount page blank decimals make the
  // save fail.
  fill(c.parameter, "[净重]*3.5", "", "", "", "", "");
  click(editor->按钮3);
  EXPECT_EQ(stored(mine), (Rows{{"01", c.parameter_code, type, "", "0", "0", "0", "[净重]*3.5", "0"}}));
  EXPECT_EQ(l->rowCount(), before + 1);

  click_row(l, l->rowCount() - 1);
  click(editor->按钮2);  // no question
  EXPECT_EQ(stored(mine), Rows{});
  EXPECT_EQ(l->rowCount(), before);
  EXPECT_EQ(l->selected_row(), -1);
  EXPECT_EQ(fields(), (std::vector<std::string>{"", "", "", "0", "0", "0", "0"}))
      << "after a delete the fields show the empty formula";
  EXPECT_TRUE(dialogs.messages().empty());
}

// Each case pairs a page with its stored type and with a computed parameter of 玉米. The code must
// be the number seed() gives that name, since the stored row is compared with it.
INSTANTIATE_TEST_SUITE_P(Pages, FormulaPageTest,
                         ::testing::Values(PageCase{kWeight, 1, "水分扣量", "11"}, PageCase{kPrice, 2, "杂质扣价", "12"},
                                           PageCase{kMoney, 3, "卸车费", "13"}));

TEST_F(FormulaEditorTest, EmptyFieldsAndMissingSelectionsHaveTheirMessages) {
  open();
  show_page(kMoney);
  dialogs.expect_message("没有公式可保存").title("").buttons(ui::Buttons::Ok);
  click(editor->按钮1);
  dialogs.expect_message("没有公式可修改").title("");
  click(editor->按钮3);
  // With a parameter but no formula text the message is the same as with neither. The field check
  // also comes before the selection check: the modify above complained about the missing formula
  // although no row was selected either.
  select_item(editor->组合框1, "卸车费");
  dialogs.expect_message("没有公式可保存");
  click(editor->按钮1);  // still no formula text
  // Now both fields are filled, so the modify gets past the field check and stops at the missing
  // selection.
  retype(editor->编辑框2, "5");
  dialogs.expect_message("请选择一条记录,再修改!").title("");
  click(editor->按钮3);
  dialogs.expect_message("请选择一个公式").title("");
  click(editor->按钮2);
  EXPECT_EQ(stored("类型 = 3"), Rows{});

  // The amount page leaves these buttons without effect.
  show_page(kAmount);
  click(editor->按钮1);
  click(editor->按钮3);
  click(editor->按钮2);
  // The three seeded formulas, two for weight and one for price, are still the whole table, so
  // none of the clicks stored or deleted a row.
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表"), (Rows{{"3"}}));
}

TEST_F(FormulaEditorTest, TheDuplicateTestComparesTheFirstFormulaOfTheParameterAsListed) {
  open();
  // The shown formula as it stands is the first of 水分扣量: refused.
  dialogs.expect_message("不能重复添加公式").title("");
  click(editor->按钮1);
  EXPECT_EQ(list(kWeight)->rowCount(), 1);

  // A bound typed with a trailing zero differs from the listed "14.5".
  retype(editor->编辑框3, "14.50");
  click(editor->按钮1);
  EXPECT_EQ(list(kWeight)->rowCount(), 2);

  // A second formula with another constraint does not block an identical third.
  fill("水分扣量", "[净重]*0.1", "等级", "1", "2", "0", "2");
  click(editor->按钮1);
  // The fields still hold the typed formula after the first click. The comparison looks at the
  // first listed formula of 水分扣量, which is still the seeded one, so this click adds a row as well:
  // 2 + 2 = 4.
  click(editor->按钮1);
  EXPECT_EQ(list(kWeight)->rowCount(), 4);
  EXPECT_EQ(stored("公式 = '[净重]*0.1'").size(), 2u);
}

TEST_F(FormulaEditorTest, BadNumbersMakeTheStatementFailAndLeaveTheList) {
  open();
  show_page(kMoney);
  // The decimals are the one value that is no number, so the refusal can be put down to them.
  fill("卸车费", "[净重]*0.5", "", "0", "0", "两位", "1");
  dialogs.expect_message("添加公式失败!").title("");
  click(editor->按钮1);
  EXPECT_EQ(list(kMoney)->rowCount(), 0);

  show_page(kWeight);
  // The click makes a row current, so that the modify reaches the statement instead of stopping at
  // the missing selection.
  click_row(list(kWeight), 0);
  retype(editor->编辑框5, "first");
  dialogs.expect_message("修改公式失败!").title("");
  click(editor->按钮3);
  EXPECT_EQ(stored("类型 = 1 AND 品种编号 = '01'"),
            (Rows{{"01", "11", "1", "水分", "14.5", "30", "1", "([水分]-14.5)/0.5*1/100*[净重]", "0"}}));
  // Column 6 is 顺序: the list shows the stored order, not the refused text.
  EXPECT_EQ(list(kWeight)->cell(0, 6), "1");
}

TEST_F(FormulaEditorTest, AFailedDeleteIsReported) {
  open();
  // The trigger aborts the statement inside SQLite, so the window meets a real database error. It
  // is created after the window has opened and concerns deletes alone, so reading the list still
  // works.
  refuse("DELETE", "参数计算表");
  click_row(list(kWeight), 0);
  dialogs.expect_message("删除公式失败!").title("");
  click(editor->按钮2);
  EXPECT_EQ(list(kWeight)->rowCount(), 1);
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表"), (Rows{{"3"}}));
}

TEST_F(FormulaEditorTest, OnlyTheVarietysOwnFormulasAreShownAndChanged) {
  open("02", "大豆");
  EXPECT_EQ(grid_rows(list(kWeight)), (Rows{{"水分扣量", "[净重]*0.01", "", "0", "0", "0", "1"}}));
  EXPECT_EQ(list(kPrice)->rowCount(), 0);
  EXPECT_EQ(items(editor->组合框1), (std::vector<std::string>{"水分扣量"}));
  click_row(list(kWeight), 0);
  click(editor->按钮2);
  // Of the three seeded formulas the one of 大豆 is gone, and the weight and price formulas of 玉米
  // remain.
  EXPECT_EQ(query("SELECT 品种编号 FROM 参数计算表 ORDER BY id"), (Rows{{"01"}, {"01"}}));
}

// The inputs of the formula builder and the text expected from them. An empty string stands for a
// box left blank.
struct BuilderCase {
  int page;
  const char* operand;
  const char* standard;
  const char* step;
  const char* per_step;
  const char* formula;
};

void PrintTo(const BuilderCase& c, std::ostream* os) {
  *os << "page" << c.page << ":" << c.operand << "," << c.standard << "," << c.step << "," << c.per_step;
}

class BuilderTest : public FormulaEditorTest, public ::testing::WithParamInterface<BuilderCase> {};

TEST_P(BuilderTest, WritesTheStepRuleAsFormulaText) {
  const BuilderCase& c = GetParam();
  open();
  show_page(c.page);
  // A blank operand is not selected at all, which leaves 组合框3 as it was when the window opened.
  if (*c.operand) select_item(editor->组合框3, c.operand);
  type_text(editor->编辑框8, c.standard);
  type_text(editor->编辑框9, c.step);
  type_text(editor->编辑框10, c.per_step);
  // Text already in the formula box shows that the builder replaces it rather than appending to
  // it.
  retype(editor->编辑框2, "旧公式");
  click(editor->按钮_生成公式);
  EXPECT_EQ(text_of(editor->编辑框2), c.formula);
}

// With all parts given the text is the excess over the standard, divided by the step, times the
// amount for each step. A trailing percent sign turns "1%" into "1/100" and adds the base of the
// page: 净重, 标准单价 or 金额. A plain "2" gives "*2" with no base, and the amount page leaves out the
// amount for each step.
INSTANTIATE_TEST_SUITE_P(
    Texts, BuilderTest,
    ::testing::Values(BuilderCase{kWeight, "水分", "14.5", "0.5", "1%", "([水分]-14.5)/0.5*1/100*[净重]"},
                      BuilderCase{kPrice, "水分", "14.5", "0.5", "1%", "([水分]-14.5)/0.5*1/100*[标准单价]"},
                      BuilderCase{kMoney, "水分", "14.5", "0.5", "1%", "([水分]-14.5)/0.5*1/100*[金额]"},
                      BuilderCase{kAmount, "水分", "14.5", "0.5", "1%", "([水分]-14.5)/0.5"},
                      BuilderCase{kWeight, "等级", "1", "1", "2", "([等级]-1)*2"},
                      BuilderCase{kWeight, "水分", "14", "", "0.8", "[水分]-14*0.8"},
                      BuilderCase{kPrice, "", "", "", "%0.5%", "*%0.5/100*[标准单价]"},
                      BuilderCase{kWeight, "", "", "", "3", "*3"},
                      BuilderCase{kMoney, "卸车费", "", "", "", "[卸车费]"}));

TEST_F(FormulaEditorTest, TheBuilderNeedsSomethingAndThePercentButtonToggles) {
  open();
  retype(editor->编辑框2, "旧公式");
  dialogs.expect_message("请填写相关数据").title("");
  click(editor->按钮_生成公式);
  EXPECT_EQ(text_of(editor->编辑框2), "旧公式");
  show_page(kAmount);
  // The amount page does not use this box, so a value here alone still counts as nothing filled
  // in.
  type_text(editor->编辑框10, "2");
  dialogs.expect_message("请填写相关数据");
  click(editor->按钮_生成公式);

  click(editor->按钮4);
  EXPECT_EQ(text_of(editor->编辑框10), "2%");
  click(editor->按钮4);
  EXPECT_EQ(text_of(editor->编辑框10), "2");
  retype(editor->编辑框10, "");
  click(editor->按钮4);
  EXPECT_EQ(text_of(editor->编辑框10), "%");
}

TEST_F(FormulaEditorTest, TheAmountFormulaIsInsertedOnceThenUpdated) {
  open();
  show_page(kAmount);
  EXPECT_TRUE(editor->单选框3->isChecked()) << "no amount row yet";
  EXPECT_EQ(text_of(editor->编辑框6), "");
  EXPECT_EQ(text_of(editor->编辑框7), "");

  // The first option stands for the fixed formula "[结算单价]*[净重]", so no formula text has to be
  // typed and the blank decimals are what makes the insert fail.
  click(editor->单选框1);
  dialogs.expect_message("新增金额计算公式失败!").title("");
  click(editor->按钮17);  // no decimals typed
  EXPECT_EQ(stored("类型 = 4"), Rows{});

  type_text(editor->编辑框7, "2");
  click(editor->按钮17);
  EXPECT_EQ(query("SELECT 品种编号, 参数编号, 类型, 公式, 保留位数 FROM 参数计算表 WHERE 类型 = 4"),
            (Rows{{"01", "00", "4", "[结算单价]*[净重]", "2"}}));
  // The stored row has parameter number "00", for which seed() creates no name; the list shows it
  // as 结算金额 all the same.
  EXPECT_EQ(grid_rows(list(kAmount)), (Rows{{"结算金额", "[结算单价]*[净重]", "", "0", "0", "2", "0"}}));
  EXPECT_EQ(list(kAmount)->selected_row(), 0);

  // Two more saves, one with the second fixed formula and one with free text. Both must land on
  // the row inserted above, which is why the query below expects a single row with the last
  // values.
  click(editor->单选框2);
  retype(editor->编辑框7, "1");
  click(editor->按钮17);
  click(editor->单选框3);
  retype(editor->编辑框6, "[结算单价]*[净重]-[扣款]");
  retype(editor->编辑框7, "0");
  click(editor->按钮17);
  EXPECT_EQ(query("SELECT 品种编号, 参数编号, 类型, 公式, 保留位数 FROM 参数计算表 WHERE 类型 = 4"),
            (Rows{{"01", "00", "4", "[结算单价]*[净重]-[扣款]", "0"}}))
      << "one amount row, updated";

  retype(editor->编辑框7, "x");
  dialogs.expect_message("修改金额计算公式失败!").title("");
  click(editor->按钮17);
  EXPECT_EQ(query("SELECT 保留位数 FROM 参数计算表 WHERE 类型 = 4"), (Rows{{"0"}}));
}

// An empty amount formula would fail the amount step of every later ticket
// of the variety: it is refused as the deduction pages refuse theirs, with
// nothing stored and the page as it was drawn.
TEST_F(FormulaEditorTest, AnEmptyAmountFormulaIsRefusedAndNothingStored) {
  open();
  show_page(kAmount);
  ASSERT_TRUE(editor->单选框3->isChecked()) << "no amount row yet: the free formula, empty";
  ASSERT_EQ(text_of(editor->编辑框6), "");
  // The decimals are valid, so the empty formula is the sole reason for the refusal.
  type_text(editor->编辑框7, "2");
  dialogs.expect_message("没有公式可保存").title("");
  click(editor->按钮17);
  EXPECT_EQ(stored("类型 = 4"), Rows{});
  EXPECT_EQ(list(kAmount)->rowCount(), 0);
  EXPECT_TRUE(editor->单选框3->isChecked());
  EXPECT_EQ(text_of(editor->编辑框6), "");
  EXPECT_EQ(text_of(editor->编辑框7), "2");

  // A stored formula emptied in the box is not overwritten either.
  retype(editor->编辑框6, "[结算单价]*[净重]-[扣款]");
  click(editor->按钮17);
  retype(editor->编辑框6, "");
  // Changed from the stored "2", so that an overwrite would show in the decimals too.
  retype(editor->编辑框7, "1");
  dialogs.expect_message("没有公式可保存");
  click(editor->按钮17);
  EXPECT_EQ(query("SELECT 公式, 保留位数 FROM 参数计算表 WHERE 类型 = 4"), (Rows{{"[结算单价]*[净重]-[扣款]", "2"}}));
}

TEST_F(FormulaEditorTest, TheAmountPageShowsTheStoredFormula) {
  struct Case {
    const char* formula;
    int checked;
  };
  // The rounds share one data file: the first save inserts the amount row and the later ones
  // update it, so both results are accepted. The window has to find the option from the stored
  // text; a text that equals neither fixed formula selects the third option and appears in its
  // box.
  for (const Case& c : std::vector<Case>{{"[结算单价]*[净重]", 1}, {"[结算单价]*[扣后净重]", 2}, {"[结算单价]*[扣后净重]-[扣款]", 3}}) {
    SCOPED_TRACE(c.formula);
    const t::AmountSaveResult saved = t::save_amount_formula(station.database, "01", c.formula, "2");
    ASSERT_TRUE(saved == t::AmountSaveResult::inserted || saved == t::AmountSaveResult::updated);
    open();
    show_page(kAmount);
    EXPECT_EQ(editor->单选框1->isChecked(), c.checked == 1);
    EXPECT_EQ(editor->单选框2->isChecked(), c.checked == 2);
    EXPECT_EQ(editor->单选框3->isChecked(), c.checked == 3);
    if (c.checked == 3) {
      EXPECT_EQ(text_of(editor->编辑框6), c.formula);
    } else {
      EXPECT_EQ(text_of(editor->编辑框6), "[结算单价]*[净重]-[扣款]") << "the free formula box keeps its text";
    }
    EXPECT_EQ(text_of(editor->编辑框7), "2");
    // Closes this round's window before the next formula is saved, so that each round reads the
    // data file with a new one.
    editor.reset();
  }
}

TEST_F(FormulaEditorTest, AVarietyWithoutComputedParametersHasNoFormulaToSave) {
  ASSERT_TRUE(station.database.execute("INSERT INTO 品种表 VALUES ('03', '小麦', TRUE, 1, '', '', FALSE, 0, '', 0)"));
  // 水分 is an entered parameter. It is the one parameter of the new variety, so the list of
  // computed parameters stays empty while the constraint list still gets an entry.
  ASSERT_TRUE(t::insert_variety_parameter(station.database, {"2", "03", false, "0", "0", "0", ""}));
  open("03", "小麦");
  EXPECT_EQ(editor->组合框1->count(), 0);
  EXPECT_EQ(items(editor->组合框2), (std::vector<std::string>{"", "水分"}));
  retype(editor->编辑框2, "[净重]*0.01");
  // Formula text without a parameter gets the same message as a parameter without formula text.
  dialogs.expect_message("没有公式可保存");
  click(editor->按钮1);
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '03'"), (Rows{{"0"}}));
}

TEST_F(FormulaEditorTest, CloseButtonClosesTheWindow) {
  open();
  click(editor->按钮10);
  EXPECT_FALSE(editor->isVisible());
}

}  // namespace
}  // namespace price_test
