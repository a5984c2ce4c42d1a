// A whole ticket computation as the price box runs it, with its reads of the
// data file and no message: the price step (grade price and price
// deductions) and compute_ticket (weight and money deductions and the
// amount), for a variety with ten parameters (nine in slots, one a fixed
// box) and twelve formula rows.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <string>

#include "formulas/tables.h"
#include "formulas/ticket_computation.h"
#include "platform/db/connection.h"
#include "platform/db/setup.h"
#include "testing/bench_main.h"

namespace {

namespace t = formulas::tables;

// Times the two calls that price a ticket, start_price_entry and compute_ticket, against a real
// data file in a temporary folder. The setup fills the variety, its parameters and its formulas
// through formulas::tables, then a Ticket with fixed texts plays the part of the window's boxes.
// Only price changes while the benchmark runs: the first call's result is stored there for the
// second to read through price_text. The net text agrees with the others: 31260 - 11240 - 60 =
// 19960. After the loop the results are checked, so a computation that stopped early is reported
// as an error and not as a fast time.
struct Ticket : formulas::TicketBoxes {
  formulas::ParameterSlots boxes{};
  std::string price;
  std::string variety_name() const override { return "玉米"; }
  formulas::ParameterSlots parameter_slots() const override { return boxes; }
  std::string gross_text() const override { return "31260"; }
  std::string tare_text() const override { return "11240"; }
  std::string impurity_text() const override { return "60"; }
  std::string net_text() const override { return "19960"; }
  std::string price_text() const override { return price; }
};

// Adds one formula row for variety 01. A row without a constraint leaves its name empty and both
// bounds at 0. The result is returned so that calls can be chained with &&.
bool add(db::Connection& db, const std::string& parameter, t::FormulaType type, const std::string& formula,
         const std::string& order, const std::string& decimals, const std::string& constraint = "",
         const std::string& minimum = "0", const std::string& maximum = "0") {
  t::FormulaEntry f;
  f.variety_code = "01";
  f.parameter_code = parameter;
  f.type = type;
  f.formula = formula;
  f.constraint = constraint;
  f.minimum = minimum;
  f.maximum = maximum;
  f.order = order;
  f.decimals = decimals;
  return t::insert_formula(db, f);
}

void BM_PriceStepAndComputeTicket(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("sgdat.dat").toStdString();
  db::NewDataFile file;
  file.unit_name = "基准粮库";
  file.operator_name = "基准";
  file.operator_password = "x";
  std::string error;
  db::Connection db;
  // data_password is never assigned here, so creation and opening both use the value NewDataFile
  // starts with.
  if (!db::create_data_file(path, file, &error) || !db.open(path, file.data_password)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The name must equal what Ticket::variety_name returns, and the code 01 is the one used by the
  // parameter, formula and amount rows below. From here on ok gathers the outcome, and the first
  // failure skips the remaining inserts.
  bool ok = db.execute("INSERT INTO 品种表 VALUES ('01', '玉米', TRUE, 2, '', '', FALSE, 0, '2.4;2.3;2.2;2.1;2.0', 3)");
  const char* const entered[] = {"等级", "水分", "杂质", "容重", "出糙", "整精", "色泽", "气味", "黄粒", "姓名"};
  // Entered parameters get the codes 1 to 10 and computed ones 11 to 21, by position in their
  // arrays. The formula rows refer to these codes, so reordering an array would attach formulas to
  // the wrong names.
  for (int i = 0; i < 10; ++i) {
    const std::string code = std::to_string(i + 1);
    ok = ok && t::insert_parameter_name(db, code, entered[i], true) &&
         t::insert_variety_parameter(db, {code, "01", false, "0", "0", "0", "1"});
  }
  const char* const computed[] = {"杂质扣价", "容重扣价", "色泽扣价", "水分扣量", "杂质扣量", "出糙扣量",
                                  "整精扣量", "黄粒扣量", "卸车费", "整理费", "检验费"};
  for (int i = 0; i < 11; ++i) {
    const std::string code = std::to_string(i + 11);
    ok = ok && t::insert_parameter_name(db, code, computed[i], false) &&
         t::insert_computed_variety_parameter(db, code, "01");
  }
  using F = t::FormulaType;
  // Rows are ordered within each type, and some depend on earlier results: 13 uses the 杂质扣价 of row
  // 11, which is (1.2-0.5)*0.01 = 0.007, and so gives 1*0.001+0.007 = 0.008. Row 14 gives
  // (15.5-14)*1.5*19960/100 = 449.1. The eleven rows and the amount formula make twelve.
  ok = ok && add(db, "11", F::price, "([杂质]-0.5)*0.01", "1", "4", "杂质", "0.5", "5") &&
       add(db, "12", F::price, "(720-[容重])\\5*0.005", "2", "4", "容重", "0", "720") &&
       add(db, "13", F::price, "[色泽]*0.001+[杂质扣价]", "3", "4") &&
       add(db, "14", F::weight, "([水分]-14)*1.5*[净重]/100", "1", "1", "水分", "14", "30") &&
       add(db, "15", F::weight, "([杂质]-1)*[净重]/100", "2", "1", "杂质", "1", "10") &&
       add(db, "16", F::weight, "(78-[出糙])*0.5*[净重]/100", "3", "1", "出糙", "0", "78") &&
       add(db, "17", F::weight, "([整精]-50)*0*[净重]", "4", "1") &&
       add(db, "18", F::weight, "[黄粒]*[净重]/1000", "5", "1") &&
       add(db, "19", F::money, "[扣后净重]/1000*2", "1", "2") && add(db, "20", F::money, "0.5/100*[金额]", "2", "2") &&
       add(db, "21", F::money, "5", "3", "2") &&
       t::save_amount_formula(db, "01", "[结算单价]*[扣后净重]-[扣款]", "2") == t::AmountSaveResult::inserted;
  if (!ok) {
    state.SkipWithError("cannot set up the price settings");
    return;
  }

  Ticket ticket;
  const char* const values[] = {"2", "15.5", "1.2", "715", "76", "55", "1", "0", "0.3"};
  // Pairs values with entered by index. The loop stops at nine, so 姓名 is set up for the variety
  // but fills no slot.
  for (int i = 0; i < 9; ++i) ticket.boxes[static_cast<std::size_t>(i)] = {entered[i], values[i]};
  int messages = 0;
  // Messages are counted instead of shown; a single one in any iteration fails the benchmark
  // afterwards.
  formulas::TicketComputation computation(db, [&](const std::string&, bool) { ++messages; });
  std::string amount;
  // The file and its settings are prepared outside the loop and are not timed. One
  // TicketComputation serves all iterations.
  for (auto _ : state) {
    const auto price = computation.start_price_entry(ticket, t::kFormulaPricing);
    // Must come before compute_ticket, which would otherwise see the price of the previous round.
    // No price becomes an empty text.
    ticket.price = price.value_or("");
    const auto shown = computation.compute_ticket(ticket);
    amount = shown ? shown->amount_text : "";
    benchmark::DoNotOptimize(amount);
  }
  // Checks what the last iteration left: 5 weight, 3 money and 3 price deductions, one for each
  // formula row added above.
  if (messages != 0 || amount.empty() || !computation.complete_for(ticket) ||
      computation.results.weight_deduction_items.size() != 5 || computation.results.money_deduction_items.size() != 3 ||
      computation.results.price_deduction_items.size() != 3) {
    state.SkipWithError(("the computation did not run through: amount " + amount).c_str());
  }
}
BENCHMARK(BM_PriceStepAndComputeTicket)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_with_application(argc, argv); }
