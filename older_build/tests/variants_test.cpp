// The older build's variation value: each seam it fills, the schema fact
// read from the schema's one list of newer-only columns, the first proposal
// of its numbering and the count past taken numbers.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "formulas/ticket_computation.h"
#include "formulas/windows/variety_page.h"
#include "older_build/amount_step.h"
#include "older_build/impurity_step.h"
#include "older_build/outbound_report.h"
#include "older_build/purchase_report.h"
#include "older_build/ticket_numbering.h"
#include "older_build/variants.h"
#include "outbound/report_queries.h"
#include "outbound/windows/outbound_report_window.h"
#include "outbound/windows/outbound_ticket_window.h"
#include "payments/purchase_report.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/setup.h"
#include "tickets/impurity_deduction.h"
#include "tickets/numbering.h"
#include "tickets/seller_lookup.h"
#include "tickets/ticket_store.h"

namespace {

// Checks the variants as plain values, with no window open: one set comes from
// older_build::variants(), the other is default constructed and stands for station. Seams that
// hold a function are compared by the address this helper extracts, seams that hold data field by
// field. The impurity, grouping, statistics and first-number functions are then called directly
// with literal inputs, and only the last test needs a database, which it creates in a temporary
// directory. The tests share no state, so their order does not matter.
template <class F>
const void* target_of(const std::function<F>& f) {
  using Pointer = std::add_pointer_t<F>;
  // target() gives null unless the stored callable has exactly this pointer type. A seam filled
  // with a lambda, even one that only forwards to the right function, would therefore fail the
  // comparisons below.
  const Pointer* p = f.template target<Pointer>();
  // Casting to const void* lets functions of different signatures be compared through one type. An
  // empty seam yields null, which equals no function's address.
  return p ? reinterpret_cast<const void*>(*p) : nullptr;
}

TEST(OlderVariants, FillEachSeamWithTheOlderBehaviour) {
  const shell::Variants older = older_build::variants();
  // Nothing is set on this one, so each get() below answers with the seam's default.
  const shell::Variants newer;
  EXPECT_EQ(older.build_name, "station_older");
  EXPECT_EQ(target_of(older.get<tickets::NumberProposal>().propose),
            reinterpret_cast<const void*>(&older_build::propose_older_ticket_number));
  EXPECT_EQ(target_of(older.get<formulas::AmountStepVariant>().compute),
            reinterpret_cast<const void*>(&older_build::amount_without_grain_value));
  EXPECT_EQ(target_of(older.get<tickets::ImpurityDeductionVariant>().propose),
            reinterpret_cast<const void*>(&older_build::impurity_without_yard_deduction));
  EXPECT_EQ(target_of(older.get<payments::PurchaseReportQuery>().build),
            reinterpret_cast<const void*>(&older_build::fixed_purchase_report_query));
  EXPECT_FALSE(older.get<formulas::VarietyPageVariant>().report_missing_template);
  const auto& lookup = older.get<tickets::SellerLookupVariant>();
  EXPECT_EQ(lookup.item_detail, tickets::SellerItemDetail::IdNumber);
  EXPECT_EQ(lookup.list_width, 300);
  EXPECT_FALSE(lookup.focus_plate_after_match);
  EXPECT_FALSE(older.get<outbound::OutboundTicketWindowVariant>().list_buttons_are_ticket_fields);
  // This flag is the same in both builds; variants() still has to pass it, next to the one that
  // differs.
  EXPECT_TRUE(older.get<outbound::OutboundTicketWindowVariant>().lists_serve_their_box) << "as in station";
  EXPECT_EQ(target_of(older.get<outbound::OutboundReportVariant>().on_created),
            reinterpret_cast<const void*>(&older_build::add_grouping_controls));
  EXPECT_FALSE(older.get<outbound::OutboundReportVariant>().mode_switch_empties_report);
  EXPECT_EQ(target_of(older.get<outbound::StatisticsGeneration>().build),
            reinterpret_cast<const void*>(&older_build::older_statistics_query));
  // station keeps the defaults.
  EXPECT_EQ(target_of(newer.get<tickets::NumberProposal>().propose),
            reinterpret_cast<const void*>(&tickets::propose_ticket_number));
  EXPECT_EQ(target_of(newer.get<tickets::ImpurityDeductionVariant>().propose),
            reinterpret_cast<const void*>(&tickets::yard_deduction));
  EXPECT_TRUE(newer.get<formulas::VarietyPageVariant>().report_missing_template);
  EXPECT_EQ(newer.get<tickets::SellerLookupVariant>().list_width, 200);
  EXPECT_TRUE(newer.get<outbound::OutboundTicketWindowVariant>().list_buttons_are_ticket_fields);
  // The default is an empty std::function, so it is tested for emptiness and not by address.
  EXPECT_FALSE(newer.get<outbound::OutboundReportVariant>().on_created);
  EXPECT_TRUE(newer.get<outbound::OutboundReportVariant>().mode_switch_empties_report);
}

TEST(OlderVariants, TheImpurityStartsAtZeroWhateverTheRate) {
  // With rate 5 the yard deduction would be 5 × 12345 / 1000 = 61.725, rounded to 62, leaving
  // 12283. Here the net stays 17345 − 5000 = 12345 for a zero, a positive and a negative rate
  // alike.
  for (const double rate : {0.0, 5.0, -2.0}) {
    const tickets::ImpurityProposal p = older_build::impurity_without_yard_deduction(17345, 5000, rate);
    EXPECT_EQ(p.impurity, 0) << rate;
    EXPECT_EQ(p.net, 12345) << rate;
  }
}

TEST(OlderVariants, TheSchemaFactLacksExactlyTheNewerOnlyColumns) {
  const shell::SchemaFact older = older_build::variants().get<shell::SchemaFact>();
  const shell::SchemaFact newer = shell::Variants().get<shell::SchemaFact>();
  const std::vector<db::schema::NewerColumn> listed = db::schema::newer_only_columns();
  // Without a fixed count the loop would pass on an empty list. A further newer-only column fails
  // here first, so whoever adds it has to look at the older build too.
  ASSERT_EQ(listed.size(), 2u);
  for (const db::schema::NewerColumn& c : listed) {
    EXPECT_FALSE(older.has_column(c.table, c.column)) << c.table << "." << c.column;
    EXPECT_TRUE(newer.has_column(c.table, c.column)) << c.table << "." << c.column;
  }
  EXPECT_TRUE(older.has_column("品种表", "品名"));
  EXPECT_TRUE(older.has_column("收购数据表", "金额"));
  EXPECT_TRUE(older.has_column("收购数据表", "场地扣量")) << "the pair counts, not the name alone";
}

TEST(OlderOutboundStatistics, TheGroupingColumnComesFromTheFixedMapOnly) {
  for (const std::string& item : older_build::grouping_items())
    EXPECT_EQ(older_build::grouping_column(item), item == "收货地点" ? "收货地址" : item);
  // 收货地址 is refused although it is a real column: the map is looked up by the item's caption,
  // 收货地点, and not by column name.
  for (const char* other : {"", "id; drop table 检斤出库单", "收货地址", "单号"})
    EXPECT_EQ(older_build::grouping_column(other), "") << other;
  outbound::StatisticsRequest r;
  r.end_date = QDate(2024, 3, 5);
  r.group_field = "品名, 1; --";
  // The comparison is on the whole statement, trailing space included, so no part of the refused
  // text can reach the SQL unnoticed.
  EXPECT_EQ(older_build::older_statistics_query(r).sql,
            "select * from 检斤出库单 where 检斤状态=2 and datediff('d',日期,#2024-3-5#) = 0 ")
      << "a text outside the items is no column";
}

TEST(OlderNumbering, TheFirstProposalFromTheHighestNumber) {
  // Only the last three characters count: "J20240305017" is cut to "017" and gives 18, while
  // "检质证号12" is cut to "号12", which is no number, reads as 0 and gives 1.
  const std::vector<std::pair<const char*, long long>> cases = {
      {"", 1},          {"9", 10},        {"2024035005", 6}, {"05", 6},   {"7", 8},
      {"1999", 1000},   {"5000", 1},      {"A", 1},          {"检05", 1}, {"J20240305017", 18},
      {"检质证号12", 1}};
  for (const auto& [highest, proposal] : cases) EXPECT_EQ(older_build::first_older_proposal(highest), proposal) << highest;
}

TEST(OlderNumbering, TheFirstFreeNumberPassesTakenOnesByTheirExactText) {
  // Declared before the connection, so it is destroyed after it and the directory is removed last.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.path().toStdString() + "/sgdat.dat";
  db::NewDataFile fresh;
  fresh.unit_name = "测试";
  fresh.operator_name = "张三";
  fresh.operator_password = "1";
  fresh.older_schema = true;
  std::string error;
  ASSERT_TRUE(db::create_data_file(file, fresh, &error)) << error;
  db::Connection db;
  ASSERT_TRUE(db.open(file, "kqm3857"));
  for (const char* n : {"1000", "1001", "01002", "1003", "-4"})
    ASSERT_TRUE(db.execute("INSERT INTO 收购数据表 (检质证号, 品名) VALUES (?, '玉米')", {n}));
  // 1000 and 1001 are taken, and no ticket has the text "1002", so the count stops there.
  EXPECT_EQ(tickets::store::first_free_ticket_number(db, 1000), 1002) << "01002 is another number";
  EXPECT_EQ(tickets::store::first_free_ticket_number(db, 1002), 1002);
  EXPECT_EQ(tickets::store::first_free_ticket_number(db, 1003), 1004);
  EXPECT_EQ(tickets::store::first_free_ticket_number(db, 5), 5);
  // Counting goes upward from a negative start as well: "-4" is taken, -3 is free.
  EXPECT_EQ(tickets::store::first_free_ticket_number(db, -4), -3);
  // Text order decides: "-4" and "01002" sort below every number that starts with 1.
  EXPECT_EQ(tickets::store::highest_ticket_number(db), "1003");
  ASSERT_TRUE(db.execute("DELETE FROM 收购数据表"));
  // An empty table gives an empty text, not a missing value. propose_older_ticket_number depends
  // on the difference: the empty text leads to proposal 1, a missing value to no proposal.
  EXPECT_EQ(tickets::store::highest_ticket_number(db), "") << "no ticket";
}

}  // namespace
