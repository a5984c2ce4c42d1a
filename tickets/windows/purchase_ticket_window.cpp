/*
 * Runs the weighing form in two passes over one ticket number. A number no ticket has starts the
 * gross pass, which lays out the chosen variety's boxes, takes the gross weight and inserts the
 * row; a number whose tare is still open recalls its row, takes tare, impurity and price, and
 * completes it. Most steps hang on focus: entering or leaving a box opens a list, takes a weight
 * or computes. ticket_first_pass picks the save, ticket_item_picked tells a focus handler that a
 * list choice was just made, and resetting_ silences the handlers while the form is emptied.
 */
#include "tickets/windows/purchase_ticket_window.h"

#include <QKeyEvent>

#include <optional>
#include <utility>

#include "formulas/tables.h"
#include "platform/text/text.h"
#include "shell/operators.h"
#include "shell/windows/colour_settings_window.h"
#include "shell/windows/station.h"
#include "tickets/card_text.h"
#include "tickets/impurity_deduction.h"
#include "tickets/numbering.h"
#include "tickets/ticket_saving.h"
#include "tickets/ticket_store.h"
#include "tickets/variety_layout.h"
#include "tickets/windows/ticket_group.h"
#include "tickets/windows/ticket_print_window.h"

namespace tickets {

namespace {

const char* const kNumberHint = "  双击自动获取编号";
const char* const kIdCardHint = "按空格键读取身份证信息";

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Space with no command modifier (Ctrl or Alt with Space are the input
// methods' and the window system's chords).
bool is_card_read_key(const QKeyEvent& event) {
  return event.key() == Qt::Key_Space &&
         !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

PurchaseTicketWindow::PurchaseTicketWindow(shell::Station& station, TakeWeight take_weight, QWidget* parent)
    : shell::StationWindow(station, parent),
      computation(
          station.database,
          [this](const std::string& text, bool warning) {
            message(text, "", warning ? ui::Icon::Warning : ui::Icon::None);
          },
          station.variants.get<formulas::AmountStepVariant>().compute),
      take_weight_(std::move(take_weight)) {
  setObjectName("PurchaseTicketWindow");
  setWindowTitle(QString());
  set_design_size(kDesignWidth, kDesignHeight);

  // In the order of the tab stops; the frame first, so it lies beneath.
  place_controls({
      {外形框1, "外形框1", "", 0, 56, 672, 384},
      {标签4, "标签4", "粮食检斤入库", 239, 8, 192, 40},
      {外形框2, "外形框2", "", 656, 64, 8, 8},
      {标签_日期, "标签_日期", "", 24, 77, 208, 32},
      {标签_检质证号, "标签_检质证号", "检质证号", 231, 76, 103, 32},
      {编辑框_检质证号, "编辑框_检质证号", "", 334, 76, 105, 32},
      {标签_品名, "标签_品名", "品名", 440, 76, 103, 32},
      {编辑框_品名, "编辑框_品名", "", 543, 76, 105, 32},
      {标签_姓名, "标签_姓名", "姓名", 22, 109, 59, 32},
      {编辑框_姓名, "编辑框_姓名", "", 81, 109, 149, 32},
      {标签_身份证号, "标签_身份证号", "身份证号", 231, 109, 111, 32},
      {编辑框_身份证号, "编辑框_身份证号", "", 342, 109, 306, 32},
      {标签_住址, "标签_住址", "住址", 22, 142, 58, 32},
      {编辑框_住址, "编辑框_住址", "", 80, 142, 384, 32},
      {标签_电话, "标签_电话", "电话", 465, 142, 55, 32},
      {编辑框_电话, "编辑框_电话", "", 520, 142, 128, 32},
      {标签_车型, "标签_车型", "车型", 22, 175, 58, 32},
      {编辑框_车种, "编辑框_车种", "", 80, 175, 88, 32},
      {标签_车号, "标签_车号", "车牌号", 169, 175, 79, 32},
      {编辑框_车牌号, "编辑框_车牌号", "", 248, 175, 88, 32},
      {标签_卡号, "标签_卡号", "银行卡号", 337, 175, 87, 32},
      {编辑框_卡号, "编辑框_卡号", "", 424, 175, 224, 32},
      {标签_参数1, "标签_参数1", "", 22, 209, 104, 32},
      {编辑框_参数1, "编辑框_参数1", "", 125, 209, 105, 32},
      {标签_参数2, "标签_参数2", "", 231, 209, 104, 32},
      {编辑框_参数2, "编辑框_参数2", "", 334, 209, 105, 32},
      {标签_参数3, "标签_参数3", "", 440, 209, 104, 32},
      {编辑框_参数3, "编辑框_参数3", "", 543, 209, 105, 32},
      {标签_参数4, "标签_参数4", "", 22, 242, 104, 32},
      {编辑框_参数4, "编辑框_参数4", "", 125, 242, 105, 32},
      {标签_参数5, "标签_参数5", "", 231, 242, 104, 32},
      {编辑框_参数5, "编辑框_参数5", "", 334, 242, 105, 32},
      {标签_参数6, "标签_参数6", "", 440, 242, 104, 32},
      {编辑框_参数6, "编辑框_参数6", "", 543, 242, 105, 32},
      {标签_参数7, "标签_参数7", "", 22, 275, 104, 32},
      {编辑框_参数7, "编辑框_参数7", "", 125, 275, 105, 32},
      {标签_参数8, "标签_参数8", "", 231, 275, 104, 32},
      {编辑框_参数8, "编辑框_参数8", "", 334, 275, 105, 32},
      {标签_参数9, "标签_参数9", "", 440, 275, 104, 32},
      {编辑框_参数9, "编辑框_参数9", "", 543, 275, 105, 32},
      {标签_毛重, "标签_毛重", "毛重", 22, 310, 103, 32},
      {编辑框_毛重, "编辑框_毛重", "", 125, 310, 105, 32},
      {标签_皮重, "标签_皮重", "皮重", 231, 310, 103, 32},
      {编辑框_皮重, "编辑框_皮重", "", 334, 310, 105, 32},
      {标签_净重, "标签_净重", "净重", 22, 343, 103, 32},
      {编辑框_净重, "编辑框_净重", "", 125, 343, 105, 32},
      {标签_掺杂, "标签_掺杂", "掺杂扣量", 440, 310, 103, 32},
      {编辑框_掺杂, "编辑框_掺杂", "", 543, 310, 105, 32},
      {标签_单价, "标签_单价", "单价", 231, 343, 103, 32},
      {编辑框_单价, "编辑框_单价", "", 334, 343, 105, 32},
      {标签_金额, "标签_金额", "金额", 440, 343, 103, 32},
      {编辑框_金额, "编辑框_金额", "", 543, 343, 105, 32},
      {按钮_保存, "按钮_保存", "保存", 378, 392, 104, 32},
      {按钮_清除, "按钮_清除", "清除", 522, 392, 96, 32},
      {按钮2, "按钮2", "外观", 26, 396, 32, 24},
      {按钮1, "按钮1", "手工方式", 60, 396, 61, 24},
      {标签1, "标签1", " 当前为手工输入秤重值!", 121, 396, 136, 24},
      {标签_其它, "标签_其它", "", 0, 440, 672, 48},
      {编辑框1, "编辑框1", "", 520, 16, 0, 32},
      {列表框, "列表框", "", 0, 0, 105, TicketPickList::kItemHeight},
  });

  // The box pointers can be used only once place_controls has run, so the slots, the pick list and
  // the handlers all follow it. The closing reset in turn needs pick_list_ to exist.
  collect_parameter_slots();
  pick_list_ = std::make_unique<TicketPickList>(
      列表框, kDesignHeight, [this](ui::EditBox& target, int index) { pick_list_item(target, index); });
  // Built after pick_list_, which it is handed by reference.
  sellers_ = std::make_unique<SellerEntry>(station, *this, *pick_list_);

  QFont heading = 标签4->font();
  heading.setPixelSize(26);
  heading.setBold(true);
  标签4->setFont(heading);
  标签4->setAlignment(Qt::AlignCenter);
  标签_日期->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (ui::Label* caption : caption_labels()) caption->setAlignment(Qt::AlignCenter);
  标签_其它->setWordWrap(true);
  标签_其它->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  外形框1->setFrameShape(QFrame::Box);
  外形框2->setFrameShape(QFrame::Box);
  外形框2->setCursor(Qt::PointingHandCursor);

  // The focus chain is the ticket's tab order. 品名 stands in it between the
  // number and the name but is no tab stop (only the program focuses it);
  // the zero-width 编辑框1 takes the focus while a weighing dialog is open.
  const std::vector<QWidget*> chain = {
      编辑框_检质证号, 编辑框_品名, 编辑框_姓名, 编辑框_身份证号, 编辑框_住址, 编辑框_电话, 编辑框_车种,
      编辑框_车牌号, 编辑框_卡号, 编辑框_参数1, 编辑框_参数2, 编辑框_参数3, 编辑框_参数4, 编辑框_参数5,
      编辑框_参数6, 编辑框_参数7, 编辑框_参数8, 编辑框_参数9, 编辑框_毛重, 编辑框_皮重, 编辑框_净重,
      编辑框_掺杂, 编辑框_单价, 编辑框_金额, 按钮_保存, 按钮_清除, 编辑框1};
  // Links each box to the one before it. Qt builds the chain from such pairs, so they must be
  // given in order: first to second, then second to third.
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
  // Takes the box out of Tab's path, while setFocus from start_gross_pass and from a list pick
  // still reaches it.
  编辑框_品名->setFocusPolicy(Qt::ClickFocus);
  按钮1->setFocusPolicy(Qt::ClickFocus);
  按钮2->setFocusPolicy(Qt::ClickFocus);
  按钮1->hide();  // never shown: 外形框2 switches the mode
  标签1->hide();
  // pick_list_item reads this tag to tell a pick for the name box from a pick of a variety or
  // vehicle type.
  编辑框_姓名->tag = "xm";

  // ---- keys ----------------------------------------------------------------------
  编辑框_检质证号->set_key_down_handler([this](QKeyEvent& event) {
    if (!ui::is_enter(event)) return true;
    // True lets the key go on to the box and false ends it here, so Enter is swallowed only when
    // the number really started a pass.
    return !ticket_number_entered();
  });
  for (ui::EditBox* box : {编辑框_住址, 编辑框_电话, 编辑框_身份证号, 编辑框_车牌号, 编辑框_掺杂}) {
    box->set_enter_to_tab(true);
  }
  for (ui::EditBox* box : parameter_edits) box->set_enter_to_tab(true);
  编辑框_姓名->set_key_down_handler([this](QKeyEvent& event) {
    if (ui::is_enter(event)) {
      seller_name_entered();
      return false;
    }
    // Only the Space key itself: a space an input method commits comes as
    // text, not as this key. A held key reads once.
    if (is_card_read_key(event)) {
      if (!event.isAutoRepeat()) read_id_card();
      return false;
    }
    return true;
  });
  编辑框_卡号->set_key_down_handler([this](QKeyEvent& event) {
    if (!ui::is_enter(event)) return true;
    card_number_entered();
    return false;
  });
  编辑框_单价->set_key_down_handler([this](QKeyEvent& event) {
    if (!ui::is_enter(event)) return true;
    // Enabled before the Tab is sent, because Tab passes over disabled widgets and would otherwise
    // miss 保存.
    按钮_保存->setEnabled(true);
    ui::send_tab();
    return false;
  });
  按钮_保存->set_key_down_handler([this](QKeyEvent& event) {
    if (!ui::is_enter(event)) return true;
    save_ticket();
    return false;
  });

  // ---- focus, caret and hints -------------------------------------------------------
  auto caret = [this](ui::EditBox* box) { caret_window = box; };
  on_got_focus(编辑框_检质证号, [this, caret] {
    caret(编辑框_检质证号);
    标签_其它->setText(kNumberHint);
  });
  on_got_focus(编辑框_品名, [this] { choose_variety(); });
  for (ui::EditBox* box : {编辑框_姓名, 编辑框_身份证号, 编辑框_住址}) {
    on_got_focus(box, [this, box, caret] {
      caret(box);
      标签_其它->setText(kIdCardHint);
    });
    on_lost_focus(box, [this] { 标签_其它->clear(); });
  }
  for (ui::EditBox* box : parameter_edits) {
    on_got_focus(box, [box, caret] {
      caret(box);
      // With the default selected, the first digit typed replaces it.
      box->selectAll();
    });
  }
  for (ui::EditBox* box : {编辑框_车牌号, 编辑框_卡号}) {
    on_got_focus(box, [box, caret] {
      caret(box);
      // Drops any selection and puts the caret at the end, so typing adds to the text instead of
      // replacing it.
      box->deselect();
      box->end(false);
    });
  }
  on_got_focus(编辑框_电话, [this, caret] { caret(编辑框_电话); });
  on_got_focus(编辑框_车种, [this] { choose_vehicle_type(); });
  on_got_focus(编辑框_毛重, [this] { take_ticket_gross_weight(); });
  on_got_focus(编辑框_皮重, [this] { take_ticket_tare_weight(); });
  on_got_focus(编辑框_掺杂, [this] { impurity_deduction(); });
  on_lost_focus(编辑框_掺杂, [this] { check_impurity_deduction(); });
  on_got_focus(编辑框_单价, [this] { start_price_entry(); });
  // The amount is worked out on leaving the price box, whichever way the focus goes, so it follows
  // the price last shown there.
  on_lost_focus(编辑框_单价, [this] { compute_ticket(); });

  connect(按钮_保存, &ui::Button::lost_focus, this, [this] {
    // In the tare pass 保存 goes dead as soon as the focus leaves it. The way back leads through
    // Enter in the price box, so a changed figure passes the price step again before it can be
    // saved. The gross pass has no price step and keeps the button enabled.
    if (!resetting_ && !ticket_first_pass) 按钮_保存->setEnabled(false);
  });

  // ---- clicks -------------------------------------------------------------------------
  connect(编辑框_检质证号, &ui::EditBox::double_clicked, this, [this] { fill_proposed_ticket_number(); });
  connect(按钮_保存, &QPushButton::clicked, this, [this] { save_ticket(); });
  connect(按钮_清除, &QPushButton::clicked, this, [this] { clear_ticket(); });
  connect(按钮2, &QPushButton::clicked, this, [this] { open_colour_settings(); });
  connect(按钮1, &QPushButton::clicked, this, [this] { toggle_weighing_mode(); });
  connect(外形框2, &ui::ShapeBox::double_clicked, this, [this] { toggle_weighing_mode(); });

  // ---- creation ---------------------------------------------------------------------
  place_over_main_window(*this, kDesignWidth, 50);
  apply_ticket_colours();
  // Runs after the handlers are connected, so that focusing the number box already shows its hint.
  reset_ticket_form();
  show_ticket_date(text::today());
  // Set only here and by the toggle. reset_ticket_form leaves the mode alone, so a mode chosen for
  // one ticket carries over to the next.
  ticket_manual_mode = false;
}

// Defaulted here, where TicketPickList and SellerEntry are complete types, as unique_ptr needs in
// order to delete them.
PurchaseTicketWindow::~PurchaseTicketWindow() = default;

// ---- the boxes ----------------------------------------------------------------------

std::vector<ui::Label*> PurchaseTicketWindow::caption_labels() const {
  std::vector<ui::Label*> labels = {标签_检质证号, 标签_品名, 标签_住址, 标签_卡号, 标签_电话,
                                    标签_姓名,     标签_身份证号, 标签_车型, 标签_车号};
  labels.insert(labels.end(), parameter_labels.begin(), parameter_labels.end());
  labels.insert(labels.end(), {标签_毛重, 标签_皮重, 标签_净重, 标签_掺杂, 标签_单价, 标签_金额});
  return labels;
}

// Relies on ticket_boxes giving the number box first. With another box in front, a reset would
// disable the number box and leave that other one enabled.
std::vector<ui::EditBox*> PurchaseTicketWindow::form_boxes() const {
  std::vector<ui::EditBox*> boxes = ticket_boxes();
  boxes.erase(boxes.begin());  // the number box
  return boxes;
}

// Sets state and colour together, as disable_box does. Boxes switched with a bare setEnabled keep
// their old colour, which is why the reset after a save or 清除 is paired with apply_ticket_colours.
void PurchaseTicketWindow::enable_box(ui::EditBox* box) {
  box->setEnabled(true);
  box->set_back_colour(station().input_back_colour);
}

void PurchaseTicketWindow::disable_box(ui::EditBox* box) {
  box->setEnabled(false);
  box->set_back_colour(station().disabled_back_colour);
}

// Checks resetting_ when the signal arrives, not when it is connected. A focus handler connected
// directly would have to make that check itself, as the one for 保存 does.
void PurchaseTicketWindow::on_got_focus(ui::EditBox* box, std::function<void()> handler) {
  connect(box, &ui::EditBox::got_focus, this, [this, handler = std::move(handler)] {
    if (!resetting_) handler();
  });
}

void PurchaseTicketWindow::on_lost_focus(ui::EditBox* box, std::function<void()> handler) {
  connect(box, &ui::EditBox::lost_focus, this, [this, handler = std::move(handler)] {
    if (!resetting_) handler();
  });
}

// ---- colours and reset ------------------------------------------------------------

void PurchaseTicketWindow::apply_ticket_colours() {
  const shell::Station& s = station();
  for (ui::EditBox* box : ticket_boxes()) box->set_text_colour(s.input_text_colour);
  for (ui::Label* label : caption_labels()) {
    label->set_text_colour(s.caption_text_colour);
    label->set_back_colour(s.caption_back_colour);
  }
  // Paints these boxes as disabled whatever their state, so a caller must disable them afterwards
  // or repaint the enabled ones. The number box is left out; reset_ticket_form gives it its input
  // colour.
  for (ui::EditBox* box : form_boxes()) box->set_back_colour(s.disabled_back_colour);
}

// Empties the form for the next number. ticket_first_pass, the weighing mode, the pricing scheme
// and the yard rate keep their values; the pass started by the next number sets what it needs of
// them.
void PurchaseTicketWindow::reset_ticket_form() {
  // Disabling the focused box moves the focus on, which must run no
  // handler of the ticket just left.
  resetting_ = true;
  for (ui::EditBox* box : form_boxes()) box->setEnabled(false);
  按钮_保存->setEnabled(false);
  pick_list_->hide();
  clear_ticket_boxes();
  标签_其它->clear();
  // Both passes lock the number once they have begun; this opens it for the next ticket.
  编辑框_检质证号->setReadOnly(false);
  编辑框_检质证号->set_back_colour(station().input_back_colour);
  // A 1 left over here would make the next focus on 品名 lay out a variety instead of opening the
  // list.
  ticket_item_picked = 0;
  current_seller_id = 0;
  computation.reset();
  // Lifted before the focus is set, so that the number box's own handler runs and puts its hint
  // into 标签_其它, which was cleared above.
  resetting_ = false;
  编辑框_检质证号->setFocus(Qt::OtherFocusReason);
}

void PurchaseTicketWindow::clear_ticket() {
  apply_ticket_colours();
  reset_ticket_form();
  // Taking a weight can lock this button through the callback in take_weight_into; the lock lasts
  // until the ticket is saved or cleared.
  按钮1->setEnabled(true);
}

// ---- the price box and the saves ------------------------------------------------------

void PurchaseTicketWindow::start_price_entry() {
  caret_window = 编辑框_单价;
  // Works with the pricing_scheme that recall_ticket read. On nullopt the price stays as it is in
  // the box.
  if (const std::optional<std::string> price = computation.start_price_entry(*this, pricing_scheme)) {
    编辑框_单价->set_text(*price);
  }
  编辑框_单价->selectAll();
}

// On nullopt the amount and the summary line keep what they showed before. Whether the ticket may
// be saved is not decided here: save_ticket asks complete_for.
void PurchaseTicketWindow::compute_ticket() {
  if (const std::optional<formulas::TicketComputation::Shown> shown = computation.compute_ticket(*this)) {
    编辑框_金额->set_text(shown->amount_text);
    标签_其它->setText(q(shown->summary_line));
  }
}

void PurchaseTicketWindow::save_ticket() {
  if (ticket_first_pass) {
    const std::optional<ValidationFailure> failure =
        validate_ticket_parameters(station().database, 编辑框_品名->text_utf8(), parameter_slots());
    if (failure) {
      message(validation_message(*failure));
      // Slots count from 1 and the vector from 0, so a failure in slot 3 puts the focus into
      // parameter_edits[2].
      parameter_edits[static_cast<std::size_t>(failure->slot - 1)]->setFocus(Qt::OtherFocusReason);
      return;
    }
    save_gross_ticket();
  } else {
    // Refused before anything is written, and the ticket stays in the
    // window to be computed again or cleared.
    if (!computation.complete_for(*this)) {
      message("计算未完成，不能保存", "错误提示");
      return;
    }
    // Printing has to come before the reset below, which clears the boxes and the summaries that
    // the print is given. A failed save prints nothing.
    if (save_tare_ticket()) {
      // The print shows the summaries of the ticket it prints.
      print_purchase_ticket(station(), {编辑框_检质证号->text_utf8(), 编辑框_品名->text_utf8(), computation.results.summaries});
    }
  }
  // Reached after any save attempt, failed ones included. Only the two checks above return early
  // and keep the ticket in the window.
  apply_ticket_colours();
  reset_ticket_form();
  按钮1->setEnabled(true);
}

void PurchaseTicketWindow::save_gross_ticket() {
  GrossTicket ticket;
  store::GrossRow& row = ticket.row;
  // Assigns just the TicketTexts part of the row; date, weigher, weight and mode are separate
  // members and are not touched by it.
  static_cast<store::TicketTexts&>(row) = ticket_texts();
  // 日期 takes the moment of saving, with its time, not the date shown in the window.
  row.date = text::now();
  row.weigher = station().current_operator_name;
  row.manual = ticket_manual_mode;
  // The weight goes over as the box's text beside the row; row.gross itself stays 0 here.
  ticket.gross_text = 编辑框_毛重->text_utf8();
  ticket.slot_rows = filled_slots(parameter_slots());

  // The namespace must be written out, since the member function of the same name hides the free
  // one.
  const GrossSaveResult result = tickets::save_gross_ticket(station().database, ticket);
  if (const std::optional<SaveMessage> failure = gross_save_message(result)) {
    message(failure->text, failure->title);
    return;
  }

  // The seller, outside the ticket's transaction.
  if (!record_seller(station().database, current_seller_id, sellers_->seller_boxes())) {
    message("保存售粮人信息失败", "错误提示");
    return;
  }
  current_seller_id = 0;
  message("保存成功!", "提示");
}

bool PurchaseTicketWindow::save_tare_ticket() {
  // One weighing by hand is enough to mark the ticket: a gross typed by hand, recalled as 手工标志
  // TRUE, followed by a tare from the scale still gives true.
  ticket_manual_flag = ticket_gross_manual || ticket_manual_mode;
  TareTicket ticket;
  store::TareRow& row = ticket.row;
  row.number = 编辑框_检质证号->text_utf8();
  row.plate = 编辑框_车牌号->text_utf8();
  row.card = 编辑框_卡号->text_utf8();
  // The computed figures come from the results compute_ticket left behind, while the weights, net
  // and amount also go along below as the texts the clerk sees.
  take_computed(computation.results, row, ticket);
  row.manual = ticket_manual_flag;
  ticket.tare_text = 编辑框_皮重->text_utf8();
  ticket.impurity_text = 编辑框_掺杂->text_utf8();
  ticket.net_text = 编辑框_净重->text_utf8();
  ticket.amount_text = 编辑框_金额->text_utf8();
  ticket.slot_rows = filled_slots(parameter_slots());

  const TareSaveStep step = tickets::save_tare_ticket(station().database, ticket,
                                                      station().variants.get<shell::SchemaFact>().newer_columns);
  if (const std::optional<SaveMessage> failure = tare_save_message(step)) {
    message(failure->text, failure->title);
    // False keeps save_ticket from printing a ticket that was not completed.
    return false;
  }
  return true;
}

void PurchaseTicketWindow::open_colour_settings() {
  shell::ColourSettingsWindow window(
      station(),
      [this] {
        apply_ticket_colours();
        // What apply_ticket_colours paints disabled keeps its colour only
        // where the box is disabled (净重 and 金额 always are).
        for (ui::EditBox* box : form_boxes())
          if (box->isEnabled()) box->set_back_colour(station().input_back_colour);
      },
      this);
  station().dialogs().run_modal(window);
}

// ---- numbers and passes -----------------------------------------------------------

std::string PurchaseTicketWindow::propose_ticket_number() {
  const NumberProposal& rule = station().variants.get<NumberProposal>();
  // A variant may bring its own numbering rule; when its propose is empty, the common one is used.
  return rule.propose ? rule.propose(station().database) : tickets::propose_ticket_number(station().database);
}

void PurchaseTicketWindow::fill_proposed_ticket_number() {
  // Read-only means a pass has begun. A new number now would part the form from the ticket it was
  // checked or recalled for.
  if (编辑框_检质证号->isReadOnly()) return;
  编辑框_检质证号->set_text(propose_ticket_number());
}

void PurchaseTicketWindow::toggle_weighing_mode() {
  ticket_manual_mode = !ticket_manual_mode;
  // The caption names the mode a click would switch to, not the current one: in manual mode it
  // reads 自动方式.
  按钮1->setText(ticket_manual_mode ? "自动方式" : "手工方式");
  标签1->setVisible(ticket_manual_mode);
}

// Gives true only when a pass has started. An empty number, a failed query and a ticket whose tare
// is done all give false and leave the number box open for another entry.
bool PurchaseTicketWindow::ticket_number_entered() {
  const std::string number = 编辑框_检质证号->text_utf8();
  if (number.empty()) {
    message("请输入检质证号!", "错误提示");
    return false;
  }
  db::Connection& db = station().database;
  // Counted first because ticket_by_number gives nullopt both for a missing ticket and for a
  // failed query. Without the count, a read error would look like a free number and start a gross
  // pass.
  const std::optional<long long> count = store::count_tickets(db, number);
  if (!count) return false;  // the data file cannot be read: no pass
  if (*count == 0) {
    start_gross_pass();
    return true;
  }
  const std::optional<store::TicketRow> ticket = store::ticket_by_number(db, number);
  if (!ticket) return false;
  if (ticket->tare_done) {
    message("此票据已检!", "错误提示");
    return false;
  }
  recall_ticket(*ticket);
  return true;
}

void PurchaseTicketWindow::start_gross_pass() {
  // Set before the focus moves, since the variety handling that follows from it reads this flag.
  // The box must likewise be enabled before setFocus, as a disabled widget takes no focus.
  ticket_first_pass = true;
  编辑框_检质证号->setReadOnly(true);
  enable_box(编辑框_品名);
  编辑框_品名->setFocus(Qt::OtherFocusReason);  // opens the variety list
}

// Fills the form from the stored row and opens just the boxes the tare pass may change. The
// variety, seller name and gross weight are shown but stay disabled.
void PurchaseTicketWindow::recall_ticket(const store::TicketRow& t) {
  computation.reset();
  ticket_first_pass = false;
  // Kept for save_tare_ticket, which joins it with the mode in force at the tare.
  ticket_gross_manual = t.manual;
  show_ticket_texts(t);
  编辑框_毛重->set_text(text::number_to_text(t.gross));
  enable_box(编辑框_车牌号);
  enable_box(编辑框_卡号);

  db::Connection& db = station().database;
  const std::vector<store::ParameterValue> values =
      store::ticket_parameter_values(db, 编辑框_检质证号->text_utf8()).value_or(std::vector<store::ParameterValue>{});
  for (std::size_t i = 0; i < values.size(); ++i) {
    // With nine boxes, a tenth value arrives at i = 9 and ends the recall. The tare, impurity and
    // price boxes are then still disabled and the number box is still open.
    if (i == parameter_edits.size()) {
      message("扩展参数的数量大于9个了");
      return;
    }
    parameter_labels[i]->setText(q(values[i].name));
    parameter_edits[i]->set_text(text::number_to_text(values[i].value));
    enable_box(parameter_edits[i]);
  }

  // A variety without a row gives scheme 0 and rate 0; so does the older
  // schema the rate, whatever the file holds (the older build has no yard
  // deduction, so the impurity box starts at "0").
  const bool with_yard_rate = station().variants.get<shell::SchemaFact>().has_column("品种表", "场地扣量");
  const std::optional<formulas::tables::Variety> variety =
      formulas::tables::variety_by_name(db, t.variety, with_yard_rate);
  pricing_scheme = variety ? variety->pricing_scheme : 0;
  yard_deduction_rate = variety ? variety->yard_deduction_rate : 0;

  if (pricing_scheme == formulas::tables::kManualPricing || pricing_scheme == formulas::tables::kFormulaPricing) {
    enable_box(编辑框_单价);
    // A formula price is enabled but read-only: the box can still take the focus, which runs
    // start_price_entry and, on leaving, compute_ticket, while the clerk cannot type over the
    // price.
    编辑框_单价->setReadOnly(pricing_scheme == formulas::tables::kFormulaPricing);
  } else {
    编辑框_单价->setReadOnly(false);
    disable_box(编辑框_单价);
  }
  enable_box(编辑框_皮重);
  enable_box(编辑框_掺杂);
  // Comes after the boxes are enabled, because Tab passes over disabled ones. 车牌号 is the first tab
  // stop among those enabled here.
  ui::send_tab();
  编辑框_检质证号->setReadOnly(true);
}

// ---- the variety, the vehicle type and the pop-up list --------------------------------

void PurchaseTicketWindow::choose_variety() {
  if (ticket_item_picked != 1) {
    const QRect box = 编辑框_品名->geometry();
    pick_list_->show(编辑框_品名, formulas::tables::in_use_variety_names(station().database), box.left(),
                     box.top() + 70);
    return;
  }
  lay_out_variety();
}

void PurchaseTicketWindow::lay_out_variety() {
  namespace t = formulas::tables;
  // Wipes what an earlier choice of variety left, so that no box or caption of the old variety
  // stays behind when the clerk picks another. 品名 is spared because it holds the new choice.
  for (ui::EditBox* box : form_boxes())
    if (box != 编辑框_品名) disable_box(box);
  按钮_保存->setEnabled(false);
  for (ui::Label* caption : parameter_labels) caption->clear();
  for (ui::EditBox* box : form_boxes())
    if (box != 编辑框_品名) box->clear();

  db::Connection& db = station().database;
  const std::optional<t::Variety> variety = t::variety_by_name(db, 编辑框_品名->text_utf8());
  const int scheme = variety ? variety->pricing_scheme : 0;
  const std::vector<t::ParameterDefault> parameters =
      variety ? t::entered_parameter_defaults(db, variety->code) : std::vector<t::ParameterDefault>{};

  if (!ticket_first_pass) {
    ticket_item_picked = 0;
    ui::send_tab();
    return;
  }

  const VarietyLayout layout = lay_out_parameters(parameters, parameter_labels.size());
  // In the order of FixedBox.
  ui::EditBox* const fixed[kFixedBoxCount] = {编辑框_住址,     编辑框_卡号, 编辑框_电话,  编辑框_姓名,
                                              编辑框_身份证号, 编辑框_车种, 编辑框_车牌号};
  // The enumerator serves as the index: FixedBox::phone is 2 and fixed[2] is 编辑框_电话. A change to
  // the enum's order must be made in the array too.
  for (const FixedBox box : layout.fixed_boxes) enable_box(fixed[static_cast<std::size_t>(box)]);
  for (std::size_t n = 0; n < layout.slot_parameters.size(); ++n) {
    parameter_labels[n]->setText(q(layout.slot_parameters[n].name));
    enable_box(parameter_edits[n]);
    parameter_edits[n]->set_text(layout.slot_parameters[n].default_value);
  }
  // One message for each parameter left over: eleven parameters that need a slot, over nine slots,
  // show it twice.
  for (int i = 0; i < layout.overflow; ++i) message("扩展参数太多了，改程序吧");
  // Stops before the gross weight box is enabled, so no weight can be taken for such a variety.
  // The flag goes back to 0 first, so that the next focus on 品名 opens the list again.
  if (scheme == t::kFormulaPricing && !layout.has_grade) {
    ticket_item_picked = 0;
    message("该品种为公式定价，必须要有等级参数，请到参数设置中设置");
    return;
  }
  enable_box(编辑框_毛重);
  // The flag is shared with the vehicle type list. Left at 1, it would make 车种 take its first
  // focus for a finished pick and skip its list.
  ticket_item_picked = 0;
  ui::send_tab();
}

// Works in the same two steps as choose_variety, but a finished pick needs no further work, so the
// second focus just moves on.
void PurchaseTicketWindow::choose_vehicle_type() {
  if (ticket_item_picked == 1) {
    ui::send_tab();
    ticket_item_picked = 0;
    return;
  }
  const QRect box = 编辑框_车种->geometry();
  pick_list_->show(编辑框_车种, shell::operators::vehicle_types(station().database), box.left() - 10,
                   box.top() + 20);
}

void PurchaseTicketWindow::pick_list_item(ui::EditBox& target, int index) {
  // For the name box the item's value counts, not its text. SellerEntry gets it together with
  // current_seller_id, and ticket_item_picked is left alone.
  if (target.tag == "xm") {
    sellers_->pick_seller(列表框->item_value(index), current_seller_id);
    return;
  }
  target.set_text(列表框->item_text(index));
  // Must be set before the focus call, whose handler reads it to know that the choice is made.
  ticket_item_picked = 1;
  target.setFocus(Qt::OtherFocusReason);
}

// ---- the seller ------------------------------------------------------------------------

void PurchaseTicketWindow::seller_name_entered() {
  // Set before the search, so that a pick from a list of sellers comes back to pick_list_item with
  // the name box as its target.
  pick_list_->set_target(编辑框_姓名);
  // Enter acts as Tab only when the search gives false; otherwise the focus is left where the
  // search put it.
  if (!find_seller_by_name(编辑框_姓名->text_utf8())) ui::send_tab();
}

bool PurchaseTicketWindow::find_seller_by_name(const std::string& name) {
  return sellers_->find_seller_by_name(name, current_seller_id);
}

void PurchaseTicketWindow::read_id_card() { sellers_->read_id_card(current_seller_id); }

void PurchaseTicketWindow::card_number_entered() {
  // On nullopt the typed text stays untouched. Otherwise the box shows the cut text and the pieces
  // are kept in card_text_pieces.
  if (const std::optional<CardTextCut> cut = cut_card_text(编辑框_卡号->text_utf8())) {
    card_text_pieces = cut->pieces;
    编辑框_卡号->set_text(cut->box_text);
  }
  ui::send_tab();
}

// ---- weights and the impurity deduction ----------------------------------------------

void PurchaseTicketWindow::take_ticket_gross_weight() { take_weight_into(编辑框_毛重); }

void PurchaseTicketWindow::take_ticket_tare_weight() { take_weight_into(编辑框_皮重); }

// Shared by both weight boxes, which weigh whenever they gain the focus. The dialog call is queued
// with this window as its context, so Qt drops it if the window is destroyed first.
void PurchaseTicketWindow::take_weight_into(ui::EditBox* box) {
  // Parked while the dialog is open, so coming back to the weight box takes
  // the next weight.
  编辑框1->setFocus(Qt::OtherFocusReason);
  // The dialog runs once this focus change is over, not inside it.
  QMetaObject::invokeMethod(
      this,
      [this, box] {
        if (!take_weight_) return;
        // The callback locks the mode button; it is left to the weight source to call it.
        const TakenWeight weight = take_weight_(ticket_manual_mode ? WeighingMode::Manual : WeighingMode::Scale,
                                                *this, [this] { 按钮1->setEnabled(false); });
        if (!weight || weight->empty()) {
          // Nothing taken: the focus leaves the parking place as a Tab from
          // the weight box would leave it, so the clerk sees where it is
          // and goes on (to 保存 when a weight was taken before) or back,
          // and the weight box, not entered, does not weigh again.
          if (focusWidget() == 编辑框1) {
            // When the next stop is the parking box itself, or there is none, the focus stays
            // where it is.
            if (QWidget* next = ui::next_tab_stop(box); next && next != 编辑框1) next->setFocus(Qt::TabFocusReason);
          }
          return;
        }
        box->set_text(*weight);
        if (box == 编辑框_毛重) {
          // The weight is the last entry of the gross pass, so 保存 opens at once. The tare goes on
          // to the impurity box instead, whose focus handler reads the tare text set just above.
          按钮_保存->setEnabled(true);
          按钮_保存->setFocus(Qt::OtherFocusReason);
        } else {
          编辑框_掺杂->setFocus(Qt::OtherFocusReason);
        }
      },
      Qt::QueuedConnection);
}

// Runs on every focus of the box, so coming back to it replaces a typed deduction with a fresh
// proposal. The rate is the one recall_ticket read for the ticket's variety.
void PurchaseTicketWindow::impurity_deduction() {
  caret_window = 编辑框_掺杂;
  // The weights in whole kilograms, cut toward zero.
  const ImpurityProposal proposal = station().variants.get<ImpurityDeductionVariant>().propose(
      text::text_to_integer(gross_text()), text::text_to_integer(tare_text()), yard_deduction_rate);
  编辑框_掺杂->set_text(std::to_string(proposal.impurity));
  // A first net from whole kilograms; check_impurity_deduction replaces it on leaving, working
  // from the weights with their decimals.
  编辑框_净重->set_text(std::to_string(proposal.net));
  编辑框_掺杂->selectAll();
}

void PurchaseTicketWindow::check_impurity_deduction() {
  const std::optional<double> net = net_after_impurity(
      text::text_to_number(gross_text()), text::text_to_number(tare_text()), text::text_to_number(impurity_text()));
  if (!net) {
    message("掺杂扣量不应该小于0");
    // Sending the focus back runs impurity_deduction again, so the refused value gives way to the
    // proposal and 净重 is set with it.
    编辑框_掺杂->setFocus(Qt::OtherFocusReason);
    return;
  }
  编辑框_净重->set_text(text::number_to_text(*net));
}

}  // namespace tickets
