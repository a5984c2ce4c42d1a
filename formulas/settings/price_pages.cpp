/*
 * Builds and runs two pages of the system settings window, one for the parameter names and one for
 * the varieties with their grade prices. Each page object places its controls on the widget it is
 * given, wires their signals to its own methods and waits for load() to fill the lists from the
 * station's database. From then on a selected row fills the form, and a button writes the form to
 * the database first and touches the list only after that succeeded. The variety page also tracks
 * whether the form stands for a new or a selected variety, and blocks its row handler while its
 * own code changes the list.
 */
#include "formulas/settings/price_pages.h"

#include <QDir>
#include <QPrinterInfo>

#include <algorithm>

#include "formulas/settings/controls.h"
#include "formulas/settings/formula_editor_window.h"
#include "formulas/settings/variety_parameters_window.h"
#include "formulas/tables.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "shell/station.h"

namespace formulas {

using layout::caption;
using layout::make;
using layout::make_captioned;
using layout::q;

namespace {

// These two texts are data as well as captions: the kind cell of the list holds one of them, and
// show_parameter_row compares the cell with the first to choose the option box. Rows must
// therefore be written with these constants.
constexpr char kEnteredKind[] = "输入";
constexpr char kComputedKind[] = "计算";
// Indexed by the loop over tables::kGradeCount in the VarietyPage constructor, so it needs at
// least that many entries.
const char* const kGradeCaptions[] = {"一等", "二等", "三等", "四等", "五等", "六等", "七等", "八等", "九等", "十等"};

void message_on(shell::Station& station, QWidget& page, const std::string& text) {
  station.dialogs().message_box(text, "", ui::Buttons::Ok, ui::Icon::None, page.window());
}

// The box serves as parent for the controls inside it, so their positions count from its corner
// and not from the page's.
ui::ShapeBox* frame(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* box = make<ui::ShapeBox>(parent, name, left, top, width, height);
  box->setFrameShape(QFrame::Box);
  return box;
}

}  // namespace

shell::SettingsPages price_settings_pages() {
  shell::SettingsPages pages;
  add_price_settings_pages(pages);
  return pages;
}

// Only factories are stored here. A page object comes into being when the settings window calls
// its factory, and takes the station from that window.
void add_price_settings_pages(shell::SettingsPages& pages) {
  pages[shell::SystemSettingsWindow::kParameterNamesPage] = [](shell::SystemSettingsWindow& window, QWidget& page) {
    return std::make_unique<ParameterNamesPage>(window.station(), page);
  };
  pages[shell::SystemSettingsWindow::kVarietiesPage] = [](shell::SystemSettingsWindow& window, QWidget& page) {
    return std::make_unique<VarietyPage>(window.station(), page);
  };
}

// Returns bare file names with their extension, which is the form a variety stores and
// load_variety_row looks up. A folder that does not exist gives an empty list.
std::vector<std::string> ticket_template_files(const std::string& program_folder) {
  QDir folder(q(program_folder + "/票据"));
  // Name filters match without case unless told otherwise.
  const QStringList found =
      folder.entryList(QStringList{QStringLiteral("*.grf")}, QDir::Files | QDir::Readable, QDir::Unsorted);
  std::vector<std::string> names;
  for (const QString& name : found) names.push_back(name.toStdString());
  // The folder is read unsorted, so this alone fixes the order. It compares UTF-8 bytes, which
  // puts "B.grf" before "a.grf".
  std::sort(names.begin(), names.end());
  return names;
}

// ---- page "参数名" ---------------------------------------------------------------------

ParameterNamesPage::ParameterNamesPage(shell::Station& station, QWidget& page) : station_(station), page_(page) {
  超级列表框_参数名 = make<ui::Grid>(&page, "超级列表框_参数名", 16, 14, 250, 360);
  超级列表框_参数名->set_columns({{"编号", 50}, {"参数名", 120}, {"类型", 50}});

  // The upper frame holds the fields for adding a parameter, the lower one those for changing or
  // deleting the selected one. Selecting a row fills only the lower frame, so a half-typed new
  // entry survives it.
  外形框3 = frame(&page, "外形框3", 290, 14, 360, 150);
  caption(外形框3, "编号", 16, 16, 50);
  编辑框_编号 = make<ui::EditBox>(外形框3, "编辑框_编号", 70, 16, 150, 24);
  caption(外形框3, "参数名", 16, 50, 50);
  编辑框_参数名 = make<ui::EditBox>(外形框3, "编辑框_参数名", 70, 50, 150, 24);
  单选框_输入1 = make_captioned<ui::OptionBox>(外形框3, "单选框_输入1", "输入型", 70, 84, 80, 22);
  单选框_计算1 = make_captioned<ui::OptionBox>(外形框3, "单选框_计算1", "计算型", 160, 84, 80, 22);
  // Gives the add form a definite kind from the start: without a click, a new parameter is stored
  // as an entered one.
  单选框_输入1->setChecked(true);
  按钮_参数_增加 = layout::button(外形框3, "按钮_参数_增加", "增加", 256, 108);

  外形框5 = frame(&page, "外形框5", 290, 184, 360, 190);
  caption(外形框5, "编号", 16, 16, 50);
  编辑框_编号1 = make<ui::EditBox>(外形框5, "编辑框_编号1", 70, 16, 150, 24);
  caption(外形框5, "参数名", 16, 50, 50);
  编辑框_参数名1 = make<ui::EditBox>(外形框5, "编辑框_参数名1", 70, 50, 150, 24);
  单选框_输入 = make_captioned<ui::OptionBox>(外形框5, "单选框_输入", "输入型", 70, 84, 80, 22);
  单选框_计算 = make_captioned<ui::OptionBox>(外形框5, "单选框_计算", "计算型", 160, 84, 80, 22);
  按钮_参数_修改 = layout::button(外形框5, "按钮_参数_修改", "修改", 256, 104);
  按钮_参数_删除 = layout::button(外形框5, "按钮_参数_删除", "删除", 256, 144);

  // Both signals are needed: clicking the row that is already current changes no row, yet should
  // put its stored values back into the edit fields. The lambdas hold this, so the page object
  // must live as long as the list can still emit.
  QObject::connect(超级列表框_参数名, &ui::Grid::row_changed, 超级列表框_参数名, [this] { show_parameter_row(); });
  QObject::connect(超级列表框_参数名, &QTableWidget::cellClicked, 超级列表框_参数名, [this] { show_parameter_row(); });
  QObject::connect(按钮_参数_增加, &QPushButton::clicked, 超级列表框_参数名, [this] { add_parameter_name(); });
  QObject::connect(按钮_参数_修改, &QPushButton::clicked, 超级列表框_参数名, [this] { modify_parameter_name(); });
  QObject::connect(按钮_参数_删除, &QPushButton::clicked, 超级列表框_参数名, [this] { delete_parameter_name(); });
}

void ParameterNamesPage::load() {
  超级列表框_参数名->remove_all_rows();
  for (const tables::ParameterName& p : tables::list_parameter_names(station_.database, false)) {
    超级列表框_参数名->add_row({p.code, p.name, p.entered ? kEnteredKind : kComputedKind});
  }
}

// Copies from the list cells without asking the database. That is why the add and modify methods
// must keep the cells in step with what they saved.
void ParameterNamesPage::show_parameter_row() {
  const int row = 超级列表框_参数名->selected_row();
  if (row < 0) return;
  编辑框_编号1->setText(q(超级列表框_参数名->cell(row, 0)));
  编辑框_参数名1->setText(q(超级列表框_参数名->cell(row, 1)));
  // Any text other than the entered mark counts as computed.
  if (超级列表框_参数名->cell(row, 2) == kEnteredKind) {
    单选框_输入->click();
  } else {
    单选框_计算->click();
  }
  超级列表框_参数名->setFocus();
}

void ParameterNamesPage::add_parameter_name() {
  const std::string code = 编辑框_编号->text_utf8();
  const std::string name = 编辑框_参数名->text_utf8();
  if (code.empty()) {
    message("请输入编号");
    return;
  }
  if (name.empty()) {
    message("请输入参数名");
    return;
  }
  const bool entered = 单选框_输入1->isChecked();
  // The insert decides whether the code is acceptable; the form itself only checks for empty
  // fields. On failure the list and the typed values stay as they were.
  if (!tables::insert_parameter_name(station_.database, code, name, entered)) {
    message("增加参数失败,请检查编号是否有重复.");
    return;
  }
  // The row goes to the end of the list without a reload, so it may stand elsewhere after the next
  // load().
  超级列表框_参数名->add_row({code, name, entered ? kEnteredKind : kComputedKind});
}

void ParameterNamesPage::modify_parameter_name() {
  const std::string name = 编辑框_参数名1->text_utf8();
  const bool entered = 单选框_输入->isChecked();
  if (!tables::update_parameter_name(station_.database, 编辑框_编号1->text_utf8(), name, entered)) {
    message("修改参数名失败");
    return;
  }
  const int row = 超级列表框_参数名->selected_row();
  if (row < 0) return;
  超级列表框_参数名->set_cell(row, 1, name);
  超级列表框_参数名->set_cell(row, 2, entered ? kEnteredKind : kComputedKind);
}

// The order is question, protection check, database, list. The row is removed last, so a refused
// or failed delete never makes a parameter vanish from view.
void ParameterNamesPage::delete_parameter_name() {
  const int answer = station_.dialogs().message_box("此操作将删除其它表中所有与此参数相关的记录!", "提示",
                                                    ui::Buttons::OkCancel, ui::Icon::None, page_.window());
  if (answer != ui::kOk) return;
  const std::string code = 编辑框_编号1->text_utf8();
  if (tables::is_protected_parameter(code)) {
    message("编号10以内的参数不能删除");
    return;
  }
  // A failure rolls back without a word; the row stays listed.
  if (!tables::delete_parameter_name(station_.database, code)) return;
  const int row = 超级列表框_参数名->selected_row();
  if (row >= 0) 超级列表框_参数名->removeRow(row);
}

void ParameterNamesPage::message(const std::string& text) { message_on(station_, page_, text); }

// ---- page "品 种" ----------------------------------------------------------------------

VarietyPage::VarietyPage(shell::Station& station, QWidget& page) : station_(station), page_(page) {
  超级列表框_品种 = make<ui::Grid>(&page, "超级列表框_品种", 16, 14, 170, 362);
  超级列表框_品种->set_columns({{"编号", 50}, {"名称", 100}});

  caption(&page, "编号:", 200, 14, 66);
  编辑框_品种编号 = make<ui::EditBox>(&page, "编辑框_品种编号", 270, 14, 120, 24);
  caption(&page, "品名:", 200, 46, 66);
  编辑框_品名 = make<ui::EditBox>(&page, "编辑框_品名", 270, 46, 120, 24);
  caption(&page, "定价方法:", 200, 78, 66);
  组合框_定价方案 = make<ui::ComboBox>(&page, "组合框_定价方案", 270, 78, 120, 24);
  // The order of these two items matters. load_variety_row turns pricing scheme n into index n-1,
  // so scheme 2 picks the second item, and update_grade_price_group takes index 0 for manual
  // pricing.
  组合框_定价方案->add_item("手工定价", tables::kManualPricing);
  组合框_定价方案->add_item("公式定价", tables::kFormulaPricing);
  caption(&page, "场地扣量比:", 200, 110, 70);
  编辑框_场地扣量比 = make<ui::EditBox>(&page, "编辑框_场地扣量比", 270, 110, 80, 24);
  // The new-variety form keeps the rate shown; on a station without
  // varieties that is this "0", so the first variety can be saved.
  编辑框_场地扣量比->setText("0");
  caption(&page, "/1000", 354, 110, 40);

  caption(&page, "票据:", 410, 14, 56);
  组合框_票据 = make<ui::ComboBox>(&page, "组合框_票据", 470, 14, 180, 24);
  ui::Label* printer_caption = caption(&page, "打印机:", 410, 46, 56);
  组合框_打印机 = make<ui::ComboBox>(&page, "组合框_打印机", 470, 46, 180, 24);
  // The printer and the sample addition are hidden, not dropped: loading still fills both controls
  // and saving still reads them, so they must exist and hold values.
  printer_caption->hide();
  组合框_打印机->hide();
  选择框_使用 = make_captioned<ui::CheckBox>(&page, "选择框_使用", "启用此品种:", 410, 78, 120, 24);
  ui::Label* sample_caption = caption(&page, "扦样加量:", 410, 110, 56);
  编辑框_扦样加量 = make<ui::EditBox>(&page, "编辑框_扦样加量", 470, 110, 80, 24);
  编辑框_扦样加量->setText("0");
  sample_caption->hide();
  编辑框_扦样加量->hide();

  分组框_单价 = make_captioned<ui::GroupBox>(&page, "分组框_单价", "标准单价（其它参数为标准值时） 单位：元/公斤", 200,
                                            146, 456, 176);
  for (int i = 0; i < tables::kGradeCount; ++i) {
    const int column = i / 5;
    const int line = i % 5;
    caption(分组框_单价, kGradeCaptions[i], 16 + column * 220, 26 + line * 29, 36);
    const std::string name = "编辑框_单价" + std::to_string(i + 1);
    auto* box = make<ui::EditBox>(分组框_单价, name.c_str(), 56 + column * 220, 26 + line * 29, 140, 24);
    box->setText("0.000");
    grade_boxes.push_back(box);
  }

  按钮_品种_选择参数 = layout::button(&page, "按钮_品种_选择参数", "选择参数", 200, 340, 88, 30);
  按钮_品种_计算公式 = layout::button(&page, "按钮_品种_计算公式", "编辑计算公式", 296, 340, 104, 30);
  按钮_品种_添加 = layout::button(&page, "按钮_品种_添加", "添加", 416, 340, 72, 30);
  按钮_品种_删除 = layout::button(&page, "按钮_品种_删除", "删除", 496, 340, 72, 30);
  按钮_品种_保存 = layout::button(&page, "按钮_品种_保存", "保存", 576, 340, 72, 30);

  // load_variety_row overwrites the form and may show a message, so it must not run for row
  // changes made by load(), save_variety() or delete_variety(). They set filling_ around those
  // changes.
  QObject::connect(超级列表框_品种, &ui::Grid::row_changed, 超级列表框_品种, [this] {
    if (!filling_) load_variety_row();
  });
  // Qt emits this only when the index really changes. Code that sets the index therefore also
  // calls update_grade_price_group itself, to cover the case where the index was already right.
  QObject::connect(组合框_定价方案, qOverload<int>(&QComboBox::currentIndexChanged), 超级列表框_品种,
                   [this] { update_grade_price_group(); });
  QObject::connect(按钮_品种_添加, &QPushButton::clicked, 超级列表框_品种, [this] { start_new_variety(); });
  QObject::connect(按钮_品种_保存, &QPushButton::clicked, 超级列表框_品种, [this] { save_variety(); });
  QObject::connect(按钮_品种_删除, &QPushButton::clicked, 超级列表框_品种, [this] { delete_variety(); });
  QObject::connect(按钮_品种_选择参数, &QPushButton::clicked, 超级列表框_品种, [this] { open_variety_parameters(); });
  QObject::connect(按钮_品种_计算公式, &QPushButton::clicked, 超级列表框_品种, [this] { open_formula_editor(); });
}

void VarietyPage::load() {
  filling_ = true;
  超级列表框_品种->remove_all_rows();
  for (const tables::VarietyKey& v : tables::list_varieties(station_.database)) {
    超级列表框_品种->add_row({v.code, v.name});
  }
  超级列表框_品种->setFocus();

  // The template and printer lists must be filled before load_variety_row runs, because it looks
  // up the variety's stored names in them.
  组合框_票据->clear();
  for (const std::string& name : ticket_template_files(station_.program_folder)) 组合框_票据->add_item(name);
  组合框_票据->setCurrentIndex(组合框_票据->count() > 0 ? 0 : -1);

  组合框_打印机->clear();
  for (const QString& printer : QPrinterInfo::availablePrinterNames()) 组合框_打印机->add_item(printer.toStdString());
  组合框_打印机->setCurrentIndex(组合框_打印机->count() > 0 ? 0 : -1);

  // Still under filling_, so that the first variety is loaded once, by the explicit call below,
  // whether or not this selection emits a change.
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

void VarietyPage::clear_form() {
  编辑框_品种编号->setText(QString());
  编辑框_品名->setText(QString());
  组合框_定价方案->setCurrentIndex(0);
  update_grade_price_group();
  选择框_使用->setChecked(false);
  for (ui::EditBox* box : grade_boxes) box->setText(QString());
}

// Rereads the record by the code in the list, so the form shows current values. It also ends an
// unfinished new entry, since the mode goes back to kSelected.
void VarietyPage::load_variety_row() {
  const int row = selected_row();
  if (row < 0) return;
  variety_edit_mode_ = kSelected;
  // A row another window removed meanwhile reads as empty values.
  const tables::Variety v =
      tables::variety_by_code(station_.database, 超级列表框_品种->cell(row, 0)).value_or(tables::Variety{});

  编辑框_品种编号->setText(q(v.code));
  编辑框_品名->setText(q(v.name));
  // Scheme 1 gives index 0 and scheme 2 index 1. A number outside the list, such as 0 from an
  // empty record, leaves nothing picked.
  组合框_定价方案->setCurrentIndex(v.pricing_scheme >= 1 && v.pricing_scheme <= 组合框_定价方案->count()
                                       ? v.pricing_scheme - 1
                                       : -1);
  update_grade_price_group();

  const int template_item = 组合框_票据->find_item(v.ticket_template);
  组合框_票据->setCurrentIndex(template_item);
  if (template_item < 0) message("票据模板：\"" + v.ticket_template + "\"不存在");

  if (const int printer = 组合框_打印机->find_item(v.printer); printer >= 0) 组合框_打印机->setCurrentIndex(printer);

  编辑框_扦样加量->setText(q(text::number_to_text(v.sample_addition)));
  编辑框_场地扣量比->setText(q(text::number_to_text(v.yard_deduction_rate)));
  选择框_使用->setChecked(v.in_use);

  // All boxes are emptied first because the stored text may hold fewer prices than there are
  // boxes. With three pieces, boxes four and up would otherwise keep the previous variety's
  // prices. Pieces beyond the last box are ignored.
  for (ui::EditBox* box : grade_boxes) box->setText(QString());
  const std::vector<std::string> pieces = tables::split_grade_prices(v.grade_prices);
  for (std::size_t i = 0; i < pieces.size() && i < grade_boxes.size(); ++i) grade_boxes[i]->setText(q(pieces[i]));
}

// Only index 0 hides the group; with no method picked (-1) the prices stay visible.
void VarietyPage::update_grade_price_group() { 分组框_单价->setVisible(组合框_定价方案->currentIndex() != 0); }

void VarietyPage::start_new_variety() {
  variety_edit_mode_ = kNew;
  const int rows = 超级列表框_品种->rowCount();
  // The proposal builds on the code in the last row of the list, or on an empty text when there
  // are no varieties. It is only a suggestion, as saving reads whatever the box then holds.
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

// Does nothing until a row was loaded or 添加 was pressed. The mode then decides between insert and
// update, not the list selection.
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
  // Uses the boxes by position, so there must be a box for each element of grades.
  for (std::size_t i = 0; i < grades.size(); ++i) grades[i] = grade_boxes[i]->text_utf8();
  e.grade_prices = tables::join_grade_prices(grades);
  e.yard_deduction_rate = 编辑框_场地扣量比->text_utf8();

  if (variety_edit_mode_ == kNew) {
    if (e.code.empty() || e.name.empty() || e.ticket_template.empty()) {
      message("输入的信息不完整！");
      return;
    }
    if (!tables::insert_variety(station_.database, e)) {
      message("添加记录失败");
      return;
    }
    message("品种数据已保存");
    filling_ = true;
    超级列表框_品种->add_row({e.code, e.name});
    filling_ = false;
    return;
  }

  // The row edited is the one selected; without one there is nothing to
  // update.
  const int row = selected_row();
  // The key comes from the list because the code box may already hold a new code. With "03" in the
  // row and "05" in the box, record 03 is updated to code 05.
  const std::string old_code = row < 0 ? std::string() : 超级列表框_品种->cell(row, 0);
  if (row < 0 || !tables::update_variety(station_.database, old_code, e)) {
    message("修改记录失败");
    return;
  }
  // An open parameters window has to learn the new code at once, since it works with codes it read
  // earlier. A hidden one needs no notice: open() fills it again.
  if (parameters_window_ && parameters_window_->isVisible()) parameters_window_->variety_changed(old_code, e.code, e.name);
  message("品种数据已修改");
  超级列表框_品种->set_cell(row, 0, e.code);
  超级列表框_品种->set_cell(row, 1, e.name);
}

void VarietyPage::delete_variety() {
  const int row = selected_row();
  if (row < 0) {
    message("请选择一个品种");
    return;
  }
  const std::string code = 超级列表框_品种->cell(row, 0);
  const int answer = station_.dialogs().message_box("确定要删除编号为：" + code + " 的品种吗？", "确认删除",
                                                    ui::Buttons::OkCancel, ui::Icon::None, page_.window());
  if (answer != ui::kOk) return;
  if (!tables::delete_variety(station_.database, code)) {
    message("删除失败");
    return;
  }
  // An empty new code tells the parameters window that the variety is gone.
  if (parameters_window_ && parameters_window_->isVisible()) parameters_window_->variety_changed(code, "", "");
  message("成功删除");
  // The form keeps showing what was deleted; no other row gets selected.
  filling_ = true;
  超级列表框_品种->removeRow(row);
  // With no row selected, a save in the selected mode ends in "修改记录失败" and cannot reach a
  // neighbouring variety.
  超级列表框_品种->select_row(-1);
  filling_ = false;
}

void VarietyPage::open_variety_parameters() {
  const int row = selected_row();
  if (row < 0) {
    message("请选择一个品种");
    return;
  }
  // Created on first use and kept, so later calls refill the same window. It is opened by the
  // variety's name, while the formula editor below is given both code and name.
  if (!parameters_window_) parameters_window_ = new VarietyParametersWindow(station_, page_.window());
  parameters_window_->open(超级列表框_品种->cell(row, 1));
}

void VarietyPage::open_formula_editor() {
  const int row = selected_row();
  if (row < 0) {
    message("请选择一个品种");
    return;
  }
  // The editor lives on the stack, so it exists only for the modal run and is built anew for the
  // selected variety each time.
  FormulaEditorWindow editor(station_, 超级列表框_品种->cell(row, 0), 超级列表框_品种->cell(row, 1), page_.window());
  station_.dialogs().run_modal(editor);
  超级列表框_品种->setFocus();
}

void VarietyPage::message(const std::string& text) { message_on(station_, page_, text); }

}  // namespace formulas
