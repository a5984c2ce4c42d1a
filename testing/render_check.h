// The one check of the render tests: a window as drawn saved to PNG under
// the test's render folder (STATION_RENDER_DIR, set by
// station_add_render_test) for a person to look at, and what a person looks
// for in it: something drawn, every character shown with a glyph in its
// font (a missing one is drawn as a box), and no caption cut off by the
// control that shows it.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <vector>

class QWidget;

namespace render_check {

// The characters of the text that no font has a glyph for; the whole text
// when it shows no glyph at all; "" when every character has one.
QString missing_glyphs(const QString& text, const QFont& font);

struct ShownText {
  QString text;
  QFont font;
  QString where;  // the control's object name, or its class
};

// Every text the window holds, shown or not: the captions of its labels,
// buttons, check and option boxes, group boxes and tabs, the items of its
// combo boxes and lists, the texts of its edit boxes, the headers and cells
// of its grids, and its title. Empty texts are left out.
std::vector<ShownText> shown_texts(QWidget& window);

struct ClippedCaption {
  QString where;
  QString text;
  QSize needs;  // what the text needs, margins included
  QSize has;    // what the control gives it
};

// The captions drawn on screen (of labels, buttons, check and option boxes,
// group boxes and tabs that are visible in the window) whose text needs
// more width or height than the control gives it: measured with the
// control's font and the style's own margins, in what is left of the
// control where a parent cuts it off.
std::vector<ClippedCaption> clipped_captions(QWidget& window);

// Saves the image as <folder>/<name>-<platform>.png (the folder made when
// missing). A null image is a fatal failure.
void save_png_in(const QString& folder, const QImage& image, const QString& name);

struct Expect {
  std::size_t fewest_texts = 1;  // the window holds at least so many texts
  QSize size;                    // when valid, the window's size in pixels
};

// The window grabbed and saved (save_png_in), then: not drawn blank (more
// than three colours among every third pixel of every third row), of the
// expected size, holding at least the expected number of texts, each with
// its glyphs, and no clipped caption. Failures are test failures naming the
// window, the control and the text.
void check_window_in(const QString& folder, QWidget& window, const QString& name, const Expect& expect = {});

#ifdef STATION_RENDER_DIR
inline void save_png(const QImage& image, const QString& name) {
  save_png_in(QStringLiteral(STATION_RENDER_DIR), image, name);
}
inline void check_window(QWidget& window, const QString& name, const Expect& expect = {}) {
  check_window_in(QStringLiteral(STATION_RENDER_DIR), window, name, expect);
}
#endif

}  // namespace render_check
