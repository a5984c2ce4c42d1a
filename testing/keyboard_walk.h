// A clerk's hands for the tests that walk a window with the keyboard alone:
// keys pressed and text typed (counted), message boxes answered with Enter,
// and after each step the window that is active and the control that has
// the focus.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>

#include "shell/windows/login_window.h"
#include "testing/build_variants.h"

namespace harness {

// A widget by its object name, or its class where it has none.
inline std::string name_of(const QWidget* w) {
  if (!w) return "(none)";
  return w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
}

class KeyboardWalk : public BuildTest {
 protected:
  int keystrokes = 0;
  int typed = 0;  // of them, characters of the data typed

  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ++keystrokes;
    press(k, modifiers);
  }
  // A typed character is one key, a Chinese one too (as if the input
  // method took one key for it).
  void keys(const std::string& utf8) {
    const int n = static_cast<int>(QString::fromStdString(utf8).size());
    keystrokes += n;
    typed += n;
    type_text(utf8);
  }
  // A message box the clerk answers with Enter on its button.
  void expect_ok(const std::string& text, const std::string& title = "") {
    ++keystrokes;
    dialogs.expect_message(text).title(title);
  }

  // The window that is active and the control that has the focus.
  void at(QWidget* window, QWidget* control, const std::string& step) {
    const bool active = QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000);
    settle();
    EXPECT_TRUE(active) << step << ": the active window is " << name_of(QApplication::activeWindow()) << ", not "
                        << name_of(window);
    EXPECT_EQ(name_of(QApplication::focusWidget()), name_of(control)) << step;
  }

  // The login answered from the keyboard: Tab from the operator to the
  // password, the password typed, Enter.
  void expect_keyboard_login() {
    dialogs.expect_window<shell::LoginWindow>([this](shell::LoginWindow& login) {
      at(&login, login.组合框_检斤员, "the login");
      key(Qt::Key_Tab);
      at(&login, login.编辑框_密码, "the password");
      keys(kOperatorPassword);
      key(Qt::Key_Return);
      EXPECT_FALSE(login.isVisible());
    });
  }

  // A weight typed in the manual weight dialog, Enter to 确认 and Enter on it.
  template <class ManualWeightDialog>
  void expect_manual_weight(const std::string& weight) {
    dialogs.expect_window<ManualWeightDialog>([this, weight](ManualWeightDialog& d) {
      at(&d, d.编辑框1, "the manual dialog opens");
      keys(weight);
      key(Qt::Key_Return);
      at(&d, d.按钮1, "Enter goes to 确认");
      key(Qt::Key_Return);
    });
  }
};

}  // namespace harness
