// Renders the main window and the login as the platform draws them (the
// offscreen platform, and a real X server under Xvfb) to PNG files, and
// checks that every caption's characters have glyphs in the fonts used.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTextLayout>

#include <set>

#include "shell/windows/login_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "shell/windows/operators_page.h"
#include "shell/windows/system_settings_window.h"
#include "shell/windows/vehicle_types_page.h"
#include "testing/window_test.h"

namespace {

// The characters of the text that no font has a glyph for: a box on screen.
QString missing_glyphs(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  int glyphs = 0;
  bool missing = false;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 index : run.glyphIndexes()) {
      ++glyphs;
      if (index == 0) missing = true;
    }
  }
  if (!missing && glyphs > 0) return {};
  // Name the characters themselves.
  QString result;
  for (const QChar c : text) {
    QTextLayout one(QString(c), font);
    one.beginLayout();
    one.createLine();
    one.endLayout();
    for (const QGlyphRun& run : one.glyphRuns()) {
      if (run.glyphIndexes().contains(0)) result += c;
    }
  }
  return result.isEmpty() ? text : result;
}

std::vector<std::pair<QString, QFont>> captions(QWidget& window) {
  std::vector<std::pair<QString, QFont>> all;
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) all.emplace_back(label->text(), label->font());
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->text().isEmpty()) all.emplace_back(button->text(), button->font());
  }
  for (QComboBox* combo : window.findChildren<QComboBox*>()) {
    for (int i = 0; i < combo->count(); ++i) all.emplace_back(combo->itemText(i), combo->font());
  }
  for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) all.emplace_back(tabs->tabText(i), tabs->font());
  }
  return all;
}

class RenderTest : public harness::WindowTest {
 protected:
  // Saves the window as drawn and checks its captions.
  void check(QWidget& window, const char* name) {
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    QDir().mkpath(STATION_RENDER_DIR);
    const QString file = QStringLiteral(STATION_RENDER_DIR "/%1-%2.png").arg(name, QGuiApplication::platformName());
    EXPECT_TRUE(image.save(file)) << file.toStdString();

    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 3u) << name << " is drawn blank";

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
