/*
 * Calls up an outbound ticket by its number, lets the operator correct it, and saves or deletes
 * it. load_ticket fills the boxes and records in loaded_ the row as stored; save passes that row
 * together with the typed form to the store, then updates it for the next save. Changes in the
 * weight and price boxes run on through the net to the amount, except while
 * outbound_modify_loading is set. Carrier and plan fields can be filled from the station's caches.
 */
#include "outbound/windows/outbound_ticket_modify_window.h"

#include <QKeyEvent>

#include "outbound/ticket_rules.h"
#include "outbound/windows/form_boxes.h"
#include "outbound/windows/outbound_group.h"
#include "outbound/windows/outbound_ticket_print_window.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/main_window.h"
#include "shell/windows/station.h"

namespace outbound {

namespace {

// Two columns of caption and box, a row every 34 pixels.
constexpr int kRowTop = 56;
constexpr int kRowStep = 34;
constexpr int kBoxHeight = 24;
// Row 8, the last one used, starts at 56 + 8 * 34 = 328 and its box ends at 352, above the buttons
// at 380.
constexpr int row(int r) { return kRowTop + r * kRowStep; }

constexpr int kCaptionA = 16, kBoxA = 92, kBoxWidthA = 274, kShortBoxWidthA = 180, kButtonA = 276;
constexpr int kCaptionB = 388, kBoxB = 464, kBoxWidthB = 200, kUnitB = 668;
constexpr int kCaptionWidth = 74;

// Ends the loading state however the load ends.
class LoadingScope {
 public:
  // Remembers the earlier value instead of assuming false, so that a scope inside another one does
  // not end the outer loading state early.
  explicit LoadingScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~LoadingScope() { flag_ = before_; }
  // A copy would reset the flag in its own destructor, while the first scope is still running.
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  bool& flag_;
  bool before_;
};

}  // namespace

OutboundTicketModifyWindow::OutboundTicketModifyWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent) {
  setObjectName("OutboundTicketModifyWindow");
  setWindowTitle(QString::fromUtf8("出库单修改删除"));
  set_design_size(kWidth, kHeight);
  const shell::ScreenPoint at = shell::center_in_main_window(station, kWidth, kHeight);
  move(at.left, at.top);

  using ui::ControlRow;
  place_controls({
      ControlRow::caption("出库单号：", kCaptionA, 16, kCaptionWidth),
      {编辑框1, "编辑框1", "CK00001", kBoxA, 16, kShortBoxWidthA, kBoxHeight},
      {超级按钮3, "超级按钮3", "调出", kButtonA, 15, 90, 26},
      ControlRow::caption("日期：", kCaptionB, 16, kCaptionWidth),
      {标签时间, "标签时间", "", kBoxB, 16, kBoxWidthB, kBoxHeight},

      ControlRow::caption("车号：", kCaptionA, row(0), kCaptionWidth),
      {编辑框车号, "编辑框车号", "", kBoxA, row(0), kShortBoxWidthA, kBoxHeight},
      {超级按钮4, "超级按钮4", "取车辆信息", kButtonA, row(0) - 1, 90, 26},
      ControlRow::caption("承运单位：", kCaptionA, row(1), kCaptionWidth),
      {编辑框运输单位, "编辑框运输单位", "", kBoxA, row(1), kBoxWidthA, kBoxHeight},
      ControlRow::caption("司机姓名：", kCaptionA, row(2), kCaptionWidth),
      {编辑框司机, "编辑框司机", "", kBoxA, row(2), kBoxWidthA, kBoxHeight},
      ControlRow::caption("司机电话：", kCaptionA, row(3), kCaptionWidth),
      {编辑框电话, "编辑框电话", "", kBoxA, row(3), kBoxWidthA, kBoxHeight},

      ControlRow::caption("毛重：", kCaptionB, row(0), kCaptionWidth),
      {编辑框毛重, "编辑框毛重", "", kBoxB, row(0), kBoxWidthB, kBoxHeight},
      ControlRow::caption("Kg", kUnitB, row(0), 44),
      ControlRow::caption("皮重：", kCaptionB, row(1), kCaptionWidth),
      {编辑框皮重, "编辑框皮重", "", kBoxB, row(1), kBoxWidthB, kBoxHeight},
      ControlRow::caption("Kg", kUnitB, row(1), 44),
      ControlRow::caption("净重：", kCaptionB, row(2), kCaptionWidth),
      {编辑框数量, "编辑框数量", "", kBoxB, row(2), kBoxWidthB, kBoxHeight},
      ControlRow::caption("Kg", kUnitB, row(2), 44),

      ControlRow::caption("计划号：", kCaptionA, row(4), kCaptionWidth),
      {编辑框计划号, "编辑框计划号", "", kBoxA, row(4), kShortBoxWidthA, kBoxHeight},
      {超级按钮5, "超级按钮5", "取计划信息", kButtonA, row(4) - 1, 90, 26},
      ControlRow::caption("合同号：", kCaptionA, row(5), kCaptionWidth),
      {编辑框合同号, "编辑框合同号", "", kBoxA, row(5), kBoxWidthA, kBoxHeight},
      ControlRow::caption("发货单位：", kCaptionA, row(6), kCaptionWidth),
      {编辑框发货单位, "编辑框发货单位", "", kBoxA, row(6), kBoxWidthA, kBoxHeight},
      ControlRow::caption("发货地点：", kCaptionB, row(6), kCaptionWidth),
      {编辑框发货地点, "编辑框发货地点", "", kBoxB, row(6), kBoxWidthB, kBoxHeight},
      ControlRow::caption("收货单位：", kCaptionA, row(7), kCaptionWidth),
      {编辑框收货单位, "编辑框收货单位", "", kBoxA, row(7), kBoxWidthA, kBoxHeight},
      ControlRow::caption("收货地点：", kCaptionB, row(7), kCaptionWidth),
      {编辑框收货地点, "编辑框收货地点", "", kBoxB, row(7), kBoxWidthB, kBoxHeight},
      ControlRow::caption("品名：", kCaptionB, row(3), kCaptionWidth),
      {编辑框品名, "编辑框品名", "", kBoxB, row(3), kBoxWidthB, kBoxHeight},
      ControlRow::caption("出货仓位：", kCaptionA, row(8), kCaptionWidth),
      {编辑框货位, "编辑框货位", "", kBoxA, row(8), kBoxWidthA, kBoxHeight},
      ControlRow::caption("单价：", kCaptionB, row(4), kCaptionWidth),
      {编辑框单价, "编辑框单价", "", kBoxB, row(4), kBoxWidthB, kBoxHeight},
      ControlRow::caption("元/Kg", kUnitB, row(4), 44),
      ControlRow::caption("金额：", kCaptionB, row(5), kCaptionWidth),
      {编辑框金额, "编辑框金额", "", kBoxB, row(5), kBoxWidthB, kBoxHeight},
      ControlRow::caption("元", kUnitB, row(5), 44),

      {超级按钮1, "超级按钮1", "保存修改", 168, 380, 110, 34},
      {超级按钮2, "超级按钮2", "放弃修改", 305, 380, 110, 34},
      {超级按钮6, "超级按钮6", "删除单据", 442, 380, 110, 34},
  });
  // Must follow place_controls, as it works on the edit boxes the window has by then, and come
  // before the exception made for 编辑框1.
  enter_moves_on(*this);
  编辑框1->set_enter_to_tab(false);  // Enter loads there
  // Enter goes from box to box: a button in between would stop it, as Enter
  // presses no button. The buttons beside the boxes are clicked.
  for (ui::Button* button : {超级按钮3, 超级按钮4, 超级按钮5}) button->setFocusPolicy(Qt::NoFocus);
  // The order follows the ticket and not the screen: after 货位 come the weights, the net, the price
  // and the amount, and then the save button.
  QWidget* order[] = {编辑框1,        编辑框车号,     编辑框运输单位, 编辑框司机,     编辑框电话,   编辑框计划号,
                      编辑框合同号,   编辑框发货单位, 编辑框发货地点, 编辑框收货单位, 编辑框收货地点, 编辑框品名,
                      编辑框货位,     编辑框毛重,     编辑框皮重,     编辑框数量,     编辑框单价,   编辑框金额,
                      超级按钮1,      超级按钮2,      超级按钮6};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  编辑框1->set_key_down_handler([this](QKeyEvent& event) {
    if (!ui::is_enter(event)) return true;
    load_ticket();
    return false;
  });

  connect(超级按钮3, &QPushButton::clicked, this, [this] { load_ticket(); });
  connect(超级按钮2, &QPushButton::clicked, this, [this] { discard_changes(); });
  connect(超级按钮4, &QPushButton::clicked, this, [this] { fill_carrier(); });
  connect(超级按钮5, &QPushButton::clicked, this, [this] { fill_plan_fields(); });
  connect(超级按钮1, &QPushButton::clicked, this, [this] { save(); });
  connect(超级按钮6, &QPushButton::clicked, this, [this] { delete_ticket(); });

  // Each weight box looks at the other, so the net is not computed until both hold text. On a
  // pending ticket 毛重 stays empty, and a corrected 皮重 therefore leaves the net alone.
  connect(编辑框毛重, &QLineEdit::textChanged, this, [this] {
    if (!编辑框皮重->text().isEmpty()) compute_net();
  });
  connect(编辑框皮重, &QLineEdit::textChanged, this, [this] {
    if (!编辑框毛重->text().isEmpty()) compute_net();
  });
  // This also fires when compute_net writes the box, which is how a changed weight reaches the
  // amount. Qt sends textChanged only for a different text, so an unchanged net leaves the amount
  // as it is.
  connect(编辑框数量, &QLineEdit::textChanged, this, [this] { compute_amount(); });
  connect(编辑框单价, &QLineEdit::textChanged, this, [this] { compute_amount(); });

  编辑框1->setFocus(Qt::OtherFocusReason);
}

std::vector<ui::EditBox*> OutboundTicketModifyWindow::form_boxes() const {
  // 编辑框1 is left out on purpose: load_ticket clears these boxes first and reads the number
  // afterwards. A box added to the form belongs here as well as in put_ticket and form.
  return {编辑框车号,     编辑框运输单位, 编辑框司机,     编辑框电话,     编辑框毛重,     编辑框皮重,
          编辑框数量,     编辑框计划号,   编辑框合同号,   编辑框发货单位, 编辑框收货单位, 编辑框发货地点,
          编辑框收货地点, 编辑框品名,     编辑框货位,     编辑框单价,     编辑框金额};
}

void OutboundTicketModifyWindow::clear_form() {
  // Without the loading state, emptying 毛重 while 皮重 still holds text would compute a net in the
  // middle of clearing. loaded_ is not touched here; the callers reset it.
  const LoadingScope quiet(outbound_modify_loading);
  for (ui::EditBox* box : form_boxes()) box->clear();
  标签时间->clear();
}

void OutboundTicketModifyWindow::compute_net() {
  // While a ticket loads, the stored net must stand and not be replaced by a computed one.
  if (outbound_modify_loading) return;
  编辑框数量->set_text(net_weight_text(编辑框毛重->text_utf8(), 编辑框皮重->text_utf8()));
}

void OutboundTicketModifyWindow::compute_amount() {
  // Without a price the amount stays as it is, so one typed by hand survives. With a price, the
  // next change of net or price overwrites it.
  if (outbound_modify_loading || 编辑框单价->text().isEmpty()) return;
  编辑框金额->set_text(amount_text(编辑框单价->text_utf8(), 编辑框数量->text_utf8()));
}

void OutboundTicketModifyWindow::load_ticket() {
  // Form and loaded_ are emptied before the lookup, so after a failed one no earlier ticket
  // remains on screen or can be saved.
  clear_form();
  loaded_.reset();
  if (编辑框1->text().isEmpty()) {
    message("请输入要修改或删除的出库单号", "", ui::Icon::Information);
    return;
  }
  // Lasts until the function returns and so covers put_ticket, whose writes to the weight, net and
  // price boxes would otherwise start the computations.
  const LoadingScope loading(outbound_modify_loading);
  // The completed number goes back into the box and is read from there, so loaded_->number equals
  // the box text that save compares it with.
  编辑框1->set_text(with_ticket_prefix(编辑框1->text_utf8()));
  const std::string number = 编辑框1->text_utf8();
  const store::TicketRead read = store::ticket_by_number(station().database, number);
  if (!read.ok || !read.ticket) {
    message("没有找到单据：" + number, "", ui::Icon::Critical);
    return;
  }
  put_ticket(*read.ticket);
  const OutboundTicket& t = *read.ticket;
  // Only a ticket of either state can be saved.
  if (t.state == kTareWeighed || t.state == kComplete) {
    // These are the stored values, not the typed ones; save_correction needs the old net and plan
    // number beside the new form. For a ticket in another state loaded_ stays empty: its fields
    // are shown and it can still be deleted, but save refuses.
    loaded_ = Loaded{{t.id, t.state, whole_kilograms(t.net), t.plan_number}, number};
  }
}

// Relies on load_ticket having cleared the form and set the loading state. A pending ticket gets
// no gross, net or amount here, so those boxes stay empty.
void OutboundTicketModifyWindow::put_ticket(const OutboundTicket& t) {
  编辑框车号->set_text(t.plate);
  编辑框运输单位->set_text(t.carrier);
  编辑框司机->set_text(t.driver);
  编辑框电话->set_text(t.driver_phone);
  标签时间->setText(QString::fromStdString(text::format_sql_date(t.time)));
  编辑框计划号->set_text(t.plan_number);
  编辑框合同号->set_text(t.contract_number);
  编辑框发货单位->set_text(t.shipper);
  编辑框发货地点->set_text(t.ship_from_address);
  编辑框收货单位->set_text(t.consignee);
  编辑框收货地点->set_text(t.ship_to_address);
  编辑框货位->set_text(t.storage_place);
  编辑框品名->set_text(t.variety);
  编辑框单价->set_text(price_text(t.price));
  // validate reads this to decide whether 毛重 is required.
  outbound_modify_stage = t.state;
  if (t.state == kTareWeighed) {
    set_editable(*编辑框皮重, true);
    编辑框皮重->set_text(text::number_to_text(t.tare));
    // The gross is the second weighing's; a pending ticket has none yet.
    set_editable(*编辑框毛重, false);
  } else if (t.state == kComplete) {
    set_editable(*编辑框皮重, true);
    set_editable(*编辑框毛重, true);
    编辑框皮重->set_text(text::number_to_text(t.tare));
    编辑框毛重->set_text(text::number_to_text(t.gross));
    outbound_modify_old_quantity = whole_kilograms(t.net);
    编辑框数量->set_text(std::to_string(outbound_modify_old_quantity));
    // Shows the stored amount, not price times net, with two decimals: 1234.5 appears as 1234.50.
    编辑框金额->set_text(text::format_fixed(t.amount, 2));
  }
}

void OutboundTicketModifyWindow::discard_changes() {
  // Discarding means reading the ticket again from the data file. It takes the number now in 编辑框1,
  // which may differ from the one loaded; with an empty box nothing happens.
  if (!编辑框1->text().isEmpty()) load_ticket();
}

void OutboundTicketModifyWindow::fill_carrier() {
  OutboundGroup& group = outbound_group(station());
  // The cache is read only when it is empty, so a vehicle entered after it was filled is not found
  // here until something reloads it. If the load fails, its own message comes first and the one
  // below follows.
  if (group.vehicle_cache.empty()) load_vehicle_cache(station(), this);
  const VehicleRecord* vehicle = group.vehicle_cache.find(编辑框车号->text_utf8());
  if (!vehicle) {
    message("没有此车号的信息", "", ui::Icon::Critical);
    return;
  }
  编辑框运输单位->set_text(vehicle->transport_unit_name);
  编辑框司机->set_text(vehicle->driver);
  编辑框电话->set_text(vehicle->driver_phone);
}

void OutboundTicketModifyWindow::fill_plan_fields() {
  // The lookup uses capitals, so "ab12" is searched as AB12, while the box keeps what was typed.
  const std::string number = 编辑框计划号->text().toUpper().toStdString();
  OutboundGroup& group = outbound_group(station());
  if (group.plan_cache.empty()) load_plan_cache(station(), this);
  const PlanRecord* plan = group.plan_cache.find(number);
  if (!plan) {
    message("没有此计划的信息", "", ui::Icon::Critical);
    return;
  }
  编辑框合同号->set_text(plan->contract_number);
  编辑框发货单位->set_text(plan->shipper);
  编辑框发货地点->set_text(plan->ship_from_address);
  编辑框收货单位->set_text(plan->consignee);
  编辑框收货地点->set_text(plan->ship_to_address);
  编辑框品名->set_text(plan->variety);
  // No loading state is set here, so a changed price recomputes the amount at once from the net in
  // the form. The price box itself stays open to correction.
  编辑框单价->set_text(price_text(plan->price));
}

// ---- saving -------------------------------------------------------------------------------

bool OutboundTicketModifyWindow::validate() {
  // Only the first failing check is reported. 毛重 is required for a complete ticket only, since on
  // a pending one the box is empty and read-only.
  const char* refusal = nullptr;
  if (编辑框车号->text().isEmpty()) {
    refusal = "车号不能为空";
  } else if (编辑框品名->text().isEmpty()) {
    refusal = "品名不能为空";
  } else if (编辑框皮重->text().isEmpty()) {
    refusal = "皮重不能为空";
  } else if (outbound_modify_stage == kComplete && 编辑框毛重->text().isEmpty()) {
    refusal = "毛重不能为空";
  }
  if (!refusal) return true;
  message(refusal);
  return false;
}

store::TicketForm OutboundTicketModifyWindow::form() const {
  // Passes the texts as typed, with no conversion to numbers. The date is a label and not part of
  // a correction.
  store::TicketForm f;
  f.plan_number = 编辑框计划号->text_utf8();
  f.contract_number = 编辑框合同号->text_utf8();
  f.shipper = 编辑框发货单位->text_utf8();
  f.consignee = 编辑框收货单位->text_utf8();
  f.ship_from_address = 编辑框发货地点->text_utf8();
  f.ship_to_address = 编辑框收货地点->text_utf8();
  f.variety = 编辑框品名->text_utf8();
  f.gross = 编辑框毛重->text_utf8();
  f.tare = 编辑框皮重->text_utf8();
  f.net = 编辑框数量->text_utf8();
  f.price = 编辑框单价->text_utf8();
  f.amount = 编辑框金额->text_utf8();
  f.storage_place = 编辑框货位->text_utf8();
  f.carrier = 编辑框运输单位->text_utf8();
  f.driver = 编辑框司机->text_utf8();
  f.driver_phone = 编辑框电话->text_utf8();
  f.plate = 编辑框车号->text_utf8();
  return f;
}

void OutboundTicketModifyWindow::save() {
  // A save acts on the row loaded, and only while 编辑框1 still names it.
  if (!loaded_ || 编辑框1->text_utf8() != loaded_->number) {
    message("请输入要修改或删除的出库单号", "", ui::Icon::Information);
    return;
  }
  if (!validate()) return;
  // Taken once, so the values saved are the same ones that loaded_ is updated with afterwards.
  const store::TicketForm f = form();
  const bool complete = loaded_->row.state == kComplete;
  // Every failure returns before loaded_ changes, so another try still starts from the same old
  // values.
  switch (store::save_correction(station().database, loaded_->row, f)) {
    case store::TicketSave::kSaved:
      break;
    case store::TicketSave::kBeginFailed:
      message("启动事务失败");
      return;
    case store::TicketSave::kCopyFailed:
      message("复制出库单失败");
      return;
    case store::TicketSave::kTicketFailed:
      message(complete ? "保存失败2" : "保存失败1");
      return;
    case store::TicketSave::kPlanFailed:
      message("修改完成数量失败");
      return;
    case store::TicketSave::kCommitFailed:
      message(complete ? "修改完成数量失败" : "保存失败1");
      return;
  }
  // What the ticket holds now is what the next save corrects.
  loaded_->row.plan_number = f.plan_number;
  // A pending ticket has no net to carry forward and is not printed.
  if (!complete) {
    message("保存成功!");
    return;
  }
  // Rounded the same way as on loading. After a net of 1000 is corrected to 1200, the next save
  // passes 1200 as the old net, not 1000.
  loaded_->row.net = whole_kilograms(text::text_to_number(f.net));
  outbound_modify_old_quantity = loaded_->row.net;
  print_outbound_ticket(station(), {loaded_->number}, this);
}

// ---- deleting -------------------------------------------------------------------------------

std::optional<std::optional<long long>> OutboundTicketModifyWindow::row_to_delete(const std::string& number) {
  // The result has three cases: an empty outer optional means the query failed, an empty inner one
  // means there is no such ticket, and otherwise it holds the row's ID. A loaded ticket needs no
  // query.
  if (loaded_ && loaded_->number == number) return std::optional<long long>(loaded_->row.id);
  const store::TicketRead read = store::ticket_by_number(station().database, number);
  if (!read.ok) return std::nullopt;
  if (!read.ticket) return std::optional<long long>();
  return std::optional<long long>(read.ticket->id);
}

void OutboundTicketModifyWindow::delete_ticket() {
  const std::string number = 编辑框1->text_utf8();
  if (number.empty()) {
    message("请输入出库单号");
    return;
  }
  // The row is settled before the question is asked, so OK deletes the very row that was looked up
  // for the number shown.
  const std::optional<std::optional<long long>> id = row_to_delete(number);
  if (!id) {
    message("删除失败", "", ui::Icon::Critical);
    return;
  }
  if (!*id) {
    message("没有找到单据：" + number, "", ui::Icon::Critical);
    return;
  }
  if (message("确认要删除：" + number, "", ui::Icon::Warning, ui::Buttons::OkCancel) != ui::kOk) return;
  switch (store::delete_ticket(station().database, **id)) {
    case store::TicketDeletion::kDeleted:
      message("删除成功");
      // 编辑框1 keeps the deleted number, but with loaded_ reset a save is refused until another
      // ticket is loaded.
      clear_form();
      loaded_.reset();
      return;
    // The row can be gone by now although it was found earlier, for instance when it was deleted
    // after this window loaded it.
    case store::TicketDeletion::kNotFound:
      message("没有找到单据：" + number, "", ui::Icon::Critical);
      return;
    default:
      message("删除失败", "", ui::Icon::Critical);
      return;
  }
}

}  // namespace outbound
