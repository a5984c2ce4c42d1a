// Speed of the number <-> text conversions the formula evaluator runs for
// every intermediate value.
#include "platform/text/text.h"
#include "testing/bench_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Mixes zero, whole numbers, short decimals, repeating fractions, negatives and very large or
// small sizes, so a result is an average over them. The list is built on the first call, which the
// benchmarks make before their timed loop.
const std::vector<double>& sample_values() {
  static const std::vector<double> values = {
      0.0,    1.0,     12.5,      -3.75,        1.0 / 3.0,   2.0 / 3.0 * 1234.5,
      0.1 + 0.2, 9600.0, 1e13,    0.00001,      123456.7890123, -0.000123,
      2.675,  1500.0,  0.9999999999999, 86.25,
  };
  return values;
}

const std::vector<std::string>& sample_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    // The parser is fed the form number_to_text itself writes, and then one text with spaces
    // around the number and one with letters after it.
    for (double v : sample_values()) t.push_back(text::number_to_text(v));
    t.push_back(" 12 ");
    t.push_back("12abc");
    return t;
  }();
  return texts;
}

void BM_NumberToText(benchmark::State& state) {
  const auto& values = sample_values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(text::number_to_text(values[i]));
    // Stepping through the list keeps one value from being measured alone; the index step is part
    // of the measured time.
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_NumberToText);

// Values with a short decimal form (weights, prices) and values that need
// rounding to 13 digits (quotients).
void BM_NumberToTextShort(benchmark::State& state) {
  const double values[] = {1500.0, 86.25, 2.675, 9600.0, 0.3, 12345.67};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(text::number_to_text(values[i]));
    // The 6 is the length of the array above and has to change with it, or the index would run
    // past the end or skip values.
    i = (i + 1) % 6;
  }
}
BENCHMARK(BM_NumberToTextShort);

void BM_NumberToTextRounded(benchmark::State& state) {
  // None of these quotients and sums ends within 13 digits in binary form, unlike the short values
  // above, so the two results can be compared.
  const double values[] = {1.0 / 3.0, 2.0 / 7.0, 1234.5 / 9.0, 0.1 + 0.2, 1e6 / 7.0, -5.0 / 3.0};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(text::number_to_text(values[i]));
    i = (i + 1) % 6;
  }
}
BENCHMARK(BM_NumberToTextRounded);

// The C library's "%.13g" for comparison (it has the exponent form, and it
// reads LC_NUMERIC).
void BM_SnprintfG13(benchmark::State& state) {
  const auto& values = sample_values();
  std::size_t i = 0;
  char buf[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.13g", values[i]));
    // Building the string belongs to the comparison, because number_to_text returns its result as
    // a std::string as well.
    benchmark::DoNotOptimize(std::string(buf));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_SnprintfG13);

void BM_ParseNumber(benchmark::State& state) {
  const auto& texts = sample_texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(text::parse_number(texts[i]));
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_ParseNumber);

void BM_RoundTrip(benchmark::State& state) {
  const auto& values = sample_values();
  std::size_t i = 0;
  for (auto _ : state) {
    // Times both directions as one operation, writing a value and reading its text back.
    benchmark::DoNotOptimize(text::text_to_number(text::number_to_text(values[i])));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_RoundTrip);

void BM_RoundDecimal(benchmark::State& state) {
  const auto& values = sample_values();
  std::size_t i = 0;
  for (auto _ : state) {
    // With two places 2.675 is an awkward case: its nearest double lies slightly below the decimal
    // value.
    benchmark::DoNotOptimize(text::round_decimal(values[i], 2));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_RoundDecimal);

void BM_FormatFixed(benchmark::State& state) {
  const auto& values = sample_values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(text::format_fixed(values[i], 2));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_FormatFixed);

void BM_GbkLength(benchmark::State& state) {
  // One-byte and two-byte characters are mixed to use both paths of the count: 8 ASCII bytes and 7
  // Chinese characters make 22 GBK bytes from 29 bytes of UTF-8.
  const std::string s = "豫A12345 张三 小麦二等";
  for (auto _ : state) benchmark::DoNotOptimize(text::gbk_length(s));
}
BENCHMARK(BM_GbkLength);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
