// The page "品 种" of the settings window.
#include "formulas/windows/formula_editor_window.h"
#include "formulas/tests/price_fixture.h"
#include "testing/fake_print_service.h"

#include <QElapsedTimer>

namespace price_test {
namespace {

// Template files must exist before open() and rows must be in the tables before it too, because
// the page reads both while it loads. Tests therefore call seed() or insert rows first, then
// open(), and touch page and list after that.
class VarietyPageTest : public PriceWindowTest {
 protected:
  void SetUp() override {
    PriceWindowTest::SetUp();
    // The extensions differ in case to check that the filter ignores it, and the .txt file has to
    // stay out of the list.
    write_file("票据/玉米.grf", "{}");
    write_file("票据/大豆.GRF", "{}");
    write_file("票据/a.Grf", "{}");
    write_file("票据/说明.txt", "");
  }

  // Fills window, page and list together, so a second call moves all three to the new window. It
  // returns void because a fatal gtest assertion may stand only in a void function.
  void open() {
    window = settings_on(shell::SystemSettingsWindow::kVarietiesPage);
    page = dynamic_cast<formulas::VarietyPage*>(window->page(shell::SystemSettingsWindow::kVarietiesPage));
    ASSERT_NE(page, nullptr);
    list = page->超级列表框_品种;
  }

  // Reads empty boxes too, so the result has one entry per box and a position in it is the grade
  // minus one.
  std::vector<std::string> grade_texts() {
    std::vector<std::string> texts;
    for (ui::EditBox* box : page->grade_boxes) texts.push_back(box->text_utf8());
    return texts;
  }

  // Add has to be clicked before the name is typed, since it clears the form and switches to the
  // new mode. The code and the template keep what Add proposed unless the test changes them.
  void fill_new_variety(const std::string& name) {
    click(page->按钮_品种_添加);
    type_text(page->编辑框_品名, name);
  }

  // Owns the page and the grid; the two raw pointers below are valid only as long as this window
  // lives.
  std::unique_ptr<shell::SystemSettingsWindow> window;
  formulas::VarietyPage* page = nullptr;
  ui::Grid* list = nullptr;
};

TEST_F(VarietyPageTest, LoadingListsVarietiesTemplatesAndShowsTheFirstVariety) {
  seed();
  open();
  EXPECT_EQ(grid_rows(list), (Rows{{"01", "玉米"}, {"02", "大豆"}}));
  EXPECT_EQ(list->columnWidth(0), 50);
  EXPECT_EQ(list->columnWidth(1), 100);
  EXPECT_EQ(items(page->组合框_票据), (std::vector<std::string>{"a.Grf", "大豆.GRF", "玉米.grf"}))
      << "the .grf files without case, by name";
  EXPECT_EQ(items(page->组合框_定价方案), (std::vector<std::string>{"手工定价", "公式定价"}));
  // These two boxes are hidden but not idle: later tests show that their contents still go into
  // the insert and the update.
  EXPECT_FALSE(page->组合框_打印机->isVisible());
  EXPECT_FALSE(page->编辑框_扦样加量->isVisible());

  // Loading selects the first row without a click, so the form is filled and a save at this point
  // would be a modification.
  EXPECT_EQ(list->selected_row(), 0);
  EXPECT_EQ(page->variety_edit_mode(), formulas::VarietyPage::kSelected);
  EXPECT_EQ(text_of(page->编辑框_品种编号), "01");
  EXPECT_EQ(text_of(page->编辑框_品名), "玉米");
  EXPECT_EQ(text_of(page->组合框_定价方案), "公式定价");
  EXPECT_EQ(text_of(page->组合框_票据), "玉米.grf");
  EXPECT_TRUE(page->选择框_使用->isChecked());
  EXPECT_EQ(text_of(page->编辑框_场地扣量比), "3");
  EXPECT_EQ(text_of(page->编辑框_扦样加量), "0");
  EXPECT_TRUE(page->分组框_单价->isVisible());
  // Fewer than ten pieces: the other grades are empty.
  EXPECT_EQ(grade_texts(), (std::vector<std::string>{"2.4", "2.3", "2.2", "", "", "", "", "", "", ""}));
}

TEST_F(VarietyPageTest, PickingAVarietyWhoseTemplateIsGoneSaysSoAndLeavesNoTemplate) {
  seed();
  open();
  // The expectation is set before the click because the message appears during it. The folder
  // holds 大豆.GRF while the variety names 大豆.grf, so the stored template is matched with its case
  // although the filter for the list ignores case.
  dialogs.expect_message("票据模板：\"大豆.grf\"不存在").title("").buttons(ui::Buttons::Ok);
  click_row(list, 1);
  // An index of -1 is how a Qt combo box says that no item is current.
  EXPECT_EQ(page->组合框_票据->currentIndex(), -1);
  EXPECT_EQ(text_of(page->组合框_定价方案), "手工定价");
  EXPECT_FALSE(page->分组框_单价->isVisible()) << "typed prices need no grade prices";
  EXPECT_FALSE(page->选择框_使用->isChecked());
  EXPECT_EQ(text_of(page->编辑框_扦样加量), "1.5");
  EXPECT_EQ(grade_texts(), std::vector<std::string>(10, ""));

  // Saving now stores the empty template.
  dialogs.expect_message("品种数据已修改");
  click(page->按钮_品种_保存);
  EXPECT_EQ(query("SELECT 票据模板 FROM 品种表 WHERE 品种编号 = '02'"), (Rows{{""}}));
}

TEST_F(VarietyPageTest, ThePricingSchemeShowsOrHidesTheGradePrices) {
  seed();
  open();
  select_item(page->组合框_定价方案, "手工定价");
  EXPECT_FALSE(page->分组框_单价->isVisible());
  select_item(page->组合框_定价方案, "公式定价");
  EXPECT_TRUE(page->分组框_单价->isVisible());
  // Hidden grade prices are still saved as they stand.
  select_item(page->组合框_定价方案, "手工定价");
  dialogs.expect_message("品种数据已修改");
  click(page->按钮_品种_保存);
  // The three seeded prices come back as ten pieces: two semicolons between the prices and seven
  // after them make nine separators. The scheme is stored as a number, here 1 for 手工定价.
  EXPECT_EQ(query("SELECT 定价方案, 等级单价 FROM 品种表 WHERE 品种编号 = '01'"), (Rows{{"1", "2.4;2.3;2.2;;;;;;;"}}));
}

// The codes are in the order of insertion, which need not be the order in which the page lists
// them.
struct ProposalCase {
  std::vector<std::string> codes;
  std::string proposed;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ProposalCase.
// It makes a failing case readable instead of a dump of bytes.
void PrintTo(const ProposalCase& c, std::ostream* os) { *os << c.codes.size() << "codes:" << c.proposed; }

class CodeProposalTest : public VarietyPageTest, public ::testing::WithParamInterface<ProposalCase> {};

TEST_P(CodeProposalTest, AddProposesTheNextCodeAfterTheLastListed) {
  int n = 0;
  for (const std::string& code : GetParam().codes) {
    // The counter gives each row its own name, since a name that is already taken makes an insert
    // fail.
    execute("INSERT INTO 品种表 VALUES (?, ?, TRUE, 1, '玉米.grf', '', FALSE, 0, '', 0)",
            {code, "品种" + std::to_string(++n)});
  }
  open();
  click(page->按钮_品种_添加);
  EXPECT_EQ(text_of(page->编辑框_品种编号), GetParam().proposed);
  EXPECT_EQ(page->variety_edit_mode(), formulas::VarietyPage::kNew);
}

// After 99 the proposal starts again at two digits, 00, and an empty table gives 01. For 12 and 03
// the last listed code is 12, so 13 is proposed and not 04, which the last inserted row would
// give.
INSTANTIATE_TEST_SUITE_P(Codes, CodeProposalTest,
                         ::testing::Values(ProposalCase{{"01", "07"}, "08"}, ProposalCase{{"09"}, "10"},
                                           ProposalCase{{"05", "99"}, "00"}, ProposalCase{{}, "01"},
                                           // The list is by code: the last listed code counts.
                                           ProposalCase{{"12", "03"}, "13"}));

TEST_F(VarietyPageTest, AddResetsTheFormButKeepsTheYardRate) {
  seed();
  open();
  click(page->按钮_品种_添加);
  EXPECT_EQ(text_of(page->编辑框_品名), "");
  EXPECT_TRUE(page->编辑框_品名->hasFocus());
  EXPECT_EQ(text_of(page->组合框_定价方案), "手工定价");
  EXPECT_FALSE(page->分组框_单价->isVisible());
  // Add preselects the first template, so a new variety can be saved without choosing one as long
  // as the folder is not empty.
  EXPECT_EQ(page->组合框_票据->currentIndex(), 0);
  EXPECT_FALSE(page->选择框_使用->isChecked());
  EXPECT_EQ(text_of(page->编辑框_扦样加量), "0");
  // The 3 comes from the variety that was selected before Add; the other fields checked here go
  // back to their defaults.
  EXPECT_EQ(text_of(page->编辑框_场地扣量比), "3");
  EXPECT_EQ(grade_texts(), std::vector<std::string>(10, ""));
}

TEST_F(VarietyPageTest, ANewVarietyNeedsCodeNameAndTemplate) {
  open();  // no variety and no template yet
  ASSERT_TRUE(QDir(QString::fromStdString(path("票据"))).removeRecursively());
  // The page has to be left and entered again to read the folder anew. Setting the index it
  // already has would change nothing.
  window->高级选择夹->setCurrentIndex(0);
  window->高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kVarietiesPage);
  settle();
  EXPECT_EQ(page->组合框_票据->count(), 0);
  // Add proposes 01 for the empty table and the name is typed, so the template is the one thing
  // still missing.
  fill_new_variety("玉米");
  dialogs.expect_message("输入的信息不完整！").title("");
  click(page->按钮_品种_保存);
  EXPECT_EQ(query("SELECT count(*) FROM 品种表"), (Rows{{"0"}}));
}

TEST_F(VarietyPageTest, ANewVarietyIsStoredWithItsTenValuesAndListedLast) {
  seed();
  open();
  fill_new_variety("小麦");
  EXPECT_EQ(text_of(page->编辑框_品种编号), "03");
  select_item(page->组合框_定价方案, "公式定价");
  select_item(page->组合框_票据, "a.Grf");
  click(page->选择框_使用);
  // The yard rate still holds the 3 that Add kept, so it is replaced; the grade boxes are empty
  // after Add and can simply be typed into.
  retype(page->编辑框_场地扣量比, "2.5");
  type_text(page->grade_boxes[0], "2.6");
  type_text(page->grade_boxes[2], "2.2");
  type_text(page->grade_boxes[9], "1");
  dialogs.expect_message("品种数据已保存").title("").buttons(ui::Buttons::Ok);
  click(page->按钮_品种_保存);

  // Boxes 0, 2 and 9 were filled, which gives 2.6, an empty piece, 2.2, six empty pieces and 1.
  // Untouched fields are stored with their defaults, and the single click on 使用 turned it from off
  // to on.
  EXPECT_EQ(query("SELECT * FROM 品种表 WHERE 品种编号 = '03'"),
            (Rows{{"03", "小麦", "真", "2", "a.Grf", "", "假", "0", "2.6;;2.2;;;;;;;1", "2.5"}}));
  EXPECT_EQ(grid_rows(list).back(), (std::vector<std::string>{"03", "小麦"}));
  EXPECT_EQ(page->variety_edit_mode(), formulas::VarietyPage::kNew) << "the mode stays new";

  // Saving again tries the same code once more.
  dialogs.expect_message("添加记录失败").title("");
  // The mode is still new and the code still 03, so this is a second insert and not an update; the
  // table refuses it and the list must not grow.
  click(page->按钮_品种_保存);
  EXPECT_EQ(query("SELECT count(*) FROM 品种表"), (Rows{{"3"}}));
  EXPECT_EQ(list->rowCount(), 3);
}

TEST_F(VarietyPageTest, ThePrintersAreTheServicesAndAHungServiceHoldsThePageNoLonger) {
  seed();
  {
    // The block ends the first service before the silent one starts, so the second open() cannot
    // get its printers from here.
    fake_print::FakePrintService service;
    service.add_queue("station-b");
    service.add_queue("station-a");
    const fake_print::UsePrintServer use(service.address());
    open();
    // The names are expected in the order the service gives them, not sorted.
    EXPECT_EQ(items(page->组合框_打印机), (std::vector<std::string>{"station-b", "station-a"}));
    fill_new_variety("小麦");
    select_item(page->组合框_票据, "a.Grf");
    dialogs.expect_message("品种数据已保存");
    click(page->按钮_品种_保存);
    // Nobody chose a printer: the first entry of the hidden box is what gets stored.
    EXPECT_EQ(query("SELECT 打印机 FROM 品种表 WHERE 品种编号 = '03'"), (Rows{{"station-b"}}));
  }
  // A service that takes the connection and never answers: the page opens
  // at once (it waited two minutes on it), without printers.
  fake_print::FakePrintService hung(fake_print::FakePrintService::Behaviour::Silent);
  const fake_print::UsePrintServer use(hung.address());
  QElapsedTimer clock;
  clock.start();
  open();
  // The clock covers the whole of open(), the building of the window included.
  EXPECT_LT(clock.elapsed(), 8000);
  // Without this check a page that did not contact the service at all would also pass the time
  // limit.
  EXPECT_GT(hung.connections(), 0) << "the service was asked";
  EXPECT_TRUE(items(page->组合框_打印机).empty());
  EXPECT_EQ(text_of(page->编辑框_品名), "玉米") << "the page is loaded";
}

TEST_F(VarietyPageTest, BadNumbersOrATakenNameMakeTheInsertFail) {
  seed();
  open();
  struct Case {
    const char* name;
    const char* yard_rate;
  };
  // Each case has one thing wrong: an empty rate, a rate that is not a number, and a name that 01
  // already has. An empty rate is thus a failure and does not count as 0.
  for (const Case& c : std::vector<Case>{{"小麦", ""}, {"小麦", "三"}, {"玉米", "1"}}) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.yard_rate);
    // Starting with Add in each round resets the form, so nothing typed for one case reaches the
    // next.
    fill_new_variety(c.name);
    retype(page->编辑框_场地扣量比, c.yard_rate);
    dialogs.expect_message("添加记录失败");
    click(page->按钮_品种_保存);
  }
  EXPECT_EQ(query("SELECT count(*) FROM 品种表"), (Rows{{"2"}}));
  EXPECT_EQ(list->rowCount(), 2);
}

TEST_F(VarietyPageTest, ModifyRewritesTheVarietyAndCarriesANewCodeToItsRows) {
  seed();
  open();
  // From here the box holds the new code, yet the save must still find the row stored under 01.
  retype(page->编辑框_品种编号, "07");
  retype(page->编辑框_品名, "白玉米");
  click(page->选择框_使用);
  retype(page->grade_boxes[1], "2.35");
  retype(page->编辑框_场地扣量比, "4");
  dialogs.expect_message("品种数据已修改").title("").buttons(ui::Buttons::Ok);
  click(page->按钮_品种_保存);

  EXPECT_EQ(query("SELECT * FROM 品种表 WHERE 品种编号 = '07'"),
            (Rows{{"07", "白玉米", "假", "2", "玉米.grf", "", "假", "0", "2.4;2.35;2.2;;;;;;;", "4"}}));
  EXPECT_EQ(grid_rows(list)[0], (std::vector<std::string>{"07", "白玉米"}));
  // The five parameter rows and two formula rows of 01 must follow it to 07, with none left
  // behind, while the formula row of 02 stays where it is.
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '07'"), (Rows{{"5"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '07'"), (Rows{{"2"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '01'"), (Rows{{"0"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '02'"), (Rows{{"1"}}));
}

TEST_F(VarietyPageTest, ACodeAnotherVarietyHasIsRefusedAndNothingChanges) {
  seed();
  open();
  // Whole tables are kept for comparison, in a fixed order, so that a change in any column or row
  // shows up.
  const Rows varieties = query("SELECT * FROM 品种表 ORDER BY rowid");
  const Rows parameters = query("SELECT * FROM 品种参数表 ORDER BY rowid");
  const Rows formulas = query("SELECT * FROM 参数计算表 ORDER BY id");
  retype(page->编辑框_品种编号, "02");
  dialogs.expect_message("修改记录失败").title("");
  click(page->按钮_品种_保存);
  // The own code is put back first, so the second failure can come only from the text in 扦样加量.
  retype(page->编辑框_品种编号, "01");
  page->编辑框_扦样加量->setText("x");  // hidden, but part of the update
  dialogs.expect_message("修改记录失败");
  click(page->按钮_品种_保存);
  EXPECT_EQ(query("SELECT * FROM 品种表 ORDER BY rowid"), varieties);
  EXPECT_EQ(query("SELECT * FROM 品种参数表 ORDER BY rowid"), parameters);
  EXPECT_EQ(query("SELECT * FROM 参数计算表 ORDER BY id"), formulas);
  EXPECT_EQ(grid_rows(list)[0], (std::vector<std::string>{"01", "玉米"}));
}

TEST_F(VarietyPageTest, DeleteAsksThenRemovesTheVarietyFromAllThreeTables) {
  seed();
  open();
  // The first round answers Cancel and must leave both rows in the list; the second answers OK.
  dialogs.expect_message("确定要删除编号为：01 的品种吗？")
      .title("确认删除")
      .buttons(ui::Buttons::OkCancel)
      .answer(ui::kCancel);
  click(page->按钮_品种_删除);
  EXPECT_EQ(list->rowCount(), 2);

  dialogs.expect_message("确定要删除编号为：01 的品种吗？").title("确认删除").answer(ui::kOk);
  // One click brings two messages in turn, the question and then the report, so both are expected
  // before it.
  dialogs.expect_message("成功删除").title("");
  click(page->按钮_品种_删除);
  EXPECT_EQ(grid_rows(list), (Rows{{"02", "大豆"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 品种表 WHERE 品种编号 = '01'"), (Rows{{"0"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 品种编号 = '01'"), (Rows{{"0"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表 WHERE 品种编号 = '01'"), (Rows{{"0"}}));
  // The seed has seven parameter rows and three formula rows; five and two belonged to 01, and the
  // rest of 02 must survive.
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表"), (Rows{{"2"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表"), (Rows{{"1"}}));

  // Nothing is selected now: the buttons that need a variety say so, and
  // the form that still shows the deleted variety saves nothing.
  EXPECT_EQ(list->selected_row(), -1);
  dialogs.expect_message("请选择一个品种").title("");
  click(page->按钮_品种_删除);
  // The refusal is the one of a modification: deleting does not turn the form into a new entry.
  dialogs.expect_message("修改记录失败");
  click(page->按钮_品种_保存);
  EXPECT_EQ(query("SELECT count(*) FROM 品种表"), (Rows{{"1"}}));
}

class VarietyDeleteFailureTest : public VarietyPageTest, public ::testing::WithParamInterface<const char*> {};

// Deleting touches three tables, so a refusal by one of them must also undo what was already
// removed from the others.
TEST_P(VarietyDeleteFailureTest, LeavesAllThreeTablesAndTheList) {
  seed();
  open();
  const Rows varieties = query("SELECT * FROM 品种表 ORDER BY rowid");
  const Rows parameters = query("SELECT * FROM 品种参数表 ORDER BY rowid");
  const Rows formulas = query("SELECT * FROM 参数计算表 ORDER BY id");
  refuse("DELETE", GetParam());
  dialogs.expect_message("确定要删除编号为：01 的品种吗？").answer(ui::kOk);
  dialogs.expect_message("删除失败").title("");
  click(page->按钮_品种_删除);
  EXPECT_EQ(query("SELECT * FROM 品种表 ORDER BY rowid"), varieties);
  EXPECT_EQ(query("SELECT * FROM 品种参数表 ORDER BY rowid"), parameters);
  EXPECT_EQ(query("SELECT * FROM 参数计算表 ORDER BY id"), formulas);
  EXPECT_EQ(list->rowCount(), 2);
}

// Each table refuses once, so the failure falls on the first, the middle and the last delete
// whatever their order is.
INSTANTIATE_TEST_SUITE_P(EachTable, VarietyDeleteFailureTest, ::testing::Values("品种表", "品种参数表", "参数计算表"));

TEST_F(VarietyPageTest, WithoutVarietiesThePageIsEmptyAndTheWindowsNeedAVariety) {
  open();
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_EQ(page->variety_edit_mode(), formulas::VarietyPage::kNone);
  EXPECT_EQ(text_of(page->编辑框_品种编号), "");
  click(page->按钮_品种_保存);  // nothing to save, nothing said
  dialogs.expect_message("请选择一个品种");
  click(page->按钮_品种_选择参数);
  dialogs.expect_message("请选择一个品种");
  click(page->按钮_品种_计算公式);
  dialogs.expect_message("请选择一个品种");
  click(page->按钮_品种_删除);
  EXPECT_EQ(page->parameters_window(), nullptr);
  EXPECT_EQ(query("SELECT count(*) FROM 品种表"), (Rows{{"0"}}));

  // The first variety of a station.
  fill_new_variety("玉米");
  EXPECT_EQ(text_of(page->编辑框_品种编号), "01");
  dialogs.expect_message("品种数据已保存");
  click(page->按钮_品种_保存);
  // The template was not chosen in the test; a.Grf is the first entry, which Add preselects.
  EXPECT_EQ(query("SELECT 品种编号, 品名, 票据模板 FROM 品种表"), (Rows{{"01", "玉米", "a.Grf"}}));
}

TEST_F(VarietyPageTest, TheFormulaEditorOpensModallyForTheSelectedVariety) {
  seed();
  open();
  click_row(list, 0);
  std::string shown;
  // The callback runs while the editor is open and closes it through 按钮10. The text is copied into
  // shown so that it can be compared after the click has returned.
  dialogs.expect_window<formulas::FormulaEditorWindow>([&](formulas::FormulaEditorWindow& editor) {
    shown = editor.标签1->text().toStdString() + "/" + editor.variety_code();
    EXPECT_TRUE(editor.isModal());
    click(editor.按钮10);
  });
  click(page->按钮_品种_计算公式);
  EXPECT_EQ(shown, "品种:玉米/01");
  EXPECT_TRUE(list->hasFocus()) << "the list gets the focus back";
}

}  // namespace
}  // namespace price_test
