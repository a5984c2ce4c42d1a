// What the render tests share: a window as drawn saved to PNG under
// STATION_RENDER_DIR (set by the test target) for a person to look at, the
// check that something is drawn, and the check that every character shown
// has a glyph in the fonts used (a missing one is drawn as a box).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QTabWidget>
#include <QTextLayout>
#include <QWidget>

#include <set>
#include <utility>
#include <vector>

#ifndef STATION_RENDER_DIR
#error "a render test's target defines STATION_RENDER_DIR"
#endif

namespace render_check {

// The characters of the text that no font has a glyph for; the whole text
// when it shows no glyph at all; "" when every character has one.
inline QString missing_glyphs(const QString& text, const QFont& font) {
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

// The captions of a window with their fonts: its labels' and buttons' texts
// (empty ones left out), its combo boxes' items and its tabs' titles.
inline std::vector<std::pair<QString, QFont>> captions(QWidget& window) {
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

// Saves the image as STATION_RENDER_DIR/<name>-<platform>.png (the folder
// made when missing). A null image is a fatal failure.
inline void save_png(const QImage& image, const QString& name) {
  ASSERT_FALSE(image.isNull()) << name.toStdString();
  QDir().mkpath(QStringLiteral(STATION_RENDER_DIR));
  const QString file = QStringLiteral(STATION_RENDER_DIR "/%1-%2.png").arg(name, QGuiApplication::platformName());
  EXPECT_TRUE(image.save(file)) << file.toStdString();
}

// save_png, and that the image is not drawn blank: more than three colours
// among every third pixel of every third row.
inline void save_drawing(const QImage& image, const QString& name) {
  save_png(image, name);
  if (image.isNull()) return;
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 3u) << name.toStdString() << " is drawn blank";
}

}  // namespace render_check
