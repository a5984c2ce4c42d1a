// "电子秤导入": the scale models of dzccs.ini; 导入 copies the chosen one into
// the scale page of the settings window (never its port, and nothing is
// saved: the clerk saves on the page). The window stays open.
#pragma once

#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"
#include "tickets/scale_frames.h"

namespace tickets {

// The settings page as the import writes into it.
class ScaleModelTarget {
 public:
  virtual ~ScaleModelTarget() = default;
  // The model's name and nine values (its port text is not used).
  virtual void use_scale_model(const ScaleSettingTexts& model) = 0;
};

class ScaleImportWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 512;
  static constexpr int kDesignHeight = 371;

  // Lists the models at once (list_scale_models).
  ScaleImportWindow(shell::Station& station, ScaleModelTarget& page, QWidget* parent);

  // The section names of dzccs.ini in file order, the first one shown; the
  // message "dzccs.ini文件不存在" when there is no such file.
  void list_scale_models();
  // 列表框1's selected model into 标签1 to 标签10.
  void show_scale_model();
  // 按钮1: the shown model into the page.
  void use_scale_model();

  ui::ListBox* 列表框1;
  ui::Label* 标签1;
  ui::Label* 标签2;
  ui::Label* 标签3;
  ui::Label* 标签4;
  ui::Label* 标签5;
  ui::Label* 标签6;
  ui::Label* 标签7;
  ui::Label* 标签8;
  ui::Label* 标签9;
  ui::Label* 标签10;
  ui::Button* 按钮1;

 private:
  ScaleModelTarget& page_;
};

}  // namespace tickets
