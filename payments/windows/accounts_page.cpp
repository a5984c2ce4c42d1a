/*
 * Keeps the station's accounts: lists them, copies the selected one into a form and writes
 * additions, changes and deletions to the database. load_accounts_list fills the grid together
 * with a vector of ids and a vector of stored passwords, so one row index leads to all three. The
 * add and modify handlers check the form and look for a duplicate number, while the delete handler
 * goes by the selected row. Changing or deleting an account that has a stored password first asks
 * for it. After a successful write the list is loaded again, which renews the vectors and selects
 * the first row.
 */
#include "payments/windows/accounts_page.h"

#include <QRegularExpressionValidator>

#include <stdexcept>

#include "payments/payment_tables.h"
#include "payments/windows/payments_window.h"
#include "platform/text/text.h"
#include "platform/ui/layout.h"
#include "shell/windows/station.h"

namespace payments {

namespace {

// Cell indexes in the order of set_columns and add_row. row_selected and delete_account read
// values back out of the grid by them, so a column that moves there must move here too.
enum ListColumn { kRowNo = 0, kNumber = 1, kManager = 2, kHasPassword = 3 };

}  // namespace

// The control pointers have no value until place_controls has run, so both calls come before any
// other use. The second call also needs the first, which supplies the group box.
AccountsPage::AccountsPage(PaymentsWindow& window, QWidget& page) : window_(window) {
  ui::place_controls(&page, {
      {超级列表框, "超级列表框", "", 12, 12, 400, 540},
      {分组框1, "分组框1", "", 430, 12, 330, 250},
      {按钮增加账户, "按钮增加账户", "增 加 账 户", 430, 280, 100, 32},
      {按钮删除账户, "按钮删除账户", "删 除 账 户", 540, 280, 100, 32},
      {按钮修改账户, "按钮修改账户", "修 改 账 户", 650, 280, 100, 32},
  });
  ui::place_controls(分组框1, {
      {标签2, "标签2", "账号：", 16, 30, 80, 24},
      {编辑框账号, "编辑框账号", "", 100, 30, 210, 26},
      {标签3, "标签3", "管理人：", 16, 66, 80, 24},
      {编辑框管理人, "编辑框管理人", "", 100, 66, 210, 26},
      {选择框密码保护, "选择框密码保护", "密码保护", 100, 102, 120, 24},
      {标签14, "标签14", "密码：", 16, 138, 80, 24},
      {编辑框密码1, "编辑框密码1", "", 100, 138, 210, 26},
      {标签15, "标签15", "重复密码：", 16, 174, 80, 24},
      {编辑框密码2, "编辑框密码2", "", 100, 174, 210, 26},
  });
  超级列表框->set_columns({{"序号", 50}, {"账号", 180}, {"管理人", 70}, {"有密码", 70}});
  // The pattern also accepts an empty box, which is why validate_account_form tests for a missing
  // number itself.
  编辑框账号->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), 编辑框账号));
  for (ui::EditBox* box : {编辑框密码1, 编辑框密码2}) {
    box->set_password_entry(true);
    box->set_max_bytes(kPasswordBytes);
  }
  for (ui::EditBox* box : {编辑框账号, 编辑框管理人, 编辑框密码1, 编辑框密码2}) box->set_enter_to_tab(true);
  // Brings the password boxes in line with the still unticked check box, before a signal can do
  // it.
  apply_protection();

  QObject::connect(超级列表框, &ui::Grid::row_changed, &page, [this](int row) { row_selected(row); });
  // Qt emits clicked for the user's clicks but not for setChecked, so code that sets the box has
  // to call apply_protection itself.
  QObject::connect(选择框密码保护, &QCheckBox::clicked, &page, [this] { apply_protection(); });
  QObject::connect(按钮增加账户, &QPushButton::clicked, &page, [this] { add_account(); });
  QObject::connect(按钮删除账户, &QPushButton::clicked, &page, [this] { delete_account(); });
  QObject::connect(按钮修改账户, &QPushButton::clicked, &page, [this] { modify_account(); });
}

void AccountsPage::message(const std::string& text, ui::Icon icon) {
  window_.station().message(text, &window_, {}, icon);
}

void AccountsPage::load_accounts_list() {
  // No value means the query failed, and the old rows and vectors then stay together as they were.
  // An empty vector is a valid answer and empties the list.
  const std::optional<std::vector<Account>> accounts = load_accounts(window_.station().database);
  if (!accounts) {
    message("查询账户表失败!");
    return;
  }
  // Rows and vectors are cleared together and refilled in the same loop; a row added to just one
  // of them would make later handlers act on the wrong account.
  超级列表框->remove_all_rows();
  account_ids_.clear();
  account_passwords_.clear();
  for (std::size_t i = 0; i < accounts->size(); ++i) {
    const Account& a = (*accounts)[i];
    // The number shown starts at 1 and is not the id. The text "真" is what row_selected compares
    // with to tick the check box.
    超级列表框->add_row({std::to_string(i + 1), a.number, a.manager, a.password_protected ? "真" : "假"});
    account_ids_.push_back(a.id);
    account_passwords_.push_back(a.stored_password);
  }
  if (!accounts->empty()) {
    超级列表框->select_row(0);
    // Called directly, so the form is filled even if selecting row 0 reports no change; a second
    // run would just set the same values.
    row_selected(0);
    return;
  }
  // With no row to copy from, the form is emptied, and the unticked box then disables the password
  // boxes.
  for (ui::EditBox* box : {编辑框账号, 编辑框管理人, 编辑框密码1, 编辑框密码2}) box->clear();
  选择框密码保护->setChecked(false);
  apply_protection();
}

void AccountsPage::row_selected(int row) {
  // An index that is no row, such as -1 for no selection, leaves the form untouched.
  if (row < 0 || row >= 超级列表框->rowCount()) return;
  编辑框账号->set_text(超级列表框->cell(row, kNumber));
  编辑框管理人->set_text(超级列表框->cell(row, kManager));
  选择框密码保护->setChecked(超级列表框->cell(row, kHasPassword) == "真");
  // A stored password is never shown.
  编辑框密码1->clear();
  编辑框密码2->clear();
  apply_protection();
}

// Unticking also clears both boxes, so a password typed earlier does not come back when the box is
// ticked again.
void AccountsPage::apply_protection() {
  const bool on = 选择框密码保护->isChecked();
  编辑框密码1->setEnabled(on);
  编辑框密码2->setEnabled(on);
  if (!on) {
    编辑框密码1->clear();
    编辑框密码2->clear();
  }
}

// Gives the first problem found and shows nothing itself; show_form_problem turns the answer into
// a message. With the box ticked and both passwords empty the result is kValid if keeping is true
// and kPasswordWrong if not. One filled box beside an empty one is wrong in either case.
int AccountsPage::validate_account_form(bool keeping) const {
  if (编辑框账号->text().isEmpty()) return kNumberMissing;
  if (编辑框管理人->text().isEmpty()) return kManagerMissing;
  if (选择框密码保护->isChecked()) {
    const bool both_empty = 编辑框密码1->text().isEmpty() && 编辑框密码2->text().isEmpty();
    if (keeping && both_empty) return kValid;
    if (编辑框密码2->text().isEmpty() || 编辑框密码1->text().isEmpty() || 编辑框密码1->text() != 编辑框密码2->text())
      return kPasswordWrong;
  }
  return kValid;
}

// True means a message was shown and the caller must stop; kValid falls to the default and gives
// false.
bool AccountsPage::show_form_problem(int problem) {
  switch (problem) {
    case kNumberMissing:
      message("账号无效");
      return true;
    case kManagerMissing:
      message("管理人无效");
      return true;
    case kPasswordWrong:
      message("密码无效");
      return true;
    default:
      return false;
  }
}

// There is no limit on attempts: a wrong answer shows the error and asks again.
bool AccountsPage::ask_password(const std::string& stored) {
  for (;;) {
    // An empty answer ends like Cancel: no stored password is empty.
    const std::string typed =
        window_.station().dialogs().input_box("请输入密码：", "密码保护", {}, true, &window_);
    if (typed.empty()) return false;
    if (text::stored_password_matches(typed, stored)) return true;
    message("密码错误", ui::Icon::Critical);
  }
}

// An exception while the password is converted becomes a message and an empty result. Callers
// therefore return on an empty string without a message of their own.
std::string AccountsPage::stored_form(const std::string& typed, const char* failure) {
  try {
    return text::make_stored_password(typed);
  } catch (const std::exception&) {
    message(failure);
    return {};
  }
}

void AccountsPage::add_account() {
  if (show_form_problem(validate_account_form(false))) return;
  db::Connection& db = window_.station().database;
  const std::string number = 编辑框账号->text_utf8();
  // A missing value is a failed query and must not be read as zero, or a duplicate number could be
  // inserted.
  const std::optional<long long> same = count_accounts(db, number);
  if (!same) {
    message("增加账户失败");
    return;
  }
  if (*same > 0) {
    message("此账号已存在");
    return;
  }
  // Without protection the stored form stays empty and is inserted that way; other code reads an
  // empty stored password as nothing to ask for.
  const bool protect = 选择框密码保护->isChecked();
  std::string stored;
  if (protect) {
    stored = stored_form(编辑框密码1->text_utf8(), "增加账户失败");
    if (stored.empty()) return;
  }
  if (!insert_account(db, number, 编辑框管理人->text_utf8(), protect, stored)) {
    message("增加账户失败");
    return;
  }
  message("增加账户成功");
  load_accounts_list();
}

void AccountsPage::modify_account() {
  const int row = 超级列表框->selected_row();
  // Covers both no selection and an index beyond the loaded ids, since row is used on both vectors
  // below.
  if (row < 0 || row >= static_cast<int>(account_ids_.size())) {
    message("请选择一个账户");
    return;
  }
  // The id identifies the record, so the account number itself can be changed in the form.
  const long long id = account_ids_[static_cast<std::size_t>(row)];
  const std::string old_stored = account_passwords_[static_cast<std::size_t>(row)];
  // A password can be kept only if there is one. Ticking protection for an account without a
  // stored password therefore requires a new one in both boxes.
  if (show_form_problem(validate_account_form(!old_stored.empty()))) return;
  db::Connection& db = window_.station().database;
  const std::string number = 编辑框账号->text_utf8();
  // The id leaves the account itself out of the count; otherwise saving with an unchanged number
  // would be reported as a duplicate.
  const std::optional<long long> same = count_accounts(db, number, id);
  if (!same) {
    message("修改账户失败");
    return;
  }
  if (*same > 0) {
    message("此账号已存在");
    return;
  }
  // Asked before the check box is read, so removing the protection needs the old password just as
  // replacing it does.
  if (!old_stored.empty() && !ask_password(old_stored)) return;

  const bool protect = 选择框密码保护->isChecked();
  std::string stored;
  // Ticked with a typed password stores a new one, ticked with empty boxes keeps the old one, and
  // unticked leaves stored empty, which drops it. Validation has already ruled out ticked and
  // empty with no old password.
  if (protect && !编辑框密码1->text().isEmpty()) {
    stored = stored_form(编辑框密码1->text_utf8(), "修改账户失败");
    if (stored.empty()) return;
  } else if (protect) {
    stored = old_stored;
  }
  if (!update_account(db, id, number, 编辑框管理人->text_utf8(), protect, stored)) {
    message("修改账户失败");
    return;
  }
  message("修改账户成功");
  load_accounts_list();
}

void AccountsPage::delete_account() {
  const int row = 超级列表框->selected_row();
  if (row < 0 || row >= static_cast<int>(account_ids_.size())) {
    message("请选择一个账户");
    return;
  }
  // The question names the account that goes, whatever the form holds.
  if (window_.station().message("您确定要删除账号 " + 超级列表框->cell(row, kNumber) + " 吗？", &window_, "删除确认",
                                ui::Icon::Question, ui::Buttons::OkCancel) != ui::kOk)
    return;
  const std::string stored = account_passwords_[static_cast<std::size_t>(row)];
  if (!stored.empty() && !ask_password(stored)) return;
  // The qualifier is needed because the member function of the same name would otherwise hide the
  // free function that deletes the record.
  if (!payments::delete_account(window_.station().database, account_ids_[static_cast<std::size_t>(row)])) {
    message("删除账户失败");
    return;
  }
  message("删除账户成功");
  load_accounts_list();
}

}  // namespace payments
