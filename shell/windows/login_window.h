// The login: opens over the main window when it is first activated and sets
// the current operator. It has no close button; only 登录 (a successful
// login) and 退出 (the exit question) leave it.
#pragma once

#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace shell {

class LoginWindow : public StationWindow {
  Q_OBJECT
 public:
  static constexpr const char* kWrongPassword = "密码错误,请重新输入!";

  LoginWindow(Station& station, QWidget* parent = nullptr);

  // 按钮_登录: checks the typed password against the chosen operator's
  // stored one; on success sets the current operator and closes the window,
  // else shows the hint and stays open.
  void login_operator();

  ui::Label* 标签1;
  ui::ComboBox* 组合框_检斤员;
  ui::Label* 标签2;
  ui::EditBox* 编辑框_密码;
  ui::Label* 标签_错误信息;
  ui::Button* 按钮_登录;
  ui::Button* 按钮_退出;
};

}  // namespace shell
