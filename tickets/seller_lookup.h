// The seller lookup of the purchase ticket window, on the sellers the ticket
// store reads (store::sellers_by_name, store::seller_by_id): the items of its
// seller list, the seller kept after a card read, and the build's variation
// of the lookup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tickets/ticket_store.h"

namespace db {
class Connection;
}

namespace tickets {

// What a list item shows after the name: the plate (车号), or in the older
// build the identity-card number (身份证号).
enum class SellerItemDetail { Plate, IdNumber };

// An item of the window's seller list: its text and the seller's id as its
// value.
struct SellerItem {
  std::string text;
  long long id = 0;
};

// 姓名 + " " + 车号 (or 身份证号).
std::string seller_item_text(const store::Seller& seller, SellerItemDetail detail = SellerItemDetail::Plate);
std::vector<SellerItem> seller_items(const std::vector<store::Seller>& sellers,
                                     SellerItemDetail detail = SellerItemDetail::Plate);

// The seller id a ticket keeps after a card was read into its boxes: the
// one found before when the card's number is that seller's stored 身份证号
// (without ASCII case), else 0 (the card put another person in the boxes;
// the gross save must not write them over the seller found). 0 stays 0; a
// seller that cannot be read gives 0.
long long seller_id_after_card(db::Connection& db, long long current_seller_id, std::string_view card_number);

// The build's seller lookup (read with station.variants.get<SellerLookupVariant>()).
// The default is this build's; the older build's entry sets its own.
struct SellerLookupVariant {
  // What a list item shows after the name.
  SellerItemDetail item_detail = SellerItemDetail::Plate;
  // The width of the list of several sellers, in pixels.
  int list_width = 200;
  // A single match gives the plate box the focus; false: the focus stays
  // where Enter was pressed and a Tab moves it on to the next enabled box
  // after the name box, as after a lookup that found nobody. (The list of
  // several keeps the focus in both builds: a Tab would close it.)
  bool focus_plate_after_match = true;
};

}  // namespace tickets
