// The main window: stays open for the whole run, holds the side bar with
// the roll-up menu through which every other window is opened, and runs the
// start sequence, the login and the exit question.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/ui/controls.h"
#include "shell/windows/program.h"
#include "shell/windows/station.h"

namespace shell {

// Where a window of the given outer size goes in the main window's client
// area beside the side bar (see MainWindow::center_in_main_window).
ScreenPoint centred_position(int side_bar_width, int client_width, int client_height, int main_left,
                             int main_top, int width, int height);

// The same for any window of the run: by the station's main window, or
// centred on the screen while there is none.
ScreenPoint center_in_main_window(const Station& station, int width, int height);

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSideBarWidth = 176;
  static constexpr const char* kTitlePrefix = "Quillane系统3.9.0-";

  MainWindow(Station& station, MenuTable menu, QWidget* parent = nullptr);
  explicit MainWindow(Station& station, QWidget* parent = nullptr) : MainWindow(station, MenuTable(), parent) {}
  ~MainWindow() override;

  // The start sequence: background picture, display colours, the data file,
  // the unit name, the title. False when the data file could not be opened:
  // the message has been shown and the program must end.
  bool start();

  // What a click on the menu item does; group and item counted from 0, as
  // the roll-up menu gives them.
  void open_menu_window(int group, int item);
  void open_menu_item(const std::string& group, const std::string& item);

  // Where a window of the given outer size is placed: centred in the client
  // area beside the side bar (over the whole client area when it does not
  // fit there), its top at most 150 pixels down; in screen pixels.
  ScreenPoint center_in_main_window(int width, int height) const;

  // One instance of a non-modal window per key: the first call makes it
  // (parented to this window) and shows it; later calls while it exists
  // bring it to the front. The window should delete itself on close.
  QWidget* show_single(const std::string& key, const std::function<QWidget*()>& make);

  Station& station() { return station_; }

  // Controls.
  ui::Label* 边栏;
  ui::RollUpMenu* 卷帘式菜单1;
  ui::ShapeBox* 外形框_联系我;
  ui::Button* 超级按钮_退出;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void first_activated();
  void lay_out_side_bar();

  Station& station_;
  MenuTable menu_;
  QPixmap background_;
  bool activated_once_ = false;
  std::map<std::string, QPointer<QWidget>> single_windows_;
};

}  // namespace shell
