// Page "设置" of PaymentsWindow: the station's paying accounts, each with
// its number, its manager (the payer of the vouchers paid from it) and an
// optional password, stored as a salted hash and never shown.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

namespace payments {

class PaymentsWindow;

class AccountsPage {
 public:
  // The form's answers of validate_account_form.
  static constexpr int kValid = 0;
  static constexpr int kNumberMissing = 1;
  static constexpr int kManagerMissing = 2;
  static constexpr int kPasswordWrong = 3;
  static constexpr int kPasswordBytes = 32;

  AccountsPage(PaymentsWindow& window, QWidget& page);

  void load_accounts_list();
  // `keeping`: the selected account's stored password may stay (both
  // password boxes empty while the box is ticked).
  int validate_account_form(bool keeping) const;
  void add_account();
  void modify_account();
  void delete_account();

  ui::Grid* 超级列表框;
  ui::GroupBox* 分组框1;
  ui::Label* 标签2;
  ui::EditBox* 编辑框账号;
  ui::Label* 标签3;
  ui::EditBox* 编辑框管理人;
  ui::CheckBox* 选择框密码保护;
  ui::Label* 标签14;
  ui::EditBox* 编辑框密码1;
  ui::Label* 标签15;
  ui::EditBox* 编辑框密码2;
  ui::Button* 按钮增加账户;
  ui::Button* 按钮删除账户;
  ui::Button* 按钮修改账户;

 private:
  void row_selected(int row);
  void apply_protection();
  void message(const std::string& text, ui::Icon icon = ui::Icon::None);
  bool show_form_problem(int problem);
  // Asks for the account's password until it matches (true) or the user
  // cancels (false).
  bool ask_password(const std::string& stored);
  // The stored form of the typed password; "" with the failure message
  // shown when it cannot be made.
  std::string stored_form(const std::string& typed, const char* failure);

  PaymentsWindow& window_;
  std::vector<long long> account_ids_;         // per list row
  std::vector<std::string> account_passwords_;  // per list row, stored form
};

}  // namespace payments
