// Page "电子秤" of the settings window: the scale's port, line and frame
// layout, saved to config.ini [电子秤]; scale models exported to and
// imported from dzccs.ini; and the port test with the settings as they
// stand, saved or not.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "shell/windows/system_settings_window.h"
#include "tickets/scale_frames.h"
#include "tickets/windows/scale_import_window.h"
#include "tickets/windows/scale_test_window.h"

namespace tickets {

class ScaleSettingsPage : public shell::SettingsPage, public UnsavedScaleSettings, public ScaleModelTarget {
 public:
  ScaleSettingsPage(shell::SystemSettingsWindow& window, QWidget& page);

  // The saved settings into the boxes (each time the page is shown).
  void load() override;
  void save_scale_settings();    // 按钮_常规_保存
  void export_scale_model();     // 按钮_导出
  void open_scale_import();      // 按钮_导入
  void open_scale_test();        // 按钮_测试

  ScaleSettingTexts unsaved_scale_settings() const override;
  void use_scale_model(const ScaleSettingTexts& model) override;

  ui::ShapeBox* 外形框2;
  ui::EditBox* 编辑框_秤名称;
  ui::ComboBox* 组合框_端口号;
  ui::ComboBox* 组合框_波特率;
  ui::ComboBox* 组合框_数据位;
  ui::ComboBox* 组合框_停止位;
  ui::ComboBox* 组合框_校验位;
  ui::EditBox* 编辑框_数据长度;
  ui::EditBox* 编辑框_起始标志;
  ui::EditBox* 编辑框_称重数据长度;
  ui::EditBox* 编辑框_称重数据起始;
  ui::ComboBox* 组合框_高位在前;
  ui::Button* 按钮_导入;
  ui::Button* 按钮_导出;
  ui::Button* 按钮_测试;
  ui::Button* 按钮_常规_保存;

 private:
  void message(const std::string& text);

  shell::SystemSettingsWindow& window_;
};

}  // namespace tickets
