// The variety page of the settings window in both builds: the yard rate box,
// the insert, update and read of 品种表, on the build's own data file and on
// an upgraded one, and a stored template that is no longer in 票据.
#include <QLabel>

#include "formulas/windows/registration.h"
#include "formulas/windows/variety_page.h"
#include "older_build/tests/builds_fixture.h"
#include "shell/windows/system_settings_window.h"

namespace older_test {
namespace {

class VarietyPageTest : public BuildsTest {
 protected:
  void SetUp() override {
    BuildsTest::SetUp();
    if (HasFatalFailure()) return;
    write_file("票据/收购票据.grf", "{}");
    write_file("票据/玉米.grf", "{}");
  }

  void open() {
    window = std::make_unique<shell::SystemSettingsWindow>(station, formulas::price_settings_pages());
    show(*window);
    window->高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kVarietiesPage);
    settle();
    page = dynamic_cast<formulas::VarietyPage*>(window->page(shell::SystemSettingsWindow::kVarietiesPage));
    ASSERT_NE(page, nullptr);
  }

  void retype(ui::EditBox* box, const std::string& text) {
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    type_text(box, text);
  }

  void click_row(int row) {
    ui::Grid* grid = page->超级列表框_品种;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
    settle();
  }

  // The captions of the page's labels.
  std::vector<std::string> label_texts() {
    std::vector<std::string> texts;
    QWidget* tab = window->高级选择夹->widget(shell::SystemSettingsWindow::kVarietiesPage);
    for (QLabel* label : tab->findChildren<QLabel*>())
      texts.push_back(label->text().toStdString());
    return texts;
  }

  static bool has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  std::unique_ptr<shell::SystemSettingsWindow> window;
  formulas::VarietyPage* page = nullptr;
};

TEST_P(VarietyPageTest, TheYardRateBoxAndItsLabelsOnlyInTheNewerBuild) {
  add_variety("01", "玉米", 2, "2.4;2.3", "玉米.grf", 0);
  open();
  const bool box = window->findChild<ui::EditBox*>("编辑框_场地扣量比") != nullptr;
  EXPECT_EQ(box, !older());
  EXPECT_EQ(page->编辑框_场地扣量比 != nullptr, !older());
  const std::vector<std::string> labels = label_texts();
  EXPECT_EQ(has(labels, "场地扣量比:"), !older());
  EXPECT_EQ(has(labels, "/1000"), !older());
  // Every other control is there in both.
  EXPECT_TRUE(has(labels, "票据:"));
  EXPECT_EQ(page->编辑框_品名->text_utf8(), "玉米");
  EXPECT_EQ(page->组合框_票据->text_utf8(), "玉米.grf");
}

TEST_P(VarietyPageTest, AddAndEditOnTheBuildsOwnFile) {
  open();
  click(page->按钮_品种_添加);
  EXPECT_EQ(page->编辑框_品种编号->text_utf8(), "01");
  type_text(page->编辑框_品名, "玉米");
  select_item(page->组合框_定价方案, "公式定价");
  select_item(page->组合框_票据, "玉米.grf");
  click(page->选择框_使用);
  type_text(page->grade_boxes[0], "2.4");
  if (!older()) retype(page->编辑框_场地扣量比, "2.5");
  dialogs.expect_message("品种数据已保存").title("");
  click(page->按钮_品种_保存);
  // Nine values in the older build: its file has no tenth column.
  Rows expected = {{"01", "玉米", "真", "2", "玉米.grf", "", "假", "0", "2.4;;;;;;;;;"}};
  if (!older()) expected[0].push_back("2.5");
  EXPECT_EQ(query("SELECT * FROM 品种表"), expected);

  click_row(0);
  retype(page->编辑框_品名, "白玉米");
  retype(page->grade_boxes[1], "2.3");
  if (!older()) retype(page->编辑框_场地扣量比, "4");
  dialogs.expect_message("品种数据已修改").title("");
  click(page->按钮_品种_保存);
  expected = {{"01", "白玉米", "真", "2", "玉米.grf", "", "假", "0", "2.4;2.3;;;;;;;;"}};
  if (!older()) expected[0].push_back("4");
  EXPECT_EQ(query("SELECT * FROM 品种表"), expected);
}

TEST_P(VarietyPageTest, OnAnUpgradedFileTheOlderBuildEditsButCannotAdd) {
  if (older()) upgrade();
  add_variety("01", "玉米", 1, "", "玉米.grf", 7);
  open();
  if (!older()) {
    EXPECT_EQ(page->编辑框_场地扣量比->text_utf8(), "7");
  }
  retype(page->编辑框_品名, "白玉米");
  dialogs.expect_message("品种数据已修改");
  click(page->按钮_品种_保存);
  // The older build's update leaves 场地扣量 as the file holds it.
  EXPECT_EQ(query("SELECT 品名, 场地扣量 FROM 品种表"), (Rows{{"白玉米", "7"}}));

  click(page->按钮_品种_添加);
  type_text(page->编辑框_品名, "大豆");
  // Nine values do not fit the file's ten columns.
  dialogs.expect_message(older() ? "添加记录失败" : "品种数据已保存");
  click(page->按钮_品种_保存);
  EXPECT_EQ(query("SELECT count(*) FROM 品种表"), (Rows{{older() ? "1" : "2"}}));
  EXPECT_EQ(page->超级列表框_品种->rowCount(), older() ? 1 : 2);
}

TEST_P(VarietyPageTest, AVarietyWhoseTemplateWasRemoved) {
  add_variety("01", "玉米", 1, "", "玉米.grf");
  add_variety("02", "大豆", 1, "", "旧票据.grf");
  open();
  ASSERT_EQ(page->组合框_票据->text_utf8(), "玉米.grf");
  // The older build loads it silently, the template shown before staying.
  if (!older()) dialogs.expect_message("票据模板：\"旧票据.grf\"不存在").title("");
  click_row(1);
  EXPECT_EQ(page->编辑框_品名->text_utf8(), "大豆");
  EXPECT_EQ(page->组合框_票据->currentIndex(), older() ? page->组合框_票据->find_item("玉米.grf") : -1);

  // Saving stores the template shown.
  dialogs.expect_message("品种数据已修改");
  click(page->按钮_品种_保存);
  EXPECT_EQ(query("SELECT 票据模板 FROM 品种表 WHERE 品种编号 = '02'"), (Rows{{older() ? "玉米.grf" : ""}}));
}

// A grade box holding a text that is no number is refused before anything is
// stored, on a new variety and on an existing one: a ";" would shift the
// later grades (grade 2 priced at what was typed after it), any other text
// price its grade at 0. Empty boxes and numbers are stored as typed.
TEST_P(VarietyPageTest, AGradeBoxHoldingNoNumberIsRefusedAndNothingStored) {
  add_variety("01", "玉米", 2, "2.4;2.3", "玉米.grf", 0);
  const Rows before = query("SELECT * FROM 品种表");
  struct Case {
    int grade;
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {{0, "2.4;9", "一等单价输入有误：只能是数字或留空"},
                                   {2, "二块", "三等单价输入有误：只能是数字或留空"},
                                   {9, "1,5", "十等单价输入有误：只能是数字或留空"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    open();
    retype(page->grade_boxes[static_cast<std::size_t>(c.grade)], c.text);
    dialogs.expect_message(c.message).title("");
    click(page->按钮_品种_保存);
    EXPECT_EQ(query("SELECT * FROM 品种表"), before) << "the existing variety";

    click(page->按钮_品种_添加);
    type_text(page->编辑框_品名, "大豆");
    select_item(page->组合框_定价方案, "公式定价");
    retype(page->grade_boxes[static_cast<std::size_t>(c.grade)], c.text);
    dialogs.expect_message(c.message).title("");
    click(page->按钮_品种_保存);
    EXPECT_EQ(query("SELECT * FROM 品种表"), before) << "a new variety";
  }

  open();
  retype(page->grade_boxes[0], "2.5");
  retype(page->grade_boxes[1], "");
  retype(page->grade_boxes[2], "-0.5");
  dialogs.expect_message("品种数据已修改");
  click(page->按钮_品种_保存);
  EXPECT_EQ(query("SELECT 等级单价 FROM 品种表"), (Rows{{"2.5;;-0.5;;;;;;;"}}));
}

STATION_FOR_BOTH_BUILDS(VarietyPageTest);

}  // namespace
}  // namespace older_test
