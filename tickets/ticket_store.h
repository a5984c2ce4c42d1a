// The purchase ticket tables: 收购数据表 (one row per ticket), 收购数据扩展表
// (a ticket's parameter values and computed items) and 售粮人 (the sellers).
//
// Every statement the ticket entry and the ticket modification run on them
// (and their one read of 付款明细) is here, on plain values;
// every value goes in as a statement parameter. Reads give nullopt (or an
// empty list) when their query fails; writes give false, and callers that
// run them inside a transaction roll it back.
#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Connection;
}

namespace tickets::store {

// ---- 收购数据表 ------------------------------------------------------------------

// The texts of a ticket: its number, its variety, its seller and vehicle.
struct TicketTexts {
  std::string number;        // 检质证号
  std::string variety;       // 品名
  std::string address;       // 住址
  std::string card;          // 卡号
  std::string phone;         // 电话
  std::string name;          // 姓名
  std::string id_number;     // 身份证号
  std::string vehicle_type;  // 车种
  std::string plate;         // 车牌号
};

// One ticket row. Columns the row leaves empty read as "" and 0; 粮食价款 reads
// 0 from a file of the older build, which lacks it.
struct TicketRow : TicketTexts {
  QDateTime date;            // 日期: the gross weighing
  double gross = 0;          // 毛重
  bool gross_done = false;   // 毛检完成
  std::string weigher;       // 检斤员
  bool manual = false;       // 手工标志
  double tare = 0;           // 皮重
  double impurity = 0;       // 掺杂扣量
  double net = 0;            // 净重
  double weight_deduction = 0;  // 扣量
  double price_deduction = 0;   // 扣价
  double money_deduction = 0;   // 扣款
  double net_after_deductions = 0;  // 扣后净重
  double settlement_price = 0;      // 结算单价
  double standard_price = 0;        // 标准单价
  double grain_value = 0;           // 粮食价款
  double amount = 0;                // 金额
  double balance = 0;               // 余额
  bool tare_done = false;           // 皮检完成
  bool modified = false;            // 修改标志
  std::string closed_date;          // 日结日期
};

// The number of tickets with this 检质证号 (the column CS of the count).
std::optional<long long> count_tickets(db::Connection& db, std::string_view number);

// The whole row of the ticket with this 检质证号; nullopt when there is none
// or the query failed.
std::optional<TicketRow> ticket_by_number(db::Connection& db, std::string_view number);

// The highest 检质证号 of all tickets compared as text (as the data file
// compares them, without case), whatever their date; "" when there is no
// ticket; nullopt when the query failed.
std::optional<std::string> highest_ticket_number(db::Connection& db);

// The first whole number from `start` on (start itself included) whose
// decimal text, without leading zeros, is the 检质证号 of no ticket; nullopt
// when a query failed (or every number from `start` on is taken). A few
// statements per power of two in the length of the run of taken numbers it
// passes, each on one range of the 检质证号 index.
std::optional<long long> first_free_ticket_number(db::Connection& db, long long start);

// 检质证号 of every ticket whose 日期 lies in `day` (from its midnight up to,
// not including, the next one), in no particular order.
std::optional<std::vector<std::string>> ticket_numbers_of_day(db::Connection& db, const QDate& day);

// What the gross save writes: the 14 columns of a new ticket. 毛检完成 is
// written TRUE.
struct GrossRow : TicketTexts {
  QDateTime date;            // 日期
  double gross = 0;          // 毛重
  std::string weigher;       // 检斤员
  bool manual = false;       // 手工标志
};
bool insert_gross_ticket(db::Connection& db, const GrossRow& row);

// The columns a ticket takes from its tare: the weights, the deduction
// totals, the prices and the amount, which 金额 and 余额 both take.
struct TareResults {
  double tare = 0;                  // 皮重
  double impurity = 0;              // 掺杂扣量
  double net = 0;                   // 净重
  double weight_deduction = 0;      // 扣量
  double price_deduction = 0;       // 扣价
  double money_deduction = 0;       // 扣款
  double net_after_deductions = 0;  // 扣后净重
  double settlement_price = 0;      // 结算单价
  double standard_price = 0;        // 标准单价
  double grain_value = 0;           // 粮食价款
  double amount = 0;                // 金额 and 余额
};

// What the tare save writes into the pending ticket; 皮检完成 is written TRUE.
struct TareRow : TareResults {
  std::string number;    // 检质证号: the ticket to complete
  std::string plate;     // 车牌号
  std::string card;      // 卡号
  bool manual = false;   // 手工标志
};

// Completes the ticket. `with_grain_value` is the build's schema fact
// (shell::SchemaFact): a file of the older build has no 粮食价款, and the
// statement then leaves it out; the file is never probed for it. Gives the
// number of rows changed (0 when no ticket has that number), -1 on failure.
long long complete_ticket(db::Connection& db, const TareRow& row, bool with_grain_value);

// What the modification save writes into a ticket: a new 检质证号 (the
// number of its texts), the seller and vehicle columns and 毛重 always; with
// the tare done also its results.
struct ModifiedRow : TicketTexts, TareResults {
  double gross = 0;  // 毛重
};

// Rewrites the ticket `old_number` and sets 修改标志 TRUE. Without
// `tare_done` only the number, the texts and 毛重 are written; 粮食价款 only
// with `with_grain_value` (the build's schema fact). Gives the number of rows
// changed, -1 on failure.
long long update_modified_ticket(db::Connection& db, std::string_view old_number, const ModifiedRow& row,
                                 bool tare_done, bool with_grain_value);

// Removes the ticket's row. Gives the number of rows changed, -1 on failure.
long long delete_ticket_row(db::Connection& db, std::string_view number);

// ---- 收购数据扩展表 --------------------------------------------------------------

struct ParameterValue {
  std::string name;  // 参数名
  double value = 0;  // 参数值
};

// 参数名 and 参数值 of the ticket's rows, of exactly this number (never the
// seed rows, which have none, nor the "*" rows an edit keeps), in the order
// they were inserted, which is slot order.
std::optional<std::vector<ParameterValue>> ticket_parameter_values(db::Connection& db,
                                                                   std::string_view number);

// A slot row of the gross save (输入 TRUE).
bool insert_slot_value(db::Connection& db, std::string_view number, std::string_view name, double value);

// The tare save's new value of a slot row, found by number and 参数名. Gives
// the number of rows changed, -1 on failure.
long long update_slot_value(db::Connection& db, std::string_view number, std::string_view name, double value);

// A computed deduction item of the tare save (输入 left false).
bool insert_computed_value(db::Connection& db, std::string_view number, std::string_view name, double value);

// One parameter row with its kind.
struct ExtensionRow {
  std::string name;      // 参数名
  double value = 0;      // 参数值
  bool entered = false;  // 输入: typed into a slot (else a computed item)
};

// Every row of exactly this number, in the order they were inserted.
std::optional<std::vector<ExtensionRow>> ticket_extension_rows(db::Connection& db, std::string_view number);

// Gives every row of `number` the number `to` (the modification keeps the
// old rows so). False when the statement failed.
bool renumber_extension_rows(db::Connection& db, std::string_view number, std::string_view to);

// Removes every row of exactly this number.
bool delete_extension_rows(db::Connection& db, std::string_view number);

// ---- 付款明细 (read only) ------------------------------------------------------------

// The number of payment lines of the ticket.
std::optional<long long> count_payment_lines(db::Connection& db, std::string_view number);

// ---- 售粮人 ---------------------------------------------------------------------

struct Seller {
  long long id = 0;          // id
  std::string name;          // 姓名
  std::string id_number;     // 身份证号
  std::string address;       // 住址
  std::string phone;         // 电话
  std::string vehicle_type;  // 车型
  std::string plate;         // 车号
  std::string card;          // 银行卡号
};

// The sellers whose 姓名 equals the name (without ASCII case, as the column
// compares), in the order they were recorded (by id); nullopt when the query
// failed.
std::optional<std::vector<Seller>> sellers_by_name(db::Connection& db, std::string_view name);
// The seller of that id; nullopt when there is none or the query failed.
std::optional<Seller> seller_by_id(db::Connection& db, long long id);

// A new seller with the seven text columns (id is ignored).
bool insert_seller(db::Connection& db, const Seller& seller);

// The seven text columns of the seller `id`; a column given as nullopt keeps
// its stored value. False when no such seller is there any more. Nothing to
// write (all nullopt) succeeds without a statement.
struct SellerUpdate {
  std::optional<std::string> name, id_number, address, phone, vehicle_type, plate, card;
};
bool update_seller(db::Connection& db, long long id, const SellerUpdate& update);

}  // namespace tickets::store
