#include "platform/ui/style.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QTextEdit>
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
#include <QWindow>

namespace ui {

namespace {

// A window whose title is empty gets an empty title bar. The platform lets
// no title be empty and would put the program's file name there
// ("station"); a single blank is as empty to the eye and is shown as it is.
// Only what the window system is told changes: the widget keeps its empty
// title.
class EmptyTitleBars : public QObject {
 public:
  explicit EmptyTitleBars(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("station_empty_title_bars")); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // Shown: the platform window exists and is not yet mapped.
    if (event->type() != QEvent::Show && event->type() != QEvent::WindowTitleChange) return false;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow() || !widget->windowTitle().isEmpty()) return false;
    QWindow* window = widget->windowHandle();
    const QString blank(QLatin1Char(' '));
    if (window && window->title() != blank) window->setTitle(blank);
    return false;
  }
};

}  // namespace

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

// The base style draws the focus of a button, a list or a combo box only in
// a window where the focus has moved by the Tab key: a box the program
// focuses, or a button the focus reaches from a handler, would show
// nothing. Every window of the station is a keyboard form, so each window
// takes that mark whenever a control of it gets the focus.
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

namespace {

// The focus mark inside `rect`, drawn as the focus frame primitive.
void draw_focus_mark(const QStyle& style, const QStyleOption& option, const QRect& rect, QPainter* painter,
                     const QWidget* widget) {
  QStyleOptionFocusRect focus;
  focus.QStyleOption::operator=(option);
  focus.rect = rect;
  focus.state |= QStyle::State_KeyboardFocusChange;
  style.drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
}

}  // namespace

void StationStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (!option || !painter || !(option->state & State_HasFocus)) return;
  if (element == CE_PushButton || element == CE_TabBarTabLabel) {
    draw_focus_mark(*this, *option, option->rect.adjusted(3, 3, -3, -3), painter, widget);
  } else if (element == CE_ShapedFrame && qobject_cast<const QAbstractScrollArea*>(widget)) {
    // A scrolled view (a print viewer's pages) shows its focus on its frame;
    // a text box shows its caret, a list its current item, when it has one.
    const auto* list = qobject_cast<const QAbstractItemView*>(widget);
    const bool marked_inside = qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
                               (list && list->currentIndex().isValid());
    if (!marked_inside) draw_focus_mark(*this, *option, option->rect, painter, widget);
  }
}

void StationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if (control != CC_ComboBox || !option || !painter || !(option->state & State_HasFocus)) return;
  const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
  if (!combo || combo->editable) return;  // an editable one shows its caret
  const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
  draw_focus_mark(*this, *option, field.adjusted(0, 1, 0, -1), painter, widget);
}

void install_station_style(QApplication& app) {
  app.setStyle(new StationStyle);  // the application takes ownership
  if (!app.findChild<KeyboardFocusMarks*>(QStringLiteral("station_keyboard_focus_marks"), Qt::FindDirectChildrenOnly)) {
    auto* marks = new KeyboardFocusMarks(&app);
    marks->setObjectName(QStringLiteral("station_keyboard_focus_marks"));
    app.installEventFilter(marks);
  }
  if (!app.findChild<EmptyTitleBars*>(QStringLiteral("station_empty_title_bars"), Qt::FindDirectChildrenOnly)) {
    app.installEventFilter(new EmptyTitleBars(&app));
  }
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
