// "运输单位": the carriers that fetch outbound grain (table 运输单位) and the
// vehicles of the selected one (table 车辆). Opened modally from the menu;
// units and vehicles are entered and edited in two small modal editors.
//
// The units are read from the data file when the window opens; after that
// the saves and deletions update the grids row by row.
#pragma once

#include <string>

#include "outbound/records.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace outbound {

// What the units window hands to the unit editor.
struct TransportUnitHandOff {
  int mode = 1;  // 1 a new unit, 2 the selected one
  long long id = 0;
  TransportUnitEntry unit;
};

// What the units window hands to the vehicle editor.
struct VehicleHandOff {
  int mode = 1;  // 1 a new vehicle of the owner, 2 the selected vehicle
  long long owner_id = 0;
  std::string owner_name;
  long long vehicle_id = 0;
  VehicleEntry vehicle;
};

class TransportUnitsWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 633;
  static constexpr int kHeight = 433;

  explicit TransportUnitsWindow(shell::Station& station, QWidget* parent = nullptr);

  void load_units();
  // Lists the vehicles of the units grid's current row, when that row is
  // not the one listed already.
  void list_vehicles();

  // The buttons.
  void new_unit();
  void edit_unit();
  void delete_unit();
  void new_vehicle();
  void edit_vehicle();
  void delete_vehicle();

  // What the editors' saves do to the grids.
  void unit_inserted(long long id, const TransportUnitEntry& unit);
  void unit_updated(long long id, const TransportUnitEntry& unit);
  void vehicle_inserted(long long id, const std::string& owner_name, const VehicleEntry& vehicle);
  void vehicle_updated(long long id, const VehicleEntry& vehicle);

  int transport_unit_selected_row = -1;  // the units-grid row whose vehicles are listed

  ui::Label* 标签1;
  ui::Grid* 高级表格运输单位;
  ui::Button* 按钮新建运输单位;
  ui::Button* 按钮编辑运输单位;
  ui::Button* 按钮删除运输单位;
  ui::Label* 标签2;
  ui::Grid* 高级表格车辆;
  ui::Button* 按钮新建车辆;
  ui::Button* 按钮编辑车辆;
  ui::Button* 按钮删除车辆;

 private:
  void open_unit_editor(const TransportUnitHandOff& hand_off);
  void open_vehicle_editor(const VehicleHandOff& hand_off);
  void make_unit_current(int row);

  bool moving_ = false;
};

}  // namespace outbound
