/*
 * Lists the customers in a grid and shows, adds, changes and deletes one at a time through a
 * shared set of detail boxes. Moving in the grid reads that customer from the database into the
 * boxes; 新建 and 编辑 switch to edit mode, which ends with a successful save or a cancel. shown_id_
 * and edit_id_ tie the boxes to a customer, so the actions go by ID and not by grid row. moving_
 * is raised while the window itself changes the grid, which keeps the row handler from reacting to
 * half-finished steps.
 */
#include "outbound/windows/customers_window.h"

#include <algorithm>

#include "outbound/store.h"
#include "outbound/windows/form_boxes.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/main_window.h"
#include "shell/windows/station.h"

namespace outbound {

namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

CustomersWindow::CustomersWindow(shell::Station& station, QWidget* parent) : shell::StationWindow(station, parent) {
  setObjectName("CustomersWindow");
  setWindowTitle(q("往来客户"));
  set_design_size(kWidth, kHeight);
  const shell::ScreenPoint at = shell::center_in_main_window(station, kWidth, kHeight);
  move(at.left, at.top);

  using ui::ControlRow;
  // The control pointers have no value before this call, so everything that uses a control has to
  // follow it. 保存 and 取消 lie exactly on top of 新建 and 编辑 (318 and 408 across, 376 down);
  // set_edit_buttons makes sure that just one pair is visible.
  place_controls({
      {标签1, "标签1", "客户列表：", 12, 10, 120, 20},
      {客户表格, "客户表格", "", 12, 32, 252, 330},
      {标签2, "标签2", "详细信息：", 278, 10, 120, 20},
      {外形框1, "外形框1", "", 278, 32, 310, 330},
      ControlRow::caption("单位名称", 290, 46, 60),
      {单位名称编辑框, "单位名称编辑框", "", 350, 46, 226, 24},
      ControlRow::caption("单位地址", 290, 78, 60),
      {单位地址编辑框, "单位地址编辑框", "", 350, 78, 226, 24},
      ControlRow::caption("单位电话", 290, 110, 60),
      {单位电话编辑框, "单位电话编辑框", "", 350, 110, 226, 24},
      ControlRow::caption("单位传真", 290, 142, 60),
      {单位传真编辑框, "单位传真编辑框", "", 350, 142, 226, 24},
      ControlRow::caption("联系人1", 290, 186, 60),
      {联系人1编辑框, "联系人1编辑框", "", 350, 186, 226, 24},
      ControlRow::caption("职务", 290, 218, 40),
      {联系1职务编辑框, "联系1职务编辑框", "", 350, 218, 80, 24},
      ControlRow::caption("电话", 440, 218, 30),
      {联系1电话编辑框, "联系1电话编辑框", "", 472, 218, 104, 24},
      ControlRow::caption("联系人2", 290, 262, 60),
      {联系人2编辑框, "联系人2编辑框", "", 350, 262, 226, 24},
      ControlRow::caption("职务", 290, 294, 40),
      {联系2职务编辑框, "联系2职务编辑框", "", 350, 294, 80, 24},
      ControlRow::caption("电话", 440, 294, 30),
      {联系2电话编辑框, "联系2电话编辑框", "", 472, 294, 104, 24},
      {新建客户按钮, "新建客户按钮", "新建", 318, 376, 80, 30},
      {编辑客户按钮, "编辑客户按钮", "编辑", 408, 376, 80, 30},
      {删除客户按钮, "删除客户按钮", "删除", 498, 376, 80, 30},
      {保存客户按钮, "保存客户按钮", "保存", 318, 376, 80, 30},
      {取消客户按钮, "取消客户按钮", "取消", 408, 376, 80, 30},
  });
  外形框1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // The frame covers the same area as the detail boxes, so it is sent behind them.
  外形框1->lower();
  客户表格->set_columns({{"ID", 30}, {"单位名称", 200}});
  // Goes over the edit boxes that exist at this moment, so it too has to come after the placement.
  enter_moves_on(*this);
  set_edit_buttons(false);

  connect(客户表格, &ui::Grid::row_changed, this, [this] {
    // While a customer is entered or edited the boxes stay as typed.
    if (!moving_ && customer_edit_mode == kViewing) show_selected_customer();
  });
  connect(新建客户按钮, &QPushButton::clicked, this, [this] { new_customer(); });
  connect(编辑客户按钮, &QPushButton::clicked, this, [this] { edit_customer(); });
  connect(保存客户按钮, &QPushButton::clicked, this, [this] { save_customer(); });
  connect(删除客户按钮, &QPushButton::clicked, this, [this] { delete_customer(); });
  connect(取消客户按钮, &QPushButton::clicked, this, [this] { cancel_customer(); });

  // The row handler is already connected, but moving_ holds it back during the fill, so filling
  // the grid reads no customer into the boxes.
  fill_customer_grid();
}

// The order matters: put_customer pairs these boxes with the customer's fields by position.
std::vector<ui::EditBox*> CustomersWindow::detail_boxes() const {
  return {单位名称编辑框, 单位地址编辑框, 单位电话编辑框, 单位传真编辑框, 联系人1编辑框,
          联系1职务编辑框, 联系1电话编辑框, 联系人2编辑框, 联系2职务编辑框, 联系2电话编辑框};
}

void CustomersWindow::put_customer(const Customer& c) {
  // Ten fields for ten boxes, in the order of detail_boxes(). A new field has to go into both
  // lists at the same place, and into typed_customer as well, or texts end up in the wrong box or
  // are not saved.
  const std::vector<const std::string*> fields = {&c.name,     &c.address,  &c.phone,     &c.fax,      &c.contact1,
                                                  &c.position1, &c.phone1,  &c.contact2,  &c.position2, &c.phone2};
  const std::vector<ui::EditBox*> boxes = detail_boxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->set_text(*fields[i]);
}

Customer CustomersWindow::typed_customer() const {
  Customer c;
  c.name = 单位名称编辑框->text_utf8();
  c.address = 单位地址编辑框->text_utf8();
  c.phone = 单位电话编辑框->text_utf8();
  c.fax = 单位传真编辑框->text_utf8();
  c.contact1 = 联系人1编辑框->text_utf8();
  c.position1 = 联系1职务编辑框->text_utf8();
  c.phone1 = 联系1电话编辑框->text_utf8();
  c.contact2 = 联系人2编辑框->text_utf8();
  c.position2 = 联系2职务编辑框->text_utf8();
  c.phone2 = 联系2电话编辑框->text_utf8();
  return c;
}

void CustomersWindow::clear_boxes() {
  for (ui::EditBox* box : detail_boxes()) box->setText(QString());
}

// Changes only what is seen and what can be typed in; the callers set customer_edit_mode
// themselves.
void CustomersWindow::set_edit_buttons(bool editing) {
  新建客户按钮->setVisible(!editing);
  编辑客户按钮->setVisible(!editing);
  删除客户按钮->setVisible(!editing);
  保存客户按钮->setVisible(editing);
  取消客户按钮->setVisible(editing);
  set_editable(detail_boxes(), editing);
}

// Existing rows are not removed first, so a second call would list each customer twice.
void CustomersWindow::fill_customer_grid() {
  const std::optional<std::vector<CustomerName>> customers = store::customer_names(station().database);
  if (!customers) return;
  moving_ = true;
  for (const CustomerName& c : *customers) 客户表格->add_row({std::to_string(c.id), c.name});
  moving_ = false;
}

void CustomersWindow::show_selected_customer() {
  const int row = 客户表格->selected_row();
  // Cleared before anything can fail and set again only once the boxes are filled. Each early
  // return thus leaves no customer to edit or delete.
  shown_id_.reset();
  if (row < 0) {
    clear_boxes();
    return;
  }
  const long long id = id_of_row(*客户表格, row);
  const std::optional<Customer> customer = store::customer_by_id(station().database, id);
  if (!customer) {
    // Boxes that belong to no customer could be saved over another one.
    clear_boxes();
    message("查询客户信息失败");
    return;
  }
  put_customer(*customer);
  shown_id_ = id;
}

// Shows the row itself because the grid need not report a change when the row was already current.
// With the handler held back, the customer is also read just once.
void CustomersWindow::make_current(int row) {
  moving_ = true;
  客户表格->select_row(row);
  moving_ = false;
  show_selected_customer();
}

void CustomersWindow::new_customer() {
  set_edit_buttons(true);
  clear_boxes();
  // The boxes no longer belong to the selected row. The grid keeps its selection, so cancelling
  // can return to that customer.
  shown_id_.reset();
  customer_edit_mode = kNew;
  单位名称编辑框->setFocus();
}

void CustomersWindow::edit_customer() {
  // Asks for a shown customer and not merely a selected row: a row whose customer could not be
  // read has empty boxes, and saving those would wipe its data.
  if (!shown_id_) {
    message("请选择一个客户");
    return;
  }
  edit_id_ = *shown_id_;
  customer_edit_row = row_of_id(*客户表格, edit_id_);
  set_edit_buttons(true);
  customer_edit_mode = kEditing;
  单位名称编辑框->setFocus();
}

// The mode changes only after the database has accepted the customer. A failed insert or update
// returns early, so the boxes stay editable with the typed texts and the save can be repeated.
void CustomersWindow::save_customer() {
  const Customer typed = typed_customer();
  int saved_row = -1;
  if (customer_edit_mode == kNew) {
    const std::optional<long long> id = store::insert_customer(station().database, typed);
    if (!id) {
      message("新建客户失败");
      return;
    }
    // A new row may move the grid's cursor; the handler is held back until make_current selects
    // the row on purpose.
    moving_ = true;
    saved_row = 客户表格->add_row({std::to_string(*id), typed.name});
    moving_ = false;
  } else if (customer_edit_mode == kEditing) {
    if (!store::update_customer(station().database, edit_id_, typed)) {
      message("更新客户信息失败");
      return;
    }
    // Looked up by ID again, so a cursor moved during the edit makes no difference.
    saved_row = row_of_id(*客户表格, edit_id_);
    客户表格->set_cell(saved_row, 1, typed.name);
  }
  customer_edit_mode = kViewing;
  customer_edit_row = -1;
  set_edit_buttons(false);
  // The saved customer is the current one, so 编辑 and 删除 act on it.
  if (saved_row >= 0) make_current(saved_row);
}

void CustomersWindow::delete_customer() {
  const int answer = message("你确定要删除 " + 单位名称编辑框->text_utf8() + " 吗?", "删除确认", ui::Icon::Warning,
                             ui::Buttons::OkCancel);
  if (answer != ui::kOk) return;
  if (客户表格->selected_row() < 0 || !shown_id_) {
    message("请选择一个客户");
    return;
  }
  const long long id = *shown_id_;
  if (!store::delete_customer(station().database, id)) {
    message("删除客户失败");
    return;
  }
  // The row is needed after the removal to pick the next one. With three rows, deleting row 0
  // selects the new row 0, and deleting row 2 selects min(2, 1) = 1. Deleting the only row gives
  // min(0, -1) = -1, which empties the boxes.
  const int row = row_of_id(*客户表格, id);
  // Removing a row can shift the cursor, which would otherwise load a customer in passing.
  moving_ = true;
  客户表格->removeRow(row);
  moving_ = false;
  // The row that took its place (or the last one) is current.
  make_current(std::min(row, 客户表格->rowCount() - 1));
}

void CustomersWindow::cancel_customer() {
  customer_edit_mode = kViewing;
  customer_edit_row = -1;
  set_edit_buttons(false);
  // Reads the selected customer from the database again, which discards what was typed, after 新建
  // as well as after 编辑.
  show_selected_customer();
}

}  // namespace outbound
