#include "older_build/variants.h"

#include "formulas/ticket_computation.h"
#include "formulas/windows/variety_page.h"
#include "older_build/amount_step.h"
#include "older_build/impurity_step.h"
#include "older_build/outbound_report.h"
#include "older_build/purchase_report.h"
#include "older_build/ticket_numbering.h"
#include "outbound/report_queries.h"
#include "outbound/windows/outbound_report_window.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "payments/purchase_report.h"
#include "tickets/impurity_deduction.h"
#include "tickets/numbering.h"
#include "tickets/seller_lookup.h"

namespace older_build {

shell::Variants variants() {
  shell::Variants v;
  v.build_name = "station_older";
  // Its files lack the newer-only columns (db::schema::newer_only_columns):
  // 品种表.场地扣量 and 收购数据表.粮食价款.
  v.set(shell::SchemaFact{false});
  // Prices and formulas: no grain payment, the amount formula as stored.
  v.set(formulas::AmountStepVariant{&amount_without_grain_value});
  v.set(formulas::VarietyPageVariant{false});
  // Purchase tickets: the proposal from the highest number of all tickets;
  // no yard deduction, the impurity starts at 0.
  v.set(tickets::NumberProposal{&propose_older_ticket_number});
  v.set(tickets::ImpurityDeductionVariant{&impurity_without_yard_deduction});
  // The seller list shows the identity-card number, 300 wide; a single
  // match keeps the focus and the Tab after it moves on.
  v.set(tickets::SellerLookupVariant{tickets::SellerItemDetail::IdNumber, 300, false});
  // Purchase reports: one fixed query.
  v.set(payments::PurchaseReportQuery{&fixed_purchase_report_query});
  // Outbound weighing: the plan and variety buttons stay visible; a list
  // still serves its own box.
  v.set(outbound::OutboundTicketWindowVariant{false, true});
  // Outbound statistics: the tickets row by row, grouped in the report by
  // the clerk's choice; a mode switch keeps the report shown.
  v.set(outbound::OutboundReportVariant{&add_grouping_controls, false});
  v.set(outbound::StatisticsGeneration{&older_statistics_query});
  return v;
}

}  // namespace older_build
