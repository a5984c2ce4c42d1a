// Page "品 种" of the settings window: the varieties with their pricing
// schemes and grade prices, and the doors to their parameters and formulas.
#pragma once

#include <QPointer>

#include <string>
#include <vector>

#include "formulas/tables.h"
#include "formulas/windows/variety_parameters_window.h"
#include "platform/ui/controls.h"
#include "shell/windows/system_settings_window.h"

namespace formulas {

// The ticket templates offered: the *.grf files (without case) of the
// folder 票据 of the program folder, sorted by name; none when it is missing.
std::vector<std::string> ticket_template_files(const std::string& program_folder);

// The build's answer to a stored ticket template that is not among the
// listed files (read with station.variants.get<VarietyPageVariant>()). The
// default is this build's: a message, and no template selected. The older
// build's entry sets it false: no message, and the box keeps the item it
// showed.
struct VarietyPageVariant {
  bool report_missing_template = true;
};

// Under the older schema (shell::SchemaFact) the page has no yard rate: no
// 编辑框_场地扣量比 (null) and neither of its labels, and the variety is
// read and written without 场地扣量.
class VarietyPage : public shell::SettingsPage {
 public:
  enum Mode { kNone = 0, kNew = 1, kSelected = 2 };

  VarietyPage(shell::Station& station, QWidget& page);

  void load() override;
  void load_variety_row();          // 超级列表框_品种 selection changed
  void update_grade_price_group();  // 组合框_定价方案 selection changed
  void start_new_variety();         // 按钮_品种_添加
  void save_variety();              // 按钮_品种_保存
  void delete_variety();            // 按钮_品种_删除
  void open_variety_parameters();   // 按钮_品种_选择参数
  void open_formula_editor();       // 按钮_品种_计算公式

  int variety_edit_mode() const { return variety_edit_mode_; }
  // The parameter window while it is open.
  VarietyParametersWindow* parameters_window() const { return parameters_window_.data(); }

  ui::Grid* 超级列表框_品种;
  ui::EditBox* 编辑框_品种编号;
  ui::EditBox* 编辑框_品名;
  ui::ComboBox* 组合框_定价方案;
  ui::ComboBox* 组合框_票据;
  ui::ComboBox* 组合框_打印机;
  ui::CheckBox* 选择框_使用;
  ui::EditBox* 编辑框_扦样加量;
  ui::EditBox* 编辑框_场地扣量比 = nullptr;  // null under the older schema
  ui::GroupBox* 分组框_单价;
  std::vector<ui::EditBox*> grade_boxes;  // 编辑框_单价1 ... 编辑框_单价10
  ui::Button* 按钮_品种_选择参数;
  ui::Button* 按钮_品种_计算公式;
  ui::Button* 按钮_品种_添加;
  ui::Button* 按钮_品种_删除;
  ui::Button* 按钮_品种_保存;

 private:
  // The selected row; -1 when none.
  int selected_row() const { return 超级列表框_品种->selected_row(); }
  void clear_form();
  void message(const std::string& text);
  // Says which grade holds a text that is no number; false then.
  bool grade_prices_are_numbers(const tables::GradePrices& grades);

  shell::Station& station_;
  QWidget& page_;
  const bool with_yard_rate_;
  int variety_edit_mode_ = kNone;
  QPointer<VarietyParametersWindow> parameters_window_;
  bool filling_ = false;
};

}  // namespace formulas
