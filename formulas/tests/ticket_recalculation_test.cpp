// The recalculation of a saved ticket without a window: small price settings
// on a real data file, the modification window's fields as plain texts, the
// messages recorded. Where it differs from the entry computation on
// purpose, both are run on the same settings.
#include "formulas/ticket_recalculation.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formulas/tables.h"
#include "formulas/tests/ticket_settings_fixture.h"
#include "formulas/ticket_computation.h"
#include "platform/text/text.h"

namespace t = formulas::tables;
using formulas::TicketRecalculation;

namespace {

// Starting text of the net, price, amount and summary boxes. A box that still holds it after a run
// was not written, which a comparison with an empty string could not tell apart from a box that
// was cleared.
constexpr char kUntouched[] = "(untouched)";

// The modification window's fields.
struct Fields : formulas::TicketBoxes, formulas::ModifiedTicketDisplay {
  formulas::ParameterSlots slots_{};
  std::string variety = "玉米";
  // The default weights give 15230 - 5210 - 20 = 10000, the net weight that most expectations
  // below are built on.
  std::string gross = "15230", tare = "5210", impurity = "20", net = kUntouched, price = kUntouched;
  std::string amount = kUntouched, summary = kUntouched;
  // An int rather than a bool, so that a run which does not set the state differs from one which
  // sets it to read-only.
  int price_editable = -1;  // -1 untouched, 0 read-only, 1 editable

  formulas::ParameterSlots parameter_slots() const override { return slots_; }
  std::string gross_text() const override { return gross; }
  std::string tare_text() const override { return tare; }
  std::string impurity_text() const override { return impurity; }
  std::string net_text() const override { return net; }
  void set_net_text(const std::string& text) override { net = text; }
  std::string variety_name() const override { return variety; }
  std::string price_text() const override { return price; }
  void set_price_text(const std::string& text) override { price = text; }
  void set_price_editable(bool editable) override { price_editable = editable ? 1 : 0; }
  void set_amount_text(const std::string& text) override { amount = text; }
  void set_summary_line(const std::string& text) override { summary = text; }

  // Fills the n-th parameter slot, counted from 1 and within the slot array, so slot(1, ...)
  // writes slots_[0]. Returns the object so that calls can be chained.
  Fields& slot(int n, std::string caption, std::string text) {
    slots_[static_cast<std::size_t>(n - 1)] = {std::move(caption), std::move(text)};
    return *this;
  }
};

// The same ticket as the entry computation reads it.
struct EntryInputs : formulas::TicketBoxes {
  // Held by reference, so the Fields must outlive this object, and a change to them shows here at
  // once.
  const Fields& f;
  int scheme;
  // Not taken from the Fields, whose price box starts with the untouched marker. It stays empty
  // until the test stores what the price entry returned.
  std::string price;
  EntryInputs(const Fields& fields, int pricing) : f(fields), scheme(pricing) {}
  std::string variety_name() const override { return f.variety; }
  formulas::ParameterSlots parameter_slots() const override { return f.slots_; }
  std::string gross_text() const override { return f.gross; }
  std::string tare_text() const override { return f.tare; }
  std::string impurity_text() const override { return f.impurity; }
  // Fixed, since the net box of the Fields may not be written yet. It agrees only with the default
  // weights; a test that changes gross, tare or impurity cannot compare both computations through
  // this type.
  std::string net_text() const override { return "10000"; }
  std::string price_text() const override { return price; }
};

class RecalculationTest : public ticket_settings::TicketSettingsTest {
 protected:
  // The usual settings of 玉米: one row of each deduction and the amount.
  void usual_rows() {
    // The arguments are type, parameter code, formula, order and decimals. With 杂质 at 2 this row
    // deducts 2 * 0.01 = 0.02 from the price.
    row(t::FormulaType::price, "12", "[杂质]*0.01", "1", "4");
    // The last three arguments are the constraint and its range: 水分 from 14 to 30. With 15.25
    // entered the row gives (15.25 - 14) * 0.01 * 10000 = 125.
    row(t::FormulaType::weight, "11", "([水分]-14)*0.01*[净重]", "1", "1", "水分", "14", "30");
    row(t::FormulaType::money, "13", "5", "1", "2");
    // Reads [金额], so that variable must be in the list before the money rows run. 0.5 / 100 *
    // 22515 = 112.575, kept with two decimals as 112.58.
    row(t::FormulaType::money, "14", "0.5/100*[金额]", "2", "2");
    // The spaces around the operators are deliberate: the leading product has to be found in spite
    // of them. With the rows above the formula is 2.28 * 9875 - 117.58.
    amount_formula("[结算单价] * [扣后净重]-[扣款]");
  }
  // Grade 2 picks the second piece of 2.4;2.3;2.2, so the standard price is 2.3.
  static Fields corn() {
    Fields f;
    f.slot(1, "等级", "2").slot(2, "水分", "15.25").slot(3, "杂质", "2");
    return f;
  }

  // Keeps the order of the list, so comparing the names also checks the order in which the steps
  // add their variables.
  std::vector<std::string> variable_names() const {
    std::vector<std::string> names;
    for (const formulas::VariableEntry& e : recalculation.results.variable_list) names.push_back(e.name);
    return names;
  }

  // Filled through the callback below and not emptied between runs; a test with several runs
  // clears it itself where it compares messages.
  std::vector<std::string> messages;
  // Constructed before SetUp opens db_, so the connection is usable only from the test body on.
  TicketRecalculation recalculation{db_, [this](const std::string& text) { messages.push_back(text); }};
};

// ---- the whole recalculation ---------------------------------------------------------

TEST_F(RecalculationTest, AGradedTicketIsRecalculatedInTheOrderOfItsSteps) {
  usual_rows();
  Fields f = corn();
  EXPECT_TRUE(recalculation.recalculate_modified_ticket(f, f));
  // The streamed operand is evaluated only when the expectation fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_TRUE(recalculation.complete());
  // The entered slots come first, then the weights, the price steps, the weight deductions, and
  // last the amount with the money deductions. 金额 has to stand before 整理费, whose formula reads it,
  // and 扣款 after both money rows, as it is their total.
  EXPECT_EQ(variable_names(),
            (std::vector<std::string>{"等级", "水分", "杂质", "掺杂扣量", "净重", "标准单价", "杂质扣价", "结算单价",
                                      "扣价", "水分扣量", "扣量", "扣后净重", "金额", "卸车费", "整理费", "扣款"}));
  EXPECT_EQ(recalculation.variety_code, "01");
  EXPECT_EQ(recalculation.pricing_scheme, 2);
  EXPECT_EQ(f.net, "10000");
  EXPECT_DOUBLE_EQ(recalculation.results.standard_price, 2.3);
  EXPECT_DOUBLE_EQ(recalculation.results.price_deduction_total, 0.02);
  EXPECT_DOUBLE_EQ(recalculation.results.settlement_price, 2.28);
  EXPECT_EQ(f.price, "2.2800");
  EXPECT_EQ(f.price_editable, 0);
  // The variable holds the same four-decimal text as the price box, not the shortest form of 2.28.
  EXPECT_EQ(formulas::find_modify_variable(recalculation.results.variable_list, "结算单价"), "2.2800");
  // 水分扣量: 1.25% of 10000.
  EXPECT_DOUBLE_EQ(recalculation.results.weight_deduction_total, 125);
  EXPECT_DOUBLE_EQ(recalculation.results.net_after_deductions, 9875);
  // Price times net after deductions, 2.28 * 9875, before any money deduction is taken off.
  EXPECT_EQ(formulas::find_modify_variable(recalculation.results.variable_list, "金额"), "22515");
  EXPECT_DOUBLE_EQ(recalculation.results.money_deduction_total, 5 + 112.58);
  // Spaces removed: the leading product is the grain payment.
  EXPECT_DOUBLE_EQ(recalculation.results.grain_value, 22515);
  // 22515 - 117.58, where 117.58 is the sum of the two rounded money items.
  EXPECT_DOUBLE_EQ(recalculation.results.amount, 22397.42);
  EXPECT_EQ(f.amount, "22397.42");
  EXPECT_EQ(recalculation.results.summaries.weight, "水分扣量:125;");
  EXPECT_EQ(recalculation.results.summaries.price, "杂质扣价:0.0200;");
  EXPECT_EQ(recalculation.results.summaries.money, "卸车费:5.00;整理费:112.58;");
  // Weight, price and money follow each other, each with two spaces in front. An empty part keeps
  // its two spaces, which later expectations rely on.
  EXPECT_EQ(f.summary, "  水分扣量:125;  杂质扣价:0.0200;  卸车费:5.00;整理费:112.58;");
}

// 大豆 has pricing scheme 1, so there is no grade step: 标准单价, 扣价 and the price rows add nothing to
// the variable list, and the box stays editable.
TEST_F(RecalculationTest, ATypedPriceIsTakenAsItsText) {
  row(t::FormulaType::money, "13", "[结算单价]*0", "1", "2", "", "0", "0", "02");
  amount_formula("[结算单价]*[净重]", "2", "02");
  Fields f;
  f.variety = "大豆";
  f.slot(1, "水分", "13");
  f.price = "2.35";
  EXPECT_TRUE(recalculation.recalculate_modified_ticket(f, f));
  EXPECT_EQ(variable_names(), (std::vector<std::string>{"水分", "掺杂扣量", "净重", "结算单价", "扣量", "扣后净重",
                                                        "金额", "卸车费", "扣款"}));
  EXPECT_EQ(formulas::find_modify_variable(recalculation.results.variable_list, "结算单价"), "2.35");
  EXPECT_EQ(f.price, "2.35") << "the box keeps the typed text";
  EXPECT_EQ(f.price_editable, 1);
  EXPECT_EQ(recalculation.results.standard_price, 0);
  // The typed price lives only in the variable list and the box; the numeric results of the price
  // steps keep their zero. Code that needs the price under scheme 1 cannot read it from
  // settlement_price.
  EXPECT_EQ(recalculation.results.settlement_price, 0);
  EXPECT_EQ(f.amount, "23500.00");
  EXPECT_DOUBLE_EQ(recalculation.results.grain_value, 23500);
}

TEST_F(RecalculationTest, NetWeightIsInWholeKilogramsBeforeAnyFormula) {
  struct Case {
    const char* gross;
    const char* tare;
    const char* impurity;
    const char* net;
  };
  // In the second case cutting each weight first gives 15230 - 5210 - 20 = 10000, while cutting
  // only the difference, 9999.7, would give 9999. Empty and non-numeric texts count as 0, and a
  // negative net is passed on as it is.
  for (const Case& c : {Case{"15230", "5210", "20", "10000"}, Case{"15230.9", "5210.5", "20.7", "10000"},
                        Case{"15230", "5210", "", "10020"}, Case{"15230", "", "abc", "15230"},
                        Case{"1000", "5210", "0", "-4210"}}) {
    Fields f;
    f.gross = c.gross;
    f.tare = c.tare;
    f.impurity = c.impurity;
    messages.clear();
    // The result is ignored on purpose: these Fields have no 等级 slot, so the run ends at the price
    // step. The net weight and its variables are in place by then.
    recalculation.recalculate_modified_ticket(f, f);
    EXPECT_EQ(f.net, c.net) << c.gross << " " << c.tare << " " << c.impurity;
    EXPECT_EQ(formulas::find_modify_variable(recalculation.results.variable_list, "净重"), c.net);
    // The variable takes the text of the box unchanged, so "20.7" and even "abc" stand in the list
    // although the net was computed from 20 and 0.
    EXPECT_EQ(formulas::find_modify_variable(recalculation.results.variable_list, "掺杂扣量"), c.impurity);
  }
}

// ---- grades -------------------------------------------------------------------------

struct GradeCase {
  const char* name;
  const char* grade_prices;
  const char* grade;  // nullptr: no 等级 slot
  bool priced;
  // Compared only when priced is true; the refused cases just put 0 here.
  double standard_price;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in its
// output instead of the bytes of the struct.
void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class RecalculationGrades : public RecalculationTest, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(RecalculationGrades, OnlyAGradeWithAPieceIsPriced) {
  const GradeCase& c = GetParam();
  // A null pointer is bound as SQL NULL, which keeps the case of a missing price list apart from
  // that of an empty text.
  ASSERT_TRUE(db_.execute("UPDATE 品种表 SET 等级单价 = ? WHERE 品种编号 = '01'",
                          {c.grade_prices ? db::Param(c.grade_prices) : db::Param(nullptr)}));
  row(t::FormulaType::price, "12", "0.05", "1", "2");
  amount_formula("[结算单价]*[净重]");
  Fields f;
  if (c.grade) f.slot(1, "等级", c.grade);
  const bool complete = recalculation.recalculate_modified_ticket(f, f);
  EXPECT_EQ(complete, c.priced);
  EXPECT_EQ(f.net, "10000") << "the net weight is written first";
  if (c.priced) {
    EXPECT_TRUE(messages.empty());
    EXPECT_DOUBLE_EQ(recalculation.results.standard_price, c.standard_price);
    // A standard price of 0 is not refused, and the deduction still applies: the ZeroPriceIsTaken
    // case ends at -0.05.
    EXPECT_DOUBLE_EQ(recalculation.results.settlement_price, c.standard_price - 0.05);
    EXPECT_EQ(f.price, text::format_fixed(c.standard_price - 0.05, 4));
  } else {
    EXPECT_EQ(messages, std::vector<std::string>{"等级错误"}) << "and nothing else";
    EXPECT_EQ(f.price, kUntouched);
    EXPECT_EQ(f.amount, kUntouched);
    EXPECT_EQ(f.summary, kUntouched);
    // The run stops before the price steps add a variable, so the list ends with the net weight.
    EXPECT_EQ(variable_names().back(), "净重");
  }
}

// "2.9" is cut to 2 and takes 2.3. Grade 11 is refused although its list has eleven pieces, so the
// number of pieces is not the only limit; grade 4 of three pieces is refused for want of a piece.
INSTANTIATE_TEST_SUITE_P(
    Grades, RecalculationGrades,
    ::testing::Values(GradeCase{"GradeTwo", "2.4;2.3;2.2", "2", true, 2.3},
                      GradeCase{"FractionCutTowardZero", "2.4;2.3;2.2", "2.9", true, 2.3},
                      GradeCase{"ZeroPriceIsTaken", "0;2.3", "1", true, 0},
                      GradeCase{"Missing", "2.4;2.3;2.2", nullptr, false, 0},
                      GradeCase{"Zero", "2.4;2.3;2.2", "0", false, 0},
                      GradeCase{"NotANumber", "2.4;2.3;2.2", "一等", false, 0},
                      GradeCase{"Eleven", "2.4;2.3;2.2;2.1;2;1.9;1.8;1.7;1.6;1.5;1.4", "11", false, 0},
                      GradeCase{"BeyondThePieces", "2.4;2.3;2.2", "4", false, 0},
                      GradeCase{"NullGradePrices", nullptr, "1", false, 0}),
    [](const ::testing::TestParamInfo<GradeCase>& info) { return std::string(info.param.name); });

// ---- failing rows -------------------------------------------------------------------

struct RowFailure {
  const char* name;
  t::FormulaType type;
  const char* formula;
  std::vector<std::string> messages;
  bool summaries_shown;  // the steps after it still ran
};

void PrintTo(const RowFailure& c, std::ostream* os) { *os << c.name; }

class RecalculationRowFailures : public RecalculationTest, public ::testing::WithParamInterface<RowFailure> {};

TEST_P(RecalculationRowFailures, LeaveTheRecalculationIncomplete) {
  const RowFailure& c = GetParam();
  usual_rows();
  // Order 9 places the failing row behind the usual rows of its type, so it fails when earlier
  // rows have already given results.
  row(c.type, "15", c.formula, "9", "2");
  row(c.type, "15", "1", "10", "0");  // a row after it
  Fields f = corn();
  EXPECT_FALSE(recalculation.recalculate_modified_ticket(f, f));
  EXPECT_FALSE(recalculation.complete());
  // The whole list is compared, so a failing row must give exactly one message, and neither the
  // row after it nor a later step may add another.
  EXPECT_EQ(messages, c.messages);
  if (c.summaries_shown) {
    EXPECT_NE(f.summary, kUntouched);
    EXPECT_NE(f.amount, kUntouched);
  } else {
    EXPECT_EQ(f.summary, kUntouched);
    EXPECT_EQ(f.amount, kUntouched);
    // Three empty parts with two spaces each: the summaries stay empty even where rows before the
    // failing one had succeeded.
    EXPECT_EQ(recalculation.results.summaries.line(), "      ");
  }
}

// Only a weight row that does not evaluate lets the later steps run. A weight row with a missing
// name or unmatched brackets ends the run, as does each of the price and money failures here.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecalculationRowFailures,
    ::testing::Values(
        // The generic substitution: the first "]" of the text, "没有找到[" + name + "]".
        RowFailure{"PriceMissingName", t::FormulaType::price, "[色泽]", {"没有找到[色泽]"}, false},
        RowFailure{"PriceUnmatched", t::FormulaType::price, "]x[杂质]", {"公式中的[]不匹配."}, false},
        RowFailure{"PriceDoesNotEvaluate", t::FormulaType::price, "1/0", {"公式计算错误：除数不能为零"}, false},
        RowFailure{"WeightMissingName", t::FormulaType::weight, "[色泽]", {"没有找到[色泽]"}, false},
        RowFailure{"WeightUnmatched", t::FormulaType::weight, "[净重", {"公式中的[]不匹配."}, false},
        RowFailure{"WeightDoesNotEvaluate", t::FormulaType::weight, "[净重]/0", {"公式计算错误：除数不能为零"}, true},
        RowFailure{"MoneyMissingName", t::FormulaType::money, "[色泽]", {"没有找到[色泽]"}, false},
        RowFailure{"MoneyDoesNotEvaluate", t::FormulaType::money, "5/0", {"公式计算错误：除数不能为零"}, false}),
    [](const ::testing::TestParamInfo<RowFailure>& info) { return std::string(info.param.name); });

TEST_F(RecalculationTest, AFailingWeightRowSkipsTheRestButLaterStepsAreShown) {
  usual_rows();
  // Order 2 puts this row after 水分扣量, so the name is found and the formula becomes 125/0. It fails
  // in the evaluation, not in the substitution, and that difference decides whether the run goes
  // on.
  row(t::FormulaType::weight, "15", "[水分扣量]/0", "2", "1");
  row(t::FormulaType::weight, "14", "10", "3", "0");
  Fields f = corn();
  EXPECT_FALSE(recalculation.recalculate_modified_ticket(f, f));
  EXPECT_EQ(messages, std::vector<std::string>{"公式计算错误：除数不能为零"});
  // The row of order 1 is kept, and the row of order 3, worth 10, is not computed. The net after
  // deductions is therefore 10000 - 125 and not 10000 - 135.
  ASSERT_EQ(recalculation.results.weight_deduction_items.size(), 1u);
  EXPECT_DOUBLE_EQ(recalculation.results.net_after_deductions, 9875);
  EXPECT_EQ(recalculation.results.money_deduction_items.size(), 2u);
  // The amount is shown as if the failing row did not exist; only the message and the false result
  // tell that the ticket is not complete.
  EXPECT_EQ(f.amount, "22397.42");
  EXPECT_EQ(f.summary, "  水分扣量:125;  杂质扣价:0.0200;  卸车费:5.00;整理费:112.58;");
}

// ---- the amount -----------------------------------------------------------------------

struct AmountCase {
  const char* name;
  const char* formula;  // nullptr: no amount row
  std::vector<std::string> messages;
  bool complete;
  const char* amount_text;  // what the amount box shows after
  bool summaries_shown;
  double grain_value;
};

void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class RecalculationAmounts : public RecalculationTest, public ::testing::WithParamInterface<AmountCase> {};

// No price or weight rows are set, so the price stays at 2.3 and the net at 10000. The single
// money row makes 扣款 5.
TEST_P(RecalculationAmounts, AmountGrainPaymentAndSummaries) {
  const AmountCase& c = GetParam();
  row(t::FormulaType::money, "13", "5", "1", "2");
  // A null pointer leaves the variety without an amount row, while an empty text stores a row with
  // an empty formula. Both must end the same way.
  if (c.formula) amount_formula(c.formula);
  Fields f;
  f.slot(1, "等级", "2");
  EXPECT_EQ(recalculation.recalculate_modified_ticket(f, f), c.complete);
  EXPECT_EQ(messages, c.messages);
  EXPECT_EQ(f.amount, c.amount_text);
  // The six spaces are the empty weight and price parts plus the two in front of the money part.
  EXPECT_EQ(f.summary, c.summaries_shown ? "      卸车费:5.00;" : kUntouched);
  EXPECT_DOUBLE_EQ(recalculation.results.grain_value, c.grain_value);
  if (!c.complete) {
    EXPECT_EQ(recalculation.results.amount, 0) << "an earlier amount never stands";
  }
}

// The grain payment is the leading product alone: 2.3 * 10000 = 23000, against 22995 for the whole
// formula. Without such a product the whole result, 9995, is taken. In WholeFormulaDoesNotEvaluate
// the product 2.3 * 5 = 11.5 is already stored when the division fails. A missing amount formula
// gives a message, yet the run counts as complete with 0.00.
INSTANTIATE_TEST_SUITE_P(
    Formulas, RecalculationAmounts,
    ::testing::Values(
        AmountCase{"ProductLessMoney", "[结算单价]*[净重]-[扣款]", {}, true, "22995.00", true, 23000},
        AmountCase{"NoAmountRow", nullptr, {"你可能没有设置此品种的金额计算公式"}, true, "0.00", true, 0},
        AmountCase{"EmptyFormula", "", {"你可能没有设置此品种的金额计算公式"}, true, "0.00", true, 0},
        AmountCase{"NoLeadingProduct", "[净重]-[扣款]", {}, true, "9995.00", true, 9995},
        AmountCase{"WholeFormulaDoesNotEvaluate",
                   "[结算单价]*[扣款]/0",
                   {"公式计算错误：除数不能为零"},
                   false,
                   kUntouched,
                   true,
                   11.5},
        AmountCase{"MissingName", "[结算单价]*[色泽]", {"没有找到[色泽]"}, false, kUntouched, false, 0}),
    [](const ::testing::TestParamInfo<AmountCase>& info) { return std::string(info.param.name); });

TEST_F(RecalculationTest, AGrainPaymentThatDoesNotEvaluateEndsBeforeTheSummaries) {
  amount_formula("[结算单价]*[卸车费]-1");
  Fields f;
  // No money row computes 卸车费 here, so the substitution finds this slot. The leading product then
  // ends in a bare plus sign and cannot be evaluated.
  f.slot(1, "等级", "2").slot(2, "卸车费", "1+");  // the slot's text goes in as it is
  EXPECT_FALSE(recalculation.recalculate_modified_ticket(f, f));
  EXPECT_EQ(messages, std::vector<std::string>{"粮食价款计算错误：表达式输入错误"});
  EXPECT_EQ(f.amount, kUntouched);
  EXPECT_EQ(f.summary, kUntouched);
}

TEST_F(RecalculationTest, TheBuildsAmountStepIsUsed) {
  row(t::FormulaType::money, "13", "5", "1", "2");
  amount_formula("[结算单价]*[净重]");
  // Declared before the object whose step captures it by reference, so it outlives each call of
  // that step.
  std::vector<std::string> seen;
  // A step without a grain payment, as an older build's is.
  TicketRecalculation older(db_, [this](const std::string& text) { messages.push_back(text); },
                            [&seen](const std::optional<t::FormulaRow>& amount_row, const formulas::VariableList& v,
                                    const formulas::MessageCallback&) {
                              seen.push_back(amount_row ? amount_row->formula : "(none)");
                              // The step runs after the money rows, so their total is already in
                              // the list it receives.
                              seen.push_back(formulas::find_variable(v, "扣款"));
                              formulas::AmountResult r;
                              r.ok = true;
                              r.amount = 7;
                              return r;
                            });
  Fields f;
  f.slot(1, "等级", "1");
  EXPECT_TRUE(older.recalculate_modified_ticket(f, f));
  EXPECT_EQ(seen, (std::vector<std::string>{"[结算单价]*[净重]", "5"}));
  EXPECT_EQ(older.results.amount, 7);
  EXPECT_EQ(older.results.grain_value, 0);
  // The step returns a bare number; the two-decimal text in the box is made by the recalculation.
  EXPECT_EQ(f.amount, "7.00");
}

// ---- state between runs ----------------------------------------------------------------

TEST_F(RecalculationTest, TwoRunsGiveTheSameResultsAndVariables) {
  usual_rows();
  // The first run writes the net and price boxes of this same object, so the second starts from
  // those texts. Under pricing by grade they must not influence the result.
  Fields f = corn();
  ASSERT_TRUE(recalculation.recalculate_modified_ticket(f, f));
  const std::vector<std::string> names = variable_names();
  // A copy, because the second run rebuilds the list that entries() was read from.
  const std::vector<formulas::VariableEntry> variables = recalculation.results.variable_list.entries();
  const double amount = recalculation.results.amount;
  const std::string summary = f.summary;
  ASSERT_TRUE(recalculation.recalculate_modified_ticket(f, f));
  EXPECT_EQ(variable_names(), names);
  // An ASSERT, as the loop below indexes the new list by the old size.
  ASSERT_EQ(recalculation.results.variable_list.size(), variables.size());
  for (std::size_t i = 0; i < variables.size(); ++i) {
    EXPECT_EQ(recalculation.results.variable_list[i].value, variables[i].value) << variables[i].name;
  }
  EXPECT_EQ(recalculation.results.weight_deduction_items.size(), 1u);
  EXPECT_EQ(recalculation.results.price_deduction_items.size(), 1u);
  EXPECT_EQ(recalculation.results.money_deduction_items.size(), 2u);
  EXPECT_DOUBLE_EQ(recalculation.results.amount, amount);
  EXPECT_EQ(f.summary, summary);
}

TEST_F(RecalculationTest, EveryRunStartsFromZero) {
  usual_rows();
  Fields f = corn();
  ASSERT_TRUE(recalculation.recalculate_modified_ticket(f, f));
  // The same window, now a ticket whose grade has no price.
  Fields other = corn();
  // 品种表 holds three prices for 玉米, so grade 7 stops the run before any deduction row. Whatever is
  // non-zero afterwards could only come from the first run.
  other.slot(1, "等级", "7");
  EXPECT_FALSE(recalculation.recalculate_modified_ticket(other, other));
  EXPECT_FALSE(recalculation.complete());
  EXPECT_EQ(recalculation.results.standard_price, 0);
  EXPECT_TRUE(recalculation.results.price_deduction_items.empty());
  EXPECT_TRUE(recalculation.results.weight_deduction_items.empty());
  EXPECT_TRUE(recalculation.results.money_deduction_items.empty());
  EXPECT_EQ(recalculation.results.weight_deduction_total, 0);
  EXPECT_EQ(recalculation.results.money_deduction_total, 0);
  EXPECT_EQ(recalculation.results.net_after_deductions, 0);
  EXPECT_EQ(recalculation.results.grain_value, 0);
  EXPECT_EQ(recalculation.results.amount, 0);
  EXPECT_EQ(recalculation.results.summaries.weight, "");
}

TEST_F(RecalculationTest, AVarietyWithoutARowIsToldAndNotComplete) {
  usual_rows();
  Fields f = corn();
  f.variety = "高粱";
  // Values as an earlier ticket would leave them. The code must be emptied when the variety is not
  // found, or the rows of 玉米 would be applied to another grain.
  recalculation.variety_code = "01";
  recalculation.pricing_scheme = 2;
  EXPECT_FALSE(recalculation.recalculate_modified_ticket(f, f));
  EXPECT_EQ(messages, std::vector<std::string>{"没有找到此品种：高粱"});
  EXPECT_EQ(recalculation.variety_code, "");
  // Read-only rather than untouched: the state of the price box is set even when the variety has
  // no row.
  EXPECT_EQ(f.price_editable, 0);
  EXPECT_EQ(f.net, "10000");
  EXPECT_EQ(f.amount, kUntouched);
}

TEST_F(RecalculationTest, ASchemeOtherThanOneAndTwoHasNoPriceAndIsNotComplete) {
  ASSERT_TRUE(db_.execute("UPDATE 品种表 SET 定价方案 = 3 WHERE 品种编号 = '01'"));
  row(t::FormulaType::money, "13", "5", "1", "2");
  amount_formula("[净重]-[扣款]");
  Fields f;
  // Looks like a typed price, but scheme 3 does not read the box, so no 结算单价 enters the list.
  f.price = "9.99";
  EXPECT_FALSE(recalculation.recalculate_modified_ticket(f, f));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(recalculation.results.variable_list.find("结算单价"));
  EXPECT_EQ(f.price_editable, 0);
  // 10000 - 5. The formula does not name the price, so it evaluates without one; the run is still
  // reported as not complete.
  EXPECT_EQ(f.amount, "9995.00") << "the later steps are still shown";
}

TEST_F(RecalculationTest, NullFormulaTextsDoNotStopIt) {
  row(t::FormulaType::weight, "11", "1", "1", "0");
  // Runs before the amount row exists, so it clears only the weight row. The amount row has to be
  // stored with a real formula first and is cleared by its type, 4, afterwards.
  ASSERT_TRUE(db_.execute("UPDATE 参数计算表 SET 公式 = NULL, 约束参数 = NULL"));
  amount_formula("[结算单价]*[净重]");
  ASSERT_TRUE(db_.execute("UPDATE 参数计算表 SET 公式 = NULL WHERE 类型 = 4"));
  Fields f;
  f.slot(1, "等级", "1");
  // The weight row is what makes this false: a missing amount formula alone leaves a run complete,
  // as the amount cases show.
  EXPECT_FALSE(recalculation.recalculate_modified_ticket(f, f));
  ASSERT_EQ(messages.size(), 2u);
  // rfind with position 0 matches only at the start of the text, so this is a prefix check; the
  // wording after the colon is left open.
  EXPECT_EQ(messages[0].rfind("公式计算错误：", 0), 0u) << messages[0];
  EXPECT_EQ(messages[1], "你可能没有设置此品种的金额计算公式");
}

// ---- where the entry computation differs ---------------------------------------------------

TEST_F(RecalculationTest, DiffersFromTheEntryComputationWhereItShould) {
  struct Difference {
    const char* name;
    // Returns void because the ASSERT macros used inside some of these lambdas need a void
    // function.
    std::function<void()> settings;
    const char* grade;  // nullptr: no 等级 slot
    std::vector<std::string> entry_messages;
    std::vector<std::string> recalculation_messages;
  };
  // For a missing grade the entry computation tells of its fallback to the first-grade price,
  // while the recalculation stops. For a zero grade price only the entry computation gives a
  // message. For missing names the difference is the wording.
  const std::vector<Difference> differences = {
      {"MissingGrade", [] {}, nullptr, {"没有找到等级参数，程序将使用一等单价计算，否则请检查品种设置！"}, {"等级错误"}},
      {"ZeroGradePrice",
       [this] { ASSERT_TRUE(db_.execute("UPDATE 品种表 SET 等级单价 = '0;2.3' WHERE 品种编号 = '01'")); }, "1",
       {"单价为0.00，请检查设置！"}, {}},
      {"MissingNameInAWeightRow", [this] { row(t::FormulaType::weight, "11", "[色泽]", "1", "0"); }, "1",
       {"计算扣量时没有找到[色泽]"}, {"没有找到[色泽]"}},
      {"MissingNameInAPriceRow", [this] { row(t::FormulaType::price, "12", "[色泽]", "1", "0"); }, "1",
       {"计算扣价时没有找到[色泽]"}, {"没有找到[色泽]"}},
  };
  for (const Difference& d : differences) {
    SCOPED_TRACE(d.name);
    // Each difference starts from no formula rows and the usual grade prices, since the settings
    // of the one before, such as the zero price, stay in the data file.
    ASSERT_TRUE(db_.execute("DELETE FROM 参数计算表"));
    ASSERT_TRUE(db_.execute("UPDATE 品种表 SET 等级单价 = '2.4;2.3;2.2' WHERE 品种编号 = '01'"));
    d.settings();
    amount_formula("[结算单价]*[净重]");
    Fields f;
    if (d.grade) f.slot(1, "等级", d.grade);
    // Both focus events of the entry's price box.
    std::vector<std::string> entry_messages;
    formulas::TicketComputation entry(db_, [&](const std::string& text, bool) { entry_messages.push_back(text); });
    EntryInputs inputs(f, 2);
    // With no price returned, inputs.price stays empty and the entry computation runs on that.
    if (const std::optional<std::string> price = entry.start_price_entry(inputs, inputs.scheme)) inputs.price = *price;
    entry.compute_ticket(inputs);
    EXPECT_EQ(entry_messages, d.entry_messages);
    messages.clear();
    // Runs after the entry computation because it writes into f, which inputs still refers to; in
    // the other order the entry would not see the fields as the test set them.
    recalculation.recalculate_modified_ticket(f, f);
    EXPECT_EQ(messages, d.recalculation_messages);
  }
}

}  // namespace
