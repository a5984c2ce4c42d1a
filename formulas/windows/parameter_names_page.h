// Page "参数名" of the settings window: the parameter names a variety's
// tickets can record.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "shell/windows/system_settings_window.h"

namespace formulas {

class ParameterNamesPage : public shell::SettingsPage {
 public:
  ParameterNamesPage(shell::Station& station, QWidget& page);

  void load() override;
  void show_parameter_row();     // a row of the list picked
  void add_parameter_name();     // 按钮_参数_增加
  void modify_parameter_name();  // 按钮_参数_修改
  void delete_parameter_name();  // 按钮_参数_删除

  ui::Grid* 超级列表框_参数名;
  ui::ShapeBox* 外形框3;
  ui::EditBox* 编辑框_编号;
  ui::EditBox* 编辑框_参数名;
  ui::OptionBox* 单选框_输入1;
  ui::OptionBox* 单选框_计算1;
  ui::Button* 按钮_参数_增加;
  ui::ShapeBox* 外形框5;
  ui::EditBox* 编辑框_编号1;
  ui::EditBox* 编辑框_参数名1;
  ui::OptionBox* 单选框_输入;
  ui::OptionBox* 单选框_计算;
  ui::Button* 按钮_参数_修改;
  ui::Button* 按钮_参数_删除;

 private:
  void message(const std::string& text);

  shell::Station& station_;
  QWidget& page_;
};

}  // namespace formulas
