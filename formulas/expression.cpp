// The expression evaluator: a text rewriter, not a parser.
//
// Everything after preprocessing is plain ASCII, so the work happens in
// place on a std::string with index arithmetic. Buffers are per thread and
// reused, so an evaluation seldom allocates.
#include "formulas/expression.h"

#include "platform/text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <optional>

namespace formulas {
namespace {

constexpr double kAngleFactor = 3.1415926535;  // the stored formulas were tuned to this value
constexpr double kZeroTolerance = 1e-7;
// The powers of ten that are exact doubles.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

enum class Failure { none, input, brackets, divisor, integer_divisor, remainder_divisor };

const char* failure_text(Failure f) {
  switch (f) {
    case Failure::brackets: return kBracketMismatch;
    case Failure::divisor: return kDivisorZero;
    case Failure::integer_divisor: return kIntegerDivisorZero;
    case Failure::remainder_divisor: return kRemainderDivisorZero;
    case Failure::input:
    case Failure::none: break;
  }
  return kExpressionInputError;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_number_char(char c) { return is_digit(c) || c == '.'; }

// Per byte: whether it survives preprocessing, and which pass it is an
// operator of (a lookup table keeps the scans of a short text cheap).
enum : unsigned char {
  kSurvives = 0x01,
  kPower = 0x02,
  kProduct = 0x04,
  kIntegerDivision = 0x08,
  kRemainder = 0x10,
  kSum = 0x20,
  kFunction = 0x40,
};

struct ByteClasses {
  unsigned char of[256] = {};
  constexpr ByteClasses() {
    for (unsigned char c : std::string_view("-./0123456789()*+%\\^stc")) of[c] |= kSurvives;
    of[static_cast<unsigned char>('^')] |= kPower;
    of[static_cast<unsigned char>('*')] |= kProduct;
    of[static_cast<unsigned char>('/')] |= kProduct;
    of[static_cast<unsigned char>('\\')] |= kIntegerDivision;
    of[static_cast<unsigned char>('%')] |= kRemainder;
    of[static_cast<unsigned char>('+')] |= kSum;
    of[static_cast<unsigned char>('-')] |= kSum;
    for (unsigned char c : std::string_view("sct")) of[c] |= kFunction;
  }
};
constexpr ByteClasses kClasses;

unsigned char byte_class(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }
bool survives_filter(char c) { return byte_class(c) & kSurvives; }

// Replaces every occurrence of `from` by `to` in one left-to-right pass; the
// replaced text is not searched again.
void replace_all(std::string& s, std::string_view from, std::string_view to, std::string& scratch) {
  std::size_t pos = s.find(from);
  if (pos == std::string::npos) return;
  scratch.clear();
  std::size_t start = 0;
  do {
    scratch.append(s, start, pos - start);
    scratch.append(to);
    start = pos + from.size();
    pos = s.find(from, start);
  } while (pos != std::string::npos);
  scratch.append(s, start, std::string::npos);
  s.swap(scratch);
}

// Preprocessing of GBK bytes into `out`. A substituted ticket formula
// usually needs none of the steps, so one scan first tells which can change
// anything: the words all hold an "a", "o" or "i".
void normalize_bytes(std::string_view bytes, std::string& out, std::string& scratch) {
  out.assign(bytes.data(), bytes.size());
  bool line_break = false, space = false, word = false, dropped = false;
  for (char c : out) {
    line_break |= c == '\r';
    space |= c == ' ';
    word |= c == 'a' || c == 'o' || c == 'i';
    dropped |= !survives_filter(c);
  }
  if (line_break) replace_all(out, "\r\n", "", scratch);
  if (space) {
    std::size_t n = 0;
    for (char c : out)
      if (c != ' ') out[n++] = c;
    out.resize(n);
  }
  if (word) {
    replace_all(out, "tan", "t", scratch);
    replace_all(out, "cos", "c", scratch);
    replace_all(out, "sin", "s", scratch);
    replace_all(out, "mod", "%", scratch);
  }
  replace_all(out, ")(", ")*(", scratch);
  if (dropped) {
    std::size_t n = 0;
    for (char c : out)
      if (survives_filter(c)) out[n++] = c;
    out.resize(n);
  }
}

// The GBK bytes of a UTF-8 text; ASCII texts are their own GBK form.
std::string_view gbk_bytes(std::string_view text, std::string& storage) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      storage = text::utf8_to_gbk(text);
      return storage;
    }
  }
  return text;
}

// A number as the evaluator accepts it: -?digits(.digits)?, finite.
//
// Most operands are short decimals; for those with at most 15 significant
// digits and 22 decimals the value is computed as mantissa / 10^decimals,
// one correctly rounded division of two exact doubles, which is the same
// double parse_number gives. Everything else goes to parse_number.
std::optional<double> read_number(std::string_view s) {
  std::size_t i = 0;
  const bool negative = i < s.size() && s[i] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int significant = 0, decimals = 0;
  auto take_digits = [&](bool fraction) {
    const std::size_t begin = i;
    for (; i < s.size() && is_digit(s[i]); ++i) {
      const int d = s[i] - '0';
      if (significant > 0 || d != 0) {
        if (++significant <= 15) mantissa = mantissa * 10 + d;
      }
      if (fraction) ++decimals;
    }
    return i > begin;
  };
  if (!take_digits(false)) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!take_digits(true)) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  if (significant > 15 || decimals > 22) return text::parse_number(s);  // nullopt when too large
  const double magnitude = static_cast<double>(mantissa) / kPow10[decimals];
  return (negative ? -magnitude : magnitude) + 0.0;  // "-0" is plain zero
}

bool is_function(char c) { return byte_class(c) & kFunction; }
bool first_char_allowed(char c) { return c == '(' || c == '-' || is_digit(c) || is_function(c); }
bool last_char_allowed(char c) { return c == ')' || is_digit(c); }

// Replaces t[begin, end) by the value in the general number form.
void write_back(std::string& t, std::size_t begin, std::size_t end, double value) {
  char buf[text::kNumberTextCapacity];
  t.replace(begin, end - begin, buf, text::write_number_text(value, buf));
}

// The functions s, c and t with their arguments, first to last.
Failure apply_functions(std::string& t) {
  std::size_t i = 0;
  while (i < t.size()) {
    const char letter = t[i];
    if (!is_function(letter)) {
      ++i;
      continue;
    }
    if (i + 1 == t.size()) return Failure::input;
    if (i > 0 && is_digit(t[i - 1])) t.insert(i++, 1, '*');  // 2s30 is 2*s30
    const char next = t[i + 1];
    if (next != '-' && !is_digit(next)) return Failure::input;
    std::size_t end = i + 2;
    while (end < t.size() && is_number_char(t[end])) ++end;
    const auto x = read_number(std::string_view(t).substr(i + 1, end - i - 1));
    if (!x) return Failure::input;
    const double angle = *x * kAngleFactor / 180;
    const double value = letter == 's' ? std::sin(angle) : letter == 'c' ? std::cos(angle) : std::tan(angle);
    if (!std::isfinite(value)) return Failure::input;
    write_back(t, i, end, value);
    i += 1;  // the scan goes on after the first character of the value
  }
  return Failure::none;
}

// The five passes in their order, each named by the class bit of its operators.
constexpr unsigned char kPasses[] = {kPower, kProduct, kIntegerDivision, kRemainder, kSum};

// One precedence level, operators taken left to right.
Failure apply_pass(std::string& t, unsigned char pass) {
  std::size_t i = 0;
  while (i < t.size()) {
    const char op = t[i];
    if (!(byte_class(op) & pass)) {
      ++i;
      continue;
    }
    if (i + 1 == t.size()) return Failure::input;
    if (i == 0 || !is_digit(t[i - 1])) {
      // Not after a number: in the last pass it is a sign, elsewhere an error.
      if (pass != kSum) return Failure::input;
      if (i > 0 && (t[i - 1] == '+' || t[i - 1] == '-')) return Failure::input;
      ++i;
      continue;
    }
    // Left operand: digits and points, and a "-" that does not follow a digit.
    std::size_t left = i;
    while (left > 0) {
      const char c = t[left - 1];
      if (is_number_char(c)) {
        --left;
      } else if (c == '-' && !(left >= 2 && is_digit(t[left - 2]))) {
        --left;
      } else {
        break;
      }
    }
    const char next = t[i + 1];
    if (next != '-' && !is_digit(next)) return Failure::input;
    std::size_t right_end = i + 2;
    while (right_end < t.size() && is_number_char(t[right_end])) ++right_end;

    const std::string_view view(t);
    const auto a = read_number(view.substr(left, i - left));
    const auto b = read_number(view.substr(i + 1, right_end - i - 1));
    if (!a || !b) return Failure::input;

    double value = 0.0;
    switch (op) {
      case '^': value = std::pow(*a, *b); break;
      case '*': value = *a * *b; break;
      case '/':
        if (std::fabs(*b) <= kZeroTolerance) return Failure::divisor;
        value = *a / *b;
        break;
      case '\\':
        if (std::fabs(*b) <= kZeroTolerance) return Failure::integer_divisor;
        value = std::trunc(*a / *b);
        break;
      case '%':
        if (std::fabs(*b) <= kZeroTolerance) return Failure::remainder_divisor;
        value = std::fmod(*a, *b);
        break;
      case '+': value = *a + *b; break;
      default: value = *a - *b; break;
    }
    if (!std::isfinite(value)) return Failure::input;
    write_back(t, left, right_end, value);
    i = left + 1;  // the scan goes on after the first character of the value
  }
  return Failure::none;
}

// Functions, the five passes and the final reading of a bracket-free text.
Failure evaluate_flat(std::string& t, double* value) {
  unsigned char present = 0;
  for (char c : t) present |= byte_class(c);
  if (present & kFunction) {
    if (Failure f = apply_functions(t); f != Failure::none) return f;
    present = 0;
    for (char c : t) present |= byte_class(c);
  }
  // A pass runs only when its operators are there. A value written back
  // brings no operator, and a negative one only where a "-" already was, so
  // what is present now decides for every pass.
  for (unsigned char pass : kPasses) {
    if (!(present & pass)) continue;
    if (Failure f = apply_pass(t, pass); f != Failure::none) return f;
  }
  const auto result = read_number(t);
  if (!result) return Failure::input;
  *value = *result;
  return Failure::none;
}

struct Buffers {
  std::string text;
  std::string inner;
  std::string scratch;
  std::string gbk;
};

Buffers& buffers() {
  thread_local Buffers b;
  return b;
}

Failure evaluate_normalized(Buffers& b, double* value) {
  std::string& t = b.text;
  if (t.empty()) return Failure::input;
  if (!first_char_allowed(t.front()) || !last_char_allowed(t.back())) return Failure::input;
  std::size_t open = 0, close = 0;
  bool empty_pair = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '(') {
      ++open;
    } else if (t[i] == ')') {
      ++close;
      empty_pair |= t[i - 1] == '(';  // t[0] is never ")"
    }
  }
  if (empty_pair) return Failure::input;
  if (open != close) return Failure::brackets;

  // Innermost bracket first, siblings right to left. No "(" is left after the
  // one just resolved, so each search for the last "(" starts before it.
  std::size_t search_end = t.size();
  while (search_end > 0) {
    const std::size_t p = t.rfind('(', search_end - 1);
    if (p == std::string::npos) break;
    const std::size_t q = t.find(')', p + 1);
    if (q == std::string::npos) return Failure::brackets;
    // The inner text holds no bracket, so its preprocessing changes nothing;
    // only its first and last characters are checked.
    std::string& inner = b.inner;
    inner.assign(t, p + 1, q - p - 1);
    if (inner.empty() || !first_char_allowed(inner.front()) || !last_char_allowed(inner.back()))
      return Failure::input;
    double inner_value = 0.0;
    if (Failure f = evaluate_flat(inner, &inner_value); f != Failure::none) return f;
    if (p > 0 && is_digit(t[p - 1])) {  // 2(3+4) is 2*(3+4)
      t[p] = '*';
      write_back(t, p + 1, q + 1, inner_value);
    } else {
      write_back(t, p, q + 1, inner_value);
    }
    search_end = p;
  }
  return evaluate_flat(t, value);
}

}  // namespace

std::string normalize_expression(std::string_view text) {
  std::string gbk, out, scratch;
  normalize_bytes(gbk_bytes(text, gbk), out, scratch);
  return out;
}

ExpressionResult evaluate_expression(std::string_view text) {
  Buffers& b = buffers();
  normalize_bytes(gbk_bytes(text, b.gbk), b.text, b.scratch);
  ExpressionResult result;
  double value = 0.0;
  const Failure f = evaluate_normalized(b, &value);
  if (f == Failure::none) {
    result.ok = true;
    result.value = value;
  } else {
    result.error = failure_text(f);
  }
  return result;
}

}  // namespace formulas
