/*
 * Edits the five fields of one transport unit, for a new unit or an existing one depending on the
 * mode in the hand-off. A save checks the name, writes to the store and then reports to the units
 * window, which updates its grid without a new query. The hand-off is the window's own copy and is
 * kept in step with each stored edit.
 */
#include "outbound/windows/transport_unit_edit_window.h"

#include "outbound/store.h"
#include "outbound/windows/form_boxes.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/station.h"

namespace outbound {

TransportUnitEditWindow::TransportUnitEditWindow(shell::Station& station, TransportUnitsWindow& units,
                                                 TransportUnitHandOff hand_off)
    : shell::StationWindow(station, &units), units_(&units), hand_off_(std::move(hand_off)) {
  setObjectName("TransportUnitEditWindow");
  // Reads the member hand_off_, since the parameter of nearly the same name has already been moved
  // from.
  setWindowTitle(QString::fromUtf8(hand_off_.mode == 2 ? "编辑运输单位" : "新建运输单位"));
  set_design_size(kWidth, kHeight);
  set_closable(false);
  const QRect frame = units.frameGeometry();
  move(frame.left() + kLeftOffset, frame.top() + kTopOffset);

  using ui::ControlRow;
  place_controls({
      ControlRow::caption("单位名称：", 24, 20, 80),
      {编辑框单位名称, "编辑框单位名称", "", 108, 20, 270, 24},
      ControlRow::caption("单位地址：", 24, 54, 80),
      {编辑框地址, "编辑框地址", "", 108, 54, 270, 24},
      ControlRow::caption("联系人：", 24, 88, 80),
      {编辑框联系人, "编辑框联系人", "", 108, 88, 270, 24},
      ControlRow::caption("联系电话：", 24, 122, 80),
      {编辑框电话, "编辑框电话", "", 108, 122, 270, 24},
      ControlRow::caption("备注：", 24, 156, 80),
      {编辑框备注, "编辑框备注", "", 108, 156, 270, 24},
      {按钮1, "按钮1", "保存", 150, 202, 88, 30},
      {按钮2, "按钮2", "关闭", 262, 202, 88, 30},
  });
  enter_moves_on(*this);
  // In any other mode the boxes stay empty for a new unit.
  if (hand_off_.mode == 2) {
    编辑框单位名称->set_text(hand_off_.unit.name);
    编辑框地址->set_text(hand_off_.unit.address);
    编辑框联系人->set_text(hand_off_.unit.contact);
    编辑框电话->set_text(hand_off_.unit.phone);
    编辑框备注->set_text(hand_off_.unit.remark);
  }

  connect(按钮1, &QPushButton::clicked, this, [this] { save_unit(); });
  connect(按钮2, &QPushButton::clicked, this, [this] { reject(); });
}

TransportUnitEntry TransportUnitEditWindow::typed_unit() const {
  return {编辑框单位名称->text_utf8(), 编辑框地址->text_utf8(), 编辑框联系人->text_utf8(), 编辑框电话->text_utf8(),
          编辑框备注->text_utf8()};
}

// The store is written before the units window is told, so its grid gets no row or text that was
// not saved. On a failure the method returns with the boxes as typed, ready for another try.
void TransportUnitEditWindow::save_unit() {
  const TransportUnitEntry unit = typed_unit();
  if (hand_off_.mode == 2) {
    if (unit.name.empty()) {
      message("单位名称不能为空", "", ui::Icon::Warning);
      return;
    }
    if (!store::update_transport_unit(station().database, hand_off_.id, unit)) {
      message("修改运输单位失败", "", ui::Icon::Critical);
      return;
    }
    hand_off_.unit = unit;
    // units_ is a QPointer, which turns null if the units window is destroyed; the save itself
    // does not depend on it.
    if (units_) units_->unit_updated(hand_off_.id, unit);
    return;
  }
  if (unit.name.empty()) {
    message("必须输入单位名称", "", ui::Icon::Warning);
    return;
  }
  const std::optional<long long> id = store::insert_transport_unit(station().database, unit);
  if (!id) {
    message("插入运输单位失败", "", ui::Icon::Critical);
    return;
  }
  if (units_) units_->unit_inserted(*id, unit);
  // Ready for the next unit.
  for (ui::EditBox* box : {编辑框单位名称, 编辑框地址, 编辑框联系人, 编辑框电话, 编辑框备注}) box->setText(QString());
  编辑框单位名称->setFocus();
}

}  // namespace outbound
