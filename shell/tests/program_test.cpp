/*
 * Runs the station from start to exit inside the real event loop, once through a login and the
 * main window's exit button and once by leaving from the login. The dialog answers are lined up
 * before run_station, which returns only when the loop has ended. Both paths must end the program
 * exactly once and leave one backup in the back folder.
 */
#include <filesystem>
#include <QApplication>
#include <QTimer>

#include "shell/windows/login_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "testing/window_test.h"

namespace {

// The whole run through the event loop, as the program entry does it.
class ProgramTest : public harness::WindowTest {
 protected:
  // The base fixture's station is put back to its state before a start, so that the run itself has
  // to fill in the names.
  void SetUp() override {
    WindowTest::SetUp();
    station.database.close();
    station.own_unit_name.clear();
    station.current_operator_name.clear();
    std::filesystem::create_directory(path("back"));
    station.end_program = [this] {
      ++program_ends;
      QCoreApplication::exit(0);
    };
    // A run that does not end fails instead of hanging.
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
      ADD_FAILURE() << "the program did not end";
      QCoreApplication::exit(1);
    });
    safety.start(10000);
  }

  QTimer safety;
};

TEST_F(ProgramTest, StartLoginMenuAndExit) {
  std::string title;
  bool maximized = false;
  dialogs.expect_window<shell::LoginWindow>([&](shell::LoginWindow& login) {
    // Title and size state are copied here, while the login is up, because station.main_window is
    // null once run_station has returned.
    title = station.main_window->windowTitle().toStdString();
    maximized = station.main_window->isMaximized();
    type_text(login.编辑框_密码, kOperatorPassword);
    click(login.按钮_登录);
    // Once the login has closed, the clerk leaves through the exit button.
    QTimer::singleShot(0, qApp, [this] { click(station.main_window->超级按钮_退出); });
  });
  dialogs.expect_message("确认退出吗？").answer(ui::kYes);

  shell::Program program;
  shell::register_windows(program);
  EXPECT_EQ(shell::run_station(station, program), 0);

  EXPECT_EQ(title, std::string("Quillane系统3.9.0-") + kUnitName);
  EXPECT_TRUE(maximized);
  EXPECT_EQ(station.current_operator_name, kOperatorName);
  EXPECT_EQ(program_ends, 1);
  EXPECT_EQ(station.main_window, nullptr);
  EXPECT_EQ(list_folder("back"), std::vector<std::string>{"autoBack1"});
}

TEST_F(ProgramTest, ExitFromTheLoginEndsTheRun) {
  dialogs.expect_window<shell::LoginWindow>([&](shell::LoginWindow& login) { click(login.按钮_退出); });
  dialogs.expect_message("确认退出吗？").answer(ui::kYes);
  shell::Program program;
  shell::register_windows(program);
  EXPECT_EQ(shell::run_station(station, program), 0);
  EXPECT_EQ(program_ends, 1);
  // Nobody logged in, so the name cleared in SetUp stays empty, yet the backup is still made.
  EXPECT_EQ(station.current_operator_name, "");
  EXPECT_EQ(list_folder("back"), std::vector<std::string>{"autoBack1"});
}

}  // namespace
