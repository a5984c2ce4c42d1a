// "往来客户": the customers who receive outbound grain (table 客户). Opened
// modally from the menu; the shipping plans pick their consignee from it.
//
// View mode shows the current grid row's customer in read-only boxes; edit
// mode (新建 or 编辑, until a save or 取消) makes them editable. The boxes
// always belong to one customer, whose ID the window keeps: while editing,
// a move in the grid leaves them alone, and a save writes the customer the
// edit began on.
#pragma once

#include <optional>
#include <vector>

#include "outbound/records.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace outbound {

class CustomersWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 420;
  enum Mode { kViewing = 0, kNew = 1, kEditing = 2 };

  explicit CustomersWindow(shell::Station& station, QWidget* parent = nullptr);

  // Appends one grid row per customer.
  void fill_customer_grid();
  // Reads the current row's customer into the boxes (empty without one).
  void show_selected_customer();

  // The buttons.
  void new_customer();
  void edit_customer();
  void save_customer();
  void delete_customer();
  void cancel_customer();

  int customer_edit_mode = kViewing;
  int customer_edit_row = -1;  // the grid row being edited

  // The customer the boxes show; none when they are empty or new.
  std::optional<long long> shown_customer_id() const { return shown_id_; }

  ui::Label* 标签1;
  ui::Grid* 客户表格;
  ui::Label* 标签2;
  ui::ShapeBox* 外形框1;
  ui::EditBox* 单位名称编辑框;
  ui::EditBox* 单位地址编辑框;
  ui::EditBox* 单位电话编辑框;
  ui::EditBox* 单位传真编辑框;
  ui::EditBox* 联系人1编辑框;
  ui::EditBox* 联系1职务编辑框;
  ui::EditBox* 联系1电话编辑框;
  ui::EditBox* 联系人2编辑框;
  ui::EditBox* 联系2职务编辑框;
  ui::EditBox* 联系2电话编辑框;
  ui::Button* 新建客户按钮;
  ui::Button* 编辑客户按钮;
  ui::Button* 删除客户按钮;
  ui::Button* 保存客户按钮;
  ui::Button* 取消客户按钮;

 private:
  std::vector<ui::EditBox*> detail_boxes() const;
  void put_customer(const Customer& customer);
  Customer typed_customer() const;
  void clear_boxes();
  // Edit mode (editable boxes, 保存 and 取消) or view mode.
  void set_edit_buttons(bool editing);
  // Makes the row current without the grid's move handler, then shows it.
  void make_current(int row);

  std::optional<long long> shown_id_;
  long long edit_id_ = 0;  // the customer a mode-2 save writes
  bool moving_ = false;    // the window itself moves the grid's cursor
};

}  // namespace outbound
