// The outbound store's statements on a small data file: what each writes and
// binds, what each reads (NULLs as "" or 0), the order of "first", and that a
// failed step or commit leaves the file as it was.
#include <functional>
#include <string>
#include <vector>

#include "outbound/store.h"
#include "outbound/tests/outbound_fixture.h"
#include "platform/db/recordset.h"

namespace {

using outbound_test::Rows;
namespace store = outbound::store;

// Runs each store function against a fixture's SQLite file and checks the effect two ways: through
// the store's own readers and through plain SQL whose rows come back as text. Small builders
// supply the records, and the tests count on ids starting at 1 in tables that begin empty.
// Failures are provoked by refusing any statement that contains a given text, or by a trigger. A
// snapshot of four tables taken before and after then shows whether anything changed. The refusal
// stays in force until the statement hook is cleared, so that must happen before the file is read
// again.
outbound::Customer named(const std::string& name) {
  outbound::Customer c;
  c.name = name;
  return c;
}

// Sets the name alone; the other fields stay empty strings, which is enough for tests that only
// ask whether a write took place.
outbound::TransportUnitEntry unit_named(const std::string& name) {
  outbound::TransportUnitEntry u;
  u.name = name;
  return u;
}

// The entry holds no unit: the owning unit's id goes to insert_vehicle as a separate argument, and
// update_vehicle takes none.
outbound::VehicleEntry plate(const std::string& number) {
  outbound::VehicleEntry v;
  v.plate = number;
  return v;
}

// Adds sample records and a whole-file comparison to the base fixture, whose connection db_ is
// shared by the store calls and the direct SQL of a test.
class OutboundStore : public outbound_test::StoreTest {
 protected:
  // Every row of the four record tables, in key order.
  Rows snapshot() {
    // Ordering by ID makes two snapshots comparable with ==, since equal contents then give equal
    // sequences. Ticket tables are not covered, so a test that writes tickets cannot rely on this.
    Rows all;
    for (const char* table : {"客户", "出库计划", "运输单位", "车辆"}) {
      for (auto& row : rows(std::string("SELECT * FROM ") + table + " ORDER BY ID")) {
        // The table name goes in front so that rows with equal values in different tables stay
        // distinct, and a mismatch shows which table it came from.
        row.insert(row.begin(), table);
        all.push_back(row);
      }
    }
    return all;
  }

  // The values differ from field to field, so a column bound or read in the wrong place shows up
  // as a mismatch.
  static outbound::Customer customer(const std::string& name) {
    // The list is positional and all strings: reordering the struct's fields would still compile
    // but put values in the wrong columns. The comma and single quotes in the address would break
    // a statement that pasted the value into its text instead of binding it.
    return {name, "哈尔滨市道里区, 新阳路 '8' 号", "0451-1", "0451-2", "王五", "经理", "139", "赵六", "会计", "138"};
  }

  // Every call gives the same plan apart from its number, so tests change single fields on the
  // returned copy.
  static outbound::PlanEntry plan(const std::string& number) {
    outbound::PlanEntry p;
    p.plan_number = number;
    p.plan_type = "销售计划";
    p.plan_date = QDate(2024, 3, 5);
    p.contract_number = "HT-1";
    p.shipper = "测试粮库";
    p.consignee = "远禾集团";
    p.ship_from_address = "五常";
    p.ship_to_address = "大连";
    p.variety = "玉米";
    p.quantity = 30000;
    p.price = 1.2345;
    // Half a cent above quantity times price (30000 * 1.2345 = 37035.00). The stored 37035.01
    // therefore shows both that the given amount is used, not recomputed, and that it is rounded
    // to cents.
    p.amount = 37035.005;
    p.quality = "二等";
    // The apostrophe would end a quoted SQL literal early, so this value survives only if it is
    // bound or escaped.
    p.remark = "它's";
    return p;
  }

  // Call it while both tables are still empty, because it asserts the ids handed out. Unit 1 gets
  // vehicles 1 and 3, unit 2 gets vehicle 2; the interleaving lets a wrong filter by unit show. A
  // failed ASSERT here leaves only this helper, not the calling test.
  void seed_units() {
    ASSERT_EQ(store::insert_transport_unit(db_, {"顺达运输", "五常", "李四", "135", ""}), 1);
    ASSERT_EQ(store::insert_transport_unit(db_, {"通达物流", "", "", "", "夜班"}), 2);
    ASSERT_EQ(store::insert_vehicle(db_, 1, {"黑A12345", "半挂", "张师傅", "131"}), 1);
    ASSERT_EQ(store::insert_vehicle(db_, 2, {"黑B00001", "", "孙", ""}), 2);
    ASSERT_EQ(store::insert_vehicle(db_, 1, {"黑A54321", "厢式", "王师傅", "132"}), 3);
  }
};

// ---- 客户 ------------------------------------------------------------------------

TEST_F(OutboundStore, CustomerFieldsGoInAndComeBackWhole) {
  const outbound::Customer first = customer("远禾集团");
  ASSERT_EQ(store::insert_customer(db_, first), 1);
  ASSERT_EQ(store::insert_customer(db_, customer("青禾原")), 2);
  // SELECT * gives the columns in table order, so this also pins that order against the fields of
  // the record.
  EXPECT_EQ(rows("SELECT * FROM 客户 WHERE ID = 1"),
            (Rows{{"1", "远禾集团", "哈尔滨市道里区, 新阳路 '8' 号", "0451-1", "0451-2", "王五", "经理", "139", "赵六",
                   "会计", "138"}}));

  const std::optional<outbound::Customer> read = store::customer_by_id(db_, 1);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->address, first.address);
  EXPECT_EQ(read->phone2, "138");
  EXPECT_EQ(store::customer_address(db_, 1), first.address);
  EXPECT_FALSE(store::customer_by_id(db_, 3)) << "no such customer";
  EXPECT_FALSE(store::customer_address(db_, 3));

  const auto names = store::customer_names(db_);
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), 2u);
  EXPECT_EQ((*names)[1].id, 2);
  EXPECT_EQ((*names)[1].name, "青禾原");
}

TEST_F(OutboundStore, CustomerUpdateAndDeleteTouchOnlyTheirId) {
  ASSERT_TRUE(store::insert_customer(db_, customer("甲")));
  ASSERT_TRUE(store::insert_customer(db_, customer("乙")));
  // Only the name is set. The update writes the whole record rather than merging it, so address
  // and 电话2 of customer 2 become empty while customer 1 keeps its values.
  outbound::Customer changed;
  changed.name = "乙改";
  ASSERT_TRUE(store::update_customer(db_, 2, changed));
  EXPECT_EQ(rows("SELECT ID, 单位名称, 地址, 电话2 FROM 客户 ORDER BY ID"),
            (Rows{{"1", "甲", "哈尔滨市道里区, 新阳路 '8' 号", "138"}, {"2", "乙改", "", ""}}));
  ASSERT_TRUE(store::delete_customer(db_, 1));
  EXPECT_EQ(rows("SELECT ID FROM 客户"), (Rows{{"2"}}));
}

TEST_F(OutboundStore, CustomerWithNullFieldsReadsEmpty) {
  run("INSERT INTO 客户 (单位名称) VALUES ('只有名称')");
  const std::optional<outbound::Customer> c = store::customer_by_id(db_, 1);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "只有名称");
  for (const std::string* field : {&c->address, &c->phone, &c->fax, &c->contact1, &c->position1, &c->phone1,
                                   &c->contact2, &c->position2, &c->phone2}) {
    EXPECT_EQ(*field, "");
  }
  // An existing customer with a NULL address gives an engaged optional holding "", unlike an
  // unknown id, which gives no value at all.
  EXPECT_EQ(store::customer_address(db_, 1), "");
}

// ---- 出库计划 --------------------------------------------------------------------

TEST_F(OutboundStore, PlanSaveWritesItsFourteenColumnsAndCents) {
  ASSERT_EQ(store::insert_plan(db_, plan("JH0001")), 1);
  // The date is kept as text without leading zeros, 2024年3月5日. 完成数量 is the fifteenth column asked
  // for and not one the insert fills: its 0 is the column's default.
  EXPECT_EQ(rows("SELECT 计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品种, 数量, 单价, "
                 "金额, 质量, 备注, 完成数量 FROM 出库计划"),
            (Rows{{"JH0001", "销售计划", "2024年3月5日", "HT-1", "测试粮库", "远禾集团", "五常", "大连", "玉米", "30000",
                   "1.2345", "37035.01", "二等", "它's", "0"}}));

  // The plan save leaves what only the tickets and the freight side write.
  run("UPDATE 出库计划 SET 完成数量 = 500, 运输里程 = 12, 运费公式 = 'x' WHERE ID = 1");
  outbound::PlanEntry changed = plan("JH0007");
  changed.plan_type = "自定类型";
  changed.plan_date = QDate(2023, 12, 28);
  // As a double, 1.005 lies slightly below the half cent, so multiplying by 100 and rounding could
  // give -1.00. The expected -1.01 requires rounding the decimal value, with halves going away
  // from zero.
  changed.amount = -1.005;
  ASSERT_TRUE(store::update_plan(db_, 1, changed));
  EXPECT_EQ(rows("SELECT 计划号, 计划类型, 计划日期, 金额, 完成数量, 运输里程, 运费公式 FROM 出库计划"),
            (Rows{{"JH0007", "自定类型", "2023年12月28日", "-1.01", "500", "12", "x"}}));
}

TEST_F(OutboundStore, PlanReadsByIdAndForTheCache) {
  ASSERT_TRUE(store::insert_plan(db_, plan("JH0001")));
  ASSERT_TRUE(store::insert_plan(db_, plan("JH0002")));
  run("UPDATE 出库计划 SET 完成数量 = 19800, 运输里程 = 120, 运价率 = 0.5, 运费公式 = '[里程]*[运价率]', "
      "合同图片ID = 'P7' WHERE ID = 2");

  // The three readers of a plan are checked against the same row. Plan 2 is used so that a reader
  // ignoring its id would return plan 1, with another number and nothing completed.
  const std::optional<outbound::PlanGridRow> row = store::plan_grid_row(db_, 2);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->plan_number, "JH0002");
  // The amount was rounded when saved, so the half cent of the sample plan is gone for every
  // reader.
  EXPECT_DOUBLE_EQ(row->amount, 37035.01);
  EXPECT_DOUBLE_EQ(row->completed_quantity, 19800);

  const std::optional<outbound::PlanDetail> detail = store::plan_detail(db_, 2);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->plan_date, QDate(2024, 3, 5));
  EXPECT_EQ(detail->remark, "它's");
  EXPECT_DOUBLE_EQ(detail->distance, 120);
  EXPECT_EQ(detail->freight_formula, "[里程]*[运价率]");
  EXPECT_FALSE(store::plan_detail(db_, 3));
  EXPECT_FALSE(store::plan_grid_row(db_, 3));

  const auto records = store::plan_records(db_);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  // Index 1 is plan 2 only because the list comes in ID order.
  const outbound::PlanRecord& p = (*records)[1];
  EXPECT_EQ(p.id, 2);
  EXPECT_EQ(p.plan_number, "JH0002");
  EXPECT_EQ(p.plan_type, "销售计划");
  EXPECT_EQ(p.plan_date, QDate(2024, 3, 5));
  EXPECT_EQ(p.shipper, "测试粮库");
  EXPECT_EQ(p.ship_from_address, "五常");
  EXPECT_EQ(p.consignee, "远禾集团");
  EXPECT_EQ(p.ship_to_address, "大连");
  EXPECT_DOUBLE_EQ(p.distance, 120);
  EXPECT_DOUBLE_EQ(p.freight_rate, 0.5);
  EXPECT_EQ(p.freight_formula, "[里程]*[运价率]");
  EXPECT_EQ(p.contract_number, "HT-1");
  EXPECT_EQ(p.contract_image_id, "P7");
  EXPECT_EQ(p.variety, "玉米");
  EXPECT_EQ(p.quality, "二等");
  EXPECT_DOUBLE_EQ(p.quantity, 30000);
  EXPECT_DOUBLE_EQ(p.price, 1.2345);
  EXPECT_DOUBLE_EQ(p.amount, 37035.01);
}

TEST_F(OutboundStore, PlanWithNullColumnsReadsEmptyAndZero) {
  // Naming one column with an explicit NULL is enough to create the row; columns left out take
  // their defaults, which is NULL except where the table declares one.
  run("INSERT INTO 出库计划 (计划号) VALUES (NULL)");
  const auto records = store::plan_records(db_);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 1u);
  const outbound::PlanRecord& p = records->front();
  EXPECT_EQ(p.id, 1);
  for (const std::string* text : {&p.plan_number, &p.plan_type, &p.shipper, &p.ship_from_address, &p.consignee,
                                  &p.ship_to_address, &p.freight_formula, &p.contract_number, &p.contract_image_id,
                                  &p.variety, &p.quality}) {
    EXPECT_EQ(*text, "");
  }
  for (double number : {p.distance, p.freight_rate, p.quantity, p.price, p.amount}) EXPECT_EQ(number, 0);
  // There is no empty text or zero for a date: a NULL date reads as an invalid QDate, which
  // callers have to test with isValid().
  EXPECT_FALSE(p.plan_date.isValid());

  const std::optional<outbound::PlanGridRow> row = store::plan_grid_row(db_, 1);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->consignee, "");
  EXPECT_EQ(row->completed_quantity, 0) << "the column's default";
  const std::optional<outbound::PlanDetail> detail = store::plan_detail(db_, 1);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->remark, "");
  EXPECT_FALSE(detail->plan_date.isValid());
}

// The number is made from the largest 计划号 compared as text: its last four characters are read as a
// number, one is added, and the result is written with four digits after JH. From JH0010 that
// gives 10 + 1, so JH0011. If those characters are no number, counting starts again at JH0001, and
// 9999 + 1 keeps only its last four digits, 0000.
TEST_F(OutboundStore, NextPlanNumberCountsOnFromTheTextMaximum) {
  EXPECT_EQ(store::next_plan_number(db_), "JH0001") << "empty table";
  struct Case {
    const char* what;
    std::vector<const char*> numbers;
    const char* next;
  };
  const std::vector<Case> cases = {
      {"counting on", {"JH0001"}, "JH0002"},
      {"the largest, whatever the order", {"JH0009", "JH0010", "JH0002"}, "JH0011"},
      // "JH99" is the largest text; its last four characters are no number.
      {"the text maximum, not the numeric one", {"JH0100", "JH99"}, "JH0001"},
      {"without case", {"JH0004", "jh0005"}, "JH0006"},
      {"the wrap", {"JH9998", "JH9999"}, "JH0000"},
      {"a plan without a number beside numbered ones", {"", "JH0003"}, "JH0004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a table holding only its own numbers, since a larger one left from an
    // earlier case would decide the maximum.
    run("DELETE FROM 出库计划");
    for (const char* number : c.numbers) ASSERT_TRUE(store::insert_plan(db_, plan(number)));
    EXPECT_EQ(store::next_plan_number(db_), c.next);
  }
  // A failed query must not look like an empty table: that would hand out JH0001 although plans
  // may exist. Hence no value instead of a number.
  refuse("MAX(计划号)");
  EXPECT_EQ(store::next_plan_number(db_), std::nullopt);
}

// ---- 运输单位 and 车辆 -------------------------------------------------------------

TEST_F(OutboundStore, UnitsAndVehiclesWithTheirUnitName) {
  seed_units();
  const auto units = store::transport_units(db_);
  ASSERT_TRUE(units);
  ASSERT_EQ(units->size(), 2u);
  EXPECT_EQ((*units)[1].id, 2);
  EXPECT_EQ((*units)[1].fields.name, "通达物流");
  EXPECT_EQ((*units)[1].fields.remark, "夜班");

  ASSERT_TRUE(store::update_transport_unit(db_, 2, {"通达物流公司", "大连", "钱", "136", ""}));
  EXPECT_EQ(rows("SELECT * FROM 运输单位 ORDER BY ID"),
            (Rows{{"1", "顺达运输", "五常", "李四", "135", ""}, {"2", "通达物流公司", "大连", "钱", "136", ""}}));

  // The unit's id is stored in 车辆 as a real, though it prints as "1". Finding a unit's vehicles
  // and their unit name still works because SQLite compares 1.0 and 1 by value.
  EXPECT_EQ(rows("SELECT 单位ID, typeof(单位ID) FROM 车辆 ORDER BY ID"),
            (Rows{{"1", "real"}, {"2", "real"}, {"1", "real"}}));
  // Vehicle 2 belongs to the other unit, so the result skips from id 1 to id 3.
  const auto of_first = store::vehicles_of_unit(db_, 1);
  ASSERT_TRUE(of_first);
  ASSERT_EQ(of_first->size(), 2u);
  EXPECT_EQ((*of_first)[0].plate, "黑A12345");
  EXPECT_EQ((*of_first)[1].id, 3);
  EXPECT_EQ((*of_first)[1].transport_unit_name, "顺达运输");
  EXPECT_EQ((*of_first)[1].vehicle_type, "厢式");
  EXPECT_EQ((*of_first)[1].driver, "王师傅");
  EXPECT_EQ((*of_first)[1].driver_phone, "132");

  // An update keeps the vehicle's unit.
  ASSERT_TRUE(store::update_vehicle(db_, 2, {"黑B00002", "平板", "孙", "137"}));
  // The second column is 单位ID, still 2 after the update, while the four entry fields have been
  // replaced.
  EXPECT_EQ(rows("SELECT * FROM 车辆 WHERE ID = 2"), (Rows{{"2", "2", "黑B00002", "平板", "孙", "137"}}));

  // A vehicle whose unit is gone still lists, with no unit name.
  run("DELETE FROM 运输单位 WHERE ID = 2");
  const auto all = store::vehicle_records(db_);
  ASSERT_TRUE(all);
  // An inner join to 运输单位 would drop vehicle 2 here and return two rows.
  ASSERT_EQ(all->size(), 3u);
  EXPECT_EQ((*all)[1].plate, "黑B00002");
  EXPECT_EQ((*all)[1].transport_unit_name, "");

  ASSERT_TRUE(store::delete_vehicle(db_, 1));
  EXPECT_EQ(rows("SELECT ID FROM 车辆 ORDER BY ID"), (Rows{{"2"}, {"3"}}));
}

TEST_F(OutboundStore, VehicleWithNullColumnsReadsEmpty) {
  run("INSERT INTO 车辆 (单位ID) VALUES (NULL)");
  const auto all = store::vehicle_records(db_);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 1u);
  const outbound::VehicleRecord& v = all->front();
  EXPECT_EQ(v.id, 1);
  // With 单位ID NULL no unit can match, so the unit name comes out empty just like the vehicle's own
  // columns.
  for (const std::string* text : {&v.transport_unit_name, &v.plate, &v.vehicle_type, &v.driver, &v.driver_phone}) {
    EXPECT_EQ(*text, "");
  }
}

TEST_F(OutboundStore, DeletingAUnitTakesItsVehiclesOnly) {
  seed_units();
  EXPECT_EQ(store::delete_transport_unit(db_, 1), store::UnitDeletion::kDeleted);
  EXPECT_EQ(rows("SELECT ID FROM 运输单位"), (Rows{{"2"}}));
  // Vehicles 1 and 3 went with unit 1; vehicle 2 keeps its row and its unit.
  EXPECT_EQ(rows("SELECT ID, 单位ID FROM 车辆"), (Rows{{"2", "2"}}));
  // A unit without vehicles goes as well.
  run("DELETE FROM 车辆");
  // Deleting no vehicle rows counts as success, not as a failed vehicle step.
  EXPECT_EQ(store::delete_transport_unit(db_, 2), store::UnitDeletion::kDeleted);
  EXPECT_EQ(rows("SELECT count(*) FROM 运输单位"), (Rows{{"0"}}));
}

TEST_F(OutboundStore, AFailedUnitDeletionNamesItsStepAndKeepsBothTables) {
  struct Case {
    const char* what;
    // Called inside the loop, after the seeding and the first snapshot, so that one fault is
    // active at a time.
    std::function<void()> fault;
    store::UnitDeletion result;
  };
  // The trigger lets the vehicle DELETE start and fail on its first row, which works because unit
  // 1 has vehicles. RAISE(ABORT) undoes that statement only and leaves the transaction open, so
  // the rollback has to come from delete_transport_unit itself.
  const std::vector<Case> cases = {
      {"begin", [this] { refuse("BEGIN"); }, store::UnitDeletion::kBeginFailed},
      {"the unit", [this] { refuse("FROM 运输单位"); }, store::UnitDeletion::kUnitFailed},
      {"the vehicles",
       [this] { raw("CREATE TRIGGER test_refuse BEFORE DELETE ON 车辆 BEGIN SELECT RAISE(ABORT, 'refused'); END"); },
       store::UnitDeletion::kVehiclesFailed},
      {"the commit", [this] { refuse("COMMIT"); }, store::UnitDeletion::kCommitFailed},
  };
  seed_units();
  const Rows before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fault();
    EXPECT_EQ(store::delete_transport_unit(db_, 1), c.result);
    // Must come before the snapshot: a hook refusing "FROM 运输单位" would refuse the snapshot's own
    // SELECT as well.
    db_.set_statement_hook({});
    // IF EXISTS because only the vehicle case creates the trigger. Left in place, it would make
    // the commit case fail at the vehicles instead.
    raw("DROP TRIGGER IF EXISTS test_refuse");
    // An open transaction would swallow later writes into it and make the next case's BEGIN fail.
    EXPECT_FALSE(db_.in_transaction());
    EXPECT_EQ(snapshot(), before);
  }
}

// ---- every write ---------------------------------------------------------------------

// Each write, on a file holding one row of each table; true when it says it
// succeeded.
struct Write {
  const char* what;
  const char* statement;  // a part of its statement's text
  // Inserts return an optional id and the other writes a bool; the wrapper reduces both to one yes
  // or no.
  std::function<bool(db::Connection&)> run;
};

// Updates and deletes aim at id 1, so the caller has to create that row in each table first.
// Within a table the update stands before the delete, because the last loop of the test runs the
// list for real and the update needs its row. Deleting a unit is absent: it reports a step, not a
// bool, and has its own test.
std::vector<Write> every_write() {
  // The lambdas capture this plan by copy, as they outlive the function that builds it.
  outbound::PlanEntry p;
  p.plan_number = "JH0002";
  p.plan_date = QDate(2024, 1, 1);
  return {
      {"insert customer", "INSERT INTO 客户",
       [](db::Connection& db) { return store::insert_customer(db, named("丙")).has_value(); }},
      {"update customer", "UPDATE 客户", [](db::Connection& db) { return store::update_customer(db, 1, named("丙")); }},
      {"delete customer", "FROM 客户", [](db::Connection& db) { return store::delete_customer(db, 1); }},
      {"insert plan", "INSERT INTO 出库计划", [p](db::Connection& db) { return store::insert_plan(db, p).has_value(); }},
      {"update plan", "UPDATE 出库计划", [p](db::Connection& db) { return store::update_plan(db, 1, p); }},
      {"delete plan", "FROM 出库计划", [](db::Connection& db) { return store::delete_plan(db, 1); }},
      {"insert unit", "INSERT INTO 运输单位",
       [](db::Connection& db) { return store::insert_transport_unit(db, unit_named("新")).has_value(); }},
      {"update unit", "UPDATE 运输单位", [](db::Connection& db) { return store::update_transport_unit(db, 1, unit_named("新")); }},
      {"insert vehicle", "INSERT INTO 车辆",
       [](db::Connection& db) { return store::insert_vehicle(db, 1, plate("黑C")).has_value(); }},
      {"update vehicle", "UPDATE 车辆", [](db::Connection& db) { return store::update_vehicle(db, 1, plate("黑C")); }},
      {"delete vehicle", "FROM 车辆", [](db::Connection& db) { return store::delete_vehicle(db, 1); }},
  };
}

TEST_F(OutboundStore, EveryWriteThatFailsOrCannotCommitLeavesTheFile) {
  ASSERT_TRUE(store::insert_customer(db_, customer("甲")));
  ASSERT_TRUE(store::insert_plan(db_, plan("JH0001")));
  ASSERT_TRUE(store::insert_transport_unit(db_, unit_named("顺达")));
  ASSERT_TRUE(store::insert_vehicle(db_, 1, plate("黑A")));
  const Rows before = snapshot();
  for (const Write& w : every_write()) {
    // Two faults for each write. Refusing the statement stops the change itself; refusing COMMIT
    // lets the change happen first, so only a rollback can restore the file.
    for (const std::string& fault : {std::string(w.statement), std::string("COMMIT")}) {
      SCOPED_TRACE(std::string(w.what) + ", refusing " + fault);
      refuse(fault);
      EXPECT_FALSE(w.run(db_));
      // Several refused texts, such as "FROM 客户", also occur in the snapshot's SELECTs, so the
      // hook has to go before the comparison.
      db_.set_statement_hook({});
      EXPECT_FALSE(db_.in_transaction());
      EXPECT_EQ(snapshot(), before);
    }
  }
  // And each does its work when nothing refuses (a new key each insert).
  for (const Write& w : every_write()) EXPECT_TRUE(w.run(db_)) << w.what;
}

TEST_F(OutboundStore, FailedReadsAreNoResults) {
  // The text matches every query, so each reader meets a failure. For the list readers, "no value"
  // must stay distinct from an empty list, otherwise a caller would take a failed read for a table
  // without rows.
  refuse("SELECT");
  EXPECT_FALSE(store::customer_names(db_));
  EXPECT_FALSE(store::customer_by_id(db_, 1));
  EXPECT_FALSE(store::customer_address(db_, 1));
  EXPECT_FALSE(store::plan_grid_rows(db_));
  EXPECT_FALSE(store::plan_grid_row(db_, 1));
  EXPECT_FALSE(store::plan_detail(db_, 1));
  EXPECT_FALSE(store::largest_plan_number(db_));
  EXPECT_FALSE(store::plan_records(db_));
  EXPECT_FALSE(store::transport_units(db_));
  EXPECT_FALSE(store::vehicles_of_unit(db_, 1));
  EXPECT_FALSE(store::vehicle_records(db_));
  db_.set_statement_hook({});
  // An empty table is a result.
  EXPECT_EQ(store::plan_records(db_)->size(), 0u);
}

// ---- the order of "first" ----------------------------------------------------------

// SQLite hands out the rows of a query without ORDER BY in reverse under this
// pragma: what depends on the order of such a query shows here.
TEST_F(OutboundStore, ListsComeInIdOrderWhateverTheScanOrder) {
  ASSERT_TRUE(store::insert_customer(db_, customer("甲")));
  ASSERT_TRUE(store::insert_customer(db_, customer("乙")));
  ASSERT_TRUE(store::insert_plan(db_, plan("JH0001")));
  // Both plans carry the same number on purpose: sorting by 计划号 could not settle their order, only
  // the ID can.
  ASSERT_TRUE(store::insert_plan(db_, plan("JH0001")));
  seed_units();
  // Set after the seeding and in force for the rest of this connection, so the reads below all run
  // under it.
  run("PRAGMA reverse_unordered_selects = ON");
  // The pragma works: a query without ORDER BY comes reversed.
  ASSERT_EQ(rows("SELECT ID FROM 客户"), (Rows{{"2"}, {"1"}}));

  // The ids of a list read, in the order it gives them.
  const auto ids = [](const auto& list) {
    std::vector<long long> out;
    // A failed read yields an empty vector, which matches none of the expected lists and so fails
    // the comparison instead of dereferencing nothing.
    if (list) {
      for (const auto& record : *list) out.push_back(record.id);
    }
    return out;
  };
  EXPECT_EQ(ids(store::customer_names(db_)), (std::vector<long long>{1, 2})) << "customers";
  EXPECT_EQ(ids(store::plan_grid_rows(db_)), (std::vector<long long>{1, 2})) << "plan grid";
  EXPECT_EQ(ids(store::plan_records(db_)), (std::vector<long long>{1, 2})) << "plan cache";
  EXPECT_EQ(ids(store::transport_units(db_)), (std::vector<long long>{1, 2})) << "units";
  EXPECT_EQ(ids(store::vehicles_of_unit(db_, 1)), (std::vector<long long>{1, 3})) << "a unit's vehicles";
  EXPECT_EQ(ids(store::vehicle_records(db_)), (std::vector<long long>{1, 2, 3})) << "vehicle cache";
}

// ---- 检斤出库单 and 已改出库单 -------------------------------------------------------

TEST_F(OutboundStore, TicketRowsReadNullsAsEmptyAndCopyIntoTheirHistory) {
  // Only six columns are given; the rest of the ticket checks what ticket_of makes of columns left
  // out. Month, day and hour are written without leading zeros, so the time check covers that form
  // too.
  run("INSERT INTO 检斤出库单 (单号, 车号, 日期, 皮重, 检斤状态, 手工标志) "
      "VALUES ('CK00001', '黑A12345', #2024-3-5 8:07:09#, 15000, 1, TRUE)");
  {
    // The inner block ends this recordset before the history row is written below.
    db::Recordset row(db_, "SELECT * FROM 检斤出库单 WHERE 单号 = ? ORDER BY id", {"CK00001"});
    ASSERT_FALSE(row.eof());
    const outbound::OutboundTicket t = store::ticket_of(row);
    EXPECT_EQ(t.id, 1);
    EXPECT_EQ(t.ticket_number, "CK00001");
    EXPECT_EQ(t.plate, "黑A12345");
    EXPECT_EQ(t.time, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)));
    EXPECT_EQ(t.tare, 15000);
    EXPECT_EQ(t.state, outbound::kTareWeighed);
    EXPECT_TRUE(t.manual);
    EXPECT_FALSE(t.modified);
    EXPECT_EQ(t.plan_number, "");
    // Freight is a text field, so it reads as "" when nothing is stored, while distance and
    // freight rate are numbers and read as 0.
    EXPECT_EQ(t.freight, "");
    EXPECT_EQ(t.remark, "");
    for (double number : {t.gross, t.net, t.price, t.amount, t.distance, t.freight_rate}) EXPECT_EQ(number, 0);
  }

  // The copy of the earlier state names its columns in the order given.
  std::string columns;
  // Joins the names as "a, b, c": the separator is left out only while the string is still empty.
  for (const char* c : store::kModifiedTicketCopyColumns) columns += std::string(columns.empty() ? "" : ", ") + c;
  // The same column string serves the INSERT and the SELECT, so each value lands in the column of
  // its own name even if the two tables order their columns differently. 修改时间 is not part of the
  // list; it comes last on both sides, filled by the literal.
  run("INSERT INTO 已改出库单 (" + columns + ", 修改时间) SELECT " + columns +
      ", #2024-3-6 9:00:00# FROM 检斤出库单 WHERE 单号 = 'CK00001'");
  db::Recordset row(db_, "SELECT * FROM 已改出库单 ORDER BY ID");
  ASSERT_FALSE(row.eof());
  // The copied ticket comes back nested as before, while the time of the change stays beside it in
  // modified_at.
  const outbound::ModifiedTicket m = store::modified_ticket_of(row);
  EXPECT_EQ(m.id, 1);
  EXPECT_EQ(m.before.ticket_number, "CK00001");
  EXPECT_EQ(m.before.plate, "黑A12345");
  EXPECT_EQ(m.before.tare, 15000);
  EXPECT_EQ(m.before.state, outbound::kTareWeighed);
  EXPECT_TRUE(m.before.manual);
  EXPECT_EQ(m.modified_at, QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
}

}  // namespace
