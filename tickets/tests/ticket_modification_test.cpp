// The modification save and the delete on plain values: the history number,
// and the save on a data file of each schema.
#include "tickets/ticket_modification.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "testing/test_data_file.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The length is counted in GBK bytes, not characters: up to 7 bytes the star is added in front,
// from 8 bytes on it replaces the first character. 甲123456 has 7 characters but 8 bytes, so 甲 goes
// and the result is 7 bytes long.
TEST(HistoryNumber, StarInFrontOfShortNumbersInPlaceOfTheFirstCharacterOfLongOnes) {
  struct Case {
    const char* number;
    const char* history;
  };
  for (const Case& c : {Case{"1234567", "*1234567"}, Case{"12345678", "*2345678"}, Case{"2024035001", "*024035001"},
                        Case{"", "*"}, Case{"甲123", "*甲123"},          // 5 GBK bytes
                        Case{"甲123456", "*123456"},                      // 8 GBK bytes: the whole 甲 goes
                        Case{"甲乙丙丁", "*乙丙丁"}}) {
    EXPECT_EQ(tickets::history_number(c.number), c.history) << c.number;
  }
}

class ModificationCoreTest : public ::testing::TestWithParam<bool> {
 protected:
  // J1 starts with a gross of 15000 and one slot row, so a save shows in the changed weight and in
  // the renumbered row.
  void SetUp() override {
    path_ = dir_.filePath("sgdat.dat").toStdString();
    ASSERT_NO_FATAL_FAILURE(test_data::create_and_open(db_, path_, older()));
    tickets::store::GrossRow g;
    g.number = "J1";
    g.date = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    g.variety = "玉米";
    g.gross = 15000;
    ASSERT_TRUE(tickets::store::insert_gross_ticket(db_, g)) << db_.last_error();
    ASSERT_TRUE(tickets::store::insert_slot_value(db_, "J1", "等级", 2));
  }
  bool older() const { return GetParam(); }

  Rows rows(const std::string& sql) {
    return test_data::rows(db_, sql);
  }

  // The three money values end in half a cent to make the rounding visible: 117.575 is stored as
  // 117.58, 22515.005 as 22515.01 and 22397.425 as 22397.43. The weights agree with each other:
  // 15230 − 5210 − 20 = 10000, less 125 is 9875.
  static tickets::ModifiedTicket complete_ticket() {
    tickets::ModifiedTicket m;
    m.loaded_number = "J1";
    m.tare_done = true;
    m.row.number = "J1";
    m.row.variety = "玉米";
    m.row.weight_deduction = 125;
    m.row.price_deduction = 0.02;
    m.row.money_deduction = 117.575;
    m.row.net_after_deductions = 9875;
    m.row.standard_price = 2.3;
    m.row.grain_value = 22515.005;
    m.row.amount = 22397.425;
    m.gross_text = "15230";
    m.tare_text = "5210";
    m.impurity_text = "20";
    m.net_text = "10000";
    m.price_text = "2.2800";
    m.slot_rows = {{1, "等级", "2"}};
    m.weight_items = {{"水分扣量", "125"}};
    return m;
  }

  // Declared before db_: members are destroyed in reverse order, so the connection goes before the
  // directory that holds its file.
  QTemporaryDir dir_;
  std::string path_;
  db::Connection db_;
};

TEST_P(ModificationCoreTest, TheSaveWritesTheGrainPaymentOnlyWhereTheSchemaHasIt) {
  if (older()) {
    // The older file has no 粮食价款: written, the save fails and changes nothing.
    const Rows before = rows("SELECT * FROM 收购数据表");
    EXPECT_EQ(tickets::save_modified_ticket(db_, complete_ticket(), true).step,
              tickets::ModifySaveStep::ticket_failed);
    EXPECT_EQ(rows("SELECT * FROM 收购数据表"), before);
    // The slot row is still the only one, so the failed save left neither a history row nor new
    // rows.
    EXPECT_EQ(rows("SELECT count(*) FROM 收购数据扩展表 WHERE 检质证号 <> ''"), (Rows{{"1"}}));
  }
  ASSERT_EQ(tickets::save_modified_ticket(db_, complete_ticket(), !older()).step, tickets::ModifySaveStep::saved)
      << db_.last_error();
  // complete_ticket() sets no 余额; the save gives it the rounded 金额.
  EXPECT_EQ(rows("SELECT 毛重, 皮重, 掺杂扣量, 净重, 扣款, 结算单价, 金额, 余额, 修改标志 FROM 收购数据表"),
            (Rows{{"15230", "5210", "20", "10000", "117.58", "2.28", "22397.43", "22397.43", "真"}}));
  if (!older()) {
    EXPECT_EQ(rows("SELECT 粮食价款 FROM 收购数据表"), (Rows{{"22515.01"}}));
  }
  // The history row comes first by rowid because the old row is renumbered in place and the new
  // ones are inserted after it. 输入 is 真 for a slot and 假 for a calculated item.
  EXPECT_EQ(rows("SELECT 检质证号, 参数名, 参数值, 输入 FROM 收购数据扩展表 WHERE 检质证号 <> '' ORDER BY rowid"),
            (Rows{{"*J1", "等级", "2", "真"}, {"J1", "等级", "2", "真"}, {"J1", "水分扣量", "125", "假"}}));
}

INSTANTIATE_TEST_SUITE_P(Schemas, ModificationCoreTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Older" : "Newer");
                         });

}  // namespace
