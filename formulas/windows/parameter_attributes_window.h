// How an entered parameter's value is checked and what it starts with. Opened
// by the variety parameters window, beside which it stays open.
#pragma once

#include <QPointer>

#include <string>

#include "formulas/windows/variety_parameters_window.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace formulas {

class ParameterAttributesWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 330;
  static constexpr int kHeight = 258;
  enum Mode { kAdd = 1, kEdit = 2 };

  ParameterAttributesWindow(shell::Station& station, VarietyParametersWindow& owner);

  // What the parameter window hands over before it shows this one.
  std::string attr_variety_code;
  std::string attr_parameter_code;
  int attr_edit_mode = kAdd;

  void toggle_value_check();         // 选择框_验证 clicked
  void save_parameter_attributes();  // 按钮1

  ui::Label* 标签1;
  ui::CheckBox* 选择框_验证;
  ui::EditBox* 编辑框_最小值;
  ui::EditBox* 编辑框_最大值;
  ui::EditBox* 编辑框_长度;
  ui::EditBox* 编辑框_默认值;
  ui::Button* 按钮1;
  ui::Button* 按钮2;

 private:
  QPointer<VarietyParametersWindow> owner_;
};

}  // namespace formulas
