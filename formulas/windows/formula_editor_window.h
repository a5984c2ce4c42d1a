// The formula editor: the deduction formulas (扣量, 扣价, 扣款) and the amount
// formula of one variety, with the small builder that writes the usual
// "so much per step above a standard value" rule as formula text.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formulas/tables.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace shell {
class Station;
}

namespace formulas {

// The builder's text: "[operand]" (when given), "-standard", the step
// ("(...)" for a step of exactly "1", else "(...)/step"), then "*" and the
// deduction per step with every "%" after its first character made a share
// of the page's base value (净重 for 扣量, 标准单价 for 扣价, 金额 for 扣款; the
// amount page adds no deduction). Empty when nothing was given.
std::string build_step_formula(const std::string& operand, const std::string& standard_value,
                               const std::string& step, const std::string& per_step,
                               tables::FormulaType page);

class FormulaEditorWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 668;
  static constexpr int kHeight = 498;

  // The variety is the one selected on the variety page when it opens.
  FormulaEditorWindow(shell::Station& station, std::string variety_code, const std::string& variety_name,
                      QWidget* parent = nullptr);

  const std::string& variety_code() const { return formula_variety_code_; }

  // Handlers, by the control that runs them.
  void switch_formula_page(int index);     // 选择夹1
  void show_deduction_formula();           // the shown deduction page's list
  void show_amount_formula();              // 超级列表框_金额
  void add_formula();                      // 按钮1
  void modify_formula();                   // 按钮3
  void delete_formula();                   // 按钮2
  void generate_formula();                 // 按钮_生成公式
  void toggle_percent();                   // 按钮4
  void save_amount_formula();              // 按钮17

  ui::Label* 标签1;
  ui::TabBox* 选择夹1;
  ui::Grid* 超级列表框_扣量;
  ui::Grid* 超级列表框_扣价;
  ui::Grid* 超级列表框_扣款;
  ui::Grid* 超级列表框_金额;

  ui::GroupBox* 分组框_公式设置;
  ui::ComboBox* 组合框1;
  ui::EditBox* 编辑框2;
  ui::GroupBox* 分组框_条件;
  ui::ComboBox* 组合框2;
  ui::EditBox* 编辑框3;
  ui::EditBox* 编辑框4;
  ui::EditBox* 编辑框1;
  ui::EditBox* 编辑框5;

  ui::ShapeBox* 外形框1;
  ui::ComboBox* 组合框3;
  ui::EditBox* 编辑框8;
  ui::EditBox* 编辑框9;
  ui::Label* 标签12;
  ui::EditBox* 编辑框10;
  ui::Button* 按钮4;
  ui::Button* 按钮_生成公式;

  QWidget* 画板1;
  ui::OptionBox* 单选框1;
  ui::OptionBox* 单选框2;
  ui::OptionBox* 单选框3;
  ui::EditBox* 编辑框6;
  ui::EditBox* 编辑框7;
  ui::Button* 按钮17;
  ui::Label* 标签9;

  ui::Button* 按钮1;
  ui::Button* 按钮3;
  ui::Button* 按钮2;
  ui::Button* 按钮10;

 private:
  static constexpr int kDeductionPages = 3;
  static constexpr int kAmountPage = 3;

  void build();
  void load_formula_editor();
  // Re-reads the shown page's formulas into its list.
  void refresh_formula_list();
  void fill_deduction_list(int page);
  void fill_amount_list();
  int shown_page() const;
  ui::Grid* deduction_list(int page) const;
  // The code of the computed parameter picked in 组合框1, or nullptr when
  // its text belongs to no item.
  const std::string* picked_parameter_code() const;
  tables::FormulaEntry entry_from_boxes(int page, const std::string& parameter_code) const;
  void select_first_row_named(ui::Grid& list, const std::string& name);

  std::string formula_variety_code_;
  std::vector<std::string> formula_parameter_codes_;
  // One per deduction page: the rows read and their ids, in list order.
  std::array<std::vector<tables::FormulaRow>, kDeductionPages> formula_rows_;
  std::array<std::vector<long long>, kDeductionPages> formula_ids_;
  std::vector<tables::FormulaRow> amount_formula_rows_;
  // Set while the program itself fills or selects, so the lists' selection
  // events do not run their handlers in between.
  bool filling_ = false;
};

}  // namespace formulas
