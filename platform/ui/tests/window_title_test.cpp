// What a window manager is told a station window is called, read back from
// the X server with xprop: a window whose title is empty names nothing (not
// the program's file), a titled one its title. It needs an X server, so it
// runs under Xvfb only (ctest's ui_window_title_under_xvfb).
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/style.h"
#include "platform/ui/window.h"

namespace {

// The value xprop shows for a text property of the window, without its
// quotes; "(none)" when it has none.
std::string property(QWidget& window, const char* name) {
  QProcess xprop;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // UTF-8 shown as it is
  xprop.setProcessEnvironment(env);
  xprop.start(QStringLiteral(STATION_XPROP),
              {QStringLiteral("-id"), QString::number(window.winId()), QString::fromLatin1(name)});
  if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) {
    ADD_FAILURE() << "xprop: " << xprop.readAllStandardError().toStdString();
    return {};
  }
  const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
  const qsizetype first = out.indexOf(QLatin1Char('"'));
  const qsizetype last = out.lastIndexOf(QLatin1Char('"'));
  if (first < 0 || last <= first) return "(none)";
  return out.mid(first + 1, last - first - 1).toStdString();
}

// A title bar that shows nothing: the property is missing or blank.
bool names_nothing(const std::string& shown) {
  return shown == "(none)" || QString::fromStdString(shown).trimmed().isEmpty();
}

void show_and_wait(QWidget& window) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

TEST(WindowTitle, AnEmptyTitleNamesNothingInTheTitleBarAndATitleItself) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (run under Xvfb)";
  ui::install_station_style(*qApp);
  ui::Window untitled;
  untitled.resize(200, 100);
  QMessageBox box;  // a message box without a title, as most of the station's are
  box.setText(QStringLiteral("删除成功"));
  ui::Window titled;
  titled.setWindowTitle(QStringLiteral("出库计划"));
  titled.resize(200, 100);
  for (QWidget* w : {static_cast<QWidget*>(&untitled), static_cast<QWidget*>(&box), static_cast<QWidget*>(&titled)}) {
    ASSERT_NO_FATAL_FAILURE(show_and_wait(*w));
  }
  for (QWidget* w : {static_cast<QWidget*>(&untitled), static_cast<QWidget*>(&box)}) {
    SCOPED_TRACE(w->metaObject()->className());
    EXPECT_EQ(w->windowTitle(), QString()) << "the window keeps its empty title";
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
      const std::string shown = property(*w, name);
      EXPECT_TRUE(names_nothing(shown)) << name << " names \"" << shown << "\"";
    }
  }
  EXPECT_EQ(property(titled, "_NET_WM_NAME"), "出库计划");

  // A title taken away again leaves the bar empty once more.
  titled.setWindowTitle(QString());
  QApplication::processEvents();
  EXPECT_TRUE(names_nothing(property(titled, "_NET_WM_NAME"))) << property(titled, "_NET_WM_NAME");
  EXPECT_TRUE(names_nothing(property(titled, "WM_NAME"))) << property(titled, "WM_NAME");
}

}  // namespace
