// Shared main of every test binary.
//
// - Qt runs on the offscreen platform unless the caller chose one: ctest's
//   test discovery runs the binaries at build time, where there is no display.
// - The offscreen plugin's chatter about window features it lacks is dropped.
// - A modal window that stays open makes the test fail instead of hanging:
//   a watchdog closes it after a while, and a modal window still open when a
//   test ends fails the run.
// - The data file's stored queries are installed, as each program of the
//   station installs them at its start.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "shell/datafile.h"

namespace {

QtMessageHandler previous_handler = nullptr;

void filter_messages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  static const char* const noise[] = {
      "This plugin does not support",
      "QFont::fromString",
      "propagateSizeHints",
      "QPainter::begin: Paint device returned engine == 0",
      "Cannot create window: no screens available",
      "QXcbConnection",
      "qt.qpa.",
  };
  const QByteArray text = message.toUtf8();
  for (const char* n : noise) {
    if (text.contains(n)) return;
  }
  if (previous_handler) previous_handler(type, context, message);
}

int leftover_modal_windows = 0;

QString describe(QWidget* w) {
  return QStringLiteral("%1 \"%2\" (%3)")
      .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), w->objectName());
}

void close_widget(QWidget* w) {
  if (auto* dialog = qobject_cast<QDialog*>(w)) {
    dialog->reject();
  } else {
    w->close();
  }
}

// Closes a modal window that has been open for longer than any test needs.
class ModalWatchdog : public QObject {
 public:
  explicit ModalWatchdog(int limit_ms) : limit_ms_(limit_ms) {
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    timer_.start();
  }

 private:
  void check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != watched_) {
      watched_ = modal;
      since_.restart();
      return;
    }
    if (modal && since_.elapsed() > limit_ms_) {
      ADD_FAILURE() << "a modal window was left open: " << describe(modal).toStdString();
      close_widget(modal);
      watched_ = nullptr;
    }
  }

  int limit_ms_;
  QTimer timer_;
  QPointer<QWidget> watched_;
  QElapsedTimer since_;
};

// After each test: a modal window still shown is a failure of that test;
// every remaining top-level window is closed so the next test starts clean.
class WindowCleanup : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& info) override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->isModal()) {
        std::fprintf(stderr, "[  FAILED  ] %s.%s left a modal window open: %s\n", info.test_suite_name(),
                     info.name(), describe(w).toUtf8().constData());
        ++leftover_modal_windows;
      }
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) close_widget(w);
    }
    QApplication::processEvents();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  previous_handler = qInstallMessageHandler(filter_messages);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // As every program of the station does at its start.
  shell::datafile::install_station_views();

  int limit_ms = 15000;
  if (const char* v = std::getenv("STATION_TEST_MODAL_LIMIT_MS")) limit_ms = std::atoi(v);
  ModalWatchdog watchdog(limit_ms);
  ::testing::UnitTest::GetInstance()->listeners().Append(new WindowCleanup);

  const int result = RUN_ALL_TESTS();
  return result != 0 ? result : (leftover_modal_windows > 0 ? 1 : 0);
}
