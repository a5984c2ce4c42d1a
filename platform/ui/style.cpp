#include "platform/ui/style.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace ui {

const char* const kStationFontFamily = "WenQuanYi Micro Hei";

StationStyle::StationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int StationStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
  if (metric == PM_TextCursorWidth) return kWideCaretWidth;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

void install_station_style(QApplication& app) {
  app.setStyle(new StationStyle);  // the application takes ownership
  QFont font(QString::fromLatin1(kStationFontFamily));
  font.setPixelSize(12);
  app.setFont(font);
}

}  // namespace ui
