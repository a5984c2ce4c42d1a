// The child of the all-or-nothing test: saves tickets as the purchase window
// does, gross then tare, and dies by SIGKILL at a chosen statement or when
// its parent kills it.
//
//   ticket_save_child <data file> <password> <first ticket> <kill at>
//
// <kill at> > 0: the process kills itself just before that statement
// (counted from 1, "BEGIN" and "COMMIT" included) of one ticket's saves;
// 0: one ticket, then it prints the number of statements and exits;
// -1: "ready" once the file is open, then ticket after ticket until it is
// killed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QDateTime>

#include "platform/db/connection.h"
#include "tickets/ticket_saving.h"
#include "tickets/ticket_store.h"

namespace {

bool save_one(db::Connection& db, const std::string& number) {
  tickets::GrossTicket gross;
  gross.row.number = number;
  gross.row.date = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
  gross.row.variety = "玉米";
  gross.row.name = "王五";
  gross.row.plate = "黑A1";
  gross.row.weigher = "张三";
  gross.gross_text = "15000";
  gross.slot_rows = {{1, "等级", "2"}, {2, "水分", "15"}, {3, "杂质", "2"}};
  if (tickets::save_gross_ticket(db, gross).step != tickets::GrossSaveResult::Step::saved) return false;
  tickets::SellerBoxes seller;
  seller.values.name = "王五";
  if (!tickets::record_seller(db, 0, seller)) return false;

  tickets::TareTicket tare;
  tare.row.number = number;
  tare.row.weight_deduction = 99.7;
  tare.row.price_deduction = 0.03;
  tare.row.money_deduction = 7;
  tare.row.net_after_deductions = 9870.3;
  tare.row.settlement_price = 2.27;
  tare.row.standard_price = 2.3;
  tare.row.grain_value = 22405.58;
  tare.tare_text = "5000";
  tare.impurity_text = "30";
  tare.net_text = "9970";
  tare.amount_text = "22398.58";
  tare.slot_rows = gross.slot_rows;
  tare.price_items = {{"杂质扣价", "0.02"}, {"色泽扣价", "0.01"}};
  tare.weight_items = {{"水分扣量", "99.7"}, {"杂质扣量", "0"}};
  tare.money_items = {{"卸车费", "5"}, {"整理费", "2"}};
  return tickets::save_tare_ticket(db, tare, true) == tickets::TareSaveStep::saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  db::Connection db;
  if (!db.open(argv[1], argv[2])) return 3;
  const long first = std::strtol(argv[3], nullptr, 10);
  const long kill_at = std::strtol(argv[4], nullptr, 10);
  long statements = 0;
  db.set_statement_hook([&](std::string_view) {
    if (++statements == kill_at) std::raise(SIGKILL);
    return true;
  });
  if (kill_at >= 0) {
    if (!save_one(db, "C" + std::to_string(first))) return 4;
    if (kill_at == 0) std::printf("%ld\n", statements);
    return 0;
  }
  // The parent's clock starts when the file is open.
  std::printf("ready\n");
  std::fflush(stdout);
  for (long i = first;; ++i) {
    if (!save_one(db, "C" + std::to_string(i))) return 4;
  }
}
