// upgrade_tool: brings a data file written by the older build to the schema
// of station. It runs from the station's program folder, proposes the
// sgdat.dat there and reads the data-file password from the config.ini
// there; it takes no arguments.
#include <QApplication>

#include "platform/ui/style.h"
#include "upgrade_tool/upgrade_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::install_station_style(app);
  upgrade_tool::UpgradeWindow window(QCoreApplication::applicationDirPath().toStdString());
  window.show();
  app.exec();
  return 0;
}
