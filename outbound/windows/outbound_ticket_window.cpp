#include "outbound/windows/outbound_ticket_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>

#include "formulas/tables.h"
#include "outbound/store.h"
#include "outbound/ticket_rules.h"
#include "outbound/windows/outbound_group.h"
#include "outbound/windows/outbound_ticket_print_window.h"
#include "platform/text/text.h"
#include "platform/ui/colour.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/main_window.h"
#include "shell/windows/station.h"

namespace outbound {

namespace {

// The form's grid: three columns of caption and box, a row every 40 pixels.
constexpr int kRowTop = 56;
constexpr int kRowStep = 40;
constexpr int kBoxHeight = 24;
// Top edge of grid row r: row(0) is 56 and row(4) is 56 + 4 * 40 = 216.
constexpr int row(int r) { return kRowTop + r * kRowStep; }

// Each column must leave room for the one before it: box A ends at 86 + 130 = 216, so its list
// button stands at 218, and box C ends at 540 + 126 = 666, just before its unit at 670.
constexpr int kCaptionA = 12, kBoxA = 86, kBoxWidthA = 130, kListButtonLeft = 218;
constexpr int kCaptionB = 254, kBoxB = 328, kBoxWidthB = 140;
constexpr int kCaptionC = 490, kBoxC = 540, kBoxWidthC = 126, kUnitC = 670;

constexpr int kCaptionWidth = 72;
constexpr int kListButtonWidth = 24;

// A tag without a hint yields an empty text, which also wipes the hint of the box that had the
// focus before.
const char* hint_of(const std::string& tag) {
  if (tag == "车号") {
    return " 输入车号。空格键：打开已检毛重车列表；向下光标键：进入列表；输入其它字符：打开运输单位设置中的车号列表";
  }
  if (tag == "承运") return " 承运单位名称，可不填。";
  if (tag == "计划") return " 计划编号。空格键：打开已有计划编号列表。无计划可不填，直接回车跳过。";
  if (tag == "品名") return " 出库的品种名称，必填项。空格键：打开品种列表。";
  if (tag == "仓位") return " 出库的仓位编号，如1号库编号‘k-1’，可不填。";
  if (tag == "单价") return " 必填项，除非你想白送。注意：这里是公斤单价。";
  return "";
}

std::string time_text() {
  return text::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

}  // namespace

// The order counts: place_form creates the controls the later steps use, and the handlers are
// wired before the plate box gets the focus, so that its focus event reaches shared_got_focus. The
// ticket fields stay hidden until a plate is entered.
OutboundTicketWindow::OutboundTicketWindow(shell::Station& station, tickets::TakeWeight take_weight, QWidget* parent)
    : shell::StationWindow(station, parent),
      take_weight_(std::move(take_weight)),
      variant_(station.variants.get<OutboundTicketWindowVariant>()) {
  setObjectName("OutboundTicketWindow");
  setWindowTitle(QString::fromUtf8("出库检斤"));
  set_design_size(kWidth, kHeight);
  const shell::ScreenPoint at = shell::center_in_main_window(station, kWidth, kHeight);
  move(at.left, at.top);

  place_form();
  // Created but not started: toggle_manual_mode runs it while manual mode is on.
  时钟1 = new QTimer(this);
  时钟1->setObjectName("时钟1");
  connect(时钟1, &QTimer::timeout, this, [this] { clock_tick(); });

  outbound_manual_mode = false;
  show_time();
  load_vehicle_cache(station, this);
  load_plan_cache(station, this);
  show_ticket_fields(false);
  wire_shared_boxes();
  编辑框车号->setFocus(Qt::OtherFocusReason);
}

OutboundTicketWindow::~OutboundTicketWindow() { 时钟1->stop(); }

// The base class may refuse the close; the timer then goes on, since the window stays in use.
void OutboundTicketWindow::closeEvent(QCloseEvent* event) {
  shell::StationWindow::closeEvent(event);
  if (event->isAccepted()) 时钟1->stop();
}

// place_controls fills the member pointers, so tags, focus rules and connections can only follow
// it. The captions kept in field_captions_ are hidden together with the ticket boxes; the two made
// with ControlRow::caption, for ticket number and plate, stay visible.
void OutboundTicketWindow::place_form() {
  using ui::ControlRow;
  // Made in the order the focus follows (the tab order); captions and the
  // list buttons take no focus.
  place_controls({
      ControlRow::caption("出库单号：", kCaptionA, 14, kCaptionWidth),
      {标签出库单号, "标签出库单号", "", kBoxA, 14, 200, kBoxHeight},
      {标签时间, "标签时间", "", 470, 14, 238, kBoxHeight},

      ControlRow::caption("*车号：", kCaptionA, row(0), kCaptionWidth),
      {编辑框车号, "编辑框车号", "", kBoxA, row(0), kBoxWidthA, kBoxHeight},
      {按钮打开在库, "按钮打开在库", "…", kListButtonLeft, row(0), kListButtonWidth, kBoxHeight},
      {field_captions_[0], "", "承运单位：", kCaptionB, row(0), kCaptionWidth, kBoxHeight},
      {编辑框运输单位, "编辑框运输单位", "", kBoxB, row(0), kBoxWidthB, kBoxHeight},
      {field_captions_[1], "", "司机姓名：", kCaptionA, row(1), kCaptionWidth, kBoxHeight},
      {编辑框司机, "编辑框司机", "", kBoxA, row(1), kBoxWidthA, kBoxHeight},
      {field_captions_[2], "", "司机电话：", kCaptionB, row(1), kCaptionWidth, kBoxHeight},
      {编辑框电话, "编辑框电话", "", kBoxB, row(1), kBoxWidthB, kBoxHeight},
      {field_captions_[3], "", "计划号：", kCaptionA, row(2), kCaptionWidth, kBoxHeight},
      {编辑框计划号, "编辑框计划号", "", kBoxA, row(2), kBoxWidthA, kBoxHeight},
      {按钮打开计划, "按钮打开计划", "…", kListButtonLeft, row(2), kListButtonWidth, kBoxHeight},
      {field_captions_[4], "", "发货单位：", kCaptionA, row(3), kCaptionWidth, kBoxHeight},
      {编辑框发货单位, "编辑框发货单位", "", kBoxA, row(3), kBoxWidthA, kBoxHeight},
      {field_captions_[5], "", "发货地点：", kCaptionB, row(3), kCaptionWidth, kBoxHeight},
      {编辑框发货地点, "编辑框发货地点", "", kBoxB, row(3), kBoxWidthB, kBoxHeight},
      {field_captions_[6], "", "收货单位：", kCaptionA, row(4), kCaptionWidth, kBoxHeight},
      {编辑框收货单位, "编辑框收货单位", "", kBoxA, row(4), kBoxWidthA, kBoxHeight},
      {field_captions_[7], "", "收货地点：", kCaptionB, row(4), kCaptionWidth, kBoxHeight},
      {编辑框收货地点, "编辑框收货地点", "", kBoxB, row(4), kBoxWidthB, kBoxHeight},
      {field_captions_[8], "", "*品名：", kCaptionA, row(5), kCaptionWidth, kBoxHeight},
      {编辑框品名, "编辑框品名", "", kBoxA, row(5), kBoxWidthA, kBoxHeight},
      {按钮打开品名, "按钮打开品名", "…", kListButtonLeft, row(5), kListButtonWidth, kBoxHeight},
      {field_captions_[9], "", "仓位：", kCaptionB, row(5), kCaptionWidth, kBoxHeight},
      {编辑框货位, "编辑框货位", "", kBoxB, row(5), kBoxWidthB, kBoxHeight},
      {field_captions_[10], "", "单价：", kCaptionA, row(6), kCaptionWidth, kBoxHeight},
      {编辑框单价, "编辑框单价", "", kBoxA, row(6), kBoxWidthA, kBoxHeight},
      {field_captions_[11], "", "元/Kg", kListButtonLeft, row(6), 44, kBoxHeight},

      {超级按钮保存, "超级按钮保存", "保存", kCaptionC, row(4) - 4, 106, 32},

      {field_captions_[12], "", "毛重：", kCaptionC, row(0), 48, kBoxHeight},
      {编辑框毛重, "编辑框毛重", "", kBoxC, row(0), kBoxWidthC, kBoxHeight},
      {field_captions_[13], "", "Kg", kUnitC, row(0), 40, kBoxHeight},
      {field_captions_[14], "", "皮重：", kCaptionC, row(1), 48, kBoxHeight},
      {编辑框皮重, "编辑框皮重", "", kBoxC, row(1), kBoxWidthC, kBoxHeight},
      {field_captions_[15], "", "Kg", kUnitC, row(1), 40, kBoxHeight},
      {field_captions_[16], "", "净重：", kCaptionC, row(2), 48, kBoxHeight},
      {编辑框数量, "编辑框数量", "", kBoxC, row(2), kBoxWidthC, kBoxHeight},
      {field_captions_[17], "", "Kg", kUnitC, row(2), 40, kBoxHeight},
      {field_captions_[18], "", "金额：", kCaptionC, row(3), 48, kBoxHeight},
      {编辑框金额, "编辑框金额", "", kBoxC, row(3), kBoxWidthC, kBoxHeight},
      {field_captions_[19], "", "元", kUnitC, row(3), 40, kBoxHeight},

      {超级按钮清除, "超级按钮清除", "清除", 602, row(4) - 4, 106, 32},
      {按钮手工, "按钮手工", "手工检斤", kCaptionC, row(5) - 2, 218, 32},
      {标签手工警告, "标签手工警告", "注：当前为手工检斤模式", kCaptionC, row(6) + 2, 218, 28},
      {标签提示, "标签提示", "", 8, 420, 704, 40},
      {列表框, "列表框", "", kBoxA, row(0) + kBoxHeight, kListWidth, kListHeight},
  });

  // The tags are keys, not decoration: hint_of, shared_typed and take_list_item branch on them,
  // and shared_got_focus compares them with list_kind. Changing one means changing those places
  // too.
  编辑框车号->tag = "车号";
  编辑框运输单位->tag = "承运";
  编辑框司机->tag = "司机";
  编辑框电话->tag = "司机电话";
  编辑框毛重->tag = "毛重";
  编辑框皮重->tag = "皮重";
  编辑框数量->tag = "净重";
  编辑框计划号->tag = "计划";
  编辑框发货单位->tag = "发货单位";
  编辑框发货地点->tag = "发货地点";
  编辑框收货单位->tag = "收货单位";
  编辑框收货地点->tag = "收货地点";
  编辑框品名->tag = "品名";
  编辑框货位->tag = "仓位";
  编辑框单价->tag = "单价";

  QFont number_font = 标签出库单号->font();
  number_font.setBold(true);
  标签出库单号->setFont(number_font);
  标签时间->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  标签手工警告->setAlignment(Qt::AlignCenter);
  // Starts red because clock_tick picks the next colour from the current one.
  标签手工警告->set_back_colour(kWarningRed);
  标签手工警告->hide();
  标签提示->setWordWrap(true);
  标签提示->setFrameShape(QFrame::Panel);
  标签提示->setFrameShadow(QFrame::Sunken);
  标签提示->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  // The list buttons are clicked, never tabbed to; the list takes the focus
  // only from Down or a click.
  for (ui::Button* opener : {按钮打开在库, 按钮打开计划, 按钮打开品名}) opener->setFocusPolicy(Qt::NoFocus);
  列表框->setFocusPolicy(Qt::ClickFocus);
  列表框->hide();
  // These four are not among shared_boxes(), so the Enter handling of shared_key_down does not
  // reach them.
  for (ui::EditBox* box : {编辑框毛重, 编辑框皮重, 编辑框数量, 编辑框金额}) box->set_enter_to_tab(true);

  // Enter in a shared box moves on along this chain, so Enter in the price box, the last one to
  // type in, lands on the save button. The weight boxes come after it and are passed over in
  // normal work.
  QWidget* order[] = {编辑框车号,     编辑框运输单位, 编辑框司机, 编辑框电话,   编辑框计划号, 编辑框发货单位, 编辑框发货地点,
                      编辑框收货单位, 编辑框收货地点, 编辑框品名, 编辑框货位,   编辑框单价,   超级按钮保存,   编辑框毛重,
                      编辑框皮重,     编辑框数量,     编辑框金额, 超级按钮清除, 按钮手工};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(按钮打开在库, &QPushButton::clicked, this, [this] { open_yard_list(); });
  connect(按钮打开计划, &QPushButton::clicked, this, [this] { open_plan_list(); });
  connect(按钮打开品名, &QPushButton::clicked, this, [this] { open_variety_list(); });
  connect(列表框, &ui::ListBox::item_chosen, this, [this] { take_list_item(); });
  connect(列表框, &ui::ListBox::lost_focus, this, [this] { 列表框->hide(); });
  列表框->set_key_down_handler([this](QKeyEvent& event) { return list_key_down(event); });

  // A weight written by take_weight sets off the whole chain: the gross changes the net, and the
  // changed net changes the amount.
  connect(编辑框毛重, &QLineEdit::textChanged, this, [this] { compute_net(); });
  connect(编辑框数量, &QLineEdit::textChanged, this, [this] { compute_amount(); });
  // Either box starts a new weighing, but the stage, not the box clicked, decides where the weight
  // goes: in the gross stage a double click on the tare still fills the gross.
  for (ui::EditBox* box : {编辑框毛重, 编辑框皮重}) {
    connect(box, &ui::EditBox::double_clicked, this, [this] {
      if (take_weight()) 编辑框计划号->setFocus(Qt::OtherFocusReason);
    });
  }

  connect(超级按钮保存, &QPushButton::clicked, this, [this] { save(); });
  // The button is no shared box, so it sets its own hint.
  connect(超级按钮保存, &ui::Button::got_focus, this, [this] { 标签提示->setText(QString::fromUtf8("保存数据。")); });
  // Enter saves once: the key ends here.
  超级按钮保存->set_key_down_handler([this](QKeyEvent& event) {
    if (!ui::is_enter(event)) return true;
    save();
    return false;
  });
  connect(超级按钮清除, &QPushButton::clicked, this, [this] { clear_form(); });
  connect(按钮手工, &QPushButton::clicked, this, [this] { toggle_manual_mode(); });
}

// The boxes that belong to a ticket and are shown, hidden and emptied together. The plate box is
// left out because it stays visible and keeps its text when a load fails.
std::vector<ui::EditBox*> OutboundTicketWindow::ticket_boxes() const {
  return {编辑框运输单位, 编辑框司机,     编辑框电话,     编辑框毛重,     编辑框皮重,
          编辑框数量,     编辑框计划号,   编辑框发货单位, 编辑框发货地点, 编辑框收货单位,
          编辑框收货地点, 编辑框品名,     编辑框货位,     编辑框单价,     编辑框金额};
}

// The boxes the clerk types in, the plate included; weights, net and amount are left out.
std::vector<ui::EditBox*> OutboundTicketWindow::shared_boxes() const {
  return {编辑框车号,     编辑框单价,     编辑框品名,     编辑框货位,     编辑框电话,    编辑框司机,
          编辑框计划号,   编辑框收货单位, 编辑框收货地点, 编辑框发货地点, 编辑框发货单位, 编辑框运输单位};
}

// textChanged also fires when code writes a box, not just on typing. filter_plates therefore
// checks outbound_list_writing and filter_plans checks the focus, so that a written value does not
// open a list.
void OutboundTicketWindow::wire_shared_boxes() {
  for (ui::EditBox* box : shared_boxes()) {
    connect(box, &ui::EditBox::got_focus, this, [this, box] { shared_got_focus(*box); });
    box->set_key_down_handler([this, box](QKeyEvent& event) { return shared_key_down(*box, event); });
    connect(box, &QLineEdit::textChanged, this, [this, box] { shared_typed(*box); });
  }
}

// ---- the shared handlers ------------------------------------------------------------------

void OutboundTicketWindow::shared_got_focus(ui::EditBox& box) {
  // Remembers the last shared box in use even after the focus has moved to the list; the list
  // writes its item there and hide_list gives the focus back to it.
  outbound_input_target = &box;
  // A list opened for another box would offer wrong items here: a 车号 list goes away when 品名 gets
  // the focus.
  if (列表框->isVisible() && list_kind != box.tag) hide_list();
  box.selectAll();
  标签提示->setText(QString::fromUtf8(hint_of(box.tag)));
  // new_ticket relies on this: it moves the focus to the carrier box, and a carrier filled in from
  // the vehicle cache sends it on to the plan. The move is queued so that it runs after the
  // present focus event has ended, and it checks the focus again because it may have moved
  // meanwhile.
  if (box.tag == "承运" && !box.text().isEmpty()) {
    // A known carrier needs no typing: on to the plan.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (编辑框运输单位->hasFocus()) 编辑框计划号->setFocus(Qt::TabFocusReason);
        },
        Qt::QueuedConnection);
  }
}

// Returning false ends the key here; true lets the box handle it as usual.
bool OutboundTicketWindow::shared_key_down(ui::EditBox& box, QKeyEvent& event) {
  if (ui::is_enter(event)) {
    if (&box == 编辑框车号) {
      hide_list();
      if (!编辑框车号->text().isEmpty()) {
        // The fields are shown before the load because load_plate ends by moving the focus into
        // one of them; when the query fails, go_idle hides them again.
        show_ticket_fields(true);
        load_plate();
      }
    } else {
      if (&box == 编辑框计划号) {
        hide_list();
        // A number that is not in the plan cache changes nothing, and the focus moves on all the
        // same.
        fill_from_plan(编辑框计划号->text_utf8());
      }
      ui::send_tab();
    }
    return false;
  }
  // Space ends here in every shared box, also in those without a list, so none of them takes a
  // typed space.
  if (event.key() == Qt::Key_Space) {
    if (&box == 编辑框车号) open_yard_list();
    if (&box == 编辑框计划号) open_plan_list();
    if (&box == 编辑框品名) open_variety_list();
    return false;
  }
  // Row 0 is selected on entry, so Enter right after Down takes the first item. With no list open,
  // Down goes on to the box.
  if (event.key() == Qt::Key_Down && (&box == 编辑框车号 || &box == 编辑框计划号 || &box == 编辑框品名) &&
      列表框->isVisible()) {
    列表框->set_selected_index(0);
    列表框->setFocus(Qt::OtherFocusReason);
    return false;
  }
  return true;
}

void OutboundTicketWindow::shared_typed(ui::EditBox& box) {
  if (box.tag == "车号") {
    filter_plates();
  } else if (box.tag == "计划") {
    filter_plans();
  } else if (box.tag == "单价") {
    // Without a net there is nothing to multiply yet; compute_amount fills the amount once the net
    // arrives.
    if (!编辑框数量->text().isEmpty()) 编辑框金额->set_text(amount_text(编辑框单价->text_utf8(), 编辑框数量->text_utf8()));
  }
}

void OutboundTicketWindow::filter_plates() {
  // The flag is set while take_list_item writes the chosen plate; without it that write would open
  // the list again under the box just filled.
  if (编辑框车号->text().isEmpty() || outbound_list_writing) {
    hide_list();
    return;
  }
  place_list_under(*编辑框车号);
  std::vector<std::string> plates;
  for (const VehicleRecord* vehicle : outbound_group(station()).vehicle_cache.containing(编辑框车号->text_utf8())) {
    plates.push_back(vehicle->plate);
  }
  fill_list(plates);
  if (plates.empty()) {
    hide_list();
    return;
  }
  // The list serves the box typed in, whichever box a list button chose.
  serve(*编辑框车号);
  show_list("车号");
}

void OutboundTicketWindow::filter_plans() {
  // The focus check tells typing from writing: load_plate and take_list_item fill this box while
  // the focus is elsewhere, and no list may open then.
  if (编辑框计划号->text().isEmpty() || !编辑框计划号->hasFocus()) return;
  place_list_under(*编辑框计划号);
  std::vector<std::string> numbers;
  for (const PlanRecord* plan : outbound_group(station()).plan_cache.containing(编辑框计划号->text_utf8())) {
    numbers.push_back(plan->plan_number);
  }
  fill_list(numbers);
  if (numbers.empty()) {
    hide_list();
    return;
  }
  serve(*编辑框计划号);
  show_list(list_kind);  // the kind it was opened for stays
}

void OutboundTicketWindow::compute_net() {
  // In the tare stage the gross is normally empty and no net is due. In the gross stage load_plate
  // puts the tare in place before it asks for the weight.
  if (编辑框皮重->text().isEmpty()) return;
  编辑框数量->set_text(net_weight_text(编辑框毛重->text_utf8(), 编辑框皮重->text_utf8()));
}

void OutboundTicketWindow::compute_amount() {
  // With no price the amount stays as it is; a price entered later computes it through
  // shared_typed.
  if (编辑框单价->text().isEmpty()) return;
  编辑框金额->set_text(amount_text(编辑框单价->text_utf8(), 编辑框数量->text_utf8()));
}

// ---- the list -------------------------------------------------------------------------

void OutboundTicketWindow::place_list_under(const ui::EditBox& box) {
  列表框->setGeometry(box.x(), box.y() + box.height(), kListWidth, 列表框->height());
}

void OutboundTicketWindow::fill_list(const std::vector<std::string>& items) {
  列表框->clear();
  for (const std::string& item : items) 列表框->add_item(item);
}

void OutboundTicketWindow::show_list(const std::string& kind) {
  // The kind is what shared_got_focus compares with a box's tag to decide whether the list may
  // stay open.
  list_kind = kind;
  列表框->show();
  // The list lies over the rows below its box and must be drawn above them.
  列表框->raise();
}

void OutboundTicketWindow::hide_list() {
  // Hidden with the focus, the list would hand it to the next control in
  // the tab order: it goes back to the box the list serves.
  if (列表框->hasFocus() && outbound_input_target) outbound_input_target->setFocus(Qt::OtherFocusReason);
  // Moving the focus away has already hidden the list through lost_focus; hiding it a second time
  // does no harm.
  列表框->hide();
}

bool OutboundTicketWindow::list_serves_hidden_box() const {
  // isHidden() is true for a box hidden explicitly, as show_ticket_fields(false) does, and not
  // merely because the window itself is not on screen yet.
  return outbound_input_target && outbound_input_target->isHidden();
}

// The list buttons take no focus, so a click on one does not change the target by itself. With the
// variant's flag off, the target stays the box that last had the focus, and a chosen item goes
// there.
void OutboundTicketWindow::serve(ui::EditBox& box) {
  if (variant_.lists_serve_their_box) outbound_input_target = &box;
}

void OutboundTicketWindow::open_yard_list() {
  // nullopt means the query failed and leaves any open list untouched; an empty vector is a valid
  // answer.
  const std::optional<std::vector<std::string>> plates = store::yard_plates(station().database);
  if (!plates) {
    message("查询检斤车号失败");
    return;
  }
  place_list_under(*编辑框车号);
  fill_list(*plates);
  show_list("车号");  // also when the yard is empty
  serve(*编辑框车号);
}

// Works from the cached plans, filtered by what the box holds, so unlike the other two lists it
// runs no query and has no failure to report.
void OutboundTicketWindow::open_plan_list() {
  place_list_under(*编辑框计划号);
  serve(*编辑框计划号);
  std::vector<std::string> numbers;
  for (const PlanRecord* plan : outbound_group(station()).plan_cache.containing(编辑框计划号->text_utf8())) {
    numbers.push_back(plan->plan_number);
  }
  fill_list(numbers);
  if (numbers.empty()) {
    hide_list();
    return;
  }
  show_list("计划号");
}

void OutboundTicketWindow::open_variety_list() {
  const std::optional<std::vector<std::string>> names = formulas::tables::try_in_use_variety_names(station().database);
  if (!names) {
    message("查询品名表失败");
    return;
  }
  serve(*编辑框品名);
  place_list_under(*编辑框品名);
  fill_list(*names);
  show_list("品名");
}

bool OutboundTicketWindow::list_key_down(QKeyEvent& event) {
  if (ui::is_enter(event) || event.key() == Qt::Key_Space) {
    // Taken once, here: the key ends with it.
    take_list_item();
    return false;
  }
  if (event.key() == Qt::Key_Backspace) {
    if (list_serves_hidden_box()) {
      编辑框车号->setFocus(Qt::OtherFocusReason);
    } else if (ui::EditBox* target = outbound_input_target) {
      target->setFocus(Qt::OtherFocusReason);
      // As if typed in the box, once it has the focus.
      QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier,
                                                        QStringLiteral("\b")));
    }
    return false;
  }
  // Other keys, such as Up and Down, stay with the list.
  return true;
}

// Writes the chosen item into the target box and then does what Enter would do for a plate or a
// plan. Without a selection or a target nothing happens.
void OutboundTicketWindow::take_list_item() {
  const int index = 列表框->selected_index();
  ui::EditBox* target = outbound_input_target;
  if (index < 0 || !target) return;
  if (list_serves_hidden_box()) {
    // No plate is loaded (the older build's list buttons stay visible): the
    // item would wait unseen in a box the next plate empties. Nothing is
    // taken; the clerk starts again at the plate.
    编辑框车号->setFocus(Qt::OtherFocusReason);
    hide_list();
    return;
  }
  const std::string item = 列表框->item_text(index);
  // Raised for this one write only: left set, it would keep filter_plates from ever showing the
  // list while the clerk types.
  outbound_list_writing = true;
  target->set_text(item);
  outbound_list_writing = false;
  if (target->text().isEmpty()) return;
  if (target->tag == "车号") {
    hide_list();
    show_ticket_fields(true);
    load_plate();
  } else if (target->tag == "计划") {
    fill_from_plan(item);
    hide_list();
    编辑框货位->setFocus(Qt::OtherFocusReason);
  } else if (target->tag == "品名") {
    // No hide_list is needed: the list closes when it loses the focus, or in shared_got_focus,
    // because its kind 品名 differs from the tag 仓位.
    编辑框货位->setFocus(Qt::OtherFocusReason);
  }
}

// ---- loading a plate ------------------------------------------------------------------

void OutboundTicketWindow::show_ticket_fields(bool shown) {
  for (ui::EditBox* box : ticket_boxes()) box->setVisible(shown);
  // No caption stands by an empty place.
  for (ui::Label* caption : field_captions_) caption->setVisible(shown);
  // The variant decides whether these two buttons vanish with the fields. When they stay, a list
  // can be opened while its box is hidden, the case list_serves_hidden_box catches.
  if (variant_.list_buttons_are_ticket_fields) {
    按钮打开计划->setVisible(shown);
    按钮打开品名->setVisible(shown);
  }
}

void OutboundTicketWindow::empty_ticket_boxes() {
  标签出库单号->clear();
  // The price first and the gross before the net: no emptied box computes
  // another one on the way.
  for (ui::EditBox* box : {编辑框单价, 编辑框皮重, 编辑框毛重, 编辑框数量, 编辑框金额}) box->clear();
  // Empties the remaining boxes; the five above are already empty, and clearing an empty box emits
  // no textChanged.
  for (ui::EditBox* box : ticket_boxes()) box->clear();
}

// Three outcomes: a failed query returns the window to idle, no open ticket starts a new one in
// the tare stage, and an open ticket is shown for its gross weighing. Stage and id are set before
// any weight is taken, because take_weight picks its box by the stage.
void OutboundTicketWindow::load_plate() {
  const store::TicketRead pending = store::pending_ticket_of_plate(station().database, 编辑框车号->text_utf8());
  if (!pending.ok) {
    message("查询检斤车号失败");
    // Nothing of an earlier plate may stay to be saved.
    go_idle();
    return;
  }
  if (!pending.ticket) {
    outbound_weighing_stage = kTare;
    // Zero stands for no stored row; save_tare does not use the id, save_gross does.
    loaded_ticket_id = 0;
    new_ticket();
    return;
  }
  const OutboundTicket& t = *pending.ticket;
  outbound_weighing_stage = kGross;
  loaded_ticket_id = t.id;
  // Gross, net and amount are not filled from the ticket below, so they must be emptied here or
  // values of the previous vehicle would remain.
  empty_ticket_boxes();
  标签出库单号->setText(QString::fromStdString(t.ticket_number));
  编辑框车号->set_text(t.plate);
  编辑框运输单位->set_text(t.carrier);
  编辑框司机->set_text(t.driver);
  编辑框电话->set_text(t.driver_phone);
  编辑框计划号->set_text(t.plan_number);
  编辑框发货单位->set_text(t.shipper);
  编辑框收货单位->set_text(t.consignee);
  编辑框发货地点->set_text(t.ship_from_address);
  编辑框收货地点->set_text(t.ship_to_address);
  编辑框品名->set_text(t.variety);
  // Must precede take_weight: the net is computed when the gross changes, and with an empty tare
  // compute_net would leave it blank.
  编辑框皮重->set_text(text::number_to_text(t.tare));
  编辑框货位->set_text(t.storage_place);
  编辑框单价->set_text(price_text(t.price));
  // Without a weight the ticket stays loaded, and the clerk can weigh again by Enter in the plate
  // box or a double click on a weight box.
  const bool taken = take_weight();
  (taken ? 编辑框计划号 : 编辑框车号)->setFocus(Qt::OtherFocusReason);
}

void OutboundTicketWindow::new_ticket() {
  empty_ticket_boxes();
  编辑框发货单位->set_text(station().own_unit_name);
  // A plate unknown to the cache is no error; carrier, driver and phone just stay empty for
  // typing.
  if (const VehicleRecord* vehicle = outbound_group(station()).vehicle_cache.find(编辑框车号->text_utf8())) {
    编辑框运输单位->set_text(vehicle->transport_unit_name);
    编辑框司机->set_text(vehicle->driver);
    编辑框电话->set_text(vehicle->driver_phone);
  }
  // A failed query leaves the number empty; the save then refuses.
  标签出库单号->setText(QString::fromStdString(store::next_ticket_number(station().database).value_or(std::string())));
  const bool taken = take_weight();
  (taken ? 编辑框运输单位 : 编辑框车号)->setFocus(Qt::OtherFocusReason);
}

bool OutboundTicketWindow::take_weight() {
  if (outbound_weighing_stage != kTare && outbound_weighing_stage != kGross) return false;
  const tickets::WeighingMode mode = outbound_manual_mode ? tickets::WeighingMode::Manual : tickets::WeighingMode::Scale;
  // Nothing of this window is locked while the manual dialog is open.
  const tickets::TakenWeight weight = take_weight_(mode, *this, {});
  if (!weight || weight->empty()) return false;
  (outbound_weighing_stage == kTare ? 编辑框皮重 : 编辑框毛重)->set_text(*weight);
  return true;
}

void OutboundTicketWindow::fill_from_plan(const std::string& plan_number) {
  const PlanRecord* plan = outbound_group(station()).plan_cache.find(plan_number);
  // An unknown number keeps whatever the clerk has typed. A known plan replaces parties, places,
  // variety and price, while carrier, driver and storage place are not touched.
  if (!plan) return;
  for (ui::EditBox* box : {编辑框发货单位, 编辑框收货单位, 编辑框发货地点, 编辑框收货地点, 编辑框品名, 编辑框单价}) box->clear();
  编辑框发货单位->set_text(plan->shipper);
  编辑框收货单位->set_text(plan->consignee);
  编辑框发货地点->set_text(plan->ship_from_address);
  编辑框收货地点->set_text(plan->ship_to_address);
  编辑框品名->set_text(plan->variety);
  编辑框单价->set_text(price_text(plan->price));
}

// Drops the loaded ticket but keeps the plate text, so a failed lookup can be repeated. The list
// is hidden first, while the box that gets its focus back is still visible. In the idle stage
// save() writes nothing and take_weight refuses.
void OutboundTicketWindow::go_idle() {
  hide_list();
  empty_ticket_boxes();
  show_ticket_fields(false);
  outbound_weighing_stage = kIdle;
  loaded_ticket_id = 0;
  编辑框车号->setFocus(Qt::OtherFocusReason);
}

void OutboundTicketWindow::clear_form() {
  go_idle();
  // Emptying the plate also runs filter_plates, which keeps the list closed.
  编辑框车号->clear();
  编辑框车号->setFocus(Qt::OtherFocusReason);
}

// ---- saving -------------------------------------------------------------------------------

bool OutboundTicketWindow::validate() {
  // Done before the checks, so it holds even if the save is refused. The write passes through
  // shared_typed and so fills the amount too when a net is present.
  if (编辑框单价->text().isEmpty()) 编辑框单价->set_text("0.00");
  // The first failed check is the one reported. The variety is demanded only at the gross
  // weighing, so a tare can be saved before the goods are known.
  const char* refusal = nullptr;
  if (编辑框车号->text().isEmpty()) {
    refusal = "车号不能为空";
  } else if (outbound_weighing_stage == kTare && 编辑框皮重->text().isEmpty()) {
    refusal = "皮重不能为空";
  } else if (outbound_weighing_stage == kGross && 编辑框毛重->text().isEmpty()) {
    refusal = "毛重不能为空";
  } else if (outbound_weighing_stage == kGross && 编辑框品名->text().isEmpty()) {
    refusal = "品名不能为空";
  }
  if (!refusal) return true;
  message(refusal, "", ui::Icon::Critical);
  return false;
}

namespace {

// Passes the box texts on as they stand, without converting numbers. Ticket number, row id and
// manual flag are no part of the form and go to the store separately.
store::TicketForm form_of(const OutboundTicketWindow& w) {
  store::TicketForm f;
  f.plan_number = w.编辑框计划号->text_utf8();
  f.shipper = w.编辑框发货单位->text_utf8();
  f.consignee = w.编辑框收货单位->text_utf8();
  f.ship_from_address = w.编辑框发货地点->text_utf8();
  f.ship_to_address = w.编辑框收货地点->text_utf8();
  f.variety = w.编辑框品名->text_utf8();
  f.gross = w.编辑框毛重->text_utf8();
  f.tare = w.编辑框皮重->text_utf8();
  f.net = w.编辑框数量->text_utf8();
  f.price = w.编辑框单价->text_utf8();
  f.amount = w.编辑框金额->text_utf8();
  f.storage_place = w.编辑框货位->text_utf8();
  f.carrier = w.编辑框运输单位->text_utf8();
  f.driver = w.编辑框司机->text_utf8();
  f.driver_phone = w.编辑框电话->text_utf8();
  f.plate = w.编辑框车号->text_utf8();
  return f;
}

}  // namespace

void OutboundTicketWindow::save() {
  if (!validate()) return;
  if (outbound_weighing_stage == kTare) {
    save_tare();
  } else if (outbound_weighing_stage == kGross) {
    save_gross();
  }
}

// A failure leaves form and stage alone, so the clerk can save again without a new weighing;
// success returns to an empty plate box.
void OutboundTicketWindow::save_tare() {
  if (!store::save_tare(station().database, 标签出库单号->text().toStdString(), form_of(*this), outbound_manual_mode)) {
    message("保存皮重检斤数据失败");
    return;
  }
  message("保存成功!");
  clear_form();
}

void OutboundTicketWindow::save_gross() {
  const std::string number = 标签出库单号->text().toStdString();
  switch (store::save_gross(station().database, loaded_ticket_id, form_of(*this), outbound_manual_mode)) {
    case store::TicketSave::kSaved:
      print_outbound_ticket(station(), {number}, this);
      clear_form();
      return;
    case store::TicketSave::kBeginFailed:
      message("启动事务失败");
      return;
    case store::TicketSave::kTicketFailed:
    case store::TicketSave::kCopyFailed:
      message(store::kCompleteTicketStatement, "保存毛重检斤数据失败");
      return;
    case store::TicketSave::kPlanFailed:
    case store::TicketSave::kCommitFailed:
      message("保存完成数量失败");
      return;
  }
}

// ---- manual mode and the clock -------------------------------------------------------------

void OutboundTicketWindow::toggle_manual_mode() {
  // The mode outlives the ticket: clear_form and go_idle leave it on for the next vehicle until
  // the button is pressed again. It selects the weighing mode in take_weight and is handed to both
  // saves.
  outbound_manual_mode = !outbound_manual_mode;
  标签手工警告->setVisible(outbound_manual_mode);
  if (outbound_manual_mode) {
    // One tick a second both blinks the warning and moves the time label on.
    时钟1->start(1000);
  } else {
    时钟1->stop();
  }
  // Before any box had the focus the plate box is where the clerk starts.
  (outbound_input_target ? outbound_input_target : 编辑框车号)->setFocus(Qt::OtherFocusReason);
}

void OutboundTicketWindow::clock_tick() {
  show_time();
  if (!outbound_manual_mode) return;
  // The label's own colour is the blink state: red when manual mode is first switched on, yellow
  // after one second, red after two.
  const long long now = ui::to_windows_colour(标签手工警告->palette().color(QPalette::Window));
  标签手工警告->set_back_colour(now == kWarningRed ? kWarningYellow : kWarningRed);
}

void OutboundTicketWindow::show_time() { 标签时间->setText(QString::fromStdString(time_text())); }

}  // namespace outbound
