// Reads of 售粮人 for the seller lookup.
#include "tickets/seller_lookup.h"

#include "platform/db/recordset.h"
#include "platform/text/text.h"

namespace tickets {
namespace {

constexpr const char* kColumns = "select id, 姓名, 身份证号, 住址, 电话, 车型, 车号, 银行卡号 from 售粮人 ";

Seller read_seller(const db::Recordset& row) {
  Seller s;
  s.id = row.integer("id");
  s.name = row.text("姓名");
  s.id_number = row.text("身份证号");
  s.address = row.text("住址");
  s.phone = row.text("电话");
  s.vehicle_type = row.text("车型");
  s.plate = row.text("车号");
  s.bank_card = row.text("银行卡号");
  return s;
}

}  // namespace

std::optional<std::vector<Seller>> find_sellers_by_name(db::Connection& db, std::string_view name) {
  std::vector<Seller> sellers;
  // The index on 姓名 gives its rows in id order, so the order costs no sort.
  const bool ok = db::for_each_row(db, std::string(kColumns) + "where 姓名=? order by id", {name},
                                   [&](const db::Recordset& row) { sellers.push_back(read_seller(row)); });
  if (!ok) return std::nullopt;
  return sellers;
}

std::optional<Seller> find_seller_by_id(db::Connection& db, long long id) {
  db::Recordset row(db, std::string(kColumns) + "where id=?", {id});
  if (!row.ok() || row.eof()) return std::nullopt;
  return read_seller(row);
}

std::string seller_item_text(const Seller& seller, SellerItemDetail detail) {
  return seller.name + " " + (detail == SellerItemDetail::Plate ? seller.plate : seller.id_number);
}

std::vector<SellerItem> seller_items(const std::vector<Seller>& sellers, SellerItemDetail detail) {
  std::vector<SellerItem> items;
  items.reserve(sellers.size());
  for (const Seller& s : sellers) items.push_back({seller_item_text(s, detail), s.id});
  return items;
}

long long seller_id_after_card(db::Connection& db, long long current_seller_id, std::string_view card_number) {
  if (current_seller_id == 0) return 0;
  const std::optional<Seller> seller = find_seller_by_id(db, current_seller_id);
  if (!seller || !text::same_name(seller->id_number, card_number)) return 0;
  return current_seller_id;
}

}  // namespace tickets
