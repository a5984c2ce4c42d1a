/*
 * Checks how bracketed names in a formula are replaced by values from a variable list, how such a
 * list is built and searched, and how a leading product is cut from a formula. A table of formulas
 * runs through the three substitution functions against one shared sample list, with messages
 * collected by a callback. Separate tests cover the alternative bracket rule, the evaluation of
 * substituted text, lookup and the product extraction. Names are matched exactly, and the first
 * entry of a repeated name wins.
 */
#include "formulas/variables.h"

#include "formulas/expression.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using formulas::ClosingBracket;
using formulas::SubstitutionRules;
using formulas::VariableList;

// Entries are appended in the given order and repeated names are kept, which the first-entry-wins
// cases depend on.
VariableList make_list(const std::vector<std::pair<std::string, std::string>>& entries) {
  VariableList list;
  for (const auto& [name, value] : entries) list.append(name, value);
  return list;
}

// The list of an ordinary ticket: parameters first, then computed values; the
// price deduction appears twice (a parameter slot captioned like a computed value).
VariableList ticket_list() {
  return make_list({{"等级", "2"},
                    {"水分", "14.5"},
                    {"A", "-2"},
                    {"B", "1+1"},
                    {"空", ""},
                    {"扣价", "0.02"},
                    {"乚", "3"},  // its GBK form holds a "]" byte
                    {"扣价", "9"}});
}

struct SubstitutionCase {
  const char* formula;
  std::vector<std::pair<std::string, std::string>> extra;  // appended to ticket_list()
  std::optional<std::string> result;                       // nullopt: fails
  const char* message;                                     // the one message on failure
};

std::ostream& operator<<(std::ostream& os, const SubstitutionCase& c) { return os << '"' << c.formula << '"'; }

// Each case gets a fresh list, so entries appended from extra do not reach other cases.
class Substitution : public ::testing::TestWithParam<SubstitutionCase> {};

// The three functions must agree on text and message but report failure differently:
// substitute_variables returns nullopt, the other two an empty string. An empty result is
// therefore ambiguous for those two, and only the recorded messages tell a failed "[]" from a
// valid empty formula.
TEST_P(Substitution, ReplacesNamesOrFailsWithOneMessage) {
  const SubstitutionCase& c = GetParam();
  VariableList list = ticket_list();
  for (const auto& [name, value] : c.extra) list.append(name, value);

  std::vector<std::string> messages;
  auto record = [&](const std::string& m) { messages.push_back(m); };

  EXPECT_EQ(formulas::substitute_variables(c.formula, list, record), c.result);
  EXPECT_EQ(formulas::substitute_parameter_names(c.formula, list, record), c.result.value_or(""));
  EXPECT_EQ(formulas::substitute_edit_variables(c.formula, list, record), c.result.value_or(""));
  if (c.result) {
    EXPECT_TRUE(messages.empty()) << messages.front();
  } else {
    // One message from each of the three calls, so a function that reported twice or stayed silent
    // would change the count. The message is null in successful cases and is read only here.
    EXPECT_EQ(messages, std::vector<std::string>(3, c.message));
  }
}

const SubstitutionCase kSubstitutionCases[] = {
    {"2.35*10000-0.5", {}, "2.35*10000-0.5", nullptr},
    {"", {}, "", nullptr},
    {"[水分]-14*[等级]", {}, "14.5-14*2", nullptr},
    {"[A]*3", {}, "-2*3", nullptr},
    {"[B]*3", {}, "1+1*3", nullptr},
    {"[扣价]+[扣价]", {}, "0.02+0.02", nullptr},  // the first entry of a name wins
    {"3*[空]", {}, "3*", nullptr},
    {"[乚]*2", {}, "3*2", nullptr},
    {"a]b", {}, "a]b", nullptr},  // no "[": nothing to replace
    {"[A]*[缺]", {}, std::nullopt, "没有找到[缺]"},
    {"[a]", {}, std::nullopt, "没有找到[a]"},  // names are case-sensitive
    {"[]", {}, std::nullopt, "没有找到[]"},
    {"[]", {{"", "7"}}, "7", nullptr},  // an empty name equals an empty name
    {"[A", {}, std::nullopt, "公式中的[]不匹配."},
    {"[A]*[B", {}, std::nullopt, "公式中的[]不匹配."},
    {"]x[A]", {}, std::nullopt, "公式中的[]不匹配."},
    {"[A]]x[B]", {}, std::nullopt, "公式中的[]不匹配."},
    {"[[A]", {}, std::nullopt, "没有找到[[A]"},
    // Inserted values are never searched again: no endless substitution.
    {"[自身]*2", {{"自身", "[自身]"}}, "[自身]*2", nullptr},
    {"[C]+1", {{"C", "[A]"}}, "[A]+1", nullptr},
    {"[D][A]", {{"D", "]"}}, "]-2", nullptr},
    {"[E][A]", {{"E", "["}}, "[-2", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, Substitution, ::testing::ValuesIn(kSubstitutionCases));

// Under the default rules a "]" before the first "[" is a mismatch. With first_after_opening it is
// copied as plain text, so "]x[A]*[等级]" becomes "]x-2*2". A missing closing bracket still fails,
// and its message does not take the custom prefix.
TEST(Substitution, PriceRowsCloseAtTheFirstBracketAfterTheOpeningOne) {
  const VariableList list = ticket_list();
  SubstitutionRules rules;
  rules.not_found_prefix = "计算扣价时没有找到[";
  rules.closing = ClosingBracket::first_after_opening;
  std::vector<std::string> messages;
  auto record = [&](const std::string& m) { messages.push_back(m); };

  EXPECT_EQ(formulas::substitute_variables("]x[A]*[等级]", list, record, rules), "]x-2*2");
  EXPECT_EQ(formulas::substitute_variables("[缺]", list, record, rules), std::nullopt);
  EXPECT_EQ(formulas::substitute_variables("[A]*[B", list, record, rules), std::nullopt);
  EXPECT_EQ(messages, (std::vector<std::string>{"计算扣价时没有找到[缺]", "公式中的[]不匹配."}));
}

// Substitution is purely textual, so operator precedence can cut through a value: "[B]*3" becomes
// "1+1*3", which gives 4 and not the 6 of "(1+1)*3". Stored formulas rely on this result. The null
// callback shows that messages are optional.
TEST(Substitution, ValueTextGoesInWithoutBracketsAroundIt) {
  const VariableList list = ticket_list();
  const std::string text = formulas::substitute_parameter_names("[B]*3", list, nullptr);
  const auto r = formulas::evaluate_expression(text);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, 4);
  // An empty value leaves an operator without operand, which the evaluator rejects.
  EXPECT_EQ(formulas::evaluate_expression(formulas::substitute_parameter_names("3*[空]", list, nullptr)).error,
            formulas::kExpressionInputError);
}

// "EOF" is the returned text for a missing name. It differs from "", which is a found variable
// with an empty value, so callers must not treat the two alike. Part of a name, such as "水", does
// not match.
TEST(VariableLookup, FirstEntryOfANameOrEof) {
  VariableList list = ticket_list();
  EXPECT_EQ(formulas::find_variable(list, "扣价"), "0.02");
  EXPECT_EQ(formulas::find_modify_variable(list, "水分"), "14.5");
  EXPECT_EQ(formulas::find_variable(list, "空"), "");
  EXPECT_EQ(formulas::find_variable(list, "水"), "EOF");
  EXPECT_EQ(formulas::find_variable(list, "a"), "EOF");
  EXPECT_EQ(formulas::find_variable(list, ""), "EOF");
  // A later entry under an existing name does not hide the first one.
  list.append("等级", "3");
  EXPECT_EQ(formulas::find_variable(list, "等级"), "2");
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(formulas::find_variable(list, "等级"), "EOF");
}

// Slots keep their order and gaps close up: slots 0, 2 and 8 become entries 0, 1 and 2. Only the
// caption decides; slot 2 stays although its value is empty.
TEST(VariableLookup, ListFromParameterSlotsSkipsEmptyCaptions) {
  formulas::ParameterSlots slots;
  slots[0] = {"等级", "2"};
  slots[2] = {"水分", ""};
  slots[4] = {"", "99"};  // a box without caption is no variable
  slots[8] = {"杂质", "1.2"};
  const VariableList list = formulas::build_variable_list(slots);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "等级");
  EXPECT_EQ(list[1].name, "水分");
  EXPECT_EQ(list[1].value, "");
  EXPECT_EQ(list[2].name, "杂质");
  EXPECT_EQ(list[2].value, "1.2");
  EXPECT_EQ(formulas::find_variable(list, ""), "EOF");

  const VariableList none = formulas::build_modify_variable_list(formulas::ParameterSlots{});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(formulas::find_modify_variable(none, "等级"), "EOF");
}

struct ProductCase {
  const char* formula;
  const char* product;
};

// The result is the first bracket's product with the bracket directly after "*", so "[A]+[B]*[C]"
// gives nothing although a product follows later. A third factor is cut off, and an empty second
// name still counts.
TEST(LeadingProduct, FirstBracketedProductOrEmpty) {
  const std::vector<ProductCase> cases = {
      {"[A]*[B]", "[A]*[B]"},
      {"[A]*[B]-[C]", "[A]*[B]"},
      {"[A]*[B]*[C]", "[A]*[B]"},
      {"2*[A]*[B]", "[A]*[B]"},
      {"([A]*[B])-[C]", "[A]*[B]"},
      {"x[A]*[B]y", "[A]*[B]"},
      {"[结算单价]*[扣后净重]-[扣款]", "[结算单价]*[扣后净重]"},
      {"[A]+[B]*[C]", ""},
      {"[A]-[B]", ""},
      {"[A] * [B]", ""},  // the caller removes spaces first
      {"[A]*2", ""},
      {"[A]*[B", ""},
      {"[A]*[]", "[A]*[]"},
      {"[A]*", ""},
      {"[]*[", ""},
      {"[A]", ""},
      {"A*B", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(formulas::extract_leading_product(c.formula), c.product) << c.formula;
}

}  // namespace
