// The two saves on plain values: the validation, every step's failure
// leaving the data file as it was, what is stored, and the all-or-nothing
// rule under a failing commit and under a process killed at any moment.
#include "tickets/ticket_saving.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "formulas/tables.h"
#include "platform/db/connection.h"
#include "testing/test_data_file.h"

namespace t = formulas::tables;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The child process and check_after_kill both open the data file with this password, so it must
// stay the one test_data::create_and_open gives the file.
constexpr const char* kPassword = "kqm3857";

// Each test starts with db_ open on a fresh data file in a directory of its own, so tests share no
// rows and may run in any order.
class SavingCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { open_new(false); }

  // The connection is closed before it moves to another file, and the two schemas have different
  // file names, so a test that calls this again after SetUp creates the older file beside the
  // first one.
  void open_new(bool older) {
    db_.close();
    path_ = dir_.filePath(older ? "older.dat" : "sgdat.dat").toStdString();
    // A fatal failure inside the helper returns only from the helper; this wrapper makes it stop
    // here as well.
    ASSERT_NO_FATAL_FAILURE(test_data::create_and_open(db_, path_, older));
  }

  Rows rows(const std::string& sql) {
    return test_data::rows(db_, sql);
  }
  // A snapshot of the three tables the saves write, joined into one list. Each part has a fixed
  // order, so two snapshots are equal only if no row was added, lost or changed between them.
  Rows tables() {
    Rows all = rows("SELECT * FROM 收购数据表 ORDER BY rowid");
    for (auto& r : rows("SELECT * FROM 收购数据扩展表 ORDER BY rowid")) all.push_back(r);
    for (auto& r : rows("SELECT * FROM 售粮人 ORDER BY id")) all.push_back(r);
    return all;
  }

  // The hook refuses the statements that begin with `prefix`.
  void refuse(const std::string& prefix) {
    // rfind with position 0 tries the prefix only at the start of the statement, so the hook
    // returns false, which refuses, exactly when the statement begins with it. The prefix is
    // captured by value because the hook outlives this call; it stays set until a test replaces
    // it.
    db_.set_statement_hook([prefix](std::string_view s) { return s.rfind(prefix, 0) != 0; });
  }

  // A ticket that saves without error. The failure cases change one thing in it, so the step they
  // report can only come from that change.
  static tickets::GrossTicket gross(const std::string& number) {
    tickets::GrossTicket g;
    g.row.number = number;
    g.row.date = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    g.row.variety = "玉米";
    g.row.weigher = "张三";
    g.gross_text = "15000";
    g.slot_rows = {{1, "等级", "2"}, {2, "水分", "15"}, {3, "杂质", "2"}};
    return g;
  }
  // The figures follow from gross(): 15000 - 5000 - 30 = 9970, less 99.7 is 9870.3, and 9870.3 *
  // 2.28 = 22504.284. Three of the money values carry a third decimal so that rounding to cents
  // shows, and the moisture is 15.5 where gross() has 15 so that the slot update shows.
  static tickets::TareTicket tare(const std::string& number) {
    tickets::TareTicket k;
    k.row.number = number;
    k.row.weight_deduction = 99.7;
    k.row.price_deduction = 0.02;
    k.row.money_deduction = 5.005;
    k.row.net_after_deductions = 9870.3;
    k.row.settlement_price = 2.28;
    k.row.standard_price = 2.3;
    k.row.grain_value = 22504.284;
    k.tare_text = "5000";
    k.impurity_text = "30";
    k.net_text = "9970";
    k.amount_text = "22499.275";
    k.slot_rows = {{1, "等级", "2"}, {2, "水分", "15.5"}, {3, "杂质", "2"}};
    k.price_items = {{"杂质扣价", "0.02"}};
    k.weight_items = {{"水分扣量", "99.7"}};
    k.money_items = {{"卸车费", "5"}};
    return k;
  }

  // Declared before db_ and so destroyed after it: the directory outlives the connection that has
  // a file in it.
  QTemporaryDir dir_;
  std::string path_;
  db::Connection db_;
};

// ---- validation -------------------------------------------------------------------

TEST_F(SavingCoreTest, ValidationChecksBoundsWithinTheToleranceAndTheLengthInBytes) {
  // The checks below refer to the variety by its code 01, while the validation is called with its
  // name; this row ties the two together.
  ASSERT_TRUE(db_.execute("INSERT INTO 品种表 VALUES ('01', '玉米', TRUE, 2, '', '', FALSE, 0, '2.4', 0)"));
  for (const auto& [code, name] : std::vector<std::pair<const char*, const char*>>{
           {"1", "水分"}, {"2", "杂质"}, {"3", "色泽"}, {"4", "姓名"}, {"5", "容重"}}) {
    ASSERT_TRUE(t::insert_parameter_name(db_, code, name, true));
  }
  // The three numbers are the lower bound, the upper bound and the greatest length: moisture from
  // 10 to 30, at most 12 bytes.
  ASSERT_TRUE(t::insert_variety_parameter(db_, {"1", "01", true, "10", "30", "12", ""}));
  // With bounds 0 and 0 the text need not be a number. A length of 0 still counts as a limit, so
  // an empty impurity passes and "0", one byte long, fails.
  ASSERT_TRUE(t::insert_variety_parameter(db_, {"2", "01", true, "0", "0", "0", ""}));
  // The limit of 4 counts two bytes for a Chinese character, not the three of UTF-8: 好的 is 4 bytes
  // and passes, 好的吗 is 6 and fails.
  ASSERT_TRUE(t::insert_variety_parameter(db_, {"3", "01", true, "0", "0", "4", ""}));
  ASSERT_TRUE(t::insert_variety_parameter(db_, {"4", "01", true, "0", "0", "0", ""}));  // a fixed name
  ASSERT_TRUE(t::insert_variety_parameter(db_, {"5", "01", true, "700", "800", "3", ""}));  // in no slot

  struct Case {
    const char* moisture;
    const char* impurity;
    const char* colour;
    const char* failing;  // "" : all pass
    int slot;
  };
  // The tolerance lies between the two pairs of bounds cases: 9.99999995 is 0.00000005 under the
  // lower bound and passes, 9.9999 is 0.0001 under it and fails. In the last case moisture and
  // impurity both fail; moisture is reported because it is parameter 1, although it sits in slot
  // 2.
  for (const Case& c : {Case{"10", "", "", "", 0}, Case{"9.99999995", "", "", "", 0}, Case{"30.00000005", "", "", "", 0},
                        Case{"9.9999", "", "", "水分", 2}, Case{"30.0001", "", "", "水分", 2},
                        Case{"abc", "", "", "水分", 2}, Case{"15", "0", "", "杂质", 1}, Case{"15", "", "好的", "", 0},
                        Case{"15", "", "好的吗", "色泽", 3}, Case{"1234567890123", "1", "", "水分", 2}}) {
    formulas::ParameterSlots boxes{};
    boxes[0] = {"杂质", c.impurity};
    boxes[1] = {"水分", c.moisture};
    boxes[2] = {"色泽", c.colour};
    // Only the first slot of a name counts; the checks go in parameter
    // order, whatever the slots.
    boxes[4] = {"水分", "99"};
    const auto failure = tickets::validate_ticket_parameters(db_, "玉米", boxes);
    if (!*c.failing) {
      // failure->name is evaluated only when the expectation fails, which is just when failure
      // holds a value.
      EXPECT_FALSE(failure) << c.moisture << "/" << c.impurity << "/" << c.colour << ": " << failure->name;
      continue;
    }
    ASSERT_TRUE(failure) << c.moisture << "/" << c.impurity << "/" << c.colour;
    EXPECT_EQ(failure->name, c.failing);
    EXPECT_EQ(failure->slot, c.slot);
  }
  EXPECT_EQ(tickets::validation_message({"水分", 2}), "水分 没有通过检验,请核对有效性,或更改此品种参数的校验规则.");
  EXPECT_FALSE(tickets::validate_ticket_parameters(db_, "大豆", {})) << "a variety without checks";
}

// ---- the gross save ---------------------------------------------------------------

TEST_F(SavingCoreTest, GrossSaveWritesTheTicketAndItsSlotRows) {
  const auto result = tickets::save_gross_ticket(db_, gross("J1"));
  EXPECT_EQ(result.step, tickets::GrossSaveResult::Step::saved);
  // A ticket after the gross save is pending: the gross is marked done and the tare is not.
  // Booleans read back as 真 and 假.
  EXPECT_EQ(rows("SELECT 检质证号, 毛重, 毛检完成, 皮检完成 FROM 收购数据表"), (Rows{{"J1", "15000", "真", "假"}}));
  // 输入 is true for the rows that come from slots; the rows the tare save adds for computed items
  // have it false, and state_of tells them apart by it.
  EXPECT_EQ(rows("SELECT 参数名, 参数值, 输入 FROM 收购数据扩展表 WHERE 检质证号 = 'J1' ORDER BY rowid"),
            (Rows{{"等级", "2", "真"}, {"水分", "15", "真"}, {"杂质", "2", "真"}}));
  EXPECT_FALSE(tickets::gross_save_message(result));
}

// One way for the gross save to fail, either through a statement the hook refuses or through a
// change to a ticket that would otherwise be saved.
struct GrossCase {
  const char* name;
  const char* refused;  // statement prefix the hook refuses, or ""
  // May be empty, and is tested before the call because calling an empty std::function throws.
  std::function<void(tickets::GrossTicket&)> change;
  tickets::GrossSaveResult::Step step;
  // The failing slot's number counted from 1, or 0 when the failure is not in a slot.
  int slot;
  // For a slot the number in the text is the slot plus one: slot 3 gives 4 and slot 9 gives 10.
  // The ticket row and the commit both give 1.
  const char* message;
  const char* title;
};

// GoogleTest finds this overload by the type's namespace and shows the case's name in its output
// instead of the bytes of the struct.
void PrintTo(const GrossCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to a fixture that already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class GrossFailure : public SavingCoreTest, public ::testing::WithParamInterface<GrossCase> {};

TEST_P(GrossFailure, RollsBackAndNamesTheStep) {
  const GrossCase& c = GetParam();
  // J0 is in the file first, so the taken number has something to collide with and the snapshot is
  // not empty.
  ASSERT_EQ(tickets::save_gross_ticket(db_, gross("J0")).step, tickets::GrossSaveResult::Step::saved);
  const Rows before = tables();
  tickets::GrossTicket ticket = gross("J1");
  if (c.change) c.change(ticket);
  if (*c.refused) refuse(c.refused);
  const auto result = tickets::save_gross_ticket(db_, ticket);
  // The refusal is lifted before the checks, which run on the same connection.
  db_.set_statement_hook({});
  EXPECT_EQ(result.step, c.step);
  EXPECT_EQ(result.slot, c.slot);
  // The whole content is compared, so a ticket row or a first slot row left behind by a partial
  // rollback would show here.
  EXPECT_EQ(tables(), before);
  // A transaction left open would make the next save fail, since SQLite refuses a BEGIN inside
  // another.
  EXPECT_FALSE(db_.in_transaction());
  const auto message = tickets::gross_save_message(result);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text, c.message);
  EXPECT_EQ(message->title, c.title);
}

using Step = tickets::GrossSaveResult::Step;

// ThirdSlot fails once the ticket and two slot rows are written, so the rollback has rows to undo.
// NinthSlot is the fourth row in the list but reports 9, which shows that the slot comes from the
// row itself and not from its position.
INSTANTIATE_TEST_SUITE_P(
    Steps, GrossFailure,
    ::testing::Values(
        GrossCase{"Begin", "BEGIN", {}, Step::begin_failed, 0, "启动事务失败", ""},
        GrossCase{"TakenNumber", "", [](tickets::GrossTicket& g) { g.row.number = "J0"; }, Step::ticket_failed, 0,
                  "数据保存失败1!", "错误提示"},
        GrossCase{"GrossNotANumber", "", [](tickets::GrossTicket& g) { g.gross_text = "15000kg"; },
                  Step::ticket_failed, 0, "数据保存失败1!", "错误提示"},
        GrossCase{"GrossEmpty", "", [](tickets::GrossTicket& g) { g.gross_text = ""; }, Step::ticket_failed, 0,
                  "数据保存失败1!", "错误提示"},
        GrossCase{"ThirdSlot", "", [](tickets::GrossTicket& g) { g.slot_rows[2].text = ""; }, Step::slot_failed, 3,
                  "数据保存失败4!", "错误提示"},
        GrossCase{"NinthSlot", "",
                  [](tickets::GrossTicket& g) { g.slot_rows.push_back({9, "色泽", "好"}); }, Step::slot_failed, 9,
                  "数据保存失败10!", "错误提示"},
        GrossCase{"Commit", "COMMIT", {}, Step::commit_failed, 0, "数据保存失败1!", "错误提示"}));

TEST_F(SavingCoreTest, TheSellerIsInsertedOrUpdatedByItsId) {
  tickets::SellerBoxes boxes;
  boxes.values = {0, "王五", "2301", "东风乡", "139", "四轮车", "黑A1", "6222"};
  ASSERT_TRUE(tickets::record_seller(db_, 0, boxes));
  // An id of 0 or below means a seller who is not in the table yet, so both calls insert a row.
  ASSERT_TRUE(tickets::record_seller(db_, -1, boxes));
  const long long id = db_.last_insert_id();
  // An update writes only what is set in boxes.update. boxes.values still holds the old plate and
  // is not used, and the address, not set in the update, stays as stored.
  boxes.update.plate = "黑A2";
  ASSERT_TRUE(tickets::record_seller(db_, id, boxes));
  EXPECT_EQ(rows("SELECT 车号, 住址 FROM 售粮人 ORDER BY id"), (Rows{{"黑A1", "东风乡"}, {"黑A2", "东风乡"}}));
  // A seller deleted since the lookup is not recorded, and the save says so.
  ASSERT_TRUE(db_.execute("DELETE FROM 售粮人 WHERE id = ?", {id}));
  EXPECT_FALSE(tickets::record_seller(db_, id, boxes));
  EXPECT_EQ(rows("SELECT count(*) FROM 售粮人"), (Rows{{"1"}}));
}

// ---- the tare save -----------------------------------------------------------------

TEST_F(SavingCoreTest, TareSaveCompletesTheTicketWithMoneyInWholeCents) {
  ASSERT_EQ(tickets::save_gross_ticket(db_, gross("J1")).step, tickets::GrossSaveResult::Step::saved);
  EXPECT_EQ(tickets::save_tare_ticket(db_, tare("J1"), true), tickets::TareSaveStep::saved);
  // Money is rounded to cents with halves going up: 5.005 becomes 5.01, 22504.284 becomes 22504.28
  // and 22499.275 becomes 22499.28. Weights and prices are stored as given, and the balance 余额
  // starts equal to the amount.
  EXPECT_EQ(rows("SELECT 皮重, 掺杂扣量, 净重, 扣量, 扣价, 扣款, 扣后净重, 结算单价, 标准单价, 粮食价款, 金额, 余额, 皮检完成 "
                 "FROM 收购数据表"),
            (Rows{{"5000", "30", "9970", "99.7", "0.02", "5.01", "9870.3", "2.28", "2.3", "22504.28", "22499.28",
                   "22499.28", "真"}}));
  // The slot rows are updated in place, so moisture keeps its second position with the new value
  // 15.5. The computed items are added after them in the order price, weight, money.
  EXPECT_EQ(rows("SELECT 参数名, 参数值, 输入 FROM 收购数据扩展表 WHERE 检质证号 = 'J1' ORDER BY rowid"),
            (Rows{{"等级", "2", "真"},
                  {"水分", "15.5", "真"},
                  {"杂质", "2", "真"},
                  {"杂质扣价", "0.02", "假"},
                  {"水分扣量", "99.7", "假"},
                  {"卸车费", "5", "假"}}));
}

TEST_F(SavingCoreTest, TheOlderSchemaCompletesWithoutTheGrainValue) {
  open_new(true);
  ASSERT_EQ(tickets::save_gross_ticket(db_, gross("J1")).step, tickets::GrossSaveResult::Step::saved);
  // The last argument says whether the ticket table has the column 粮食价款; false leaves it out of
  // the update.
  EXPECT_EQ(tickets::save_tare_ticket(db_, tare("J1"), false), tickets::TareSaveStep::saved);
  EXPECT_EQ(rows("SELECT 金额, 皮检完成 FROM 收购数据表"), (Rows{{"22499.28", "真"}}));
}

// Like GrossCase but without a slot, because a failing slot gives the same step and message
// whichever one it is.
struct TareCase {
  const char* name;
  const char* refused;
  std::function<void(tickets::TareTicket&)> change;
  tickets::TareSaveStep step;
  const char* message;
};

void PrintTo(const TareCase& c, std::ostream* os) { *os << c.name; }

class TareFailure : public SavingCoreTest, public ::testing::WithParamInterface<TareCase> {};

TEST_P(TareFailure, LeavesTheTicketPendingWithoutComputedRows) {
  const TareCase& c = GetParam();
  ASSERT_EQ(tickets::save_gross_ticket(db_, gross("J1")).step, tickets::GrossSaveResult::Step::saved);
  // Taken after the gross save, so equality later means a ticket still pending, with moisture at
  // 15 and no computed row.
  const Rows before = tables();
  tickets::TareTicket ticket = tare("J1");
  if (c.change) c.change(ticket);
  if (*c.refused) refuse(c.refused);
  EXPECT_EQ(tickets::save_tare_ticket(db_, ticket, true), c.step);
  db_.set_statement_hook({});
  EXPECT_EQ(tables(), before);
  const auto message = tickets::tare_save_message(c.step);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text, c.message);
  EXPECT_EQ(message->title, c.step == tickets::TareSaveStep::begin_failed ? "" : "错误提示");
}

using TS = tickets::TareSaveStep;

// SlotRowMissing fails because the tare save updates slot rows and does not insert them, and the
// gross save wrote no 色泽. Each bad item is appended behind a good one, so a good row is already
// written when the failure comes; MoneyItem fails last, with the ticket, slots, price and weight
// rows all to be undone.
INSTANTIATE_TEST_SUITE_P(
    Steps, TareFailure,
    ::testing::Values(
        TareCase{"Begin", "BEGIN", {}, TS::begin_failed, "启动事务失败"},
        TareCase{"NoSuchTicket", "", [](tickets::TareTicket& k) { k.row.number = "J9"; }, TS::ticket_failed,
                 "数据保存失败-1"},
        TareCase{"TareNotANumber", "", [](tickets::TareTicket& k) { k.tare_text = ""; }, TS::ticket_failed,
                 "数据保存失败-1"},
        TareCase{"AmountNotANumber", "", [](tickets::TareTicket& k) { k.amount_text = "1,000.00"; },
                 TS::ticket_failed, "数据保存失败-1"},
        TareCase{"SlotNotANumber", "", [](tickets::TareTicket& k) { k.slot_rows[1].text = "十五"; },
                 TS::slot_failed, "数据保存失败2!"},
        TareCase{"SlotRowMissing", "", [](tickets::TareTicket& k) { k.slot_rows.push_back({4, "色泽", "1"}); },
                 TS::slot_failed, "数据保存失败2!"},
        TareCase{"PriceItem", "", [](tickets::TareTicket& k) { k.price_items.push_back({"x", "EOF"}); },
                 TS::price_item_failed, "数据保存失败-2!"},
        TareCase{"WeightItem", "", [](tickets::TareTicket& k) { k.weight_items.push_back({"x", ""}); },
                 TS::weight_item_failed, "数据保存失败-3!"},
        TareCase{"MoneyItem", "", [](tickets::TareTicket& k) { k.money_items.push_back({"x", "-"}); },
                 TS::money_item_failed, "数据保存失败-4!"},
        TareCase{"Commit", "COMMIT", {}, TS::commit_failed, "数据保存失败-1"}));

// ---- all or nothing under a kill --------------------------------------------------------

// The states a ticket of the child may be in: none of it, pending with all
// its slot rows and no computed row, or complete with all of them.
std::string state_of(db::Connection& db, const std::string& number) {
  // A single statement takes all five counts, so they describe the same moment. The figures
  // 22398.58, 22405.58 and 15 are those save_one in the child writes and must change together with
  // it.
  const int h = db.query(
      "SELECT (SELECT count(*) FROM 收购数据表 WHERE 检质证号 = ?) AS tickets, "
      "(SELECT count(*) FROM 收购数据表 WHERE 检质证号 = ? AND 皮检完成 = TRUE AND 余额 = 22398.58 AND "
      "粮食价款 = 22405.58) AS complete, "
      "(SELECT count(*) FROM 收购数据扩展表 WHERE 检质证号 = ? AND 输入 = TRUE) AS slots, "
      "(SELECT count(*) FROM 收购数据扩展表 WHERE 检质证号 = ? AND 输入 = FALSE) AS items, "
      "(SELECT count(*) FROM 收购数据扩展表 WHERE 检质证号 = ? AND 输入 = TRUE AND 参数名 = '水分' AND 参数值 = 15) "
      "AS slot_values",
      {number, number, number, number, number});
  // A handle of 0 means the query failed. The text returned matches none of the accepted states,
  // so the caller's check fails and shows the reason.
  if (h == 0) return "unreadable: " + db.last_error();
  const long long tickets = db.field(h, "tickets").as_integer();
  const long long complete = db.field(h, "complete").as_integer();
  const long long slot_rows = db.field(h, "slots").as_integer();
  const long long items = db.field(h, "items").as_integer();
  const long long slot_values = db.field(h, "slot_values").as_integer();
  db.close_recordset(h);
  // Slot or item rows without their ticket are not "none"; they fall through to "broken".
  if (tickets == 0 && slot_rows == 0 && items == 0) return "none";
  if (tickets == 1 && complete == 0 && slot_rows == 3 && items == 0 && slot_values == 1) return "pending";
  // The six items are two each for price, weight and money, as the child saves them.
  if (tickets == 1 && complete == 1 && slot_rows == 3 && items == 6 && slot_values == 1) return "complete";
  return "broken: tickets " + std::to_string(tickets) + " complete " + std::to_string(complete) + " slots " +
         std::to_string(slot_rows) + " items " + std::to_string(items);
}

// Runs the saves in a separate process, because SIGKILL cannot be caught and ends the whole
// process; the test survives to reopen the file and judge what is left.
class KilledSave : public SavingCoreTest {
 protected:
  // Starts the child; returns its pid.
  pid_t start(long first, long kill_at, int* out_fd = nullptr) {
    // With out_fd the child's standard output goes into a pipe, and the caller receives the read
    // end and has to close it.
    int pipe_fds[2] = {-1, -1};
    if (out_fd) {
      EXPECT_EQ(pipe(pipe_fds), 0);
    }
    const pid_t pid = fork();
    if (pid == 0) {
      if (out_fd) {
        dup2(pipe_fds[1], 1);
        close(pipe_fds[0]);
      }
      const std::string a = std::to_string(first), b = std::to_string(kill_at);
      // The arguments go in the order the child reads them. The list is variadic, so the closing
      // null needs its cast to be passed as a pointer.
      execl(STATION_SAVE_CHILD, STATION_SAVE_CHILD, path_.c_str(), kPassword, a.c_str(), b.c_str(),
            static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit leaves without running the exit handlers or flushing
      // the buffers copied from the test process, and the callers see an ordinary exit where they
      // expect a signal or status 0.
      _exit(127);
    }
    if (out_fd) {
      // While the parent holds the write end, a read would not see end of file if the child died
      // before printing, and the test would hang.
      close(pipe_fds[1]);
      *out_fd = pipe_fds[0];
    }
    return pid;
  }

  // Returns the raw status, to be taken apart with the W macros, and reaps the child so that no
  // zombie remains.
  static int wait_for(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // Reopens the file as the program would after the crash.
  void check_after_kill(const std::vector<std::string>& numbers, std::vector<std::string>* states = nullptr) {
    db::Connection reopened;
    // SQLite drops an uncommitted transaction when it recovers the file, so the states read below
    // are what the kill really left.
    ASSERT_TRUE(reopened.open(path_, kPassword)) << reopened.last_error();
    const int h = reopened.query("PRAGMA integrity_check");
    ASSERT_NE(h, 0) << reopened.last_error();
    // The column is given by position, counted from 1. A sound file yields the single row "ok".
    EXPECT_EQ(reopened.field(h, 1).as_text(), "ok");
    reopened.close_recordset(h);
    for (const std::string& number : numbers) {
      const std::string state = state_of(reopened, number);
      EXPECT_TRUE(state == "none" || state == "pending" || state == "complete") << number << ": " << state;
      if (states) states->push_back(state);
    }
  }
};

TEST_F(KilledSave, AKillAtEveryStatementLeavesAWholeStepOrNone) {
  // The test lets go of its own connection so that the child is the only user of the file.
  db_.close();
  int out = -1;
  // A run that is not killed saves ticket C0 and prints how many statements one ticket takes.
  const pid_t counting = start(0, 0, &out);
  char buf[32] = {};
  // One byte is left unread, so the zeroed buffer still ends in a null for strtol.
  const ssize_t n = read(out, buf, sizeof buf - 1);
  close(out);
  ASSERT_EQ(WEXITSTATUS(wait_for(counting)), 0);
  ASSERT_GT(n, 0);
  const long statements = std::strtol(buf, nullptr, 10);
  // Seven statements up to the seller and twelve for the tare make 19.
  ASSERT_GE(statements, 19) << "begin, insert, 3 slots, commit, seller; begin, update, 3 slots, 6 items, commit";

  std::vector<std::string> states;
  for (long k = 1; k <= statements; ++k) {
    // k serves as ticket number and as kill point, so each round writes a ticket no earlier round
    // has touched. With 19 statements the gross commit is the sixth: k from 1 to 6 leaves nothing,
    // k from 7 to 19 leaves a pending ticket.
    const int status = wait_for(start(k, k));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "statement " << k;
    check_after_kill({"C" + std::to_string(k)}, &states);
  }
  // Killed before the gross commit: nothing; after it: pending; after the
  // tare commit the save has ended.
  EXPECT_EQ(states.front(), "none");
  EXPECT_EQ(states.back(), "pending") << "killed at the tare's commit";
  EXPECT_NE(std::find(states.begin(), states.end(), "pending"), states.end());
}

TEST_F(KilledSave, AKillAtARandomMomentLeavesEveryTicketWholeOrNone) {
  db_.close();
  // The fixed seed repeats the same delays in each run; where the kill lands still depends on the
  // machine.
  std::mt19937 random(20240305);
  // Each round has a block of 1000 numbers to itself, 100000 first and 101000 next, so tickets of
  // different rounds do not collide.
  long first = 100000;
  int reached = 0;
  for (int round = 0; round < 12; ++round) {
    int out = -1;
    const pid_t pid = start(first, -1, &out);
    char ready[8] = {};
    // Blocks until the child reports the file open, so the delay below is spent on saves and not
    // on opening.
    ASSERT_GT(read(out, ready, sizeof ready - 1), 0) << "the child did not open the file";
    close(out);
    // From 1 ms to just under 41 ms.
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 40000));
    kill(pid, SIGKILL);
    const int status = wait_for(pid);
    // A child whose save failed would have exited with status 4 and been caught here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
    // Every ticket the child may have reached.
    db::Connection reopened;
    ASSERT_TRUE(reopened.open(path_, kPassword));
    // The count takes in the tickets of earlier rounds too, so it is an upper bound for this one.
    // With 12 earlier tickets and 3 new ones in the second round it is 15, and 101000 to 101016
    // are checked; the ticket under way at the kill, 101003, is among them, and the unused numbers
    // give "none".
    const int h = reopened.query("SELECT count(*) AS n FROM 收购数据表 WHERE 检质证号 LIKE 'C%'");
    const long long saved = reopened.field(h, "n").as_integer();
    reopened.close_recordset(h);
    reopened.close();
    std::vector<std::string> numbers;
    for (long i = first; i <= first + saved + 1; ++i) numbers.push_back("C" + std::to_string(i));
    std::vector<std::string> states;
    check_after_kill(numbers, &states);
    for (const std::string& s : states) reached += s != "none";
    first += 1000;
  }
  // Without this the test would also pass if the kills all came before the first commit.
  EXPECT_GE(reached, 6) << "the kills came while the child was saving";
}

}  // namespace
