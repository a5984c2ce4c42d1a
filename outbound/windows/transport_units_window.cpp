/*
 * Shows the transport units in one grid and the vehicles of the selected unit in a second one
 * below it. Selecting a unit queries its vehicles; the 新建 and 编辑 buttons pack the selected rows
 * into a hand-off and run a modal editor, which stores the data and calls back unit_inserted,
 * unit_updated and their vehicle counterparts to change the grids in place.
 * transport_unit_selected_row remembers which unit row was last handled, and moving_ silences the
 * selection handler while the window changes the units grid itself.
 */
#include "outbound/windows/transport_units_window.h"

#include <algorithm>

#include "outbound/store.h"
#include "outbound/windows/form_boxes.h"
#include "outbound/windows/transport_unit_edit_window.h"
#include "outbound/windows/vehicle_edit_window.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/main_window.h"
#include "shell/windows/station.h"

namespace outbound {

namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The vehicles grid's columns.
constexpr int kPlateColumn = 1;
constexpr int kTypeColumn = 2;
// Column 3, between type and driver, is the owning unit's name. The vehicle editor's entry does
// not carry it, hence the gap.
constexpr int kDriverColumn = 4;
constexpr int kPhoneColumn = 5;

}  // namespace

TransportUnitsWindow::TransportUnitsWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent) {
  setObjectName("TransportUnitsWindow");
  setWindowTitle(q("运输单位"));
  set_design_size(kWidth, kHeight);
  const shell::ScreenPoint at = shell::center_in_main_window(station, kWidth, kHeight);
  move(at.left, at.top);

  place_controls({
      {标签1, "标签1", "运输单位", 12, 8, 120, 20},
      {高级表格运输单位, "高级表格运输单位", "", 12, 30, 609, 160},
      {按钮新建运输单位, "按钮新建运输单位", "新建", 381, 196, 72, 28},
      {按钮编辑运输单位, "按钮编辑运输单位", "编辑", 465, 196, 72, 28},
      {按钮删除运输单位, "按钮删除运输单位", "删除", 549, 196, 72, 28},
      {标签2, "标签2", "车辆信息", 12, 228, 120, 20},
      {高级表格车辆, "高级表格车辆", "", 12, 250, 609, 138},
      {按钮新建车辆, "按钮新建车辆", "新建", 381, 396, 72, 28},
      {按钮编辑车辆, "按钮编辑车辆", "编辑", 465, 396, 72, 28},
      {按钮删除车辆, "按钮删除车辆", "删除", 549, 396, 72, 28},
  });
  高级表格运输单位->set_columns(
      {{"ID", 25}, {"单位名称", 150}, {"地址", 150}, {"联系人", 80}, {"电话", 90}, {"备注", 110}});
  高级表格车辆->set_columns(
      {{"ID", 25}, {"车号", 90}, {"车型", 100}, {"所属单位", 210}, {"司机姓名", 80}, {"司机电话", 100}});

  connect(高级表格运输单位, &ui::Grid::row_changed, this, [this] {
    if (!moving_) list_vehicles();
  });
  connect(按钮新建运输单位, &QPushButton::clicked, this, [this] { new_unit(); });
  connect(按钮编辑运输单位, &QPushButton::clicked, this, [this] { edit_unit(); });
  connect(按钮删除运输单位, &QPushButton::clicked, this, [this] { delete_unit(); });
  connect(按钮新建车辆, &QPushButton::clicked, this, [this] { new_vehicle(); });
  connect(按钮编辑车辆, &QPushButton::clicked, this, [this] { edit_vehicle(); });
  connect(按钮删除车辆, &QPushButton::clicked, this, [this] { delete_vehicle(); });

  load_units();
  // Makes sure that row 0 counts as a new selection, so that make_unit_current lists its vehicles.
  transport_unit_selected_row = -1;
  if (高级表格运输单位->rowCount() > 0) make_unit_current(0);
}

void TransportUnitsWindow::load_units() {
  const std::optional<std::vector<TransportUnit>> units = store::transport_units(station().database);
  if (!units) {
    message("查询运输单位失败", "", ui::Icon::Critical);
    return;
  }
  // Without the flag, clearing and adding rows could query vehicles for rows that are only passing
  // through the selection.
  moving_ = true;
  高级表格运输单位->remove_all_rows();
  for (const TransportUnit& u : *units) {
    高级表格运输单位->add_row(
        {std::to_string(u.id), u.fields.name, u.fields.address, u.fields.contact, u.fields.phone, u.fields.remark});
  }
  moving_ = false;
}

void TransportUnitsWindow::list_vehicles() {
  const int row = 高级表格运输单位->selected_row();
  // Repeated events for one row cost no query. To have the vehicles listed again for the same
  // index, transport_unit_selected_row must be set to -1 beforehand.
  if (row == transport_unit_selected_row) return;
  transport_unit_selected_row = row;
  if (row < 0) {
    高级表格车辆->remove_all_rows();
    return;
  }
  const std::optional<std::vector<VehicleRecord>> vehicles =
      store::vehicles_of_unit(station().database, id_of_row(*高级表格运输单位, row));
  if (!vehicles) {
    message("查询车辆信息失败", "", ui::Icon::Critical);
    return;
  }
  高级表格车辆->remove_all_rows();
  for (const VehicleRecord& v : *vehicles) {
    高级表格车辆->add_row({std::to_string(v.id), v.plate, v.vehicle_type, v.transport_unit_name, v.driver, v.driver_phone});
  }
}

// The handler is silenced and list_vehicles called directly, so the vehicles are listed once. This
// does not reset transport_unit_selected_row: both callers, the constructor and delete_unit, do so
// before calling.
void TransportUnitsWindow::make_unit_current(int row) {
  moving_ = true;
  高级表格运输单位->select_row(row);
  moving_ = false;
  list_vehicles();
}

// run_modal blocks until the editor closes, so the local editor lives long enough. Its saves
// arrive through the callbacks during that time, which is why it is given *this.
void TransportUnitsWindow::open_unit_editor(const TransportUnitHandOff& hand_off) {
  TransportUnitEditWindow editor(station(), *this, hand_off);
  station().dialogs().run_modal(editor);
}

void TransportUnitsWindow::open_vehicle_editor(const VehicleHandOff& hand_off) {
  VehicleEditWindow editor(station(), *this, hand_off);
  station().dialogs().run_modal(editor);
}

void TransportUnitsWindow::new_unit() { open_unit_editor(TransportUnitHandOff{}); }

void TransportUnitsWindow::edit_unit() {
  const int row = 高级表格运输单位->selected_row();
  if (row < 0) return;
  const ui::Grid& g = *高级表格运输单位;
  TransportUnitHandOff hand_off;
  hand_off.mode = 2;
  hand_off.id = id_of_row(g, row);
  // Taken from the grid, not the database. Columns 1 to 5 must stay in the order name, address,
  // contact, phone, remark, the same order unit_updated writes back.
  hand_off.unit = {g.cell(row, 1), g.cell(row, 2), g.cell(row, 3), g.cell(row, 4), g.cell(row, 5)};
  open_unit_editor(hand_off);
}

void TransportUnitsWindow::delete_unit() {
  const int row = 高级表格运输单位->selected_row();
  if (row < 0) return;
  if (message("删除运输单位，将一并删除其车辆信息。\r\n确定要删除么？", "", ui::Icon::Question, ui::Buttons::OkCancel) !=
      ui::kOk) {
    return;
  }
  // Each failure returns here, so both grids are changed only after the unit and its vehicles are
  // gone from the store.
  switch (store::delete_transport_unit(station().database, id_of_row(*高级表格运输单位, row))) {
    case store::UnitDeletion::kDeleted:
      break;
    case store::UnitDeletion::kBeginFailed:
      message("数据库启动事务失败", "", ui::Icon::Critical);
      return;
    case store::UnitDeletion::kUnitFailed:
      message("删除运输单位失败", "", ui::Icon::Critical);
      return;
    case store::UnitDeletion::kVehiclesFailed:
    case store::UnitDeletion::kCommitFailed:
      // The commit ends the vehicles' step: its failure is that step's.
      message("删除车辆信息失败", "", ui::Icon::Critical);
      return;
  }
  // Removing the row can move the selection; the vehicles are listed once at the end instead.
  moving_ = true;
  高级表格运输单位->removeRow(row);
  moving_ = false;
  高级表格车辆->remove_all_rows();
  // The next unit moves up to the same index: after deleting row 1 of four, row 1 is selected
  // again, and without the -1 list_vehicles would take it for unchanged. After the only unit is
  // deleted, min(0, -1) = -1 equals this value and list_vehicles returns at once, so the vehicles
  // grid has to be emptied above.
  transport_unit_selected_row = -1;
  // The unit that took its place (or the last one) is current.
  make_unit_current(std::min(row, 高级表格运输单位->rowCount() - 1));
}

// A vehicle belongs to a unit, so one must be selected; its id and name go along as the owner.
void TransportUnitsWindow::new_vehicle() {
  const int row = 高级表格运输单位->selected_row();
  if (row < 0) {
    message("请先选择一个运输单位");
    return;
  }
  VehicleHandOff hand_off;
  hand_off.mode = 1;
  hand_off.owner_id = id_of_row(*高级表格运输单位, row);
  hand_off.owner_name = 高级表格运输单位->cell(row, 1);
  open_vehicle_editor(hand_off);
}

void TransportUnitsWindow::edit_vehicle() {
  const int vehicle_row = 高级表格车辆->selected_row();
  if (vehicle_row < 0) return;
  // A vehicle row implies a selected unit, as list_vehicles empties the vehicles grid when there
  // is none.
  const int unit_row = 高级表格运输单位->selected_row();
  const ui::Grid& v = *高级表格车辆;
  VehicleHandOff hand_off;
  hand_off.mode = 2;
  hand_off.owner_id = id_of_row(*高级表格运输单位, unit_row);
  hand_off.owner_name = 高级表格运输单位->cell(unit_row, 1);
  hand_off.vehicle_id = id_of_row(v, vehicle_row);
  hand_off.vehicle = {v.cell(vehicle_row, kPlateColumn), v.cell(vehicle_row, kTypeColumn),
                      v.cell(vehicle_row, kDriverColumn), v.cell(vehicle_row, kPhoneColumn)};
  open_vehicle_editor(hand_off);
}

void TransportUnitsWindow::delete_vehicle() {
  const int row = 高级表格车辆->selected_row();
  if (row < 0) return;
  if (message("确定要删除车辆信息么？", "", ui::Icon::Warning, ui::Buttons::OkCancel) != ui::kOk) return;
  if (!store::delete_vehicle(station().database, id_of_row(*高级表格车辆, row))) {
    message("删除车辆信息失败", "", ui::Icon::Critical);
    return;
  }
  // Only this row goes; the remaining vehicles need no new query.
  高级表格车辆->removeRow(row);
}

// The new unit is appended at the end whatever order the query gives. With the handler silenced,
// the vehicles listed for the current unit stay.
void TransportUnitsWindow::unit_inserted(long long id, const TransportUnitEntry& u) {
  moving_ = true;
  高级表格运输单位->add_row({std::to_string(id), u.name, u.address, u.contact, u.phone, u.remark});
  moving_ = false;
}

// Finds the row by id and does nothing if it is not listed. The ID in column 0 is left alone, so
// values shift by one: the name (c = 0) goes to column 1, the remark (c = 4) to column 5.
void TransportUnitsWindow::unit_updated(long long id, const TransportUnitEntry& u) {
  const int row = row_of_id(*高级表格运输单位, id);
  if (row < 0) return;
  const std::vector<std::string> cells = {u.name, u.address, u.contact, u.phone, u.remark};
  for (int c = 0; c < static_cast<int>(cells.size()); ++c) 高级表格运输单位->set_cell(row, c + 1, cells[static_cast<std::size_t>(c)]);
}

// The row can be added without checking the owner: the editor is modal, so the grid still lists
// the unit it was opened for.
void TransportUnitsWindow::vehicle_inserted(long long id, const std::string& owner_name, const VehicleEntry& v) {
  高级表格车辆->add_row({std::to_string(id), v.plate, v.vehicle_type, owner_name, v.driver, v.phone});
}

// Writes the four editable cells and leaves the ID and the owning unit's name as they are.
void TransportUnitsWindow::vehicle_updated(long long id, const VehicleEntry& v) {
  const int row = row_of_id(*高级表格车辆, id);
  if (row < 0) return;
  高级表格车辆->set_cell(row, kPlateColumn, v.plate);
  高级表格车辆->set_cell(row, kTypeColumn, v.vehicle_type);
  高级表格车辆->set_cell(row, kDriverColumn, v.driver);
  高级表格车辆->set_cell(row, kPhoneColumn, v.phone);
}

}  // namespace outbound
