// "秤重值手工输入": a weight typed by hand in the manual weighing mode, handed
// back through station.weight_result exactly as typed ("" for none).
#pragma once

#include <functional>

#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace tickets {

class ManualWeightDialog : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 384;
  static constexpr int kDesignHeight = 167;

  // `on_confirm` runs when 确认 takes the weight: the purchase ticket window
  // locks its weighing-mode button there; the outbound window passes none.
  ManualWeightDialog(shell::Station& station, QWidget* parent, std::function<void()> on_confirm = {});

  void accept_manual_weight();  // 按钮1, or Enter on it
  void cancel_manual_weight();  // 按钮2, or Enter on it

  ui::EditBox* 编辑框1;
  ui::Button* 按钮1;
  ui::Button* 按钮2;

 private:
  std::function<void()> on_confirm_;
};

}  // namespace tickets
