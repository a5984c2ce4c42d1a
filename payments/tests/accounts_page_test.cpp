// The page "设置" of PaymentsWindow: the accounts list and form, adding,
// modifying and deleting with every message, and the passwords (stored
// hashed, older plain ones still accepted, never shown).
#include <QLineEdit>

#include <memory>

#include "payments/tests/payment_fixture.h"
#include "payments/windows/accounts_page.h"
#include "payments/windows/payments_window.h"
#include "platform/text/text.h"

namespace {

using payments::AccountsPage;
using payments::PaymentsWindow;
using payments_test::Rows;

class AccountsTest : public payments_test::PaymentsTest {
 protected:
  // The window was built on station, so it goes before the base fixture takes its own state down.
  void TearDown() override {
    window.reset();
    PaymentsTest::TearDown();
  }

  // Accounts a test wants listed are added before this call, since switching to the settings tab
  // is what fills the list. The returned page is reached through window and must not be used once
  // window is reset.
  AccountsPage& open() {
    window = std::make_unique<PaymentsWindow>(station);
    show(*window);
    window->高级选择夹1->setCurrentIndex(PaymentsWindow::kSettingsPage);
    settle();
    return window->accounts_page();
  }

  // The grid as the user sees it; stored() below reads the file instead, so a test can tell a
  // stale list from a wrong write.
  Rows list() { return grid_rows(window->accounts_page().超级列表框); }
  Rows stored() { return query("select 账号, 管理人, 密码保护, 密码 from 账户 order by id"); }

  // Boxes are cleared first because typing adds to what the selected account put there. The tick
  // is set before the passwords are typed, as the password boxes are disabled while it is off.
  void fill(const std::string& number, const std::string& manager, bool protect, const std::string& p1 = {},
            const std::string& p2 = {}) {
    AccountsPage& a = window->accounts_page();
    a.编辑框账号->clear();
    type_text(a.编辑框账号, number);
    a.编辑框管理人->clear();
    type_text(a.编辑框管理人, manager);
    // A click toggles, so it is made only when the box is not yet in the wanted state.
    if (a.选择框密码保护->isChecked() != protect) click(a.选择框密码保护);
    a.编辑框密码1->clear();
    a.编辑框密码2->clear();
    if (!p1.empty()) type_text(a.编辑框密码1, p1);
    if (!p2.empty()) type_text(a.编辑框密码2, p2);
  }

  std::unique_ptr<PaymentsWindow> window;
};

TEST_F(AccountsTest, TheListShowsTheAccountsButNoPassword) {
  const std::string hash = text::make_stored_password("pw1");
  add_account("6222000011112222", "赵会计", hash);
  add_account("6222000011113333", "钱出纳");
  AccountsPage& a = open();
  EXPECT_EQ(list(), (Rows{{"1", "6222000011112222", "赵会计", "真"}, {"2", "6222000011113333", "钱出纳", "假"}}));
  EXPECT_EQ(a.超级列表框->columnWidth(1), 180);
  // Opening selects the first row, and the form is filled from it without a click.
  EXPECT_EQ(a.超级列表框->selected_row(), 0);
  EXPECT_EQ(a.编辑框账号->text_utf8(), "6222000011112222");
  EXPECT_EQ(a.编辑框管理人->text_utf8(), "赵会计");
  EXPECT_TRUE(a.选择框密码保护->isChecked());
  EXPECT_TRUE(a.编辑框密码1->isEnabled());
  EXPECT_EQ(a.编辑框密码1->text_utf8(), "") << "a stored password is never shown";
  EXPECT_EQ(a.编辑框密码1->echoMode(), QLineEdit::Password);
  EXPECT_EQ(a.编辑框密码2->max_bytes(), 32);

  // The second account has no password, so its tick is off and both password boxes are locked.
  click_cell(a.超级列表框, 1, 1);
  EXPECT_EQ(a.编辑框账号->text_utf8(), "6222000011113333");
  EXPECT_FALSE(a.选择框密码保护->isChecked());
  EXPECT_FALSE(a.编辑框密码1->isEnabled());
  EXPECT_FALSE(a.编辑框密码2->isEnabled());

  click(a.选择框密码保护);
  EXPECT_TRUE(a.编辑框密码2->isEnabled());
  type_text(a.编辑框密码1, "abc");
  click(a.选择框密码保护);
  EXPECT_EQ(a.编辑框密码1->text_utf8(), "") << "unticking empties the boxes";
  a.编辑框账号->clear();
  // The letter and the space are dropped: "62a2 2" leaves 6222.
  type_text(a.编辑框账号, "62a2 2");
  EXPECT_EQ(a.编辑框账号->text_utf8(), "6222") << "digits only";
}

TEST_F(AccountsTest, WithoutAccountsTheFormIsEmpty) {
  AccountsPage& a = open();
  EXPECT_EQ(list(), Rows{});
  EXPECT_EQ(a.编辑框账号->text_utf8(), "");
  EXPECT_FALSE(a.选择框密码保护->isChecked());
  EXPECT_FALSE(a.编辑框密码1->isEnabled());
}

TEST_F(AccountsTest, AddingChecksTheFormAndStoresAHash) {
  add_account("6222000011112222", "赵会计");
  AccountsPage& a = open();
  // The expected message is queued before the click, because the click is what brings the dialog
  // up. One stored row after it proves that nothing was added.
  const auto refused = [&](const std::string& text) {
    dialogs.expect_message(text).title("").icon(ui::Icon::None);
    click(a.按钮增加账户);
    EXPECT_EQ(stored().size(), 1u) << text;
  };
  fill("", "钱出纳", false);
  refused("账号无效");
  fill("6222000011113333", "", false);
  refused("管理人无效");
  // Three ways to fail with the tick on: the two entries differ, the second is blank, the first is
  // blank.
  fill("6222000011113333", "钱出纳", true, "abc", "abd");
  refused("密码无效");
  fill("6222000011113333", "钱出纳", true, "abc", "");
  refused("密码无效");
  fill("6222000011113333", "钱出纳", true, "", "abc");
  refused("密码无效");
  fill("6222000011112222", "钱出纳", false);
  refused("此账号已存在");

  fill("6222000011113333", "钱出纳", false);
  dialogs.expect_message("增加账户成功").icon(ui::Icon::None);
  click(a.按钮增加账户);
  fill("6222000011114444", "孙经理", true, "s3cret", "s3cret");
  dialogs.expect_message("增加账户成功");
  click(a.按钮增加账户);

  const Rows rows = stored();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"6222000011113333", "钱出纳", "假", ""}));
  EXPECT_EQ(rows[2][2], "真");
  EXPECT_TRUE(text::is_hashed_password(rows[2][3])) << rows[2][3];
  EXPECT_TRUE(text::stored_password_matches("s3cret", rows[2][3]));
  EXPECT_EQ(list().back(), (std::vector<std::string>{"3", "6222000011114444", "孙经理", "真"}));
  EXPECT_EQ(list()[1][3], "假");
}

TEST_F(AccountsTest, ModifyingAProtectedAccountAsksItsPassword) {
  const std::string hash = text::make_stored_password("pw1");
  add_account("6222000011112222", "赵会计", hash);
  add_account("6222000011113333", "钱出纳");
  AccountsPage& a = open();

  // Only the manager: the password boxes stay empty and the password stays.
  fill("6222000011112222", "赵主任", true);
  // Cancelling the prompt ends the action before any write, though the form already holds the new
  // manager.
  dialogs.expect_input("请输入密码：").title("密码保护").masked(true).cancel();
  click(a.按钮修改账户);
  EXPECT_EQ(stored()[0][1], "赵会计") << "cancelled: nothing changed";

  // A wrong password brings the error and then the prompt again, so one click uses four queued
  // dialogs.
  dialogs.expect_input("请输入密码：").answer("nope");
  dialogs.expect_message("密码错误").title("").icon(ui::Icon::Critical);
  dialogs.expect_input("请输入密码：").answer("pw1");
  dialogs.expect_message("修改账户成功").icon(ui::Icon::None);
  click(a.按钮修改账户);
  // Both boxes were empty, so the very same hash is still stored beside the new manager.
  EXPECT_EQ(stored()[0], (std::vector<std::string>{"6222000011112222", "赵主任", "真", hash}));

  // A new password replaces it.
  fill("6222000011112222", "赵主任", true, "pw2", "pw2");
  dialogs.expect_input("请输入密码：").answer("pw1");
  dialogs.expect_message("修改账户成功");
  click(a.按钮修改账户);
  EXPECT_TRUE(text::stored_password_matches("pw2", stored()[0][3]));
  EXPECT_FALSE(text::stored_password_matches("pw1", stored()[0][3]));

  // Unticked: the password goes (the old one given first).
  fill("6222000011112222", "赵主任", false);
  // The password to give is the one stored now, pw2, not the original pw1.
  dialogs.expect_input("请输入密码：").answer("pw2");
  dialogs.expect_message("修改账户成功");
  click(a.按钮修改账户);
  EXPECT_EQ(stored()[0], (std::vector<std::string>{"6222000011112222", "赵主任", "假", ""}));
  EXPECT_EQ(list()[0][3], "假");
}

TEST_F(AccountsTest, ModifyRefusesWhatAddRefuses) {
  add_account("6222000011112222", "赵会计");
  add_account("6222000011113333", "钱出纳");
  AccountsPage& a = open();
  click_cell(a.超级列表框, 1, 1);
  fill("6222000011112222", "钱出纳", false);
  dialogs.expect_message("此账号已存在").icon(ui::Icon::None);
  click(a.按钮修改账户);
  // Empty boxes are refused here since this account has no stored password to keep; an account
  // that is already protected may leave them empty.
  fill("6222000011113333", "钱出纳", true);
  dialogs.expect_message("密码无效");
  click(a.按钮修改账户);
  fill("", "钱出纳", false);
  dialogs.expect_message("账号无效");
  click(a.按钮修改账户);
  // Its own number is no duplicate.
  fill("6222000011113333", "钱会计", false);
  dialogs.expect_message("修改账户成功");
  click(a.按钮修改账户);
  EXPECT_EQ(stored()[1][1], "钱会计");

  // -1 clears the selection; both buttons then stop at the message, with no prompt or question.
  a.超级列表框->select_row(-1);
  dialogs.expect_message("请选择一个账户").icon(ui::Icon::None);
  click(a.按钮修改账户);
  dialogs.expect_message("请选择一个账户");
  click(a.按钮删除账户);
}

TEST_F(AccountsTest, DeletingAsksFirstThenThePassword) {
  add_account("6222000011112222", "赵会计", "plain7");  // an older file's plain password
  add_account("6222000011113333", "钱出纳");
  AccountsPage& a = open();
  a.编辑框账号->set_text("9999");  // the question names the selected account, not the form
  dialogs.expect_message("您确定要删除账号 6222000011112222 吗？")
      .title("删除确认")
      .buttons(ui::Buttons::OkCancel)
      .icon(ui::Icon::Question)
      .answer(ui::kCancel);
  click(a.按钮删除账户);
  EXPECT_EQ(stored().size(), 2u);

  dialogs.expect_message("您确定要删除账号 6222000011112222 吗？").answer(ui::kOk);
  // "plain" is the start of the stored "plain7", so a partial match must not pass. Cancelling the
  // repeated prompt keeps both accounts.
  dialogs.expect_input("请输入密码：").title("密码保护").masked(true).answer("plain");
  dialogs.expect_message("密码错误").icon(ui::Icon::Critical);
  dialogs.expect_input("请输入密码：").cancel();
  click(a.按钮删除账户);
  EXPECT_EQ(stored().size(), 2u);

  dialogs.expect_message("您确定要删除账号 6222000011112222 吗？").answer(ui::kOk);
  dialogs.expect_input("请输入密码：").answer("plain7");
  dialogs.expect_message("删除账户成功").icon(ui::Icon::None);
  click(a.按钮删除账户);
  // The remaining account moves up to 1, because the first column counts the rows shown.
  EXPECT_EQ(list(), (Rows{{"1", "6222000011113333", "钱出纳", "假"}}));

  dialogs.expect_message("您确定要删除账号 6222000011113333 吗？").answer(ui::kOk);
  dialogs.expect_message("删除账户成功");  // no password to ask for
  click(a.按钮删除账户);
  EXPECT_EQ(stored(), Rows{});
  EXPECT_EQ(a.编辑框账号->text_utf8(), "");
}

TEST_F(AccountsTest, DatabaseFailuresAreToldAndTheListStays) {
  add_account("6222000011112222", "赵会计");
  AccountsPage& a = open();
  // The hook sees the statement text; returning false makes that statement fail, while statements
  // without the given text run on.
  const auto failing = [&](const char* statement) {
    station.database.set_statement_hook(
        [statement](std::string_view s) { return s.find(statement) == std::string_view::npos; });
  };
  fill("6222000011113333", "钱出纳", false);
  failing("insert into 账户");
  dialogs.expect_message("增加账户失败").icon(ui::Icon::None);
  click(a.按钮增加账户);
  // The form still holds the new number and the first account is still selected, so this is a
  // valid change that fails only at the database.
  failing("update 账户");
  dialogs.expect_message("修改账户失败");
  click(a.按钮修改账户);
  failing("delete * from 账户");
  dialogs.expect_message("您确定要删除账号 6222000011112222 吗？").answer(ui::kOk);
  dialogs.expect_message("删除账户失败");
  click(a.按钮删除账户);
  failing("select * from 账户");
  dialogs.expect_message("查询账户表失败!").icon(ui::Icon::None);
  // Leaving the tab and coming back makes the page read the accounts again, which now fails.
  window->高级选择夹1->setCurrentIndex(PaymentsWindow::kRecordsPage);
  window->高级选择夹1->setCurrentIndex(PaymentsWindow::kSettingsPage);
  station.database.set_statement_hook({});
  // The rows read earlier are still in the grid after the failed reload.
  EXPECT_EQ(list(), (Rows{{"1", "6222000011112222", "赵会计", "假"}}));
  EXPECT_EQ(stored(), (Rows{{"6222000011112222", "赵会计", "假", ""}}));
}

}  // namespace
