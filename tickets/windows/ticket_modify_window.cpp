/*
 * Finds a ticket by its number, shows it for editing, and recalculates, saves, prints or deletes
 * it. The hidden label 标签_jzz holds the number the ticket was loaded under; the save and the
 * delete go by it, while 编辑框_检质证号 may already hold a new number. tare_done_ decides how much is
 * shown, computed and written: without a tare there are just the texts, the gross weight and the
 * parameters. A search clears the form and resets the recalculation before it fills both, and
 * saving a ticket with a tare recalculates it first.
 */
#include "tickets/windows/ticket_modify_window.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <optional>
#include <utility>

#include "formulas/tables.h"
#include "platform/text/text.h"
#include "shell/variants.h"
#include "shell/windows/station.h"
#include "tickets/ticket_modification.h"
#include "tickets/ticket_saving.h"
#include "tickets/ticket_store.h"
#include "tickets/windows/ticket_print_window.h"

namespace tickets {

namespace {

constexpr int kNameBytes = 8;
constexpr int kIdNumberBytes = 18;

const char* const kEnterNumber = "请输入检质证号";
const char* const kSearchFirst = "请先搜索票据";
const char* const kNotFound = "没有找到此票据";
const char* const kDayClosed = "此票据已经日结完毕，不能修改！";
const char* const kTooManyParameters = "参数太多了";
const char* const kPaidNoModify = "此票据已付款，不能修改";
const char* const kNotComplete = "计算未完成，不能保存";
const char* const kNumberChanged = "检质证号已经改变，不能删除！";
const char* const kSaved = "**数据已保持！";

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Two decimals with thousands separators: 22397.42 gives "22,397.42".
std::string grouped_money(double value) {
  std::string fixed = text::format_fixed(value, 2);
  // Steps over a minus sign, so that no comma lands right behind it: -123456.00 has its point at
  // 7, gets a comma at 4 and stops there, giving -123,456.00.
  const std::size_t sign = fixed[0] == '-' ? 1 : 0;
  const std::size_t point = fixed.find('.');
  // Works from the point to the left, so a comma put in does not shift the places still to be
  // visited: 1234567.00 gets one at 4 and then one at 1, giving 1,234,567.00.
  for (std::size_t at = point; at > sign + 3; at -= 3) fixed.insert(at - 3, ",");
  return fixed;
}

// An empty text passes as well, so a box can be cleared. The parent, here the box itself, owns the
// validator and deletes it.
QValidator* digits(QObject* parent) {
  return new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), parent);
}
QValidator* decimal_number(QObject* parent) {
  // Takes "12", "12.", ".5" and an empty text; a sign, a second point or an exponent cannot be
  // typed.
  return new QRegularExpressionValidator(QRegularExpression("^[0-9]*(\\.[0-9]*)?$"), parent);
}

}  // namespace

TicketModifyWindow::TicketModifyWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent),
      recalculation(
          station.database, [this](const std::string& text) { message(text); },
          station.variants.get<formulas::AmountStepVariant>().compute) {
  setObjectName("TicketModifyWindow");
  setWindowTitle("票据修改及删除");
  set_design_size(kDesignWidth, kDesignHeight);

  using ui::ControlRow;
  // The frame first, so it lies beneath the fields.
  place_controls({
      {外形框1, "外形框1", "", 8, 54, 644, 364},
      {标签1, "标签1", "请输入检质证号", 20, 14, 110, 28},
      {编辑框1, "编辑框1", "", 130, 14, 170, 28},
      {按钮_搜索, "按钮_搜索", "搜索", 312, 12, 84, 32},
      {标签_jzz, "标签_jzz", "", 410, 14, 120, 28},
      {标签_日期, "标签_日期", "", 20, 66, 190, 26},
      ControlRow::caption("检质证号", 225, 66, 70, 26),
      {编辑框_检质证号, "编辑框_检质证号", "", 295, 66, 120, 26},
      ControlRow::caption("品名", 430, 66, 70, 26),
      {编辑框_品名, "编辑框_品名", "", 500, 66, 140, 26},
      ControlRow::caption("姓名", 20, 98, 70, 26),
      {编辑框_姓名, "编辑框_姓名", "", 90, 98, 120, 26},
      ControlRow::caption("身份证号", 225, 98, 70, 26),
      {编辑框_身份证号, "编辑框_身份证号", "", 295, 98, 345, 26},
      ControlRow::caption("住址", 20, 130, 70, 26),
      {编辑框_住址, "编辑框_住址", "", 90, 130, 325, 26},
      ControlRow::caption("电话", 430, 130, 70, 26),
      {编辑框_电话, "编辑框_电话", "", 500, 130, 140, 26},
      ControlRow::caption("车种", 20, 162, 70, 26),
      {编辑框_车种, "编辑框_车种", "", 90, 162, 120, 26},
      ControlRow::caption("车号", 225, 162, 70, 26),
      {编辑框_车牌号, "编辑框_车牌号", "", 295, 162, 120, 26},
      ControlRow::caption("银行卡号", 430, 162, 70, 26),
      {编辑框_卡号, "编辑框_卡号", "", 500, 162, 140, 26},
      {标签_参数1, "标签_参数1", "", 20, 200, 70, 26},
      {编辑框_参数1, "编辑框_参数1", "", 90, 200, 120, 26},
      {标签_参数2, "标签_参数2", "", 225, 200, 70, 26},
      {编辑框_参数2, "编辑框_参数2", "", 295, 200, 120, 26},
      {标签_参数3, "标签_参数3", "", 430, 200, 70, 26},
      {编辑框_参数3, "编辑框_参数3", "", 500, 200, 140, 26},
      {标签_参数4, "标签_参数4", "", 20, 232, 70, 26},
      {编辑框_参数4, "编辑框_参数4", "", 90, 232, 120, 26},
      {标签_参数5, "标签_参数5", "", 225, 232, 70, 26},
      {编辑框_参数5, "编辑框_参数5", "", 295, 232, 120, 26},
      {标签_参数6, "标签_参数6", "", 430, 232, 70, 26},
      {编辑框_参数6, "编辑框_参数6", "", 500, 232, 140, 26},
      {标签_参数7, "标签_参数7", "", 20, 264, 70, 26},
      {编辑框_参数7, "编辑框_参数7", "", 90, 264, 120, 26},
      {标签_参数8, "标签_参数8", "", 225, 264, 70, 26},
      {编辑框_参数8, "编辑框_参数8", "", 295, 264, 120, 26},
      {标签_参数9, "标签_参数9", "", 430, 264, 70, 26},
      {编辑框_参数9, "编辑框_参数9", "", 500, 264, 140, 26},
      ControlRow::caption("毛重", 20, 302, 70, 26),
      {编辑框_毛重, "编辑框_毛重", "", 90, 302, 120, 26},
      ControlRow::caption("皮重", 225, 302, 70, 26),
      {编辑框_皮重, "编辑框_皮重", "", 295, 302, 120, 26},
      ControlRow::caption("净重", 430, 302, 70, 26),
      {编辑框_净重, "编辑框_净重", "", 500, 302, 140, 26},
      ControlRow::caption("掺杂扣量", 20, 334, 70, 26),
      {编辑框_掺杂, "编辑框_掺杂", "", 90, 334, 120, 26},
      ControlRow::caption("单价", 225, 334, 70, 26),
      {编辑框_单价, "编辑框_单价", "", 295, 334, 120, 26},
      ControlRow::caption("金额:", 430, 334, 70, 26),
      {编辑框_金额, "编辑框_金额", "", 500, 334, 140, 26},
      {按钮_计算, "按钮_计算", "重新计算", 316, 374, 100, 32},
      {按钮_保存, "按钮_保存", "保存", 428, 374, 100, 32},
      {按钮_删除, "按钮_删除", "删除", 540, 374, 100, 32},
      {标签_其它, "标签_其它", "", 8, 424, 644, 42},
  });

  // The slot arrays are null until here; the alignment loop, ticket_boxes and clear_ticket_form
  // below all go through them.
  collect_parameter_slots();

  外形框1->setFrameShape(QFrame::Box);
  for (ui::Label* caption : parameter_labels) caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  标签_日期->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  标签_其它->setWordWrap(true);
  标签_其它->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Hidden because it is storage: loaded_number reads the loaded ticket's number from it.
  标签_jzz->hide();

  // Input rules. The byte limits hold for typing only: a longer name loaded
  // from the file is shown and saved whole.
  编辑框_检质证号->setValidator(digits(编辑框_检质证号));
  编辑框_参数1->setValidator(digits(编辑框_参数1));
  编辑框_参数2->setValidator(decimal_number(编辑框_参数2));
  编辑框_参数3->setValidator(decimal_number(编辑框_参数3));
  编辑框_单价->setValidator(decimal_number(编辑框_单价));
  编辑框_姓名->set_max_bytes(kNameBytes);
  编辑框_身份证号->set_max_bytes(kIdNumberBytes);

  for (ui::EditBox* box : {编辑框_检质证号, 编辑框_姓名, 编辑框_身份证号, 编辑框_住址, 编辑框_电话, 编辑框_车种,
                           编辑框_车牌号, 编辑框_卡号}) {
    set_editable(box, true);
  }
  for (ui::EditBox* box : ticket_boxes()) box->set_enter_to_tab(true);
  for (ui::EditBox* box : {编辑框_品名, 编辑框_毛重, 编辑框_皮重, 编辑框_净重, 编辑框_金额}) set_editable(box, false);
  // Also closes the slots, the impurity and the price and hides 重新计算; fill_ticket opens what the
  // loaded ticket allows.
  clear_ticket_form();

  const std::vector<QWidget*> chain = {
      编辑框1,       按钮_搜索,     编辑框_检质证号, 编辑框_品名,   编辑框_姓名,   编辑框_身份证号, 编辑框_住址,
      编辑框_电话,   编辑框_车种,   编辑框_车牌号,   编辑框_卡号,   编辑框_参数1,  编辑框_参数2,    编辑框_参数3,
      编辑框_参数4,  编辑框_参数5,  编辑框_参数6,    编辑框_参数7,  编辑框_参数8,  编辑框_参数9,    编辑框_毛重,
      编辑框_皮重,   编辑框_净重,   编辑框_掺杂,     编辑框_单价,   编辑框_金额,   按钮_计算,       按钮_保存,
      按钮_删除};
  // setTabOrder puts its second widget behind the first, so the pairs go front to back. Boxes that
  // are read-only now are in the chain as well: Tab passes over them because of their focus
  // policy, and they already have their place once set_editable opens them.
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);

  编辑框1->set_key_down_handler([this](QKeyEvent& event) {
    if (ui::is_enter(event)) search_ticket();
    return true;
  });
  connect(按钮_搜索, &QPushButton::clicked, this, [this] { search_ticket(); });
  connect(按钮_计算, &QPushButton::clicked, this, [this] { recalculate_ticket(); });
  connect(按钮_保存, &QPushButton::clicked, this, [this] { save_ticket(); });
  connect(按钮_删除, &QPushButton::clicked, this, [this] { delete_ticket(); });

  place_over_main_window(*this, kDesignWidth, 80);
  编辑框1->setFocus(Qt::OtherFocusReason);
}

TicketModifyWindow::~TicketModifyWindow() = default;

// ---- the form ----------------------------------------------------------------------

void TicketModifyWindow::set_editable(ui::EditBox* box, bool editable) {
  // Read-only binds the user alone; set_text still fills the box, which the net weight and the
  // amount rely on.
  box->setReadOnly(!editable);
  // A box that takes nothing is no tab stop; a click still lets one copy it.
  box->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
  box->set_back_colour(editable ? station().input_back_colour : station().disabled_back_colour);
}

void TicketModifyWindow::clear_ticket_form() {
  标签_日期->clear();
  clear_ticket_boxes();
  // The slots in use differ from ticket to ticket, so all are closed here and fill_parameters
  // opens the ones it fills.
  for (ui::EditBox* box : parameter_edits) set_editable(box, false);
  set_editable(编辑框_掺杂, false);
  set_editable(编辑框_单价, false);
  按钮_计算->hide();
  tare_done_ = false;
  标签_其它->clear();
}

std::string TicketModifyWindow::loaded_number() const { return 标签_jzz->text().toStdString(); }

// ---- the search ----------------------------------------------------------------------

void TicketModifyWindow::search_ticket() {
  const std::string number = 编辑框1->text_utf8();
  if (number.empty()) {
    message(kEnterNumber);
    return;
  }
  const std::optional<store::TicketRow> ticket = store::ticket_by_number(station().database, number);
  // A ticket with a closing date is refused like a missing one; the message alone tells them
  // apart.
  if (!ticket || !ticket->closed_date.empty()) {
    // The form keeps what it showed, but nothing is loaded any more.
    标签_jzz->clear();
    message(ticket ? kDayClosed : kNotFound);
    return;
  }
  标签_jzz->setText(q(number));
  // The order matters: the old captions must go before fill_parameters looks for free slots, and
  // the reset must come before fill_ticket, which puts the new ticket's variety code and pricing
  // scheme into recalculation.
  clear_ticket_form();
  recalculation.reset();
  fill_ticket(*ticket);
}

void TicketModifyWindow::fill_ticket(const store::TicketRow& t) {
  show_ticket_date(t.date.date());
  编辑框_检质证号->set_text(t.number);
  show_ticket_texts(t);
  编辑框_毛重->set_text(text::number_to_text(t.gross));

  tare_done_ = t.tare_done;
  // Without a tare the boxes for tare, impurity, net weight, price and amount stay empty and
  // closed, as clear_ticket_form left them, and 重新计算 stays hidden.
  if (tare_done_) {
    set_editable(编辑框_掺杂, true);
    按钮_计算->show();
    编辑框_皮重->set_text(text::number_to_text(t.tare));
    编辑框_掺杂->set_text(text::number_to_text(t.impurity));
    编辑框_净重->set_text(text::number_to_text(t.net));
    编辑框_单价->set_text(text::number_to_text(t.settlement_price));
    // The commas are for reading; save_ticket does not read this box but takes the computed
    // results.
    编辑框_金额->set_text(grouped_money(t.amount));
    load_pricing(t.variety);
  } else {
    recalculation.variety_code.clear();
    recalculation.pricing_scheme = 0;
  }
  fill_parameters(t.number);
}

void TicketModifyWindow::load_pricing(const std::string& variety_name) {
  const std::optional<formulas::tables::Variety> variety =
      formulas::tables::variety_by_name(station().database, variety_name);
  // A variety that is not found gives an empty code and scheme 0 instead of an error. The price
  // box opens for manual pricing alone.
  recalculation.variety_code = variety ? variety->code : std::string();
  recalculation.pricing_scheme = variety ? variety->pricing_scheme : 0;
  set_editable(编辑框_单价, recalculation.pricing_scheme == formulas::tables::kManualPricing);
}

void TicketModifyWindow::fill_parameters(const std::string& number) {
  const std::optional<std::vector<store::ExtensionRow>> rows =
      store::ticket_extension_rows(station().database, number);
  // Rows not marked as entered are collected here: a row 水分 of 14.5 adds "水分：14.5;". Entered rows
  // go into the slots, and rows that could not be read count as none.
  std::string status = " ";
  for (const store::ExtensionRow& row : rows.value_or(std::vector<store::ExtensionRow>{})) {
    if (!row.entered) {
      status += row.name + "：" + text::number_to_text(row.value) + ";";
      continue;
    }
    const std::size_t free = first_free_slot();
    if (free == parameter_labels.size()) {
      message(kTooManyParameters);
      // Goes on instead of stopping, since later rows may still belong in the status line.
      continue;
    }
    // Setting the caption is what takes the slot; for the next row first_free_slot then moves on
    // to the one behind it.
    parameter_labels[free]->setText(q(row.name));
    parameter_edits[free]->set_text(text::number_to_text(row.value));
    set_editable(parameter_edits[free], true);
  }
  标签_其它->setText(q(status));
}

// ---- recalculation, save and delete ------------------------------------------------------

bool TicketModifyWindow::recalculate_ticket() { return recalculation.recalculate_modified_ticket(*this, *this); }

// The recalculation is handed this window both to read from and to write to; these setters are the
// writing side and also fill boxes closed to typing.
void TicketModifyWindow::set_net_text(const std::string& text) { 编辑框_净重->set_text(text); }
void TicketModifyWindow::set_price_text(const std::string& text) { 编辑框_单价->set_text(text); }
void TicketModifyWindow::set_price_editable(bool editable) { set_editable(编辑框_单价, editable); }
void TicketModifyWindow::set_amount_text(const std::string& text) { 编辑框_金额->set_text(text); }
void TicketModifyWindow::set_summary_line(const std::string& text) { 标签_其它->setText(q(text)); }

void TicketModifyWindow::save_ticket() {
  // Kept apart from the number read below: this one finds the stored ticket, the other may give it
  // a new number.
  const std::string loaded = loaded_number();
  if (loaded.empty()) {
    message(kSearchFirst);
    return;
  }
  const std::string number = 编辑框_检质证号->text_utf8();
  if (number.empty()) {
    message(kEnterNumber);
    return;
  }
  db::Connection& db = station().database;
  // Before the recalculation and its messages; the save reads it again.
  if (const std::optional<long long> lines = store::count_payment_lines(db, loaded); lines && *lines > 0) {
    message(kPaidNoModify);
    return;
  }
  // Only what this run worked out for this ticket may be written.
  if (tare_done_ && !recalculate_ticket()) {
    message(kNotComplete);
    return;
  }

  ModifiedTicket ticket;
  ticket.loaded_number = loaded;
  ticket.tare_done = tare_done_;
  store::ModifiedRow& row = ticket.row;
  // Copies the text part of the row alone, the text of the number box included; the computed
  // values come from take_computed.
  static_cast<store::TicketTexts&>(row) = ticket_texts();
  ticket.gross_text = 编辑框_毛重->text_utf8();
  ticket.slot_rows = filled_slots(parameter_slots());
  if (tare_done_) {
    // The results are those of the recalculation run above in this same save, so they belong to
    // the boxes as they stand. Without a tare this whole part is skipped.
    take_computed(recalculation.results, row, ticket);
    ticket.tare_text = 编辑框_皮重->text_utf8();
    ticket.impurity_text = 编辑框_掺杂->text_utf8();
    ticket.net_text = 编辑框_净重->text_utf8();
    ticket.price_text = 编辑框_单价->text_utf8();
  }

  const ModifySaveResult result =
      save_modified_ticket(db, ticket, station().variants.get<shell::SchemaFact>().newer_columns);
  if (const std::optional<SaveMessage> failure = modify_save_message(result, number)) {
    // The form and the loaded number stay as they were, so the save can be tried again.
    message(failure->text, failure->title);
    return;
  }
  // The ticket is now under its new number: a second save addresses it there.
  标签_jzz->setText(q(number));
  标签_其它->setText(kSaved);
  // A ticket without a tare is saved but not printed: no recalculation ran, so there are no
  // summaries for it.
  if (!tare_done_) return;
  print_purchase_ticket(station(), {number, row.variety, recalculation.results.summaries}, this);
}

void TicketModifyWindow::delete_ticket() {
  const std::string loaded = loaded_number();
  if (loaded.empty()) {
    message(kSearchFirst);
    return;
  }
  // Stops when the number box was edited after the search: with 1001 loaded and 1002 typed,
  // nothing is deleted.
  if (编辑框_检质证号->text_utf8() != loaded) {
    message(kNumberChanged);
    return;
  }
  // The namespace is named because this method hides the function of the same name. Its step
  // chooses the message, and the form is cleared for a completed delete alone.
  const DeleteStep step = tickets::delete_ticket(station().database, loaded);
  const SaveMessage told = delete_message(step, loaded);
  message(told.text, told.title);
  if (step == DeleteStep::deleted) clear_ticket_form();
}

}  // namespace tickets
