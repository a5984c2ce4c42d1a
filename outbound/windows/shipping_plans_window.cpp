/*
 * Lets the clerk browse, enter, edit and delete shipping plans in one window. The grid and the
 * form are filled by separate queries: fill_plan_grid loads the rows in the constructor,
 * show_current_plan reads the full plan of the current row, and a save or delete then changes only
 * its own grid row. plan_edit_mode decides whether a grid move may replace the form, and
 * shown_id_, not the grid selection, names the plan an edit is saved to. moving_ is raised around
 * changes the code itself makes to the grid, so that row_changed does not reload the form midway.
 */
#include "outbound/windows/shipping_plans_window.h"

#include <algorithm>
#include <cmath>

#include "formulas/tables.h"
#include "outbound/plan_rules.h"
#include "outbound/store.h"
#include "outbound/windows/form_boxes.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "shell/operators.h"
#include "shell/windows/main_window.h"
#include "shell/windows/pick_list.h"

namespace outbound {

namespace {

// A quantity, price or amount this close to zero counts as missing when a plan is saved:
// 0.00000005 is refused, 0.01 passes.
constexpr double kTolerance = 1e-7;

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

std::string id_text(long long id) { return std::to_string(id); }

}  // namespace

ShippingPlansWindow::ShippingPlansWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent) {
  setObjectName("ShippingPlansWindow");
  setWindowTitle(q("出库计划"));
  set_design_size(kWidth, kHeight);
  const shell::ScreenPoint at = shell::center_in_main_window(station, kWidth, kHeight);
  move(at.left, at.top);

  using ui::ControlRow;
  place_controls({
      {新建计划_超级按钮, "新建计划_超级按钮", "新建", 12, 8, 72, 28},
      {删除计划_超级按钮, "删除计划_超级按钮", "删除", 88, 8, 72, 28},
      {编辑计划_超级按钮, "编辑计划_超级按钮", "编辑", 164, 8, 72, 28},
      {刷新计划_超级按钮, "刷新计划_超级按钮", "刷新", 240, 8, 72, 28},
      {保存计划_超级按钮, "保存计划_超级按钮", "保存", 316, 8, 72, 28},

      ControlRow::caption("计划号：", 12, 48, 64),
      {计划号_编辑框, "计划号_编辑框", "", 78, 48, 150, 24},
      ControlRow::caption("类型：", 262, 48, 64),
      {计划类型_编辑框, "计划类型_编辑框", "", 328, 48, 150, 24},
      {选择类型_超级按钮, "选择类型_超级按钮", "…", 480, 48, 26, 24},
      ControlRow::caption("合同号：", 520, 48, 64),
      {合同_编辑框, "合同_编辑框", "", 586, 48, 150, 24},

      ControlRow::caption("日期：", 12, 80, 64),
      {计划日期_编辑框, "计划日期_编辑框", "", 78, 80, 150, 24},
      ControlRow::caption("品名：", 262, 80, 64),
      {品名_编辑框, "品名_编辑框", "", 328, 80, 150, 24},
      {选择品名_超级按钮, "选择品名_超级按钮", "…", 480, 80, 26, 24},
      ControlRow::caption("协议质量：", 520, 80, 64),
      {质量_编辑框, "质量_编辑框", "", 586, 80, 150, 24},

      ControlRow::caption("发货单位：", 12, 112, 64),
      {发货单位_编辑框, "发货单位_编辑框", "", 78, 112, 300, 24},
      ControlRow::caption("收货单位：", 400, 112, 64),
      {收货单位_编辑框, "收货单位_编辑框", "", 466, 112, 270, 24},
      {选择收货单位_超级按钮, "选择收货单位_超级按钮", "…", 738, 112, 26, 24},

      ControlRow::caption("发货地址：", 12, 144, 64),
      {发货地址_编辑框, "发货地址_编辑框", "", 78, 144, 300, 24},
      ControlRow::caption("收货地址：", 400, 144, 64),
      {收货地址_编辑框, "收货地址_编辑框", "", 466, 144, 270, 24},

      ControlRow::caption("计划数量：", 12, 176, 64),
      {计划数量_编辑框, "计划数量_编辑框", "", 78, 176, 150, 24},
      ControlRow::caption("Kg", 232, 176, 28),
      ControlRow::caption("单价：", 262, 176, 64),
      {单价_编辑框, "单价_编辑框", "", 328, 176, 150, 24},
      ControlRow::caption("元/Kg", 482, 176, 36),
      ControlRow::caption("金额：", 520, 176, 64),
      {金额_编辑框, "金额_编辑框", "", 586, 176, 150, 24},
      ControlRow::caption("元", 740, 176, 24),

      ControlRow::caption("备注：", 12, 208, 64),
      {备注_编辑框, "备注_编辑框", "", 78, 208, 658, 24},

      {高级表格_出库计划, "高级表格_出库计划", "", 12, 244, 755, 214},
  });
  高级表格_出库计划->set_columns({{"ID", 25},
                                   {"计划号", 100},
                                   {"类型", 60},
                                   {"合同号", 100},
                                   {"品名", 80},
                                   {"数量", 100},
                                   {"单价", 60},
                                   {"金额", 100},
                                   {"收货单位", 260},
                                   {"完成数量", 100}});
  enter_moves_on(*this);
  // Enter goes from box to box: a pick button in between would stop it, as
  // Enter presses no button.
  for (ui::Button* pick : {选择类型_超级按钮, 选择品名_超级按钮, 选择收货单位_超级按钮}) pick->setFocusPolicy(Qt::NoFocus);
  set_editable(*计划号_编辑框, false);  // written only by the window
  set_editable(plan_fields(), false);

  connect(高级表格_出库计划, &ui::Grid::row_changed, this, [this] {
    if (!moving_) show_current_plan();
  });
  connect(新建计划_超级按钮, &QPushButton::clicked, this, [this] { new_plan(); });
  connect(删除计划_超级按钮, &QPushButton::clicked, this, [this] { delete_plan(); });
  connect(编辑计划_超级按钮, &QPushButton::clicked, this, [this] { edit_plan(); });
  connect(刷新计划_超级按钮, &QPushButton::clicked, this, [this] { refresh_plan(); });
  connect(保存计划_超级按钮, &QPushButton::clicked, this, [this] { save_plan(); });
  connect(选择收货单位_超级按钮, &QPushButton::clicked, this, [this] { pick_customer(); });
  connect(选择品名_超级按钮, &QPushButton::clicked, this, [this] { pick_variety(); });
  connect(选择类型_超级按钮, &QPushButton::clicked, this, [this] { pick_plan_type(); });
  // The amount follows either factor, once the other one is there.
  connect(计划数量_编辑框, &QLineEdit::textChanged, this, [this] {
    // textChanged also fires when code sets the text, so loading or clearing a plan runs this too.
    // Without a result the amount stays as it is.
    if (auto amount = plan_amount_text(计划数量_编辑框->text_utf8(), 单价_编辑框->text_utf8())) 金额_编辑框->set_text(*amount);
  });
  connect(单价_编辑框, &QLineEdit::textChanged, this, [this] {
    if (auto amount = plan_amount_text(单价_编辑框->text_utf8(), 计划数量_编辑框->text_utf8())) 金额_编辑框->set_text(*amount);
  });

  fill_plan_grid();
}

std::vector<ui::EditBox*> ShippingPlansWindow::plan_fields() const {
  // 金额_编辑框 stands after both of its factors: clear_form empties the boxes in this order, so
  // whatever the factors' handlers write into the amount is wiped last. The plan number is left
  // out because it is never unlocked.
  return {计划类型_编辑框, 合同_编辑框,   计划日期_编辑框, 发货单位_编辑框, 收货单位_编辑框,
          发货地址_编辑框, 收货地址_编辑框, 品名_编辑框,     计划数量_编辑框, 单价_编辑框,
          金额_编辑框,     质量_编辑框,   备注_编辑框};
}

void ShippingPlansWindow::clear_form() {
  计划号_编辑框->setText(QString());
  for (ui::EditBox* box : plan_fields()) box->setText(QString());
}

void ShippingPlansWindow::put_plan(const PlanDetail& p) {
  计划号_编辑框->set_text(p.plan_number);
  计划类型_编辑框->set_text(p.plan_type);
  计划日期_编辑框->set_text(text::format_sql_date(p.plan_date));
  合同_编辑框->set_text(p.contract_number);
  发货单位_编辑框->set_text(p.shipper);
  收货单位_编辑框->set_text(p.consignee);
  发货地址_编辑框->set_text(p.ship_from_address);
  收货地址_编辑框->set_text(p.ship_to_address);
  品名_编辑框->set_text(p.variety);
  计划数量_编辑框->set_text(text::number_to_text(p.quantity));
  单价_编辑框->set_text(text::number_to_text(p.price));
  // After the two factors, whose changes compute an amount: the stored one shows.
  金额_编辑框->set_text(text::number_to_text(p.amount));
  质量_编辑框->set_text(p.quality);
  备注_编辑框->set_text(p.remark);
}

std::vector<std::string> ShippingPlansWindow::grid_cells(const PlanGridRow& p) const {
  // The cells follow the order of set_columns in the constructor. Counted from 0, the amount is
  // cell 7, which kAmountColumn relies on, so a column added before it shifts that constant too.
  return {id_text(p.id),
          p.plan_number,
          p.plan_type,
          p.contract_number,
          p.variety,
          text::number_to_text(p.quantity),
          text::number_to_text(p.price),
          text::number_to_text(p.amount),
          p.consignee,
          text::number_to_text(p.completed_quantity)};
}

void ShippingPlansWindow::write_grid_row(int row, const PlanGridRow& plan) {
  const std::vector<std::string> cells = grid_cells(plan);
  for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
    高级表格_出库计划->set_cell(row, column, cells[static_cast<std::size_t>(column)]);
  }
  if (QTableWidgetItem* amount = 高级表格_出库计划->item(row, kAmountColumn)) {
    amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

void ShippingPlansWindow::fill_plan_grid() {
  const std::optional<std::vector<PlanGridRow>> plans = store::plan_grid_rows(station().database);
  // An empty optional means the query failed, and the rows already shown stay; an empty list is a
  // valid answer and leaves an empty grid.
  if (!plans) {
    message("查询出库计划失败", "", ui::Icon::Critical);
    return;
  }
  moving_ = true;
  高级表格_出库计划->remove_all_rows();
  for (const PlanGridRow& plan : *plans) write_grid_row(高级表格_出库计划->add_row({}), plan);
  moving_ = false;
}

void ShippingPlansWindow::show_current_plan() {
  // While a plan is entered or edited the form stays as typed.
  if (plan_edit_mode != kBrowsing) return;
  const int row = 高级表格_出库计划->selected_row();
  // The same row is not read twice. To force a reload, refresh_plan and make_current set
  // plan_selected_row to -1 first. As it is stored before the query, a failed read is not repeated
  // for the same row either.
  if (row == plan_selected_row) return;
  plan_selected_row = row;
  if (row < 0) return;
  const long long id = id_of_row(*高级表格_出库计划, row);
  const std::optional<PlanDetail> plan = store::plan_detail(station().database, id);
  if (!plan) {
    // A form that belongs to no plan must not be saved over one.
    clear_form();
    shown_id_.reset();
    message("查询出库计划（" + id_text(id) + ")失败", "", ui::Icon::Critical);
    return;
  }
  put_plan(*plan);
  shown_id_ = id;
}

void ShippingPlansWindow::make_current(int row) {
  moving_ = true;
  高级表格_出库计划->select_row(row);
  moving_ = false;
  // The index may equal the one shown before although its plan has changed, as after an edit of
  // row 3; without the reset show_current_plan would return early. The mode must already be
  // kBrowsing.
  plan_selected_row = -1;
  show_current_plan();
}

void ShippingPlansWindow::new_plan() {
  // Without its number a new plan cannot be saved: it is not begun.
  const std::optional<std::string> number = store::next_plan_number(station().database);
  if (!number) {
    message("查询计划号失败", "", ui::Icon::Critical);
    return;
  }
  set_editable(plan_fields(), true);
  clear_form();
  // With no stored id, edit_plan refuses while the new plan is being entered, so a half-typed plan
  // cannot turn into an edit of the one shown before.
  shown_id_.reset();
  计划号_编辑框->set_text(*number);
  计划日期_编辑框->set_text(text::format_sql_date(text::today()));
  const std::optional<std::string> unit = shell::operators::read_unit_name(station().database);
  // A failed read is only reported: the entry goes on with an empty shipper, which the clerk can
  // type.
  if (!unit) message("查询单位名称失败", "", ui::Icon::Critical);
  发货单位_编辑框->set_text(unit.value_or(std::string()));
  plan_edit_mode = kNew;
  计划类型_编辑框->setFocus();
}

void ShippingPlansWindow::edit_plan() {
  if (!shown_id_) {
    message("先选择一个计划", "", ui::Icon::Warning);
    return;
  }
  set_editable(plan_fields(), true);
  plan_edit_mode = kEditing;
  计划类型_编辑框->setFocus();
}

// Drops what was typed and reads the current plan again; the grid rows are not reloaded. The mode
// and plan_selected_row must be reset before show_current_plan, which otherwise returns without
// reading. With no row selected the form stays empty and shown_id_ unset.
void ShippingPlansWindow::refresh_plan() {
  clear_form();
  set_editable(plan_fields(), false);
  plan_edit_mode = kBrowsing;
  plan_selected_row = -1;
  shown_id_.reset();
  show_current_plan();
}

void ShippingPlansWindow::delete_plan() {
  const int row = 高级表格_出库计划->selected_row();
  if (row < 0) {
    message("先选择一个计划", "", ui::Icon::Warning);
    return;
  }
  const long long id = id_of_row(*高级表格_出库计划, row);
  // The database goes first, so a failed deletion leaves the grid row and the form as they were.
  if (!store::delete_plan(station().database, id)) {
    message("删除计划(" + id_text(id) + ")失败", "", ui::Icon::Critical);
    return;
  }
  // Of five rows, deleting row 4 selects min(4, 3) = 3, and deleting row 1 selects 1 again, now
  // another plan; deleting the only row gives -1. The moves are muted because refresh_plan loads
  // the form once afterwards.
  moving_ = true;
  高级表格_出库计划->removeRow(row);
  // The row that took its place (or the last one) is current.
  高级表格_出库计划->select_row(std::min(row, 高级表格_出库计划->rowCount() - 1));
  moving_ = false;
  refresh_plan();
}

// Each check returns before anything is stored, leaving the mode and the typed text for
// correction. After them the mode decides between insert and update.
void ShippingPlansWindow::save_plan() {
  const std::optional<QDate> date = parse_plan_date(计划日期_编辑框->text_utf8());
  if (!date) {
    message("日期输入有错误");
    return;
  }
  PlanEntry plan;
  plan.quantity = text::text_to_number(计划数量_编辑框->text_utf8());
  plan.price = text::text_to_number(单价_编辑框->text_utf8());
  plan.amount = text::text_to_number(金额_编辑框->text_utf8());
  if (std::fabs(plan.quantity) <= kTolerance) {
    message("计划数量输入有误");
    return;
  }
  if (std::fabs(plan.price) <= kTolerance) {
    message("单价输入有误");
    return;
  }
  if (std::fabs(plan.amount) <= kTolerance) {
    message("金额数量输入有误");
    return;
  }
  if (品名_编辑框->text().isEmpty()) {
    message("必须输入品名");
    return;
  }
  plan.plan_number = 计划号_编辑框->text_utf8();
  plan.plan_type = 计划类型_编辑框->text_utf8();
  plan.plan_date = *date;
  plan.contract_number = 合同_编辑框->text_utf8();
  plan.shipper = 发货单位_编辑框->text_utf8();
  plan.consignee = 收货单位_编辑框->text_utf8();
  plan.ship_from_address = 发货地址_编辑框->text_utf8();
  plan.ship_to_address = 收货地址_编辑框->text_utf8();
  plan.variety = 品名_编辑框->text_utf8();
  plan.quality = 质量_编辑框->text_utf8();
  plan.remark = 备注_编辑框->text_utf8();

  // While browsing neither branch below runs and saved_id stays empty, so the function ends
  // without storing anything.
  std::optional<long long> saved_id;
  int saved_row = -1;
  if (plan_edit_mode == kNew) {
    saved_id = store::insert_plan(station().database, plan);
    if (!saved_id) {
      message("保存出库计划失败", "", ui::Icon::Critical);
      return;
    }
  } else if (plan_edit_mode == kEditing && shown_id_) {
    saved_id = shown_id_;
    if (!store::update_plan(station().database, *saved_id, plan)) {
      message("修改出库计划失败", "", ui::Icon::Critical);
      return;
    }
    // Looked up by id because the clerk may have moved to another row while editing, so the
    // selection does not tell which plan was saved.
    saved_row = row_of_id(*高级表格_出库计划, *saved_id);
  }
  // Must precede make_current, as show_current_plan does nothing unless the mode is kBrowsing. A
  // failed insert or update has returned earlier, so its fields are still open for another try.
  set_editable(plan_fields(), false);
  plan_edit_mode = kBrowsing;
  if (!saved_id) return;

  shown_id_ = saved_id;
  // Read back because the grid shows things the form does not hold, such as the completed
  // quantity. If this fails the plan is stored all the same: shown_id_ keeps it editable, and the
  // -1 lets the next grid move load a plan even for the same row.
  const std::optional<PlanGridRow> row = store::plan_grid_row(station().database, *saved_id);
  if (!row) {
    message("查询出库记录（" + id_text(*saved_id) + "）失败", "", ui::Icon::Critical);
    plan_selected_row = -1;
    return;
  }
  moving_ = true;
  // Still -1 after an insert, which has no grid row yet; an edited plan overwrites its own.
  if (saved_row < 0) saved_row = 高级表格_出库计划->add_row({});
  write_grid_row(saved_row, *row);
  moving_ = false;
  // The saved plan is current and shown as stored, so 编辑 and 删除 act on it.
  make_current(saved_row);
}

shell::ScreenPoint ShippingPlansWindow::under(const ui::EditBox& box) const {
  const QPoint corner = box.mapToGlobal(QPoint(0, box.height()));
  return {corner.x(), corner.y()};
}

void ShippingPlansWindow::pick_into(ui::EditBox& box, const std::vector<shell::PickItem>& items) {
  const shell::PickItem chosen = shell::show_pick_list(under(box), items, this);
  box.set_text(chosen.text);
  box.setFocus();
}

void ShippingPlansWindow::pick_customer() {
  // The boxes are locked while browsing, but text set from code would still get in, so the picks
  // check the mode themselves.
  if (plan_edit_mode == kBrowsing) return;
  const std::optional<std::vector<CustomerName>> customers = store::customer_names(station().database);
  if (!customers) {
    message("查询客户失败");
    return;
  }
  std::vector<shell::PickItem> items;
  for (const CustomerName& c : *customers) items.push_back({c.name, c.id});
  const shell::PickItem chosen = shell::show_pick_list(under(*收货单位_编辑框), items, this);
  // Without a chosen name both consignee and address stay. With one, chosen.value is the customer
  // id put into the list above and finds the address; if that read fails, the address box is left
  // alone.
  if (!chosen.text.empty()) {
    收货单位_编辑框->set_text(chosen.text);
    const std::optional<std::string> address = store::customer_address(station().database, chosen.value);
    if (address) {
      收货地址_编辑框->set_text(*address);
    } else {
      message("查询客户失败");
    }
  }
  收货单位_编辑框->setFocus();
}

void ShippingPlansWindow::pick_variety() {
  if (plan_edit_mode == kBrowsing) return;
  const std::optional<std::vector<std::string>> names = formulas::tables::all_variety_names(station().database);
  if (!names) {
    message("查询品名失败");
    return;
  }
  std::vector<shell::PickItem> items;
  // pick_into uses only the text, so the value is a filler 0.
  for (const std::string& name : *names) items.push_back({name, 0});
  pick_into(*品名_编辑框, items);
}

void ShippingPlansWindow::pick_plan_type() {
  if (plan_edit_mode == kBrowsing) return;
  pick_into(*计划类型_编辑框, {{"销售计划", 0}, {"调拨计划", 0}});
}

}  // namespace outbound
