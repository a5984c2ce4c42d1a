/*
 * Edits the formulas of one variety on four tab pages: three lists of deduction formulas and one
 * list for the amount formula. Filling a list also refills the cached rows, and for deductions the
 * ids, so a grid row's index leads to its database record. Selecting a row copies it into the
 * boxes; the buttons write the boxes to the database and then refill the list of the shown page.
 * While code changes lists or pages it sets `filling_`, which keeps the selection and page signals
 * from overwriting the boxes, so such code must refresh the boxes itself where that is wanted.
 */
#include "formulas/windows/formula_editor_window.h"

#include <cmath>

#include "platform/ui/layout.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/station.h"

namespace formulas {

using tables::FormulaType;

namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Indexed by page number, also for the text of 标签12, so the order must agree with `page_type` and
// `deduction_list`.
const char* const kPageCaptions[] = {"扣量", "扣价", "扣款", "金额"};
// `build()` gives the grids these names and then finds them again by the same entries.
const char* const kListNames[] = {"超级列表框_扣量", "超级列表框_扣价", "超级列表框_扣款", "超级列表框_金额"};

// Saved as it stands and later compared as exact text to choose the radio button; with other
// spacing, formulas already stored would appear under the free formula instead.
constexpr char kWeightFormula[] = "[结算单价]*[净重]";
constexpr char kWeightAfterDeductionsFormula[] = "[结算单价]*[扣后净重]";
constexpr char kFreeFormulaAtFirst[] = "[结算单价]*[净重]-[扣款]";
constexpr char kAmountCaption[] = "结算金额";

// Where the amount panel goes when the "金额" page is shown: over the frame
// of the deduction formula's fields.
constexpr int kPanelLeft = 16;
// The group box 公式设置 has the same left, top, width and height, so the raised panel covers it
// completely.
constexpr int kPanelTop = 213;

// The other methods address these columns by number (0 name, 1 formula, 2 constraint, 3 maximum, 4
// minimum), so a change of order must be carried through to them and to `list_cells`.
const std::vector<ui::Grid::Column>& formula_columns() {
  static const std::vector<ui::Grid::Column> columns = {
      {"参数名", 80}, {"公式", 240}, {"约束参数", 80}, {"最大值", 50},
      {"最小值", 50}, {"精度", 50},  {"顺序", 50}};
  return columns;
}

// The cells follow the column order, with the maximum before the minimum. The caller passes the
// first cell, because an amount row shows a fixed caption rather than a parameter name.
std::vector<std::string> list_cells(const tables::FormulaRow& row, const std::string& first_cell) {
  return {first_cell,
          row.formula,
          row.constraint,
          text::number_to_text(row.maximum),
          text::number_to_text(row.minimum),
          text::number_to_text(row.decimals),
          text::number_to_text(row.order)};
}

// A number box's text for a statement: an empty box counts as "0".
std::string number_or_zero(const std::string& text) { return text.empty() ? "0" : text; }

// Page 0 becomes type value 1 and page 3 value 4, so the tabs must stay in the order of the enum's
// values.
FormulaType page_type(int page) { return static_cast<FormulaType>(page + 1); }

}  // namespace

// Joins the parts that are filled in, without checking that they are numbers. On the weight page
// "水分", "14", "0.5" and "2%" grow from "[水分]" to "[水分]-14", then "([水分]-14)/0.5", and end as
// "([水分]-14)/0.5*2/100*[净重]". With all four empty the result is empty.
std::string build_step_formula(const std::string& operand, const std::string& standard_value,
                               const std::string& step, const std::string& per_step, FormulaType page) {
  std::string p;
  if (!operand.empty()) p = "[" + operand + "]";
  if (!standard_value.empty()) p += "-" + standard_value;
  // The brackets make the division and the later product apply to the whole difference. The test
  // is on text: "1" leaves the division out, while "1.0" gives "/1.0".
  if (!step.empty()) p = step == "1" ? "(" + p + ")" : "(" + p + ")/" + step;
  if (!per_step.empty() && page != FormulaType::amount) {
    // The percentage is taken of the quantity the page reduces: net weight, standard price or, as
    // the remaining case, the amount. The amount page was excluded above and ignores `per_step`.
    const char* share = page == FormulaType::weight  ? "/100*[净重]"
                        : page == FormulaType::price ? "/100*[标准单价]"
                                                     : "/100*[金额]";
    // A "%" typed as the very first character stays as it is.
    std::string deduction(1, per_step.front());
    for (std::size_t i = 1; i < per_step.size(); ++i) {
      if (per_step[i] == '%') {
        deduction += share;
      } else {
        deduction += per_step[i];
      }
    }
    p += "*" + deduction;
  }
  return p;
}

// The controls must exist before the caption is set and the lists are loaded, and loading needs
// the variety code, which the initialiser stores first.
FormulaEditorWindow::FormulaEditorWindow(shell::Station& station, std::string variety_code,
                                         const std::string& variety_name, QWidget* parent)
    : shell::StationWindow(station, parent), formula_variety_code_(std::move(variety_code)) {
  setObjectName("FormulaEditorWindow");
  setWindowTitle(q("编辑计算公式"));
  set_design_size(kWidth, kHeight);
  build();
  标签1->setText(q("品种:" + variety_name));
  load_formula_editor();
}

void FormulaEditorWindow::build() {
  ui::place_controls(this, {
      {标签1, "标签1", "", 16, 6, 400, 22},
      {选择夹1, "选择夹1", "", 16, 30, 636, 176},
  });

  for (int page = 0; page < 4; ++page) {
    QWidget* tab = 选择夹1->add_page(q(kPageCaptions[page]));
    ui::Grid* list = nullptr;
    // `place_controls` creates the grid and sets `list`, which is null until then.
    ui::place_controls(tab, {{list, kListNames[page], "", 2, 2, 626, 140}});
    list->set_columns(formula_columns());
    if (page < kDeductionPages) {
      // The slot works on the page shown at that moment, not on a captured grid. Without the
      // `filling_` test, refilling a list would load its rows into the boxes.
      connect(list, &ui::Grid::row_changed, this, [this] {
        if (!filling_) show_deduction_formula();
      });
    } else {
      connect(list, &ui::Grid::row_changed, this, [this] {
        if (!filling_) show_amount_formula();
      });
    }
  }
  // The loop kept the grids just in a local pointer, so the members are set here by object name;
  // the index must match the page.
  超级列表框_扣量 = findChild<ui::Grid*>(q(kListNames[0]));
  超级列表框_扣价 = findChild<ui::Grid*>(q(kListNames[1]));
  超级列表框_扣款 = findChild<ui::Grid*>(q(kListNames[2]));
  超级列表框_金额 = findChild<ui::Grid*>(q(kListNames[3]));

  // The fields of a deduction formula.
  ui::place_controls(this, {
      {分组框_公式设置, "分组框_公式设置", "公式设置", 16, kPanelTop, 636, 140},
  });
  ui::place_controls(分组框_公式设置, {
      {组合框1, "组合框1", "", 12, 22, 120, 24},
      ui::ControlRow::caption("=", 138, 22, 12),
      {编辑框2, "编辑框2", "", 152, 22, 472, 24},
      {分组框_条件, "分组框_条件", "满足下列条件时计算此公式", 12, 52, 612, 52},
  });
  ui::place_controls(分组框_条件, {
      ui::ControlRow::caption("当", 10, 20, 18),
      {组合框2, "组合框2", "", 30, 20, 120, 24},
      ui::ControlRow::caption("大于等于", 160, 20, 56),
      {编辑框3, "编辑框3", "", 218, 20, 80, 24},
      ui::ControlRow::caption("小于等于", 308, 20, 56),
      {编辑框4, "编辑框4", "", 366, 20, 80, 24},
  });
  ui::place_controls(分组框_公式设置, {
      ui::ControlRow::caption("保留小数位数", 12, 110, 84),
      {编辑框1, "编辑框1", "", 98, 110, 60, 24},
      ui::ControlRow::caption("计算顺序", 178, 110, 60),
      {编辑框5, "编辑框5", "", 240, 110, 60, 24},
  });

  // The builder.
  ui::place_controls(this, {
      {外形框1, "外形框1", "", 16, 360, 636, 46},
  });
  外形框1->setFrameShape(QFrame::Box);
  ui::place_controls(外形框1, {
      {组合框3, "组合框3", "", 8, 11, 100, 24},
      ui::ControlRow::caption("标准值=", 114, 11, 50),
      {编辑框8, "编辑框8", "", 164, 11, 60, 24},
      ui::ControlRow::caption("每高于标准值", 232, 11, 80),
      {编辑框9, "编辑框9", "", 312, 11, 60, 24},
      {标签12, "标签12", "扣量", 380, 11, 32, 24},
      {编辑框10, "编辑框10", "", 412, 11, 70, 24},
      {按钮4, "按钮4", "%", 484, 11, 24, 24},
      {按钮_生成公式, "按钮_生成公式", "生成公式", 524, 9, 100, 28},
  });

  // The amount formula's panel, hidden until the "金额" page is shown.
  ui::place_controls(this, {
      {画板1, "画板1", "", kPanelLeft, kPanelTop, 636, 140},
  });
  // A plain child widget paints no background of its own, so without this the group box underneath
  // would show through the panel.
  画板1->setAutoFillBackground(true);
  ui::place_controls(画板1, {
      {单选框1, "单选框1", "结算金额 = 结算单价*净重", 12, 8, 320, 22},
      {单选框2, "单选框2", "结算金额 = 结算单价*扣后净重", 12, 32, 320, 22},
      {单选框3, "单选框3", "结算金额 =", 12, 56, 96, 22},
      {编辑框6, "编辑框6", kFreeFormulaAtFirst, 110, 55, 420, 24},
      ui::ControlRow::caption("保留小数位数", 12, 86, 84),
      {编辑框7, "编辑框7", "", 98, 86, 60, 24},
      {按钮17, "按钮17", "确定", 536, 84, 88, 28},
      {标签9, "标签9", "注：“公式定价”时，结算单价＝标准单价－全部扣价；“手工定价”时，结算单价为检斤时输入的单价。",
       12, 112, 616, 26},
  });
  标签9->setWordWrap(true);
  画板1->hide();

  ui::place_controls(this, {
      {按钮1, "按钮1", "添加", 16, 424, 88, 28},
      {按钮3, "按钮3", "修改", 112, 424, 88, 28},
      {按钮2, "按钮2", "删除", 208, 424, 88, 28},
      {按钮10, "按钮10", "关闭窗口", 548, 424, 104, 28},
  });

  connect(选择夹1, &ui::TabBox::page_shown, this, [this](int index) {
    if (!filling_) switch_formula_page(index);
  });
  connect(按钮1, &QPushButton::clicked, this, [this] { add_formula(); });
  connect(按钮3, &QPushButton::clicked, this, [this] { modify_formula(); });
  connect(按钮2, &QPushButton::clicked, this, [this] { delete_formula(); });
  connect(按钮_生成公式, &QPushButton::clicked, this, [this] { generate_formula(); });
  connect(按钮4, &QPushButton::clicked, this, [this] { toggle_percent(); });
  connect(按钮17, &QPushButton::clicked, this, [this] { save_amount_formula(); });
  connect(按钮10, &QPushButton::clicked, this, [this] { close(); });
}

// Loads everything with signals held back, then brings the first page up by hand. It also rebuilds
// the parameter codes, which ends the validity of a pointer from `picked_parameter_code`.
void FormulaEditorWindow::load_formula_editor() {
  for (auto& ids : formula_ids_) ids.clear();
  formula_parameter_codes_.clear();
  filling_ = true;
  for (int page = 0; page < kDeductionPages; ++page) {
    fill_deduction_list(page);
    deduction_list(page)->select_row(0);
  }
  fill_amount_list();
  超级列表框_金额->select_row(0);

  // The parameters, read once: computed ones for 组合框1, entered ones that
  // are not basic for the constraint, every one that is not basic for the
  // builder. The constraint's first item is empty: no constraint.
  组合框1->clear();
  组合框2->clear();
  组合框3->clear();
  组合框2->add_item("");
  for (const tables::VarietyParameter& p : tables::list_variety_parameters(station().database, formula_variety_code_)) {
    if (!p.entered) {
      组合框1->add_item(p.name);
      // Pushed together with the item, so index i of 组合框1 and index i of this vector mean the same
      // parameter.
      formula_parameter_codes_.push_back(p.parameter_code);
    }
    // A computed basic parameter has already gone into 组合框1 above and appears in neither of the
    // other two boxes.
    if (p.basic) continue;
    if (p.entered) 组合框2->add_item(p.name);
    组合框3->add_item(p.name);
  }
  // Qt makes the first item added to an empty combo box the current one, so the selection has to
  // be taken back after filling.
  组合框1->setCurrentIndex(-1);
  组合框2->setCurrentIndex(-1);
  组合框3->setCurrentIndex(-1);

  // The page signal is ignored while `filling_` is set, so the lines after it do what
  // `switch_formula_page` does for page 0.
  选择夹1->setCurrentIndex(0);
  filling_ = false;
  画板1->hide();
  标签12->setText(q(kPageCaptions[0]));
  show_deduction_formula();
}

int FormulaEditorWindow::shown_page() const { return 选择夹1->currentIndex(); }

// A number outside 0 to 2 yields the amount grid, so callers that index the deduction vectors
// check the page first.
ui::Grid* FormulaEditorWindow::deduction_list(int page) const {
  switch (page) {
    case 0: return 超级列表框_扣量;
    case 1: return 超级列表框_扣价;
    case 2: return 超级列表框_扣款;
    default: return 超级列表框_金额;
  }
}

// Rebuilds the cached rows, the ids and the grid from one query and in one order; row i must mean
// the same formula in all three. Callers set `filling_` around it.
void FormulaEditorWindow::fill_deduction_list(int page) {
  const std::size_t index = static_cast<std::size_t>(page);
  formula_rows_[index] = tables::list_formulas(station().database, formula_variety_code_, page_type(page));
  formula_ids_[index].clear();
  ui::Grid* list = deduction_list(page);
  list->remove_all_rows();
  for (const tables::FormulaRow& row : formula_rows_[index]) {
    list->add_row(list_cells(row, row.parameter_name));
    formula_ids_[index].push_back(row.id);
  }
}

// The lookup returns one row or none, so the list has at most one line and the cache may be empty.
void FormulaEditorWindow::fill_amount_list() {
  amount_formula_rows_.clear();
  if (std::optional<tables::FormulaRow> row = tables::amount_formula_by_code(station().database, formula_variety_code_)) {
    amount_formula_rows_.push_back(std::move(*row));
  }
  超级列表框_金额->remove_all_rows();
  for (const tables::FormulaRow& row : amount_formula_rows_) 超级列表框_金额->add_row(list_cells(row, kAmountCaption));
}

// Refills the shown page alone and leaves the boxes untouched, since the signals are held back. A
// deduction list ends without a selection, and the caller decides which row to select.
void FormulaEditorWindow::refresh_formula_list() {
  const int page = shown_page();
  filling_ = true;
  if (page == kAmountPage) {
    fill_amount_list();
    超级列表框_金额->select_row(0);
  } else if (page >= 0 && page < kDeductionPages) {
    fill_deduction_list(page);
    deduction_list(page)->select_row(-1);
  }
  filling_ = false;
}

void FormulaEditorWindow::switch_formula_page(int index) {
  if (index == kAmountPage) {
    画板1->move(kPanelLeft, kPanelTop);
    画板1->show();
    // The panel shares its parent and position with the group box, so it must be on top to take
    // the clicks.
    画板1->raise();
    show_amount_formula();
    return;
  }
  if (index < 0 || index >= kDeductionPages) return;
  画板1->hide();
  标签12->setText(q(kPageCaptions[index]));
  show_deduction_formula();
}

// Copies the selected formula into the boxes, or sets them to empty and "0" when no row is
// selected. Does nothing while the amount page is shown.
void FormulaEditorWindow::show_deduction_formula() {
  const int page = shown_page();
  if (page < 0 || page >= kDeductionPages) return;
  // Undoes the disabling done by `show_amount_formula`.
  组合框1->setEnabled(true);
  ui::Grid* list = deduction_list(page);
  const int row = list->selected_row();
  const std::string name = list->cell(row, 0);
  if (row >= 0 && !name.empty()) {
    组合框1->setCurrentIndex(组合框1->find_item(name));
    const auto& ids = formula_ids_[static_cast<std::size_t>(page)];
    // Guards the id lookup below, in case the grid has more rows than there are ids.
    if (static_cast<std::size_t>(row) >= ids.size()) return;
    for (const tables::FormulaRow& f : formula_rows_[static_cast<std::size_t>(page)]) {
      // An equality test: two different whole ids are at least 1 apart, far above the tolerance.
      if (std::fabs(static_cast<double>(f.id - ids[static_cast<std::size_t>(row)])) > 1e-7) continue;
      编辑框2->setText(q(f.formula));
      // A formula without a constraint has an empty name, which the empty first item of this box
      // stands for.
      组合框2->setCurrentIndex(组合框2->find_item(f.constraint));
      编辑框3->setText(q(text::number_to_text(f.minimum)));
      编辑框4->setText(q(text::number_to_text(f.maximum)));
      编辑框1->setText(q(text::number_to_text(f.decimals)));
      编辑框5->setText(q(text::number_to_text(f.order)));
      return;
    }
    return;  // no row matches: the boxes stay as they were
  }
  组合框1->setCurrentIndex(-1);
  组合框2->setCurrentIndex(-1);
  编辑框2->setText(QString());
  编辑框3->setText("0");
  编辑框4->setText("0");
  编辑框1->setText("0");
  编辑框5->setText("0");
}

// Chooses the radio button from the text in the list; a formula that is neither of the two fixed
// ones goes into the free box.
void FormulaEditorWindow::show_amount_formula() {
  组合框1->setEnabled(false);
  const std::string formula = 超级列表框_金额->cell(超级列表框_金额->selected_row(), 1);
  if (formula == kWeightFormula) {
    单选框1->setChecked(true);
  } else if (formula == kWeightAfterDeductionsFormula) {
    单选框2->setChecked(true);
  } else {
    单选框3->setChecked(true);
    编辑框6->setText(q(formula));
  }
  // Read from the cached row rather than the grid; without an amount formula the box is left
  // empty, not "0".
  编辑框7->setText(amount_formula_rows_.empty() ? QString()
                                              : q(text::number_to_text(amount_formula_rows_.front().decimals)));
}

// Gives the code of the chosen parameter, or nullptr when nothing is chosen or the box's text
// differs from the current item, so typed text is not saved under the code of an item picked
// earlier. The pointer leads into `formula_parameter_codes_`; use it before that vector is
// refilled.
const std::string* FormulaEditorWindow::picked_parameter_code() const {
  const int index = 组合框1->currentIndex();
  if (index < 0 || index >= static_cast<int>(formula_parameter_codes_.size())) return nullptr;
  if (组合框1->item_text(index) != 组合框1->text_utf8()) return nullptr;
  return &formula_parameter_codes_[static_cast<std::size_t>(index)];
}

// Collects the record shared by adding and modifying. Numbers stay as typed text, with "0" for an
// empty box, and the type comes from the page rather than from a box.
tables::FormulaEntry FormulaEditorWindow::entry_from_boxes(int page, const std::string& parameter_code) const {
  tables::FormulaEntry e;
  e.variety_code = formula_variety_code_;
  e.parameter_code = parameter_code;
  e.type = page_type(page);
  e.constraint = 组合框2->item_text(组合框2->currentIndex());
  e.minimum = number_or_zero(编辑框3->text_utf8());
  e.maximum = number_or_zero(编辑框4->text_utf8());
  e.order = number_or_zero(编辑框5->text_utf8());
  e.formula = 编辑框2->text_utf8();
  e.decimals = number_or_zero(编辑框1->text_utf8());
  return e;
}

// Moves the selection without reloading the boxes, so they keep what the clerk entered. When no
// row has the name, the selection stays as the refill left it.
void FormulaEditorWindow::select_first_row_named(ui::Grid& list, const std::string& name) {
  filling_ = true;
  for (int row = 0; row < list.rowCount(); ++row) {
    if (list.cell(row, 0) == name) {
      list.select_row(row);
      break;
    }
  }
  filling_ = false;
}

// Checks the input, compares it with the list, inserts, and then refills the list. Each refusal
// returns before the refill, so the list and the boxes stay as they were.
void FormulaEditorWindow::add_formula() {
  const int page = shown_page();
  if (page < 0 || page >= kDeductionPages) return;
  const std::string parameter = 组合框1->text_utf8();
  const std::string* code = picked_parameter_code();
  if (parameter.empty() || 编辑框2->text_utf8().empty() || !code) {
    message("没有公式可保存");
    return;
  }
  // Only the first listed formula of the parameter is compared, and as the
  // list shows it.
  ui::Grid* list = deduction_list(page);
  for (int row = 0; row < list->rowCount(); ++row) {
    if (list->cell(row, 0) != parameter) continue;
    // Compared as displayed text: constraint in column 2, minimum in column 4, maximum in column
    // 3. A different formula text, precision or order alone does not make the entry a new one.
    if (list->cell(row, 2) == 组合框2->text_utf8() && list->cell(row, 4) == 编辑框3->text_utf8() &&
        list->cell(row, 3) == 编辑框4->text_utf8()) {
      message("不能重复添加公式");
      return;
    }
    break;
  }
  if (!tables::insert_formula(station().database, entry_from_boxes(page, *code))) {
    message("添加公式失败!");
    return;
  }
  refresh_formula_list();
  select_first_row_named(*list, parameter);
}

void FormulaEditorWindow::modify_formula() {
  const int page = shown_page();
  if (page < 0 || page >= kDeductionPages) return;
  const std::string parameter = 组合框1->text_utf8();
  const std::string* code = picked_parameter_code();
  if (parameter.empty() || 编辑框2->text_utf8().empty() || !code) {
    message("没有公式可修改");
    return;
  }
  ui::Grid* list = deduction_list(page);
  const int row = list->selected_row();
  const auto& ids = formula_ids_[static_cast<std::size_t>(page)];
  // The row is -1 when nothing is selected, and it must also have an id before it can be used as
  // an index.
  if (row < 0 || static_cast<std::size_t>(row) >= ids.size()) {
    message("请选择一条记录,再修改!");
    return;
  }
  // The id comes from the selected row but the parameter from 组合框1, so a modification can also
  // move the formula to another parameter.
  if (!tables::update_formula(station().database, ids[static_cast<std::size_t>(row)], entry_from_boxes(page, *code))) {
    message("修改公式失败!");
    return;
  }
  refresh_formula_list();
  select_first_row_named(*list, parameter);
}

void FormulaEditorWindow::delete_formula() {
  const int page = shown_page();
  if (page < 0 || page >= kDeductionPages) return;
  ui::Grid* list = deduction_list(page);
  const int row = list->selected_row();
  const auto& ids = formula_ids_[static_cast<std::size_t>(page)];
  if (row < 0 || static_cast<std::size_t>(row) >= ids.size()) {
    message("请选择一个公式");
    return;
  }
  if (!tables::delete_formula(station().database, ids[static_cast<std::size_t>(row)])) {
    message("删除公式失败!");
    return;
  }
  refresh_formula_list();
  // The refill left no row selected and sent no signal, so this call is what clears the deleted
  // formula from the boxes.
  show_deduction_formula();
}

void FormulaEditorWindow::generate_formula() {
  const int page = shown_page();
  const std::string operand = 组合框3->item_text(组合框3->currentIndex());
  // With no page shown (-1) the weight page's rules are used.
  const std::string p = build_step_formula(operand, 编辑框8->text_utf8(), 编辑框9->text_utf8(),
                                           编辑框10->text_utf8(), page_type(page < 0 ? 0 : page));
  // On the amount page a value in 编辑框10 alone also ends here, because the builder ignores it
  // there.
  if (p.empty()) {
    message("请填写相关数据");
    return;
  }
  编辑框2->setText(q(p));
}

// Adds or removes one trailing sign: "2" becomes "2%", and the next click gives "2" again.
void FormulaEditorWindow::toggle_percent() {
  QString text = 编辑框10->text();
  if (text.endsWith(QLatin1Char('%'))) {
    text.chop(1);
  } else {
    text += QLatin1Char('%');
  }
  编辑框10->setText(text);
}

void FormulaEditorWindow::save_amount_formula() {
  std::string formula;
  if (单选框1->isChecked()) {
    formula = kWeightFormula;
  } else if (单选框2->isChecked()) {
    formula = kWeightAfterDeductionsFormula;
  } else if (单选框3->isChecked()) {
    formula = 编辑框6->text_utf8();
  }
  // Handed over as typed, also when empty; the "0" used for an empty box in deduction formulas is
  // not filled in here.
  const std::string decimals = 编辑框7->text_utf8();
  switch (tables::save_amount_formula(station().database, formula_variety_code_, formula, decimals)) {
    // The one outcome that skips the refill below; after a failed insert or update the list is
    // still read again and shows what is stored.
    case tables::AmountSaveResult::no_formula:
      message("没有公式可保存");
      return;
    case tables::AmountSaveResult::insert_failed:
      message("新增金额计算公式失败!");
      break;
    case tables::AmountSaveResult::update_failed:
      message("修改金额计算公式失败!");
      break;
    case tables::AmountSaveResult::inserted:
    case tables::AmountSaveResult::updated:
      break;
  }
  refresh_formula_list();
}

}  // namespace formulas
