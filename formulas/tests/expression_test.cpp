#include "formulas/expression.h"

#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using formulas::evaluate_expression;
using formulas::normalize_expression;

// `expect` is either the value as the general number form writes it, or one
// of the five error texts.
struct EvalCase {
  const char* text;
  const char* expect;
};

std::ostream& operator<<(std::ostream& os, const EvalCase& c) {
  return os << '"' << c.text << "\" -> " << c.expect;
}

bool is_error_text(const std::string& s) {
  return s == formulas::kExpressionInputError || s == formulas::kBracketMismatch ||
         s == formulas::kDivisorZero || s == formulas::kIntegerDivisorZero ||
         s == formulas::kRemainderDivisorZero;
}

class Evaluation : public ::testing::TestWithParam<EvalCase> {};

TEST_P(Evaluation, GivesTheValueOrTheErrorText) {
  const EvalCase& c = GetParam();
  const formulas::ExpressionResult r = evaluate_expression(c.text);
  if (is_error_text(c.expect)) {
    EXPECT_FALSE(r.ok) << "value " << text::number_to_text(r.value);
    EXPECT_EQ(r.error, c.expect);
  } else {
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.error.empty());
    // Exact: the result is the number of the text the last step wrote.
    EXPECT_EQ(r.value, text::parse_number(c.expect).value()) << text::number_to_text(r.value);
  }
}

constexpr const char* kInput = formulas::kExpressionInputError;
constexpr const char* kBrackets = formulas::kBracketMismatch;
constexpr const char* kDiv = formulas::kDivisorZero;
constexpr const char* kIntDiv = formulas::kIntegerDivisorZero;
constexpr const char* kRem = formulas::kRemainderDivisorZero;

const EvalCase kCases[] = {
    // Precedence and associativity.
    {"2+3*4", "14"},
    {"10-2-3", "5"},
    {"2^3^2", "64"},
    {"-3^2", "9"},
    {"2*3/4", "1.5"},
    {"7\\2*3", "1"},
    {"7*2\\3", "4"},
    {"10%4\\2", "0"},
    {"2 mod 3", "2"},
    // Brackets, implicit products, digits after a bracket.
    {"2(3+4)", "14"},
    {"(1+2)(3+4)", "21"},
    {"(2)3", "23"},
    {"3-(0-2)", "5"},
    {"-(0-2)", kInput},
    {"2^(0-1)", "0.5"},
    // Functions in degrees with the angle factor 3.1415926535.
    {"s30", "0.499999999987"},
    {"sin30", "0.499999999987"},
    {"2s30", "0.999999999974"},
    {"s5", "0.08715574274517"},
    {"t45", "0.9999999999551"},
    // The text round trip of every intermediate value.
    {"1/3*3", "0.9999999999999"},
    {"2^0.5", "1.414213562373"},
    // Bytes that drop out.
    {"12,345+1", "12346"},
    {"1e3", "13"},
    {"7MOD2", "72"},
    // Divisor tests.
    {"5/0", kDiv},
    {"5/0.0000001", kDiv},
    {"5/0.000001", "5000000"},
    {"100\\0", kIntDiv},
    {"5%0", kRem},
    // Malformed texts.
    {".5+1", kInput},
    {"2**3", kInput},
    {"2+", kInput},
    {"1-+2", kInput},
    {"--2", kInput},
    {"s", kInput},
    {"(2+)", kInput},
    {"2*()", kInput},
    {"2*(3", kBrackets},
    {"2*3)", kBrackets},
    {"(1+1", kBrackets},

    // Empty after preprocessing.
    {"", kInput},
    {"   ", kInput},
    {"\r\n", kInput},
    {"[水分]", kInput},
    // Bracket counts equal, order wrong; the same brackets in order are fine.
    {"1)+(2", kBrackets},
    {"2)(3", kBrackets},
    {"(1)+(2)", "3"},
    // Results that are not finite numbers.
    {"0^(0-1)", kInput},
    {"0^-1", kInput},
    {"-2^0.5", kInput},
    {"10^400", kInput},
    {"10^200*10^200", kInput},
    {"t90*t90*10^300", kInput},
    // Integer division toward zero, remainder with the dividend's sign.
    {"7.5\\2", "3"},
    {"-7\\2", "-3"},
    {"-7.5\\2", "-3"},
    {"7\\-2", "-3"},
    {"-7%3", "-1"},
    {"7%-3", "1"},
    {"7.5%2", "1.5"},
    {"0.00000001\\1", "0"},
    // Every number must read -?digits(.digits)?, never a silent 0.
    {"2.+3", kInput},
    {"1.2.3", kInput},
    {"1.2.3+1", kInput},
    {"1+2.-3", kInput},
    {"(1.5).5*2", kInput},
    {"2---2", kInput},
    {"s1.2.3", kInput},
    {"-0", "0"},
    {"007.50", "7.5"},
    // Intermediate values without an exponent, 13 significant digits.
    {"0.5/10000*10000", "0.5"},
    {"0.00001*3", "0.00003"},
    {"10^13+1", "10000000000000"},
    {"1.23456789012345", "1.23456789012345"},
    {"(1.23456789012345)", "1.234567890123"},
    {"0.1+0.2", "0.3"},
    // Signs bind tighter than any operator.
    {"2*-3^2", "18"},
    {"2^-1", "0.5"},
    {"2*-3", "-6"},
    {"3--2", "5"},
    {"1-(0-2)^2", "-3"},
    {"(0-2)-(0-3)", "1"},
    {"s-30", "-0.499999999987"},
    {"ss30", kInput},
    {"s(c60)", "0.008726535498577"},  // c60 goes back as 0.5000000000259
    // Preprocessing order: line breaks and spaces go before the words are read,
    // ")(" is read before the other bytes drop out.
    {"t\r\nan45", "0.9999999999551"},
    {"7 m o d 2", "1"},
    {"(1)x(2)", "12"},
    {"(2)(3)", "6"},
    {"SIN30", "30"},
    // GBK bytes: Chinese characters drop out unless a trail byte survives
    // (區 is 85 5E "^", 乗 81 5C "\", 則 84 74 "t", 宮 8C 6D "m", 乚 81 5D "]").
    {"水分14.5", "14.5"},
    {"2區3", "8"},
    {"7乗2", "3"},
    {"則45", "0.9999999999551"},
    {"7宮od2", "1"},
    {"2乚3", "23"},
};

INSTANTIATE_TEST_SUITE_P(Table, Evaluation, ::testing::ValuesIn(kCases));

TEST(Evaluation, DeepNestingDoesNotExhaustTheStack) {
  const int depth = 20000;
  const std::string nested = std::string(depth, '(') + "1+1" + std::string(depth, ')') + "*3";
  const auto r = evaluate_expression(nested);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, 6);

  const std::string unbalanced = std::string(depth, '(') + "1" + std::string(depth - 1, ')');
  EXPECT_EQ(evaluate_expression(unbalanced).error, formulas::kBracketMismatch);
}

TEST(Evaluation, LongChainsAreTakenLeftToRight) {
  std::string sum = "1";
  for (int i = 0; i < 5000; ++i) sum += "+1-0.5";
  const auto r = evaluate_expression(sum);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, 2501);
}

TEST(Evaluation, HugeTypedNumbersAreRejectedTinyOnesReadAsZero) {
  EXPECT_EQ(evaluate_expression("1" + std::string(400, '0')).error, formulas::kExpressionInputError);
  EXPECT_EQ(evaluate_expression("2+1" + std::string(400, '0')).error, formulas::kExpressionInputError);
  const auto tiny = evaluate_expression("0." + std::string(400, '0') + "1+2");
  ASSERT_TRUE(tiny.ok) << tiny.error;
  EXPECT_EQ(tiny.value, 2);
}

struct NormalizeCase {
  const char* text;
  const char* normalized;
};

TEST(NormalizeExpression, RewritesAndDropsBytesInOrder) {
  const std::vector<NormalizeCase> cases = {
      {"2 mod 3", "2%3"},
      {"sin(30)+cos(60)-tan(45)", "s(30)+c(60)-t(45)"},
      {"(1)(2)(3)", "(1)*(2)*(3)"},
      {"12,345\t+1", "12345+1"},
      {"mo\r\nd", "%"},
      {"m\r\r\n\nod", ""},  // one pass of "\r\n" removal leaves a lone pair, whose bytes drop
      {"[水分]*2", "*2"},
      {"則區乗乚乕", "t^\\"},
      {"SIN COS MOD e E", ""},
      {"\xE2\x82\xAC", ""},  // the euro sign is one GBK byte, 0x80
      {"\xFF\xFE""2", "2"},  // bytes that are no UTF-8 drop out
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_expression(c.text), c.normalized) << c.text;
}

}  // namespace
