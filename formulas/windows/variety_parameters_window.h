// Which parameters a variety records on its tickets. Stays open beside the
// settings window; its attributes window edits one parameter of the list.
#pragma once

#include <QPointer>

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace shell {
class Station;
}

namespace formulas {

// The marks of the "检验" and "输入" cells of the assigned-parameter list: a
// set flag shows "是", a clear one nothing.
inline constexpr char kFlagSetMark[] = "是";

class ParameterAttributesWindow;

class VarietyParametersWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 670;
  static constexpr int kHeight = 449;

  // Columns of 超级列表框_参数.
  enum Column { kName, kCheck, kMinimum, kMaximum, kLength, kDefault, kEntered, kCode };

  // Loaded hidden; open() fills and shows it.
  explicit VarietyParametersWindow(shell::Station& station, QWidget* parent = nullptr);

  // Fills the window for the variety of that name (the one selected on the
  // variety page) and shows it.
  void open(const std::string& variety_name);

  // The variety page changed the code of a variety (new_code not empty) or
  // deleted it (new_code empty) while this window is open. The varieties are
  // read again, so an assignment never goes to a code that is gone; an open
  // attributes window follows the new code, or closes with its variety.
  void variety_changed(const std::string& old_code, const std::string& new_code, const std::string& new_name);

  void reload_variety_parameters();  // 组合框1 selection changed
  void add_variety_parameter();      // 按钮_添加
  void remove_variety_parameter();   // 按钮2
  void edit_variety_parameter();     // 按钮3

  // The variety picked in 组合框1; empty when none.
  std::string picked_variety_code() const;
  // The attributes window while it is open.
  ParameterAttributesWindow* attributes_window() const;

  ui::ComboBox* 组合框1;
  ui::ListBox* 列表框_参数名;
  ui::Grid* 超级列表框_参数;
  ui::Button* 按钮_添加;
  ui::Button* 按钮2;
  ui::Button* 按钮3;

 private:
  ParameterAttributesWindow& new_attributes_window();
  // Fills 组合框1 with every variety, picks the one of that name and fills
  // both lists for it.
  void fill(const std::string& variety_name);

  std::vector<std::string> variety_codes_;
  std::vector<std::string> free_parameter_codes_;
  std::vector<bool> free_parameter_input_flags_;
  QPointer<ParameterAttributesWindow> attributes_;
  bool filling_ = false;
};

}  // namespace formulas
