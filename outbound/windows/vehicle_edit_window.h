// "新建车辆信息" / "编辑车辆信息": one vehicle of a transport unit, opened
// modally by the units window. It stays open after a save (a new vehicle's
// boxes are emptied for the next one) and closes only by 关闭.
#pragma once

#include <QPointer>

#include "outbound/windows/transport_units_window.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace outbound {

class VehicleEditWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 317;
  static constexpr int kHeight = 242;
  // Where it opens, from the units window's top-left corner.
  static constexpr int kLeftOffset = 160;
  static constexpr int kTopOffset = 100;

  VehicleEditWindow(shell::Station& station, TransportUnitsWindow& units, VehicleHandOff hand_off);

  void save_vehicle();  // 按钮保存

  const VehicleHandOff& hand_off() const { return hand_off_; }

  ui::Label* 标签所属单位;
  ui::EditBox* 编辑框车号;
  ui::EditBox* 编辑框车型;
  ui::EditBox* 编辑框司机;
  ui::EditBox* 编辑框电话;
  ui::Button* 按钮保存;
  ui::Button* 按钮关闭;

 private:
  VehicleEntry typed_vehicle() const;

  QPointer<TransportUnitsWindow> units_;
  VehicleHandOff hand_off_;
};

}  // namespace outbound
