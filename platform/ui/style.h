// The look every station window shares: the wide caret of the data-entry
// boxes, "*" for each character of a password box, a focus mark on every
// control that holds the focus, a font that has the Chinese glyphs, and an
// empty title bar where a window has no title.
#pragma once

#include <QProxyStyle>

class QApplication;

namespace ui {

// Width in pixels of the text caret in edit boxes.
constexpr int kWideCaretWidth = 5;

// What a password box shows for each character typed.
constexpr char16_t kPasswordCharacter = u'*';

// The proxy style giving edit boxes their wide caret, password boxes their
// stars and focused controls a mark that shows whatever moved the focus
// there (the base style marks a button, a list or a combo box only after a
// Tab key); everything else is the base style's (Fusion, so the program
// looks the same on every desktop).
class StationStyle : public QProxyStyle {
 public:
  StationStyle();
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* return_data = nullptr) const override;
  // The focus mark: a dotted frame in the text colour of the control (of
  // the item in a list), so it shows on any background the control has.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  // Buttons, tabs and combo boxes get that mark too (the base style only
  // tints their outline).
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

// The family of the program's font; without it every Chinese glyph is a box.
extern const char* const kStationFontFamily;

// Installs the station style and font, Qt's Chinese translations of its own
// dialog captions, and empty title bars for windows without a title, on the
// application, and has every window draw the focus marks of a keyboard focus
// change whatever moved the focus. Call right after the QApplication exists
// (the program entry and the test harness); calling it again installs
// nothing twice.
void install_station_style(QApplication& app);

}  // namespace ui
