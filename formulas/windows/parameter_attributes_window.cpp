/*
 * Edits the check, limits, length and default of one parameter of one variety and writes them as
 * one database row. The opener sets the two codes, the mode and the label before showing the
 * window. Saving then inserts or updates by that mode, lets the owner reload its lists and closes.
 */
#include "formulas/windows/parameter_attributes_window.h"

#include "formulas/tables.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/layout.h"
#include "shell/windows/station.h"

namespace formulas {

namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// An empty number box counts as "0".
std::string number_or_zero(const std::string& text) { return text.empty() ? "0" : text; }

}  // namespace

ParameterAttributesWindow::ParameterAttributesWindow(shell::Station& station, VarietyParametersWindow& owner)
    : shell::StationWindow(station, &owner), owner_(&owner) {
  setObjectName("ParameterAttributesWindow");
  setWindowTitle(q("参数属性"));
  // Closing also deletes the window, so an opener that keeps a pointer to it needs one that
  // notices the deletion.
  setAttribute(Qt::WA_DeleteOnClose);
  set_design_size(kWidth, kHeight);

  ui::place_controls(this, {
      {标签1, "标签1", "", 16, 12, 300, 22},
      {选择框_验证, "选择框_验证", "是否验证输入有效性", 16, 42, 220, 22},
      ui::ControlRow::caption("最小值", 40, 76, 60),
      {编辑框_最小值, "编辑框_最小值", "", 104, 76, 150, 24},
      ui::ControlRow::caption("最大值", 40, 108, 60),
      {编辑框_最大值, "编辑框_最大值", "", 104, 108, 150, 24},
      ui::ControlRow::caption("长度", 40, 140, 60),
      {编辑框_长度, "编辑框_长度", "", 104, 140, 150, 24},
      ui::ControlRow::caption("默认值", 40, 172, 60),
      {编辑框_默认值, "编辑框_默认值", "", 104, 172, 150, 24},
      {按钮1, "按钮1", "确定", 60, 214, 88, 28},
      {按钮2, "按钮2", "取消", 180, 214, 88, 28},
  });
  // Brings the four boxes in line with the tick before the first click; the connection below
  // reacts to clicks alone.
  toggle_value_check();

  connect(选择框_验证, &QCheckBox::clicked, this, [this] { toggle_value_check(); });
  connect(按钮1, &QPushButton::clicked, this, [this] { save_parameter_attributes(); });
  connect(按钮2, &QPushButton::clicked, this, [this] { close(); });
}

void ParameterAttributesWindow::toggle_value_check() {
  const bool ticked = 选择框_验证->isChecked();
  for (ui::EditBox* box : {编辑框_最小值, 编辑框_最大值, 编辑框_长度, 编辑框_默认值}) box->setEnabled(ticked);
}

void ParameterAttributesWindow::save_parameter_attributes() {
  tables::VarietyParameterEntry e;
  e.parameter_code = attr_parameter_code;
  e.variety_code = attr_variety_code;
  e.value_check = 选择框_验证->isChecked();
  // The boxes are read even while disabled, so saving without the tick still stores the limits
  // they show.
  e.minimum = number_or_zero(编辑框_最小值->text_utf8());
  e.maximum = number_or_zero(编辑框_最大值->text_utf8());
  e.length = number_or_zero(编辑框_长度->text_utf8());
  e.default_value = 编辑框_默认值->text_utf8();
  if (attr_edit_mode == kAdd) {
    // A new row keeps the default as typed, empty or not.
    if (!tables::insert_variety_parameter(station().database, e)) message(" 插入新参数失败");
  } else {
    // On update an emptied default becomes "0", as the other three values do in both modes.
    e.default_value = number_or_zero(e.default_value);
    if (!tables::update_variety_parameter(station().database, e)) message("更新失败");
  }
  // Runs after a failed write too: the message has been shown, the lists are read again and the
  // typed values go with the window.
  if (owner_) owner_->reload_variety_parameters();
  close();
}

}  // namespace formulas
