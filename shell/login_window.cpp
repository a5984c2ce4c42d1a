/*
 * Shows the operators of 检斤员 in a list and checks the typed password against the stored one. The
 * login button runs login_operator, which on a match leaves the name in the station and accepts
 * the window; otherwise the window stays open for another try. The exit button rejects the window
 * only after confirm_and_exit reports that the program is ending.
 */
#include "shell/login_window.h"

#include "platform/text/text.h"
#include "shell/lifecycle.h"
#include "shell/station.h"

namespace shell {

LoginWindow::LoginWindow(Station& station, QWidget* parent) : ui::Window(parent), station_(station) {
  setObjectName("LoginWindow");
  setWindowTitle("欢迎使用Quillane系统");
  set_design_size(309, 218);
  set_closable(false);

  标签1 = new ui::Label("选择检斤员:", this);
  标签1->setObjectName("标签1");
  标签1->setGeometry(40, 34, 80, 26);
  组合框_检斤员 = new ui::ComboBox(this);
  组合框_检斤员->setObjectName("组合框_检斤员");
  组合框_检斤员->setGeometry(124, 34, 144, 26);

  标签2 = new ui::Label("输入密码:", this);
  标签2->setObjectName("标签2");
  标签2->setGeometry(40, 74, 80, 26);
  编辑框_密码 = new ui::EditBox(this);
  编辑框_密码->setObjectName("编辑框_密码");
  编辑框_密码->setGeometry(124, 74, 144, 26);
  编辑框_密码->set_password_entry(true);

  // The text is set once here; login_operator only shows or hides the label.
  标签_错误信息 = new ui::Label(kWrongPassword, this);
  标签_错误信息->setObjectName("标签_错误信息");
  标签_错误信息->setGeometry(40, 112, 228, 24);
  标签_错误信息->set_text_colour(255);  // red
  标签_错误信息->hide();

  按钮_登录 = new ui::Button("登录", this);
  按钮_登录->setObjectName("按钮_登录");
  按钮_登录->setGeometry(60, 152, 80, 32);
  按钮_退出 = new ui::Button("退出", this);
  按钮_退出->setObjectName("按钮_退出");
  按钮_退出->setGeometry(170, 152, 80, 32);

  setTabOrder(组合框_检斤员, 编辑框_密码);
  setTabOrder(编辑框_密码, 按钮_登录);
  setTabOrder(按钮_登录, 按钮_退出);

  connect(按钮_登录, &QPushButton::clicked, this, [this] { login_operator(); });
  connect(按钮_退出, &QPushButton::clicked, this, [this] {
    if (confirm_and_exit(station_, this)) reject();
  });

  // The operators, in the order the data file gives them.
  组合框_检斤员->clear();
  db::Connection& database = station_.database;
  const int operators = database.query("select 检斤员 from 检斤员");
  for (; !database.is_eof(operators); database.move_next(operators)) {
    组合框_检斤员->add_item(database.field(operators, "检斤员").as_text());
  }
  database.close_recordset(operators);
  // Index -1 means no selection, for a table without operators.
  组合框_检斤员->setCurrentIndex(组合框_检斤员->count() > 0 ? 0 : -1);
  组合框_检斤员->setFocus();
}

void LoginWindow::login_operator() {
  db::Connection& database = station_.database;
  const std::string name = 组合框_检斤员->text_utf8();
  const int row = database.query("select 密码 from 检斤员 where 检斤员=?", {name});
  const bool found = !database.is_eof(row);
  const std::string stored = found ? database.field(row, "密码").as_text() : std::string();
  // Testing found first keeps an unknown operator from being matched against the empty text that
  // stands in for its password. Both failures show the same message.
  const bool ok = found && text::stored_password_matches(编辑框_密码->text_utf8(), stored);
  // Closes every recordset on the connection, not just this one, so the password is read out
  // beforehand. Placed before the branch, it covers both outcomes.
  database.close_all_recordsets();
  if (!ok) {
    标签_错误信息->show();
    return;
  }
  标签_错误信息->hide();
  // Set before accept, so the name is already there when the window finishes.
  station_.current_operator_name = name;
  accept();
}

}  // namespace shell
