// The plan and vehicle caches: exact lookups through their index, contains
// searches in cache order, and reloads that keep the old list on failure.
#include <string>
#include <vector>

#include "outbound/caches.h"
#include "outbound/store.h"
#include "outbound/tests/outbound_fixture.h"

namespace {

// Builds records that carry just an id and one key text, hands them to a cache with replace, and
// recognises what comes back by its id, since several records share a text or differ in case
// alone. The cache tests before the fixture class work on lists made in memory. The reload test
// instead writes rows through the store functions, loads both caches over the connection, and then
// refuses reads to see what a failed reload leaves behind.
outbound::PlanRecord plan(long long id, const std::string& number) {
  outbound::PlanRecord p;
  p.id = id;
  p.plan_number = number;
  return p;
}

outbound::VehicleRecord vehicle(long long id, const std::string& plate) {
  outbound::VehicleRecord v;
  v.id = id;
  v.plate = plate;
  return v;
}

// Reduces a search result to its ids in the order returned, so one comparison checks both
// membership and order. The callers pass the result straight in, so the pointers are read before
// another replace.
template <class Record>
std::vector<long long> ids(const std::vector<const Record*>& records) {
  std::vector<long long> out;
  for (const Record* r : records) out.push_back(r->id);
  return out;
}

TEST(PlanCache, ExactLookupTakesTheFirstAndKeepsCase) {
  outbound::PlanCache cache;
  EXPECT_EQ(cache.find("JH0001"), nullptr) << "empty";
  // Number 4 is stored in lower case alone, so JH0003 must miss while jh0003 finds it.
  cache.replace({plan(1, "JH0001"), plan(2, "JH0002"), plan(3, "JH0001"), plan(4, "jh0003")});
  ASSERT_NE(cache.find("JH0001"), nullptr);
  EXPECT_EQ(cache.find("JH0001")->id, 1) << "the first of two equal numbers";
  EXPECT_EQ(cache.find("JH0002")->id, 2);
  EXPECT_EQ(cache.find("jh0001"), nullptr) << "case counts";
  EXPECT_EQ(cache.find("JH0003"), nullptr);
  EXPECT_EQ(cache.find("jh0003")->id, 4);
  EXPECT_EQ(cache.find("JH000"), nullptr) << "no prefix match";
  EXPECT_EQ(cache.find(""), nullptr);

  // A new list replaces the index too.
  cache.replace({plan(9, "JH0002")});
  // JH0001 was in the old list only; an index entry left over from it would show up here as a hit.
  EXPECT_EQ(cache.find("JH0001"), nullptr);
  EXPECT_EQ(cache.find("JH0002")->id, 9);
}

TEST(PlanCache, ContainsSearchInCacheOrder) {
  outbound::PlanCache cache;
  // The ids are not ascending, so a result sorted by id would fail: "12" occurs in 5, 2 and 1, in
  // that order.
  cache.replace({plan(5, "JH0012"), plan(2, "JH0120"), plan(7, "JH0003"), plan(1, "jh0012")});
  EXPECT_EQ(ids(cache.containing("12")), (std::vector<long long>{5, 2, 1}));
  EXPECT_EQ(ids(cache.containing("JH001")), (std::vector<long long>{5}));
  EXPECT_EQ(ids(cache.containing("")), (std::vector<long long>{5, 2, 7, 1})) << "empty text matches all";
  EXPECT_EQ(ids(cache.containing("XX")), (std::vector<long long>{}));
}

TEST(VehicleCache, ByPlateBytesChineseIncluded) {
  outbound::VehicleCache cache;
  cache.replace({vehicle(1, "黑A12345"), vehicle(2, "黑B12345"), vehicle(3, "黑A12345"), vehicle(4, "吉A00001")});
  EXPECT_EQ(cache.find("黑A12345")->id, 1);
  EXPECT_EQ(cache.find("黑a12345"), nullptr);
  EXPECT_EQ(ids(cache.containing("黑")), (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(ids(cache.containing("A")), (std::vector<long long>{1, 3, 4}));
  EXPECT_EQ(ids(cache.containing("12345")), (std::vector<long long>{1, 2, 3}));
}

class CacheReload : public outbound_test::StoreTest {};

TEST_F(CacheReload, LoadsFromTheFileAndKeepsTheOldListOnFailure) {
  outbound::PlanEntry p;
  p.plan_number = "JH0001";
  p.plan_date = QDate(2024, 3, 5);
  ASSERT_TRUE(outbound::store::insert_plan(db_, p));
  outbound::TransportUnitEntry unit;
  unit.name = "顺达运输";
  ASSERT_TRUE(outbound::store::insert_transport_unit(db_, unit));
  outbound::VehicleEntry truck;
  truck.plate = "黑A12345";
  // The 1 is the ID of the unit inserted just before, the table's first row; the unit name
  // expected in the vehicle cache is found through it.
  ASSERT_TRUE(outbound::store::insert_vehicle(db_, 1, truck));

  outbound::PlanCache plans;
  outbound::VehicleCache vehicles;
  ASSERT_TRUE(outbound::reload(plans, db_));
  ASSERT_TRUE(outbound::reload(vehicles, db_));
  ASSERT_NE(plans.find("JH0001"), nullptr);
  EXPECT_EQ(plans.find("JH0001")->plan_date, QDate(2024, 3, 5));
  ASSERT_NE(vehicles.find("黑A12345"), nullptr);
  EXPECT_EQ(vehicles.find("黑A12345")->transport_unit_name, "顺达运输");

  // The second plan is in the data file before reads are refused, so a size of 1 afterwards means
  // the cache still holds the list from the earlier reload.
  p.plan_number = "JH0002";
  ASSERT_TRUE(outbound::store::insert_plan(db_, p));
  refuse("SELECT");
  EXPECT_FALSE(outbound::reload(plans, db_));
  EXPECT_FALSE(outbound::reload(vehicles, db_));
  EXPECT_EQ(plans.size(), 1u);
  EXPECT_NE(plans.find("JH0001"), nullptr) << "the old list and its index stay";
  EXPECT_EQ(vehicles.size(), 1u);
  EXPECT_NE(vehicles.find("黑A12345"), nullptr);

  // Clearing the hook lets reads through again, and the next reload picks up the waiting plan.
  db_.set_statement_hook({});
  ASSERT_TRUE(outbound::reload(plans, db_));
  EXPECT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans.find("JH0002")->id, 2);
}

}  // namespace
