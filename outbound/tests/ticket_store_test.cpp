// The outbound ticket statements on a small data file: the reads and their
// "first", what each save writes and leaves, the plan totals, a ticket that
// is no longer there, and every step (and the commit) made to fail leaving
// the file exactly as it was.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "outbound/store.h"
#include "outbound/tests/outbound_fixture.h"
#include "outbound/ticket_rules.h"
#include "platform/text/text.h"

namespace {

using outbound_test::Rows;
namespace store = outbound::store;
using store::TicketDeletion;
using store::TicketSave;

// Month, day and hour have one digit here, so the stored text 2024年3月5日 8:07:09 shows that these
// stay unpadded while minutes and seconds get two digits.
const QDateTime kWeighed(QDate(2024, 3, 5), QTime(8, 7, 9));
// Differs from kWeighed so that a date rewritten by a later save can be told from the one the
// first weighing stored.
const QDateTime kLater(QDate(2024, 3, 5), QTime(10, 30, 0));

// Boxes a first weighing must leave alone hold telltale values (gross 99999, net 1, amount 2), so
// a save that wrote them would show up in the row. The quotes in the ship-to address would break a
// statement that pasted the text in unescaped.
store::TicketForm tare_form(const std::string& plate) {
  store::TicketForm f;
  f.plan_number = "JH0001";
  f.contract_number = "HT-合同";  // not written by the weighing saves
  f.shipper = "测试粮库";
  f.consignee = "远禾集团";
  f.ship_from_address = "五常";
  f.ship_to_address = "大连 '港'";
  f.variety = "玉米";
  f.gross = "99999";  // not written by the first weighing
  f.tare = "15000";
  f.net = "1";
  f.price = "1.2345";
  f.amount = "2";
  f.storage_place = "k-1";
  f.carrier = "顺达运输";
  f.driver = "张师傅";
  f.driver_phone = "131";
  f.plate = plate;
  return f;
}

// Replaces just the three boxes of the second weighing. The net is passed as typed text and need
// not equal gross minus tare, because the tests expect the save to take the net box rather than
// compute it.
store::TicketForm gross_form(const store::TicketForm& tare, const char* gross, const char* net, const char* amount) {
  store::TicketForm f = tare;
  f.gross = gross;
  f.net = net;
  f.amount = amount;
  return f;
}

// Gives each test the three plans below and helpers that build tickets through the store's own
// saves, so ids, states and totals come about as they do in use. The connection db_ and the
// helpers rows, run, raw and refuse are inherited.
class TicketStore : public outbound_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // JH0001 starts at 5000 so that adding to a total differs from overwriting it. The plan with
    // an empty number and 7 exposes an update that matches a ticket without a plan to that row.
    run("INSERT INTO 出库计划 (计划号, 品种, 完成数量) VALUES ('JH0001', '玉米', 5000), ('JH0002', '大豆', 0), "
        "('', '空号', 7)");
  }

  // Every row of the ticket tables and the plans, in key order.
  Rows snapshot() {
    Rows all;
    for (const char* table : {"检斤出库单", "已改出库单", "出库计划"}) {
      for (auto& row : rows(std::string("SELECT * FROM ") + table + " ORDER BY 1")) {
        // The table's name goes in front of each row, so equal rows of two tables cannot stand in
        // for each other when snapshots are compared.
        row.insert(row.begin(), table);
        all.push_back(row);
      }
    }
    return all;
  }

  // ID order is the order of the insert in SetUp, so the expected lists name JH0001, JH0002 and
  // the empty number in that order.
  Rows totals() { return rows("SELECT 计划号, 完成数量 FROM 出库计划 ORDER BY ID"); }

  // A refused save is reported as a test failure and gives id 0, so the test goes on without
  // reading an empty optional. The fixed clock is why the expected dates of a first weighing read
  // 8:07:09.
  long long weigh_tare(const std::string& number, const std::string& plate, bool manual = false) {
    text::ScopedTestClock clock(kWeighed);
    const std::optional<long long> id = store::save_tare(db_, number, tare_form(plate), manual);
    EXPECT_TRUE(id) << number;
    return id.value_or(0);
  }

  // A complete ticket of the plan: tare 15000, gross 16000.7, the net typed
  // 1000.7 and held as 1000.
  long long complete_ticket(const std::string& number, const std::string& plan_number) {
    const long long id = weigh_tare(number, "黑A" + number);
    store::TicketForm f = gross_form(tare_form("黑A" + number), "16000.7", "1000.7", "1235.36");
    f.plan_number = plan_number;
    EXPECT_EQ(store::save_gross(db_, id, f, false), TicketSave::kSaved);
    return id;
  }
};

// ---- reads -----------------------------------------------------------------------

TEST_F(TicketStore, PendingTicketsAndNumbersReadTheFirstRowById) {
  // With no tickets the largest number is an empty text, which is a successful answer and differs
  // from the empty optional of a failed query below.
  EXPECT_EQ(store::largest_ticket_number(db_), "");
  EXPECT_EQ(store::next_ticket_number(db_), "CK00001");
  complete_ticket("CK00001", "JH0001");
  // The numbers are stored out of order on purpose: ids 2, 3 and 4 carry CK00041, CK00003 and
  // CK00003, so a read ordered by number would pick a different row than one ordered by id.
  weigh_tare("CK00041", "黑A1");
  weigh_tare("CK00003", "黑A1");
  weigh_tare("CK00003", "黑B2");
  // A query without ORDER BY would now come reversed.
  run("PRAGMA reverse_unordered_selects = ON");

  const store::TicketRead pending = store::pending_ticket_of_plate(db_, "黑A1");
  ASSERT_TRUE(pending.ok);
  ASSERT_TRUE(pending.ticket);
  // Both id 2 and id 3 are pending for this plate, and the lower id wins although id 3 has the
  // smaller number.
  EXPECT_EQ(pending.ticket->id, 2);
  EXPECT_EQ(pending.ticket->ticket_number, "CK00041");
  EXPECT_EQ(pending.ticket->state, outbound::kTareWeighed);
  const store::TicketRead none = store::pending_ticket_of_plate(db_, "黑ACK00001");  // complete, not pending
  EXPECT_TRUE(none.ok);
  EXPECT_FALSE(none.ticket);

  // One entry per pending ticket, with repeated plates kept; the completed ticket's plate is not
  // in the list.
  EXPECT_EQ(store::yard_plates(db_), (std::vector<std::string>{"黑A1", "黑A1", "黑B2"}));
  EXPECT_EQ(store::ticket_by_number(db_, "CK00003").ticket->id, 3);
  EXPECT_EQ(store::ticket_by_number(db_, "CK00003").ticket->plate, "黑A1");
  EXPECT_FALSE(store::ticket_by_number(db_, "CK00009").ticket);
  EXPECT_EQ(store::largest_ticket_number(db_), "CK00041");
  EXPECT_EQ(store::next_ticket_number(db_), "CK00042");

  // With its query refused, each read must report failure instead of an empty result. If
  // next_ticket_number took the failure for an empty table, it would hand out CK00001 a second
  // time.
  refuse("SELECT");
  EXPECT_FALSE(store::pending_ticket_of_plate(db_, "黑A1").ok);
  EXPECT_FALSE(store::ticket_by_number(db_, "CK00003").ok);
  EXPECT_FALSE(store::yard_plates(db_));
  EXPECT_FALSE(store::largest_ticket_number(db_));
  EXPECT_FALSE(store::next_ticket_number(db_));
}

// ---- the first weighing ------------------------------------------------------------

TEST_F(TicketStore, TheFirstWeighingStoresTheTareTicket) {
  const long long id = weigh_tare("CK00001", "黑A12345", true);
  EXPECT_EQ(id, 1);
  // The typeof columns are needed because a null reads back as an empty text in Rows, as the
  // pending row of the second-weighing test shows. They prove that gross, net and amount are null
  // and not empty texts.
  EXPECT_EQ(rows("SELECT 单号, 计划号, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品名, 日期, 皮重, 单价, 出货仓位, "
                 "承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, 检斤状态, 手工标志, 修改标志, "
                 "typeof(毛重), typeof(净重), typeof(金额), typeof(日期) FROM 检斤出库单"),
            (Rows{{"CK00001", "JH0001", "", "测试粮库", "远禾集团", "五常", "大连 '港'", "玉米", "2024年3月5日 8:07:09",
                   "15000", "1.2345", "k-1", "顺达运输", "张师傅", "131", "黑A12345", "", "0", "0", "1", "真", "假",
                   "null", "null", "null", "text"}}));
  EXPECT_EQ(totals(), (Rows{{"JH0001", "5000"}, {"JH0002", "0"}, {"", "7"}})) << "the tare counts for no plan";
}

TEST_F(TicketStore, AFirstWeighingWithoutANumberOrWithANumberBoxThatIsNoneStoresNothing) {
  const Rows before = snapshot();
  EXPECT_FALSE(store::save_tare(db_, "", tare_form("黑A1"), false)) << "the number's query failed";
  // A text that is not a plain number stops the whole save: "15 000" is not cut to 15, and "1e4"
  // is not taken as 10000.
  for (const char* tare : {"", "abc", "15 000", "1e4"}) {
    store::TicketForm f = tare_form("黑A1");
    f.tare = tare;
    EXPECT_FALSE(store::save_tare(db_, "CK00001", f, false)) << "皮重 \"" << tare << "\"";
  }
  store::TicketForm f = tare_form("黑A1");
  f.price = "一元";
  EXPECT_FALSE(store::save_tare(db_, "CK00001", f, false));
  EXPECT_EQ(snapshot(), before);
}

// ---- the second weighing -------------------------------------------------------------

TEST_F(TicketStore, TheSecondWeighingCompletesTheLoadedRowAndCountsItsNetForThePlan) {
  // Weighed with the manual mark set, while the second weighing passes false; the mark must end as
  // 假, since each weighing writes its own.
  const long long first = weigh_tare("CK00001", "黑A1", true);
  const long long other = weigh_tare("CK00001", "黑A1");  // the same number again: the id tells them apart
  run("UPDATE 检斤出库单 SET 合同号 = 'HT-改' WHERE id = 1");  // as a modification may have set it
  // The amount ends in half a cent, so 24690.005 must be stored as 24690.01. The plate 黑Z9 must
  // not replace 黑A1.
  store::TicketForm f = gross_form(tare_form("黑Z9"), "35000", "20000", "24690.005");
  f.plan_number = "jh0001";  // texts compare without case, as the data file's do
  f.tare = "1";              // neither the tare nor the plate is written now
  f.variety = "玉米二等";
  {
    text::ScopedTestClock clock(kLater);
    EXPECT_EQ(store::save_gross(db_, first, f, false), TicketSave::kSaved);
  }
  // Row 2 shares number and plate with row 1 and must still look as its first weighing left it. In
  // row 1 the date moves to the second weighing, and the plan number is kept as typed, in lower
  // case.
  EXPECT_EQ(rows("SELECT id, 单号, 计划号, 合同号, 品名, 日期, 皮重, 毛重, 净重, 单价, 金额, 车号, 车型, 检斤状态, 手工标志, "
                 "修改标志 FROM 检斤出库单 ORDER BY id"),
            (Rows{{"1", "CK00001", "jh0001", "HT-改", "玉米二等", "2024年3月5日 10:30:00", "15000", "35000", "20000",
                   "1.2345", "24690.01", "黑A1", "", "2", "假", "假"},
                  {"2", "CK00001", "JH0001", "", "玉米", "2024年3月5日 8:07:09", "15000", "", "", "1.2345", "", "黑A1",
                   "", "1", "假", "假"}}));
  EXPECT_EQ(other, 2);
  // 5000 + 20000 = 25000: the lower-case jh0001 in the form still reaches the plan JH0001.
  EXPECT_EQ(totals(), (Rows{{"JH0001", "25000"}, {"JH0002", "0"}, {"", "7"}}));

  // Without a plan number no plan changes, not even one without a number.
  const long long third = weigh_tare("CK00002", "黑C3");
  store::TicketForm no_plan = gross_form(tare_form("黑C3"), "16000", "1000", "1234.50");
  no_plan.plan_number = "";
  EXPECT_EQ(store::save_gross(db_, third, no_plan, true), TicketSave::kSaved);
  EXPECT_EQ(rows("SELECT 手工标志 FROM 检斤出库单 WHERE id = 3"), (Rows{{"真"}}));
  EXPECT_EQ(totals(), (Rows{{"JH0001", "25000"}, {"JH0002", "0"}, {"", "7"}}));
}

TEST_F(TicketStore, ASecondWeighingOfATicketNoLongerPendingChangesNothing) {
  const long long done = complete_ticket("CK00001", "JH0001");
  const long long gone = weigh_tare("CK00002", "黑A2");
  run("DELETE FROM 检斤出库单 WHERE id = " + std::to_string(gone));
  const Rows before = snapshot();
  const store::TicketForm f = gross_form(tare_form("黑A1"), "35000", "20000", "24690.00");
  // The form names an existing plan and a net of 20000, so a save that updated the plan without
  // first finding a pending ticket would change JH0001's total.
  EXPECT_EQ(store::save_gross(db_, done, f, false), TicketSave::kTicketFailed) << "completed meanwhile";
  EXPECT_EQ(store::save_gross(db_, gone, f, false), TicketSave::kTicketFailed) << "deleted meanwhile";
  // A number box that is none fails the ticket's step.
  const long long pending = weigh_tare("CK00003", "黑A3");
  const Rows with_pending = snapshot();
  // Empties one box at a time and leaves the other three valid, so each of them is shown to be
  // enough to stop the save.
  for (auto box : {&store::TicketForm::gross, &store::TicketForm::net, &store::TicketForm::price,
                   &store::TicketForm::amount}) {
    store::TicketForm bad = f;
    bad.*box = "";
    EXPECT_EQ(store::save_gross(db_, pending, bad, false), TicketSave::kTicketFailed);
  }
  EXPECT_EQ(snapshot(), with_pending);
  run("DELETE FROM 检斤出库单 WHERE id = " + std::to_string(pending));
  EXPECT_EQ(snapshot(), before);
}

// ---- modification ------------------------------------------------------------------------

TEST_F(TicketStore, ACorrectionOfAPendingTicketKeepsItsEarlierStateAndItsWeighingMarks) {
  const long long id = weigh_tare("CK00001", "黑A1", true);
  store::TicketForm f = tare_form("黑A1改");
  f.tare = "14500";
  f.gross = "30000";  // a pending ticket's gross is not written
  f.net = "15500";
  f.amount = "1";
  f.contract_number = "HT-7";
  f.plan_number = "JH0002";
  {
    text::ScopedTestClock clock(kLater);
    // The braces describe the ticket as it was loaded: id, state, net in whole kilograms and plan
    // number. The form then holds the new values, so the save can compare old with new.
    EXPECT_EQ(store::save_correction(db_, {id, outbound::kTareWeighed, 0, "JH0001"}, f), TicketSave::kSaved);
  }
  // The form carries gross, net and amount, yet all three stay null because the loaded state is a
  // tare. The manual mark 真 survives, and only the modification mark is raised.
  EXPECT_EQ(rows("SELECT 单号, 计划号, 合同号, 日期, 皮重, typeof(毛重), typeof(净重), typeof(金额), 车号, 检斤状态, "
                 "手工标志, 修改标志 FROM 检斤出库单"),
            (Rows{{"CK00001", "JH0002", "HT-7", "2024年3月5日 10:30:00", "14500", "null", "null", "null", "黑A1改", "1",
                   "真", "真"}}));
  // The history row holds the values from before the save, including the modification mark 假, and
  // adds the time of the modification.
  EXPECT_EQ(rows("SELECT 单号, 计划号, 合同号, 日期, 皮重, 车号, 检斤状态, 手工标志, 修改标志, 修改时间 FROM 已改出库单"),
            (Rows{{"CK00001", "JH0001", "", "2024年3月5日 8:07:09", "15000", "黑A1", "1", "真", "假",
                   "2024年3月5日 10:30:00"}}));
  // The ticket moved from JH0001 to JH0002, but no total follows, because a ticket without a net
  // has counted for neither plan.
  EXPECT_EQ(totals(), (Rows{{"JH0001", "5000"}, {"JH0002", "0"}, {"", "7"}}));
}

TEST_F(TicketStore, CorrectionsOfACompleteTicketMoveItsNetBetweenPlans) {
  const long long id = complete_ticket("CK00001", "JH0001");  // net typed 1000.7, held 1000
  EXPECT_EQ(totals(), (Rows{{"JH0001", "6000"}, {"JH0002", "0"}, {"", "7"}}));
  store::TicketForm f = gross_form(tare_form("黑ACK00001"), "16200", "1200", "1481.40");
  // The same plan: its total moves by the difference of the whole kilograms.
  EXPECT_EQ(store::save_correction(db_, {id, outbound::kComplete, 1000, "JH0001"}, f), TicketSave::kSaved);
  EXPECT_EQ(totals(), (Rows{{"JH0001", "6200"}, {"JH0002", "0"}, {"", "7"}}));
  // Another plan: the old one gives back what it had, the new one gets the new net.
  f.plan_number = "JH0002";
  f.net = "1100";
  // JH0001 gives back 1200 (6200 - 1200 = 5000) and JH0002 gains 1100 from 0.
  EXPECT_EQ(store::save_correction(db_, {id, outbound::kComplete, 1200, "JH0001"}, f), TicketSave::kSaved);
  EXPECT_EQ(totals(), (Rows{{"JH0001", "5000"}, {"JH0002", "1100"}, {"", "7"}}));
  // No plan any more.
  f.plan_number = "";
  // JH0002 falls from 1100 to 0, and the plan with the empty number keeps its 7 although the
  // ticket's plan number is now empty too.
  EXPECT_EQ(store::save_correction(db_, {id, outbound::kComplete, 1100, "JH0002"}, f), TicketSave::kSaved);
  EXPECT_EQ(totals(), (Rows{{"JH0001", "5000"}, {"JH0002", "0"}, {"", "7"}}));

  EXPECT_EQ(rows("SELECT 毛重, 净重, 金额, 检斤状态, 修改标志 FROM 检斤出库单"), (Rows{{"16200", "1100", "1481.4", "2", "真"}}));
  EXPECT_EQ(rows("SELECT 计划号, 净重, 修改标志 FROM 已改出库单 ORDER BY ID"),
            (Rows{{"JH0001", "1000", "假"}, {"JH0001", "1200", "真"}, {"JH0002", "1100", "真"}}))
      << "each save keeps the state before it";
}

TEST_F(TicketStore, ACorrectionOfATicketThatChangedOrWentChangesNothing) {
  const long long id = weigh_tare("CK00001", "黑A1");
  const store::TicketForm f = gross_form(tare_form("黑A1"), "16000", "1000", "1234.50");
  const long long done = complete_ticket("CK00002", "JH0001");
  const Rows before = snapshot();
  // Loaded in state 1, complete by now: the update finds no row.
  EXPECT_EQ(store::save_correction(db_, {done, outbound::kTareWeighed, 0, "JH0001"}, f), TicketSave::kTicketFailed);
  // No ticket has id 99. The result names the copy and not the ticket, which shows that the old
  // row is copied to the history before the update is tried.
  EXPECT_EQ(store::save_correction(db_, {99, outbound::kComplete, 0, "JH0001"}, f), TicketSave::kCopyFailed);
  EXPECT_EQ(store::save_correction(db_, {id, 0, 0, ""}, f), TicketSave::kTicketFailed) << "no state to save";
  store::TicketForm bad = f;
  bad.tare = "x";
  EXPECT_EQ(store::save_correction(db_, {id, outbound::kTareWeighed, 0, ""}, bad), TicketSave::kTicketFailed);
  // The history table is part of the snapshot, so a copy made before a failed update must have
  // been rolled back as well.
  EXPECT_EQ(snapshot(), before);
}

// ---- deletion -------------------------------------------------------------------------------

TEST_F(TicketStore, ADeletedCompleteTicketTakesItsWholeKilogramsFromItsPlan) {
  const long long complete = complete_ticket("CK00001", "JH0001");  // net typed 1000.7, held 1000
  const long long pending = weigh_tare("CK00002", "黑A2");
  EXPECT_EQ(store::delete_ticket(db_, pending), TicketDeletion::kDeleted);
  EXPECT_EQ(totals(), (Rows{{"JH0001", "6000"}, {"JH0002", "0"}, {"", "7"}})) << "a tare counted for no plan";
  EXPECT_EQ(store::delete_ticket(db_, complete), TicketDeletion::kDeleted);
  EXPECT_EQ(totals(), (Rows{{"JH0001", "5000"}, {"JH0002", "0"}, {"", "7"}}));
  EXPECT_EQ(rows("SELECT count(*) FROM 检斤出库单"), (Rows{{"0"}}));
  EXPECT_EQ(rows("SELECT count(*) FROM 已改出库单"), (Rows{{"0"}})) << "a deletion keeps no history";
  // Deleting the same id twice is told apart from a failed step, and the total is not reduced a
  // second time.
  EXPECT_EQ(store::delete_ticket(db_, complete), TicketDeletion::kNotFound);
}

// ---- the plans' totals -------------------------------------------------------------------------

// Every way a total moves, with nets typed whole and with a fraction: after
// each step a plan's 完成数量 is exactly the sum of the nets its complete
// tickets hold, and every net held is whole kilograms.
TEST_F(TicketStore, APlansTotalIsTheSumOfItsCompleteTicketsNetsAfterEverySave) {
  // The starting totals of 5000 and 7 belong to no ticket, so they must be cleared before a total
  // can equal the sum of its tickets.
  run("UPDATE 出库计划 SET 完成数量 = 0");
  enum Kind { kGross, kCorrect, kDelete };
  struct Step {
    Kind kind;
    const char* ticket;
    const char* net;   // the box as typed
    const char* plan;  // the plan the form names
  };
  // JH0001 runs 30260, 31260, then stays at 31260 because 30260.7 and 30260.2 both hold 30260.
  // Moving CK00002 with 999.9 leaves 30260 there and gives JH0002 999. The nets 0.9 and -0.4 both
  // hold 0, so cutting is toward zero on either side.
  const std::vector<Step> steps = {
      {kGross, "CK00001", "30260.7", "JH0001"},  {kGross, "CK00002", "1000", "JH0001"},
      {kCorrect, "CK00001", "30260.2", "JH0001"}, {kCorrect, "CK00002", "999.9", "JH0002"},
      {kGross, "CK00003", "0.9", "JH0002"},       {kCorrect, "CK00001", "12", "JH0001"},
      {kDelete, "CK00001", "", ""},               {kCorrect, "CK00002", "1200.5", "JH0001"},
      {kGross, "CK00004", "-0.4", "JH0001"},      {kDelete, "CK00002", "", ""},
      {kDelete, "CK00003", "", ""},               {kDelete, "CK00004", "", ""},
  };
  // Stores one tare per step, so a number has as many rows as it has steps. ticket_by_number takes
  // the lowest id, so the steps of a number act on its first row, and the further rows stay
  // pending and count for no plan.
  for (const Step& step : steps) weigh_tare(step.ticket, std::string("黑A") + step.ticket);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.ticket + " " + step.net);
    // Read anew for each step, because a correction needs the state, net and plan that the
    // previous step left.
    const store::TicketRead read = store::ticket_by_number(db_, step.ticket);
    ASSERT_TRUE(read.ticket);
    const outbound::OutboundTicket& t = *read.ticket;
    store::TicketForm f = gross_form(tare_form(t.plate), "40000", step.net, "1.00");
    f.plan_number = step.plan;
    switch (step.kind) {
      case kGross:
        ASSERT_EQ(store::save_gross(db_, t.id, f, false), TicketSave::kSaved);
        break;
      case kCorrect:  // loaded as the modification window loads it
        ASSERT_EQ(store::save_correction(db_, {t.id, t.state, outbound::whole_kilograms(t.net), t.plan_number}, f),
                  TicketSave::kSaved);
        break;
      case kDelete:
        ASSERT_EQ(store::delete_ticket(db_, t.id), TicketDeletion::kDeleted);
        break;
    }
    // The expected totals are computed from the tickets themselves. SQLite's total() gives zero
    // for a plan without complete tickets, where sum() would give null.
    EXPECT_EQ(totals(), rows("SELECT p.计划号, (SELECT total(t.净重) FROM 检斤出库单 t WHERE t.计划号 = p.计划号 "
                             "AND t.检斤状态 = 2) FROM 出库计划 p ORDER BY p.ID"));
    EXPECT_EQ(rows("SELECT 单号, 净重 FROM 检斤出库单 WHERE 检斤状态 = 2 AND 净重 <> CAST(净重 AS INTEGER)"), Rows{})
        << "a net held with a fraction";
  }
  EXPECT_EQ(totals(), (Rows{{"JH0001", "0"}, {"JH0002", "0"}, {"", "0"}})) << "every ticket gone";
}

// ---- every step failing ----------------------------------------------------------------------

// Another program reading the data file: until it ends its read a commit
// cannot take the file.
class HeldRead {
 public:
  // BEGIN alone takes no lock in SQLite; the SELECT takes the shared one, and the open transaction
  // keeps it after the statement has finished.
  explicit HeldRead(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    ok_ = sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM 检斤出库单", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~HeldRead() {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  // Must be checked before the save runs: without the lock the commit would go through and the
  // case would test nothing.
  bool ok() const { return ok_; }

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

// Each case sets exactly one of trigger, refused and held_read. The texts are borrowed pointers,
// so the strings behind them must outlive the cases.
struct Fault {
  const char* what;
  const char* trigger;  // a trigger that refuses the step, or
  const char* refused;  // a statement the connection refuses
  bool held_read;       // a reader that keeps the commit from the file
  int result;           // the save's result (TicketSave, TicketDeletion, or 0: the tare refused)
};

TEST_F(TicketStore, EverySaveFailingAtAnyStepLeavesTheFileAsItWas) {
  const long long pending = weigh_tare("CK00001", "黑A1");
  const long long complete = complete_ticket("CK00002", "JH0001");
  const store::TicketForm f = gross_form(tare_form("黑A1"), "35000", "20000", "24690.00");
  // The commit cases wait for a reader that does not let go, so a short timeout makes them fail
  // quickly.
  db_.set_busy_timeout(50);

  struct Save {
    const char* what;
    // Returns int so that saves with different result types fit one list. The lambdas capture the
    // test's locals by reference and run only while those are alive.
    std::function<int()> run;
    std::vector<Fault> faults;
  };
  // RAISE(ABORT) undoes the refused statement but leaves the transaction open, so the rollback of
  // the earlier steps has to come from the save itself. One trigger name is enough because a case
  // has at most one trigger and drops it afterwards.
  const auto on = [](const char* table, const char* event) {
    return std::string("CREATE TRIGGER test_refuse BEFORE ") + event + " ON " + table +
           " BEGIN SELECT RAISE(ABORT, 'refused'); END";
  };
  // Named variables rather than temporaries, because the cases keep their c_str() pointers.
  const std::string refuse_ticket_insert = on("检斤出库单", "INSERT");
  const std::string refuse_ticket_update = on("检斤出库单", "UPDATE");
  const std::string refuse_ticket_delete = on("检斤出库单", "DELETE");
  const std::string refuse_plan_update = on("出库计划", "UPDATE");
  const std::string refuse_copy = on("已改出库单", "INSERT");
  const int tare_refused = 0;
  // Faults are listed in the order of a save's steps. The first weighing has no plan case, as a
  // tare counts for no plan, and its result cannot tell the steps apart: save_tare yields an id or
  // nothing, mapped to 1 or 0.
  const std::vector<Save> saves = {
      {"first weighing",
       [&] { return store::save_tare(db_, "CK00003", tare_form("黑A3"), false) ? 1 : tare_refused; },
       {{"the insert", refuse_ticket_insert.c_str(), nullptr, false, tare_refused},
        {"the begin", nullptr, "BEGIN", false, tare_refused},
        {"the commit", nullptr, nullptr, true, tare_refused}}},
      {"second weighing", [&] { return static_cast<int>(store::save_gross(db_, pending, f, false)); },
       {{"the begin", nullptr, "BEGIN", false, static_cast<int>(TicketSave::kBeginFailed)},
        {"the ticket", refuse_ticket_update.c_str(), nullptr, false, static_cast<int>(TicketSave::kTicketFailed)},
        {"the plan", refuse_plan_update.c_str(), nullptr, false, static_cast<int>(TicketSave::kPlanFailed)},
        {"the commit", nullptr, nullptr, true, static_cast<int>(TicketSave::kCommitFailed)}}},
      {"correction",
       [&] { return static_cast<int>(store::save_correction(db_, {complete, outbound::kComplete, 1000, "JH0001"}, f)); },
       {{"the begin", nullptr, "BEGIN", false, static_cast<int>(TicketSave::kBeginFailed)},
        {"the copy", refuse_copy.c_str(), nullptr, false, static_cast<int>(TicketSave::kCopyFailed)},
        {"the ticket", refuse_ticket_update.c_str(), nullptr, false, static_cast<int>(TicketSave::kTicketFailed)},
        {"the plan", refuse_plan_update.c_str(), nullptr, false, static_cast<int>(TicketSave::kPlanFailed)},
        {"the commit", nullptr, nullptr, true, static_cast<int>(TicketSave::kCommitFailed)}}},
      {"deletion", [&] { return static_cast<int>(store::delete_ticket(db_, complete)); },
       {{"the begin", nullptr, "BEGIN", false, static_cast<int>(TicketDeletion::kBeginFailed)},
        {"the read", nullptr, "SELECT 检斤状态", false, static_cast<int>(TicketDeletion::kReadFailed)},
        {"the ticket", refuse_ticket_delete.c_str(), nullptr, false, static_cast<int>(TicketDeletion::kDeleteFailed)},
        {"the plan", refuse_plan_update.c_str(), nullptr, false, static_cast<int>(TicketDeletion::kPlanFailed)},
        {"the commit", nullptr, nullptr, true, static_cast<int>(TicketDeletion::kCommitFailed)}}},
  };
  // One snapshot serves all cases, since each must leave the file unchanged; a case that does
  // leave a change makes the later ones fail too.
  const Rows before = snapshot();
  for (const Save& save : saves) {
    for (const Fault& fault : save.faults) {
      SCOPED_TRACE(std::string(save.what) + ", failing " + fault.what);
      if (fault.trigger) raw(fault.trigger);
      // The refused text has to fit a statement the save really issues, such as the SELECT 检斤状态 of
      // the deletion, so rewording that statement means changing the case with it.
      if (fault.refused) refuse(fault.refused);
      {
        // The inner block ends the reader before the trigger is dropped, because that write needs
        // the file as well.
        std::optional<HeldRead> reader;
        if (fault.held_read) {
          reader.emplace(path_);
          ASSERT_TRUE(reader->ok());
        }
        EXPECT_EQ(save.run(), fault.result);
      }
      // Lifts the refusal of this case so that it does not reach the next one.
      db_.set_statement_hook({});
      raw("DROP TRIGGER IF EXISTS test_refuse");
      // A commit that fails because the file is busy leaves SQLite's transaction open, so this
      // holds only if the save rolls back after a failed commit too.
      EXPECT_FALSE(db_.in_transaction());
      EXPECT_EQ(snapshot(), before);
    }
  }
}

}  // namespace
