/*
 * Lists the operators and edits them through one group of boxes that serves both adding and
 * modifying. start_add and start_modify open the group and leave the mode in the tag of 按钮_确认, "t"
 * for add and "x" for modify; confirm reads it to choose between insert and update. The list is
 * changed only after the database call has succeeded, so the two stay in step without a reload.
 */
#include "shell/windows/operators_page.h"

#include "platform/ui/layout.h"
#include "shell/operators.h"
#include "shell/windows/station.h"

namespace shell {

OperatorsPage::OperatorsPage(Station& station, QWidget& page) : station_(station), page_(page) {
  ui::place_controls(&page, {
                                {列表框_检斤员, "列表框_检斤员", "", 24, 20, 220, 340},
                                {按钮_添加用户, "按钮_添加用户", "添加", 264, 20, 88, 30},
                                {按钮_删除用户, "按钮_删除用户", "删除", 264, 64, 88, 30},
                                {按钮_修改用户, "按钮_修改用户", "修改", 264, 108, 88, 30},
                                {分组框_检斤员, "分组框_检斤员", "", 376, 20, 268, 170},
                            });
  ui::place_controls(分组框_检斤员, {
                                        {标签_检斤员姓名, "标签_检斤员姓名", "检斤员姓名:", 14, 26, 80, 26},
                                        {编辑框_检斤员姓名, "编辑框_检斤员姓名", "", 100, 26, 150, 26},
                                        {标签_设置密码, "标签_设置密码", "设置密码:", 14, 66, 80, 26},
                                        {编辑框_检斤员密码, "编辑框_检斤员密码", "", 100, 66, 150, 26},
                                        {按钮_确认, "按钮_确认", "确认", 30, 116, 88, 30},
                                        {按钮_取消, "按钮_取消", "取消", 150, 116, 88, 30},
                                    });
  编辑框_检斤员姓名->set_max_bytes(kNameBytes);
  编辑框_检斤员密码->set_password_entry(true);
  编辑框_检斤员密码->setMaxLength(kPasswordCharacters);
  分组框_检斤员->hide();

  // The list box is the context object, so these connections end when it is destroyed. The lambdas
  // hold this, so the page object must live as long as its buttons can be clicked.
  QObject::connect(按钮_添加用户, &QPushButton::clicked, 列表框_检斤员, [this] { start_add(); });
  QObject::connect(按钮_修改用户, &QPushButton::clicked, 列表框_检斤员, [this] { start_modify(); });
  QObject::connect(按钮_删除用户, &QPushButton::clicked, 列表框_检斤员, [this] { delete_operator(); });
  QObject::connect(按钮_确认, &QPushButton::clicked, 列表框_检斤员, [this] { confirm(); });
  QObject::connect(按钮_取消, &QPushButton::clicked, 列表框_检斤员, [this] { cancel(); });
}

void OperatorsPage::load() {
  // Cleared first, so that a repeated load does not list the names twice.
  列表框_检斤员->clear();
  for (const std::string& name : operators::operator_names(station_.database)) 列表框_检斤员->add_item(name);
}

void OperatorsPage::message(const std::string& text) { station_.message(text, page_.window()); }

void OperatorsPage::set_list_buttons_enabled(bool enabled) {
  按钮_修改用户->setEnabled(enabled);
  按钮_添加用户->setEnabled(enabled);
  按钮_删除用户->setEnabled(enabled);
}

void OperatorsPage::start_add() {
  分组框_检斤员->show();
  编辑框_检斤员姓名->setFocus();
  按钮_确认->tag = "t";
  // With the three buttons off, no second edit or deletion can start while the group is open and
  // change the tags confirm relies on.
  set_list_buttons_enabled(false);
}

void OperatorsPage::start_modify() {
  const int selected = 列表框_检斤员->selected_index();
  if (selected < 0) return;
  // The old name is remembered here, not the row: the list stays usable during the edit, and
  // confirm must still update the operator chosen at the start.
  按钮_修改用户->tag = 列表框_检斤员->item_text(selected);
  // The name as the file holds it; a stored password is never shown.
  const bool known = operators::stored_password(station_.database, 按钮_修改用户->tag).has_value();
  编辑框_检斤员姓名->set_text(known ? 按钮_修改用户->tag : std::string());
  编辑框_检斤员密码->clear();
  分组框_检斤员->show();
  按钮_确认->tag = "x";
  set_list_buttons_enabled(false);
}

void OperatorsPage::confirm() {
  db::Connection& database = station_.database;
  const std::string name = 编辑框_检斤员姓名->text_utf8();
  const std::string password = 编辑框_检斤员密码->text_utf8();
  if (按钮_确认->tag == "t") {
    if (!operators::insert_operator(database, name, password)) {
      // On a failure the group stays open with the typed text, so the user can correct it and
      // confirm again.
      message("添加检斤员失败");
      return;
    }
    列表框_检斤员->add_item(name);
  } else if (按钮_确认->tag == "x") {
    const std::string old_name = 按钮_修改用户->tag;
    // An empty password box keeps the stored password.
    if (!operators::update_operator(database, old_name, name, password)) {
      message("更新检斤员失败");
      return;
    }
    // Found again by the old name, since the selection may have moved; a name no longer listed is
    // skipped.
    const int item = 列表框_检斤员->find_item(old_name);
    if (item >= 0) 列表框_检斤员->set_item_text(item, name);
  } else {
    return;
  }
  close_edit_group();
}

void OperatorsPage::cancel() { close_edit_group(); }

// Both boxes are emptied because start_add does not clear them: text left here would show up in
// the next new operator.
void OperatorsPage::close_edit_group() {
  编辑框_检斤员姓名->clear();
  编辑框_检斤员密码->clear();
  分组框_检斤员->hide();
  set_list_buttons_enabled(true);
}

void OperatorsPage::delete_operator() {
  const int selected = 列表框_检斤员->selected_index();
  if (selected < 0) return;
  const std::string name = 列表框_检斤员->item_text(selected);
  db::Connection& database = station_.database;

  // Without any operator nobody could log in to this data file again.
  const std::optional<long long> remaining = operators::count_other_operators(database, name);
  if (!remaining) {
    message("删除检斤员失败");
    return;
  }
  if (*remaining == 0) {
    message("不能删除最后一个检斤员");
    return;
  }
  if (!operators::delete_operator(database, name)) {
    message("删除检斤员失败");
    return;
  }
  message("删除成功");
  // takeItem only removes the row from the list and hands over its ownership, so it is deleted
  // here.
  delete 列表框_检斤员->takeItem(selected);
}

}  // namespace shell
