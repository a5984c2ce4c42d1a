// "新建运输单位" / "编辑运输单位": one transport unit's five fields, opened
// modally by the units window. It stays open after a save (a new unit's
// boxes are emptied for the next one) and closes only by 关闭.
#pragma once

#include <QPointer>

#include "outbound/windows/transport_units_window.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace outbound {

class TransportUnitEditWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 406;
  static constexpr int kHeight = 251;
  // Where it opens, from the units window's top-left corner.
  static constexpr int kLeftOffset = 110;
  static constexpr int kTopOffset = 70;

  TransportUnitEditWindow(shell::Station& station, TransportUnitsWindow& units, TransportUnitHandOff hand_off);

  void save_unit();  // 按钮1

  const TransportUnitHandOff& hand_off() const { return hand_off_; }

  ui::EditBox* 编辑框单位名称;
  ui::EditBox* 编辑框地址;
  ui::EditBox* 编辑框联系人;
  ui::EditBox* 编辑框电话;
  ui::EditBox* 编辑框备注;
  ui::Button* 按钮1;
  ui::Button* 按钮2;

 private:
  TransportUnitEntry typed_unit() const;

  QPointer<TransportUnitsWindow> units_;
  TransportUnitHandOff hand_off_;
};

}  // namespace outbound
