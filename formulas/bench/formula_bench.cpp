// Throughput of the evaluator on ticket-sized formulas, as they stand after
// their names have been substituted (20 to 60 bytes), and of substitution
// plus evaluation from a ticket's variable list.
#include "formulas/expression.h"
#include "formulas/variables.h"
#include "testing/bench_main.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string>& substituted_formulas() {
  static const std::vector<std::string> f = {
      "(14.5-14)*1.5*10000/100",                  // moisture deduction
      "10000*(1.2-1)*0.01+10000*(0.8-0.5)*0.01",  // impurity and broken kernels
      "2.35*(10000-75-24.5)-(2*10000/1000)",      // amount minus unloading fee
      "(0.012-0.01)\\0.001*0.02+(2-1)%3*0.01",    // stepped price deduction
      "2.3-0.0200-0.0150-(3-1)*0.005",            // settlement price
      "10000-10000*(14.5-14)*1.5/100-12.5",       // net after deductions
      "(720-710)\\5*0.01*2.35*9887.5",            // bulk density deduction
      "9887.5*2.2950-5*9887.5/1000-20.00",        // amount with fees
  };
  return f;
}

// A formula the evaluator refuses would time its error path.
void check_evaluates(benchmark::State& state, const std::string& text) {
  const formulas::ExpressionResult result = formulas::evaluate_expression(text);
  if (!result.ok) state.SkipWithError(("\"" + text + "\" does not evaluate: " + result.error).c_str());
}

void BM_EvaluateTicketFormulas(benchmark::State& state) {
  const auto& formulas_ = substituted_formulas();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formulas::evaluate_expression(formulas_[i]));
    if (++i == formulas_.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  for (const std::string& text : formulas_) check_evaluates(state, text);
}
BENCHMARK(BM_EvaluateTicketFormulas);

void BM_SubstituteAndEvaluate(benchmark::State& state) {
  formulas::VariableList list;
  list.append("等级", "2");
  list.append("水分", "14.5");
  list.append("杂质", "1.2");
  list.append("标准单价", "2.3");
  list.append("扣价", "0.045");
  list.append("结算单价", "2.255");
  list.append("净重", "10000");
  list.append("扣量", "112.5");
  list.append("扣后净重", "9887.5");
  list.append("扣款", "20");
  const std::vector<std::string> formulas_ = {
      "([水分]-14)*1.5*[净重]/100",
      "[结算单价]*[扣后净重]-[扣款]",
      "[净重]*([杂质]-1)*0.01",
      "[标准单价]-[扣价]",
  };
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string text = formulas::substitute_parameter_names(formulas_[i], list, nullptr);
    benchmark::DoNotOptimize(formulas::evaluate_expression(text));
    if (++i == formulas_.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  for (const std::string& formula : formulas_) {
    check_evaluates(state, formulas::substitute_parameter_names(formula, list, nullptr));
  }
}
BENCHMARK(BM_SubstituteAndEvaluate);

// A formula that still holds Chinese text takes the GBK conversion.
void BM_EvaluateWithChineseText(benchmark::State& state) {
  const std::string text = "(水分14.5-14)*1.5*10000/100";
  for (auto _ : state) benchmark::DoNotOptimize(formulas::evaluate_expression(text));
  state.SetItemsProcessed(state.iterations());
  check_evaluates(state, text);
}
BENCHMARK(BM_EvaluateWithChineseText);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
