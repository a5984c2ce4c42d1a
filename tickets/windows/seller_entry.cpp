#include "tickets/windows/seller_entry.h"

#include <QApplication>

#include <optional>
#include <utility>
#include <vector>

#include "shell/windows/station.h"
#include "tickets/id_card.h"
#include "tickets/seller_lookup.h"
#include "tickets/windows/ticket_group.h"

namespace tickets {

namespace {

constexpr int kSellerListLeft = 80;
constexpr int kSellerListTop = 140;

}  // namespace

SellerEntry::SellerEntry(shell::Station& station, TicketForm& form, TicketPickList& list)
    : station_(station), form_(form), list_(list) {}

bool SellerEntry::find_seller_by_name(const std::string& name, long long& seller_id) {
  const SellerLookupVariant& variant = station_.variants.get<SellerLookupVariant>();
  // Whoever an earlier lookup found is not this person unless found again.
  seller_id = 0;
  list_.clear();
  // A failed query counts as no seller found.
  const std::vector<store::Seller> sellers =
      store::sellers_by_name(station_.database, name).value_or(std::vector<store::Seller>{});
  if (sellers.empty()) return false;
  if (sellers.size() == 1) {
    show_seller(sellers.front(), true);
    seller_id = sellers.front().id;
    if (variant.focus_plate_after_match) {
      move_focus_from_name_box(form_.编辑框_车牌号);
    } else {
      ui::send_tab();
    }
    return true;
  }
  std::vector<TicketPickList::Item> items;
  items.reserve(sellers.size());
  for (const SellerItem& item : seller_items(sellers, variant.item_detail)) items.push_back({item.text, item.id});
  list_.show(form_.编辑框_姓名, items, kSellerListLeft, kSellerListTop, variant.list_width);
  return true;
}

void SellerEntry::pick_seller(long long item_value, long long& seller_id) {
  const std::optional<store::Seller> seller = store::seller_by_id(station_.database, item_value);
  if (!seller) {
    // Gone since the lookup (or the file cannot be read): nothing to take,
    // and no seller is remembered.
    form_.编辑框_姓名->setFocus(Qt::OtherFocusReason);
    return;
  }
  show_seller(*seller, false);
  seller_id = seller->id;
  move_focus_from_name_box(form_.编辑框_车牌号);
}

void SellerEntry::read_id_card(long long& seller_id) {
  const IdCardRead read = tickets::read_id_card(card_reader(station_), station_.program_folder);
  if (!read.card) {
    form_.标签_其它->setText(QString::fromStdString(read.hint));
    return;
  }
  // Whether the variety switched these boxes on or not.
  form_.编辑框_姓名->set_text(read.card->name);
  form_.编辑框_住址->set_text(read.card->address);
  form_.编辑框_身份证号->set_text(read.card->number);
  // The card put its holder in the boxes: the seller found stays only when
  // it is the same person.
  seller_id = seller_id_after_card(station_.database, seller_id, read.card->number);
  move_focus_from_name_box(form_.编辑框_电话);
  QApplication::beep();
}

SellerBoxes SellerEntry::seller_boxes() const {
  SellerBoxes boxes;
  const std::pair<ui::EditBox*, std::pair<std::string*, std::optional<std::string>*>> columns[] = {
      {form_.编辑框_姓名, {&boxes.values.name, &boxes.update.name}},
      {form_.编辑框_身份证号, {&boxes.values.id_number, &boxes.update.id_number}},
      {form_.编辑框_住址, {&boxes.values.address, &boxes.update.address}},
      {form_.编辑框_电话, {&boxes.values.phone, &boxes.update.phone}},
      {form_.编辑框_车种, {&boxes.values.vehicle_type, &boxes.update.vehicle_type}},
      {form_.编辑框_车牌号, {&boxes.values.plate, &boxes.update.plate}},
      {form_.编辑框_卡号, {&boxes.values.card, &boxes.update.card}}};
  for (const auto& [box, fields] : columns) {
    *fields.first = box->text_utf8();
    // A box the variety did not switch on, left empty, keeps what is stored.
    if (box->isEnabled() || !box->text().isEmpty()) *fields.second = box->text_utf8();
  }
  return boxes;
}

void SellerEntry::move_focus_from_name_box(ui::EditBox* box) {
  if (box->isEnabled()) {
    box->setFocus(Qt::OtherFocusReason);
    return;
  }
  form_.编辑框_姓名->setFocus(Qt::OtherFocusReason);
  ui::send_tab();
}

void SellerEntry::show_seller(const store::Seller& seller, bool enabled_only) {
  const std::pair<ui::EditBox*, const std::string*> boxes[] = {
      {form_.编辑框_身份证号, &seller.id_number}, {form_.编辑框_住址, &seller.address},
      {form_.编辑框_电话, &seller.phone},         {form_.编辑框_车种, &seller.vehicle_type},
      {form_.编辑框_车牌号, &seller.plate},       {form_.编辑框_卡号, &seller.card}};
  for (const auto& [box, value] : boxes) {
    if (!enabled_only || box->isEnabled()) box->set_text(*value);
  }
}

}  // namespace tickets
