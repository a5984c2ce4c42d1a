// The page "参数名" of the settings window.
#include "formulas/tests/price_fixture.h"

namespace price_test {
namespace {

// Operates the parameter names page as a user would and checks the grid, the edit boxes and the
// data file after each action. SetUp fills the file before it opens the window, so the page starts
// from known rows. Tests then type and click, announce each message box before the click that
// raises it, and read the tables by SQL to see whether screen and file agree. Failures of the data
// file are produced by triggers that refuse a statement. The page and list pointers lead into the
// window held by the fixture and are valid only while it lives.
class ParameterNamesPageTest : public PriceWindowTest {
 protected:
  void SetUp() override {
    PriceWindowTest::SetUp();
    seed();
    window = settings_on(shell::SystemSettingsWindow::kParameterNamesPage);
    page = dynamic_cast<formulas::ParameterNamesPage*>(window->page(shell::SystemSettingsWindow::kParameterNamesPage));
    // The cast gives null if the page is of another class. Stopping here spares the tests a null
    // pointer.
    ASSERT_NE(page, nullptr);
    list = find<ui::Grid>(window.get(), "超级列表框_参数名");
  }

  // Compares the number as text and returns -1 when it is absent. click_row reports such a row as
  // a test failure, so a missing parameter does not go unnoticed.
  int row_of(const std::string& code) {
    for (int r = 0; r < list->rowCount(); ++r) {
      if (list->cell(r, 0) == code) return r;
    }
    return -1;
  }

  // Must be called before the click on delete, because the box is answered while that click is
  // still being handled.
  void expect_delete_question(int answer) {
    dialogs.expect_message("此操作将删除其它表中所有与此参数相关的记录!")
        .title("提示")
        .buttons(ui::Buttons::OkCancel)
        .answer(answer);
  }

  std::unique_ptr<shell::SystemSettingsWindow> window;
  formulas::ParameterNamesPage* page = nullptr;
  ui::Grid* list = nullptr;
};

TEST_F(ParameterNamesPageTest, ListsTheParametersThatAreNotBasicWithTheirKind) {
  // 净重 is seeded as basic and is therefore missing from these rows. They are not in text order
  // either, which would put "2" after "14".
  EXPECT_EQ(grid_rows(list), (Rows{{"1", "等级", "输入"},
                                   {"2", "水分", "输入"},
                                   {"11", "水分扣量", "计算"},
                                   {"12", "杂质扣价", "计算"},
                                   {"13", "卸车费", "计算"},
                                   {"14", "杂质", "输入"}}));
  std::vector<std::string> captions;
  for (int c = 0; c < list->columnCount(); ++c) captions.push_back(list->horizontalHeaderItem(c)->text().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"编号", "参数名", "类型"}));
  EXPECT_EQ(list->columnWidth(0), 50);
  EXPECT_EQ(list->columnWidth(1), 120);
  EXPECT_EQ(list->columnWidth(2), 50);
}

TEST_F(ParameterNamesPageTest, PickingARowFillsTheEditFrame) {
  click_row(list, row_of("11"));
  EXPECT_EQ(text_of(page->编辑框_编号1), "11");
  EXPECT_EQ(text_of(page->编辑框_参数名1), "水分扣量");
  EXPECT_TRUE(page->单选框_计算->isChecked());
  EXPECT_FALSE(page->单选框_输入->isChecked());
  EXPECT_TRUE(list->hasFocus());

  // The second pick goes from a computed to an entered parameter, so both buttons must change and
  // not merely keep their first state.
  click_row(list, row_of("2"));
  EXPECT_EQ(text_of(page->编辑框_参数名1), "水分");
  EXPECT_TRUE(page->单选框_输入->isChecked());
  EXPECT_FALSE(page->单选框_计算->isChecked());
}

TEST_F(ParameterNamesPageTest, AddAsksForNumberAndNameFirst) {
  dialogs.expect_message("请输入编号").title("").buttons(ui::Buttons::Ok);
  click(page->按钮_参数_增加);
  type_text(page->编辑框_编号, "20");
  dialogs.expect_message("请输入参数名").title("");
  click(page->按钮_参数_增加);
  // Seven rows in the table against six in the list: the basic parameter is stored but not shown.
  EXPECT_EQ(query("SELECT count(*) FROM 参数名表"), (Rows{{"7"}}));
  EXPECT_EQ(list->rowCount(), 6);
}

TEST_F(ParameterNamesPageTest, AddedParametersAreListedStoredAndListedAgainAfterAReload) {
  type_text(page->编辑框_编号, "20");
  type_text(page->编辑框_参数名, "容重");
  click(page->按钮_参数_增加);
  // The boxes still hold the first parameter, so their text is replaced rather than added to. The
  // first add also left the kind buttons alone, and the row stored for 20 shows that 输入 is the
  // preset.
  retype(page->编辑框_编号, "21");
  retype(page->编辑框_参数名, "装车费");
  click(page->单选框_计算1);
  click(page->按钮_参数_增加);

  EXPECT_EQ(query("SELECT 参数编号, 参数名, 输入, 基本 FROM 参数名表 WHERE 参数编号 IN ('20', '21') ORDER BY 参数编号"),
            (Rows{{"20", "容重", "真", "假"}, {"21", "装车费", "假", "假"}}));
  ASSERT_EQ(list->rowCount(), 8);
  EXPECT_EQ(grid_rows(list)[6], (std::vector<std::string>{"20", "容重", "输入"}));
  EXPECT_EQ(grid_rows(list)[7], (std::vector<std::string>{"21", "装车费", "计算"}));
  EXPECT_EQ(text_of(page->编辑框_编号), "21") << "the add boxes keep their content";
  EXPECT_EQ(text_of(page->编辑框_参数名), "装车费");

  // Leaving the page and coming back makes it load again. Eight rows afterwards show that loading
  // replaces the list and does not append to it.
  window->高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kVehicleTypesPage);
  window->高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kParameterNamesPage);
  settle();
  EXPECT_EQ(list->rowCount(), 8);
  EXPECT_NE(row_of("21"), -1);
}

TEST_F(ParameterNamesPageTest, ADuplicateNumberIsRefused) {
  type_text(page->编辑框_编号, "11");
  // The name is a new one, so only the number can be the cause of the refusal.
  type_text(page->编辑框_参数名, "容重");
  dialogs.expect_message("增加参数失败,请检查编号是否有重复.").title("");
  click(page->按钮_参数_增加);
  EXPECT_EQ(query("SELECT 参数名 FROM 参数名表 WHERE 参数编号 = '11'"), (Rows{{"水分扣量"}}));
  EXPECT_EQ(list->rowCount(), 6);
}

TEST_F(ParameterNamesPageTest, ModifySavesNameAndKindOfTheNumberInTheEditFrame) {
  click_row(list, row_of("13"));
  retype(page->编辑框_参数名1, "装卸费");
  click(page->单选框_输入);
  click(page->按钮_参数_修改);
  EXPECT_EQ(query("SELECT 参数名, 输入 FROM 参数名表 WHERE 参数编号 = '13'"), (Rows{{"装卸费", "真"}}));
  EXPECT_EQ(grid_rows(list)[static_cast<std::size_t>(row_of("13"))], (std::vector<std::string>{"13", "装卸费", "输入"}));

  // A number typed by hand changes that parameter; the list shows the
  // change on the selected row until it is reloaded.
  retype(page->编辑框_编号1, "14");
  retype(page->编辑框_参数名1, "杂质含量");
  click(page->按钮_参数_修改);
  EXPECT_EQ(query("SELECT 参数名 FROM 参数名表 WHERE 参数编号 IN ('13', '14') ORDER BY 参数编号"),
            (Rows{{"装卸费"}, {"杂质含量"}}));
  // The file now has 装卸费 for 13, while the row still selected shows the text saved under 14. The
  // row can be found by "13" because its number cell is not rewritten.
  EXPECT_EQ(list->cell(row_of("13"), 1), "杂质含量");
}

TEST_F(ParameterNamesPageTest, AFailedModifyIsReported) {
  // The trigger aborts each row update in the table, so the page sees a failed save although its
  // input is valid.
  refuse("UPDATE", "参数名表");
  click_row(list, row_of("13"));
  retype(page->编辑框_参数名1, "装卸费");
  dialogs.expect_message("修改参数名失败").title("");
  click(page->按钮_参数_修改);
  // The grid may take the new name only after the file has accepted it.
  EXPECT_EQ(list->cell(row_of("13"), 1), "卸车费");
  EXPECT_EQ(query("SELECT 参数名 FROM 参数名表 WHERE 参数编号 = '13'"), (Rows{{"卸车费"}}));
}

TEST_F(ParameterNamesPageTest, DeleteRemovesTheParameterFromAllThreeTablesForEveryVariety) {
  click_row(list, row_of("11"));
  expect_delete_question(ui::kOk);
  click(page->按钮_参数_删除);
  EXPECT_EQ(row_of("11"), -1);
  // The seed has seven assignments and three formulas. Parameter 11 accounts for two of each,
  // which leaves the five assignments and one formula checked below.
  EXPECT_EQ(list->rowCount(), 5);
  EXPECT_EQ(query("SELECT count(*) FROM 参数名表 WHERE 参数编号 = '11'"), (Rows{{"0"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 参数编号 = '11'"), (Rows{{"0"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表 WHERE 参数编号 = '11'"), (Rows{{"0"}}));
  // The rest stays: other parameters' rows and formulas.
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表"), (Rows{{"5"}}));
  EXPECT_EQ(query("SELECT 公式 FROM 参数计算表"), (Rows{{"[杂质]*0.01"}}));
}

TEST_F(ParameterNamesPageTest, CancelDeletesNothing) {
  click_row(list, row_of("11"));
  expect_delete_question(ui::kCancel);
  click(page->按钮_参数_删除);
  EXPECT_EQ(list->rowCount(), 6);
  EXPECT_EQ(query("SELECT count(*) FROM 参数计算表 WHERE 参数编号 = '11'"), (Rows{{"2"}}));
}

TEST_F(ParameterNamesPageTest, NumbersTenAndBelowAreNeverDeleted) {
  // Added after the page was opened, so the cases type the number by hand instead of picking a
  // row. It brings the name table from seven rows to eight.
  ASSERT_TRUE(t::insert_parameter_name(station.database, "10", "容重", true));
  struct Case {
    const char* number;
  };
  // An empty box and a text that is no number are treated like a low number and refused.
  for (const Case& c : std::vector<Case>{{"10"}, {"2"}, {""}, {"abc"}}) {
    SCOPED_TRACE(c.number);
    retype(page->编辑框_编号1, c.number);
    // The question comes first, and the refusal follows only after it is answered with OK, so both
    // boxes are expected in this order.
    expect_delete_question(ui::kOk);
    dialogs.expect_message("编号10以内的参数不能删除").title("");
    click(page->按钮_参数_删除);
  }
  EXPECT_EQ(query("SELECT count(*) FROM 参数名表"), (Rows{{"8"}}));
  EXPECT_EQ(query("SELECT count(*) FROM 品种参数表 WHERE 参数编号 = '2'"), (Rows{{"2"}}));
}

// The fixture is an ordinary one, so the parameter interface is added beside it to run the same
// test for several tables.
class ParameterNamesDeleteFailure : public ParameterNamesPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ParameterNamesDeleteFailure, RollsBackSilentlyAndKeepsTheRow) {
  const Rows names = query("SELECT * FROM 参数名表 ORDER BY rowid");
  const Rows parameters = query("SELECT * FROM 品种参数表 ORDER BY rowid");
  const Rows formulas = query("SELECT * FROM 参数计算表 ORDER BY id");
  // Set after the three snapshots. Parameter 11 has rows in each table, so the row trigger is sure
  // to fire, whichever table is refused.
  refuse("DELETE", GetParam());
  click_row(list, row_of("11"));
  expect_delete_question(ui::kOk);
  click(page->按钮_参数_删除);  // no message follows
  // The one recorded message is the question itself. A failed delete shows only in the row that
  // stays.
  EXPECT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(row_of("11"), -1);
  EXPECT_EQ(query("SELECT * FROM 参数名表 ORDER BY rowid"), names);
  EXPECT_EQ(query("SELECT * FROM 品种参数表 ORDER BY rowid"), parameters);
  EXPECT_EQ(query("SELECT * FROM 参数计算表 ORDER BY id"), formulas);
}

// Refusing each table in turn breaks the delete at each of its steps, so the result does not
// depend on the order in which the tables are handled.
INSTANTIATE_TEST_SUITE_P(EachTable, ParameterNamesDeleteFailure,
                         ::testing::Values("品种参数表", "参数计算表", "参数名表"));

}  // namespace
}  // namespace price_test
