// The payment bookkeeping's statements: every statement on 付款单, 付款明细
// and 账户 and on the tickets' 余额, the view 付款, the voucher number and
// the queries the payment reports are given. The payment windows share
// this module; no other code writes these tables.
//
// Amounts are whole cents (money.h). Typed values go in as parameters, also
// in the reports' queries, which take names only from the fixed lists below.
#pragma once

#include <QDate>
#include <QDateTime>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/query.h"

namespace db {
class Connection;
}

namespace payments {

// The SQL operator of a relation as the windows' drop lists name it: "等于"
// "=", "大于" ">", "小于" "<", "不等于" "<>"; "" for any other text (a
// statement built with it fails).
std::string relation_operator(std::string_view relation);

inline constexpr const char* kRelations[] = {"等于", "大于", "小于", "不等于"};

// ---- voucher numbers ---------------------------------------------------------------

struct VoucherNumber {
  enum class Status { Ok, QueryFailed, DayFull };
  Status status = Status::Ok;
  std::string number;  // empty unless Ok
};

// The number of a new voucher of `day`: the day as eight digits and a
// three-digit daily sequence following the day's highest stored number (its
// first eight bytes kept as the prefix). A day that has its 999th voucher
// gives DayFull: numbers never get a fourth digit, so they never repeat.
VoucherNumber next_voucher_number(db::Connection& db, const QDate& day);

// ---- the view 付款 ---------------------------------------------------------------------

// One row per voucher line with its voucher's header; a line whose voucher
// row is missing has empty header columns.
inline constexpr const char* kPaymentViewDefinition =
    "CREATE VIEW 付款 AS SELECT 付款明细.ID, 付款单.单号, 付款单.日期, 付款单.付款人, 付款单.付款账号, "
    "付款单.身份证号, 付款单.收款人, 付款单.收款账号, 付款单.备注, 付款明细.检质证号, 付款明细.姓名, "
    "付款明细.车号, 付款明细.品种, 付款明细.应付金额, 付款明细.实付金额 FROM 付款单 RIGHT JOIN 付款明细 ON "
    "付款单.单号 = 付款明细.付款单号;";

// Runs the definition; once the view exists it fails and changes nothing,
// which callers ignore.
bool create_payment_view(db::Connection& db);

// ---- accounts ----------------------------------------------------------------------

struct Account {
  long long id = 0;
  std::string number;   // 账号
  std::string manager;  // 管理人
  bool password_protected = false;
  std::string stored_password;  // "" : none
};

// Every account in stored order, read by position; nullopt when the query
// fails.
std::optional<std::vector<Account>> load_accounts(db::Connection& db);
// The first account in stored order; nullopt when there is none (or the
// query fails).
std::optional<Account> first_account(db::Connection& db);
// The non-empty stored passwords of the accounts with this number: a
// payment from it must give one of them. nullopt when the query fails.
std::optional<std::vector<std::string>> account_passwords(db::Connection& db, const std::string& number);
// How many accounts have this number (other than `except_id`); nullopt when
// the count fails.
std::optional<long long> count_accounts(db::Connection& db, const std::string& number,
                                        std::optional<long long> except_id = std::nullopt);
bool insert_account(db::Connection& db, const std::string& number, const std::string& manager,
                    bool password_protected, const std::string& stored_password);
// False also when no row has that id any more.
bool update_account(db::Connection& db, long long id, const std::string& number, const std::string& manager,
                    bool password_protected, const std::string& stored_password);
bool delete_account(db::Connection& db, long long id);

// ---- tickets to pay --------------------------------------------------------------------

inline constexpr const char* kTicketChoiceFields[] = {"姓名", "身份证号", "车牌号", "卡号", "检质证号", "余额"};

struct PayableTicket {
  std::string ticket_no;  // 检质证号
  std::string variety;    // 品名
  std::string name;       // 姓名
  std::string id_card;    // 身份证号
  std::string plate;      // 车牌号
  std::string card_no;    // 卡号
  long long balance = 0;  // 余额, cents
};

// The tickets of 收购数据表 in stored order that satisfy the search: no
// value gives every ticket with a balance; a value on a text field, the
// tickets with a balance whose field compares so; a value on 余额, the
// tickets whose balance compares so with the value as a number (0 for a
// text that is not one), fully paid ones included. nullopt when the query
// fails (also for a field or relation outside the lists).
std::optional<std::vector<PayableTicket>> find_tickets_to_pay(db::Connection& db, const std::string& field,
                                                              const std::string& relation, const std::string& value);

// ---- the voucher save --------------------------------------------------------------------

struct VoucherLine {
  std::string ticket_no, variety, name, id_card, plate, card_no;
  long long payable = 0;           // the ticket's balance when it was chosen
  std::optional<long long> paid;   // empty: the line was added after the
  std::optional<long long> balance;  // last change of the paid amount
};

struct Voucher {
  std::string number;
  QDate day;
  long long payable = 0;
  long long paid = 0;
  std::string payer, payer_account, payee, payee_id_card, payee_account, remark;
  std::vector<VoucherLine> lines;
};

enum class SaveOutcome {
  Saved,
  NumberInUse,          // a voucher with that number is stored already
  VoucherInsertFailed,  // 保存付款单失败 (also a begin or commit that failed)
  LineInsertFailed,     // 插入付款明细失败
  TicketUpdateFailed,   // 更新收购数据表失败
  BalanceChanged,       // a ticket's balance is no longer the line's 应付金额
};

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Saved;
  std::string ticket_no;  // the ticket of a failed line step
};

// Stores the voucher in one transaction: its row, then per line in order
// its 付款明细 row and the ticket's new balance, set only while the ticket's
// balance still equals the line's 应付金额 (so a ticket is never paid beyond
// its balance, also from another window or station). Any failure rolls
// everything back.
SaveResult store_voucher(db::Connection& db, const Voucher& voucher);

// ---- payment records -----------------------------------------------------------------------

inline constexpr int kRecordsPerPage = 14;
inline constexpr const char* kRecordFilterFields[] = {"收款人", "收款账号", "付款人", "付款账号",
                                                      "品种",   "姓名",     "车号",   "单号"};

// A filter on the view's columns: field and relation from the lists, the
// value as typed. An empty field is no filter.
struct RecordFilter {
  std::string field;
  std::string relation;
  std::string value;
  bool empty() const { return field.empty(); }
};

// How the listing reads the view's rows: Auto as one record a line when the
// data file keeps voucher numbers unique (each line then has one row in the
// view); else, and always with View, as the view has them, a line once for
// each voucher row of its number.
enum class RecordsPlan { Auto, View };

struct RecordTotals {
  long long count = 0;
  long long paid = 0;  // cents
};

// Number of records and their total paid; nullopt when a query fails or
// the filter's field or relation is not in the lists.
std::optional<RecordTotals> count_payment_records(db::Connection& db, const RecordFilter& filter,
                                                  RecordsPlan plan = RecordsPlan::Auto);

// Pages of kRecordsPerPage records: 0 for no record.
long long payment_page_count(long long records);

struct PaymentRecord {
  long long id = 0;  // 付款明细.ID
  std::string voucher_no;
  QDateTime date;  // invalid when the voucher row is missing
  std::string payer, payer_account, payee_id_card, payee, payee_account, remark;
  std::string ticket_no, name, plate, variety;
  long long payable = 0, paid = 0;  // cents
};

// The records of page `page` (from 1): from the id of the page's first
// record to that of its last in ascending id order (a page past the last
// one: the last record); nullopt when a query fails. A line that joins two
// voucher rows is two records of one id, both listed wherever that id is,
// in the order of the voucher rows.
std::optional<std::vector<PaymentRecord>> payment_page_records(db::Connection& db, const RecordFilter& filter,
                                                               long long page, RecordsPlan plan = RecordsPlan::Auto);

// The listing of the records page: as count_payment_records and
// payment_page_records, but each filter's records are counted and totalled
// once, with the ids of the filtered records, for as long as the data file
// holds what it held then (a save or a deletion on this connection, a
// commit of another or a change of the schema makes it count again). A page
// is then read by the ids of its first and last record: a filter's from the
// ids kept, all records' next to the page read before it or from the nearer
// end of the lines' ids (only a jump passes the records from there).
class PaymentRecords {
 public:
  explicit PaymentRecords(RecordsPlan plan = RecordsPlan::Auto) : plan_(plan) {}

  std::optional<RecordTotals> totals(db::Connection& db, const RecordFilter& filter);
  std::optional<std::vector<PaymentRecord>> page(db::Connection& db, const RecordFilter& filter, long long page);

 private:
  struct Listing;
  // The filter's listing, counted now when none is kept or the file changed
  // since; nullptr when a query fails.
  Listing* listing(db::Connection& db, const RecordFilter& filter);

  RecordsPlan plan_;
  std::vector<std::shared_ptr<Listing>> kept_;  // the last used first
};

// Whether the file keeps voucher numbers unique (a unique index on
// 付款单.单号 compared without case).
bool voucher_numbers_unique(db::Connection& db);

// 付款单号 of the line with this ID; nullopt when there is none.
std::optional<std::string> voucher_number_of_line(db::Connection& db, long long id);

// The filter as the records print shows it: field, operator and the value
// as a quoted literal ("收款人='王五'"); "" for no filter.
std::string filter_text(const RecordFilter& filter);
// The records print's query on the view: the filter with its value bound,
// in id order.
db::Query records_print_query(const RecordFilter& filter);

// The voucher print's queries, the number bound.
db::Query voucher_lines_query(const std::string& number);
db::Query voucher_header_query(const std::string& number);

// ---- the query page's report (tickets with paid and due) ------------------------------

inline constexpr const char* kTicketPaymentsBase =
    "SELECT 检质证号, 日期, 品名,姓名, 车牌号,卡号,金额, 金额-余额 AS 已付, 余额 FROM 收购数据表 ";
inline constexpr const char* kTicketPaymentFields[] = {"姓名", "检质证号", "品名", "车牌号", "余额"};

// The report's query for a filter, and the text of its parameter1: on a
// text field the value is bound as typed ("姓名 = ?", 姓名="王五"); on 余额
// as a number (0 for a text that is not one), parameter1 with the value as
// typed. A field outside the list gives the base statement.
struct TicketPaymentsQuery {
  std::string sql;
  db::Params params;
  std::string parameter1;
};
TicketPaymentsQuery ticket_payments_query(const std::string& field, const std::string& relation,
                                          const std::string& value);

// ---- the voucher deletion ---------------------------------------------------------------

struct VoucherHeader {
  bool found = false;  // false: no voucher row has the number
  std::string number;
  QDateTime date;
  std::string payer, payer_account, payee, payee_account, payee_id_card, remark;
  long long payable = 0, paid = 0;  // cents
};

// The statements the deletion window names when they fail.
inline constexpr const char* kVoucherHeaderQuery = "select * from 付款单 where 单号=? order by ID";
inline constexpr const char* kVoucherLinesQuery = "select * from 付款明细 where 付款单号=? order by ID";

std::optional<VoucherHeader> load_voucher_header(db::Connection& db, const std::string& number);

struct StoredLine {
  long long id = 0;
  std::string ticket_no, variety, name, id_card, plate, card_no;
  long long payable = 0, paid = 0, balance = 0;  // cents
};
std::optional<std::vector<StoredLine>> load_voucher_lines(db::Connection& db, const std::string& number);

enum class DeleteFailure {
  None,
  ReadLine,       // 查询付款明细失败
  DeleteLine,     // 删除付款明细失败
  UpdateVoucher,  // 更新付款单失败
  UpdateTickets,  // 更新收购数据表失败
  CountLines,     // 查询付款明细失败
  LinesRemain,    // 付款单下有明细数据，不能删除
  DeleteVoucher,  // 删除付款单失败
  Transaction,    // the begin or the commit failed
};

// Deletes the lines with these IDs in one transaction, each lowering its
// voucher's 应付 and 实付 by the line's amounts and raising the balance of
// its ticket (same 检质证号 and 姓名, NULL and "" alike) by the line's
// 实付金额. A line already gone counts as deleted and restores nothing. The
// first failing step rolls everything back.
DeleteFailure delete_payment_lines(db::Connection& db, const std::vector<long long>& ids);

// The same for every given line, then the voucher row, once no line refers
// to it any more; all in one transaction.
DeleteFailure delete_voucher(db::Connection& db, const std::string& number, const std::vector<long long>& ids);

}  // namespace payments
