// The ticket modification window in both builds: the amount step of the
// recalculation (a failed substitution ends it before the summaries, an
// amount that does not evaluate keeps the amount and still rebuilds them),
// no save after a computation that failed, and the save's update, which has
// no 粮食价款 in the older build, also on an upgraded file.
#include "testing/build_variants.h"
#include "tickets/tests/modify_fixture.h"
#include "upgrade_tool/upgrade.h"

namespace modify_test {
namespace {

class OlderModifyTest : public ModifyTest, public ::testing::WithParamInterface<harness::Build> {
 protected:
  void SetUp() override {
    older_build = older();
    ModifyTest::SetUp();
  }
  bool older() const { return GetParam() == harness::Build::Older; }

  void amount_formula(const std::string& formula) {
    ASSERT_EQ(t::save_amount_formula(station.database, "01", formula, "3"), t::AmountSaveResult::updated);
  }
};

// After 重新计算 with the stored formula (金额 22348.295, the summaries of
// 掺杂 20), the impurity becomes 30 and the amount formula this.
struct AmountCase {
  const char* name;
  const char* formula;
  struct Outcome {
    std::vector<std::string> messages;  // of one recalculation
    bool summaries_rebuilt;
    const char* amount_box;  // "" : as it was, 22348.30
    double amount;           // modify_amount after the run (a run that ends
                             // before the amount starts it from 0)
  };
  Outcome station;
  Outcome older;
};

const char* const kSummariesBefore = "  水分扣量:125;  杂质扣价:0.0250;  卸车费:5.00;整理费:112.33;";
const char* const kSummariesAfter = "  水分扣量:124.9;  杂质扣价:0.0250;  卸车费:5.00;整理费:112.22;";

std::vector<AmountCase> amount_cases() {
  return {
      // 2.275 × 9865.1 − 117.22, to three decimals.
      {"TheStoredFormula", "[结算单价]*[扣后净重]-[扣款]", {{}, true, "22325.88", 22325.883},
       {{}, true, "22325.88", 22325.883}},
      {"NoLeadingProduct", "[扣后净重]*2-[扣款]", {{}, true, "19612.98", 19612.98}, {{}, true, "19612.98", 19612.98}},
      // The older build looks the name up with its space: a failed
      // substitution, which ends the recalculation before the summaries.
      {"ASpaceInsideABracketedName", "[结算 单价]*[扣后净重]-[扣款]", {{}, true, "22325.88", 22325.883},
       {{"没有找到[结算 单价]"}, false, "", 0}},
      {"AnUnmatchedBracket", "[结算单价]*[扣后净重", {{"公式中的[]不匹配."}, false, "", 0},
       {{"公式中的[]不匹配."}, false, "", 0}},
      // The whole formula does not evaluate: the amount stays, the summaries
      // are rebuilt.
      {"AnAmountThatDoesNotEvaluate", "[结算单价]*[扣后净重]/([扣款]-[扣款])",
       {{"公式计算错误：除数不能为零"}, true, "", 22348.295}, {{"公式计算错误：除数不能为零"}, true, "", 22348.295}},
  };
}

TEST_P(OlderModifyTest, TheAmountStepOfTheRecalculationAndTheSaveAfterIt) {
  for (const AmountCase& c : amount_cases()) {
    SCOPED_TRACE(c.name);
    execute("DELETE FROM 收购数据表");
    execute("DELETE FROM 收购数据扩展表");
    amount_formula("[结算单价]*[扣后净重]-[扣款]");
    add_complete("J1");
    auto w = open_window();
    search(*w, "J1");
    click(w->按钮_计算);
    ASSERT_EQ(w->编辑框_金额->text_utf8(), "22348.30");
    ASSERT_EQ(w->标签_其它->text().toStdString(), kSummariesBefore);
    ASSERT_DOUBLE_EQ(w->recalculation.results.amount, 22348.295);

    retype(w->编辑框_掺杂, "30");
    amount_formula(c.formula);
    const AmountCase::Outcome& expected = older() ? c.older : c.station;
    for (const std::string& m : expected.messages) dialogs.expect_message(m).title("").icon(ui::Icon::None);
    click(w->按钮_计算);
    EXPECT_EQ(w->编辑框_净重->text_utf8(), "9990") << "the steps before the amount ran";
    EXPECT_EQ(w->编辑框_金额->text_utf8(), *expected.amount_box ? expected.amount_box : "22348.30");
    EXPECT_NEAR(w->recalculation.results.amount, expected.amount, 1e-9);
    EXPECT_EQ(w->标签_其它->text().toStdString(), expected.summaries_rebuilt ? kSummariesAfter : kSummariesBefore);
    EXPECT_EQ(w->recalculation.complete(), expected.messages.empty());

    // The save recalculates; only a complete one is written.
    const Rows before = tables();
    for (const std::string& m : expected.messages) dialogs.expect_message(m).title("").icon(ui::Icon::None);
    if (expected.messages.empty()) {
      dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& p) { click(p.按钮_取消打印票据); });
    } else {
      dialogs.expect_message("计算未完成，不能保存").title("").icon(ui::Icon::None);
    }
    click(w->按钮_保存);
    if (expected.messages.empty()) {
      EXPECT_EQ(query("SELECT 掺杂扣量, 金额, 修改标志 FROM 收购数据表"),
                (Rows{{"30", text::number_to_text(text::round_decimal(expected.amount, 2)), "真"}}));
    } else {
      EXPECT_EQ(tables(), before);
    }
    dialogs.verify();
  }
}

TEST_P(OlderModifyTest, TheSaveWritesTheGrainPaymentOnlyInStationAlsoOnAnUpgradedFile) {
  if (older()) {
    const std::string log =
        upgrade_tool::upgrade_data_file(station.database, station.data_file_path(), station.data_file_password);
    ASSERT_EQ(log, std::string(upgrade_tool::kStartLine) + "修改品种表完成\r\n修改收购数据表完成\r\n");
  }
  add_complete("J1");
  execute("UPDATE 收购数据表 SET 粮食价款 = 1");
  std::vector<std::string> updates;
  station.database.set_statement_hook([&](std::string_view sql) {
    if (sql.rfind("UPDATE 收购数据表", 0) == 0) updates.emplace_back(sql);
    return true;
  });
  auto w = open_window();
  search(*w, "J1");
  dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& p) { click(p.按钮_取消打印票据); });
  click(w->按钮_保存);
  station.database.set_statement_hook({});
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].find("粮食价款") != std::string::npos, !older()) << updates[0];
  // The same amount in both builds; the older one leaves 粮食价款 as it was.
  EXPECT_EQ(query("SELECT 金额, 余额, 粮食价款, 修改标志 FROM 收购数据表"),
            (Rows{{"22348.3", "22348.3", older() ? "1" : "22465.63", "真"}}));
}

STATION_FOR_BOTH_BUILDS(OlderModifyTest);

}  // namespace
}  // namespace modify_test
