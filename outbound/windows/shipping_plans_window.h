// "出库计划": the shipping plans (table 出库计划): what is shipped to whom, how
// much and at what price. Opened modally from the menu.
//
// The grid lists every plan; the form above it shows one plan, whose ID the
// window keeps, and enters new plans (mode 1) and edits the shown one (mode
// 2). While the mode is not 0 a move in the grid leaves the form alone; a
// successful save returns to mode 0 with the saved plan current. Consignee,
// variety and plan type are picked from pop-up lists while entering.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outbound/records.h"
#include "platform/ui/controls.h"
#include "shell/windows/station.h"
#include "shell/windows/station_window.h"

namespace outbound {

class ShippingPlansWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 779;
  static constexpr int kHeight = 468;
  enum Mode { kBrowsing = 0, kNew = 1, kEditing = 2 };
  // The grid's columns.
  enum Column { kIdColumn = 0, kAmountColumn = 7 };

  explicit ShippingPlansWindow(shell::Station& station, QWidget* parent = nullptr);

  void fill_plan_grid();
  // The grid's cursor moved: the current row's plan, while browsing.
  void show_current_plan();

  // The tool buttons.
  void new_plan();
  void edit_plan();
  void delete_plan();
  void refresh_plan();
  void save_plan();

  // The pick buttons (only while entering or editing).
  void pick_customer();
  void pick_variety();
  void pick_plan_type();

  int plan_edit_mode = kBrowsing;
  int plan_selected_row = -1;  // the grid row whose plan the form shows

  // The stored plan the form shows; none while it is empty or new.
  std::optional<long long> shown_plan_id() const { return shown_id_; }

  ui::Button* 新建计划_超级按钮;
  ui::Button* 删除计划_超级按钮;
  ui::Button* 编辑计划_超级按钮;
  ui::Button* 刷新计划_超级按钮;
  ui::Button* 保存计划_超级按钮;
  ui::EditBox* 计划号_编辑框;
  ui::EditBox* 计划类型_编辑框;
  ui::Button* 选择类型_超级按钮;
  ui::EditBox* 计划日期_编辑框;
  ui::EditBox* 合同_编辑框;
  ui::EditBox* 发货单位_编辑框;
  ui::EditBox* 收货单位_编辑框;
  ui::Button* 选择收货单位_超级按钮;
  ui::EditBox* 发货地址_编辑框;
  ui::EditBox* 收货地址_编辑框;
  ui::EditBox* 品名_编辑框;
  ui::Button* 选择品名_超级按钮;
  ui::EditBox* 计划数量_编辑框;
  ui::EditBox* 单价_编辑框;
  ui::EditBox* 金额_编辑框;
  ui::EditBox* 质量_编辑框;
  ui::EditBox* 备注_编辑框;
  ui::Grid* 高级表格_出库计划;

 private:
  // The thirteen boxes made editable or read-only together.
  std::vector<ui::EditBox*> plan_fields() const;
  void clear_form();
  void put_plan(const PlanDetail& plan);
  std::vector<std::string> grid_cells(const PlanGridRow& plan) const;
  void write_grid_row(int row, const PlanGridRow& plan);
  // Makes the row current without the move handler, then shows its plan.
  void make_current(int row);
  // The lower left corner of the box, where a pop-up list drops down.
  shell::ScreenPoint under(const ui::EditBox& box) const;
  void pick_into(ui::EditBox& box, const std::vector<shell::PickItem>& items);

  std::optional<long long> shown_id_;
  bool moving_ = false;
};

}  // namespace outbound
