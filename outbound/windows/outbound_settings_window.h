// "出库设置": which template of the folder 票据 the outbound tickets print
// with, kept in 票据/config.ini. Opened modally from the menu.
#pragma once

#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace outbound {

class OutboundSettingsWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 573;
  static constexpr int kHeight = 373;

  explicit OutboundSettingsWindow(shell::Station& station, QWidget* parent = nullptr);

  // 按钮1: the combo box's text becomes the choice.
  void save_template_choice();

  ui::TabBox* 高级选择夹1;
  ui::Label* 标签1;
  ui::ComboBox* 组合框出库单;
  ui::Button* 按钮1;
};

}  // namespace outbound
