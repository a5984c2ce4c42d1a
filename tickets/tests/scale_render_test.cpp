// Draws the scale windows as a clerk sees them (the offscreen platform, and
// a real X server under Xvfb) to PNG files, with a reading on the display,
// and checks that every caption's characters have glyphs.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QLabel>
#include <QTextLayout>

#include <memory>
#include <set>

#include "shell/windows/program.h"
#include "tickets/tests/scale_fixture.h"
#include "tickets/windows/registration.h"
#include "tickets/windows/scale_import_window.h"
#include "tickets/windows/scale_reading_dialog.h"
#include "tickets/windows/scale_settings_page.h"
#include "tickets/windows/scale_test_window.h"

namespace scale_test {
namespace {

using test_pty::wait_until;

bool has_every_glyph(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  int glyphs = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 index : run.glyphIndexes()) {
      if (index == 0) return false;
      ++glyphs;
    }
  }
  return glyphs > 0;
}

class ScaleRenderTest : public ScaleWindowTest {
 protected:
  void check(QWidget& window, const char* name) {
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    QDir().mkpath(STATION_RENDER_DIR);
    const QString file =
        QStringLiteral(STATION_RENDER_DIR "/%1-%2.png").arg(QString::fromLatin1(name), QGuiApplication::platformName());
    EXPECT_TRUE(image.save(file)) << file.toStdString();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 3u) << name << " is drawn blank";
    std::vector<std::pair<QString, QFont>> texts;
    for (QLabel* label : window.findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) texts.emplace_back(label->text(), label->font());
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
      if (!button->text().isEmpty()) texts.emplace_back(button->text(), button->font());
    }
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
      for (int i = 0; i < combo->count(); ++i) texts.emplace_back(combo->itemText(i), combo->font());
    }
    EXPECT_FALSE(texts.empty());
    for (const auto& [text, font] : texts) {
      EXPECT_TRUE(has_every_glyph(text, font)) << name << ": \"" << text.toStdString() << "\" in "
                                               << QFontInfo(font).family().toStdString();
    }
  }
};

TEST_F(ScaleRenderTest, ScalePageAndItsWindows) {
  save_scale(kEqualsLowFirst);
  write_file("dzccs.ini", std::string("[XK3190-A9]\r\n\xb2\xa8\xcc\xd8\xc2\xca=9600\r\n[DS-822]\r\n"));
  shell::Program program;
  tickets::register_windows(program);
  shell::SystemSettingsWindow settings(station, program.settings_pages);
  show(settings);
  check(settings, "scale-page");

  auto* page = dynamic_cast<tickets::ScaleSettingsPage*>(settings.page(shell::SystemSettingsWindow::kScalePage));
  ASSERT_NE(page, nullptr);
  {
    tickets::ScaleImportWindow import(station, *page, &settings);
    show(import);
    check(import, "scale-import");
  }
  {
    tickets::ScaleTestWindow test(station, *page, &settings);
    ASSERT_TRUE(test.start_scale_test());
    show(test);
    ASSERT_TRUE(pty.write("=04321000=04321000\r\n=04"));
    ASSERT_TRUE(wait_until([&] { return test.Text->text_utf8().size() >= 24; }));
    check(test, "scale-test");
  }
}

TEST_F(ScaleRenderTest, ReadingDialogWithASteadyReading) {
  save_scale(kEqualsLowFirst);
  QWidget opener;
  opener.resize(400, 300);
  show(opener);
  tickets::ScaleReadingDialog dialog(station, &opener);
  ASSERT_TRUE(dialog.start_scale_reading());
  show(dialog);
  check(dialog, "scale-reading-waiting");
  ASSERT_TRUE(pty.write(repeat(equals_frame(12340), 7)));
  ASSERT_TRUE(wait_until([&] { return dialog.确认_按钮->isEnabled(); }));
  dialog.确认_按钮->setFocus();
  settle();
  check(dialog, "scale-reading-steady");
}

}  // namespace
}  // namespace scale_test
