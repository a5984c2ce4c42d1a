/*
 * Reads the boxes of a ticket into plain records, fills them from a stored ticket, and treats the
 * nine parameter slots as one indexed row. A window first makes its controls and then calls
 * collect_parameter_slots; the slot methods and ticket_boxes go through those arrays, which hold
 * null pointers until then.
 */
#include "tickets/windows/ticket_form.h"

#include <QDateTime>

#include <utility>

#include "platform/text/text.h"

namespace tickets {

formulas::ParameterSlots TicketForm::parameter_slots() const {
  formulas::ParameterSlots filled;
  for (std::size_t n = 0; n < filled.size(); ++n) {
    // Unused slots are handed over too, with an empty caption, so slot n stays at index n - 1.
    filled[n] = {parameter_labels[n]->text().toStdString(), parameter_edits[n]->text_utf8()};
  }
  return filled;
}

store::TicketTexts TicketForm::ticket_texts() const {
  store::TicketTexts t;
  t.number = 编辑框_检质证号->text_utf8();
  t.variety = 编辑框_品名->text_utf8();
  t.address = 编辑框_住址->text_utf8();
  t.card = 编辑框_卡号->text_utf8();
  t.phone = 编辑框_电话->text_utf8();
  t.name = 编辑框_姓名->text_utf8();
  t.id_number = 编辑框_身份证号->text_utf8();
  t.vehicle_type = 编辑框_车种->text_utf8();
  t.plate = 编辑框_车牌号->text_utf8();
  return t;
}

void TicketForm::show_ticket_texts(const store::TicketTexts& t) {
  const std::pair<ui::EditBox*, const std::string*> texts[] = {
      {编辑框_品名, &t.variety},        {编辑框_住址, &t.address},       {编辑框_卡号, &t.card},
      {编辑框_电话, &t.phone},          {编辑框_姓名, &t.name},          {编辑框_身份证号, &t.id_number},
      {编辑框_车种, &t.vehicle_type},   {编辑框_车牌号, &t.plate}};
  for (const auto& [box, value] : texts) box->set_text(*value);
}

void TicketForm::show_ticket_date(const QDate& day) {
  标签_日期->setText(
      day.isValid() ? QString::fromStdString(text::format_date_text(QDateTime(day, QTime(0, 0)))) : QString());
}

void TicketForm::place_over_main_window(QWidget& window, int design_width, int top) {
  if (QWidget* main = window.parentWidget()) {
    // A main window at x 100, 1000 wide, and a design width of 600 give 100 + 200 + 80 = 380.
    const QRect frame = main->geometry();
    window.move(frame.x() + (frame.width() - design_width) / 2 + 80, frame.y() + top);
  }
}

void TicketForm::collect_parameter_slots() {
  // Both lists must keep the same order: the caption and the box of a slot are paired by index
  // alone.
  parameter_labels = {标签_参数1, 标签_参数2, 标签_参数3, 标签_参数4, 标签_参数5,
                      标签_参数6, 标签_参数7, 标签_参数8, 标签_参数9};
  parameter_edits = {编辑框_参数1, 编辑框_参数2, 编辑框_参数3, 编辑框_参数4, 编辑框_参数5,
                     编辑框_参数6, 编辑框_参数7, 编辑框_参数8, 编辑框_参数9};
}

std::size_t TicketForm::first_free_slot() const {
  // The caption alone marks a slot as taken, even when its box is empty. With the first three
  // captions set the result is 3.
  std::size_t free = 0;
  while (free < parameter_labels.size() && !parameter_labels[free]->text().isEmpty()) ++free;
  return free;
}

std::vector<ui::EditBox*> TicketForm::ticket_boxes() const {
  std::vector<ui::EditBox*> boxes = {编辑框_检质证号, 编辑框_品名, 编辑框_姓名,   编辑框_身份证号, 编辑框_住址,
                                     编辑框_电话,     编辑框_车种, 编辑框_车牌号, 编辑框_卡号};
  boxes.insert(boxes.end(), parameter_edits.begin(), parameter_edits.end());
  boxes.insert(boxes.end(), {编辑框_毛重, 编辑框_皮重, 编辑框_净重, 编辑框_掺杂, 编辑框_单价, 编辑框_金额});
  return boxes;
}

void TicketForm::clear_ticket_boxes() {
  // Emptied captions make the slots free again for first_free_slot.
  for (ui::Label* caption : parameter_labels) caption->clear();
  for (ui::EditBox* box : ticket_boxes()) box->clear();
}

}  // namespace tickets
