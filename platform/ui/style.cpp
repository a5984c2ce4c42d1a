#include "platform/ui/style.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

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

void install_station_style(QApplication& app) {
  app.setStyle(new StationStyle);  // the application takes ownership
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
