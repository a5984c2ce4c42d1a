// Random inputs for the evaluator and the substitution (fixed seeds, so a
// failure repeats): no crash, no hang, every result a value or one of the
// five error texts; and random integer expressions checked against a small
// reference that computes the same precedence levels on a token list.
#include "formulas/expression.h"
#include "formulas/variables.h"

#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using formulas::evaluate_expression;

// Drives the evaluator and the variable substitution with generated text and judges each outcome
// by a rule or by a second computation. The fuzz tests build strings, and
// expect_well_formed_result checks what comes back. The property tests compute the expected number
// themselves, either with ExpressionGenerator, which writes an expression and its answer together,
// or with the text routines for number reading and writing. Each test owns one random engine that
// runs through all its cases, so a failing case is reached again by running its test from the
// start. Most loops stop at the first failure to keep the report short.
bool is_error_text(const std::string& s) {
  return s == formulas::kExpressionInputError || s == formulas::kBracketMismatch ||
         s == formulas::kDivisorZero || s == formulas::kIntegerDivisorZero ||
         s == formulas::kRemainderDivisorZero;
}

// An empty string passes. A zero byte fails, because the string_view made from the literal ends
// before its terminator, so find does not meet one. The letters s, t and c are allowed singly, so
// a normalized text may hold them in any order.
bool only_evaluator_bytes(const std::string& s) {
  for (char c : s) {
    if (std::string_view("-./0123456789()*+%\\^stc").find(c) == std::string_view::npos) return false;
  }
  return true;
}

// Holds for whatever text it is given, so callers need not know whether their input is valid. A
// successful result must be finite and carry no error. The normalized form is checked outside the
// branch because it must keep to its byte set for refused input too.
void expect_well_formed_result(const std::string& text) {
  const formulas::ExpressionResult r = evaluate_expression(text);
  if (r.ok) {
    EXPECT_TRUE(std::isfinite(r.value)) << text;
    EXPECT_TRUE(r.error.empty()) << text;
  } else {
    EXPECT_TRUE(is_error_text(r.error)) << text << " gave \"" << r.error << '"';
  }
  EXPECT_TRUE(only_evaluator_bytes(formulas::normalize_expression(text))) << text;
}

// Draws the number of pieces first, from 0 to max_pieces inclusive, so an empty string is a
// possible result. The list must not be empty: size() - 1 would wrap round to a huge index.
std::string random_pick(std::mt19937& rng, const std::vector<std::string>& pieces, int max_pieces) {
  std::uniform_int_distribution<int> count(0, max_pieces);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string s;
  for (int n = count(rng); n > 0; --n) s += pieces[pick(rng)];
  return s;
}

TEST(EvaluatorFuzz, RandomBytes) {
  std::mt19937 rng(20240501);
  std::uniform_int_distribution<int> length(0, 80);
  // The standard does not allow uniform_int_distribution over char, so bytes are drawn as int and
  // cast afterwards. The full range brings in zero bytes and broken UTF-8.
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 20000; ++i) {
    std::string s(length(rng), '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    expect_well_formed_result(s);
    // EXPECT failures inside the helper do not end this test, so the loop has to ask for them.
    // Without this, one defect could print thousands of texts.
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(EvaluatorFuzz, RandomMixesOfMeaningfulCharacters) {
  std::mt19937 rng(777);
  // Every entry is equally likely, so listing ".", "-", "(" and ")" twice doubles their share. Two
  // "10^300" pieces multiplied pass the largest double, about 1.8e308, and must then not come back
  // as a successful infinity.
  const std::vector<std::string> pieces = {
      "0", "1", "2", "7", "9", ".", ".", "-", "-", "+", "*", "/", "\\", "%", "^", "(", "(", ")", ")",
      "s", "c", "t", "sin", "cos", "tan", "mod", " ", "\r\n", ",", "e", "0.0000001", "10^300",
      "水", "區", "乗", "則", "宮", "乚", "[", "]", "00", "99999999999"};
  for (int i = 0; i < 60000; ++i) {
    expect_well_formed_result(random_pick(rng, pieces, 24));
    if (::testing::Test::HasFailure()) return;
  }
}

// ---- random integer expressions against a reference --------------------------

enum class Outcome { value, error, skip };

// The value counts only while outcome is value, and the error text only when it is error. A fresh
// object starts as a success with 0, which generate relies on.
struct Reference {
  Outcome outcome = Outcome::value;
  double value = 0;
  std::string error;
};

// Generates a sequence "operand op operand ..." whose operands are small
// integers or bracketed sequences, and computes it the way the evaluator
// defines it: brackets innermost, right to left; then "^", "*", "\", "%",
// "+-" each left to right. Cases whose numbers leave the exactly written range
// (13 digits) or take a negative power are skipped.
class ExpressionGenerator {
 public:
  explicit ExpressionGenerator(unsigned seed) : rng_(seed) {}

  // Returns the text and fills ref, which must be fresh, since an outcome other than value is
  // taken as already decided. Brackets come from calling itself with depth + 1, and none opens at
  // depth 3, so nesting ends there. All levels draw from the same engine, so adding or reordering
  // a draw changes every later expression of the seed.
  std::string generate(Reference* ref, int depth = 0) {
    const int operands = std::uniform_int_distribution<int>(1, 4)(rng_);
    std::vector<std::string> texts(operands);
    // One operand gives no operators. The text is then a lone number or bracket, and apply_levels
    // just passes its value on.
    std::vector<char> ops(operands - 1);
    std::vector<bool> is_group(operands);
    // The literal has nine characters, hence the index range 0 to 8. "*", "+" and "-" stand in it
    // twice and come up in 2 of 9 draws, the others in 1 of 9.
    for (char& op : ops) op = "^*\\%+-+-*"[std::uniform_int_distribution<int>(0, 8)(rng_)];
    for (int i = 0; i < operands; ++i)
      is_group[i] = depth < 3 && std::uniform_int_distribution<int>(0, 3)(rng_) == 0;

    // Brackets are resolved right to left, so their errors count in that order.
    std::vector<double> values(operands);
    for (int i = operands - 1; i >= 0; --i) {
      if (is_group[i]) {
        Reference inner;
        texts[i] = "(" + generate(&inner, depth + 1) + ")";
        // The first problem met from the right stays. For "(1\0)+(1%0)" the right bracket is
        // generated first, so the remainder error is kept and the left bracket's error is ignored.
        // A skip is passed up the same way.
        if (ref->outcome == Outcome::value && inner.outcome != Outcome::value) *ref = inner;
        values[i] = inner.value;
      } else {
        // Plain operands are not negative, so negative numbers arise only from subtraction. Zero
        // is included so that divisor errors occur.
        const int v = std::uniform_int_distribution<int>(0, 12)(rng_);
        values[i] = v;
        texts[i] = std::to_string(v);
        if (std::uniform_int_distribution<int>(0, 9)(rng_) == 0) texts[i] += ".0";
      }
    }

    std::string text = texts[0];
    for (int i = 1; i < operands; ++i) {
      const char op = ops[i - 1];
      // The sign may be left out only before a bracket, as in "3(4+1)". Before a plain number the
      // digits would run together, and 3 times 4 would become 34.
      const bool implicit = op == '*' && is_group[i] && std::uniform_int_distribution<int>(0, 1)(rng_);
      if (op == '%' && std::uniform_int_distribution<int>(0, 2)(rng_) == 0) {
        text += " mod ";
      } else if (!implicit) {
        if (std::uniform_int_distribution<int>(0, 5)(rng_) == 0) text += ' ';
        text += op;
      }
      text += texts[i];
    }
    // A problem inside a bracket already decides the outcome, and the inner value is then no real
    // operand. The text is still complete, so an error case can be given to the evaluator.
    if (ref->outcome == Outcome::value) apply_levels(values, ops, ref);
    return text;
  }

 private:
  // Takes copies because it folds both lists down as it goes. Each level is a full pass of its
  // own: for "8\2*3" the "*" pass gives 8\6 and the "\" pass gives 1, where equal precedence would
  // give 12. Within a level the work runs left to right, so 2^3^2 is 64.
  static void apply_levels(std::vector<double> values, std::vector<char> ops, Reference* ref) {
    for (const char* level : {"^", "*", "\\", "%", "+-"}) {
      std::size_t i = 0;
      while (i < ops.size()) {
        if (std::string_view(level).find(ops[i]) == std::string_view::npos) {
          ++i;
          continue;
        }
        const double a = values[i], b = values[i + 1];
        double r = 0;
        switch (ops[i]) {
          case '^':
            // A negative power would give fractions such as 2^-1 = 0.5, and the later casts to
            // whole numbers rely on there being none.
            if (b < 0) return skip(ref);
            r = std::pow(a, b);
            break;
          case '*': r = a * b; break;
          case '\\':
            if (b == 0) return fail(ref, formulas::kIntegerDivisorZero);
            // Whole number division drops the fraction toward zero, so -7\2 is -3. The zero test
            // has to come first, because integer division by zero is undefined. Operands stay
            // below 1e12 in size, so the casts cannot overflow.
            r = static_cast<double>(static_cast<long long>(a) / static_cast<long long>(b));
            break;
          case '%':
            if (b == 0) return fail(ref, formulas::kRemainderDivisorZero);
            // The remainder takes the sign of the left operand: (1-8)%3 gives -1, not 2.
            r = static_cast<double>(static_cast<long long>(a) % static_cast<long long>(b));
            break;
          case '+': r = a + b; break;
          default: r = a - b; break;
        }
        // Written as a negated "less than" so that a NaN is skipped as well. 12^11, about 7.4e11,
        // is kept, while 12^12, about 8.9e12, is skipped.
        if (!(std::fabs(r) < 1e12)) return skip(ref);
        values[i] = r;
        // Removing the right operand together with the operator keeps one more value than
        // operators. The index stays put because the next operator moves into its place: 9-4-3
        // becomes 5-3 at the same index, then 2.
        values.erase(values.begin() + i + 1);
        ops.erase(ops.begin() + i);
      }
    }
    // Each operator belongs to one of the levels, so a single value is left here.
    ref->value = values[0];
  }
  static void skip(Reference* ref) { ref->outcome = Outcome::skip; }
  static void fail(Reference* ref, const char* error) {
    ref->outcome = Outcome::error;
    ref->error = error;
  }

  std::mt19937 rng_;
};

TEST(EvaluatorProperty, IntegerExpressionsMatchTheReference) {
  ExpressionGenerator gen(4242);
  int compared = 0, errors = 0;
  const int total = 30000;
  for (int i = 0; i < total; ++i) {
    Reference ref;
    const std::string text = gen.generate(&ref);
    // A skipped expression is not evaluated at all. Only its draws have been used up.
    if (ref.outcome == Outcome::skip) continue;
    ++compared;
    const formulas::ExpressionResult r = evaluate_expression(text);
    if (ref.outcome == Outcome::error) {
      ++errors;
      EXPECT_EQ(r.error, ref.error) << text;
    } else {
      ASSERT_TRUE(r.ok) << text << ": " << r.error;
      // Exact equality is fair here, since all intermediate values are whole numbers far below
      // 2^53.
      EXPECT_EQ(r.value, ref.value) << text;
    }
    if (::testing::Test::HasFailure()) return;
  }
  // The property must have been exercised on most cases, both ways.
  EXPECT_GT(compared, total * 3 / 4);
  // Guards against a generator change that leaves hardly any zero divisors, which would let the
  // error branch pass without being tried.
  EXPECT_GT(errors, 100);
}

// Every operand and every value written back must be exactly what the
// shared number routines give: the text -> number reading and the general
// number form, over short and long digit strings.
TEST(EvaluatorProperty, NumbersReadAndWrittenBackAsTheTextRoutinesDo) {
  std::mt19937 rng(31337);
  auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(rng));
    return d;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string s;
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) s += '-';
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) s += std::string(std::uniform_int_distribution<int>(1, 5)(rng), '0');
    // Up to 18 digits, and up to 26 more after the point, exceed what a double can hold, so
    // rounding is part of what is compared.
    s += digits(std::uniform_int_distribution<int>(1, 18)(rng));
    if (std::uniform_int_distribution<int>(0, 2)(rng) != 0) s += "." + digits(std::uniform_int_distribution<int>(1, 26)(rng));
    const double expected = text::parse_number(s).value();

    const auto read = evaluate_expression(s);
    ASSERT_TRUE(read.ok) << s;
    EXPECT_EQ(read.value, expected) << s;

    // A bracket's value is written back; the product with 1 writes it once more.
    const auto written = evaluate_expression("(" + s + ")*1");
    ASSERT_TRUE(written.ok) << s;
    // The bracket's value goes through text once and the product through text again, so the
    // expected number makes the same two trips. A comparison with the first reading would hold
    // only if the written form kept every digit.
    const double once = text::parse_number(text::number_to_text(expected)).value();
    EXPECT_EQ(written.value, text::parse_number(text::number_to_text(once)).value()) << s;
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(EvaluatorProperty, ResultsWrittenBackInTheGeneralNumberForm) {
  std::mt19937 rng(8086);
  std::uniform_int_distribution<int> mantissa(1, 999999);
  std::uniform_int_distribution<int> scale(0, 9);
  auto operand = [&] {
    std::string d = std::to_string(mantissa(rng));
    // Leaves at least one digit before the point: "4567" with a scale of 9 gets 3 decimals and
    // becomes "4.567". Operands are therefore 1 or more, and a division never meets a zero.
    const int decimals = std::min<int>(scale(rng), static_cast<int>(d.size()) - 1);
    if (decimals > 0) d.insert(d.size() - decimals, ".");
    return d;
  };
  const char ops[] = {'*', '/', '+', '-', '^'};
  for (int i = 0; i < 40000; ++i) {
    // Declarators in one statement are evaluated in order, so a is drawn before b. Passing both
    // calls as function arguments would leave that order open.
    const std::string a = operand(), b = operand();
    const char op = ops[i % 5];
    // Powers keep to small exponents: a fraction of b below 4.
    const std::string right = op == '^' ? text::number_to_text(std::fmod(text::parse_number(b).value(), 4.0)) : b;
    // The right operand is read back from the very text the evaluator gets, so a shortened
    // exponent cannot cause a difference.
    const double x = text::parse_number(a).value(), y = text::parse_number(right).value();
    double exact = 0;
    switch (op) {
      case '*': exact = x * y; break;
      case '/': exact = x / y; break;
      case '+': exact = x + y; break;
      case '-': exact = x - y; break;
      default: exact = std::pow(x, y); break;
    }
    // The sum with 0 reads the value back from the text that was written.
    const std::string text = a + op + right + "+0";
    const auto r = evaluate_expression(text);
    if (!std::isfinite(exact)) continue;
    ASSERT_TRUE(r.ok) << text << ": " << r.error;
    const double back = text::parse_number(text::number_to_text(exact)).value();
    EXPECT_EQ(r.value, text::parse_number(text::number_to_text(back)).value()) << text;
    if (::testing::Test::HasFailure()) return;
  }
}

// ---- substitution ----------------------------------------------------------

TEST(SubstitutionFuzz, EndsWithAResultOrExactlyOneMessage) {
  std::mt19937 rng(99);
  const std::vector<std::string> pieces = {"[", "]", "[A]", "[B]", "[水分]", "[乚]", "A", "水分",
                                           "1", "+", "*", " ", "[[", "]]", "\xFF"};
  // Some values name other variables or their own, such as "[A]" stored for A, so substitution
  // must also come to an end on circular references.
  const std::vector<std::string> values = {"2", "", "[A]", "[水分]", "]", "[", "[B]*[A]", "1+1", "EOF"};
  std::uniform_int_distribution<std::size_t> pick_value(0, values.size() - 1);

  for (int i = 0; i < 20000; ++i) {
    formulas::VariableList list;
    bool bracket_free = true;
    for (const char* name : {"A", "B", "水分", "乚"}) {
      if (std::uniform_int_distribution<int>(0, 4)(rng) == 0) continue;  // sometimes missing
      const std::string& v = values[pick_value(rng)];
      // Stays true only while no listed value holds a bracket. A list with every name missing
      // counts as bracket free too.
      bracket_free = bracket_free && v.find_first_of("[]") == std::string::npos;
      list.append(name, v);
    }
    const std::string formula = random_pick(rng, pieces, 12);
    std::vector<std::string> messages;
    const auto result =
        formulas::substitute_variables(formula, list, [&](const std::string& m) { messages.push_back(m); });
    if (result) {
      EXPECT_TRUE(messages.empty()) << formula;
      if (bracket_free) {
        EXPECT_EQ(result->find('['), std::string::npos) << formula << " -> " << *result;
      }
      // A substituted text may still be nonsense as a formula, such as one with an empty value in
      // it, so it must meet the same rule as any random input.
      expect_well_formed_result(*result);
    } else {
      // Has to stop the test here, because the next line reads the first message.
      ASSERT_EQ(messages.size(), 1u) << formula;
      const std::string& m = messages[0];
      // rfind with position 0 looks for the prefix at the start only. When it matches, the message
      // is not empty and back() may be read.
      const bool not_found = m.rfind("没有找到[", 0) == 0 && m.back() == ']';
      EXPECT_TRUE(m == "公式中的[]不匹配." || not_found) << formula << ": " << m;
    }
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
