/*
 * Drives the real login window against a station whose database holds the fixture's operator, and
 * checks what an operator sees and what the station remembers afterwards. Most tests go through
 * log_in(), which fills the window as a user would and reports success from its final state. The
 * dialog script, the current operator name, program_ends and the back folder show the side
 * effects. Operators must be inserted or deleted before the window is constructed, because its
 * list is expected to be filled by then.
 */
#include <QTest>

#include <filesystem>

#include "platform/text/text.h"
#include "shell/windows/login_window.h"
#include "testing/window_test.h"

namespace {

using harness::Rows;

class LoginTest : public harness::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Starts with nobody logged in, so a name found later can only come from the login under test.
    station.current_operator_name.clear();
  }

  // Logs in through the window; true when it closed with success.
  bool log_in(shell::LoginWindow& login, const std::string& name, const std::string& password) {
    // The box is cleared before typing because a refused login leaves its text there; a retry
    // would otherwise append to the wrong password.
    select_item(login.组合框_检斤员, name);
    login.编辑框_密码->clear();
    type_text(login.编辑框_密码, password);
    click(login.按钮_登录);
    // Being hidden is not enough: the exit button hides the window too, so the dialog result must
    // also say Accepted.
    return !login.isVisible() && login.result() == QDialog::Accepted;
  }
};

TEST_F(LoginTest, ListsTheOperatorsAndSelectsTheFirst) {
  execute("insert into 检斤员(检斤员, 密码) values(?, ?)", {"李四", text::make_stored_password("x")});
  shell::LoginWindow login(station);
  EXPECT_EQ(login.windowTitle().toStdString(), "欢迎使用Quillane系统");
  EXPECT_EQ(login.size(), QSize(309, 218));
  EXPECT_EQ(items(login.组合框_检斤员), (std::vector<std::string>{kOperatorName, "李四"}));
  EXPECT_EQ(login.组合框_检斤员->currentIndex(), 0);
  EXPECT_EQ(login.编辑框_密码->echoMode(), QLineEdit::Password);
  // isHidden() is asked rather than isVisible(), since the window is never shown here and a child
  // of an unshown window is never visible.
  EXPECT_TRUE(login.标签_错误信息->isHidden());
  EXPECT_EQ(login.标签_错误信息->text().toStdString(), "密码错误,请重新输入!");
}

TEST_F(LoginTest, HashedPasswordLogsIn) {
  shell::LoginWindow login(station);
  show(login);
  EXPECT_TRUE(log_in(login, kOperatorName, kOperatorPassword));
  EXPECT_EQ(station.current_operator_name, kOperatorName);
  EXPECT_TRUE(login.标签_错误信息->isHidden());
  EXPECT_TRUE(dialogs.prompts().empty()) << "a login asks nothing";
}

TEST_F(LoginTest, WrongPasswordShowsTheHintAndAllowsRetries) {
  shell::LoginWindow login(station);
  show(login);
  // The same window takes all the attempts, so each round also proves that the one before left it
  // usable.
  for (const char* wrong : {"", "zs123", "ZS1234"}) {
    EXPECT_FALSE(log_in(login, kOperatorName, wrong)) << wrong;
    EXPECT_TRUE(login.isVisible());
    EXPECT_TRUE(login.标签_错误信息->isVisible());
    EXPECT_EQ(login.编辑框_密码->text_utf8(), wrong) << "the password box keeps its text";
    EXPECT_EQ(station.current_operator_name, "");
  }
  EXPECT_TRUE(dialogs.prompts().empty()) << "no message box, only the hint";
  EXPECT_TRUE(log_in(login, kOperatorName, kOperatorPassword));
  EXPECT_TRUE(login.标签_错误信息->isHidden());
}

TEST_F(LoginTest, EnterInThePasswordBoxLogsIn) {
  shell::LoginWindow login(station);
  show(login);
  // A wrong password: the hint, the window stays.
  login.编辑框_密码->setFocus();
  type_text(login.编辑框_密码, "wrong");
  press(login.编辑框_密码, Qt::Key_Return);
  EXPECT_TRUE(login.isVisible());
  EXPECT_TRUE(login.标签_错误信息->isVisible());
  EXPECT_EQ(station.current_operator_name, "");
  // Enter elsewhere logs nobody in.
  login.编辑框_密码->clear();
  // The right password is in the box, so Enter on the list would close the window if it counted as
  // a login. The same text then serves the keypad's Enter below.
  type_text(login.编辑框_密码, kOperatorPassword);
  // Hidden by hand after the first failure; if it shows again, an attempt was made.
  login.标签_错误信息->hide();
  press(login.组合框_检斤员, Qt::Key_Return);
  EXPECT_TRUE(login.isVisible());
  EXPECT_TRUE(login.标签_错误信息->isHidden());
  // The keypad's Enter as well as Return.
  press(login.编辑框_密码, Qt::Key_Enter);
  EXPECT_FALSE(login.isVisible());
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_EQ(station.current_operator_name, kOperatorName);
  EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(LoginTest, PlainPasswordOfAnOlderFileLogsIn) {
  // Stored as plain text, without make_stored_password(). The refused "ABC" and "abc " show that
  // case and a trailing blank count.
  execute("insert into 检斤员(检斤员, 密码) values(?, ?)", {"老王", "abc"});
  shell::LoginWindow login(station);
  show(login);
  EXPECT_FALSE(log_in(login, "老王", "ABC"));
  EXPECT_FALSE(log_in(login, "老王", "abc "));
  EXPECT_TRUE(log_in(login, "老王", "abc"));
  EXPECT_EQ(station.current_operator_name, "老王");
}

TEST_F(LoginTest, StoredEmptyPasswordLogsInWithAnEmptyBox) {
  execute("insert into 检斤员(检斤员, 密码) values(?, ?)", {"小李", text::make_stored_password("")});
  shell::LoginWindow login(station);
  show(login);
  EXPECT_FALSE(log_in(login, "小李", "x"));
  EXPECT_TRUE(log_in(login, "小李", ""));
}

TEST_F(LoginTest, WithoutOperatorsOnlyExitLeaves) {
  execute("delete from 检斤员");
  shell::LoginWindow login(station);
  show(login);
  EXPECT_EQ(login.组合框_检斤员->count(), 0);
  click(login.按钮_登录);
  EXPECT_TRUE(login.isVisible());
  EXPECT_TRUE(login.标签_错误信息->isVisible());
  // The answer is queued before the click, because the question is asked and answered while the
  // click is being handled.
  dialogs.expect_message("确认退出吗？").answer(ui::kYes);
  click(login.按钮_退出);
  EXPECT_FALSE(login.isVisible());
  EXPECT_EQ(program_ends, 1);
}

TEST_F(LoginTest, EscAndCloseRequestsAreIgnored) {
  shell::LoginWindow login(station);
  show(login);
  EXPECT_FALSE(login.windowFlags() & Qt::WindowCloseButtonHint);
  press(login.编辑框_密码, Qt::Key_Escape);
  press(login.组合框_检斤员, Qt::Key_Escape);
  EXPECT_TRUE(login.isVisible());
  login.close();
  settle();
  EXPECT_TRUE(login.isVisible());
  EXPECT_TRUE(dialogs.prompts().empty()) << "closing asks nothing either";
  EXPECT_EQ(program_ends, 0);
}

TEST_F(LoginTest, ExitAsksAndEndsOnlyOnConsent) {
  // The folder exists from the start, so an empty listing after "no" means no backup was made, and
  // "yes" has somewhere to put autoBack1.
  std::filesystem::create_directory(path("back"));
  shell::LoginWindow login(station);
  show(login);
  dialogs.expect_message("确认退出吗？").title("").buttons(ui::Buttons::YesNo).icon(ui::Icon::Question).answer(ui::kNo);
  click(login.按钮_退出);
  EXPECT_TRUE(login.isVisible());
  EXPECT_TRUE(station.database.is_open());
  EXPECT_TRUE(list_folder("back").empty());

  dialogs.expect_message("确认退出吗？").answer(ui::kYes);
  click(login.按钮_退出);
  EXPECT_FALSE(login.isVisible());
  EXPECT_FALSE(station.database.is_open());
  EXPECT_EQ(program_ends, 1);
  EXPECT_EQ(list_folder("back"), std::vector<std::string>{"autoBack1"});
  EXPECT_EQ(station.current_operator_name, "");
}

}  // namespace
