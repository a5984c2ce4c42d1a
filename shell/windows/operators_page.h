// Page "检斤员" of the settings window: the operators and their passwords.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "shell/windows/system_settings_window.h"

namespace shell {

// Works on widgets placed in a page it is given, and reaches the database through the station.
// Both are held by reference and must outlive this object.
class OperatorsPage : public SettingsPage {
 public:
  // Counted in bytes, so a name in Chinese characters fits fewer than eight of them.
  static constexpr int kNameBytes = 8;
  // Counted in characters, unlike the name's limit.
  static constexpr int kPasswordCharacters = 10;

  OperatorsPage(Station& station, QWidget& page);
  void load() override;
  void start_add();
  void start_modify();
  void confirm();
  void cancel();
  void delete_operator();

  ui::ListBox* 列表框_检斤员;
  ui::Button* 按钮_添加用户;
  ui::Button* 按钮_删除用户;
  ui::Button* 按钮_修改用户;
  ui::GroupBox* 分组框_检斤员;
  ui::Label* 标签_检斤员姓名;
  ui::EditBox* 编辑框_检斤员姓名;
  ui::Label* 标签_设置密码;
  ui::EditBox* 编辑框_检斤员密码;
  ui::Button* 按钮_确认;
  ui::Button* 按钮_取消;

 private:
  void close_edit_group();
  void set_list_buttons_enabled(bool enabled);
  void message(const std::string& text);

  Station& station_;
  QWidget& page_;
};

}  // namespace shell
