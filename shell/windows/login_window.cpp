/*
 * Identifies the operator before the window is accepted. The constructor fills the name list from
 * the data file and links both the login button and Enter to login_operator(). A match records the
 * name in the station and accepts the window; a mismatch shows the error and leaves it open for
 * another try.
 */
#include "shell/windows/login_window.h"

#include <QKeyEvent>

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "shell/operators.h"
#include "shell/windows/lifecycle.h"
#include "shell/windows/station.h"

namespace shell {

LoginWindow::LoginWindow(Station& station, QWidget* parent) : StationWindow(station, parent) {
  setObjectName("LoginWindow");
  setWindowTitle("欢迎使用Quillane系统");
  set_design_size(309, 218);
  set_closable(false);

  place_controls({
      {标签1, "标签1", "选择检斤员:", 40, 34, 80, 26},
      {组合框_检斤员, "组合框_检斤员", "", 124, 34, 144, 26},
      {标签2, "标签2", "输入密码:", 40, 74, 80, 26},
      {编辑框_密码, "编辑框_密码", "", 124, 74, 144, 26},
      {标签_错误信息, "标签_错误信息", kWrongPassword, 40, 112, 228, 24},
      {按钮_登录, "按钮_登录", "登录", 60, 152, 80, 32},
      {按钮_退出, "按钮_退出", "退出", 170, 152, 80, 32},
  });
  编辑框_密码->set_password_entry(true);
  标签_错误信息->set_text_colour(255);  // red
  标签_错误信息->hide();

  setTabOrder(组合框_检斤员, 编辑框_密码);
  setTabOrder(编辑框_密码, 按钮_登录);
  setTabOrder(按钮_登录, 按钮_退出);

  connect(按钮_登录, &QPushButton::clicked, this, [this] { login_operator(); });
  // Clerks type the password and press Enter.
  编辑框_密码->set_key_down_handler([this](QKeyEvent& event) {
    if (!ui::is_enter(event)) return true;
    login_operator();
    return false;
  });
  connect(按钮_退出, &QPushButton::clicked, this, [this] {
    // Answering No returns false, and the login window stays as it was.
    if (confirm_and_exit(this->station(), this)) reject();
  });

  // The operators, in the order the data file gives them.
  组合框_检斤员->clear();
  for (const std::string& name : operators::operator_names(this->station().database)) 组合框_检斤员->add_item(name);
  // With no operators in the file the index is -1, which means no selection; otherwise the first
  // name is preselected.
  组合框_检斤员->setCurrentIndex(组合框_检斤员->count() > 0 ? 0 : -1);
  组合框_检斤员->setFocus();
}

void LoginWindow::login_operator() {
  const std::string name = 组合框_检斤员->text_utf8();
  const std::optional<std::string> stored = operators::stored_password(station().database, name);
  // A name without a stored password gives an empty optional. The test on stored must come first,
  // because it keeps *stored from being read then; both cases show the same error.
  const bool ok = stored && text::stored_password_matches(编辑框_密码->text_utf8(), *stored);
  if (!ok) {
    标签_错误信息->show();
    return;
  }
  标签_错误信息->hide();
  station().current_operator_name = name;
  accept();
}

}  // namespace shell
