#include "platform/ui/style.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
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

void install_station_style(QApplication& app) {
  app.setStyle(new StationStyle);  // the application takes ownership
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
