/*
 * Keeps the list of parameter names and two forms beside it: the upper one adds a name, the lower
 * one changes or deletes the name picked in the list. Picking a row copies it into the lower form.
 * Each button writes to the database first and touches the list only after that succeeded,
 * patching the one row instead of reading everything again.
 */
#include "formulas/windows/parameter_names_page.h"

#include "formulas/tables.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/layout.h"
#include "shell/windows/station.h"

namespace formulas {

namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The type column holds one of these two texts, and show_parameter_row compares the cell with
// kEnteredKind to set the option buttons. Rows must therefore be written with these constants and
// not with other wording.
constexpr char kEnteredKind[] = "输入";
constexpr char kComputedKind[] = "计算";

}  // namespace

ParameterNamesPage::ParameterNamesPage(shell::Station& station, QWidget& page) : station_(station), page_(page) {
  ui::place_controls(&page, {
      {超级列表框_参数名, "超级列表框_参数名", "", 16, 14, 250, 360},
      {外形框3, "外形框3", "", 290, 14, 360, 150},
  });
  // The frame serves as parent here, so it has to be created by the call before; until then its
  // pointer has no value.
  ui::place_controls(外形框3, {
      ui::ControlRow::caption("编号", 16, 16, 50),
      {编辑框_编号, "编辑框_编号", "", 70, 16, 150, 24},
      ui::ControlRow::caption("参数名", 16, 50, 50),
      {编辑框_参数名, "编辑框_参数名", "", 70, 50, 150, 24},
      {单选框_输入1, "单选框_输入1", "输入型", 70, 84, 80, 22},
      {单选框_计算1, "单选框_计算1", "计算型", 160, 84, 80, 22},
      {按钮_参数_增加, "按钮_参数_增加", "增加", 256, 108, 88, 28},
  });
  ui::place_controls(&page, {{外形框5, "外形框5", "", 290, 184, 360, 190}});
  ui::place_controls(外形框5, {
      ui::ControlRow::caption("编号", 16, 16, 50),
      {编辑框_编号1, "编辑框_编号1", "", 70, 16, 150, 24},
      ui::ControlRow::caption("参数名", 16, 50, 50),
      {编辑框_参数名1, "编辑框_参数名1", "", 70, 50, 150, 24},
      {单选框_输入, "单选框_输入", "输入型", 70, 84, 80, 22},
      {单选框_计算, "单选框_计算", "计算型", 160, 84, 80, 22},
      {按钮_参数_修改, "按钮_参数_修改", "修改", 256, 104, 88, 28},
      {按钮_参数_删除, "按钮_参数_删除", "删除", 256, 144, 88, 28},
  });
  超级列表框_参数名->set_columns({{"编号", 50}, {"参数名", 120}, {"类型", 50}});
  外形框3->setFrameShape(QFrame::Box);
  外形框5->setFrameShape(QFrame::Box);
  // A name added without touching the options is thus stored as 输入型.
  单选框_输入1->setChecked(true);

  // The grid is the context object of these connections, so they end with it. The lambdas hold a
  // bare pointer to this page, which must live as long as the grid can signal.
  QObject::connect(超级列表框_参数名, &ui::Grid::row_changed, 超级列表框_参数名, [this] { show_parameter_row(); });
  // A click on the row that is already current changes no row, yet it should restore the lower
  // form after edits there.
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

// Without a selected row the lower form keeps what it shows.
void ParameterNamesPage::show_parameter_row() {
  const int row = 超级列表框_参数名->selected_row();
  if (row < 0) return;
  编辑框_编号1->setText(q(超级列表框_参数名->cell(row, 0)));
  编辑框_参数名1->setText(q(超级列表框_参数名->cell(row, 1)));
  if (超级列表框_参数名->cell(row, 2) == kEnteredKind) {
    单选框_输入->click();
  } else {
    单选框_计算->click();
  }
  // Puts the keyboard back on the list, so that the arrow keys go on moving through the rows.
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
  // A refused insert leaves both the list and the typed values as they are, so the code can be
  // corrected and sent again.
  if (!tables::insert_parameter_name(station_.database, code, name, entered)) {
    message("增加参数失败,请检查编号是否有重复.");
    return;
  }
  超级列表框_参数名->add_row({code, name, entered ? kEnteredKind : kComputedKind});
}

void ParameterNamesPage::modify_parameter_name() {
  const std::string name = 编辑框_参数名1->text_utf8();
  const bool entered = 单选框_输入->isChecked();
  if (!tables::update_parameter_name(station_.database, 编辑框_编号1->text_utf8(), name, entered)) {
    message("修改参数名失败");
    return;
  }
  // The database is already updated here; with no row selected there is just no cell to patch.
  const int row = 超级列表框_参数名->selected_row();
  if (row < 0) return;
  超级列表框_参数名->set_cell(row, 1, name);
  超级列表框_参数名->set_cell(row, 2, entered ? kEnteredKind : kComputedKind);
}

void ParameterNamesPage::delete_parameter_name() {
  const int answer = station_.dialogs().message_box("此操作将删除其它表中所有与此参数相关的记录!", "提示",
                                                    ui::Buttons::OkCancel, ui::Icon::None, page_.window());
  if (answer != ui::kOk) return;
  const std::string code = 编辑框_编号1->text_utf8();
  // Tested after the confirmation but before the delete, so a protected code never reaches the
  // database call.
  if (tables::is_protected_parameter(code)) {
    message("编号10以内的参数不能删除");
    return;
  }
  // A failure rolls back without a word; the row stays listed.
  if (!tables::delete_parameter_name(station_.database, code)) return;
  const int row = 超级列表框_参数名->selected_row();
  if (row >= 0) 超级列表框_参数名->removeRow(row);
}

void ParameterNamesPage::message(const std::string& text) { station_.message(text, page_.window()); }

}  // namespace formulas
