// Renders the main window and the login as the platform draws them (the
// offscreen platform, and a real X server under Xvfb) to PNG files through
// the render check (glyphs in the fonts used, no caption clipped), and
// checks that the side bar's items can be read in every state.
#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "shell/windows/login_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "shell/windows/operators_page.h"
#include "shell/windows/system_settings_window.h"
#include "shell/windows/vehicle_types_page.h"
#include "testing/build_variants.h"
#include "testing/render_check.h"
#include "testing/window_test.h"

namespace {

class RenderTest : public harness::WindowTest {
 protected:
  void check(QWidget& window, const char* name) { render_check::check_window(window, name); }
};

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

namespace {

// The contrast ratio of two colours as WCAG counts it (1 to 21).
double contrast(QRgb a, QRgb b) {
  const auto luminance = [](QRgb c) {
    const auto channel = [](int v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well a button's caption stands out of what is drawn under it: the
// button drawn with and without its caption; where the two differ is the
// caption, and its strongest pixel is the core of a stroke.
double caption_contrast(QToolButton& button, QImage* drawn) {
  // Drawn by the window, so that what shows through the button is there.
  QWidget* window = button.window();
  const QRect area(button.mapTo(window, QPoint(0, 0)), button.size());
  const QImage with = window->grab(area).toImage();
  const QString caption = button.text();
  button.setText(QStringLiteral(" "));
  const QImage without = window->grab(area).toImage();
  button.setText(caption);
  if (drawn) *drawn = with;
  double best = 1;
  for (int y = 0; y < with.height() && y < without.height(); ++y)
    for (int x = 0; x < with.width() && x < without.width(); ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) best = std::max(best, contrast(with.pixel(x, y), without.pixel(x, y)));
  return best;
}

// The side bar's items in both builds, each as it is, under the mouse and
// pressed: the caption keeps a contrast of at least 4.5 to its face (the
// usual floor for text to be read), and the first item's three looks are
// saved to look at.
class SideBarRenderTest : public harness::BuildTest {};

TEST_P(SideBarRenderTest, EveryItemIsReadableAsItIsUnderTheMouseAndPressed) {
  station.database.close();
  shell::Program program;
  shell::register_windows(program);
  shell::MainWindow main(station, program.menu);
  ASSERT_TRUE(main.start());
  main.resize(1024, 720);
  dialogs.expect_window<shell::LoginWindow>([&](shell::LoginWindow& login) {
    type_text(login.编辑框_密码, kOperatorPassword);
    click(login.按钮_登录);
  });
  show(main);
  settle();
  ui::RollUpMenu* menu = main.卷帘式菜单1;
  int items = 0;
  for (int g = 0; g < menu->group_count(); ++g) {
    menu->open_group(g);
    settle();
    for (int i = 0; i < menu->item_count(g); ++i) {
      QToolButton* item = menu->item_button(g, i);
      if (item->text().isEmpty()) continue;  // the gap in 系统设置
      ++items;
      for (const QString& state : {QStringLiteral("normal"), QStringLiteral("hover"), QStringLiteral("pressed")}) {
        SCOPED_TRACE(item->text().toStdString() + " " + state.toStdString());
        QTest::mouseMove(&main, state == "normal" ? QPoint(600, 600) : item->mapTo(&main, item->rect().center()));
        // On a real X server the pointer's move arrives as an event of its own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->underMouse() == (state != "normal"); }, 2000));
        item->setDown(state == "pressed");  // as a press shows it, without the click
        QImage drawn;
        EXPECT_GE(caption_contrast(*item, &drawn), 4.5);
        item->setDown(false);
        if (g == 0 && i == 0) {
          render_check::save_png(drawn, QStringLiteral("side-bar-item-%1-%2").arg(state, older() ? "older" : "station"));
        }
      }
    }
  }
  EXPECT_EQ(items, 17);
}

STATION_FOR_BOTH_BUILDS(SideBarRenderTest);

}  // namespace
