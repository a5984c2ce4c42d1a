// The control table: every row makes one control of its slot's kind, with
// its object name, caption and place, in table order.
#include "platform/ui/layout.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <optional>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

namespace {

// A row refers to a typed pointer, and place_controls() stores the new control in it. The last row
// has no pointer, so its label can only be reached through the window's children.
TEST(ControlTable, MakesEachRowsKindNameCaptionAndPlace) {
  QWidget window;
  ui::Label* label = nullptr;
  ui::EditBox* edit = nullptr;
  ui::Button* button = nullptr;
  ui::CheckBox* check = nullptr;
  ui::GroupBox* group = nullptr;
  ui::ComboBox* combo = nullptr;
  ui::place_controls(&window, {
                                  {label, "标签_毛重", "毛重", 20, 150, 60, 24},
                                  {edit, "编辑框_毛重", "0", 80, 150, 104, 24},
                                  {button, "按钮_保存", "保存", 400, 420, 80, 30},
                                  {check, "选择框_使用", "启用", 10, 10, 90, 22},
                                  {group, "分组框_单价", "单价", 200, 146, 456, 176},
                                  {combo, "组合框_品种", "ignored", 5, 6, 7, 8},
                                  ui::ControlRow::caption("编号:", 1, 2, 3),
                              });
  // Stops here if a slot was left null, since the lines below dereference the pointers.
  ASSERT_TRUE(label && edit && button && check && group && combo);
  EXPECT_EQ(label->objectName(), "标签_毛重");
  EXPECT_EQ(label->text(), "毛重");
  EXPECT_EQ(label->geometry(), QRect(20, 150, 60, 24));
  EXPECT_EQ(edit->text(), "0");
  EXPECT_EQ(edit->parentWidget(), &window);
  EXPECT_EQ(button->text(), "保存");
  EXPECT_EQ(check->text(), "启用");
  EXPECT_EQ(group->title(), "单价");
  // A combo box drops its caption: it becomes neither an item nor an error.
  EXPECT_EQ(combo->count(), 0);
  EXPECT_EQ(combo->geometry(), QRect(5, 6, 7, 8));

  // In table order, the unnamed caption last with the default height.
  const QList<QWidget*> children = window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // Six slots and one caption make seven. Only direct children are listed, so widgets that a
  // control creates inside itself do not upset the count. Qt keeps children in the order they were
  // added, which makes the list show the table order.
  ASSERT_EQ(children.size(), 7);
  EXPECT_EQ(children[0], label);
  EXPECT_EQ(children[5], combo);
  auto* caption = qobject_cast<QLabel*>(children[6]);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), "编号:");
  EXPECT_TRUE(caption->objectName().isEmpty());
  // The caption row gives only x, y and width (1, 2, 3); the height of 24 is filled in.
  EXPECT_EQ(caption->geometry(), QRect(1, 2, 3, 24));
}

TEST(ControlTable, ASeveralLineBoxTakesItsCaptionAsItsFirstText) {
  QWidget window;
  ui::MultiLineEditBox* log = nullptr;
  ui::place_controls(&window, {{log, "编辑框2", "第一行", 8, 48, 264, 160}});
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->objectName(), "编辑框2");
  EXPECT_EQ(log->text_utf8(), "第一行");
  EXPECT_EQ(log->geometry(), QRect(8, 48, 264, 160));
}

TEST(ControlTable, ChildrenOfAContainerGoIntoIt) {
  QWidget window;
  ui::GroupBox* group = nullptr;
  ui::EditBox* inside = nullptr;
  // Two calls are needed: the group must exist before it can be passed as the parent of the second
  // table.
  ui::place_controls(&window, {{group, "分组框", "", 0, 0, 100, 100}});
  ui::place_controls(group, {{inside, "编辑框", "", 4, 5, 6, 7}});
  EXPECT_EQ(inside->parentWidget(), group);
  // findChild() searches all levels by default, so the window still finds the box by name inside
  // the group.
  EXPECT_EQ(window.findChild<ui::EditBox*>("编辑框"), inside);
}

// Answers every colour dialog with one colour and counts the dialogs.
class OneColourDialogs : public ui::Dialogs {
 public:
  // Lets the test tell a dialog that never opened from one whose answer was lost.
  int colour_dialogs = 0;

 protected:
  // The other dialogs give fixed, empty answers, because the picker test needs only the colour
  // dialog. They are overridden so that no real dialog can open and block the test.
  int do_message_box(const std::string&, const std::string&, ui::Buttons, ui::Icon, QWidget*) override { return 0; }
  std::string do_input_box(const std::string&, const std::string&, const std::string&, bool, QWidget*) override {
    return {};
  }
  std::string do_open_file(const FileRequest&, QWidget*) override { return {}; }
  std::string do_save_file(const FileRequest&, QWidget*) override { return {}; }
  std::optional<QColor> do_choose_colour(const QColor&, QWidget*) override {
    ++colour_dialogs;
    // As a Windows colour value this is 128 * 256 = 32768, with green in the second byte.
    return QColor(0, 128, 0);
  }
  int do_run_modal(QDialog&) override { return 0; }
};

// Clicks the picker twice, before and after it gets its dialogs, and compares the dialog count and
// the reported colours each time.
TEST(ControlTable, ColourPickerFromATableChoosesThroughTheSeamItWasGiven) {
  QWidget window;
  ui::ColourPicker* picker = nullptr;
  ui::place_controls(&window, {{picker, "颜色选择器", "", 10, 20, 60, 24}});
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->geometry(), QRect(10, 20, 60, 24));
  std::vector<long long> chosen;
  QObject::connect(picker, &ui::ColourPicker::colour_chosen, [&](long long c) { chosen.push_back(c); });
  window.show();

  OneColourDialogs dialogs;
  QTest::mouseClick(picker, Qt::LeftButton);  // no seam yet: nothing to choose with
  EXPECT_EQ(dialogs.colour_dialogs, 0);
  EXPECT_TRUE(chosen.empty());

  // The count below rises on this very object, so the picker works on it by reference. It must
  // live until the last click on the picker.
  picker->set_dialogs(dialogs);
  QTest::mouseClick(picker, Qt::LeftButton);
  EXPECT_EQ(dialogs.colour_dialogs, 1);
  // One entry means that the first click reported nothing and the second reported once.
  EXPECT_EQ(chosen, std::vector<long long>{32768});
  EXPECT_EQ(picker->colour(), 32768);
}

}  // namespace
