// The station's expression evaluator for formula texts.
//
// A formula, once its bracketed names have been replaced by their values, is
// a plain arithmetic text such as 12.5-14*0.8. The evaluator does not build a
// parse tree: it rewrites the text step by step (bracket contents, then the
// functions s, c and t, then one pass per precedence level), writing every
// intermediate value back as text in the general number form. That text
// round trip is part of every result, so 1/3*3 gives 0.9999999999999.
//
// The evaluator works on the GBK bytes of the text, as the stored formulas
// were written: the bytes of a Chinese character drop out, except those that
// equal one of the characters the evaluator knows (some GBK trail bytes are
// "\", "^", "s", "t" or "c").
#pragma once

#include <string>
#include <string_view>

namespace formulas {

// The five failures of an evaluation, as the callers show them.
inline constexpr char kExpressionInputError[] = "表达式输入错误";
inline constexpr char kBracketMismatch[] = "括号不匹配";
inline constexpr char kDivisorZero[] = "除数不能为零";
inline constexpr char kIntegerDivisorZero[] = "整除除数不能为零";
inline constexpr char kRemainderDivisorZero[] = "取余除数不能为零";

struct ExpressionResult {
  bool ok = false;
  double value = 0.0;  // set only when ok
  std::string error;   // one of the five texts above when !ok, else empty
};

// The preprocessed form of a UTF-8 formula text: line breaks and spaces
// removed, "tan" "cos" "sin" "mod" shortened to t c s %, ")(" made ")*(",
// then every GBK byte outside - . / 0-9 ( ) * + % \ ^ s t c dropped. The
// result holds ASCII bytes only.
std::string normalize_expression(std::string_view text);

// Evaluates a UTF-8 formula text (its names already substituted).
//
// How this evaluator reads what the stored formulas leave open:
// - A number, wherever it stands (an operand of an operator, the argument of
//   a function, the text left after the last pass), must read
//   -?digits(.digits)?; anything else ("2.", ".5", "1.2.3", a lone "-") is
//   "表达式输入错误", never a silent 0.
// - Intermediate values are written back without an exponent, with at most
//   13 significant digits, so 0.5/10000*10000 gives 0.5.
// - A text empty after preprocessing is "表达式输入错误"; a "(" without a
//   ")" after it while the bracket counts are equal, as in 1)+(2, is "括号不匹配".
// - Any operation or function whose result is not a finite number
//   (0^-1, -2^0.5, an overflow) is "表达式输入错误".
// - "\" divides and drops the fraction toward zero; "%" leaves the
//   remainder with the dividend's sign (-7\2 = -3, -7%3 = -1).
// Nesting depth is not limited by the stack: brackets are resolved by a loop.
ExpressionResult evaluate_expression(std::string_view text);

}  // namespace formulas
