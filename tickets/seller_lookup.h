// The sellers already known (售粮人), as the purchase ticket window looks
// them up: by name for its list, by id for a pick, and after a card read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Connection;
}

namespace tickets {

// One 售粮人 row.
struct Seller {
  long long id = 0;
  std::string name;          // 姓名
  std::string id_number;     // 身份证号
  std::string address;       // 住址
  std::string phone;         // 电话
  std::string vehicle_type;  // 车型
  std::string plate;         // 车号
  std::string bank_card;     // 银行卡号
};

// The sellers whose 姓名 equals the name (without ASCII case, as the
// column compares), in the order the data file gives them (by id); nullopt
// when the query failed, which the window treats as none found.
std::optional<std::vector<Seller>> find_sellers_by_name(db::Connection& db, std::string_view name);

// The seller of that id; nullopt when there is none or the query failed.
std::optional<Seller> find_seller_by_id(db::Connection& db, long long id);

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
std::string seller_item_text(const Seller& seller, SellerItemDetail detail = SellerItemDetail::Plate);
std::vector<SellerItem> seller_items(const std::vector<Seller>& sellers,
                                     SellerItemDetail detail = SellerItemDetail::Plate);

// The seller id a ticket keeps after a card was read into its boxes: the
// one found before when the card's number is that seller's stored 身份证号
// (without ASCII case), else 0 (the card put another person in the boxes;
// the gross save must not write them over the seller found). 0 stays 0; a
// seller that cannot be read gives 0.
long long seller_id_after_card(db::Connection& db, long long current_seller_id, std::string_view card_number);

}  // namespace tickets
