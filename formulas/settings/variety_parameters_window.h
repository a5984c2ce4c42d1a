// Which parameters a variety records on its tickets (VarietyParametersWindow)
// and how an entered parameter's value is checked and what it starts with
// (ParameterAttributesWindow). Both stay open beside the settings window.
#pragma once

#include <QPointer>

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace shell {
class Station;
}

namespace formulas {

// The marks of the "检验" and "输入" cells of the assigned-parameter list: a
// set flag shows "是", a clear one nothing.
inline constexpr char kFlagSetMark[] = "是";

class ParameterAttributesWindow;

class VarietyParametersWindow : public ui::Window {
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
  ParameterAttributesWindow* attributes_window() const { return attributes_.data(); }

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
  void message(const std::string& text);

  shell::Station& station_;
  std::vector<std::string> variety_codes_;
  std::vector<std::string> free_parameter_codes_;
  std::vector<bool> free_parameter_input_flags_;
  QPointer<ParameterAttributesWindow> attributes_;
  bool filling_ = false;
};

class ParameterAttributesWindow : public ui::Window {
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
  void message(const std::string& text);

  shell::Station& station_;
  QPointer<VarietyParametersWindow> owner_;
};

}  // namespace formulas
