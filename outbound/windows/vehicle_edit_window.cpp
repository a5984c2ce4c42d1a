/*
 * Shows one vehicle in four edit boxes under its owner's name and stores it through
 * outbound::store. The hand-off's mode decides the path: mode 2 fills the boxes and updates that
 * vehicle, any other mode inserts a new one for the owner. The database is written first and the
 * units window is told only after that succeeds, so a failed write leaves both the boxes and the
 * grid as they were.
 */
#include "outbound/windows/vehicle_edit_window.h"

#include "outbound/store.h"
#include "outbound/windows/form_boxes.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/station.h"

namespace outbound {

VehicleEditWindow::VehicleEditWindow(shell::Station& station, TransportUnitsWindow& units, VehicleHandOff hand_off)
    : shell::StationWindow(station, &units), units_(&units), hand_off_(std::move(hand_off)) {
  setObjectName("VehicleEditWindow");
  setWindowTitle(QString::fromUtf8(hand_off_.mode == 2 ? "编辑车辆信息" : "新建车辆信息"));
  set_design_size(kWidth, kHeight);
  set_closable(false);
  // frameGeometry and move both count the window frame, so the offsets lie between the two outer
  // corners: a units window at (200, 100) puts this one at (360, 200).
  const QRect frame = units.frameGeometry();
  move(frame.left() + kLeftOffset, frame.top() + kTopOffset);

  using ui::ControlRow;
  place_controls({
      ControlRow::caption("所属单位：", 24, 18, 72),
      {标签所属单位, "标签所属单位", "", 98, 18, 196, 24},
      ControlRow::caption("车号：", 24, 52, 72),
      {编辑框车号, "编辑框车号", "", 98, 52, 196, 24},
      ControlRow::caption("车型：", 24, 86, 72),
      {编辑框车型, "编辑框车型", "", 98, 86, 196, 24},
      ControlRow::caption("司机姓名：", 24, 120, 72),
      {编辑框司机, "编辑框司机", "", 98, 120, 196, 24},
      ControlRow::caption("联系电话：", 24, 154, 72),
      {编辑框电话, "编辑框电话", "", 98, 154, 196, 24},
      {按钮保存, "按钮保存", "保存", 70, 198, 80, 30},
      {按钮关闭, "按钮关闭", "关闭", 170, 198, 80, 30},
  });
  enter_moves_on(*this);
  标签所属单位->setText(QString::fromStdString(hand_off_.owner_name));
  if (hand_off_.mode == 2) {
    编辑框车号->set_text(hand_off_.vehicle.plate);
    编辑框车型->set_text(hand_off_.vehicle.vehicle_type);
    编辑框司机->set_text(hand_off_.vehicle.driver);
    编辑框电话->set_text(hand_off_.vehicle.phone);
  }

  connect(按钮保存, &QPushButton::clicked, this, [this] { save_vehicle(); });
  connect(按钮关闭, &QPushButton::clicked, this, [this] { reject(); });
}

VehicleEntry VehicleEditWindow::typed_vehicle() const {
  return {编辑框车号->text_utf8(), 编辑框车型->text_utf8(), 编辑框司机->text_utf8(), 编辑框电话->text_utf8()};
}

void VehicleEditWindow::save_vehicle() {
  const VehicleEntry vehicle = typed_vehicle();
  // The plate is the one required box, and it is not trimmed here: a single space passes.
  if (vehicle.plate.empty()) {
    message("车号不能为空");
    return;
  }
  if (hand_off_.mode == 2) {
    if (!store::update_vehicle(station().database, hand_off_.vehicle_id, vehicle)) {
      message("修改车辆信息失败", "", ui::Icon::Critical);
      return;
    }
    // Keeps what hand_off() returns in step with the stored row, as the window stays open for
    // further saves.
    hand_off_.vehicle = vehicle;
    // units_ is a QPointer, which turns null if the units window is destroyed.
    if (units_) units_->vehicle_updated(hand_off_.vehicle_id, vehicle);
    return;
  }
  // A vehicle belongs to a stored unit; its keys start at 1.
  if (hand_off_.owner_id <= 0) {
    message("请先选择一个运输单位");
    return;
  }
  const std::optional<long long> id = store::insert_vehicle(station().database, hand_off_.owner_id, vehicle);
  if (!id) {
    message("插入车辆信息失败", "", ui::Icon::Critical);
    return;
  }
  if (units_) units_->vehicle_inserted(*id, 标签所属单位->text().toStdString(), vehicle);
  // Ready for the next vehicle.
  for (ui::EditBox* box : {编辑框车号, 编辑框车型, 编辑框司机, 编辑框电话}) box->setText(QString());
  编辑框车号->setFocus();
}

}  // namespace outbound
