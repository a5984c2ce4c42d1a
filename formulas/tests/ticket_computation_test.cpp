// The ticket computation without a window: small price settings on a real
// data file, the ticket's boxes as plain texts, the messages recorded.
#include "formulas/ticket_computation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formulas/tables.h"
#include "formulas/tests/ticket_settings_fixture.h"

namespace t = formulas::tables;
using formulas::TicketComputation;

namespace {

// The boxes of a ticket in its tare pass.
struct Ticket : formulas::TicketBoxes {
  // The default weights agree with each other: 15000 gross - 5000 tare - 20 impurity = 9980 net.
  // Nothing here recomputes the net, so a test that changes one box leaves the others as they are.
  // The price starts empty and is filled by run() or by the test itself. Under scheme 2 the price
  // step proposes a grade price; under scheme 1 it proposes "0.00" for typing over.
  std::string variety = "玉米";
  int scheme = 2;
  formulas::ParameterSlots slots_{};
  std::string gross = "15000", tare = "5000", impurity = "20", net = "9980", price;

  std::string variety_name() const override { return variety; }
  formulas::ParameterSlots parameter_slots() const override { return slots_; }
  std::string gross_text() const override { return gross; }
  std::string tare_text() const override { return tare; }
  std::string impurity_text() const override { return impurity; }
  std::string net_text() const override { return net; }
  std::string price_text() const override { return price; }

  // Slot numbers count from 1, so n must lie between 1 and the size of ParameterSlots; the index
  // is not checked. A second call for the same n replaces caption and text. Returning the ticket
  // lets calls be chained.
  Ticket& slot(int n, std::string caption, std::string text) {
    slots_[static_cast<std::size_t>(n - 1)] = {std::move(caption), std::move(text)};
    return *this;
  }
};

struct Message {
  std::string text;
  bool warning;
  // Both the text and the icon flag must match, so comparing whole vectors of messages also checks
  // their number and order.
  bool operator==(const Message& o) const { return text == o.text && warning == o.warning; }
};

// GoogleTest finds this overload through the argument's namespace and prints readable text when a
// comparison fails.
void PrintTo(const Message& m, std::ostream* os) { *os << '"' << m.text << '"' << (m.warning ? " (warning)" : ""); }

class ComputationTest : public ticket_settings::TicketSettingsTest {
 protected:
  // Both focus events of the price box, as the window runs them: the
  // proposal goes into the box, then the box is left.
  std::optional<TicketComputation::Shown> run(Ticket& ticket) {
    if (const std::optional<std::string> price = computation.start_price_entry(ticket, ticket.scheme)) ticket.price = *price;
    proposed = ticket.price;
    return computation.compute_ticket(ticket);
  }

  std::vector<std::string> variable_names() const {
    std::vector<std::string> names;
    for (const formulas::VariableEntry& e : computation.results.variable_list) names.push_back(e.name);
    return names;
  }

  // Declared before the computation, whose callback writes into it: members are built in
  // declaration order and destroyed in reverse, so the vector outlives the object that reports to
  // it.
  std::vector<Message> messages;
  std::string proposed;
  TicketComputation computation{db_, [this](const std::string& text, bool warning) {
                                  messages.push_back({text, warning});
                                }};
};

// ---- the price step ---------------------------------------------------------------

TEST_F(ComputationTest, GradePriceLessThePriceDeductionsIsTheSettlementPrice) {
  row(t::FormulaType::price, "12", "[杂质]*0.01", "1", "4");
  Ticket ticket;
  ticket.slot(1, "等级", "2").slot(2, "杂质", "2");
  ASSERT_EQ(computation.start_price_entry(ticket, ticket.scheme), "2.2800");
  EXPECT_EQ(computation.grade_prices, (std::vector<std::string>{"2.4", "2.3", "2.2"}));
  EXPECT_DOUBLE_EQ(computation.results.standard_price, 2.3);
  EXPECT_DOUBLE_EQ(computation.results.price_deduction_total, 0.02);
  EXPECT_DOUBLE_EQ(computation.results.settlement_price, 2.28);
  EXPECT_EQ(variable_names(), (std::vector<std::string>{"等级", "杂质", "标准单价", "杂质扣价", "扣价"}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(ComputationTest, WithoutPriceRowsTheBoxShowsTheGradePrice) {
  Ticket ticket;
  ticket.slot(1, "等级", "2");
  EXPECT_EQ(computation.start_price_entry(ticket, ticket.scheme), "2.3000");
  EXPECT_EQ(formulas::find_variable(computation.results.variable_list, "扣价"), "0");
}

TEST_F(ComputationTest, ATypedPriceStartsAtZeroAndBecomesTheSettlementPrice) {
  Ticket ticket;
  ticket.variety = "大豆";
  ticket.scheme = 1;
  ticket.slot(1, "水分", "14");
  EXPECT_EQ(computation.start_price_entry(ticket, ticket.scheme), "0.00");
  EXPECT_EQ(variable_names(), (std::vector<std::string>{"水分"}));
  ticket.price = "3.15";
  amount_formula("[结算单价]*[净重]", "2", "02");
  const auto shown = computation.compute_ticket(ticket);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->amount_text, "31437.00");
  EXPECT_DOUBLE_EQ(computation.results.settlement_price, 3.15);
  // No price step: nothing of it is set.
  EXPECT_EQ(computation.results.standard_price, 0);
  EXPECT_EQ(computation.results.price_deduction_total, 0);
  EXPECT_TRUE(computation.results.price_deduction_items.empty());
  EXPECT_TRUE(computation.complete_for(ticket));
}

// One grade setting with one set of boxes. The pieces of the grades text are separated by
// semicolons, and a grade is the one-based position of its piece.
struct GradeCase {
  const char* name;
  const char* grades;
  std::vector<std::pair<std::string, std::string>> boxes;  // the slots
  std::vector<Message> messages;
  const char* price;  // "" : the price step fails
};

void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

// ComputationTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class GradeCases : public ComputationTest, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(GradeCases, MessageIconAndPrice) {
  const GradeCase& c = GetParam();
  grades(c.grades);
  Ticket ticket;
  for (std::size_t i = 0; i < c.boxes.size(); ++i)
    ticket.slot(static_cast<int>(i + 1), c.boxes[i].first, c.boxes[i].second);
  const std::optional<std::string> price = computation.start_price_entry(ticket, ticket.scheme);
  EXPECT_EQ(price.value_or(""), c.price);
  EXPECT_EQ(messages, c.messages);
  if (!price) {
    EXPECT_EQ(formulas::find_variable(computation.results.variable_list, "扣价"), "EOF") << "nothing appended";
  }
}

// Three situations share this text: no pieces at all, a grade beyond the last piece, and a variety
// without a row.
const char* const kNoPrices = "您可能没有设置单价，请检查品种设置!";

// The cases also fix the order of the checks. Grade 11 with two pieces is reported as too large,
// not as a missing price, so the limit of ten is tested before the piece count. "2.9" is cut to 2
// and gives 2.3. In "2.4;;2.2" the empty piece keeps its place, so grade 2 reads zero and fails
// instead of sliding on to 2.2. Problems in the settings carry the warning flag; a bad grade text
// does not.
INSTANTIATE_TEST_SUITE_P(
    Grades, GradeCases,
    ::testing::Values(
        GradeCase{"NoPieces", "", {{"等级", "1"}}, {{kNoPrices, true}}, ""},
        GradeCase{"NoGradeTakesGradeOne",
                  "2.4;2.3",
                  {{"水分", "14"}},
                  {{"没有找到等级参数，程序将使用一等单价计算，否则请检查品种设置！", true}},
                  "2.4000"},
        GradeCase{"GradeAboveTen", "2.4;2.3", {{"等级", "11"}}, {{"等级太大了！（11）", false}}, ""},
        GradeCase{"GradeAboveTenNamesTheText", "2.4", {{"等级", "12.5"}}, {{"等级太大了！（12.5）", false}}, ""},
        GradeCase{"GradeNotANumber", "2.4;2.3", {{"等级", "二"}}, {{"等级错误", false}}, ""},
        GradeCase{"FractionCutTowardZero", "2.4;2.3", {{"等级", "2.9"}}, {}, "2.3000"},
        GradeCase{"GradeZero", "2.4;2.3", {{"等级", "0"}}, {{"等级错误", false}}, ""},
        GradeCase{"NegativeGrade", "2.4;2.3", {{"等级", "-1"}}, {{"等级错误", false}}, ""},
        GradeCase{"EmptyGrade", "2.4;2.3", {{"等级", ""}}, {{"等级错误", false}}, ""},
        GradeCase{"GradeBeyondThePieces", "2.4;2.3", {{"等级", "3"}}, {{kNoPrices, true}}, ""},
        GradeCase{"GradeTenOfTen", "1;2;3;4;5;6;7;8;9;1.05", {{"等级", "10"}}, {}, "1.0500"},
        GradeCase{"ZeroPrice", "2.4;;2.2", {{"等级", "2"}}, {{"单价为0.00，请检查设置！", true}}, ""},
        GradeCase{"PieceNotANumber", "2.4;二元", {{"等级", "2"}}, {{"单价为0.00，请检查设置！", true}}, ""}));

TEST_F(ComputationTest, AVarietyWithoutARowHasNoGradePrices) {
  Ticket ticket;
  ticket.variety = "已删品种";
  ticket.slot(1, "等级", "1");
  EXPECT_FALSE(computation.start_price_entry(ticket, ticket.scheme));
  EXPECT_EQ(messages, (std::vector<Message>{{kNoPrices, true}}));
}

struct PriceRowCase {
  const char* name;
  const char* formula;
  std::vector<Message> messages;
};

void PrintTo(const PriceRowCase& c, std::ostream* os) { *os << c.name; }

class PriceRowFailures : public ComputationTest, public ::testing::WithParamInterface<PriceRowCase> {};

TEST_P(PriceRowFailures, FailThePriceStep) {
  row(t::FormulaType::price, "12", "[等级]*0.01", "1", "4");
  row(t::FormulaType::price, "14", GetParam().formula, "2", "4");
  Ticket ticket;
  ticket.slot(1, "等级", "1").slot(2, "杂质", "1");
  EXPECT_FALSE(computation.start_price_entry(ticket, ticket.scheme));
  EXPECT_EQ(messages, GetParam().messages);
  // What was appended before the failure stays; no total, no price.
  EXPECT_EQ(variable_names(), (std::vector<std::string>{"等级", "杂质", "标准单价", "杂质扣价"}));
  EXPECT_EQ(computation.results.settlement_price, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PriceRowFailures,
    ::testing::Values(PriceRowCase{"Unmatched", "[杂质*0.01", {{"公式中的[]不匹配.", false}}},
                      PriceRowCase{"MissingName", "[色泽]*0.01", {{"计算扣价时没有找到[色泽]", false}}},
                      PriceRowCase{"DoesNotEvaluate", "[杂质]/0", {{"公式计算错误：除数不能为零", false}}}));

TEST_F(ComputationTest, PriceRowsCloseANameAtTheFirstBracketAfterIt) {
  // "]" before the "[": a price row looks for its "]" after the "[" only.
  row(t::FormulaType::price, "12", "(1])*0+[杂质]*0.01", "1", "4");
  Ticket ticket;
  ticket.slot(1, "等级", "1").slot(2, "杂质", "3");
  const auto price = computation.start_price_entry(ticket, ticket.scheme);
  // The leftover "]" drops out of the text in the evaluator's preprocessing.
  EXPECT_EQ(price.value_or("failed"), "2.3700");
}

TEST_F(ComputationTest, ConstraintBoundsHoldWithinTheTolerance) {
  row(t::FormulaType::price, "12", "0.1", "1", "4", "水分", "14", "20");
  struct Case {
    const char* moisture;
    bool counts;
  };
  for (const Case& c : {Case{"13.99999995", true}, Case{"20.00000005", true}, Case{"14", true}, Case{"20", true},
                        Case{"13.9999", false}, Case{"20.0001", false}, Case{"", false}}) {
    Ticket ticket;
    ticket.slot(1, "等级", "1").slot(2, "水分", c.moisture);
    computation.start_price_entry(ticket, ticket.scheme);
    EXPECT_EQ(computation.results.price_deduction_items.size(), c.counts ? 1u : 0u) << c.moisture;
  }
  // A constraint on a variable that is not there reads 0.
  Ticket without;
  without.slot(1, "等级", "1");
  computation.start_price_entry(without, without.scheme);
  EXPECT_TRUE(computation.results.price_deduction_items.empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(ComputationTest, ALaterRowSeesAnEarlierRowsRoundedValue) {
  row(t::FormulaType::price, "12", "[杂质]*0.013", "1", "2");
  row(t::FormulaType::price, "14", "[杂质扣价]*10", "2", "4");
  Ticket ticket;
  ticket.slot(1, "等级", "1").slot(2, "杂质", "1");
  computation.start_price_entry(ticket, ticket.scheme);
  ASSERT_EQ(computation.results.price_deduction_items.size(), 2u);
  EXPECT_EQ(computation.results.price_deduction_items[0].value, "0.01");
  EXPECT_EQ(computation.results.price_deduction_items[1].value, "0.1");
}

TEST_F(ComputationTest, AParameterShadowsAComputedNameOfTheSameName) {
  row(t::FormulaType::money, "13", "[扣价]*100", "1", "2");
  amount_formula("[结算单价]*[净重]");
  Ticket ticket;
  ticket.slot(1, "等级", "1").slot(2, "扣价", "0.5");
  ASSERT_TRUE(run(ticket));
  // The computed 扣价 (0) comes after the slot's: the money row sees 0.5.
  ASSERT_EQ(computation.results.money_deduction_items.size(), 1u);
  EXPECT_EQ(computation.results.money_deduction_items[0].value, "50");
}

// ---- the whole computation ---------------------------------------------------------------

class FullComputation : public ComputationTest {
 protected:
  // The base set-up has to run first, since row() and amount_formula() write into the data it
  // prepares. The rows added here cover all three deduction types, so derived tests start from a
  // ticket that computes to the end.
  void SetUp() override {
    ComputationTest::SetUp();
    row(t::FormulaType::price, "12", "[杂质]*0.01", "1", "4");
    row(t::FormulaType::weight, "11", "([水分]-14)*0.01*[净重]", "1", "1", "水分", "14", "30");
    row(t::FormulaType::money, "13", "5", "1", "2");
    row(t::FormulaType::money, "14", "0.5/100*[金额]", "2", "2");
    amount_formula("[结算单价] * [扣后净重]-[扣款]");
  }
};

TEST_F(FullComputation, VariablesComeInTheOrderOfTheSteps) {
  Ticket ticket;
  ticket.slot(1, "等级", "2").slot(2, "水分", "15.25").slot(3, "杂质", "2");
  const auto shown = run(ticket);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(variable_names(),
            (std::vector<std::string>{"等级", "水分", "杂质", "标准单价", "杂质扣价", "扣价", "结算单价", "净重",
                                      "掺杂扣量", "水分扣量", "扣量", "扣后净重", "金额", "卸车费", "整理费", "扣款"}));
  // 水分扣量: 1.25% of 9980 = 124.75, one decimal: 124.8 (half away from zero).
  EXPECT_EQ(formulas::find_variable(computation.results.variable_list, "水分扣量"), "124.8");
  EXPECT_DOUBLE_EQ(computation.results.net_after_deductions, 9855.2);
  // 金额 = 2.28 × 9855.2; 整理费 0.5% of it.
  EXPECT_EQ(formulas::find_variable(computation.results.variable_list, "金额"), "22469.856");
  EXPECT_EQ(computation.results.money_deduction_items[1].value, "112.35");
  EXPECT_DOUBLE_EQ(computation.results.money_deduction_total, 117.35);
  // The spaces of the amount formula go: the leading product is found.
  EXPECT_DOUBLE_EQ(computation.results.grain_value, 22469.86);
  EXPECT_DOUBLE_EQ(computation.results.amount, 22352.51);
  EXPECT_EQ(shown->amount_text, "22352.51");
  EXPECT_EQ(computation.results.summaries.weight, "水分扣量:124.8;");
  EXPECT_EQ(computation.results.summaries.price, "杂质扣价:0.0200;");
  EXPECT_EQ(computation.results.summaries.money, "卸车费:5.00;整理费:112.35;");
  EXPECT_EQ(shown->summary_line, "  水分扣量:124.8;  杂质扣价:0.0200;  卸车费:5.00;整理费:112.35;");
  EXPECT_TRUE(computation.complete_for(ticket));
}

TEST_F(FullComputation, TheCompletionHoldsOnlyForTheInputsItWasComputedFrom) {
  Ticket ticket;
  ticket.slot(1, "等级", "2").slot(2, "水分", "15").slot(3, "杂质", "2");
  ASSERT_TRUE(run(ticket));
  ASSERT_TRUE(computation.complete_for(ticket));
  const std::vector<std::function<void(Ticket&)>> changes = {
      [](Ticket& k) { k.slot(2, "水分", "16"); }, [](Ticket& k) { k.gross = "15001"; },
      [](Ticket& k) { k.tare = "4999"; },        [](Ticket& k) { k.impurity = "21"; },
      [](Ticket& k) { k.net = "9979"; },         [](Ticket& k) { k.price = "2.29"; },
      [](Ticket& k) { k.variety = "大豆"; }};
  for (std::size_t i = 0; i < changes.size(); ++i) {
    Ticket changed = ticket;
    changes[i](changed);
    EXPECT_FALSE(computation.complete_for(changed)) << "change " << i;
  }
  // The next focus of the price box starts afresh.
  computation.start_price_entry(ticket, ticket.scheme);
  EXPECT_FALSE(computation.complete_for(ticket));
}

TEST_F(FullComputation, AFailingWeightRowIsToldAndTheRestIsStillShownButNotComplete) {
  row(t::FormulaType::weight, "15", "[水分扣量]/0", "2", "1");
  row(t::FormulaType::weight, "14", "10", "3", "0");
  Ticket ticket;
  ticket.slot(1, "等级", "2").slot(2, "水分", "15").slot(3, "杂质", "2");
  const auto shown = run(ticket);
  ASSERT_TRUE(shown);
  EXPECT_EQ(messages, (std::vector<Message>{{"公式计算错误：除数不能为零", false}}));
  // The first row counts; the third is not run.
  ASSERT_EQ(computation.results.weight_deduction_items.size(), 1u);
  EXPECT_DOUBLE_EQ(computation.results.weight_deduction_total, 99.8);
  EXPECT_DOUBLE_EQ(computation.results.net_after_deductions, 9880.2);
  EXPECT_EQ(computation.results.money_deduction_items.size(), 2u);
  EXPECT_NE(shown->amount_text, "");
  EXPECT_EQ(computation.results.summaries.weight, "水分扣量:99.8;");
  EXPECT_FALSE(computation.complete_for(ticket));
}

// A row that ends the computation with no result to show. The type matters: a weight row that
// fails to evaluate lets the computation go on, while a money row that fails to evaluate stops it.
struct StopCase {
  const char* name;
  t::FormulaType type;
  const char* formula;
  std::vector<Message> messages;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppingRows : public FullComputation, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppingRows, StopTheComputationBeforeTheAmount) {
  row(GetParam().type, "15", GetParam().formula, "9", "2");
  Ticket ticket;
  ticket.slot(1, "等级", "2").slot(2, "水分", "15").slot(3, "杂质", "2");
  EXPECT_FALSE(run(ticket));
  EXPECT_EQ(messages, GetParam().messages);
  EXPECT_EQ(computation.results.summaries.weight, "") << "the summaries are not rebuilt";
  EXPECT_EQ(computation.results.amount, 0);
  EXPECT_FALSE(computation.complete_for(ticket));
}

// A bad bracket or an unknown name stops weight and money rows alike, and the missing-name text
// tells which type was being computed. Weight has no evaluation case here because that failure
// does not stop the run.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoppingRows,
    ::testing::Values(
        StopCase{"WeightUnmatched", t::FormulaType::weight, "]x[净重]", {{"公式中的[]不匹配.", false}}},
        StopCase{"WeightMissingName", t::FormulaType::weight, "[色泽]", {{"计算扣量时没有找到[色泽]", false}}},
        StopCase{"MoneyUnmatched", t::FormulaType::money, "[扣量", {{"公式中的[]不匹配.", false}}},
        StopCase{"MoneyMissingName", t::FormulaType::money, "[色泽]", {{"计算扣款时没有找到[色泽]", false}}},
        StopCase{"MoneyDoesNotEvaluate", t::FormulaType::money, "5/0", {{"公式计算错误：除数不能为零", false}}}));

// Expected amount and grain value for one amount formula. The grain value is checked even when the
// computation fails, since it may have been set before the failure.
struct AmountCase {
  const char* name;
  const char* formula;  // nullptr: no amount row
  const char* decimals;
  std::vector<Message> messages;
  bool ok;
  const char* amount_text;
  double grain_value;
};

void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class AmountCases : public ComputationTest, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(AmountCases, AmountAndGrainValue) {
  const AmountCase& c = GetParam();
  row(t::FormulaType::money, "13", "5", "1", "2");
  if (c.formula) amount_formula(c.formula, c.decimals);
  Ticket ticket;
  ticket.slot(1, "等级", "2");
  ticket.net = "1000";
  const auto shown = run(ticket);
  EXPECT_EQ(messages, c.messages);
  EXPECT_EQ(static_cast<bool>(shown), c.ok);
  if (shown) {
    EXPECT_EQ(shown->amount_text, c.amount_text);
  }
  EXPECT_DOUBLE_EQ(computation.results.grain_value, c.grain_value);
  EXPECT_EQ(computation.complete_for(ticket), c.ok);
}

// The grain value is the product that leads the formula; without such a product it equals the
// amount, as in 1000 - 5 = 995. A missing amount row is told but still ends as a complete ticket
// with 0.00. A negative amount such as 5 - 6 = -1 is a valid result, not a sign of failure. In the
// last case the product 2.3 * 5 = 11.5 is stored before the whole formula fails on the division,
// so it remains.
INSTANTIATE_TEST_SUITE_P(
    Formulas, AmountCases,
    ::testing::Values(
        AmountCase{"ProductLessMoney", "[结算单价]*[净重]-[扣款]", "2", {}, true, "2295.00", 2300},
        AmountCase{"SpacesAroundTheProduct", " [结算单价] * [净重] ", "2", {}, true, "2300.00", 2300},
        AmountCase{"NoAmountRow", nullptr, "2", {{"你可能没有设置此品种的金额计算公式", false}}, true, "0.00", 0},
        AmountCase{"NoLeadingProduct", "[净重]-[扣款]", "0", {}, true, "995.00", 995},
        AmountCase{"MinusOneIsAnAmount", "[扣款]-6", "2", {}, true, "-1.00", -1},
        AmountCase{"RoundsHalvesAwayFromZero", "[结算单价]*[净重]+0.005", "2", {}, true, "2300.01", 2300},
        AmountCase{"MissingName", "[结算单价]*[色泽]", "2", {{"没有找到[色泽]", false}}, false, "", 0},
        AmountCase{"WholeFormulaDoesNotEvaluateAfterTheGrainValue",
                   "[结算单价]*[扣款]/0",
                   "2",
                   {{"公式计算错误：除数不能为零", false}},
                   false,
                   "",
                   11.5}));

// The slot's "1+" shadows the computed 卸车费 of 5, so the leading product becomes an incomplete
// expression. It is evaluated on its own before the whole formula, which is why the message speaks
// of the grain value.
TEST_F(ComputationTest, AGrainValueThatDoesNotEvaluateStopsTheComputation) {
  row(t::FormulaType::money, "13", "5", "1", "2");
  amount_formula("[结算单价]*[卸车费]-1");
  Ticket ticket;
  ticket.slot(1, "等级", "2").slot(2, "卸车费", "1+");  // the slot's text goes in as it is
  EXPECT_FALSE(run(ticket));
  EXPECT_EQ(messages, (std::vector<Message>{{"粮食价款计算错误：表达式输入错误", false}}));
}

TEST_F(ComputationTest, ABuiltPercentageMoneyFormulaTakesTheAmountVariable) {
  // What the formula builder writes for a 1.5% deduction.
  row(t::FormulaType::money, "13", "1.5/100*[金额]", "1", "2");
  amount_formula("[结算单价]*[扣后净重]-[扣款]");
  Ticket ticket;
  ticket.slot(1, "等级", "1");
  ticket.net = "1000";
  const auto shown = run(ticket);
  ASSERT_TRUE(shown);
  EXPECT_EQ(formulas::find_variable(computation.results.variable_list, "金额"), "2400");
  EXPECT_EQ(computation.results.money_deduction_items[0].value, "36");
  EXPECT_EQ(shown->amount_text, "2364.00");
  // A slot named 金额 stays the one formulas see.
  Ticket named;
  named.slot(1, "等级", "1").slot(2, "金额", "100");
  named.net = "1000";
  ASSERT_TRUE(run(named));
  EXPECT_EQ(computation.results.money_deduction_items[0].value, "1.5");
}

TEST_F(ComputationTest, EachTicketStartsFromZero) {
  row(t::FormulaType::price, "12", "0.02", "1", "4");
  amount_formula("[结算单价]*[净重]");
  amount_formula("[结算单价]*[净重]", "2", "02");
  Ticket first;
  first.slot(1, "等级", "1");
  ASSERT_TRUE(run(first));
  ASSERT_EQ(computation.results.price_deduction_items.size(), 1u);
  ASSERT_NE(computation.results.standard_price, 0);
  // A typed-price ticket next: nothing of the first one's prices remains.
  Ticket second;
  second.variety = "大豆";
  second.scheme = 1;
  computation.start_price_entry(second, second.scheme);
  EXPECT_EQ(computation.results.standard_price, 0);
  EXPECT_EQ(computation.results.price_deduction_total, 0);
  EXPECT_TRUE(computation.results.price_deduction_items.empty());
  EXPECT_EQ(computation.results.summaries.weight, "");
  EXPECT_EQ(computation.results.grain_value, 0);
  second.price = "1";
  ASSERT_TRUE(computation.compute_ticket(second));
  EXPECT_EQ(computation.results.summaries.price, "");
  EXPECT_DOUBLE_EQ(computation.results.grain_value, 9980);
  // And reset() clears it all.
  computation.reset();
  EXPECT_TRUE(computation.results.variable_list.empty());
  EXPECT_EQ(computation.results.amount, 0);
  EXPECT_FALSE(computation.complete_for(second));
}

// Empty grades make the price step fail, and 2.5 * 9980 = 24950 is still shown. Completeness needs
// a successful price step as well, so a shown amount alone does not mean the ticket is complete.
TEST_F(ComputationTest, AFailedPriceStepLeavesTheComputationIncomplete) {
  grades("");
  amount_formula("[结算单价]*[净重]");
  Ticket ticket;
  ticket.slot(1, "等级", "1");
  ticket.price = "2.5";  // what the box held
  const auto shown = run(ticket);
  ASSERT_TRUE(shown) << "leaving the box still computes with its text";
  EXPECT_EQ(shown->amount_text, "24950.00");
  EXPECT_FALSE(computation.complete_for(ticket));
}

// 2.675 and 1.005 have no exact binary form and are stored slightly below the half, so rounding
// the raw double would give 2.67 and 1.00. The row must round as the decimal text reads. Negative
// decimals round left of the point (1234.5 at -1 gives 1230), and a fractional count is cut, so
// 2.9 means 2.
TEST_F(ComputationTest, RoundingOfRowsIsHalfAwayFromZeroAtTheirDecimals) {
  struct Case {
    const char* formula;
    const char* decimals;
    const char* value;
  };
  for (const Case& c : {Case{"2.675", "2", "2.68"}, Case{"0.125", "2", "0.13"}, Case{"-2.5", "0", "-3"},
                        Case{"1.005", "2", "1.01"}, Case{"1234.5", "-1", "1230"}, Case{"2.675", "2.9", "2.68"},
                        Case{"1/3", "4", "0.3333"}}) {
    t::FormulaRow r;
    r.formula = c.formula;
    r.decimals = std::stod(c.decimals);
    r.parameter_name = "项";
    // Runs a single row directly with an empty variable list, so only evaluation and rounding are
    // exercised, with no ticket or price step involved.
    const auto result = formulas::run_formula_row(r, {}, formulas::kWeightDeductionRow, {});
    ASSERT_EQ(result.outcome, formulas::FormulaRowResult::Outcome::computed) << c.formula;
    EXPECT_EQ(result.entry.value, c.value) << c.formula << " to " << c.decimals;
  }
}

// The amount step works from a row and a variable list alone, without a ticket or settings. The
// spaces around the operator do not hide the leading product: 2 * 3 = 6 is the grain value, and 6
// - 1 = 5 the amount.
TEST(AmountStepSeam, TheDefaultIsThisBuildsStep) {
  const formulas::AmountStepVariant seam;
  t::FormulaRow row;
  row.formula = "[A] * [B]-1";
  row.decimals = 2;
  formulas::VariableList v;
  v.append("A", "2");
  v.append("B", "3");
  const formulas::AmountResult r = seam.compute(row, v, {});
  EXPECT_TRUE(r.ok);
  EXPECT_DOUBLE_EQ(r.amount, 5);
  // The grain value is optional, so its presence is asserted before it is dereferenced; an EXPECT
  // would carry on into an empty optional.
  ASSERT_TRUE(r.grain_value);
  EXPECT_DOUBLE_EQ(*r.grain_value, 6);
}

}  // namespace
