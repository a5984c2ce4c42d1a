// The statements of the purchase ticket tables and the ticket-number
// proposal, on small data files of both schemas.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/db/connection.h"
#include "platform/text/text.h"
#include "testing/test_data_file.h"
#include "tickets/numbering.h"
#include "tickets/ticket_store.h"

namespace store = tickets::store;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Every test starts with its own temporary folder and an open data file of the newer schema. A
// test of the older schema calls open_new(true) itself, and db_ and path_ then point at the second
// file.
class TicketStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { open_new(false); }

  // Closes first because all helpers share the one connection. The two schemas have different file
  // names, so switching within a test does not land on the file SetUp has made.
  // ASSERT_NO_FATAL_FAILURE is needed since a fatal failure inside a called function returns from
  // that function alone; without it the caller would go on with a connection that may not be open.
  void open_new(bool older) {
    db_.close();
    path_ = dir_.filePath(older ? "older.dat" : "sgdat.dat").toStdString();
    ASSERT_NO_FATAL_FAILURE(test_data::create_and_open(db_, path_, older));
  }

  // Everything comes back as text, so the expected rows below show the stored form: 真 and 假 for
  // flags, "15000.5" for a weight.
  Rows rows(const std::string& sql, const db::Params& params = {}) {
    return test_data::rows(db_, sql, params);
  }

  // The values are chosen to show damage on the way into the file: the address holds an
  // apostrophe, the gross a fraction, and the default moment has one-digit month, day and hour,
  // which are stored without padding as 2024年3月5日 8:30:15.
  static store::GrossRow gross(const std::string& number, const QDateTime& when = QDateTime(QDate(2024, 3, 5),
                                                                                           QTime(8, 30, 15))) {
    store::GrossRow g;
    g.number = number;
    g.date = when;
    g.variety = "玉米";
    g.address = "东风乡'红旗村";
    g.card = "6222021234567890";
    g.phone = "13900001111";
    g.name = "王五";
    g.id_number = "230102198001011234";
    g.vehicle_type = "四轮车";
    g.plate = "黑A12345";
    g.gross = 15000.5;
    g.weigher = "张三";
    g.manual = true;
    return g;
  }

  // A failed ASSERT here returns from this helper only. The test is marked failed with the
  // database's message, but the calling test still runs on.
  void add_ticket(const std::string& number, const QDateTime& when) {
    ASSERT_TRUE(store::insert_gross_ticket(db_, gross(number, when))) << db_.last_error();
  }

  // Members are destroyed in reverse order, so db_ goes before dir_ removes the folder. On Windows
  // a file still open could not be deleted, so keep this order.
  QTemporaryDir dir_;
  std::string path_;
  db::Connection db_;
};

// ---- 收购数据表 ------------------------------------------------------------------

TEST_F(TicketStoreTest, GrossInsertWritesTheFourteenColumnsAndTheRowReadsBack) {
  ASSERT_TRUE(store::insert_gross_ticket(db_, gross("J001")));
  // The last four columns are not among the fourteen the insert writes: both flags must read 假,
  // and the closing date and the tare must read as empty text.
  EXPECT_EQ(rows("SELECT 检质证号, 日期, 品名, 住址, 卡号, 电话, 姓名, 身份证号, 车种, 车牌号, 毛重, 毛检完成, 检斤员, "
                 "手工标志, 皮检完成, 修改标志, 日结日期, 皮重 FROM 收购数据表"),
            (Rows{{"J001", "2024年3月5日 8:30:15", "玉米", "东风乡'红旗村", "6222021234567890", "13900001111", "王五",
                   "230102198001011234", "四轮车", "黑A12345", "15000.5", "真", "张三", "真", "假", "假", "", ""}}));

  // The way back is checked separately from the stored text: the date text must become the same
  // QDateTime again and 真 must become true.
  const std::optional<store::TicketRow> t = store::ticket_by_number(db_, "J001");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->number, "J001");
  EXPECT_EQ(t->date, QDateTime(QDate(2024, 3, 5), QTime(8, 30, 15)));
  EXPECT_EQ(t->address, "东风乡'红旗村");
  EXPECT_EQ(t->vehicle_type, "四轮车");
  EXPECT_DOUBLE_EQ(t->gross, 15000.5);
  EXPECT_TRUE(t->gross_done);
  EXPECT_TRUE(t->manual);
  EXPECT_FALSE(t->tare_done);
  EXPECT_EQ(t->closed_date, "");
  // An unknown number gives an empty optional, not a row of empty fields.
  EXPECT_FALSE(store::ticket_by_number(db_, "J002"));
}

TEST_F(TicketStoreTest, NumbersAreBoundNeverSpliced) {
  add_ticket("J001", QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
  add_ticket("O'Brien", QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
  struct Case {
    const char* number;
    long long count;
  };
  // Two tickets are stored. Spliced into the statement, x' OR '1'='1 would turn the condition true
  // for both rows and count 2; bound as a value it is only a number nobody has, so 0. O'Brien
  // would break a spliced statement at its apostrophe.
  for (const Case& c : {Case{"J001", 1}, Case{"J002", 0}, Case{"O'Brien", 1}, Case{"x' OR '1'='1", 0},
                        Case{"", 0}}) {
    EXPECT_EQ(store::count_tickets(db_, c.number), c.count) << c.number;
  }
  // A second ticket of a number is refused by the data file.
  EXPECT_FALSE(store::insert_gross_ticket(db_, gross("J001")));
}

// One moment at which a ticket is dated, and whether it belongs to 5 March 2024, the day the test
// asks for.
struct DayCase {
  QDateTime when;
  bool in_day;
};

// GoogleTest finds this by the argument's type and prints the parameter with it; without it a
// failing case would show up as the raw bytes of the struct.
void PrintTo(const DayCase& c, std::ostream* os) { *os << c.when.toString(Qt::ISODate).toStdString(); }

// Deriving from the fixture as well gives each case a fresh file. That is required here, since
// every case inserts the same number "T" and a second one would be refused.
class DayBounds : public TicketStoreTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(DayBounds, TodayRunsFromMidnightToTheNextMidnight) {
  add_ticket("T", GetParam().when);
  const auto numbers = store::ticket_numbers_of_day(db_, QDate(2024, 3, 5));
  // An empty optional must stop the test here, as the next line dereferences it. A day without
  // tickets is a list of size 0, which is something else.
  ASSERT_TRUE(numbers);
  EXPECT_EQ(numbers->size(), GetParam().in_day ? 1u : 0u);
}

// The day is half open: 0:00:00 of the 5th and 23:59:59 are in, one second before the first and
// one second after the last are out.
INSTANTIATE_TEST_SUITE_P(Moments, DayBounds,
                         ::testing::Values(DayCase{QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59)), false},
                                           DayCase{QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)), true},
                                           DayCase{QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)), true},
                                           DayCase{QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), true},
                                           DayCase{QDateTime(QDate(2024, 3, 6), QTime(0, 0, 0)), false}));

// The figures belong together, for the gross of 15000.5: 15000.5 - 5000 - 30 = 9970.5 net, less
// 12.5 is 9958, times the price 1.2 - 0.02 = 1.18 is 11750.44, less 5 is 11745.44. Nearly all
// differ, so a value bound to the wrong column shows.
store::TareRow tare_of(const std::string& number) {
  store::TareRow t;
  t.number = number;
  t.plate = "黑B54321";
  t.card = "6222";
  t.tare = 5000;
  t.impurity = 30;
  t.net = 9970.5;
  t.weight_deduction = 12.5;
  t.price_deduction = 0.02;
  t.money_deduction = 5;
  t.net_after_deductions = 9958;
  t.settlement_price = 1.18;
  t.standard_price = 1.2;
  t.grain_value = 11750.44;
  t.amount = 11745.44;
  t.manual = false;
  return t;
}

TEST_F(TicketStoreTest, CompletionWritesEveryComputedColumnAndCountsTheRow) {
  add_ticket("J001", QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
  // The return value is the number of rows changed. Plate, card and the manual flag of the gross
  // save are overwritten (黑A12345 becomes 黑B54321, 真 becomes 假), while the gross weight stays
  // 15000.5.
  EXPECT_EQ(store::complete_ticket(db_, tare_of("J001"), true), 1);
  EXPECT_EQ(db_.changed_rows(), 1);
  // tare_of sets no balance, yet 余额 must read 11745.44 like 金额: a ticket just completed has its
  // whole amount outstanding.
  EXPECT_EQ(rows("SELECT 车牌号, 卡号, 皮重, 掺杂扣量, 净重, 扣量, 扣价, 扣款, 扣后净重, 结算单价, 标准单价, 粮食价款, "
                 "金额, 余额, 皮检完成, 手工标志, 毛重 FROM 收购数据表"),
            (Rows{{"黑B54321", "6222", "5000", "30", "9970.5", "12.5", "0.02", "5", "9958", "1.18", "1.2", "11750.44",
                   "11745.44", "11745.44", "真", "假", "15000.5"}}));
  // A number no ticket has (deleted or renumbered meanwhile) changes nothing.
  EXPECT_EQ(store::complete_ticket(db_, tare_of("J404"), true), 0);
}

TEST_F(TicketStoreTest, OlderSchemaCompletesWithoutTheGrainValue) {
  // Replaces the newer file that SetUp has opened; the ticket must be added after this, or it
  // would lie in the other file.
  open_new(true);
  add_ticket("J001", QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
  // The column is a fact of the build, not probed: asked for, it fails.
  EXPECT_EQ(store::complete_ticket(db_, tare_of("J001"), true), -1);
  // The refused call before this has left the ticket as it was, so the same row can still be
  // completed. Mind the difference between -1, a statement that failed, and 0, one that ran and
  // matched nothing.
  EXPECT_EQ(store::complete_ticket(db_, tare_of("J001"), false), 1);
  EXPECT_EQ(rows("SELECT 金额, 皮检完成 FROM 收购数据表"), (Rows{{"11745.44", "真"}}));
  const auto t = store::ticket_by_number(db_, "J001");
  ASSERT_TRUE(t);
  // Reading does not fail on the older file: the value it has no column for comes back as 0.
  EXPECT_EQ(t->grain_value, 0);
}

// ---- 收购数据扩展表 --------------------------------------------------------------

TEST_F(TicketStoreTest, ParameterValuesOfExactlyTheNumberInInsertionOrder) {
  // The fresh file's seed rows have no number; an edit keeps "*" rows.
  ASSERT_EQ(rows("SELECT 参数名 FROM 收购数据扩展表 WHERE 检质证号 IS NULL OR 检质证号 = '' ORDER BY rowid"),
            (Rows{{"等级"}, {"水分"}, {"水分扣量"}}));
  // *J1 and J10 are near misses of J1, inserted between its own rows. A prefix or pattern match
  // would bring in their 13 and 3, and the order expected below is that of J1's rows alone.
  for (const auto& [number, name, value] : std::vector<std::tuple<std::string, std::string, double>>{
           {"J1", "水分", 14.5}, {"*J1", "水分", 13}, {"J10", "等级", 3}, {"J1", "等级", 2}, {"J1", "杂质", 0.8}}) {
    ASSERT_TRUE(store::insert_slot_value(db_, number, name, value));
  }
  // A computed value goes into the same table as the typed ones; what tells them apart is 输入, 假
  // here and 真 for the slot values.
  ASSERT_TRUE(store::insert_computed_value(db_, "J1", "水分扣量", 12.5));
  const auto values = store::ticket_parameter_values(db_, "J1");
  ASSERT_TRUE(values);
  std::vector<std::string> read;
  for (const store::ParameterValue& v : *values) read.push_back(v.name + "=" + text::number_to_text(v.value));
  EXPECT_EQ(read, (std::vector<std::string>{"水分=14.5", "等级=2", "杂质=0.8", "水分扣量=12.5"}));
  EXPECT_EQ(rows("SELECT 参数名, 输入 FROM 收购数据扩展表 WHERE 检质证号 = 'J1' ORDER BY rowid"),
            (Rows{{"水分", "真"}, {"等级", "真"}, {"杂质", "真"}, {"水分扣量", "假"}}));
  // The empty number must not pick up the three seed rows, and "*" must be taken literally, not as
  // a wildcard. In each case the read succeeds and gives an empty list, not an empty optional.
  for (const char* number : {"J2", "", "*"}) {
    const auto none = store::ticket_parameter_values(db_, number);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty()) << '"' << number << '"';
  }
}

TEST_F(TicketStoreTest, SlotUpdateCountsTheRowsItChanged) {
  ASSERT_TRUE(store::insert_slot_value(db_, "J1", "水分", 14.5));
  ASSERT_TRUE(store::insert_slot_value(db_, "*J1", "水分", 14.5));
  // Number and name must both match. The update does not insert what it fails to find: J1 has no
  // 等级 row, so the next call returns 0.
  EXPECT_EQ(store::update_slot_value(db_, "J1", "水分", 15), 1);
  EXPECT_EQ(store::update_slot_value(db_, "J1", "等级", 2), 0);
  // The history row *J1 has the same name and started with the same value, and must still hold
  // 14.5. The condition <> '' also drops seed rows whose number is NULL, because comparing NULL is
  // never true in SQL.
  EXPECT_EQ(rows("SELECT 检质证号, 参数值 FROM 收购数据扩展表 WHERE 参数名 = '水分' AND 检质证号 <> '' "
                 "ORDER BY rowid"),
            (Rows{{"J1", "15"}, {"*J1", "14.5"}}));
}

// ---- 售粮人 ---------------------------------------------------------------------

TEST_F(TicketStoreTest, SellersByNameByIdAndTheirUpdate) {
  // The leading 0 is the id, which the data file assigns on insert. Both sellers share a name, so
  // the name alone cannot identify a row.
  store::Seller a{0, "王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222"};
  store::Seller b{0, "王五", "2302", "红旗村", "138", "货车", "黑A2", ""};
  ASSERT_TRUE(store::insert_seller(db_, a));
  // Has to be read before the second insert, which would replace it with that seller's id.
  const long long first = db_.last_insert_id();
  ASSERT_TRUE(store::insert_seller(db_, b));
  const auto found = store::sellers_by_name(db_, "王五");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ((*found)[0].plate, "黑A1");
  EXPECT_EQ((*found)[1].plate, "黑A2");
  EXPECT_TRUE(store::sellers_by_name(db_, "李四")->empty());

  // Only the columns given change; the others keep what is stored.
  store::SellerUpdate update;
  // A field left unset keeps the stored value, but an empty text is a value: the phone below is
  // cleared from 139 to "", while address and card stay.
  update.name = "王五";
  update.plate = "黑A9";
  update.phone = "";
  ASSERT_TRUE(store::update_seller(db_, first, update));
  const auto one = store::seller_by_id(db_, first);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->plate, "黑A9");
  EXPECT_EQ(one->phone, "");
  EXPECT_EQ(one->address, "东风乡");
  EXPECT_EQ(one->card, "6222");
  // The update goes by id, so the other seller called 王五 keeps 黑A2.
  EXPECT_EQ(rows("SELECT 车号 FROM 售粮人 ORDER BY id"), (Rows{{"黑A9"}, {"黑A2"}}));
  // With no field set there is no column to write, and that counts as success.
  EXPECT_TRUE(store::update_seller(db_, first, store::SellerUpdate{}));
  EXPECT_FALSE(store::seller_by_id(db_, 999));
}

// ---- the ticket-number proposal ---------------------------------------------------

TEST(PlainTicketNumbers, DigitStringsThatFitSixtyFourBits) {
  struct Case {
    const char* text;
    std::optional<long long> value;
  };
  // 9223372036854775807 is the largest signed 64-bit value; one more gives no value instead of
  // wrapping around. A sign, a space, a point and the full-width digits １２ are all refused, so
  // only plain ASCII digits count as a number. Leading zeros are accepted and vanish in the value:
  // "0099" is 99.
  for (const Case& c : {Case{"2024035001", 2024035001LL}, Case{"0099", 99}, Case{"0", 0},
                        Case{"9223372036854775807", std::numeric_limits<long long>::max()},
                        Case{"9223372036854775808", std::nullopt}, Case{"", std::nullopt}, Case{"12a", std::nullopt},
                        Case{"-5", std::nullopt}, Case{" 5", std::nullopt}, Case{"1.5", std::nullopt},
                        Case{"１２", std::nullopt}}) {
    EXPECT_EQ(tickets::plain_ticket_number_value(c.text), c.value) << c.text;
  }
  // Counts on in the text itself, so the result may pass the 64-bit range. The carry can add a
  // digit (9 to 10), leading zeros are dropped (0099 to 100, 000 to 1), and a text with anything
  // but digits gives "".
  EXPECT_EQ(tickets::next_decimal_text("9"), "10");
  EXPECT_EQ(tickets::next_decimal_text("0099"), "100");
  EXPECT_EQ(tickets::next_decimal_text("000"), "1");
  EXPECT_EQ(tickets::next_decimal_text("9223372036854775807"), "9223372036854775808");
  EXPECT_EQ(tickets::next_decimal_text("12a"), "");
}

struct ProposalCase {
  const char* name;
  // The numbers of the day's tickets in no particular order. They only set where counting starts;
  // whether a number is free is asked of `taken` alone.
  std::vector<std::string> today;
  std::vector<std::string> taken;  // numbers that have a ticket (any day)
  std::string proposal;
};

void PrintTo(const ProposalCase& c, std::ostream* os) { *os << c.name; }

class ProposalRule : public ::testing::TestWithParam<ProposalCase> {};

TEST_P(ProposalRule, NeverNamesATicketThatExists) {
  const ProposalCase& c = GetParam();
  std::vector<std::string> asked;
  // The callback plays the data file and records each number it is asked about. The last one asked
  // must be the proposal, so a number returned unasked, or a further question after a free one,
  // fails the test.
  const std::string proposal = tickets::propose_from(c.today, "2024035", [&](const std::string& n) {
    asked.push_back(n);
    for (const std::string& t : c.taken)
      if (t == n) return true;
    return false;
  });
  EXPECT_EQ(proposal, c.proposal);
  EXPECT_EQ(asked.back(), c.proposal) << "the proposal itself was checked";
}

// The highest plain number of the day is counted on by one, then each taken number is passed: from
// 2024035001, both 2024035002 and 2024035003 have tickets, so 2024035004. Where no number above
// zero is left, the prefix with 001 starts the day. A number beyond 64 bits is ignored, so 41
// leads to 42, yet the largest 64-bit number still counts on, since the step is made in the text.
INSTANTIATE_TEST_SUITE_P(
    Days, ProposalRule,
    ::testing::Values(ProposalCase{"FirstOfTheDay", {}, {}, "2024035001"},
                      ProposalCase{"CountsOnFromTheHighest", {"2024035001", "2024035003", "2024035002"}, {},
                                   "2024035004"},
                      ProposalCase{"ComparesAsNumbersNotText", {"9", "10"}, {}, "11"},
                      ProposalCase{"PassesOverNumbersThatAreNotDigits", {"J20240305009", "2024035002", "12a"}, {},
                                   "2024035003"},
                      ProposalCase{"OnlyNonDigitNumbersGiveThePrefix", {"J001", "A-7"}, {}, "2024035001"},
                      ProposalCase{"ZeroGivesThePrefix", {"0", "000"}, {}, "2024035001"},
                      ProposalCase{"LeadingZerosAreDropped", {"0099"}, {}, "100"},
                      ProposalCase{"TooLargeForSixtyFourBitsIsPassedOver", {"99999999999999999999", "41"}, {}, "42"},
                      ProposalCase{"TheLargestNumberCountsOnWithoutOverflow", {"9223372036854775807"}, {},
                                   "9223372036854775808"},
                      ProposalCase{"TakenNumbersArePassed", {"2024035001"}, {"2024035002", "2024035003"},
                                   "2024035004"},
                      ProposalCase{"APrefixNumberTakenOnAnotherDay", {}, {"2024035001"}, "2024035002"}));

TEST_F(TicketStoreTest, ProposalReadsTodayByTheStationClock) {
  // Fixes the time that the proposal takes as now until the test ends, so that "today" does not
  // depend on the machine's date.
  text::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  EXPECT_EQ(tickets::propose_ticket_number(db_), "2024035001");
  add_ticket("2024035001", QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
  EXPECT_EQ(tickets::propose_ticket_number(db_), "2024035002");
  // Earlier days do not count, however high their numbers.
  add_ticket("2024034999", QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59)));
  // Dated the day after, so it is ignored for now. It becomes the day's highest number once the
  // clock moves on below.
  add_ticket("88", QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
  EXPECT_EQ(tickets::propose_ticket_number(db_), "2024035002");
  // A non-digit number of today is passed over.
  add_ticket("J9999", QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
  EXPECT_EQ(tickets::propose_ticket_number(db_), "2024035002");
  // The next number taken by a ticket of another day is passed.
  add_ticket("2024035002", QDateTime(QDate(2024, 3, 4), QTime(12, 0)));
  EXPECT_EQ(tickets::propose_ticket_number(db_), "2024035003");

  // On the 6th the only ticket of the day is 88, so the proposal counts on to 89 and does not
  // start from the date prefix.
  clock.set(QDateTime(QDate(2024, 3, 6), QTime(7, 0)));
  EXPECT_EQ(tickets::propose_ticket_number(db_), "89");
}

// Runs of taken numbers with their first gap at the start, in the middle
// and at the end, across the lengths of the numbers' texts, among longer
// numbers that sort inside the run's texts and texts that only look like
// numbers of the run.
struct FreeNumberCase {
  const char* name;
  std::vector<std::pair<long long, long long>> taken;  // runs of numbers, both ends included
  std::vector<std::string> other;                      // further 检质证号 texts
  long long start;
  // Empty when every number from the start up to the largest 64-bit value has a ticket.
  std::optional<long long> free;
};

void PrintTo(const FreeNumberCase& c, std::ostream* os) { *os << c.name; }

class FirstFreeNumber : public TicketStoreTest, public ::testing::WithParamInterface<FreeNumberCase> {};

TEST_P(FirstFreeNumber, IsTheFirstNumberFromTheStartWithoutATicket) {
  const FreeNumberCase& c = GetParam();
  // One transaction around up to some ten thousand inserts; otherwise each insert would be a
  // commit of its own and the cases would be slow.
  ASSERT_TRUE(db_.begin_transaction());
  for (const auto& [low, high] : c.taken)
    for (long long n = low;; ++n) {
      ASSERT_TRUE(db_.execute("INSERT INTO 收购数据表 (检质证号, 品名) VALUES (?, '玉米')", {std::to_string(n)}));
      // The end is tested after the insert, not in the loop's condition: a run may end at the
      // largest 64-bit value, where one more ++n would overflow and n <= high could never turn
      // false.
      if (n == high) break;
    }
  for (const std::string& text : c.other)
    ASSERT_TRUE(db_.execute("INSERT INTO 收购数据表 (检质证号, 品名) VALUES (?, '玉米')", {text})) << text;
  ASSERT_TRUE(db_.commit());
  int statements = 0;
  // Set only after the commit, so the inserts are not counted. Returning true lets the statement
  // run; the comma expression counts it on the way.
  db_.set_statement_hook([&](std::string_view) { return ++statements, true; });
  EXPECT_EQ(store::first_free_ticket_number(db_, c.start), c.free);
  // A few statements per power of two of the run, never one per number.
  EXPECT_LE(statements, 200);
}

constexpr long long kLargest = std::numeric_limits<long long>::max();

// Numbers are stored as texts, so 20240 and 2024000 sort between 2024 and 2025 and must not be
// counted as part of a run from 2000. Texts such as "1500 " or "01500" are not the number 1500,
// which therefore stays free. A start inside a run finds the first gap after itself: from 1200 in
// 1000 to 1776 that is 1777, and the gap at 1901 plays no part.
INSTANTIATE_TEST_SUITE_P(
    Runs, FirstFreeNumber,
    ::testing::Values(
        FreeNumberCase{"NoTicket", {}, {}, 1000, 1000},
        FreeNumberCase{"TheStartIsFree", {{1001, 3000}}, {}, 1000, 1000},
        FreeNumberCase{"GapAfterTheStart", {{1000, 1000}, {1002, 3000}}, {}, 1000, 1001},
        FreeNumberCase{"GapInTheMiddle", {{1000, 2344}, {2346, 5000}}, {}, 1000, 2345},
        FreeNumberCase{"GapAtTheEnd", {{1000, 4999}}, {}, 1000, 5000},
        FreeNumberCase{"GapsFurtherOnDoNotCount", {{1000, 1776}, {1778, 1900}, {1902, 2000}}, {}, 1200, 1777},
        FreeNumberCase{"TheRunCrossesToLongerNumbers", {{900, 10499}}, {}, 900, 10500},
        FreeNumberCase{"TheRunEndsWhereLongerNumbersBegin", {{10, 9999}}, {}, 10, 10000},
        FreeNumberCase{"LongerNumbersSortInsideTheRun",
                       {{2000, 2100}, {2024000, 2025999}, {20240, 20249}},
                       {},
                       2000,
                       2101},
        FreeNumberCase{"AGapAmongLongerNumbers", {{2000, 2023}, {2025, 2100}, {2024000, 2024999}}, {}, 2000, 2024},
        FreeNumberCase{"LookalikeTextsAreOtherNumbers",
                       {{1000, 1499}, {1501, 1600}},
                       {"1500 ", "15O0", "01500", "1.5e3", "+1500", "150", "15000"},
                       1000,
                       1500},
        FreeNumberCase{"NegativeNumbersCountUpToZero", {{-150, 20}}, {"-0", "-05"}, -150, 21},
        FreeNumberCase{"AGapAmongNegativeNumbers", {{-150, -38}, {-36, 5}}, {}, -150, -37},
        FreeNumberCase{"TheLargestNumberIsFree", {{kLargest - 40, kLargest - 1}}, {}, kLargest - 40, kLargest},
        FreeNumberCase{"EveryNumberToTheLargestIsTaken", {{kLargest - 40, kLargest}}, {}, kLargest - 40,
                       std::nullopt}));

// Random files against counting on one number at a time: runs of taken
// numbers around the points where the texts change length, longer numbers
// that sort among a run's texts, and texts that only look like numbers.
TEST_F(TicketStoreTest, FirstFreeNumberIsWhatCountingOnFindsOnRandomFiles) {
  // The seed is fixed so that a failing round can be repeated with the same build. Another
  // standard library may draw other files, as the distribution's algorithm is not laid down by the
  // standard.
  std::mt19937_64 rng(20240305);
  auto pick = [&](long long low, long long high) {
    return std::uniform_int_distribution<long long>(low, high)(rng);
  };
  // Mostly the points where a text gains or loses a digit, on both sides of zero. 2024 and 20240
  // are there because the one text begins the other.
  const long long around[] = {0, 10, 99, 100, 999, 1000, 2024, 9999, 10000, 20240, -10, -100};
  auto near = [&](long long spread) { return around[pick(0, std::size(around) - 1)] + pick(-spread, spread); };
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::set<std::string> taken;
    ASSERT_TRUE(db_.execute("DELETE FROM 收购数据表"));
    ASSERT_TRUE(db_.begin_transaction());
    // Runs may overlap and draw the same number twice. OR IGNORE skips it in the table just as the
    // set does, so both hold exactly the same texts.
    auto add = [&](const std::string& number) {
      ASSERT_TRUE(db_.execute("INSERT OR IGNORE INTO 收购数据表 (检质证号, 品名) VALUES (?, '玉米')", {number}));
      taken.insert(number);
    };
    for (long long runs = pick(1, 6); runs > 0; --runs) {
      const long long from = near(150);
      for (long long n = from, end = from + pick(1, 400); n < end; ++n) add(std::to_string(n));
    }
    // A crowd is one head followed by tails of one width counted from zero: 2024 with width 2
    // gives 202400, 202401 and so on, which sort directly after 2024 and before 2025.
    for (long long crowds = pick(0, 4); crowds > 0; --crowds) {
      const std::string head = std::to_string(near(50));
      const long long width = pick(1, 3);
      // Ten to the power of the width. Adding it to k and cutting off the first digit pads with
      // zeros: for width 2, k = 7 gives 107 and then "07".
      const long long tail_numbers = width == 1 ? 10 : width == 2 ? 100 : 1000;
      for (long long k = 0, n = pick(1, tail_numbers); k < n; ++k)
        add(head + std::to_string(tail_numbers + k).substr(1));
    }
    // All but "0" make a text that is no number of a run; "0" makes a real one, ten times as
    // large, that sorts next to the original.
    const char* const endings[] = {" ", "a", ".5", "e1", "x", "-", "0"};
    for (int k = 0; k < 20; ++k) {
      const std::string n = std::to_string(near(150));
      switch (pick(0, 3)) {
        case 0: add("0" + n); break;
        case 1: add(n + endings[pick(0, std::size(endings) - 1)]); break;
        case 2: add("+" + n); break;
        // Swaps the last character for a letter, 1500 to 150a, which keeps the length of the text.
        // The max keeps at least one character, so 5 becomes 5a and not a bare letter.
        default: add(n.substr(0, std::max<std::size_t>(1, n.size() - 1)) + "a"); break;
      }
    }
    ASSERT_TRUE(db_.commit());
    for (int q = 0; q < 40; ++q) {
      const long long start = near(200);
      // The slow but obvious answer, counting on through the set one number at a time. The set is
      // finite and its numbers are small, so the loop ends without overflow.
      long long free = start;
      while (taken.count(std::to_string(free))) ++free;
      ASSERT_EQ(store::first_free_ticket_number(db_, start), free) << "from " << start;
    }
  }
}

TEST_F(TicketStoreTest, AFailingStatementGivesNoFreeNumber) {
  for (int n = 1000; n < 1300; ++n) add_ticket(std::to_string(n), QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
  // Each text occurs in a statement that this search needs. If one were never run, nothing would
  // be refused and the result would be 1300, so the case also proves that the statement is
  // reached.
  for (const char* failing : {"WITH RECURSIVE", "OFFSET", "BETWEEN"}) {
    db_.set_statement_hook([&](std::string_view s) { return s.find(failing) == std::string_view::npos; });
    EXPECT_EQ(store::first_free_ticket_number(db_, 1000), std::nullopt) << failing;
  }
  // With the hook removed the same file gives 1300, the number after the run, so the empty results
  // above came from the refused statements and not from the data.
  db_.set_statement_hook({});
  EXPECT_EQ(store::first_free_ticket_number(db_, 1000), 1300);
}

TEST_F(TicketStoreTest, TheDefaultProposalSeamIsThisBuildsRule) {
  text::ScopedTestClock clock(QDateTime(QDate(2024, 11, 1), QTime(9, 0)));
  // Default constructed, with nothing assigned: `propose` must already hold a rule that can be
  // called.
  const tickets::NumberProposal seam;
  ASSERT_TRUE(seam.propose);
  // The prefix is the year, the month in two digits and the day without padding: 1 November gives
  // 2024111, as 5 March gave 2024035, and the first ticket adds 001.
  EXPECT_EQ(seam.propose(db_), "2024111001");
}

}  // namespace
