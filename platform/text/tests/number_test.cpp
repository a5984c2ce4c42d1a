/*
 * Checks writing, reading and rounding of numbers. The tables fix single results, while other
 * tests feed the text of a value back into the parser, since the two directions must agree.
 * Results are mostly compared exactly, because rounding and parsing both end at the double nearest
 * to a decimal. A fixture repeats the basic calls under a locale with a decimal comma, and skips
 * itself when none can be had.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct ToTextCase {
  double value;
  const char* text;
};

// Thirteen significant digits are kept and trailing zeros after the point dropped. 12345678901234
// becomes 1.234567890123 times 10^13, and the lost place is filled with a zero. Fourteen nines
// after the point round up to 1.000000000000, written "1". Values that are not finite are written
// as "0".
TEST(NumberToText, GeneralNumberForm) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<ToTextCase> cases = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.0, "-1"},
      {12.5, "12.5"},
      {-12.5, "-12.5"},
      {100.0, "100"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {1e-20, "0.00000000000000000001"},
      {1e13, "10000000000000"},
      {1e15, "1000000000000000"},
      {1.5e20, "150000000000000000000"},
      {1.0 / 3.0, "0.3333333333333"},
      {2.0 / 3.0, "0.6666666666667"},
      {0.9999999999999, "0.9999999999999"},
      {0.1 + 0.2, "0.3"},
      {1234567890123.0, "1234567890123"},
      {9999999999999.0, "9999999999999"},
      {-9999999999999.0, "-9999999999999"},
      {-1e13, "-10000000000000"},
      {12345678901234.0, "12345678901230"},    // 14 digits: the 14th is rounded off
      {99999999999999.0, "100000000000000"},   // rounding carries into a new digit
      {123456.7890123456, "123456.7890123"},
      {0.99999999999999, "1"},
      {-0.000001, "-0.000001"},
      {2.675, "2.675"},
      {1e300 * 10 * 0, "0"},
      {inf, "0"},
      {-inf, "0"},
      {std::nan(""), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::number_to_text(c.value), c.text) << c.value;
}

TEST(NumberToText, HugeAndTinyValuesNeverUseAnExponent) {
  const std::string huge = text::number_to_text(1e300);
  EXPECT_EQ(huge, "1" + std::string(300, '0'));
  // The first digit has the weight 10^-300, so 299 zeros stand between the point and "25".
  const std::string tiny = text::number_to_text(-2.5e-300);
  EXPECT_EQ(tiny, "-0." + std::string(299, '0') + "25");
  const double denormal = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(text::number_to_text(denormal).find_first_of("eE"), std::string::npos);
}

// The evaluator reads its own intermediate values back: the text of a value
// must parse back to the value rounded to 13 significant digits.
TEST(NumberToText, ReadsBackAsTheSameThirteenDigitValue) {
  // The largest double is a deliberate edge: at 13 digits it becomes 1.797693134862e308, rounded
  // down, so its text still reads back as a finite value.
  const std::vector<double> values = {1.0 / 7, -123.456, 6.02214076e23, 1.602e-19, 5e-324, 1.7976931348623157e308};
  for (double v : values) {
    const std::string t = text::number_to_text(v);
    const auto back = text::parse_number(t);
    ASSERT_TRUE(back.has_value()) << t;
    EXPECT_EQ(text::number_to_text(*back), t);
    // At 5e-324 neighbouring doubles lie as far apart as the value itself, so a relative tolerance
    // says nothing there.
    if (v != 5e-324) {
      EXPECT_NEAR(*back / v, 1.0, 1e-12) << t;
    }
  }
}

// The evaluator writes each intermediate value as text and reads it back:
// 1/3 becomes 0.3333333333333, and that times 3 is 0.9999999999999, not 1.
TEST(NumberToText, IntermediateValuesGoThroughTheirText) {
  const double third = text::text_to_number(text::number_to_text(1.0 / 3.0));
  EXPECT_EQ(text::number_to_text(third * 3.0), "0.9999999999999");
  // The sum is 0.30000000000000004 in binary; its text "0.3" reads back as the very double of the
  // literal, so exact comparison holds.
  const double sum = text::text_to_number(text::number_to_text(0.1 + 0.2));
  EXPECT_EQ(sum, 0.3);
}

struct ParseCase {
  const char* text;
  bool is_number;
  double value;
};

// Blanks are trimmed at the two ends only, so "- 5" fails on the blank after its sign. One sign,
// one point and at least one digit is the whole grammar: "2." and ".5" pass, "." does not, and an
// exponent is refused.
TEST(ParseNumber, StrictRule) {
  const std::vector<ParseCase> cases = {
      {"0", true, 0},
      {"12", true, 12},
      {" 12 ", true, 12},
      {"\t12.5\r\n", true, 12.5},
      {"+5", true, 5},
      {"-5", true, -5},
      {"-0", true, 0},
      {"007", true, 7},
      {"2.", true, 2},
      {".5", true, 0.5},
      {"-.5", true, -0.5},
      {"+.5", true, 0.5},
      {"0.00001", true, 0.00001},
      {"123456789012345678901234567890", true, 1.2345678901234568e29},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {".", false, 0},
      {"-.", false, 0},
      {"1.2.3", false, 0},
      {"12abc", false, 0},
      {"abc12", false, 0},
      {"1e3", false, 0},
      {"1E3", false, 0},
      {"0x10", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"1,5", false, 0},
      {"1 2", false, 0},
      {"- 5", false, 0},
      {"--5", false, 0},
      {"+-5", false, 0},
      {"5-", false, 0},
      {"１２", false, 0},  // full-width digits are not digits here
  };
  for (const auto& c : cases) {
    const auto parsed = text::parse_number(c.text);
    EXPECT_EQ(parsed.has_value(), c.is_number) << '"' << c.text << '"';
    if (parsed) {
      EXPECT_EQ(*parsed, c.value) << '"' << c.text << '"';
      // Negative zero compares equal to zero, so the check above cannot see it and the sign bit is
      // tested by itself.
      EXPECT_FALSE(std::signbit(*parsed) && *parsed == 0) << "negative zero from " << c.text;
    }
    EXPECT_EQ(text::text_to_number(c.text), c.is_number ? c.value : 0.0) << '"' << c.text << '"';
  }
}

// The library reports both cases as the same range error. The parser tells them apart by a
// non-zero digit before the point: 400 nines have one, while 10^-401 has none and becomes zero.
TEST(ParseNumber, TooLargeIsNoNumberTooSmallIsZero) {
  EXPECT_FALSE(text::parse_number(std::string(400, '9')).has_value());
  EXPECT_EQ(text::text_to_number("-" + std::string(400, '9')), 0.0);
  const auto tiny = text::parse_number("0." + std::string(400, '0') + "1");
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(*tiny, 0.0);
}

// A view need not end in a NUL: a reader that ran on to the end of the buffer would give 12345
// here.
TEST(ParseNumber, TextIsNotReadPastItsView) {
  const std::string buffer = "12345";
  EXPECT_EQ(text::parse_number(std::string_view(buffer).substr(0, 2)), 12.0);
  EXPECT_FALSE(text::parse_number(std::string_view(buffer.data(), 0)).has_value());
}

// A C program under a German locale would write and read "1,5"; ours never.
// When no such locale is installed, one is compiled into a temporary folder.
class NumericLocale : public ::testing::Test {
 protected:
  // setlocale gives null and changes nothing for a name that is not installed, so the first one
  // available wins.
  static bool set_comma_locale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
      if (std::setlocale(LC_NUMERIC, name)) return true;
    return false;
  }
  void SetUp() override {
    // The name is copied at once, since the string setlocale returns may be overwritten by the
    // next call. It is also saved before any way out of this function, because TearDown relies on
    // it.
    saved_ = std::setlocale(LC_NUMERIC, nullptr);
    if (set_comma_locale()) return;
    // Static, so the folder outlives this one test and LOCPATH goes on naming an existing folder
    // until the program ends.
    static QTemporaryDir dir;
    if (dir.isValid() && QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8",
                                                         dir.filePath("de_DE.UTF-8")}) == 0) {
      // glibc looks for locales in LOCPATH; the compiled folder bears the first name that
      // set_comma_locale tries, so the second attempt can find it.
      qputenv("LOCPATH", dir.path().toLocal8Bit());
      if (set_comma_locale()) return;
    }
    GTEST_SKIP() << "no locale with a decimal comma can be had";
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  std::string saved_;
};

TEST_F(NumericLocale, DecimalPointStaysAPoint) {
  // Without proof that the comma is in force, the checks below could pass without testing
  // anything.
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  EXPECT_EQ(text::number_to_text(1.5), "1.5");
  EXPECT_EQ(text::parse_number("1.5"), 1.5);
  EXPECT_FALSE(text::parse_number("1,5").has_value());
  EXPECT_EQ(text::format_fixed(1.5, 2), "1.50");
}

struct IntegerCase {
  const char* text;
  long long value;
};

// "-2.9" gives -2, not -3. Text that is no number gives 0, and twenty nines, beyond 2^63, stop at
// the end of the range on either side.
TEST(TextToInteger, CutTowardZeroAndZeroForNoNumber) {
  const std::vector<IntegerCase> cases = {
      {"9600", 9600}, {" 8 ", 8},    {"2.9", 2},   {"-2.9", -2},   {"+3", 3},
      {"", 0},        {"abc", 0},    {"12abc", 0}, {"1.2.3", 0},   {"0.5", 0},
      {"-0.5", 0},    {"1e3", 0},    {"COM1", 0},
      {"99999999999999999999", std::numeric_limits<long long>::max()},
      {"-99999999999999999999", std::numeric_limits<long long>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(text::text_to_integer(c.text), c.value) << c.text;
}

struct RoundCase {
  double value;
  int places;
  double expected;
};

// Rounding looks at 15 decimal digits, not at the binary value. 1.005 is stored slightly below
// itself, but its digits are 1.00500000000000, so the 5 in the third place carries to 1.01. With
// -2 places, 50 keeps no digit of its own; its leading 5 rounds up to one hundred, while the 4 of
// 49 gives 0.
TEST(RoundDecimal, HalfAwayFromZeroOnTheDecimalForm) {
  const std::vector<RoundCase> cases = {
      {0.125, 2, 0.13},
      {2.5, 0, 3},
      {3.5, 0, 4},
      {-2.5, 0, -3},
      {2.675, 2, 2.68},
      {-2.675, 2, -2.68},
      {1.005, 2, 1.01},
      {1.015, 2, 1.02},
      {0.285, 2, 0.29},
      {1.45, 1, 1.5},
      {2.4999, 0, 2},
      {-0.4, 0, 0},
      {0.004, 2, 0},
      {0.005, 2, 0.01},
      {-0.005, 2, -0.01},
      {9.995, 2, 10},
      {99.5, 0, 100},
      {1234.5678, 3, 1234.568},
      {1234.5678, 0, 1235},
      {1250, -2, 1300},
      {-1250, -2, -1300},
      {1249, -2, 1200},
      {49, -2, 0},
      {50, -2, 100},
      {0.1 + 0.2, 1, 0.3},
      {0.1 + 0.2, 2, 0.3},
      {1.0 / 3.0, 4, 0.3333},
      {123456789.125, 2, 123456789.13},
      {0.0, 2, 0},
      {12.34, 20, 12.34},          // more places than the decimal form holds
      {1e20, 2, 1e20},
      {1.5, -400, 0},
  };
  for (const auto& c : cases) {
    const double r = text::round_decimal(c.value, c.places);
    EXPECT_EQ(r, c.expected) << c.value << " to " << c.places;
    EXPECT_FALSE(r == 0 && std::signbit(r)) << "negative zero for " << c.value;
  }
}

// The three values take two ways: -0.0 returns at once, while the others lose every digit to
// rounding and end as a mantissa of zero.
TEST(RoundDecimal, NegativeZeroBecomesZero) {
  EXPECT_FALSE(std::signbit(text::round_decimal(-0.0, 2)));
  EXPECT_FALSE(std::signbit(text::round_decimal(-0.001, 2)));
  EXPECT_FALSE(std::signbit(text::round_decimal(-0.4, 0)));
}

TEST(RoundDecimal, NonFiniteValuesPassThrough) {
  // NaN is unequal even to itself, so it needs isnan where infinity can be compared.
  EXPECT_TRUE(std::isnan(text::round_decimal(std::nan(""), 2)));
  EXPECT_EQ(text::round_decimal(std::numeric_limits<double>::infinity(), 2),
            std::numeric_limits<double>::infinity());
}

struct FixedCase {
  double value;
  int places;
  std::string text;
};

// The value is rounded first and then written, so 2.675 gives "2.68". A negative number of places
// rounds before the point and shows no decimals: 1250 with -2 gives "1300".
TEST(FormatFixed, MoneyForm) {
  const std::vector<FixedCase> cases = {
      {0, 2, "0.00"},          {1, 2, "1.00"},         {2.675, 2, "2.68"},
      {1.005, 2, "1.01"},      {-2.675, 2, "-2.68"},   {-0.001, 2, "0.00"},
      {-0.0, 2, "0.00"},       {1234.5, 4, "1234.5000"}, {2.5, 0, "3"},
      {1e15, 2, "1000000000000000.00"},                {1250, -2, "1300"},
      {0.12345, 4, "0.1235"},  {0.1 + 0.2, 2, "0.30"},

  };
  for (const auto& c : cases) EXPECT_EQ(text::format_fixed(c.value, c.places), c.text) << c.value;
}

// Far from money: the digits are those "%.*f" writes for the binary value.
TEST(FormatFixed, HugeValuesAndManyPlacesAsPrintfWritesThem) {
  // The first value has 301 integer digits. The other two ask for more than 32 places, the limit
  // of the stack buffer in format_fixed, and so take its heap path; rounding leaves them
  // unchanged, as it works on 15 digits.
  const std::vector<std::pair<double, int>> cases = {{-1e300, 2}, {1.0 / 3.0, 40}, {1e-5, 60}};
  for (const auto& [value, places] : cases) {
    std::vector<char> buf(400);
    std::snprintf(buf.data(), buf.size(), "%.*f", places, value);
    EXPECT_EQ(text::format_fixed(value, places), buf.data()) << value;
  }
}

}  // namespace
