// Every control of the price settings windows carries its name, kind and
// caption, so code, tests and the stations' habits find it by that name.
#include <QAbstractButton>
#include <QGroupBox>

#include "formulas/windows/formula_editor_window.h"
#include "formulas/windows/parameter_attributes_window.h"
#include "formulas/windows/variety_parameters_window.h"
#include "formulas/tests/price_fixture.h"

namespace price_test {
namespace {

// One expected control. The strings are borrowed, not copied, so whatever they point into must
// outlive the call of expect_controls that reads them.
struct Named {
  const char* kind;     // class name
  const char* name;     // object name
  const char* caption;  // nullptr: not checked
};

// Tries the Qt base classes in turn, so push buttons, check boxes and option boxes all go through
// QAbstractButton. Any other kind gives an empty string, so an expected caption on an edit box
// would be compared with "" instead of its content.
std::string caption_of(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title().toStdString();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().toStdString();
  return {};
}

class ControlNamesTest : public PriceWindowTest {
 protected:
  void expect_controls(QWidget* window, const std::vector<Named>& controls) {
    for (const Named& c : controls) {
      SCOPED_TRACE(c.name);
      // The search is recursive, so controls inside frames, tabs and panels are found as well.
      // Taking the whole list instead of the first hit lets a doubled name fail.
      const QList<QWidget*> found = window->findChildren<QWidget*>(QString::fromUtf8(c.name));
      // Must stay an ASSERT, because front() below needs a non-empty list. It leaves only this
      // helper: the controls after the failing one go unchecked, while the calling test carries
      // on.
      ASSERT_EQ(found.size(), 1) << "exactly one control of that name";
      // The name is compared exactly, namespace included, so a control whose own meta-object names
      // a derived class fails even though it would behave the same.
      EXPECT_STREQ(found.front()->metaObject()->className(), c.kind);
      if (c.caption) {
        EXPECT_EQ(caption_of(found.front()), c.caption);
      }
    }
  }
};

// Both option captions occur twice on this page, so only the object name tells the pairs apart.
// The suffix 1 does not mark one set: ahead of 按钮_参数_增加 it is on the option boxes, ahead of
// 按钮_参数_修改 on the edit boxes.
TEST_F(ControlNamesTest, ParameterNamesPage) {
  auto window = settings_on(shell::SystemSettingsWindow::kParameterNamesPage);
  expect_controls(window.get(), {{"ui::Grid", "超级列表框_参数名", nullptr},
                                 {"ui::ShapeBox", "外形框3", nullptr},
                                 {"ui::EditBox", "编辑框_编号", nullptr},
                                 {"ui::EditBox", "编辑框_参数名", nullptr},
                                 {"ui::OptionBox", "单选框_输入1", "输入型"},
                                 {"ui::OptionBox", "单选框_计算1", "计算型"},
                                 {"ui::Button", "按钮_参数_增加", "增加"},
                                 {"ui::ShapeBox", "外形框5", nullptr},
                                 {"ui::EditBox", "编辑框_编号1", nullptr},
                                 {"ui::EditBox", "编辑框_参数名1", nullptr},
                                 {"ui::OptionBox", "单选框_输入", "输入型"},
                                 {"ui::OptionBox", "单选框_计算", "计算型"},
                                 {"ui::Button", "按钮_参数_修改", "修改"},
                                 {"ui::Button", "按钮_参数_删除", "删除"}});
}

TEST_F(ControlNamesTest, VarietyPage) {
  auto window = settings_on(shell::SystemSettingsWindow::kVarietiesPage);
  std::vector<Named> controls = {{"ui::Grid", "超级列表框_品种", nullptr},
                                 {"ui::EditBox", "编辑框_品种编号", nullptr},
                                 {"ui::EditBox", "编辑框_品名", nullptr},
                                 {"ui::ComboBox", "组合框_定价方案", nullptr},
                                 {"ui::ComboBox", "组合框_票据", nullptr},
                                 {"ui::ComboBox", "组合框_打印机", nullptr},
                                 {"ui::CheckBox", "选择框_使用", "启用此品种:"},
                                 {"ui::EditBox", "编辑框_扦样加量", nullptr},
                                 {"ui::EditBox", "编辑框_场地扣量比", nullptr},
                                 {"ui::GroupBox", "分组框_单价", "标准单价（其它参数为标准值时） 单位：元/公斤"},
                                 {"ui::Button", "按钮_品种_选择参数", "选择参数"},
                                 {"ui::Button", "按钮_品种_计算公式", "编辑计算公式"},
                                 {"ui::Button", "按钮_品种_添加", "添加"},
                                 {"ui::Button", "按钮_品种_删除", "删除"},
                                 {"ui::Button", "按钮_品种_保存", "保存"}};
  // Named keeps bare pointers, so the ten built names 编辑框_单价1 to 编辑框_单价10 need an owner that
  // outlives the list. The vector is filled once and is const afterwards, so its strings never
  // move.
  static const std::vector<std::string> grade_names = [] {
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i) names.push_back("编辑框_单价" + std::to_string(i));
    return names;
  }();
  // The loop variable has to be a reference. With a copy, c_str() would point into a string that
  // is gone after each round.
  for (const std::string& name : grade_names) controls.push_back({"ui::EditBox", name.c_str(), nullptr});
  expect_controls(window.get(), controls);
  // The grade boxes start at "0.000" until a variety is loaded, and the
  // hidden sample addition at "0".
  shell::SystemSettingsWindow fresh(station, formulas::price_settings_pages());
  // Read from the window built just above and not from the one checked before, since the test
  // opens no page on it. One of the ten grade boxes stands for the rest.
  EXPECT_EQ(text_of(fresh.findChild<QWidget*>("编辑框_单价7")), "0.000");
  EXPECT_EQ(text_of(fresh.findChild<QWidget*>("编辑框_扦样加量")), "0");
}

TEST_F(ControlNamesTest, VarietyParameterWindows) {
  // The test data goes in before either window is built, so both open on a filled data file.
  seed();
  formulas::VarietyParametersWindow window(station);
  expect_controls(&window, {{"ui::ComboBox", "组合框1", nullptr},
                            {"ui::ListBox", "列表框_参数名", nullptr},
                            {"ui::Grid", "超级列表框_参数", nullptr},
                            {"ui::Button", "按钮_添加", ">>> 添加"},
                            {"ui::Button", "按钮2", "<<< 删除"},
                            {"ui::Button", "按钮3", "编辑"}});
  // This window is given the first one and, being declared later, is destroyed before it. Object
  // names are unique only within a window: 按钮2 is the delete button there and the cancel button
  // here, which is why each window is searched on its own.
  formulas::ParameterAttributesWindow attributes(station, window);
  expect_controls(&attributes, {{"ui::Label", "标签1", nullptr},
                                {"ui::CheckBox", "选择框_验证", "是否验证输入有效性"},
                                {"ui::EditBox", "编辑框_最小值", nullptr},
                                {"ui::EditBox", "编辑框_最大值", nullptr},
                                {"ui::EditBox", "编辑框_长度", nullptr},
                                {"ui::EditBox", "编辑框_默认值", nullptr},
                                {"ui::Button", "按钮1", "确定"},
                                {"ui::Button", "按钮2", "取消"}});
}

TEST_F(ControlNamesTest, FormulaEditor) {
  seed();
  // The third argument is the name to display; it comes back in 标签1 behind the prefix "品种:".
  formulas::FormulaEditorWindow window(station, "01", "玉米");
  expect_controls(&window, {{"ui::Label", "标签1", "品种:玉米"},
                            {"ui::TabBox", "选择夹1", nullptr},
                            {"ui::Grid", "超级列表框_扣量", nullptr},
                            {"ui::Grid", "超级列表框_扣价", nullptr},
                            {"ui::Grid", "超级列表框_扣款", nullptr},
                            {"ui::Grid", "超级列表框_金额", nullptr},
                            {"ui::ComboBox", "组合框1", nullptr},
                            {"ui::EditBox", "编辑框2", nullptr},
                            {"ui::ComboBox", "组合框2", nullptr},
                            {"ui::EditBox", "编辑框3", nullptr},
                            {"ui::EditBox", "编辑框4", nullptr},
                            {"ui::EditBox", "编辑框1", nullptr},
                            {"ui::EditBox", "编辑框5", nullptr},
                            {"ui::ShapeBox", "外形框1", nullptr},
                            {"ui::ComboBox", "组合框3", nullptr},
                            {"ui::EditBox", "编辑框8", nullptr},
                            {"ui::EditBox", "编辑框9", nullptr},
                            {"ui::Label", "标签12", "扣量"},
                            {"ui::EditBox", "编辑框10", nullptr},
                            {"ui::Button", "按钮4", nullptr},
                            {"ui::Button", "按钮_生成公式", "生成公式"},
                            {"QWidget", "画板1", nullptr},
                            {"ui::OptionBox", "单选框1", "结算金额 = 结算单价*净重"},
                            {"ui::OptionBox", "单选框2", "结算金额 = 结算单价*扣后净重"},
                            {"ui::OptionBox", "单选框3", "结算金额 ="},
                            {"ui::EditBox", "编辑框6", nullptr},
                            {"ui::EditBox", "编辑框7", nullptr},
                            {"ui::Button", "按钮17", "确定"},
                            {"ui::Label", "标签9", nullptr},
                            {"ui::Button", "按钮1", "添加"},
                            {"ui::Button", "按钮3", "修改"},
                            {"ui::Button", "按钮2", "删除"},
                            {"ui::Button", "按钮10", "关闭窗口"}});
  // Holds only before the amount page is opened. Showing that page for a variety without an amount
  // row empties this box, as TheAmountFormulaIsInsertedOnceThenUpdated expects.
  EXPECT_EQ(text_of(window.findChild<QWidget*>("编辑框6")), "[结算单价]*[净重]-[扣款]") << "the free formula at first";
}

}  // namespace
}  // namespace price_test
