/*
 * Holds the SQL of the payment windows: it numbers, stores, lists and deletes vouchers, keeps the
 * accounts and finds the tickets that still have a balance. Amounts are doubles in yuan in the
 * tables and become whole cents as a row is read, so the arithmetic between rows is exact. Storing
 * and deleting run inside one transaction and move a ticket's balance together with the voucher
 * lines that pay it. The paged listing goes through PaymentRecords, which counts a filter once and
 * reuses that count until the data changes. An optional result is empty when the query failed,
 * which differs from an empty list.
 */
#include "payments/payment_tables.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

#include "payments/money.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "platform/text/text.h"

namespace payments {

namespace {

// Column names cannot be bound as parameters, so they are spliced into the SQL text. This exact
// comparison with a fixed list is what keeps any other text out of the statements.
template <std::size_t N>
bool in_list(const char* const (&list)[N], std::string_view text) {
  return std::any_of(std::begin(list), std::end(list), [&](const char* item) { return text == item; });
}

std::string two_digits(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

std::string quoted(std::string_view text) { return db::schema::quote_text(text); }

}  // namespace

// The result is spliced into SQL as well. An unknown relation gives the empty text, which most
// callers test for and treat as a refused filter.
std::string relation_operator(std::string_view relation) {
  if (relation == "等于") return "=";
  if (relation == "大于") return ">";
  if (relation == "小于") return "<";
  if (relation == "不等于") return "<>";
  return {};
}

// ---- voucher numbers ---------------------------------------------------------------

VoucherNumber next_voucher_number(db::Connection& db, const QDate& day) {
  // The number is the day as eight digits and a sequence of three. If the highest of the day is
  // "20240305007", the prefix is "20240305", the last three characters give 7, and the result is
  // "20240305008". Nothing is reserved here: two windows can get the same number, and
  // store_voucher checks it again inside its transaction.
  const std::string year = std::to_string(day.year());
  const std::string month = two_digits(day.month());
  const std::string dd = two_digits(day.day());
  // The texts come from the clock, not from the user.
  db::Recordset rows(db, "select max(单号) from 付款单 where DateDiff('d',日期,#" + year + "/" + month + "/" + dd +
                             "#)=0");
  if (!rows.ok()) return {VoucherNumber::Status::QueryFailed, {}};
  const std::string highest = rows.eof() ? std::string() : rows.field(1).as_text();
  rows.close();

  // The prefix follows the highest stored number rather than the day, so once a voucher exists its
  // first eight characters are carried on.
  const std::string prefix = highest.empty() ? year + month + dd : highest.substr(0, 8);
  const std::string last = highest.size() > 3 ? highest.substr(highest.size() - 3) : highest;
  const long long sequence = text::text_to_integer(last) + 1;
  // After "20240305999" the sequence would be 1000, which no longer fits three digits, so the day
  // is reported as full.
  if (sequence > 999) return {VoucherNumber::Status::DayFull, {}};
  std::string digits = std::to_string(sequence);
  // The zeros keep text order and number order the same, which max(单号) depends on: "010" sorts
  // after "009", while "10" would sort before "9".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return {VoucherNumber::Status::Ok, prefix + digits};
}

// ---- the view 付款 ---------------------------------------------------------------------

bool create_payment_view(db::Connection& db) { return db.execute(kPaymentViewDefinition); }

// ---- accounts ----------------------------------------------------------------------

namespace {

// The callers select *, so the column order of the table 账户 itself decides which value lands in
// which member. A column added anywhere but at the end would shift them.
Account account_at(const db::Recordset& row) {
  // By position: id, 账号, 管理人, 密码保护, 密码.
  Account a;
  a.id = row.field(1).as_integer();
  a.number = row.field(2).as_text();
  a.manager = row.field(3).as_text();
  a.password_protected = row.field(4).as_bool();
  a.stored_password = row.field(5).as_text();
  return a;
}

}  // namespace

std::optional<std::vector<Account>> load_accounts(db::Connection& db) {
  std::vector<Account> accounts;
  if (!db::for_each_row(db, "select * from 账户 order by id", {},
                        [&](const db::Recordset& row) { accounts.push_back(account_at(row)); }))
    return std::nullopt;
  return accounts;
}

// A failed query and an empty table give the same empty result here, unlike load_accounts, where
// an empty table gives an empty list.
std::optional<Account> first_account(db::Connection& db) {
  db::Recordset rows(db, "select top 1 * from 账户 order by id");
  if (!rows.ok() || rows.eof()) return std::nullopt;
  return account_at(rows);
}

// One entry for each row with this number, in id order. Rows whose stored password is empty are
// left out, so an empty list means no password is stored, not that the account is missing.
std::optional<std::vector<std::string>> account_passwords(db::Connection& db, const std::string& number) {
  std::vector<std::string> passwords;
  if (!db::for_each_row(db, "select 密码 from 账户 where 账号=? order by id", {number},
                        [&](const db::Recordset& row) {
                          std::string stored = row.field(1).as_text();
                          if (!stored.empty()) passwords.push_back(std::move(stored));
                        }))
    return std::nullopt;
  return passwords;
}

// With except_id the row being edited does not count itself, so a result above 0 means that
// another account has the number.
std::optional<long long> count_accounts(db::Connection& db, const std::string& number,
                                        std::optional<long long> except_id) {
  db::Recordset rows = except_id ? db::Recordset(db, "select count(id) from 账户 where 账号=? and id<>?",
                                                 {number, *except_id})
                                 : db::Recordset(db, "select count(id) from 账户 where 账号=?", {number});
  if (!rows.ok() || rows.eof()) return std::nullopt;
  return rows.field(1).as_integer();
}

bool insert_account(db::Connection& db, const std::string& number, const std::string& manager,
                    bool password_protected, const std::string& stored_password) {
  return db.execute("insert into 账户 (账号, 管理人, 密码保护, 密码) values (?, ?, ?, ?)",
                    {number, manager, password_protected, stored_password});
}

// An update whose id matches no row still succeeds as a statement. The row count turns that case
// into false, so an account deleted meanwhile is not reported as changed.
bool update_account(db::Connection& db, long long id, const std::string& number, const std::string& manager,
                    bool password_protected, const std::string& stored_password) {
  return db.execute("update 账户 set 账号=?, 管理人=?, 密码保护=?, 密码=? where id=?",
                    {number, manager, password_protected, stored_password, id}) &&
         db.changed_rows() == 1;
}

// "delete *", like "top 1" above, is not SQLite's own grammar, so such statements have to go
// through db::Connection and not straight to sqlite3.
bool delete_account(db::Connection& db, long long id) {
  return db.execute("delete * from 账户 where id=?", {id}) && db.changed_rows() == 1;
}

// ---- tickets to pay --------------------------------------------------------------------

std::optional<std::vector<PayableTicket>> find_tickets_to_pay(db::Connection& db, const std::string& field,
                                                              const std::string& relation,
                                                              const std::string& value) {
  std::string sql = "select rowid, 检质证号, 品名, 姓名, 身份证号, 车牌号, 卡号, 余额 from 收购数据表 where ";
  db::Params params;
  // Without a value, field and relation are ignored and every ticket with a balance is listed. The
  // test is <>0, so overpaid tickets with a negative balance are included.
  if (value.empty()) {
    sql += "余额<>0";
  } else {
    const std::string op = relation_operator(relation);
    // A field or relation outside the lists gives the same empty result as a failed query.
    if (!in_list(kTicketChoiceFields, field) || op.empty()) return std::nullopt;
    // A condition on the balance takes the place of the usual 余额<>0, so asking for a balance equal
    // to 0 does list the paid tickets. The value is bound as a number, so that the comparison is
    // numeric.
    if (field == "余额") {
      sql += "余额 " + op + " ?";
      params.emplace_back(text::text_to_number(value));
    } else {
      // Any other field narrows the tickets that still have a balance: field F with 等于 gives
      // "余额<>0 and F=?", with the value bound as text.
      sql += "余额<>0 and " + field + op + "?";
      params.emplace_back(value);
    }
  }
  // Put in stored order here rather than by the statement: ordered by rowid
  // SQLite would read every ticket instead of the few the balance index
  // finds.
  std::vector<std::pair<long long, PayableTicket>> found;
  if (!db::for_each_row(db, sql, params, [&](const db::Recordset& row) {
        PayableTicket t;
        t.ticket_no = row.field(2).as_text();
        t.variety = row.field(3).as_text();
        t.name = row.field(4).as_text();
        t.id_card = row.field(5).as_text();
        t.plate = row.field(6).as_text();
        t.card_no = row.field(7).as_text();
        t.balance = to_cents(row.field(8).as_number());
        found.emplace_back(row.field(1).as_integer(), std::move(t));
      }))
    return std::nullopt;
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PayableTicket> tickets;
  tickets.reserve(found.size());
  for (auto& [rowid, t] : found) tickets.push_back(std::move(t));
  return tickets;
}

// ---- the voucher save --------------------------------------------------------------------

SaveResult store_voucher(db::Connection& db, const Voucher& v) {
  // Lives outside the body so that the body can leave its reason here before it returns false. The
  // body never writes Saved; that is set after the commit has succeeded.
  SaveResult result;
  const db::TransactionResult transaction = db::run_in_transaction(db, [&] {
    // Inside the transaction, so no other window or station can take the
    // number between the check and the insert.
    {
      // The block ends the read before the first write of the transaction.
      db::Recordset used(db, "select count(*) from 付款单 where 单号=?", {v.number});
      if (!used.ok() || used.eof()) {
        result.outcome = SaveOutcome::VoucherInsertFailed;
        return false;
      }
      if (used.field(1).as_integer() > 0) {
        result.outcome = SaveOutcome::NumberInUse;
        return false;
      }
    }
    if (!db.execute("insert into 付款单 (单号, 日期, 应付, 实付, 付款人, 付款账号, 收款人, 身份证号, 收款账号, 备注) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {v.number, v.day, cents_to_yuan(v.payable), cents_to_yuan(v.paid), v.payer, v.payer_account,
                     v.payee, v.payee_id_card, v.payee_account, v.remark})) {
      result.outcome = SaveOutcome::VoucherInsertFailed;
      return false;
    }
    for (const VoucherLine& line : v.lines) {
      // Set before the line's statements, so that a failure in any of them names the ticket
      // concerned. It is cleared once every line is stored.
      result.ticket_no = line.ticket_no;
      // A line without its paid part (added after the last change of the
      // paid amount) cannot be stored.
      if (!line.paid || !line.balance ||
          !db.execute("insert into 付款明细 (付款单号, 检质证号, 姓名, 身份证号, 卡号, 品种, 车号, 应付金额, 实付金额, 余额) "
                      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {v.number, line.ticket_no, line.name, line.id_card, line.card_no, line.variety, line.plate,
                       cents_to_yuan(line.payable), cents_to_yuan(*line.paid), cents_to_yuan(*line.balance)})) {
        result.outcome = SaveOutcome::LineInsertFailed;
        return false;
      }
      // Only while the ticket still has the balance the line pays; the
      // balance is compared in cents.
      if (!db.execute("update 收购数据表 set 余额=? where 检质证号=? and abs(round(余额, 2) * 100 - ?) < 0.5",
                      {cents_to_yuan(*line.balance), line.ticket_no, line.payable})) {
        result.outcome = SaveOutcome::TicketUpdateFailed;
        return false;
      }
      // No row changed means that the ticket is missing or its balance has moved: a line owing
      // 2363550 cents matches a stored 23635.5, but not 23600, which is 3550 cents off. More than
      // one row means that several tickets share the number. A ticket listed twice in one voucher
      // fails here too, at its second line, unless the first left the balance as it was.
      if (db.changed_rows() != 1) {
        result.outcome = SaveOutcome::BalanceChanged;
        return false;
      }
    }
    result.ticket_no.clear();
    return true;
  });
  // A failed body keeps the reason it wrote. A transaction that could not begin or commit has no
  // reason from the body, so it is reported as a voucher that was not inserted, without a ticket.
  switch (transaction) {
    case db::TransactionResult::Committed:
      result.outcome = SaveOutcome::Saved;
      break;
    case db::TransactionResult::BodyFailed:
      break;
    case db::TransactionResult::BeginFailed:
    case db::TransactionResult::CommitFailed:
      result.outcome = SaveOutcome::VoucherInsertFailed;
      result.ticket_no.clear();
      break;
  }
  return result;
}

// ---- payment records -----------------------------------------------------------------------

namespace {

// The filter columns taken from 付款单; any other listed field is looked up in 付款明细. A voucher column
// added to kRecordFilterFields has to be added here as well, or the condition names it on the
// wrong table.
bool is_header_field(std::string_view field) {
  return field == "收款人" || field == "收款账号" || field == "付款人" || field == "付款账号" || field == "单号";
}

// The filter's condition on the lines (m) and their vouchers (d)
// ("d.收款人=?"); "" when the filter is not of the lists.
std::string condition(const RecordFilter& f) {
  const std::string op = relation_operator(f.relation);
  if (!in_list(kRecordFilterFields, f.field) || op.empty()) return {};
  return (is_header_field(f.field) ? "d." : "m.") + f.field + op + "?";
}

// A failed check of the index counts as "not unique", so in doubt the listing takes the plan that
// copes with repeated voucher numbers.
bool use_view(db::Connection& db, RecordsPlan plan) {
  return plan == RecordsPlan::View || !voucher_numbers_unique(db);
}

// The lines a filter keeps, for a count or the ids of a page: a filter on a
// header column needs the voucher (a line without one never satisfies it).
std::string lines_source(const RecordFilter& f) {
  // Used when voucher numbers are unique, so the join finds at most one voucher for a line and
  // cannot inflate the count or the total. A filter on a line column does without the join
  // altogether.
  if (!f.empty() && is_header_field(f.field)) return " from 付款明细 m join 付款单 d on d.单号 = m.付款单号";
  return " from 付款明细 m";
}

// The view's rows: each line with every voucher row of its number, or
// alone (the voucher columns empty) when there is none.
constexpr const char* kViewRows = " from 付款明细 m left join 付款单 d on d.单号 = m.付款单号";

// record_at reads these columns by their aliases, so a name changed here must change there too.
// Both tables have an ID and a 身份证号, which is why each column carries its table's prefix.
constexpr const char* kRecordColumns =
    "m.ID AS ID, d.单号 AS 单号, d.日期 AS 日期, d.付款人 AS 付款人, d.付款账号 AS 付款账号, "
    "d.身份证号 AS 身份证号, d.收款人 AS 收款人, d.收款账号 AS 收款账号, d.备注 AS 备注, m.检质证号 AS 检质证号, "
    "m.姓名 AS 姓名, m.车号 AS 车号, m.品种 AS 品种, m.应付金额 AS 应付金额, m.实付金额 AS 实付金额";

PaymentRecord record_at(const db::Recordset& row) {
  PaymentRecord r;
  r.id = row.field("ID").as_integer();
  r.voucher_no = row.text("单号");
  r.date = row.field("日期").as_datetime();
  r.payer = row.text("付款人");
  r.payer_account = row.text("付款账号");
  r.payee_id_card = row.text("身份证号");
  r.payee = row.text("收款人");
  r.payee_account = row.text("收款账号");
  r.remark = row.text("备注");
  r.ticket_no = row.text("检质证号");
  r.name = row.text("姓名");
  r.plate = row.text("车号");
  r.variety = row.text("品种");
  r.payable = to_cents(row.number("应付金额"));
  r.paid = to_cents(row.number("实付金额"));
  return r;
}

}  // namespace

bool voucher_numbers_unique(db::Connection& db) {
  // A unique index of the one column 单号, not partial, compared as the
  // column is (without case): then no line joins two vouchers.
  db::Recordset rows(db,
                     "select count(*) from pragma_index_list('付款单') l where l.\"unique\" = 1 and l.partial = 0 "
                     "and (select count(*) from pragma_index_xinfo(l.name) x where x.key = 1) = 1 "
                     "and (select count(*) from pragma_index_xinfo(l.name) x where x.key = 1 and x.name = '单号' "
                     "and x.coll = 'NOCASE') = 1");
  return rows.ok() && !rows.eof() && rows.field(1).as_integer() > 0;
}

namespace {

// What the data file held when a listing was counted: the rows this
// connection changed, the commits of other connections and the schema.
struct DataStamp {
  // The parts complete each other: total_changes() does not see what other connections write, and
  // data_version does not move for this connection's own commits. The schema counter notices an
  // index created or dropped, which can change the plan a listing must use.
  long long changes = 0, version = 0, schema = 0;
  bool operator==(const DataStamp& o) const {
    return changes == o.changes && version == o.version && schema == o.schema;
  }
};

std::optional<DataStamp> data_stamp(db::Connection& db) {
  db::Recordset r(db,
                  "select total_changes(), (select data_version from pragma_data_version), "
                  "(select schema_version from pragma_schema_version)");
  if (!r.ok() || r.eof()) return std::nullopt;
  return DataStamp{r.field(1).as_integer(), r.field(2).as_integer(), r.field(3).as_integer()};
}

// The ids of a group_concat, in ascending order (the order it gathered them
// in is not promised).
std::vector<long long> ascending_ids(const std::string& text) {
  // "12,7,30" becomes 7, 12, 30. Repeated ids are kept, since each stands for one record, and an
  // empty text gives no ids.
  std::vector<long long> ids;
  long long id = 0;
  bool in_number = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      id = id * 10 + (c - '0');
      in_number = true;
    } else {
      if (in_number) ids.push_back(id);
      id = 0;
      in_number = false;
    }
  }
  // No comma follows the last id, so it is still pending when the loop ends.
  if (in_number) ids.push_back(id);
  if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
  return ids;
}

bool same_filter(const RecordFilter& a, const RecordFilter& b) {
  return a.field == b.field && a.relation == b.relation && a.value == b.value;
}

// A count of 3 gives "?, ?, ?", one mark for each bound id.
std::string placeholders(std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += i == 0 ? "?" : ", ?";
  return s;
}

}  // namespace

// One counted filter together with what is needed to find its pages. It is valid only while its
// stamp equals the current one.
struct PaymentRecords::Listing {
  RecordFilter filter;
  DataStamp stamp;
  bool view = false;       // read through the view
  std::string condition;   // on the view's or the tables' columns; "" for all records
  RecordTotals totals;
  // Filtered or through the view: the id of every record in ascending order
  // (an id twice for a line that joins two voucher rows). All records of the
  // lines themselves are paged on the lines' ids instead.
  bool keyed = false;
  // As many entries as totals.count when keyed, so the record at position p is ids[p - 1].
  std::vector<long long> ids;
  // The last page read from the lines: its number, its first and last id.
  long long shown = 0, shown_first = 0, shown_last = 0;
};

// The pointer belongs to kept_, where a later call may drop the listing, so callers use it at once
// and do not store it. It is null when a query fails or the filter is refused.
PaymentRecords::Listing* PaymentRecords::listing(db::Connection& db, const RecordFilter& filter) {
  // Taken before the count on purpose. If another connection commits between the two, the kept
  // stamp is older than the data and the next call counts again; taken afterwards, it would mark
  // old counts as current.
  const std::optional<DataStamp> stamp = data_stamp(db);
  if (!stamp) return nullptr;
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    if (!same_filter(kept_[i]->filter, filter) || !(kept_[i]->stamp == *stamp)) continue;
    // Moves the listing found to the front and keeps the order of the rest, so the back is the one
    // unused for longest: with [all, payee] and payee asked for, the result is [payee, all].
    std::rotate(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(i),
                kept_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return kept_.front().get();
  }

  auto l = std::make_shared<Listing>();
  l->filter = filter;
  l->stamp = *stamp;
  l->view = use_view(db, plan_);
  db::Params params;
  if (!filter.empty()) {
    l->condition = condition(filter);
    // A refused filter must fail here. Going on with an empty condition would list all records as
    // though they matched.
    if (l->condition.empty()) return nullptr;
    params.emplace_back(filter.value);
  }
  l->keyed = l->view || !filter.empty();
  // Count, total and ids in one statement, so they agree.
  std::string sql = "select count(*), sum(m.实付金额)";
  if (l->keyed) sql += ", group_concat(m.ID)";
  sql += l->view ? std::string(kViewRows) : lines_source(filter);
  if (!l->condition.empty()) sql += " where " + l->condition;
  {
    db::Recordset rows(db, sql, params);
    if (!rows.ok() || rows.eof()) return nullptr;
    l->totals = {rows.field(1).as_integer(), to_cents(rows.field(2).as_number())};
    if (l->keyed) {
      l->ids = ascending_ids(rows.field(3).as_text());
      // page() indexes ids by positions taken from the count, so a list of another length could be
      // read past its end.
      if (static_cast<long long>(l->ids.size()) != l->totals.count) return nullptr;
    }
  }
  // Kept: this one and the one used before it (a filter and all records).
  kept_.erase(std::remove_if(kept_.begin(), kept_.end(),
                             [&](const std::shared_ptr<Listing>& k) { return same_filter(k->filter, filter); }),
              kept_.end());
  // An outdated listing of the same filter has just been removed, so a filter occurs once in
  // kept_. The new one goes in front, and cutting to two drops the one used longest ago.
  kept_.insert(kept_.begin(), l);
  if (kept_.size() > 2) kept_.resize(2);
  return l.get();
}

// Asked for before or after page() with the same filter, this shares one count with it as long as
// the data stays unchanged.
std::optional<RecordTotals> PaymentRecords::totals(db::Connection& db, const RecordFilter& filter) {
  const Listing* l = listing(db, filter);
  if (!l) return std::nullopt;
  return l->totals;
}

std::optional<std::vector<PaymentRecord>> PaymentRecords::page(db::Connection& db, const RecordFilter& filter,
                                                               long long page) {
  Listing* l = listing(db, filter);
  if (!l) return std::nullopt;
  // Page numbers below 1 show the first page.
  if (page < 1) page = 1;
  std::vector<PaymentRecord> records;
  const long long count = l->totals.count;
  if (count == 0) return records;
  // The page's positions Q to P among the records; past the last record the
  // page shows the last one.
  const long long first = (page - 1) * kRecordsPerPage + 1;
  // With 14 records a page and 30 in all, page 3 runs from position 29 to 30. Page 4 would begin
  // at 43, beyond the count, and is therefore "past".
  const long long last = std::min(page * kRecordsPerPage, count);
  const bool past = first > count;
  const auto read = [&](const db::Recordset& row) { records.push_back(record_at(row)); };

  if (l->keyed) {
    // Positions start at 1 and the vector at 0. The count is not 0 here, so back() exists and the
    // id list built below has at least one entry.
    const long long low = past ? l->ids.back() : l->ids[static_cast<std::size_t>(first - 1)];
    const long long high = past ? l->ids.back() : l->ids[static_cast<std::size_t>(last - 1)];
    // Every record whose id lies from the first one's to the last one's.
    db::Params params;
    // A repeated id is bound once, because the join brings back each of its records anyway. If the
    // two records of an id lie at positions 14 and 15, both pages show both, since a page is cut
    // by id and not by position.
    for (auto it = std::lower_bound(l->ids.begin(), l->ids.end(), low); it != l->ids.end() && *it <= high; ++it)
      if (params.empty() || *it != *(it - 1)) params.emplace_back(*it);
    std::string sql = std::string("select ") + kRecordColumns + kViewRows + " where m.ID in (" +
                      placeholders(params.size()) + ")";
    // The ids alone are not enough through the view: a line joined to two vouchers, of which one
    // matches the filter, would bring back both. The value is appended last because its mark
    // follows those of the ids.
    if (!l->condition.empty()) {
      sql += " and " + l->condition;
      params.emplace_back(l->filter.value);
    }
    // The records of one line come in the order of its voucher rows.
    sql += l->view ? " order by m.ID, d.ID" : " order by m.ID";
    if (!db::for_each_row(db, sql, params, read)) return std::nullopt;
    return records;
  }

  // All records of the lines: the page's first and last id from the lines'
  // key, next to the page shown last or from the nearer end.
  long long low = 0, high = 0;
  if (past) {
    db::Recordset highest(db, "select max(ID) from 付款明细");
    if (!highest.ok() || highest.eof()) return std::nullopt;
    // The remembered page is left as it is, so the next step is still measured from the last page
    // that was really located.
    low = high = highest.field(1).as_integer();
  } else if (page == l->shown) {
    // The listing's stamp still matches, so the ids found for this page last time are still its
    // ends.
    low = l->shown_first;
    high = l->shown_last;
  } else {
    std::string sql;
    db::Params params;
    const long long wanted = last - first + 1;
    // Stepping to a neighbouring page continues from a known id and needs no offset, so its cost
    // does not grow with the page number.
    if (l->shown > 0 && page == l->shown + 1) {
      sql = "select ID from 付款明细 where ID > ? order by ID limit ?";
      params = {l->shown_last, wanted};
    } else if (l->shown > 0 && page == l->shown - 1) {
      // Descending order makes the limit take the ids nearest below the shown page; ascending, it
      // would take the first ones of the table.
      sql = "select ID from 付款明细 where ID < ? order by ID desc limit ?";
      params = {l->shown_first, wanted};
    } else {
      // From the nearer end; the first and the last page from the key's
      // ends, any other by passing the records before it there.
      const bool from_start = first - 1 <= count - last;
      // Of 100,000 lines at 14 a page, page 7142 covers 99975 to 99988. There are 99974 lines
      // before it and 12 after it, so it is read from the end with limit 14 and offset 12. The
      // first and last pages have nothing to pass and go without an offset.
      const long long pass = from_start ? first - 1 : count - last;
      sql = from_start ? "select ID from 付款明细 order by ID limit ?" : "select ID from 付款明细 order by ID desc limit ?";
      params = {wanted};
      if (pass > 0) {
        sql += " offset ?";
        params.emplace_back(pass);
      }
    }
    bool any = false;
    if (!db::for_each_row(db, sql, params, [&](const db::Recordset& row) {
          // The ids come ascending or descending depending on the statement chosen, so the ends
          // are found by comparison and not by arrival.
          const long long id = row.field(1).as_integer();
          low = any ? std::min(low, id) : id;
          high = any ? std::max(high, id) : id;
          any = true;
        }))
      return std::nullopt;
    if (!any) return records;
    l->shown = page;
    l->shown_first = low;
    l->shown_last = high;
  }
  // The ids need not be consecutive: low and high are the ends of a run of neighbouring lines, so
  // nothing else lies between them. The left join keeps lines without a voucher, and as numbers
  // are unique in this branch, each line gives one record.
  if (!db::for_each_row(db, std::string("select ") + kRecordColumns + kViewRows + " where m.ID between ? and ? order by m.ID",
                        {low, high}, read))
    return std::nullopt;
  return records;
}

// The PaymentRecords object lasts for this call only, so nothing is kept and each call counts
// afresh.
std::optional<RecordTotals> count_payment_records(db::Connection& db, const RecordFilter& filter, RecordsPlan plan) {
  return PaymentRecords(plan).totals(db, filter);
}

// Rounds up: at 14 a page, 28 records give (28 + 13) / 14 = 2 pages and 30 give 3. No records give
// 0 pages, not one empty page.
long long payment_page_count(long long records) {
  return records <= 0 ? 0 : (records + kRecordsPerPage - 1) / kRecordsPerPage;
}

// Counts the whole listing before it reads the page. A window that turns pages keeps a
// PaymentRecords instead, so that the count is reused.
std::optional<std::vector<PaymentRecord>> payment_page_records(db::Connection& db, const RecordFilter& filter,
                                                               long long page, RecordsPlan plan) {
  return PaymentRecords(plan).page(db, filter, page);
}

// A failed query and a line that no longer exists both give the empty result.
std::optional<std::string> voucher_number_of_line(db::Connection& db, long long id) {
  db::Recordset rows(db, "select 付款单号 from 付款明细 where ID=?", {id});
  if (!rows.ok() || rows.eof()) return std::nullopt;
  return rows.field(1).as_text();
}

std::string filter_text(const RecordFilter& filter) {
  if (filter.empty()) return {};
  return filter.field + relation_operator(filter.relation) + quoted(filter.value);
}

db::Query records_print_query(const RecordFilter& filter) {
  // Reads the view 付款 by name, so create_payment_view must have been run on this data file before
  // the query is.
  db::Query q("select * from 付款");
  if (!filter.empty()) {
    // Names only from the lists; anything else prints nothing.
    const std::string op = relation_operator(filter.relation);
    if (!in_list(kRecordFilterFields, filter.field) || op.empty()) return db::Query("select * from 付款 where 1=0");
    q.sql += " where " + filter.field + op + "?";
    q.params.push_back(filter.value);
  }
  q.sql += " order by id";
  return q;
}

db::Query voucher_lines_query(const std::string& number) {
  return {"select * from 付款明细 where 付款单号=? order by ID", {number}};
}

db::Query voucher_header_query(const std::string& number) {
  return {"select * from 付款单 where 单号=? order by ID", {number}};
}

// ---- the query page's report -----------------------------------------------------------

TicketPaymentsQuery ticket_payments_query(const std::string& field, const std::string& relation,
                                          const std::string& value) {
  const std::string op = relation_operator(relation);
  // A field outside the list gives the base query without a condition, whereas records_print_query
  // answers the same case with no rows.
  if (!in_list(kTicketPaymentFields, field)) return {kTicketPaymentsBase, {}, {}};
  // The balance is bound as a number and shown as typed, while other values are bound as text and
  // shown in double quotes. The condition is appended directly, so the base text has to end in
  // white space.
  if (field == "余额")
    return {std::string(kTicketPaymentsBase) + "where 余额 " + op + " ?", {text::text_to_number(value)},
            field + op + value};
  return {std::string(kTicketPaymentsBase) + "where " + field + " " + op + " ?", {value},
          field + op + "\"" + value + "\""};
}

// ---- the voucher deletion ---------------------------------------------------------------

std::optional<VoucherHeader> load_voucher_header(db::Connection& db, const std::string& number) {
  db::Recordset rows(db, kVoucherHeaderQuery, {number});
  if (!rows.ok()) return std::nullopt;
  VoucherHeader h;
  h.number = number;
  // A voucher that does not exist is not an error: the header comes back with found false and the
  // number that was asked for. Only a failed query gives nullopt.
  if (rows.eof()) return h;
  h.found = true;
  h.number = rows.text("单号");
  h.date = rows.field("日期").as_datetime();
  h.payer = rows.text("付款人");
  h.payer_account = rows.text("付款账号");
  h.payee = rows.text("收款人");
  h.payee_account = rows.text("收款账号");
  h.payee_id_card = rows.text("身份证号");
  h.remark = rows.text("备注");
  h.payable = to_cents(rows.number("应付"));
  h.paid = to_cents(rows.number("实付"));
  return h;
}

std::optional<std::vector<StoredLine>> load_voucher_lines(db::Connection& db, const std::string& number) {
  std::vector<StoredLine> lines;
  if (!db::for_each_row(db, kVoucherLinesQuery, {number}, [&](const db::Recordset& row) {
        StoredLine l;
        l.id = row.integer("ID");
        l.ticket_no = row.text("检质证号");
        l.variety = row.text("品种");
        l.name = row.text("姓名");
        l.id_card = row.text("身份证号");
        l.plate = row.text("车号");
        l.card_no = row.text("卡号");
        l.payable = to_cents(row.number("应付金额"));
        l.paid = to_cents(row.number("实付金额"));
        l.balance = to_cents(row.number("余额"));
        lines.push_back(std::move(l));
      }))
    return std::nullopt;
  return lines;
}

namespace {

// One line deleted and its amounts given back, inside the caller's
// transaction.
DeleteFailure delete_one_line(db::Connection& db, long long id) {
  // Read before the delete, because afterwards the row that says how much to give back, and to
  // whom, is gone.
  std::string ticket_no, voucher_no, name;
  long long payable = 0, paid = 0;
  {
    db::Recordset line(db, "select 检质证号, 应付金额, 实付金额, 付款单号, 姓名 from 付款明细 where ID=?", {id});
    if (!line.ok()) return DeleteFailure::ReadLine;
    // Deleted meanwhile (another window or station): nothing to give back.
    if (line.eof()) return DeleteFailure::None;
    ticket_no = line.field(1).as_text();
    payable = to_cents(line.field(2).as_number());
    paid = to_cents(line.field(3).as_number());
    voucher_no = line.field(4).as_text();
    name = line.field(5).as_text();
  }
  // The line was there a moment ago in the same transaction, so a count other than 1 is treated as
  // a failure before any amount is changed.
  if (!db.execute("delete * from 付款明细 where ID=?", {id}) || db.changed_rows() != 1)
    return DeleteFailure::DeleteLine;

  // Serves both tables: for a voucher row the amounts are 应付 and 实付, for a ticket row the balance
  // and an unused 0.
  struct Amounts {
    long long key;
    long long first;
    long long second;
  };
  // The rows are gathered first and updated afterwards, so no table is written while a query is
  // still running over it.
  std::vector<Amounts> vouchers;
  if (!db::for_each_row(db, "select ID, 应付, 实付 from 付款单 where 单号=?", {voucher_no},
                        [&](const db::Recordset& row) {
                          vouchers.push_back({row.field(1).as_integer(), to_cents(row.field(2).as_number()),
                                              to_cents(row.field(3).as_number())});
                        }))
    return DeleteFailure::UpdateVoucher;
  // A voucher of 50000 payable and 45000 paid that loses a line of 20000 and 15000 keeps 30000 and
  // 30000. A line whose voucher row is missing changes nothing here and does not fail.
  for (const Amounts& v : vouchers) {
    if (!db.execute("update 付款单 set 应付=?, 实付=? where ID=?",
                    {cents_to_yuan(v.first - payable), cents_to_yuan(v.second - paid), v.key}))
      return DeleteFailure::UpdateVoucher;
  }

  std::vector<Amounts> tickets;
  // A name stored as NULL and one stored as "" are the same name.
  if (!db::for_each_row(db,
                        "select rowid, 余额 from 收购数据表 where 检质证号=? and (姓名=? or (姓名 is null and ?=''))",
                        {ticket_no, name, name}, [&](const db::Recordset& row) {
                          tickets.push_back({row.field(1).as_integer(), to_cents(row.field(2).as_number()), 0});
                        }))
    return DeleteFailure::UpdateTickets;
  // The paid part is added to the balance as it stands now, so payments can be undone in any
  // order. A ticket owing 100 that was paid 60 and then 40 goes from 0 to 60 when the first is
  // deleted, and to 100 when the second is.
  for (const Amounts& t : tickets) {
    if (!db.execute("update 收购数据表 set 余额=? where rowid=?", {cents_to_yuan(t.first + paid), t.key}))
      return DeleteFailure::UpdateTickets;
  }
  return DeleteFailure::None;
}

// The body's failure is carried out through the captured variable, since the transaction itself
// reports only that the body failed.
DeleteFailure in_transaction(db::Connection& db, const std::function<DeleteFailure()>& body) {
  DeleteFailure failure = DeleteFailure::None;
  const db::TransactionResult result = db::run_in_transaction(db, [&] {
    failure = body();
    return failure == DeleteFailure::None;
  });
  // The body may have ended with None and the commit still have failed, so the transaction's
  // result is looked at before the body's.
  if (result == db::TransactionResult::BeginFailed || result == db::TransactionResult::CommitFailed)
    return DeleteFailure::Transaction;
  return failure;
}

}  // namespace

// Stops at the first failure, and the lines share one transaction. An id given twice is harmless,
// as its second turn finds no line. The voucher row stays even when its last line goes, with its
// amounts reduced.
DeleteFailure delete_payment_lines(db::Connection& db, const std::vector<long long>& ids) {
  return in_transaction(db, [&] {
    for (long long id : ids)
      if (const DeleteFailure f = delete_one_line(db, id); f != DeleteFailure::None) return f;
    return DeleteFailure::None;
  });
}

DeleteFailure delete_voucher(db::Connection& db, const std::string& number, const std::vector<long long>& ids) {
  return in_transaction(db, [&] {
    for (long long id : ids)
      if (const DeleteFailure f = delete_one_line(db, id); f != DeleteFailure::None) return f;
    // Counted after the given lines are deleted: a line added since the caller read its ids is
    // still there, and the voucher is then kept rather than leaving that line without one.
    db::Recordset left(db, "select count(*) from 付款明细 where 付款单号=?", {number});
    if (!left.ok() || left.eof()) return DeleteFailure::CountLines;
    if (left.field(1).as_integer() != 0) return DeleteFailure::LinesRemain;
    // Ends the count's read before the voucher row is deleted.
    left.close();
    if (!db.execute("delete * from 付款单 where 单号=?", {number})) return DeleteFailure::DeleteVoucher;
    return DeleteFailure::None;
  });
}

}  // namespace payments
