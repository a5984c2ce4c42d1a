/*
 * Builds the variety form, fills it from the database and writes it back. Picking a row in the
 * list loads that variety into the boxes, and variety_edit_mode_ then decides whether saving
 * inserts a new record or updates the selected one. The list's first column supplies the code used
 * for loading, updating and deleting, so the cells are kept in step with each successful write.
 * filling_ mutes the list's selection handler while the code changes the list itself. An open
 * parameter window is told of updates and deletions, while the formula editor runs modally.
 */
#include "formulas/windows/variety_page.h"

#include <QDir>

#include <algorithm>

#include "formulas/windows/formula_editor_window.h"
#include "formulas/tables.h"
#include "platform/report/print_service.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/layout.h"
#include "shell/windows/station.h"

namespace formulas {

namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Indexed by a grade's zero-based position, the same index grade_boxes and GradePrices use; it
// serves both the box captions and the wrong-number message.
const char* const kGradeCaptions[] = {"一等", "二等", "三等", "四等", "五等", "六等", "七等", "八等", "九等", "十等"};

}  // namespace

std::vector<std::string> ticket_template_files(const std::string& program_folder) {
  QDir folder(q(program_folder + "/票据"));
  // Name filters match without case unless told otherwise.
  const QStringList found =
      folder.entryList(QStringList{QStringLiteral("*.grf")}, QDir::Files | QDir::Readable, QDir::Unsorted);
  std::vector<std::string> names;
  for (const QString& name : found) names.push_back(name.toStdString());
  // The folder is read unsorted, so this sort fixes the order. It also decides which template is
  // item 0, the one preselected by load() and start_new_variety().
  std::sort(names.begin(), names.end());
  return names;
}

VarietyPage::VarietyPage(shell::Station& station, QWidget& page)
    : station_(station),
      page_(page),
      with_yard_rate_(station.variants.get<shell::SchemaFact>().has_column("品种表", "场地扣量")) {
  ui::Label* printer_caption = nullptr;
  ui::Label* sample_caption = nullptr;
  ui::place_controls(&page, {
      {超级列表框_品种, "超级列表框_品种", "", 16, 14, 170, 362},
      ui::ControlRow::caption("编号:", 200, 14, 66),
      {编辑框_品种编号, "编辑框_品种编号", "", 270, 14, 120, 24},
      ui::ControlRow::caption("品名:", 200, 46, 66),
      {编辑框_品名, "编辑框_品名", "", 270, 46, 120, 24},
      ui::ControlRow::caption("定价方法:", 200, 78, 66),
      {组合框_定价方案, "组合框_定价方案", "", 270, 78, 120, 24},
  });
  // Without the yard rate the box pointer stays null, so code that touches it tests the pointer
  // first.
  if (with_yard_rate_) {
    ui::place_controls(&page, {
        ui::ControlRow::caption("场地扣量比:", 200, 110, 70),
        // The new-variety form keeps the rate shown; on a station without
        // varieties that is this "0", so the first variety can be saved.
        {编辑框_场地扣量比, "编辑框_场地扣量比", "0", 270, 110, 80, 24},
        ui::ControlRow::caption("/1000", 354, 110, 40),
    });
  }
  ui::place_controls(&page, {
      ui::ControlRow::caption("票据:", 410, 14, 56),
      {组合框_票据, "组合框_票据", "", 470, 14, 180, 24},
      {printer_caption, "标签_打印机", "打印机:", 410, 46, 56, 24},
      {组合框_打印机, "组合框_打印机", "", 470, 46, 180, 24},
      {选择框_使用, "选择框_使用", "启用此品种:", 410, 78, 120, 24},
      {sample_caption, "标签_扦样加量", "扦样加量:", 410, 110, 56, 24},
      {编辑框_扦样加量, "编辑框_扦样加量", "0", 470, 110, 80, 24},
      {分组框_单价, "分组框_单价", "标准单价（其它参数为标准值时） 单位：元/公斤", 200, 146, 456, 176},
  });
  超级列表框_品种->set_columns({{"编号", 50}, {"名称", 100}});
  组合框_定价方案->add_item("手工定价", tables::kManualPricing);
  组合框_定价方案->add_item("公式定价", tables::kFormulaPricing);
  // Hidden rather than left out: load_variety_row() still fills the printer and 扦样加量 boxes, and
  // save_variety() still reads them.
  printer_caption->hide();
  组合框_打印机->hide();
  sample_caption->hide();
  编辑框_扦样加量->hide();

  for (int i = 0; i < tables::kGradeCount; ++i) {
    // Five grades to a column. For i = 7, left is 7 / 5 * 220 = 220 and top is 26 + 2 * 29 = 84,
    // the third place of the second column.
    const int left = i / 5 * 220;
    const int top = 26 + i % 5 * 29;
    const std::string name = "编辑框_单价" + std::to_string(i + 1);
    ui::EditBox* box = nullptr;
    ui::place_controls(分组框_单价, {
                                       ui::ControlRow::caption(kGradeCaptions[i], 16 + left, top, 36),
                                       {box, name.c_str(), "0.000", 56 + left, top, 140, 24},
                                   });
    // The order of insertion matters: box i holds grade i when prices are split on loading and
    // joined on saving.
    grade_boxes.push_back(box);
  }

  ui::place_controls(&page, {
      {按钮_品种_选择参数, "按钮_品种_选择参数", "选择参数", 200, 340, 88, 30},
      {按钮_品种_计算公式, "按钮_品种_计算公式", "编辑计算公式", 296, 340, 104, 30},
      {按钮_品种_添加, "按钮_品种_添加", "添加", 416, 340, 72, 30},
      {按钮_品种_删除, "按钮_品种_删除", "删除", 496, 340, 72, 30},
      {按钮_品种_保存, "按钮_品种_保存", "保存", 576, 340, 72, 30},
  });

  // The list is the context object of these connections, so Qt drops them when the list is
  // destroyed.
  QObject::connect(超级列表框_品种, &ui::Grid::row_changed, 超级列表框_品种, [this] {
    if (!filling_) load_variety_row();
  });
  QObject::connect(组合框_定价方案, qOverload<int>(&QComboBox::currentIndexChanged), 超级列表框_品种,
                   [this] { update_grade_price_group(); });
  QObject::connect(按钮_品种_添加, &QPushButton::clicked, 超级列表框_品种, [this] { start_new_variety(); });
  QObject::connect(按钮_品种_保存, &QPushButton::clicked, 超级列表框_品种, [this] { save_variety(); });
  QObject::connect(按钮_品种_删除, &QPushButton::clicked, 超级列表框_品种, [this] { delete_variety(); });
  QObject::connect(按钮_品种_选择参数, &QPushButton::clicked, 超级列表框_品种, [this] { open_variety_parameters(); });
  QObject::connect(按钮_品种_计算公式, &QPushButton::clicked, 超级列表框_品种, [this] { open_formula_editor(); });
}

void VarietyPage::load() {
  // Held until the template and printer boxes are filled too, because load_variety_row() searches
  // both. The row selected below is then loaded once, by the explicit call at the end.
  filling_ = true;
  超级列表框_品种->remove_all_rows();
  for (const tables::VarietyKey& v : tables::list_varieties(station_.database)) {
    超级列表框_品种->add_row({v.code, v.name});
  }
  超级列表框_品种->setFocus();

  组合框_票据->clear();
  for (const std::string& name : ticket_template_files(station_.program_folder)) 组合框_票据->add_item(name);
  组合框_票据->setCurrentIndex(组合框_票据->count() > 0 ? 0 : -1);

  组合框_打印机->clear();
  // Asked with a bound on the wait: a print service that hangs must not hold
  // the page.
  for (const std::string& printer : report::installed_printer_names()) 组合框_打印机->add_item(printer);
  组合框_打印机->setCurrentIndex(组合框_打印机->count() > 0 ? 0 : -1);

  超级列表框_品种->select_row(0);
  filling_ = false;
  if (selected_row() >= 0) {
    load_variety_row();
  } else {
    // No variety yet: an empty form that saves nothing until 添加.
    variety_edit_mode_ = kNone;
    clear_form();
  }
}

// Leaves the ticket, printer, 扦样加量 and yard rate boxes as they are; load() has already put the
// first two on their first item.
void VarietyPage::clear_form() {
  编辑框_品种编号->setText(QString());
  编辑框_品名->setText(QString());
  组合框_定价方案->setCurrentIndex(0);
  // Called directly because setCurrentIndex() emits no change signal when the index was already 0.
  update_grade_price_group();
  选择框_使用->setChecked(false);
  for (ui::EditBox* box : grade_boxes) box->setText(QString());
}

void VarietyPage::load_variety_row() {
  const int row = selected_row();
  if (row < 0) return;
  variety_edit_mode_ = kSelected;
  // A row another window removed meanwhile reads as empty values.
  const tables::Variety v = tables::variety_by_code(station_.database, 超级列表框_品种->cell(row, 0), with_yard_rate_)
                                .value_or(tables::Variety{});

  编辑框_品种编号->setText(q(v.code));
  编辑框_品名->setText(q(v.name));
  // Stored schemes count from 1 and items from 0, so scheme 2 selects item 1. A value outside the
  // items, such as 0, selects none, and the price group then shows because its test is only for
  // index 0.
  组合框_定价方案->setCurrentIndex(v.pricing_scheme >= 1 && v.pricing_scheme <= 组合框_定价方案->count()
                                       ? v.pricing_scheme - 1
                                       : -1);
  update_grade_price_group();

  const int template_item = 组合框_票据->find_item(v.ticket_template);
  if (template_item >= 0) {
    组合框_票据->setCurrentIndex(template_item);
  } else if (station_.variants.get<VarietyPageVariant>().report_missing_template) {
    组合框_票据->setCurrentIndex(-1);
    message("票据模板：\"" + v.ticket_template + "\"不存在");
  }

  if (const int printer = 组合框_打印机->find_item(v.printer); printer >= 0) 组合框_打印机->setCurrentIndex(printer);

  编辑框_扦样加量->setText(q(text::number_to_text(v.sample_addition)));
  if (编辑框_场地扣量比) 编辑框_场地扣量比->setText(q(text::number_to_text(v.yard_deduction_rate)));
  选择框_使用->setChecked(v.in_use);

  // Blanked first because the stored text may split into fewer pieces than there are boxes. With
  // three pieces, boxes 0 to 2 are filled and the rest stay empty instead of keeping the previous
  // variety's prices. Pieces beyond the last box are ignored.
  for (ui::EditBox* box : grade_boxes) box->setText(QString());
  const std::vector<std::string> pieces = tables::split_grade_prices(v.grade_prices);
  for (std::size_t i = 0; i < pieces.size() && i < grade_boxes.size(); ++i) grade_boxes[i]->setText(q(pieces[i]));
}

void VarietyPage::update_grade_price_group() { 分组框_单价->setVisible(组合框_定价方案->currentIndex() != 0); }

void VarietyPage::start_new_variety() {
  variety_edit_mode_ = kNew;
  const int rows = 超级列表框_品种->rowCount();
  // The proposal starts from the code in the list's last row, or from an empty text when the list
  // has no rows. The list selection stays where it was; only the mode makes the next save an
  // insert.
  编辑框_品种编号->setText(q(tables::propose_variety_code(rows > 0 ? 超级列表框_品种->cell(rows - 1, 0) : "")));
  编辑框_品名->setText(QString());
  编辑框_品名->setFocus();
  组合框_定价方案->setCurrentIndex(0);
  update_grade_price_group();
  组合框_票据->setCurrentIndex(组合框_票据->count() > 0 ? 0 : -1);
  组合框_打印机->setCurrentIndex(组合框_打印机->count() > 0 ? 0 : -1);
  编辑框_扦样加量->setText("0");
  选择框_使用->setChecked(false);
  for (ui::EditBox* box : grade_boxes) box->setText(QString());
}

void VarietyPage::save_variety() {
  if (variety_edit_mode_ != kNew && variety_edit_mode_ != kSelected) return;
  tables::VarietyEntry e;
  e.code = 编辑框_品种编号->text_utf8();
  e.name = 编辑框_品名->text_utf8();
  e.in_use = 选择框_使用->isChecked();
  e.pricing_scheme = 组合框_定价方案->item_value(组合框_定价方案->currentIndex());
  e.ticket_template = 组合框_票据->text_utf8();
  e.printer = 组合框_打印机->text_utf8();
  e.sample_addition = 编辑框_扦样加量->text_utf8();
  tables::GradePrices grades;
  // Needs a box for each entry of grades; the constructor creates kGradeCount of them.
  for (std::size_t i = 0; i < grades.size(); ++i) grades[i] = grade_boxes[i]->text_utf8();
  e.grade_prices = tables::join_grade_prices(grades);
  if (编辑框_场地扣量比) e.yard_deduction_rate = 编辑框_场地扣量比->text_utf8();

  if (variety_edit_mode_ == kNew) {
    if (e.code.empty() || e.name.empty() || e.ticket_template.empty()) {
      message("输入的信息不完整！");
      return;
    }
    // Checked before the insert, so a wrong price leaves both the database and the list untouched.
    if (!grade_prices_are_numbers(grades)) return;
    if (!tables::insert_variety(station_.database, e, with_yard_rate_)) {
      message("添加记录失败");
      return;
    }
    message("品种数据已保存");
    // Guards against the added row triggering load_variety_row(), which would switch the mode to
    // kSelected.
    filling_ = true;
    超级列表框_品种->add_row({e.code, e.name});
    filling_ = false;
    return;
  }

  if (!grade_prices_are_numbers(grades)) return;
  // The row edited is the one selected; without one there is nothing to
  // update.
  const int row = selected_row();
  // The key comes from the list, not from the edit box, since the user may have changed the code.
  // With 01 in the list and 02 in the box, record 01 is updated to carry code 02.
  const std::string old_code = row < 0 ? std::string() : 超级列表框_品种->cell(row, 0);
  if (row < 0 || !tables::update_variety(station_.database, old_code, e, with_yard_rate_)) {
    message("修改记录失败");
    return;
  }
  // The pointer can outlive the window's display, so visibility is tested as well. The call comes
  // only after the update succeeded, as the other window reads the varieties again.
  if (parameters_window_ && parameters_window_->isVisible()) parameters_window_->variety_changed(old_code, e.code, e.name);
  message("品种数据已修改");
  // The cell is the key of the next load, update or delete, so it must take the new code.
  超级列表框_品种->set_cell(row, 0, e.code);
  超级列表框_品种->set_cell(row, 1, e.name);
}

// Reports only the first wrong grade. Index 2, for example, gives a message beginning 三等单价.
bool VarietyPage::grade_prices_are_numbers(const tables::GradePrices& grades) {
  const std::optional<int> wrong = tables::first_grade_not_a_number(grades);
  if (!wrong) return true;
  message(std::string(kGradeCaptions[*wrong]) + "单价输入有误：只能是数字或留空");
  return false;
}

void VarietyPage::delete_variety() {
  const int row = selected_row();
  if (row < 0) {
    message("请选择一个品种");
    return;
  }
  // Copied before the row is removed, since the question, the delete and the notice to the
  // parameter window all use it.
  const std::string code = 超级列表框_品种->cell(row, 0);
  const int answer = station_.dialogs().message_box("确定要删除编号为：" + code + " 的品种吗？", "确认删除",
                                                    ui::Buttons::OkCancel, ui::Icon::None, page_.window());
  if (answer != ui::kOk) return;
  if (!tables::delete_variety(station_.database, code)) {
    message("删除失败");
    return;
  }
  // An empty new code is the sign for a deletion.
  if (parameters_window_ && parameters_window_->isVisible()) parameters_window_->variety_changed(code, "", "");
  message("成功删除");
  // The form keeps showing what was deleted; no other row gets selected.
  filling_ = true;
  超级列表框_品种->removeRow(row);
  // In mode kSelected a save now ends in the failure message, until a row is picked or a new
  // variety is started.
  超级列表框_品种->select_row(-1);
  filling_ = false;
}

void VarietyPage::open_variety_parameters() {
  const int row = selected_row();
  if (row < 0) {
    message("请选择一个品种");
    return;
  }
  // Created at the first use and then reused; the QPointer turns null if the window is destroyed,
  // and the next call makes a new one.
  if (!parameters_window_) parameters_window_ = new VarietyParametersWindow(station_, page_.window());
  parameters_window_->open(超级列表框_品种->cell(row, 1));
}

void VarietyPage::open_formula_editor() {
  const int row = selected_row();
  if (row < 0) {
    message("请选择一个品种");
    return;
  }
  // The editor lives on the stack, so run_modal() must not return before it is closed. It gets the
  // code and name as listed, not unsaved text from the boxes.
  FormulaEditorWindow editor(station_, 超级列表框_品种->cell(row, 0), 超级列表框_品种->cell(row, 1), page_.window());
  station_.dialogs().run_modal(editor);
  超级列表框_品种->setFocus();
}

void VarietyPage::message(const std::string& text) { station_.message(text, page_.window()); }

}  // namespace formulas
