// The amount step of the ticket computation in both builds, as the build's
// variation value gives it: the grain payment, the spaces of the formula
// and the messages.
#include "formulas/ticket_computation.h"
#include "older_build/tests/builds_fixture.h"

namespace older_test {
namespace {

struct AmountCase {
  const char* name;
  std::optional<std::string> formula;  // nullopt: the variety has no amount row
  // Per build: the step's success, the amount, the grain payment (nullopt:
  // none) and the messages shown.
  struct Outcome {
    bool ok;
    double amount;
    std::optional<double> grain;
    std::vector<std::string> messages;
  };
  Outcome station;
  Outcome older;
};

std::vector<AmountCase> amount_cases() {
  const std::string no_formula = "你可能没有设置此品种的金额计算公式";
  return {
      {"ProductLessMoneyDeductions", "[结算单价]*[净重]-[扣款]", {true, 23995, 24000, {}}, {true, 23995, std::nullopt, {}}},
      {"SpacesAroundOperators", "[结算单价] * [扣后净重] - [扣款]", {true, 23875, 23880, {}},
       {true, 23875, std::nullopt, {}}},
      // The older build looks the name up with its space.
      {"ASpaceInsideABracketedName", "[结算 单价]*[净重]", {true, 24000, 24000, {}},
       {false, 0, std::nullopt, {"没有找到[结算 单价]"}}},
      // Without a leading product the newer build's grain payment is the
      // amount; the older build asks nothing of the formula's shape.
      {"NoLeadingProduct", "[净重]-[扣款]", {true, 9995, 9995, {}}, {true, 9995, std::nullopt, {}}},
      {"RoundedToTheRowsDecimals", "[结算单价]*[净重]/7", {true, 3428.57, 24000, {}},
       {true, 3428.57, std::nullopt, {}}},
      // A product that does not evaluate: no grain-payment message in the
      // older build, its amount message instead.
      {"AProductThatDoesNotEvaluate", "[等级]*[净重]", {false, 0, std::nullopt, {"粮食价款计算错误：表达式输入错误"}},
       {false, 0, std::nullopt, {"公式计算错误：表达式输入错误"}}},
      {"AnUnmatchedBracket", "[结算单价*2", {false, 0, std::nullopt, {"公式中的[]不匹配."}},
       {false, 0, std::nullopt, {"公式中的[]不匹配."}}},
      {"NoAmountRow", std::nullopt, {true, 0, std::nullopt, {no_formula}}, {true, 0, std::nullopt, {no_formula}}},
      {"AnEmptyFormula", std::string(), {true, 0, std::nullopt, {no_formula}}, {true, 0, std::nullopt, {no_formula}}},
  };
}

class AmountStepTest : public BuildsTest {};

TEST_P(AmountStepTest, TheBuildsAmountStep) {
  formulas::VariableList variables;
  for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"等级", "二"}, {"结算单价", "2.4"}, {"净重", "10000"}, {"扣后净重", "9950"}, {"扣款", "5"}})
    variables.append(name, value);
  const formulas::AmountStep& step = station.variants.get<formulas::AmountStepVariant>().compute;
  for (const AmountCase& c : amount_cases()) {
    SCOPED_TRACE(c.name);
    std::optional<t::FormulaRow> row;
    if (c.formula) {
      row = t::FormulaRow{};
      row->type = 4;
      row->formula = *c.formula;
      row->decimals = 2;
      row->constraint = "净重";  // an amount row's constraint counts for nothing
    }
    std::vector<std::string> messages;
    const formulas::AmountResult r = step(row, variables, [&](const std::string& m) { messages.push_back(m); });
    const AmountCase::Outcome& expected = older() ? c.older : c.station;
    EXPECT_EQ(r.ok, expected.ok);
    if (expected.ok) {
      EXPECT_DOUBLE_EQ(r.amount, expected.amount);
    }
    EXPECT_EQ(r.grain_value, expected.grain);
    EXPECT_EQ(messages, expected.messages);
  }
}

STATION_FOR_BOTH_BUILDS(AmountStepTest);

}  // namespace
}  // namespace older_test
