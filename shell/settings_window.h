// The station's settings window: one tab box of five pages. The window
// places itself, and fills the page shown (each time it is shown) through
// that page's loader. The shell brings the pages "车 型" and "检斤员"; the
// program entry hands in builders for the other pages.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "shell/station.h"

namespace shell {

class SystemSettingsWindow;

// One page of the settings window.
class SettingsPage {
 public:
  virtual ~SettingsPage() = default;
  // The page loader: shows the data file's current state. Runs every time
  // the page is shown.
  virtual void load() = 0;
};

// Makes a page's controls on `page` (the empty tab page).
using SettingsPageBuilder =
    std::function<std::unique_ptr<SettingsPage>(SystemSettingsWindow& window, QWidget& page)>;
// Page index -> builder, for the pages the shell does not bring.
using SettingsPages = std::map<int, SettingsPageBuilder>;

// Where the settings window goes: left = (main width - own width) / 2 + 80
// (cut toward zero), top = 70.
ScreenPoint settings_window_position(int main_width, int own_width);

class SystemSettingsWindow : public ui::Window {
  Q_OBJECT
 public:
  static constexpr int kScalePage = 0;
  static constexpr int kVehicleTypesPage = 1;
  static constexpr int kParameterNamesPage = 2;
  static constexpr int kVarietiesPage = 3;
  static constexpr int kOperatorsPage = 4;

  SystemSettingsWindow(Station& station, const SettingsPages& pages, QWidget* parent = nullptr);
  ~SystemSettingsWindow() override;

  Station& station() { return station_; }
  // The page object of a page index; null for a page nobody built.
  SettingsPage* page(int index) const;
  // Runs the loader of the page.
  void load_page(int index);

  ui::Label* 标签1;
  ui::TabBox* 高级选择夹;

 private:
  Station& station_;
  std::map<int, std::unique_ptr<SettingsPage>> pages_;
};

// Page "车 型": the vehicle types of 车种表.
class VehicleTypesPage : public SettingsPage {
 public:
  VehicleTypesPage(Station& station, QWidget& page);
  void load() override;
  void add_vehicle_type();
  void delete_vehicle_type();

  ui::ListBox* 列表框1;
  ui::Button* 按钮_车种_增加;
  ui::Button* 按钮_车种_删除;

 private:
  Station& station_;
  QWidget& page_;
};

// Page "检斤员": the operators and their passwords.
class OperatorsPage : public SettingsPage {
 public:
  static constexpr int kNameBytes = 8;
  static constexpr int kPasswordCharacters = 10;

  OperatorsPage(Station& station, QWidget& page);
  void load() override;
  void start_add();
  void start_modify();
  void confirm();
  void cancel();
  void delete_operator();

  ui::ListBox* 列表框_检斤员;
  ui::Button* 按钮_添加用户;
  ui::Button* 按钮_删除用户;
  ui::Button* 按钮_修改用户;
  ui::GroupBox* 分组框_检斤员;
  ui::Label* 标签_检斤员姓名;
  ui::EditBox* 编辑框_检斤员姓名;
  ui::Label* 标签_设置密码;
  ui::EditBox* 编辑框_检斤员密码;
  ui::Button* 按钮_确认;
  ui::Button* 按钮_取消;

 private:
  void close_edit_group();
  void message(const std::string& text);

  Station& station_;
  QWidget& page_;
};

}  // namespace shell
