/*
 * Shows the parameters a variety already has beside those it can still take, and moves them
 * between the two lists. The picked variety drives both lists, which are read again from the
 * database after each change. Computed parameters are inserted directly, whereas entered ones go
 * through the attributes window, which saves by itself and then calls back for a reload. The combo
 * box and the free list show names only; their codes are kept in vectors in the same order.
 */
#include "formulas/windows/variety_parameters_window.h"

#include "formulas/windows/parameter_attributes_window.h"

#include "platform/ui/layout.h"
#include "formulas/tables.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/station.h"

namespace formulas {


namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The text for a flag column; edit_variety_parameter compares cells with kFlagSetMark to get the
// flag back.
std::string mark(bool flag) { return flag ? kFlagSetMark : ""; }

}  // namespace

// ---- VarietyParametersWindow ------------------------------------------------------

VarietyParametersWindow::VarietyParametersWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent) {
  setObjectName("VarietyParametersWindow");
  setWindowTitle(QString());
  setAttribute(Qt::WA_DeleteOnClose);
  set_design_size(kWidth, kHeight);

  ui::place_controls(this, {
      ui::ControlRow::caption("选择品种", 16, 14, 60),
      {组合框1, "组合框1", "", 80, 12, 180, 24},
      ui::ControlRow::caption("可选参数", 16, 48, 100),
      {列表框_参数名, "列表框_参数名", "", 16, 72, 150, 360},
      {按钮_添加, "按钮_添加", ">>> 添加", 176, 130, 90, 30},
      {按钮2, "按钮2", "<<< 删除", 176, 180, 90, 30},
      {按钮3, "按钮3", "编辑", 176, 230, 90, 30},
      ui::ControlRow::caption("已选参数", 276, 48, 100),
      {超级列表框_参数, "超级列表框_参数", "", 276, 72, 384, 360},
  });
  // The column order has to agree with the cells added in reload_variety_parameters and with the
  // column constants used for reading. The last column has width 0: it carries the parameter code
  // for removing and editing without showing it.
  超级列表框_参数->set_columns({{"参数名", 100},
                                {"检验", 40},
                                {"最小值", 50},
                                {"最大值", 50},
                                {"长度", 50},
                                {"默认", 50},
                                {"输入", 40},
                                {"编号", 0}});

  // Ignored while fill() runs, because the box changes its index before variety_codes_ has caught
  // up.
  connect(组合框1, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    if (!filling_) reload_variety_parameters();
  });
  connect(按钮_添加, &QPushButton::clicked, this, [this] { add_variety_parameter(); });
  connect(按钮2, &QPushButton::clicked, this, [this] { remove_variety_parameter(); });
  connect(按钮3, &QPushButton::clicked, this, [this] { edit_variety_parameter(); });
}

void VarietyParametersWindow::open(const std::string& variety_name) {
  fill(variety_name);
  show();
  raise();
  activateWindow();
}

// Keeps the window in step with a variety changed or deleted elsewhere; an empty new code means
// deleted. If the changed variety is the one picked, it is picked again under its new name,
// otherwise the present pick stays. The picked code must be compared before fill() rebuilds the
// codes.
void VarietyParametersWindow::variety_changed(const std::string& old_code, const std::string& new_code,
                                              const std::string& new_name) {
  std::string pick = 组合框1->text_utf8();
  if (picked_variety_code() == old_code) pick = new_code.empty() ? std::string() : new_name;
  fill(pick);
  // An open attributes window would save under the old code, so it is given the new one, or closed
  // when its variety no longer exists.
  if (attributes_ && attributes_->attr_variety_code == old_code) {
    if (new_code.empty()) {
      attributes_->close();
    } else {
      attributes_->attr_variety_code = new_code;
    }
  }
}

// Rebuilds the variety box and its codes in step, then selects by name. Since the index signal is
// ignored meanwhile, the lists are reloaded by one explicit call.
void VarietyParametersWindow::fill(const std::string& variety_name) {
  filling_ = true;
  组合框1->clear();
  variety_codes_.clear();
  for (const tables::VarietyKey& v : tables::list_varieties_unsorted(station().database)) {
    组合框1->add_item(v.name);
    variety_codes_.push_back(v.code);
  }
  组合框1->setCurrentIndex(组合框1->find_item(variety_name));
  filling_ = false;
  reload_variety_parameters();
  // Reloading leaves no free parameter selected, so this has to come after it.
  列表框_参数名->set_selected_index(0);
}

// Returns an empty code when nothing is picked or the index lies outside the codes.
std::string VarietyParametersWindow::picked_variety_code() const {
  const int index = 组合框1->currentIndex();
  if (index < 0 || index >= static_cast<int>(variety_codes_.size())) return {};
  return variety_codes_[static_cast<std::size_t>(index)];
}

// Also called by the attributes window after saving. Free names, codes and input flags are cleared
// and refilled together, as add_variety_parameter uses one index for all three.
void VarietyParametersWindow::reload_variety_parameters() {
  const std::string variety = picked_variety_code();
  超级列表框_参数->remove_all_rows();
  列表框_参数名->clear();
  free_parameter_codes_.clear();
  free_parameter_input_flags_.clear();
  // No variety picked: both lists stay empty, and the buttons do nothing.
  if (组合框1->currentIndex() < 0) return;

  db::Connection& db = station().database;
  for (const tables::VarietyParameter& p : tables::list_variety_parameters(db, variety)) {
    超级列表框_参数->add_row({p.name, mark(p.value_check), text::number_to_text(p.minimum),
                            text::number_to_text(p.maximum), text::number_to_text(p.length), p.default_value,
                            mark(p.entered), p.parameter_code});
  }
  超级列表框_参数->select_row(0);
  for (const tables::ParameterName& p : tables::list_free_parameters(db, variety)) {
    列表框_参数名->add_item(p.name);
    free_parameter_codes_.push_back(p.code);
    free_parameter_input_flags_.push_back(p.entered);
  }
  列表框_参数名->set_selected_index(-1);
}

ParameterAttributesWindow* VarietyParametersWindow::attributes_window() const { return attributes_.data(); }

ParameterAttributesWindow& VarietyParametersWindow::new_attributes_window() {
  // One at a time: a new request replaces a window left open.
  if (attributes_) attributes_->close();
  attributes_ = new ParameterAttributesWindow(station(), *this);
  return *attributes_;
}

void VarietyParametersWindow::add_variety_parameter() {
  const int picked = 列表框_参数名->selected_index();
  if (picked < 0 || picked >= static_cast<int>(free_parameter_codes_.size()) || 组合框1->currentIndex() < 0) {
    return;
  }
  const std::string variety = picked_variety_code();
  // A reference into the vector that reload_variety_parameters clears, so it must not be used
  // after the reload below.
  const std::string& parameter = free_parameter_codes_[static_cast<std::size_t>(picked)];
  if (free_parameter_input_flags_[static_cast<std::size_t>(picked)]) {
    // Nothing is inserted yet: the row is written when the attributes window saves, and cancelling
    // there leaves the variety unchanged.
    ParameterAttributesWindow& attributes = new_attributes_window();
    attributes.attr_variety_code = variety;
    attributes.attr_parameter_code = parameter;
    attributes.标签1->setText(q("参数名:" + 列表框_参数名->item_text(picked) + "(" + 组合框1->text_utf8() + ")"));
    attributes.attr_edit_mode = ParameterAttributesWindow::kAdd;
    attributes.show();
    return;
  }
  if (!tables::insert_computed_variety_parameter(station().database, parameter, variety)) {
    message(" 插入新参数失败");
  }
  reload_variety_parameters();
}

void VarietyParametersWindow::remove_variety_parameter() {
  const int row = 超级列表框_参数->selected_row();
  if (row < 0 || 组合框1->currentIndex() < 0) return;
  // The lists are reloaded whatever the result, so after a failure they again show what is stored.
  switch (tables::remove_variety_parameter(station().database, 超级列表框_参数->cell(row, kCode),
                                           picked_variety_code())) {
    case tables::RemoveParameterResult::parameter_row_failed:
      message("删除品种参数表失败");
      break;
    case tables::RemoveParameterResult::formula_rows_failed:
      message("删除参数计算表失败");
      break;
    case tables::RemoveParameterResult::removed:
      break;
  }
  reload_variety_parameters();
}

// Copies the selected row's cells into a new attributes window; the database is not read again.
// Computed parameters are turned away, recognised by the missing mark in the column for entered
// ones.
void VarietyParametersWindow::edit_variety_parameter() {
  const int row = 超级列表框_参数->selected_row();
  if (超级列表框_参数->cell(row, kEntered) != kFlagSetMark) {
    message("计算型参数没有可修改选项！");
    return;
  }
  if (组合框1->currentIndex() < 0) return;
  ParameterAttributesWindow& attributes = new_attributes_window();
  attributes.attr_variety_code = picked_variety_code();
  attributes.attr_parameter_code = 超级列表框_参数->cell(row, kCode);
  attributes.标签1->setText(q("参数名:" + 超级列表框_参数->cell(row, kName) + "(" + 组合框1->text_utf8() + ")"));
  attributes.选择框_验证->setChecked(超级列表框_参数->cell(row, kCheck) == kFlagSetMark);
  // setChecked() does not emit clicked(), so the boxes have to be enabled or disabled by hand.
  attributes.toggle_value_check();
  attributes.编辑框_最小值->setText(q(超级列表框_参数->cell(row, kMinimum)));
  attributes.编辑框_最大值->setText(q(超级列表框_参数->cell(row, kMaximum)));
  attributes.编辑框_长度->setText(q(超级列表框_参数->cell(row, kLength)));
  attributes.编辑框_默认值->setText(q(超级列表框_参数->cell(row, kDefault)));
  // The window starts out as kAdd; without this, saving would insert a second row instead of
  // updating.
  attributes.attr_edit_mode = ParameterAttributesWindow::kEdit;
  attributes.show();
}

}  // namespace formulas
