// Renders the main window and the login as the platform draws them (the
// offscreen platform, and a real X server under Xvfb) to PNG files, and
// checks that every caption's characters have glyphs in the fonts used.
#include <QApplication>
#include <QFontInfo>

#include "shell/windows/login_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "shell/windows/operators_page.h"
#include "shell/windows/system_settings_window.h"
#include "shell/windows/vehicle_types_page.h"
#include "testing/render_check.h"
#include "testing/window_test.h"

namespace {

using render_check::captions;
using render_check::missing_glyphs;

class RenderTest : public harness::WindowTest {
 protected:
  // Saves the window as drawn and checks its captions.
  void check(QWidget& window, const char* name) {
    ASSERT_NO_FATAL_FAILURE(render_check::save_drawing(window.grab().toImage(), name));

    const auto texts = captions(window);
    EXPECT_FALSE(texts.empty());
    for (const auto& [text, font] : texts) {
      EXPECT_EQ(missing_glyphs(text, font).toStdString(), "")
          << name << ": \"" << text.toStdString() << "\" in " << QFontInfo(font).family().toStdString();
    }
  }
};

TEST_F(RenderTest, CheckerFindsAMissingGlyph) {
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  EXPECT_EQ(missing_glyphs(QStringLiteral("入库检斤"), font), "");
  EXPECT_FALSE(missing_glyphs(QString(QChar(0xE000)), font).isEmpty()) << "a private-use character has no glyph";
}

TEST_F(RenderTest, MainWindowAndLoginDrawEveryCaption) {
  EXPECT_EQ(QFontInfo(QApplication::font()).family().toStdString(), "WenQuanYi Micro Hei");
  station.database.close();
  shell::Program program;
  shell::register_windows(program);
  shell::MainWindow main(station, program.menu);
  ASSERT_TRUE(main.start());
  main.resize(1024, 720);
  bool login_seen = false;
  dialogs.expect_window<shell::LoginWindow>([&](shell::LoginWindow& login) {
    login_seen = true;
    check(login, "login");
    type_text(login.编辑框_密码, kOperatorPassword);
    click(login.按钮_登录);
  });
  show(main);
  settle();
  EXPECT_TRUE(login_seen);
  main.卷帘式菜单1->open_group(2);
  check(main, "main");
  // The keyboard in the side bar: the focus mark on an item.
  main.卷帘式菜单1->open_group(0);
  main.卷帘式菜单1->item_button(0, 0)->setFocus();
  settle();
  ASSERT_TRUE(main.卷帘式菜单1->item_button(0, 0)->hasFocus());
  check(main, "main-item-focused");
}

}  // namespace

namespace {

TEST_F(RenderTest, SettingsWindowDrawsEveryCaption) {
  shell::SystemSettingsWindow window(station, {});
  show(window);
  window.高级选择夹->setCurrentIndex(shell::SystemSettingsWindow::kOperatorsPage);
  auto* page = dynamic_cast<shell::OperatorsPage*>(window.page(shell::SystemSettingsWindow::kOperatorsPage));
  ASSERT_NE(page, nullptr);
  click(page->按钮_添加用户);
  check(window, "settings");
}

}  // namespace
