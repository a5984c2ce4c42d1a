// "检斤窗口颜色设置": the five display colours of the purchase ticket window,
// chosen, kept in config.ini and applied to the window that opened it.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace shell {

class ColourSettingsWindow : public StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 285;
  static constexpr int kDesignHeight = 353;

  // `recolour_opener` runs after 应用 has set the station's colours: the
  // ticket window paints itself in them. Empty for none.
  ColourSettingsWindow(Station& station, std::function<void()> recolour_opener, QWidget* parent = nullptr);

  void load_colour_settings();   // when the window is made
  void apply_colour_settings();  // 应用颜色_按钮

  long long pending_caption_text_colour = 0;
  long long pending_caption_back_colour = 0;
  long long pending_input_text_colour = 0;
  long long pending_input_back_colour = 0;
  long long pending_disabled_back_colour = 0;
  std::string config_file_path;

  ui::GroupBox* 分组框1;
  ui::GroupBox* 分组框2;
  ui::GroupBox* 分组框3;
  ui::ColourPicker* 项目_前_颜色选择器;
  ui::ColourPicker* 项目_背_颜色选择器;
  ui::Label* 项目_标签;
  ui::ColourPicker* 有效_前_颜色选择器;
  ui::ColourPicker* 有效_背_颜色选择器;
  ui::EditBox* 有效_编辑框;
  ui::ColourPicker* 无效_背_颜色选择器;
  ui::EditBox* 无效_编辑框;
  ui::Button* 应用颜色_按钮;

 private:
  std::function<void()> recolour_opener_;
};

}  // namespace shell
