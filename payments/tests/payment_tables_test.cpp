// The payment statements on a real data file: voucher numbers, the view and
// the records listing (both ways of reading it), the voucher store with its
// refusals and failures, the deletion arithmetic, the ticket search and the
// queries handed to the reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payments/money.h"
#include "payments/payment_tables.h"
#include "payments/tests/payment_fixture.h"
#include "platform/db/connection.h"
#include "platform/db/settings.h"

namespace {

using namespace payments;
using payments_test::PaymentsTest;
using payments_test::Rows;

// ---- voucher numbers ---------------------------------------------------------------

struct StoredNumber {
  const char* number;
  // The voucher's 日期, kept apart from the number so that a case can store a number whose leading
  // digits name another day.
  QDate day;
};

// A file state and the number that must come next: the stored vouchers are written first, then a
// number is asked for the given day.
struct NumberCase {
  const char* name;
  std::vector<StoredNumber> stored;
  QDate day;
  const char* expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

// The fixture is already a gtest test class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class VoucherNumberTest : public PaymentsTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(VoucherNumberTest, FollowsTheDaysHighestNumber) {
  const NumberCase& c = GetParam();
  // The amounts of 1 and the payee are filler; the cases differ only in number and day.
  for (const StoredNumber& s : c.stored) add_voucher(s.number, 1, 1, "王五", s.day);
  const VoucherNumber n = next_voucher_number(station.database, c.day);
  EXPECT_EQ(n.status, VoucherNumber::Status::Ok);
  EXPECT_EQ(n.number, c.expected);
}

// The next number is the highest one stored for the day plus one, with the three-digit tail kept:
// 009 is followed by 010. PrefixFromTheHighestNumber shows that the prefix is carried over and not
// rebuilt from the date, since 20240399041 stored on 5 March gives 20240399042. Only a day without
// vouchers takes its prefix from the date and starts at 001.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoucherNumberTest,
    ::testing::Values(
        NumberCase{"FirstOfTheDay", {}, QDate(2024, 3, 5), "20240305001"},
        NumberCase{"Second", {{"20240305001", QDate(2024, 3, 5)}}, QDate(2024, 3, 5), "20240305002"},
        NumberCase{"AfterNine",
                   {{"20240305002", QDate(2024, 3, 5)}, {"20240305009", QDate(2024, 3, 5)}},
                   QDate(2024, 3, 5), "20240305010"},
        NumberCase{"ANewDayStartsAgain", {{"20240305005", QDate(2024, 3, 5)}}, QDate(2024, 3, 6), "20240306001"},
        NumberCase{"OtherDaysDoNotCount",
                   {{"20240304007", QDate(2024, 3, 4)}, {"20240306003", QDate(2024, 3, 6)}},
                   QDate(2024, 3, 5), "20240305001"},
        NumberCase{"PrefixFromTheHighestNumber", {{"20240399041", QDate(2024, 3, 5)}}, QDate(2024, 3, 5),
                   "20240399042"},
        NumberCase{"LastOfTheDay", {{"20241231998", QDate(2024, 12, 31)}}, QDate(2024, 12, 31), "20241231999"}));

// The tail has three digits, so after 999 the status is DayFull and the number stays empty,
// instead of running over into a longer number.
TEST_F(PaymentsTest, TheThousandthVoucherOfADayGetsNoNumber) {
  add_voucher("20240305999", 1, 1, "王五", QDate(2024, 3, 5));
  const VoucherNumber n = next_voucher_number(station.database, QDate(2024, 3, 5));
  EXPECT_EQ(n.status, VoucherNumber::Status::DayFull);
  EXPECT_EQ(n.number, "");
  // The limit belongs to one day; the next day starts at 001 again.
  EXPECT_EQ(next_voucher_number(station.database, QDate(2024, 3, 6)).number, "20240306001");
}

TEST_F(PaymentsTest, AFailingNumberQueryGivesNoNumber) {
  // The hook sees each statement before it runs, and returning false makes that statement fail.
  // Here only the query for the highest number is refused.
  station.database.set_statement_hook([](std::string_view s) { return s.find("max(单号)") == std::string_view::npos; });
  const VoucherNumber n = next_voucher_number(station.database, QDate(2024, 3, 5));
  EXPECT_EQ(n.status, VoucherNumber::Status::QueryFailed);
  EXPECT_EQ(n.number, "");
}

// ---- the view and the records listing ------------------------------------------------

TEST_F(PaymentsTest, TheViewIsMadeOnceAndKeepsLinesWithoutVoucher) {
  add_voucher("20240305001", 150, 150, "王五");
  add_line("20240305001", "J1", 100, 100);
  add_line("20240305001", "J2", 50, 50);
  add_line("20240301009", "J3", 30, 30, "李四");  // its voucher row is gone
  EXPECT_TRUE(create_payment_view(station.database));
  EXPECT_FALSE(create_payment_view(station.database)) << "the view exists: the statement fails, nothing else";
  // The third line names a voucher number that no 付款单 row has. It is still listed, with the
  // voucher's columns empty, so 单号 reads as empty text although the line itself holds 20240301009.
  EXPECT_EQ(query("select ID, 单号, 收款人, 检质证号, 姓名, 实付金额 from 付款 order by ID"),
            (Rows{{"1", "20240305001", "王五", "J1", "王五", "100"},
                  {"2", "20240305001", "王五", "J2", "王五", "50"},
                  {"3", "", "", "J3", "李四", "30"}}));
}

// The tests below state counts, sums and page contents of this data as literals: 30 lines from the
// vouchers and two more make 32 records. A change in SetUp has to be carried into them.
class RecordsTest : public PaymentsTest {
 protected:
  // 30 records over 15 vouchers of two payees, with gaps in the line ids,
  // two lines without voucher and a payee whose name holds a quote.
  void SetUp() override {
    PaymentsTest::SetUp();
    for (int v = 1; v <= 15; ++v) {
      char number[16];
      std::snprintf(number, sizeof number, "20240305%03d", v);
      // Voucher 7 alone belongs to O'Brien, which gives that payee exactly two records.
      const std::string payee = v == 7 ? "O'Brien" : (v % 2 ? "王五" : "李四");
      add_voucher(number, 30.3, 30.3, payee);
      add_line(number, "J" + std::to_string(v) + "a", 10.1, 10.1, payee);
      add_line(number, "J" + std::to_string(v) + "b", 20.2, 20.2, payee);
      // The filler row uses up a line id that the delete below sets free, after vouchers 4, 8 and
      // 12. With ids counted from 1 this leaves 9, 18 and 27 missing.
      if (v % 4 == 0) execute("insert into 付款明细 (付款单号, 检质证号, 实付金额) values ('gone', 'x', 0)");
    }
    // Gaps: every line whose id is a multiple of 4 (the filler rows among
    // them) goes; two lines lose their voucher.
    execute("delete from 付款明细 where 检质证号='x'");
    // No 付款单 row is written for these two numbers. Being the last lines inserted, they have the
    // highest ids and end the listing.
    add_line("20240301001", "J90", 5, 5, "孤单");
    add_line("20240301002", "J91", 6, 6, "孤单");
    // A fatal failure in SetUp keeps the test body from running, so no test reads a view that was
    // not made.
    ASSERT_TRUE(create_payment_view(station.database));
  }

  std::vector<long long> ids_of(const std::vector<PaymentRecord>& records) {
    std::vector<long long> ids;
    for (const PaymentRecord& r : records) ids.push_back(r.id);
    return ids;
  }

  // The amounts are whole cents, so plain equality is exact here.
  static bool same(const PaymentRecord& a, const PaymentRecord& b) {
    return a.id == b.id && a.voucher_no == b.voucher_no && a.date == b.date && a.payer == b.payer &&
           a.payer_account == b.payer_account && a.payee_id_card == b.payee_id_card && a.payee == b.payee &&
           a.payee_account == b.payee_account && a.remark == b.remark && a.ticket_no == b.ticket_no &&
           a.name == b.name && a.plate == b.plate && a.variety == b.variety && a.payable == b.payable &&
           a.paid == b.paid;
  }
};

// 32 records at 14 a page make pages of 14, 14 and 4.
TEST_F(RecordsTest, PagesOfFourteenInIdOrderOverGaps) {
  ASSERT_TRUE(voucher_numbers_unique(station.database));
  const auto totals = count_payment_records(station.database, {});
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->count, 32);
  // Each of the 15 vouchers has lines of 10.1 and 20.2, together 3030 cents; the two lines without
  // voucher add 500 and 600.
  EXPECT_EQ(totals->paid, 15 * 3030 + 1100);
  EXPECT_EQ(payment_page_count(totals->count), 3);
  const Rows all = query("select ID from 付款明细 order by ID");
  std::vector<long long> every;
  for (const auto& row : all) every.push_back(std::stoll(row[0]));
  ASSERT_EQ(every.size(), 32u);
  // Only with gaps do ids and positions differ. With id 9 missing, a page read as ids 1 to 14
  // would hold 13 records.
  EXPECT_NE(every.back(), 32) << "the fixture has gaps";
  for (long long page = 1; page <= 3; ++page) {
    const auto records = payment_page_records(station.database, {}, page);
    ASSERT_TRUE(records);
    // Page 2 covers positions 14 to 27 and page 3 positions 28 to 31. The minimum keeps the end
    // iterator inside the 32 ids.
    const std::vector<long long> expected(every.begin() + (page - 1) * 14,
                                          every.begin() + std::min<long long>(page * 14, 32));
    EXPECT_EQ(ids_of(*records), expected) << "page " << page;
  }
  // The last page holds the two lines of voucher 15 and then the two without voucher, so its front
  // has a header and its back has none.
  const auto last = payment_page_records(station.database, {}, 3);
  ASSERT_EQ(last->size(), 4u);
  EXPECT_EQ(last->back().voucher_no, "") << "a line without voucher has no header";
  EXPECT_EQ(last->back().ticket_no, "J91");
  EXPECT_FALSE(last->back().date.isValid());
  EXPECT_EQ(last->front().payee, "王五");
  EXPECT_EQ(last->front().remark, "备注20240305015");
  // The voucher's day was stored as a date without time and reads back as midnight.
  EXPECT_EQ(last->front().date, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
}

TEST_F(RecordsTest, ReadingTheLinesDirectlyListsWhatTheViewLists) {
  // The filters cover columns of the voucher (收款人, 单号, 付款账号, 收款账号) and of the line (姓名, 车号, 品种).
  // 大豆 matches no line here, so an empty result is compared too. With 不等于 on a voucher column the
  // lines without voucher must stay out of both plans, because in SQL a comparison with NULL is
  // not true.
  const std::vector<RecordFilter> filters = {
      {}, {"收款人", "等于", "王五"}, {"收款人", "不等于", "王五"}, {"收款人", "等于", "O'Brien"},
      {"姓名", "等于", "孤单"}, {"单号", "大于", "20240305010"}, {"车号", "小于", "黑B"}, {"品种", "等于", "大豆"},
      {"付款账号", "等于", "6222000011112222"}, {"收款账号", "不等于", ""},
  };
  for (const RecordFilter& f : filters) {
    const auto direct = count_payment_records(station.database, f, RecordsPlan::Auto);
    const auto view = count_payment_records(station.database, f, RecordsPlan::View);
    // Stops before the optionals are dereferenced below.
    ASSERT_TRUE(direct && view) << f.field;
    EXPECT_EQ(direct->count, view->count) << f.field << f.relation << f.value;
    EXPECT_EQ(direct->paid, view->paid) << f.field << f.relation << f.value;
    // A page past the last lists the last record, as the view's statement does.
    for (long long page = 1; page <= payment_page_count(view->count) + 1; ++page) {
      const auto a = payment_page_records(station.database, f, page, RecordsPlan::Auto);
      const auto b = payment_page_records(station.database, f, page, RecordsPlan::View);
      ASSERT_TRUE(a && b);
      ASSERT_EQ(a->size(), b->size()) << f.field << " page " << page;
      for (std::size_t i = 0; i < a->size(); ++i) EXPECT_TRUE(same((*a)[i], (*b)[i])) << f.field << " row " << i;
    }
  }
  const auto quoted = count_payment_records(station.database, {"收款人", "等于", "O'Brien"});
  EXPECT_EQ(quoted->count, 2) << "a quote in the value is a value, not SQL";
}

TEST_F(RecordsTest, WithoutUniqueNumbersTheViewIsRead) {
  // The index keeps its name and only loses its uniqueness, so the check has to look at what the
  // index is and not just whether one with this name exists.
  execute("drop index 付款单_单号");
  execute("create index 付款单_单号 on 付款单 (单号)");
  EXPECT_FALSE(voucher_numbers_unique(station.database));
  // A second voucher row with a used number: its lines show twice.
  add_voucher("20240305001", 1, 1, "张三");
  const auto totals = count_payment_records(station.database, {});
  ASSERT_TRUE(totals);
  // Voucher 20240305001 has two lines, and each now joins two voucher rows: 32 + 2.
  EXPECT_EQ(totals->count, 34);
  EXPECT_EQ(count_payment_records(station.database, {}, RecordsPlan::View)->count, 34);
  const auto first = payment_page_records(station.database, {}, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->front().id, first->at(1).id) << "the line joins both voucher rows";
}

// A unique index under binary collation only rules out numbers that are equal byte for byte, so it
// is not taken as proof that a line meets at most one voucher row.
TEST_F(RecordsTest, AnIndexThatComparesWithCaseDoesNotCount) {
  execute("drop index 付款单_单号");
  execute("create unique index 付款单_单号 on 付款单 (单号 collate binary)");
  EXPECT_FALSE(voucher_numbers_unique(station.database));
}

// ---- the listing against the view's own statements ----------------------------------------

// A record as its fields read, for comparing listings.
using RecordKey = std::vector<std::string>;

// This overload and the one for a recordset row must give the same fields in the same order, since
// the keys are compared position by position. A field added to one has to be added to the other.
RecordKey key_of(const PaymentRecord& r) {
  return {std::to_string(r.id), r.voucher_no,  r.date.toString(Qt::ISODate).toStdString(), r.payer,
          r.payer_account,      r.payee_id_card, r.payee,    r.payee_account, r.remark, r.ticket_no, r.name,
          r.plate,              r.variety,       std::to_string(r.payable),     std::to_string(r.paid)};
}

// The amounts go through to_cents before they become text, so a stored double of 10.1 compares as
// 1010, as in the listed record.
RecordKey key_of(const db::Recordset& row) {
  return {row.text("ID"),   row.text("单号"), row.field("日期").as_datetime().toString(Qt::ISODate).toStdString(),
          row.text("付款人"), row.text("付款账号"), row.text("身份证号"), row.text("收款人"), row.text("收款账号"),
          row.text("备注"),  row.text("检质证号"), row.text("姓名"), row.text("车号"), row.text("品种"),
          std::to_string(to_cents(row.number("应付金额"))), std::to_string(to_cents(row.number("实付金额")))};
}

// The vouchers give 80 lines and two more have no voucher row, 82 records in all: five full pages
// and a sixth of 12.
class ListingTest : public PaymentsTest {
 protected:
  // 40 vouchers of one to three lines (about 80 records, six pages) of four
  // payees, with gaps in the line ids and lines whose voucher row is
  // missing among them.
  void SetUp() override {
    PaymentsTest::SetUp();
    const char* const payees[] = {"王五", "李四", "O'Brien", "张三"};
    for (int v = 1; v <= 40; ++v) {
      char number[16];
      std::snprintf(number, sizeof number, "20240305%03d", v);
      const std::string payee = payees[v % 4];
      add_voucher(number, 60, 60, payee, QDate(2024, 3, 1 + v % 5));
      // One to three lines by the remainder of v: voucher 3 gets one, voucher 4 two, voucher 5
      // three. Page ends therefore fall inside vouchers as well as between them.
      for (int k = 0; k < 1 + v % 3; ++k) {
        // Odd vouchers pay 1 less than is payable on each line, so swapped amounts would show. The
        // second line is in the name of 李四 whoever the payee is, which makes filters on 姓名 and on
        // 收款人 select different records.
        add_line(number, "J" + std::to_string(v) + static_cast<char>('a' + k), 10 + k, 10 + k - v % 2,
                 k == 1 ? "李四" : payee);
        // last_insert_rowid() is the row of the latest insert on this connection, so this must
        // directly follow add_line. It gives 品种 and 车号 a second value to filter by.
        if (k == 1) execute("update 付款明细 set 品种='大豆', 车号='黑B2' where ID=last_insert_rowid()");
      }
      if (v % 7 == 0) execute("insert into 付款明细 (付款单号, 检质证号) values ('gone', 'gap')");
      // These lines name no existing voucher and lie in the middle of the id order, unlike those
      // of RecordsTest, which come last.
      if (v == 11 || v == 26) add_line("20240301" + std::to_string(v), "K" + std::to_string(v), 5, 5, "孤单");
    }
    execute("delete from 付款明细 where 检质证号='gap'");
    ASSERT_TRUE(create_payment_view(station.database));
  }

  // Voucher numbers that repeat: 005 four times, once alike (its three
  // lines, records 9 to 11, show four times each: the second one as records
  // 13 to 16, across the end of page 1), 012 twice with another payee, and
  // 030 twice alike.
  void repeat_voucher_numbers() {
    // The unique index has to go first, or the inserts of used numbers below would be refused.
    execute("drop index 付款单_单号");
    execute("create index 付款单_单号 on 付款单 (单号)");
    add_voucher("20240305005", 1, 1, "张三", QDate(2024, 3, 2));
    add_voucher("20240305005", 2, 2, "王五", QDate(2024, 3, 1));
    // Equal in each listed field to the first row of 005, so their records cannot be told apart. A
    // listing that dropped duplicates would come out short.
    add_voucher("20240305005", 60, 60, "李四", QDate(2024, 3, 1));
    add_voucher("20240305012", 3, 3, "李四");
    add_voucher("20240305030", 60, 60, "李四", QDate(2024, 3, 1));
    // A fatal assertion leaves only this function, which is why the callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_FALSE(voucher_numbers_unique(station.database));
  }

  // The view's condition as the records print writes it, with the value a
  // parameter.
  static std::string view_condition(const RecordFilter& f) {
    // Field and operator become part of the statement text; the value does not, and the caller
    // binds it once for each time the condition is used.
    return f.empty() ? std::string() : f.field + relation_operator(f.relation) + "?";
  }

  // The listing as the view's statements give it: the count and total, and
  // the page from the Q-th to the P-th id of the records in id order.
  RecordTotals view_totals(const RecordFilter& f) {
    const std::string c = view_condition(f);
    db::Recordset r(station.database, "select count(*), sum(实付金额) from 付款" + (c.empty() ? "" : " where " + c),
                    c.empty() ? db::Params{} : db::Params{f.value});
    EXPECT_TRUE(r.ok() && !r.eof());
    // Recordset fields count from 1. The sum is turned into cents only after the database has
    // added the amounts.
    return {r.field(1).as_integer(), to_cents(r.field(2).as_number())};
  }
  std::vector<RecordKey> view_page(const RecordFilter& f, long long page) {
    const std::string c = view_condition(f);
    const std::string w = c.empty() ? "" : " where " + c;
    // The bounds are the ids of the page's first and last record: for page 2 the highest id among
    // the first 15 records and among the first 28. Past the end both subqueries see all records,
    // so page 7 of 82 gives the last id twice and lists the last record again. Because the range
    // is over ids, records that share an id at a page's edge are listed in full, and a page can
    // exceed 14.
    const std::string sql = "SELECT * FROM 付款 where " + (c.empty() ? "" : c + " and ") +
                            "id between(select max(id) from (select top " + std::to_string(page * 14 - 13) +
                            " id from 付款" + w + " order by id)) and (select max(id) from (select top " +
                            std::to_string(page * 14) + " id from 付款" + w + " order by id)) order by id";
    std::vector<RecordKey> rows;
    // The condition stands three times in the statement, in the outer query and in both
    // subqueries, so the value is bound three times.
    EXPECT_TRUE(db::for_each_row(station.database, sql, c.empty() ? db::Params{} : db::Params{f.value, f.value, f.value},
                                 [&](const db::Recordset& row) { rows.push_back(key_of(row)); }));
    return rows;
  }

  // The page lists what the view's statements list, in their order.
  void expect_page(const std::vector<PaymentRecord>& listed, const RecordFilter& f, long long page,
                   const std::string& how) {
    std::vector<RecordKey> got;
    for (const PaymentRecord& r : listed) got.push_back(key_of(r));
    // Whole vectors are compared, so order and repeated records count as well as content.
    EXPECT_EQ(got, view_page(f, page)) << how << ": page " << page << " of " << f.field << f.relation << f.value;
  }

  // Every page and the one past the last, read one by one, forwards,
  // backwards and by jumps, by each plan, against the view's statements.
  void expect_listings_as_the_view() {
    // 无人 matches nothing, which takes the walk through an empty listing.
    const std::vector<RecordFilter> filters = {
        {}, {"收款人", "等于", "王五"}, {"收款人", "不等于", "王五"}, {"收款人", "大于", "李四"},
        {"收款人", "等于", "O'Brien"}, {"收款人", "等于", "无人"}, {"姓名", "等于", "李四"}, {"姓名", "不等于", "孤单"},
        {"单号", "大于", "20240305010"}, {"单号", "小于", "20240305006"}, {"车号", "等于", "黑B2"},
        {"品种", "不等于", "玉米"}, {"付款人", "等于", "赵会计"}, {"收款账号", "不等于", ""},
        {"付款账号", "小于", "7"},
    };
    for (const RecordFilter& f : filters) {
      const RecordTotals expected = view_totals(f);
      const long long pages = payment_page_count(expected.count);
      // With six pages the walk is 1 to 7, then 6 down to 1, then the jumps 3, 1, 6, 4, 2, 2, 5,
      // 3, 3. It includes steps to a neighbour, long jumps, and the same page twice in a row.
      std::vector<long long> walk;
      for (long long p = 1; p <= pages + 1; ++p) walk.push_back(p);
      for (long long p = pages; p >= 1; --p) walk.push_back(p);
      for (long long p : {pages / 2, 1LL, pages, pages / 2 + 1, pages / 2 - 1, 2LL, pages - 1, pages / 2, 3LL})
        if (p >= 1) walk.push_back(p);
      for (RecordsPlan plan : {RecordsPlan::Auto, RecordsPlan::View}) {
        const std::string how = plan == RecordsPlan::Auto ? "auto" : "view";
        const auto one_shot = count_payment_records(station.database, f, plan);
        ASSERT_TRUE(one_shot) << how;
        EXPECT_EQ(one_shot->count, expected.count) << how << " " << f.field << f.relation << f.value;
        EXPECT_EQ(one_shot->paid, expected.paid) << how << " " << f.field << f.relation << f.value;
        // One listing object serves the whole walk, so whatever it keeps from the pages read
        // before must not change what the next page lists. The loop further down reads the same
        // pages through separate calls, for comparison.
        PaymentRecords listing(plan);
        const auto totals = listing.totals(station.database, f);
        ASSERT_TRUE(totals);
        EXPECT_EQ(totals->count, expected.count);
        EXPECT_EQ(totals->paid, expected.paid);
        for (long long p : walk) {
          const auto listed = listing.page(station.database, f, p);
          ASSERT_TRUE(listed) << how << " page " << p;
          expect_page(*listed, f, p, how + " kept");
        }
        for (long long p = 1; p <= pages + 1; ++p) {
          const auto listed = payment_page_records(station.database, f, p, plan);
          ASSERT_TRUE(listed);
          expect_page(*listed, f, p, how + " one page");
        }
      }
    }
  }
};

TEST_F(ListingTest, EveryPageOfEveryFilterListsWhatTheViewsStatementsList) {
  ASSERT_TRUE(voucher_numbers_unique(station.database));
  // More than 70 records means at least six pages, enough for the jumps to differ from plain
  // steps.
  EXPECT_GT(view_totals({}).count, 70);
  expect_listings_as_the_view();
}

TEST_F(ListingTest, RepeatedVoucherNumbersListEveryRecordOfAnIdTogether) {
  ASSERT_NO_FATAL_FAILURE(repeat_voucher_numbers());
  // Page 1 ends inside the four records of 005's second line: it lists all
  // four, and so does page 2.
  const auto first = payment_page_records(station.database, {}, 1);
  const auto second = payment_page_records(station.database, {}, 2);
  ASSERT_TRUE(first && second);
  // The page's 14 records end with two of the four that share an id; the other two come along, 14
  // + 2. Page 2 starts at record 15, which has the same id, so it opens with all four again.
  ASSERT_EQ(first->size(), 16u);
  std::vector<std::string> payees;
  // Indexes 12 to 15 are records 13 to 16, the second line of 005 once for each of its voucher
  // rows.
  for (std::size_t i = 12; i < 16; ++i) {
    EXPECT_EQ((*first)[i].id, (*second)[i - 12].id);
    EXPECT_EQ((*first)[i].voucher_no, "20240305005");
    payees.push_back((*first)[i].payee);
  }
  EXPECT_EQ(payees, (std::vector<std::string>{"李四", "张三", "王五", "李四"}))
      << "one line's records in the order of its voucher rows";
  expect_listings_as_the_view();
}

TEST_F(ListingTest, TheListingCountsOncePerFilterUntilTheFileChanges) {
  int counts = 0;
  station.database.set_statement_hook([&](std::string_view s) {
    // Only statements that begin with the count and total are counted. The hook returns true
    // throughout, so nothing is made to fail.
    if (s.find("select count(*), sum(") == 0) ++counts;
    return true;
  });
  PaymentRecords listing;
  const RecordFilter payee{"收款人", "等于", "王五"};
  const auto all = listing.totals(station.database, {});
  ASSERT_TRUE(all);
  // Moving between pages of a filter already counted must not count again.
  for (long long p : {1, 2, 6, 3, 2, 1}) ASSERT_TRUE(listing.page(station.database, {}, p));
  ASSERT_TRUE(listing.totals(station.database, payee));
  for (long long p : {1, 2, 1}) ASSERT_TRUE(listing.page(station.database, payee, p));
  // Going back to the first filter costs no count either, so the totals of a filter outlive the
  // use of another one.
  ASSERT_TRUE(listing.totals(station.database, {}));
  EXPECT_EQ(counts, 2) << "once for all records, once for the payee's";

  // A save counts again.
  add_ticket("P1", 70, "王五");
  // The amounts are in cents: 7000 is the balance of 70 that ticket P1 was given above. The store
  // compares the two and would refuse the voucher on a difference.
  Voucher v;
  v.number = "20240306001";
  v.day = QDate(2024, 3, 6);
  v.payable = v.paid = 7000;
  v.payee = "王五";
  VoucherLine line;
  line.ticket_no = "P1";
  line.payable = 7000;
  line.paid = 7000;
  line.balance = 0;
  v.lines = {line};
  ASSERT_EQ(store_voucher(station.database, v).outcome, SaveOutcome::Saved);
  const auto saved = listing.totals(station.database, {});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->count, all->count + 1);
  EXPECT_EQ(saved->paid, all->paid + 7000);
  EXPECT_EQ(counts, 3);
  // The new line has the highest id, so it is the last record of the last page.
  const long long last = payment_page_count(saved->count);
  const auto tail = listing.page(station.database, {}, last);
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->back().voucher_no, "20240306001");

  // So does a deletion.
  ASSERT_EQ(delete_payment_lines(station.database, {tail->back().id}), DeleteFailure::None);
  // The voucher row stays, but the listing goes by lines, so the count is back where it started.
  EXPECT_EQ(listing.totals(station.database, {})->count, all->count);
  EXPECT_EQ(counts, 4);

  // And a commit of another connection.
  db::Connection other;
  ASSERT_TRUE(other.open(station.data_file_path(), station.data_file_password));
  // Written past the listing's own connection, so the listing can learn of it only from the file.
  // The 1.5 adds 150 cents to the total.
  ASSERT_TRUE(other.execute("insert into 付款明细 (付款单号, 检质证号, 姓名, 实付金额) values ('20240305001', 'Q1', "
                            "'王五', 1.5)"));
  other.close();
  const auto theirs = listing.totals(station.database, {});
  ASSERT_TRUE(theirs);
  EXPECT_EQ(theirs->count, all->count + 1);
  EXPECT_EQ(theirs->paid, all->paid + 150);
  EXPECT_EQ(listing.page(station.database, {}, payment_page_count(theirs->count))->back().ticket_no, "Q1");
  EXPECT_EQ(counts, 5);

  // And a change of the schema: without unique voucher numbers the view is
  // read.
  ASSERT_NO_FATAL_FAILURE(repeat_voucher_numbers());
  // The helper's own statement begins with the text the hook looks for, so the counter is set back
  // to 0 after it and not before.
  const long long through_view = view_totals({}).count;
  counts = 0;
  EXPECT_EQ(listing.totals(station.database, {})->count, through_view);
  // Lines of a repeated number show once for each voucher row, so the view gives more records than
  // there are lines.
  EXPECT_GT(through_view, theirs->count);
  EXPECT_EQ(counts, 1);
}

TEST_F(ListingTest, PagesNextToTheLastOneShownAndAtTheEndsAreReadByTheirIds) {
  std::vector<std::string> statements;
  PaymentRecords listing;
  // Both filters are opened before the hook is set, so their counts are already done and each has
  // a page shown to continue from.
  ASSERT_TRUE(listing.page(station.database, {}, 3));
  ASSERT_TRUE(listing.page(station.database, {"收款人", "等于", "李四"}, 1));
  station.database.set_statement_hook([&](std::string_view s) {
    statements.emplace_back(s);
    return true;
  });
  // From page 3 the steps go to neighbours (4, 5, 4, 3), to the first page, to the last one (6)
  // and to its neighbour.
  for (long long p : {4, 5, 4, 3, 1, 6, 5})
    ASSERT_TRUE(listing.page(station.database, {}, p)) << p;
  // Page 1 of this filter was shown before all the pages above, yet page 2 still counts as next to
  // it: the place is kept for each filter.
  ASSERT_TRUE(listing.page(station.database, {"收款人", "等于", "李四"}, 2));
  // Without a recorded statement the loop below would pass without checking anything.
  ASSERT_FALSE(statements.empty());
  for (const std::string& s : statements) {
    std::string lower = s;
    // The keywords are matched in lower case whatever their spelling. The unsigned char matters,
    // as the statements hold UTF-8 bytes and tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(lower.find("offset"), std::string::npos) << s;
    EXPECT_EQ(lower.find("count("), std::string::npos) << s;
  }
}

TEST_F(PaymentsTest, NoRecordsCountZeroAndListNothing) {
  create_payment_view(station.database);
  for (RecordsPlan plan : {RecordsPlan::Auto, RecordsPlan::View}) {
    const auto totals = count_payment_records(station.database, {}, plan);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->count, 0);
    // A sum over no rows is NULL in SQL; the total must still read as 0.
    EXPECT_EQ(totals->paid, 0);
    const auto page = payment_page_records(station.database, {}, 1, plan);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->empty());
  }
  // The page count rounds up, so 14 records fill one page and the fifteenth opens a second.
  EXPECT_EQ(payment_page_count(0), 0);
  EXPECT_EQ(payment_page_count(14), 1);
  EXPECT_EQ(payment_page_count(15), 2);
}

// Field and relation end up in the SQL text, so only listed ones are accepted. 备注 is a column of
// the view and is refused all the same, because it is not among the fields to filter by.
TEST_F(PaymentsTest, AFilterOutsideTheListsListsNothing) {
  create_payment_view(station.database);
  EXPECT_FALSE(count_payment_records(station.database, {"备注", "等于", "x"}));
  EXPECT_FALSE(count_payment_records(station.database, {"收款人", "像", "x"}));
  EXPECT_FALSE(payment_page_records(station.database, {"1=1 or 收款人", "等于", "x"}, 1));
  // This function returns a query and cannot report a refusal, so it answers with one that selects
  // no rows.
  EXPECT_EQ(records_print_query({"1=1 or 收款人", "等于", "x"}), db::Query("select * from 付款 where 1=0"));
}

TEST_F(PaymentsTest, PrintQueriesBindTheTypedTextAndTheFilterShowsItQuoted) {
  // The filter text is for showing, so the quote is doubled as in an SQL literal. The queries
  // below bind the same value as it was typed.
  EXPECT_EQ(filter_text({"收款人", "等于", "O'Brien"}), "收款人='O''Brien'");
  EXPECT_EQ(filter_text({}), "");
  EXPECT_EQ(records_print_query({"单号", "大于", "2024"}), db::Query("select * from 付款 where 单号>? order by id", {"2024"}));
  EXPECT_EQ(records_print_query({"收款人", "等于", "O'Brien"}),
            db::Query("select * from 付款 where 收款人=? order by id", {"O'Brien"}));
  EXPECT_EQ(records_print_query({}), db::Query("select * from 付款 order by id"));
  EXPECT_EQ(voucher_lines_query("20240305'1"),
            db::Query("select * from 付款明细 where 付款单号=? order by ID", {"20240305'1"}));
  EXPECT_EQ(voucher_header_query("20240305001"),
            db::Query("select * from 付款单 where 单号=? order by ID", {"20240305001"}));
}

TEST_F(PaymentsTest, TicketPaymentsQueryByField) {
  const std::string base = kTicketPaymentsBase;
  // Each case gives the statement, the bound values and the condition shown on the report. 余额 is
  // compared as a number: abc is bound as 0.0, while the shown text keeps abc as typed and without
  // quotation marks.
  const struct {
    const char* field;
    const char* relation;
    const char* value;
    std::string sql;
    db::Params params;
    std::string parameter;
  } cases[] = {
      {"姓名", "等于", "王五", base + "where 姓名 = ?", {"王五"}, "姓名=\"王五\""},
      {"姓名", "不等于", "O'Brien", base + "where 姓名 <> ?", {"O'Brien"}, "姓名<>\"O'Brien\""},
      {"余额", "大于", "12.5", base + "where 余额 > ?", {12.5}, "余额>12.5"},
      {"余额", "小于", "abc", base + "where 余额 < ?", {0.0}, "余额<abc"},
      {"品名", "等于", "", base + "where 品名 = ?", {""}, "品名=\"\""},
  };
  for (const auto& c : cases) {
    const TicketPaymentsQuery q = ticket_payments_query(c.field, c.relation, c.value);
    EXPECT_EQ(q.sql, c.sql);
    EXPECT_EQ(q.params, c.params) << c.value;
    EXPECT_EQ(q.parameter1, c.parameter);
    // Each runs on the file.
    EXPECT_TRUE(db::Recordset(station.database, q.sql, q.params).ok()) << q.sql;
  }
  // With an unlisted field the condition is left out altogether, so the statement has no
  // placeholder and no parameters may be given.
  EXPECT_EQ(ticket_payments_query("1;drop", "等于", "x").sql, base);
  EXPECT_TRUE(ticket_payments_query("1;drop", "等于", "x").params.empty());
}

// ---- the ticket search ------------------------------------------------------------------

TEST_F(PaymentsTest, TicketsToPayBySearch) {
  add_ticket("J1", 100, "王五");
  add_ticket("J2", 0, "王五");
  add_ticket("J3", -20, "李四");
  add_ticket("J4", 50.5, "李四");
  execute("insert into 收购数据表 (检质证号, 姓名) values ('J5', '李四')");  // pending: no balance yet
  add_ticket("J0", 7, "王五");  // stored after the others
  // Shortens a result to number:balance texts in the order found, and makes a refused search
  // distinguishable from one that finds nothing.
  const auto numbers = [&](const std::string& field, const std::string& relation, const std::string& value) {
    std::vector<std::string> out;
    const auto found = find_tickets_to_pay(station.database, field, relation, value);
    if (!found) return std::vector<std::string>{"(failed)"};
    for (const PayableTicket& t : *found) out.push_back(t.ticket_no + ":" + cents_text(t.balance));
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(numbers("余额", "大于", "0"), (V{"J1:100", "J4:50.5", "J0:7"})) << "stored order";
  // With nothing typed the relation is not applied: J3 at -20 is listed as well, while J2 at 0 and
  // J5 without a balance stay out.
  EXPECT_EQ(numbers("余额", "大于", ""), (V{"J1:100", "J3:-20", "J4:50.5", "J0:7"}));
  EXPECT_EQ(numbers("余额", "等于", "0"), (V{"J2:0"})) << "on 余额 the fully paid are found";
  EXPECT_EQ(numbers("余额", "小于", "x"), (V{"J3:-20"})) << "a text that is not a number is 0";
  // On the other fields only tickets with an open balance are found. 李四 also has the pending J5,
  // and in the next search 王五's settled J2 is missing.
  EXPECT_EQ(numbers("姓名", "等于", "李四"), (V{"J3:-20", "J4:50.5"}));
  EXPECT_EQ(numbers("姓名", "不等于", "李四"), (V{"J1:100", "J0:7"}));
  // No match is an empty list; the unknown field and relation after it are failures.
  EXPECT_EQ(numbers("姓名", "等于", "O'Brien"), V{});
  EXPECT_EQ(numbers("备注", "等于", "x"), V{"(failed)"});
  EXPECT_EQ(numbers("姓名", "像", "x"), V{"(failed)"});
  const auto found = find_tickets_to_pay(station.database, "检质证号", "等于", "J4");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front().variety, "玉米");
  EXPECT_EQ(found->front().id_card, "230102198001011234");
  EXPECT_EQ(found->front().plate, "黑A12345");
  EXPECT_EQ(found->front().card_no, "6222021234567890");
}

// ---- the voucher store -----------------------------------------------------------------------

class StoreTest : public PaymentsTest {
 protected:
  // The balances equal the payable amounts of voucher() below, 10010, 5020 and 3000 cents. The
  // store refuses a line whose ticket holds another balance, so the two must be changed together.
  void SetUp() override {
    PaymentsTest::SetUp();
    add_ticket("J1", 100.1, "王五");
    add_ticket("J2", 50.2, "王五");
    add_ticket("J3", 30, "王五");
  }

  // One line paid in full, one in part and one not at all. The payables add up to 18030 and the
  // paid parts to 15000, and each line's balance is its payable less its paid part: 5020 - 4990 =
  // 30.
  Voucher voucher() {
    Voucher v;
    v.number = "20240305001";
    v.day = QDate(2024, 3, 5);
    v.payable = 18030;
    v.paid = 15000;
    v.payer = "赵会计";
    v.payer_account = "6222000011112222";
    v.payee = "王五";
    v.payee_id_card = "230102198001011234";
    v.payee_account = "6222021234567890";
    v.remark = "三月";
    v.lines = {line("J1", 10010, 10010, 0), line("J2", 5020, 4990, 30), line("J3", 3000, 0, 3000)};
    return v;
  }

  static VoucherLine line(const std::string& no, long long payable, long long paid, long long balance) {
    VoucherLine l;
    l.ticket_no = no;
    l.variety = "玉米";
    l.name = "王五";
    l.id_card = "230102198001011234";
    l.plate = "黑A12345";
    l.card_no = "6222021234567890";
    l.payable = payable;
    l.paid = paid;
    l.balance = balance;
    return l;
  }
};

TEST_F(StoreTest, StoresTheVoucherItsLinesAndTheBalances) {
  const SaveResult r = store_voucher(station.database, voucher());
  EXPECT_EQ(r.outcome, SaveOutcome::Saved);
  EXPECT_EQ(query("select 单号, 日期, 应付, 实付, 付款人, 付款账号, 收款人, 身份证号, 收款账号, 备注 from 付款单"),
            (Rows{{"20240305001", "2024年3月5日", "180.3", "150", "赵会计", "6222000011112222", "王五",
                   "230102198001011234", "6222021234567890", "三月"}}));
  EXPECT_EQ(query("select 付款单号, 检质证号, 姓名, 身份证号, 卡号, 品种, 车号, 应付金额, 实付金额, 余额 from 付款明细 order by ID"),
            (Rows{{"20240305001", "J1", "王五", "230102198001011234", "6222021234567890", "玉米", "黑A12345", "100.1",
                   "100.1", "0"},
                  {"20240305001", "J2", "王五", "230102198001011234", "6222021234567890", "玉米", "黑A12345", "50.2",
                   "49.9", "0.3"},
                  {"20240305001", "J3", "王五", "230102198001011234", "6222021234567890", "玉米", "黑A12345", "30",
                   "0", "30"}}));
  // These comparisons are exact. 50.2 - 49.9 worked out in doubles is not the double 0.3, so the
  // balance must come from whole cents.
  EXPECT_EQ(stored_balance("J1"), 0.0) << "a fully paid ticket holds exactly 0";
  EXPECT_EQ(stored_balance("J2"), 0.3);
  EXPECT_EQ(stored_balance("J3"), 30.0);
  // J1 is settled and drops out of the search, while J2 with 0.3 and J3 with 30 can still be paid.
  const auto again = find_tickets_to_pay(station.database, "余额", "大于", "0");
  ASSERT_TRUE(again);
  ASSERT_EQ(again->size(), 2u);
  EXPECT_EQ(again->front().ticket_no, "J2");
}

TEST_F(StoreTest, AUsedNumberIsRefused) {
  add_voucher("20240305001", 1, 1);
  const Rows before = snapshot();
  EXPECT_EQ(store_voucher(station.database, voucher()).outcome, SaveOutcome::NumberInUse);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(StoreTest, ABalanceChangedElsewhereIsRefused) {
  db::Connection other;
  // A second connection plays another station: it commits a new balance while the voucher still
  // carries the old one, 50.1 in the file against 5020 cents in the line.
  ASSERT_TRUE(other.open(path("sgdat.dat"), db::data_file_password(folder)));
  ASSERT_TRUE(other.execute("update 收购数据表 set 余额=50.1 where 检质证号='J2'"));
  other.close();
  const Rows before = snapshot();
  const SaveResult r = store_voucher(station.database, voucher());
  EXPECT_EQ(r.outcome, SaveOutcome::BalanceChanged);
  // The result names the ticket that stopped the save.
  EXPECT_EQ(r.ticket_no, "J2");
  EXPECT_EQ(snapshot(), before) << "J1 already written in the transaction is taken back";
  // A ticket deleted meanwhile is no balance to pay either.
  execute("delete from 收购数据表 where 检质证号='J1'");
  EXPECT_EQ(store_voucher(station.database, voucher()).outcome, SaveOutcome::BalanceChanged);
}

TEST_F(StoreTest, ALineWithoutItsPaidPartCannotBeStored) {
  Voucher v = voucher();
  // The paid part and the balance are optional. With both empty the third line fails after two
  // lines were written, so the unchanged snapshot shows that those are taken back.
  v.lines[2].paid.reset();
  v.lines[2].balance.reset();
  const Rows before = snapshot();
  const SaveResult r = store_voucher(station.database, v);
  EXPECT_EQ(r.outcome, SaveOutcome::LineInsertFailed);
  EXPECT_EQ(r.ticket_no, "J3");
  EXPECT_EQ(snapshot(), before);
}

struct FailingStep {
  // A piece of the statement's text, enough to recognise the step.
  const char* statement;
  int nth;  // the occurrence that fails
  SaveOutcome outcome;
};

void PrintTo(const FailingStep& s, std::ostream* os) { *os << s.statement << " #" << s.nth; }

class StoreFailureTest : public StoreTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(StoreFailureTest, LeavesTheFileAsItWas) {
  const Rows before = snapshot();
  int seen = 0;
  const FailingStep step = GetParam();
  station.database.set_statement_hook([&](std::string_view s) {
    // The count goes up only for matching statements, because the right side is not evaluated for
    // the others. Just the chosen occurrence is refused; later ones run.
    return s.find(step.statement) == std::string_view::npos || ++seen != step.nth;
  });
  const SaveResult r = store_voucher(station.database, voucher());
  // The snapshot's own queries go through the hook too, and the hook refers to locals of this
  // test, so it is removed before anything else runs.
  station.database.set_statement_hook({});
  EXPECT_EQ(r.outcome, step.outcome);
  EXPECT_EQ(snapshot(), before);
  // A transaction left open would swallow the next save, so each failure has to end it, including
  // the failing COMMIT.
  EXPECT_FALSE(station.database.in_transaction());
}

// The line steps fail on the second line, once the first is written.
INSTANTIATE_TEST_SUITE_P(Steps, StoreFailureTest,
                         ::testing::Values(FailingStep{"BEGIN", 1, SaveOutcome::VoucherInsertFailed},
                                           FailingStep{"count(*) from 付款单", 1, SaveOutcome::VoucherInsertFailed},
                                           FailingStep{"insert into 付款单 (", 1, SaveOutcome::VoucherInsertFailed},
                                           FailingStep{"insert into 付款明细", 2, SaveOutcome::LineInsertFailed},
                                           FailingStep{"update 收购数据表", 2, SaveOutcome::TicketUpdateFailed},
                                           FailingStep{"COMMIT", 1, SaveOutcome::VoucherInsertFailed}));

// ---- deletion -------------------------------------------------------------------------------

class DeletionTest : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    // Three tickets paid by one voucher, amounts whose float sums drift.
    add_ticket("J1", 0, "王五");
    add_ticket("J2", 0.2, "王五");
    add_ticket("J3", 0, "王五");
    // The header holds the sums of the lines below: payable 0.1 + 0.3 + 0.2 and paid 0.1 + 0.1 +
    // 0.2. The ticket balances are what the lines left open, so a deletion can be worked out from
    // either side.
    add_voucher("20240305001", 0.6, 0.4);
    add_line("20240305001", "J1", 0.1, 0.1);
    add_line("20240305001", "J2", 0.3, 0.1);  // left 0.2
    add_line("20240305001", "J3", 0.2, 0.2);
  }
  // Reads the ids afresh, in the order of insertion: at first 0, 1 and 2 are the lines of J1, J2
  // and J3. Lines added by a test follow at the end.
  std::vector<long long> line_ids() {
    std::vector<long long> ids;
    for (const auto& row : query("select ID from 付款明细 where 付款单号='20240305001' order by ID"))
      ids.push_back(std::stoll(row[0]));
    return ids;
  }
  double stored(const std::string& sql) {
    db::Recordset rows(station.database, sql);
    // The odd value marks a missing row, so that it cannot pass for an amount of 0.
    return rows.eof() ? -12345 : rows.field(1).as_number();
  }
};

TEST_F(DeletionTest, ALineGivesItsAmountsBack) {
  const auto ids = line_ids();
  EXPECT_EQ(delete_payment_lines(station.database, {ids[1]}), DeleteFailure::None);
  EXPECT_EQ(query("select 检质证号 from 付款明细 order by ID"), (Rows{{"J1"}, {"J3"}}));
  EXPECT_EQ(stored("select 应付 from 付款单"), 0.3) << "0.6 - 0.3, exactly the decimal";
  // 0.4 - 0.1 gives 0.30000000000000004 in doubles, which this comparison would reject; the sums
  // have to be made in cents.
  EXPECT_EQ(stored("select 实付 from 付款单"), 0.3);
  EXPECT_EQ(stored_balance("J2"), 0.3) << "0.2 + 0.1";
  EXPECT_EQ(stored_balance("J1"), 0.0);
}

TEST_F(DeletionTest, TheWholeVoucherGoes) {
  EXPECT_EQ(delete_voucher(station.database, "20240305001", line_ids()), DeleteFailure::None);
  EXPECT_EQ(query("select count(*) from 付款明细"), (Rows{{"0"}}));
  EXPECT_EQ(query("select count(*) from 付款单"), (Rows{{"0"}}));
  EXPECT_EQ(stored_balance("J1"), 0.1);
  // The ticket gets the paid part back, not the payable one: 0.2 + 0.1.
  EXPECT_EQ(stored_balance("J2"), 0.3);
  EXPECT_EQ(stored_balance("J3"), 0.2);
}

TEST_F(DeletionTest, AVoucherWithoutLinesLeftGoesWithNoLineTried) {
  // Deleting lines alone leaves the voucher row in place even when none of its lines remain;
  // delete_voucher is what removes it.
  EXPECT_EQ(delete_payment_lines(station.database, line_ids()), DeleteFailure::None);
  EXPECT_EQ(query("select 应付, 实付 from 付款单"), (Rows{{"0", "0"}})) << "exactly 0, no drift";
  EXPECT_EQ(delete_voucher(station.database, "20240305001", {}), DeleteFailure::None);
  EXPECT_EQ(query("select count(*) from 付款单"), (Rows{{"0"}}));
}

TEST_F(DeletionTest, LinesLeftKeepTheVoucher) {
  const auto ids = line_ids();
  const Rows before = snapshot();
  // The third line was not passed, so it is still there when the remaining lines are counted, and
  // the voucher may not go.
  EXPECT_EQ(delete_voucher(station.database, "20240305001", {ids[0], ids[1]}), DeleteFailure::LinesRemain);
  EXPECT_EQ(snapshot(), before) << "the lines deleted before are taken back too";
}

TEST_F(DeletionTest, ALineAlreadyGoneRestoresNothing) {
  const auto ids = line_ids();
  EXPECT_EQ(delete_payment_lines(station.database, {ids[0]}), DeleteFailure::None);
  EXPECT_EQ(stored_balance("J1"), 0.1);
  // Deleted again (a second window that still lists it).
  EXPECT_EQ(delete_payment_lines(station.database, {ids[0], ids[2]}), DeleteFailure::None);
  EXPECT_EQ(stored_balance("J1"), 0.1) << "given back once only";
  EXPECT_EQ(stored_balance("J3"), 0.2);
  // Only the two real deletions reach the header: 0.6 - 0.1 - 0.2.
  EXPECT_EQ(stored("select 应付 from 付款单"), 0.3);
}

TEST_F(DeletionTest, ALineWithoutVoucherStillGivesItsPaymentBack) {
  add_ticket("J9", 1, "孤单");
  add_line("20240301009", "J9", 5, 4, "孤单");
  const long long id = std::stoll(query("select ID from 付款明细 where 检质证号='J9'")[0][0]);
  // The number comes from the line itself, as no voucher row holds it.
  EXPECT_EQ(voucher_number_of_line(station.database, id), "20240301009");
  EXPECT_EQ(delete_voucher(station.database, "20240301009", {id}), DeleteFailure::None);
  // The balance of 1 grows by the 4 paid, although there is no header to correct.
  EXPECT_EQ(stored_balance("J9"), 5.0);
  EXPECT_EQ(voucher_number_of_line(station.database, id), std::nullopt);
}

// A ticket is matched by its number and its name. J7 has NULL in the ticket and empty text in the
// line, J8 the other way round, so both directions are covered.
TEST_F(DeletionTest, NullAndEmptyNamesAreTheSameName) {
  execute("insert into 收购数据表 (检质证号, 姓名, 余额) values ('J7', NULL, 1)");
  add_ticket("J8", 1, "");
  add_line("20240305001", "J7", 2, 1, "");
  execute("insert into 付款明细 (付款单号, 检质证号, 姓名, 应付金额, 实付金额, 余额) values ('20240305001', 'J8', NULL, 2, 1, 1)");
  const auto ids = line_ids();
  // Indexes 3 and 4 follow the fixture's three lines and are those of J7 and J8.
  EXPECT_EQ(delete_payment_lines(station.database, {ids[3], ids[4]}), DeleteFailure::None);
  EXPECT_EQ(stored_balance("J7"), 2.0);
  EXPECT_EQ(stored_balance("J8"), 2.0);
  // Another name is not matched.
  add_line("20240305001", "J2", 1, 1, "李四");
  EXPECT_EQ(delete_payment_lines(station.database, {line_ids().back()}), DeleteFailure::None);
  // The ticket J2 belongs to 王五, so the line of 李四 gives nothing back. The deletion still
  // succeeds, as a line that meets no ticket is not a failure.
  EXPECT_EQ(stored_balance("J2"), 0.2);
}

TEST_F(DeletionTest, AFailureMidwayTakesEverythingBack) {
  const Rows before = snapshot();
  int updates = 0;
  station.database.set_statement_hook([&](std::string_view s) {
    // The first ticket update goes through and the second is refused, so one line has been fully
    // processed when the failure comes.
    return s.find("update 收购数据表") == std::string_view::npos || ++updates < 2;
  });
  EXPECT_EQ(delete_voucher(station.database, "20240305001", line_ids()), DeleteFailure::UpdateTickets);
  station.database.set_statement_hook({});
  EXPECT_EQ(snapshot(), before);
  // The remaining steps in the order they run, each with the failure it must report. A refused
  // COMMIT comes after all the changes were made, and still nothing may stay in the file.
  for (const auto& [step, failure] : std::vector<std::pair<std::string, DeleteFailure>>{
           {"select 检质证号, 应付金额", DeleteFailure::ReadLine},
           {"delete * from 付款明细", DeleteFailure::DeleteLine},
           {"update 付款单", DeleteFailure::UpdateVoucher},
           {"select count(*) from 付款明细", DeleteFailure::CountLines},
           {"delete * from 付款单", DeleteFailure::DeleteVoucher},
           {"COMMIT", DeleteFailure::Transaction}}) {
    station.database.set_statement_hook([&](std::string_view s) { return s.find(step) == std::string_view::npos; });
    EXPECT_EQ(delete_voucher(station.database, "20240305001", line_ids()), failure) << step;
    station.database.set_statement_hook({});
    EXPECT_EQ(snapshot(), before) << step;
  }
}

// ---- accounts ---------------------------------------------------------------------------

TEST_F(PaymentsTest, AccountsInStoredOrderAndTheirPasswords) {
  // The same number is stored twice with different managers and passwords, so a number alone does
  // not identify an account; its id does.
  add_account("6222000011113333", "钱二", "h1");
  add_account("6222000011112222", "赵一");
  add_account("6222000011113333", "孙三", "h2");
  const auto accounts = load_accounts(station.database);
  ASSERT_TRUE(accounts);
  ASSERT_EQ(accounts->size(), 3u);
  EXPECT_EQ(accounts->front().manager, "钱二");
  EXPECT_TRUE(accounts->front().password_protected);
  EXPECT_FALSE(accounts->at(1).password_protected);
  EXPECT_EQ(first_account(station.database)->number, "6222000011113333");
  // The passwords of all rows with the number are returned, in stored order. An account without
  // protection adds none, so the next result is empty and not a list with an empty text.
  EXPECT_EQ(account_passwords(station.database, "6222000011113333"), (std::vector<std::string>{"h1", "h2"}));
  EXPECT_EQ(account_passwords(station.database, "6222000011112222"), std::vector<std::string>{});
  EXPECT_EQ(count_accounts(station.database, "6222000011113333"), 2);
  // The id given last is left out of the count, which tells whether another account uses the
  // number.
  EXPECT_EQ(count_accounts(station.database, "6222000011113333", accounts->front().id), 1);
  EXPECT_TRUE(delete_account(station.database, accounts->front().id));
  EXPECT_FALSE(delete_account(station.database, accounts->front().id)) << "gone already";
  // Like the second deletion, an update that meets no row reports false.
  EXPECT_FALSE(update_account(station.database, accounts->front().id, "1", "x", false, ""));
  execute("delete from 账户");
  EXPECT_FALSE(first_account(station.database));
}

}  // namespace
