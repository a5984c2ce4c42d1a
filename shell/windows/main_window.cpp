#include "shell/windows/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

#include "platform/db/settings.h"
#include "platform/ini/ini.h"
#include "platform/ui/colour.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/layout.h"
#include "shell/maintenance.h"
#include "shell/operators.h"
#include "shell/windows/data_file_session.h"
#include "shell/windows/lifecycle.h"
#include "shell/windows/login_window.h"

namespace shell {

namespace {

constexpr int kDesignWidth = 903;
constexpr int kDesignHeight = 679;
constexpr int kFootHeight = 72;
// Packed with the lowest byte first: 58 + 110 x 256 + 165 x 65536 = 10841658.
constexpr long long kSideBarColour = 58 | (110 << 8) | (165 << 16);

}  // namespace

// With a side bar of 176 and a client area of 1024 x 768, a 600 x 400 window leaves a room of 248,
// so left is 176 + 124 = 300, and top is 184, cut to 150. A window 900 wide leaves -52 and is
// centred over the whole width, at 62. Fractions are cut towards zero before the main window's
// position is added.
ScreenPoint centred_position(int side_bar_width, int client_width, int client_height, int main_left,
                             int main_top, int width, int height) {
  const double room = static_cast<double>(client_width) - side_bar_width - width;
  // The room is a difference of whole numbers, so the small threshold amounts to room > 0; a
  // window that fits exactly already counts as not fitting.
  const double left = room > 1e-7 ? side_bar_width + room / 2.0 : (client_width - width) / 2.0;
  double top = (client_height - height) / 2.0;
  if (top > 150) top = 150;
  return {static_cast<int>(std::trunc(left)) + main_left, static_cast<int>(std::trunc(top)) + main_top};
}

ScreenPoint center_in_main_window(const Station& station, int width, int height) {
  if (station.main_window) return station.main_window->center_in_main_window(width, height);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen a 1024 x 768 area at the origin stands in, so a 400 x 300 window goes to 312,
  // 234.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  return {area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2};
}

MainWindow::MainWindow(Station& station, MenuTable menu, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station), menu_(std::move(menu)) {
  setObjectName("MainWindow");
  setWindowTitle("Quillane系统 Ver3.8.2");
  resize(kDesignWidth, kDesignHeight);

  // Placed by lay_out_side_bar, which follows the window's height.
  ui::place_controls(this, {
                               {边栏, "边栏", "", 0, 0, kSideBarWidth, kDesignHeight},
                               {卷帘式菜单1, "卷帘式菜单1", "", 0, 0, kSideBarWidth, kDesignHeight - kFootHeight},
                               {外形框_联系我, "外形框_联系我", "", 0, kDesignHeight - kFootHeight, kSideBarWidth,
                                kFootHeight},
                           });
  边栏->set_back_colour(kSideBarColour);
  外形框_联系我->setFrameShape(QFrame::NoFrame);
  for (const MenuGroup& group : menu_layout()) {
    QStringList items;
    for (const std::string& item : group.items) items << QString::fromStdString(item);
    const int g = 卷帘式菜单1->add_group(QString::fromStdString(group.caption), items);
    for (int i = 0; i < 卷帘式菜单1->item_count(g); ++i) {
      QToolButton* item = 卷帘式菜单1->item_button(g, i);
      // White on the side bar's blue; the face an item shows under the mouse
      // and while pressed is drawn from Button, so it is a darker blue that
      // keeps the white caption readable (the default face is near white).
      QPalette palette = item->palette();
      palette.setColor(QPalette::ButtonText, Qt::white);
      palette.setColor(QPalette::Button, ui::from_windows_colour(kSideBarColour).darker(160));
      item->setPalette(palette);
    }
  }
  // Made after the menu, so that it comes after the menu's buttons in the
  // focus order: the keyboard starts in the menu (Enter on a focused button
  // clicks it, and 退出 asks to end the program).
  ui::place_controls(外形框_联系我, {{超级按钮_退出, "超级按钮_退出", "退出", 38, 18, 100, 36}});
  connect(卷帘式菜单1, &ui::RollUpMenu::item_clicked, this,
          [this](int group, int item) { open_menu_window(group, item); });

  connect(超级按钮_退出, &QPushButton::clicked, this, [this] {
    if (confirm_and_exit(station_, this)) close();
  });

  lay_out_side_bar();
  station_.main_window = this;
}

MainWindow::~MainWindow() {
  // A station that points to another main window by now keeps that pointer.
  if (station_.main_window == this) station_.main_window = nullptr;
}

bool MainWindow::start() {
  // A second run on the folder stops here, before it touches anything.
  if (!hold_program_folder(station_)) return false;
  // What a killed run left of its copies goes before anything is opened.
  remove_stray_temporaries(station_.program_folder);

  background_ = QPixmap(QString::fromStdString(station_.path("backpic.jpg")));

  ini::IniFile config;
  config.load(station_.path("config.ini"));
  station_.caption_text_colour = config.integer("项目", "前景色", kDefaultCaptionTextColour);
  station_.caption_back_colour = config.integer("项目", "背景色", kDefaultCaptionBackColour);
  station_.input_text_colour = config.integer("有效", "前景色", kDefaultInputTextColour);
  station_.input_back_colour = config.integer("有效", "背景色", kDefaultInputBackColour);
  station_.disabled_back_colour = config.integer("无效", "背景色", kDefaultDisabledBackColour);

  station_.data_file_password = db::data_file_password(station_.program_folder);
  // A file without the tables (or, for the newer build, the columns) the
  // station reads, or one it cannot write, is refused as unopenable.
  std::string refused;
  if (!open_station_data_file(station_, &refused)) {
    station_.dialogs().message_box(refused, "错误消息");
    return false;
  }

  // A file without its one settings row gives an empty unit name.
  station_.own_unit_name = operators::unit_name(station_.database);
  // A report connection may only read: it must find the stored queries in
  // step already.
  station_.database.bring_views_in_step();

  setWindowTitle(QString::fromUtf8(kTitlePrefix) + QString::fromStdString(station_.own_unit_name));
  return true;
}

void MainWindow::open_menu_window(int group, int item) {
  const std::vector<MenuGroup>& layout = menu_layout();
  // Checked while still signed: a -1 would turn into a huge subscript in the casts below.
  if (group < 0 || group >= static_cast<int>(layout.size())) return;
  const std::vector<std::string>& items = layout[static_cast<std::size_t>(group)].items;
  if (item < 0 || item >= static_cast<int>(items.size())) return;
  open_menu_item(layout[static_cast<std::size_t>(group)].caption, items[static_cast<std::size_t>(item)]);
}

// The group is part of the key because captions repeat: 修改删除 is item 2 of the first group and item
// 4 of the second, counted from 0.
void MainWindow::open_menu_item(const std::string& group, const std::string& item) {
  if (const MenuOpener* open = menu_.find(group, item)) (*open)(*this);
}

ScreenPoint MainWindow::center_in_main_window(int width, int height) const {
  const QRect frame = frameGeometry();
  return centred_position(边栏->width(), this->width(), this->height(), frame.x(), frame.y(), width, height);
}

QWidget* MainWindow::show_single(const std::string& key, const std::function<QWidget*()>& make) {
  // A new key starts with a null pointer, and a QPointer turns null again when its window is
  // deleted, so both cases lead to make. The reference stays good even if make opens another
  // single window, as inserting into a std::map does not move its entries.
  QPointer<QWidget>& window = single_windows_[key];
  if (!window) {
    window = make ? make() : nullptr;
    // The key stays with a null pointer, so a later call tries again.
    if (!window) return nullptr;
    window->show();
  } else if (window->isMinimized()) {
    window->showNormal();
  } else {
    window->show();
  }
  window->raise();
  window->activateWindow();
  return window;
}

bool MainWindow::event(QEvent* event) {
  const bool result = QWidget::event(event);
  if (event->type() == QEvent::WindowActivate && !activated_once_) {
    // Set before the call is queued, so that another activation in the meantime cannot queue a
    // second login.
    activated_once_ = true;
    // After the activation has been handled, so that the login opens over a
    // main window that is fully shown.
    QMetaObject::invokeMethod(this, [this] { first_activated(); }, Qt::QueuedConnection);
  }
  return result;
}

void MainWindow::first_activated() {
  lay_out_side_bar();
  // This runs from the event queue, so the station may have been stopped since the activation.
  if (station_.stopped) return;
  LoginWindow login(station_, this);
  station_.dialogs().run_modal(login);
}

// At the design height of 679 the menu gets 607 pixels and the foot starts at 607. Below 72 the
// menu shrinks to nothing and the foot stays at the top edge instead of moving above it.
void MainWindow::lay_out_side_bar() {
  const int h = height();
  边栏->setGeometry(0, 0, kSideBarWidth, h);
  卷帘式菜单1->setGeometry(0, 0, kSideBarWidth, std::max(0, h - kFootHeight));
  外形框_联系我->setGeometry(0, std::max(0, h - kFootHeight), kSideBarWidth, kFootHeight);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lay_out_side_bar();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A stopped station has no question left to ask; otherwise a refused question ignores the event,
  // which keeps the window open.
  if (station_.stopped || confirm_and_exit(station_, this)) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (background_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(rect(), background_);
}

}  // namespace shell
