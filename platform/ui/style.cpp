#include "platform/ui/style.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTranslator>
#include <QWidget>

namespace ui {

const char* const kStationFontFamily = "WenQuanYi Micro Hei";

StationStyle::StationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int StationStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
  if (metric == PM_TextCursorWidth) return kWideCaretWidth;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

int StationStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* return_data) const {
  // The platform's mask character is a dot; the station's boxes show "*".
  if (hint == SH_LineEdit_PasswordCharacter) return kPasswordCharacter;
  return QProxyStyle::styleHint(hint, option, widget, return_data);
}

namespace {

// The base style draws a control's focus only in a window where the focus
// last moved by the keyboard (Tab), and forgets it at a mouse click: a box
// the program focuses, or a button the focus reaches from a handler, would
// show nothing. Every window of the station is a keyboard form, so each
// window takes that mark whenever a control of it gets the focus.
class KeyboardFocusMarks : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
      QWidget* window = static_cast<QWidget*>(watched)->window();
      if (!window->testAttribute(Qt::WA_KeyboardFocusChange)) window->setAttribute(Qt::WA_KeyboardFocusChange);
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void StationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  if (element != PE_FrameFocusRect || !option || !painter) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  QPalette::ColorRole role = QPalette::WindowText;
  if (qobject_cast<const QAbstractItemView*>(widget) || (option->state & State_Item)) {
    role = (option->state & State_Selected) ? QPalette::HighlightedText : QPalette::Text;
  } else if (qobject_cast<const QAbstractButton*>(widget)) {
    role = QPalette::ButtonText;
  }
  const QRect frame = option->rect.adjusted(0, 0, -1, -1);
  if (frame.width() < 2 || frame.height() < 2) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(option->palette.color(role), 1, Qt::DotLine));
  painter->drawRect(frame);
  painter->restore();
}

void install_station_style(QApplication& app) {
  app.setStyle(new StationStyle);  // the application takes ownership
  app.installEventFilter(new KeyboardFocusMarks(&app));
  QFont font(QString::fromLatin1(kStationFontFamily));
  font.setPixelSize(12);
  app.setFont(font);

  // Qt's own captions (是/否, 确定/取消, the file dialogs) in Chinese, as on
  // a Chinese desktop, whatever the locale the program was started in.
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(translator);
  } else {
    delete translator;  // without the translations package the captions stay English
  }
}

}  // namespace ui
