// Renders the ticket modification window with a complete ticket loaded and
// recalculated, as the platform draws it (offscreen, and a real X server
// under Xvfb), to PNG, and checks that every caption has its glyphs.
#include <QAbstractButton>
#include <QDir>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>

#include <set>

#include "tickets/tests/modify_fixture.h"

namespace modify_test {
namespace {

// The characters of the text that no font has a glyph for.
QString missing_glyphs(const QString& text, const QFont& font) {
  QString missing;
  for (const QChar c : text) {
    if (c.isSpace()) continue;
    QTextLayout one(QString(c), font);
    one.beginLayout();
    one.createLine();
    one.endLayout();
    for (const QGlyphRun& run : one.glyphRuns())
      if (run.glyphIndexes().contains(0)) missing += c;
  }
  return missing;
}

TEST_F(ModifyTest, TheWindowWithARecalculatedTicketDrawsEveryCaption) {
  add_complete("2024035001");
  auto w = open_window();
  search(*w, "2024035001");
  retype(w->编辑框_掺杂, "30");
  click(w->按钮_计算);
  w->编辑框_姓名->setFocus();
  settle();

  const QImage image = w->grab().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(660, 473));
  QDir().mkpath(STATION_RENDER_DIR);
  const QString file = QStringLiteral(STATION_RENDER_DIR "/ticket-modify-%1.png").arg(QGuiApplication::platformName());
  EXPECT_TRUE(image.save(file)) << file.toStdString();
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 3u) << "drawn blank";

  int texts = 0;
  auto expect_glyphs = [&](const QString& text, const QFont& font, const QString& where) {
    if (text.isEmpty()) return;
    ++texts;
    EXPECT_EQ(missing_glyphs(text, font).toStdString(), "")
        << "\"" << text.toStdString() << "\" in " << where.toStdString() << " ("
        << QFontInfo(font).family().toStdString() << ")";
  };
  for (QLabel* l : w->findChildren<QLabel*>()) expect_glyphs(l->text(), l->font(), l->objectName());
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) expect_glyphs(b->text(), b->font(), b->objectName());
  for (QLineEdit* e : w->findChildren<QLineEdit*>()) expect_glyphs(e->text(), e->font(), e->objectName());
  expect_glyphs(w->windowTitle(), w->font(), "title");
  EXPECT_GT(texts, 20);
}

}  // namespace
}  // namespace modify_test
