// "秤重值手工输入": a weight typed by hand in the manual weighing mode, handed
// back exactly as typed (nothing for an empty box, 取消 or the close box).
#pragma once

#include <functional>
#include <optional>
#include <string>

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

  // What 确认 took; nullopt until then, and after 取消 or the close box.
  const std::optional<std::string>& typed_weight() const { return typed_weight_; }

  ui::EditBox* 编辑框1;
  ui::Button* 按钮1;
  ui::Button* 按钮2;

 private:
  std::function<void()> on_confirm_;
  std::optional<std::string> typed_weight_;
};

// Runs ManualWeightDialog modally over `opener` and gives the weight typed.
std::optional<std::string> take_manual_weight(shell::Station& station, QWidget& opener,
                                              std::function<void()> on_confirm = {});

}  // namespace tickets
