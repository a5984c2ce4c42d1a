// The seller list's items and the seller kept after a card read.
#include "tickets/seller_lookup.h"

#include <optional>

#include "platform/text/text.h"

namespace tickets {

std::string seller_item_text(const store::Seller& seller, SellerItemDetail detail) {
  return seller.name + " " + (detail == SellerItemDetail::Plate ? seller.plate : seller.id_number);
}

std::vector<SellerItem> seller_items(const std::vector<store::Seller>& sellers, SellerItemDetail detail) {
  std::vector<SellerItem> items;
  items.reserve(sellers.size());
  // The items keep the order of the sellers, and the id travels with the text because two sellers
  // may show the same text.
  for (const store::Seller& s : sellers) items.push_back({seller_item_text(s, detail), s.id});
  return items;
}

long long seller_id_after_card(db::Connection& db, long long current_seller_id, std::string_view card_number) {
  // With no seller found before, the answer needs no query.
  if (current_seller_id <= 0) return 0;
  const std::optional<store::Seller> seller = store::seller_by_id(db, current_seller_id);
  // The empty result is tested first; reading id_number through an empty optional would be
  // undefined.
  if (!seller || !text::same_name(seller->id_number, card_number)) return 0;
  return current_seller_id;
}

}  // namespace tickets
