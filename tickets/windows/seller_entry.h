// The seller part of the purchase ticket window: the sellers of a name looked
// up, one of several picked from the pop-up list, the identity card read
// into the boxes, and what the seller boxes give the seller record after a
// gross save. It works on the window's seller boxes and hint line (its
// TicketForm) and its pop-up list; the seller found is the window's
// (current_seller_id), handed in and given back.
#pragma once

#include <string>

#include "tickets/ticket_saving.h"
#include "tickets/windows/ticket_form.h"
#include "tickets/windows/ticket_pick_list.h"

namespace shell {
class Station;
}

namespace tickets {

class SellerEntry {
 public:
  SellerEntry(shell::Station& station, TicketForm& form, TicketPickList& list);

  // The sellers of that name (a failed query finds none): none gives false;
  // one fills the enabled seller boxes and becomes `seller_id`; several open
  // the list to pick from. Whoever was found before is forgotten first.
  bool find_seller_by_name(const std::string& name, long long& seller_id);
  // The seller of a list item (its value the seller's id) into the six
  // seller boxes, all of them; the name box keeps the typed name.
  void pick_seller(long long item_value, long long& seller_id);
  // The card on the station's reader into the name, address and number
  // boxes; a failure is told in the hint line and changes nothing. The
  // seller found stays only when the card is that person's.
  void read_id_card(long long& seller_id);

  // What the seller boxes hold, and which of them keep the stored value on
  // an update (a box the variety did not switch on, left empty).
  SellerBoxes seller_boxes() const;

 private:
  // Gives the box the focus; a disabled one cannot take it, and the name
  // box then presses Tab, so that the focus still moves on.
  void move_focus_from_name_box(ui::EditBox* box);
  // A seller's six texts (all but the name) into their boxes; with
  // `enabled_only` a box the variety did not switch on keeps its text.
  void show_seller(const store::Seller& seller, bool enabled_only);

  shell::Station& station_;
  TicketForm& form_;
  TicketPickList& list_;
};

}  // namespace tickets
