/*
 * Reads and writes the outbound tables: customers, plans, transport units, vehicles and tickets.
 * Reads go through small templates that run a query and hand its rows to a reader function, and
 * simple writes run as one statement in a transaction of their own. Ticket writes are larger: the
 * ticket, its history copy and the plan's completed quantity change in one transaction, so they
 * take effect together or not at all. Inside such a transaction a local variable names the step in
 * progress, and it becomes the result when the body gives up. Parameter lists are positional and
 * must follow the order of the "?" in their statements.
 */
#include "outbound/store.h"

#include <functional>

#include "outbound/plan_rules.h"
#include "outbound/ticket_rules.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/transaction.h"
#include "platform/text/text.h"

namespace outbound::store {

namespace {

// Every row of a query through `read`; nullopt when the query fails.
template <class Record>
std::optional<std::vector<Record>> all_rows(db::Connection& db, std::string_view sql, const db::Params& params,
                                            Record (*read)(const db::Recordset&)) {
  db::Recordset rows(db, sql, params);
  // A failed query and an empty table stay apart: the first gives nullopt, the second an empty
  // vector.
  if (!rows.ok()) return std::nullopt;
  std::vector<Record> records;
  records.reserve(static_cast<std::size_t>(rows.row_count()));
  for (; !rows.eof(); rows.next()) records.push_back(read(rows));
  return records;
}

// The first row of a query through `read`; nullopt when the query fails or
// gives no row.
template <class Record>
std::optional<Record> first_row(db::Connection& db, std::string_view sql, const db::Params& params,
                                Record (*read)(const db::Recordset&)) {
  db::Recordset row(db, sql, params);
  // Callers can't tell a failed query from a missing row here. Where that difference matters,
  // read_ticket is used instead, which reports the two separately.
  if (!row.ok() || row.eof()) return std::nullopt;
  return read(row);
}

// Folds every outcome other than a commit into false, for callers that need only yes or no. The
// saves that report which step failed call run_in_transaction themselves.
bool committed(db::Connection& db, const std::function<bool()>& body) {
  return db::run_in_transaction(db, body) == db::TransactionResult::Committed;
}

// One statement as its own transaction.
bool execute_alone(db::Connection& db, std::string_view sql, const db::Params& params) {
  return committed(db, [&] { return db.execute(sql, params); });
}

// One insert as its own transaction; the new row's key.
std::optional<long long> insert_alone(db::Connection& db, std::string_view sql, const db::Params& params) {
  long long id = 0;
  const bool ok = committed(db, [&] {
    if (!db.execute(sql, params)) return false;
    // The key is read inside the transaction, straight after the insert on the same connection,
    // before another insert could replace it. It reaches the caller only once the commit has
    // succeeded.
    id = db.last_insert_id();
    return true;
  });
  if (!ok) return std::nullopt;
  return id;
}

QDate date_of(const db::Recordset& row, std::string_view column) { return row.field(column).as_datetime().date(); }

// ---- 客户 ----

CustomerName read_customer_name(const db::Recordset& row) { return {row.integer("ID"), row.text("单位名称")}; }

Customer read_customer(const db::Recordset& row) {
  Customer c;
  c.name = row.text("单位名称");
  c.address = row.text("地址");
  c.phone = row.text("电话");
  c.fax = row.text("传真");
  c.contact1 = row.text("联系人1");
  c.position1 = row.text("职务1");
  c.phone1 = row.text("电话1");
  c.contact2 = row.text("联系人2");
  c.position2 = row.text("职务2");
  c.phone2 = row.text("电话2");
  return c;
}

std::string read_address(const db::Recordset& row) { return row.text("地址"); }

// The order is that of the column list in insert_customer and of the SET list in update_customer.
// A new field has to go into the same place in all three, or values land in the wrong columns.
db::Params customer_params(const Customer& c) {
  return {c.name, c.address, c.phone, c.fax, c.contact1, c.position1, c.phone1, c.contact2, c.position2, c.phone2};
}

// ---- 出库计划 ----

constexpr const char* kPlanGridColumns = "ID, 计划号, 计划类型, 合同号, 品种, 数量, 单价, 金额, 收货单位, 完成数量";

// Reads by name, so the order of kPlanGridColumns is free, but a name read here has to be in that
// list. The grid load and the reload of a single row share both.
PlanGridRow read_plan_grid_row(const db::Recordset& row) {
  PlanGridRow p;
  p.id = row.integer("ID");
  p.plan_number = row.text("计划号");
  p.plan_type = row.text("计划类型");
  p.contract_number = row.text("合同号");
  p.variety = row.text("品种");
  p.quantity = row.number("数量");
  p.price = row.number("单价");
  p.amount = row.number("金额");
  p.consignee = row.text("收货单位");
  p.completed_quantity = row.number("完成数量");
  return p;
}

PlanDetail read_plan_detail(const db::Recordset& row) {
  PlanDetail p;
  p.plan_number = row.text("计划号");
  p.plan_type = row.text("计划类型");
  p.plan_date = date_of(row, "计划日期");
  p.contract_number = row.text("合同号");
  p.shipper = row.text("发货单位");
  p.consignee = row.text("收货单位");
  p.ship_from_address = row.text("发货地址");
  p.ship_to_address = row.text("收货地址");
  p.distance = row.number("运输里程");
  p.freight_rate = row.number("运价率");
  p.freight_formula = row.text("运费公式");
  p.variety = row.text("品种");
  p.quantity = row.number("数量");
  p.price = row.number("单价");
  p.amount = row.number("金额");
  p.quality = row.text("质量");
  p.remark = row.text("备注");
  return p;
}

// The plan cache's columns, read by position (the cache is loaded whole when
// a weighing window opens, and a read by name looks each column up).
constexpr const char* kPlanRecordQuery =
    "SELECT ID, 计划号, 计划类型, 计划日期, 发货单位, 发货地址, 收货单位, 收货地址, 运输里程, 运价率, 运费公式, 合同号, "
    "合同图片ID, 品种, 质量, 数量, 单价, 金额 FROM 出库计划 ORDER BY ID";

// Positions count from 1 and follow the select list of kPlanRecordQuery: 4 is 计划日期, 13 is 合同图片ID.
// A column added in the middle of the query shifts the numbers after it, so both have to change
// together.
PlanRecord read_plan_record(const db::Recordset& row) {
  PlanRecord p;
  p.id = row.field(1).as_integer();
  p.plan_number = row.field(2).as_text();
  p.plan_type = row.field(3).as_text();
  p.plan_date = row.field(4).as_datetime().date();
  p.shipper = row.field(5).as_text();
  p.ship_from_address = row.field(6).as_text();
  p.consignee = row.field(7).as_text();
  p.ship_to_address = row.field(8).as_text();
  p.distance = row.field(9).as_number();
  p.freight_rate = row.field(10).as_number();
  p.freight_formula = row.field(11).as_text();
  p.contract_number = row.field(12).as_text();
  p.contract_image_id = row.field(13).as_text();
  p.variety = row.field(14).as_text();
  p.quality = row.field(15).as_text();
  p.quantity = row.field(16).as_number();
  p.price = row.field(17).as_number();
  p.amount = row.field(18).as_number();
  return p;
}

// Reads by position because MAX(...) has no column name of its own in the query. It serves the
// plan numbers and the ticket numbers alike.
std::string read_largest(const db::Recordset& row) { return row.field(1).as_text(); }

// Fourteen values in the order shared by insert_plan and update_plan. The amount is rounded here,
// so both ways of saving store whole cents: 0.125 goes in as 0.13.
db::Params plan_params(const PlanEntry& p) {
  return {p.plan_number, p.plan_type,   p.plan_date, p.contract_number, p.shipper,
          p.consignee,   p.ship_from_address, p.ship_to_address, p.variety, p.quantity,
          p.price,       stored_amount(p.amount), p.quality, p.remark};
}

// ---- 运输单位 and 车辆 ----

TransportUnit read_unit(const db::Recordset& row) {
  TransportUnit u;
  u.id = row.integer("ID");
  u.fields.name = row.text("名称");
  u.fields.address = row.text("地址");
  u.fields.contact = row.text("联系人");
  u.fields.phone = row.text("电话");
  u.fields.remark = row.text("备注");
  return u;
}

db::Params unit_params(const TransportUnitEntry& u) { return {u.name, u.address, u.contact, u.phone, u.remark}; }

// The vehicle query: each vehicle with its unit's name, under the names the
// grid and the cache read.
constexpr const char* kVehicleQuery =
    "SELECT 车辆.ID AS ID, 车辆.车号 AS 车号, 车辆.车型 AS 车型, 运输单位.名称 AS 所属单位, "
    "车辆.司机 AS 司机姓名, 车辆.电话 AS 司机电话 FROM 车辆 LEFT JOIN 运输单位 ON 车辆.单位ID = 运输单位.ID";

// By position, in the query's column order (the cache is loaded whole).
VehicleRecord read_vehicle(const db::Recordset& row) {
  // The LEFT JOIN keeps a vehicle whose unit row is missing; its unit name is then NULL and reads
  // as "". The positions follow kVehicleQuery, where the plate comes before the unit's name,
  // unlike the field order of the record.
  VehicleRecord v;
  v.id = row.field(1).as_integer();
  v.plate = row.field(2).as_text();
  v.vehicle_type = row.field(3).as_text();
  v.transport_unit_name = row.field(4).as_text();
  v.driver = row.field(5).as_text();
  v.driver_phone = row.field(6).as_text();
  return v;
}

// The unit's key is not among these values: insert_vehicle puts it in front, and update_vehicle
// leaves it out, so an edit never moves a vehicle to another unit.
db::Params vehicle_params(const VehicleEntry& v) { return {v.plate, v.vehicle_type, v.driver, v.phone}; }

}  // namespace

// ---- 客户 ------------------------------------------------------------------------

std::optional<std::vector<CustomerName>> customer_names(db::Connection& db) {
  return all_rows(db, "SELECT ID, 单位名称 FROM 客户 ORDER BY ID", {}, read_customer_name);
}

std::optional<Customer> customer_by_id(db::Connection& db, long long id) {
  return first_row(db,
                   "SELECT 单位名称, 地址, 电话, 传真, 联系人1, 职务1, 电话1, 联系人2, 职务2, 电话2 FROM 客户 "
                   "WHERE ID = ? ORDER BY ID",
                   {id}, read_customer);
}

std::optional<std::string> customer_address(db::Connection& db, long long id) {
  return first_row(db, "SELECT 地址 FROM 客户 WHERE ID = ? ORDER BY ID", {id}, read_address);
}

std::optional<long long> insert_customer(db::Connection& db, const Customer& customer) {
  return insert_alone(db,
                      "INSERT INTO 客户 (单位名称, 地址, 电话, 传真, 联系人1, 职务1, 电话1, 联系人2, 职务2, 电话2) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      customer_params(customer));
}

bool update_customer(db::Connection& db, long long id, const Customer& customer) {
  db::Params params = customer_params(customer);
  // The key goes last because the "?" of the WHERE clause follows those of the SET list. The other
  // updates that reuse an insert's parameters do the same.
  params.emplace_back(id);
  return execute_alone(db,
                       "UPDATE 客户 SET 单位名称 = ?, 地址 = ?, 电话 = ?, 传真 = ?, 联系人1 = ?, 职务1 = ?, 电话1 = ?, "
                       "联系人2 = ?, 职务2 = ?, 电话2 = ? WHERE ID = ?",
                       params);
}

bool delete_customer(db::Connection& db, long long id) {
  return execute_alone(db, "DELETE * FROM 客户 WHERE ID = ?", {id});
}

// ---- 出库计划 --------------------------------------------------------------------

std::optional<std::vector<PlanGridRow>> plan_grid_rows(db::Connection& db) {
  return all_rows(db, std::string("SELECT ") + kPlanGridColumns + " FROM 出库计划 ORDER BY ID", {},
                  read_plan_grid_row);
}

std::optional<PlanGridRow> plan_grid_row(db::Connection& db, long long id) {
  // Same columns and reader as plan_grid_rows, so a single refreshed row has the same content as
  // one from a full load.
  return first_row(db, std::string("SELECT ") + kPlanGridColumns + " FROM 出库计划 WHERE ID = ? ORDER BY ID", {id},
                   read_plan_grid_row);
}

std::optional<PlanDetail> plan_detail(db::Connection& db, long long id) {
  return first_row(db,
                   "SELECT 计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 运输里程, 运价率, "
                   "运费公式, 品种, 数量, 单价, 金额, 质量, 备注 FROM 出库计划 WHERE ID = ? ORDER BY ID",
                   {id}, read_plan_detail);
}

std::optional<std::string> largest_plan_number(db::Connection& db) {
  // An aggregate without GROUP BY gives one row even on an empty table, with NULL in it. So ""
  // means there are no plans yet, and nullopt means the query failed.
  return first_row(db, "SELECT MAX(计划号) FROM 出库计划", {}, read_largest);
}

std::optional<std::string> next_plan_number(db::Connection& db) {
  const std::optional<std::string> largest = largest_plan_number(db);
  // A failed query must not pass for an empty table, or numbering would start again at JH0001.
  // With JH0041 as the largest the result is JH0042. The number is only computed here; it is
  // stored when insert_plan writes the row.
  if (!largest) return std::nullopt;
  return plan_number_after(*largest);
}

std::optional<long long> insert_plan(db::Connection& db, const PlanEntry& plan) {
  return insert_alone(db,
                      "INSERT INTO 出库计划 (计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, "
                      "品种, 数量, 单价, 金额, 质量, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      plan_params(plan));
}

bool update_plan(db::Connection& db, long long id, const PlanEntry& plan) {
  db::Params params = plan_params(plan);
  params.emplace_back(id);
  return execute_alone(db,
                       "UPDATE 出库计划 SET 计划号 = ?, 计划类型 = ?, 计划日期 = ?, 合同号 = ?, 发货单位 = ?, "
                       "收货单位 = ?, 发货地址 = ?, 收货地址 = ?, 品种 = ?, 数量 = ?, 单价 = ?, 金额 = ?, 质量 = ?, "
                       "备注 = ? WHERE ID = ?",
                       params);
}

bool delete_plan(db::Connection& db, long long id) {
  return execute_alone(db, "DELETE * FROM 出库计划 WHERE ID = ?", {id});
}

std::optional<std::vector<PlanRecord>> plan_records(db::Connection& db) {
  return all_rows(db, kPlanRecordQuery, {}, read_plan_record);
}

// ---- 运输单位 ----------------------------------------------------------------------

std::optional<std::vector<TransportUnit>> transport_units(db::Connection& db) {
  return all_rows(db, "SELECT ID, 名称, 地址, 联系人, 电话, 备注 FROM 运输单位 ORDER BY ID", {}, read_unit);
}

std::optional<long long> insert_transport_unit(db::Connection& db, const TransportUnitEntry& unit) {
  return insert_alone(db, "INSERT INTO 运输单位 (名称, 地址, 联系人, 电话, 备注) VALUES (?, ?, ?, ?, ?)",
                      unit_params(unit));
}

bool update_transport_unit(db::Connection& db, long long id, const TransportUnitEntry& unit) {
  db::Params params = unit_params(unit);
  params.emplace_back(id);
  return execute_alone(db, "UPDATE 运输单位 SET 名称 = ?, 地址 = ?, 联系人 = ?, 电话 = ?, 备注 = ? WHERE ID = ?",
                       params);
}

UnitDeletion delete_transport_unit(db::Connection& db, long long id) {
  // Holds the step to report when the body returns false. Both deletes set it before they give up,
  // so a failure of the unit and one of its vehicles reach the caller as different values.
  UnitDeletion failed = UnitDeletion::kCommitFailed;
  const db::TransactionResult result = db::run_in_transaction(db, [&] {
    if (!db.execute("DELETE * FROM 运输单位 WHERE ID = ?", {id})) {
      failed = UnitDeletion::kUnitFailed;
      return false;
    }
    // The vehicles go in the same transaction as their unit. If this delete fails, the unit's
    // delete is not committed either, and no vehicles are left pointing at a unit that is gone.
    if (!db.execute("DELETE * FROM 车辆 WHERE 单位ID = ?", {id})) {
      failed = UnitDeletion::kVehiclesFailed;
      return false;
    }
    return true;
  });
  return db::outcome_of(result, UnitDeletion::kDeleted, UnitDeletion::kBeginFailed, failed, UnitDeletion::kCommitFailed);
}

// ---- 车辆 ------------------------------------------------------------------------

std::optional<std::vector<VehicleRecord>> vehicles_of_unit(db::Connection& db, long long unit_id) {
  // kVehicleQuery ends after its join, so each caller adds its own WHERE and ORDER BY. The columns
  // are qualified with their table because both joined tables have an ID and a 电话.
  return all_rows(db, std::string(kVehicleQuery) + " WHERE 车辆.单位ID = ? ORDER BY 车辆.ID", {unit_id},
                  read_vehicle);
}

std::optional<std::vector<VehicleRecord>> vehicle_records(db::Connection& db) {
  return all_rows(db, std::string(kVehicleQuery) + " ORDER BY 车辆.ID", {}, read_vehicle);
}

std::optional<long long> insert_vehicle(db::Connection& db, long long unit_id, const VehicleEntry& vehicle) {
  db::Params params{unit_id};
  // The unit's key is already in the list, matching 单位ID as the first column of the insert. The
  // values are moved out of a temporary list that lives until the loop ends.
  for (db::Param& p : vehicle_params(vehicle)) params.push_back(std::move(p));
  return insert_alone(db, "INSERT INTO 车辆 (单位ID, 车号, 车型, 司机, 电话) VALUES (?, ?, ?, ?, ?)", params);
}

bool update_vehicle(db::Connection& db, long long id, const VehicleEntry& vehicle) {
  db::Params params = vehicle_params(vehicle);
  params.emplace_back(id);
  return execute_alone(db, "UPDATE 车辆 SET 车号 = ?, 车型 = ?, 司机 = ?, 电话 = ? WHERE ID = ?", params);
}

bool delete_vehicle(db::Connection& db, long long id) {
  return execute_alone(db, "DELETE * FROM 车辆 WHERE ID = ?", {id});
}

// ---- 检斤出库单 and 已改出库单 -------------------------------------------------------

const char* const kModifiedTicketCopyColumns[27] = {
    "单号",     "计划号",   "合同号",   "发货单位", "发货地址", "收货单位", "收货地址", "品名",     "日期",
    "毛重",     "皮重",     "净重",     "单价",     "金额",     "出货仓位", "承运单位", "司机姓名", "联系电话",
    "车号",     "车型",     "里程",     "运价率",   "运费",     "备注",     "检斤状态", "手工标志", "修改标志"};

namespace {

// The ticket columns, by name; a query on either table has them.
void read_ticket_columns(const db::Recordset& row, OutboundTicket& t) {
  // Reads by name, so one function serves the ticket table and the history table although their
  // column orders may differ. The key is left to the callers: it is "id" in one table and "ID" in
  // the other, and in the history it identifies the history row, not the ticket.
  t.ticket_number = row.text("单号");
  t.plan_number = row.text("计划号");
  t.contract_number = row.text("合同号");
  t.shipper = row.text("发货单位");
  t.consignee = row.text("收货单位");
  t.ship_from_address = row.text("发货地址");
  t.ship_to_address = row.text("收货地址");
  t.variety = row.text("品名");
  t.time = row.field("日期").as_datetime();
  t.tare = row.number("皮重");
  t.gross = row.number("毛重");
  t.net = row.number("净重");
  t.price = row.number("单价");
  t.amount = row.number("金额");
  t.storage_place = row.text("出货仓位");
  t.carrier = row.text("承运单位");
  t.driver = row.text("司机姓名");
  t.driver_phone = row.text("联系电话");
  t.plate = row.text("车号");
  t.vehicle_type = row.text("车型");
  t.distance = row.number("里程");
  t.freight_rate = row.number("运价率");
  t.freight = row.text("运费");
  t.remark = row.text("备注");
  t.state = static_cast<int>(row.integer("检斤状态"));
  t.manual = row.boolean("手工标志");
  t.modified = row.boolean("修改标志");
}

}  // namespace

OutboundTicket ticket_of(const db::Recordset& row) {
  OutboundTicket t;
  t.id = row.integer("id");
  read_ticket_columns(row, t);
  return t;
}

ModifiedTicket modified_ticket_of(const db::Recordset& row) {
  ModifiedTicket m;
  // This is the key of the history row. The id inside `before` keeps its default of 0, so it can't
  // be used to find the ticket again; the ticket number can.
  m.id = row.integer("ID");
  read_ticket_columns(row, m.before);
  m.modified_at = row.field("修改时间").as_datetime();
  return m;
}

namespace {

TicketRead read_ticket(db::Connection& db, std::string_view sql, const db::Params& params) {
  db::Recordset row(db, sql, params);
  TicketRead read;
  // Three outcomes: ok false when the query failed, ok true without a ticket when nothing matched,
  // and ok true with the first matching ticket.
  read.ok = row.ok();
  if (read.ok && !row.eof()) read.ticket = ticket_of(row);
  return read;
}

// A number box's text as a statement takes it; nullopt fails the statement.
std::optional<db::Param> number_param(const std::string& box) {
  // Text that is no number gives nullopt instead of 0, so a caller stops rather than store a
  // weight or price nobody entered.
  const std::optional<double> value = text::parse_number(box);
  if (!value) return std::nullopt;
  return db::Param(*value);
}

// A net box's text as the ticket stores it: whole kilograms, the fraction
// cut off. The plan's 完成数量 moves by this same value, so it stays the sum
// of what its complete tickets hold.
std::optional<long long> stored_net(const std::string& box) {
  const std::optional<double> value = text::parse_number(box);
  if (!value) return std::nullopt;
  // For example, a box with "1234.7" is stored as 1234, and the plan also moves by 1234.
  return whole_kilograms(*value);
}

std::optional<db::Param> amount_param(const std::string& box) {
  const std::optional<double> value = text::parse_number(box);
  if (!value) return std::nullopt;
  return db::Param(stored_ticket_amount(*value));
}

// A statement that must change exactly one row.
bool execute_one(db::Connection& db, std::string_view sql, const db::Params& params) {
  // An UPDATE whose WHERE matches nothing still runs without an error, so the row count is what
  // reveals a missing ticket or one in another state. It has to be read directly after the
  // statement, before another one changes it.
  return db.execute(sql, params) && db.changed_rows() == 1;
}

// 完成数量 of the plans of that number moves by `change`; no plan number, no
// statement.
bool add_to_plan(db::Connection& db, const std::string& plan_number, double change) {
  // A ticket without a plan is a normal case, so this is a success and lets the surrounding
  // transaction commit. Otherwise the number of plans changed is not checked, and plans that share
  // the number all move.
  if (plan_number.empty()) return true;
  return db.execute("UPDATE 出库计划 SET 完成数量 = 完成数量 + ? WHERE 计划号 = ?", {change, plan_number});
}

TicketSave saved_or_failed(db::TransactionResult result, TicketSave failed) {
  return db::outcome_of(result, TicketSave::kSaved, TicketSave::kBeginFailed, failed, TicketSave::kCommitFailed);
}

// Writes a ticket in state 1. 毛重, 净重 and 金额 are absent because they are unknown until the second
// weighing. Constants fill 合同号, 车型, 里程, 运价率, the state and 修改标志, so the list holds 16 parameters
// for 22 columns.
constexpr const char* kInsertTareStatement =
    "INSERT INTO 检斤出库单 (单号, 计划号, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品名, 日期, 皮重, 单价, "
    "出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, 检斤状态, 手工标志, 修改标志) "
    "VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', 0, 0, 1, ?, FALSE)";

// The columns a modification writes in both states, and those it adds in
// state 2.
constexpr const char* kCorrectTicketStatement =
    "UPDATE 检斤出库单 SET 计划号 = ?, 合同号 = ?, 发货单位 = ?, 发货地址 = ?, 收货单位 = ?, 收货地址 = ?, 品名 = ?, "
    "日期 = ?, 皮重 = ?, 单价 = ?, 出货仓位 = ?, 承运单位 = ?, 司机姓名 = ?, 联系电话 = ?, 车号 = ?, 修改标志 = TRUE "
    "WHERE id = ? AND 检斤状态 = ?";
// The first fifteen parameters are those of kCorrectTicketStatement. 毛重, 净重 and 金额 come after
// them, just before the WHERE, so save_correction can append them to a shared list. Here 发货地址
// stands before 收货单位, unlike in kCompleteTicketStatement, so the two parameter lists can't be
// exchanged.
constexpr const char* kCorrectCompleteTicketStatement =
    "UPDATE 检斤出库单 SET 计划号 = ?, 合同号 = ?, 发货单位 = ?, 发货地址 = ?, 收货单位 = ?, 收货地址 = ?, 品名 = ?, "
    "日期 = ?, 皮重 = ?, 单价 = ?, 出货仓位 = ?, 承运单位 = ?, 司机姓名 = ?, 联系电话 = ?, 车号 = ?, 毛重 = ?, 净重 = ?, "
    "金额 = ?, 修改标志 = TRUE WHERE id = ? AND 检斤状态 = ?";

// The same column text serves the INSERT and the SELECT, so source and target columns always pair
// up. The copy is made by the database from the stored row, not from the values in the window;
// Now() adds the time of the edit.
std::string copy_statement() {
  std::string columns;
  for (const char* column : kModifiedTicketCopyColumns) {
    if (!columns.empty()) columns += ", ";
    columns += column;
  }
  return "INSERT INTO 已改出库单 (" + columns + ", 修改时间) SELECT " + columns +
         ", Now() FROM 检斤出库单 WHERE id = ?";
}

}  // namespace

// The condition 检斤状态 = 1 makes completion a single step: a second save finds no row, execute_one
// fails, and the net is not added to the plan twice. 皮重, 车号 and 合同号 are not touched and keep what
// the ticket already holds.
const char* const kCompleteTicketStatement =
    "UPDATE 检斤出库单 SET 计划号 = ?, 发货单位 = ?, 收货单位 = ?, 发货地址 = ?, 收货地址 = ?, 品名 = ?, 日期 = ?, "
    "毛重 = ?, 净重 = ?, 单价 = ?, 金额 = ?, 出货仓位 = ?, 承运单位 = ?, 司机姓名 = ?, 联系电话 = ?, 车型 = '', "
    "检斤状态 = 2, 手工标志 = ? WHERE id = ? AND 检斤状态 = 1";

TicketRead pending_ticket_of_plate(db::Connection& db, std::string_view plate) {
  // If several tickets of the plate are waiting, the one with the lowest id is returned.
  return read_ticket(db, "SELECT * FROM 检斤出库单 WHERE 车号 = ? AND 检斤状态 = 1 ORDER BY id", {plate});
}

std::optional<std::vector<std::string>> yard_plates(db::Connection& db) {
  // The unary plus turns the lambda into a function pointer; without it the compiler could not
  // deduce the record type of all_rows. A plate with two waiting tickets appears twice.
  return all_rows(db, "SELECT 车号 FROM 检斤出库单 WHERE 检斤状态 = 1 ORDER BY id", {},
                  +[](const db::Recordset& row) { return row.field(1).as_text(); });
}

TicketRead ticket_by_number(db::Connection& db, std::string_view number) {
  return read_ticket(db, "SELECT * FROM 检斤出库单 WHERE 单号 = ? ORDER BY id", {number});
}

std::optional<std::string> largest_ticket_number(db::Connection& db) {
  return first_row(db, "SELECT MAX(单号) FROM 检斤出库单", {}, read_largest);
}

std::optional<std::string> next_ticket_number(db::Connection& db) {
  const std::optional<std::string> largest = largest_ticket_number(db);
  // As with the plans, a failed query ends here, while an empty table passes "" on to the
  // numbering rule.
  if (!largest) return std::nullopt;
  return ticket_number_after(*largest);
}

std::optional<long long> save_tare(db::Connection& db, const std::string& ticket_number, const TicketForm& form,
                                   bool manual) {
  if (ticket_number.empty()) return std::nullopt;
  const std::optional<db::Param> tare = number_param(form.tare);
  const std::optional<db::Param> price = number_param(form.price);
  // Both boxes are checked before the transaction starts, so unreadable text costs no database
  // work. The caller gets the same nullopt as for a failed insert.
  if (!tare || !price) return std::nullopt;
  return insert_alone(db, kInsertTareStatement,
                      {ticket_number, form.plan_number, form.shipper, form.consignee, form.ship_from_address,
                       form.ship_to_address, form.variety, text::now(), *tare, *price, form.storage_place, form.carrier,
                       form.driver, form.driver_phone, form.plate, manual});
}

TicketSave save_gross(db::Connection& db, long long id, const TicketForm& form, bool manual) {
  // Covers unreadable number boxes as well as a failed ticket update, since both happen before the
  // plan is touched.
  TicketSave failed = TicketSave::kTicketFailed;
  const db::TransactionResult result = db::run_in_transaction(db, [&] {
    const std::optional<db::Param> gross = number_param(form.gross);
    const std::optional<long long> net = stored_net(form.net);
    const std::optional<db::Param> price = number_param(form.price);
    const std::optional<db::Param> amount = amount_param(form.amount);
    if (!gross || !net || !price || !amount) return false;
    // The values follow the "?" of kCompleteTicketStatement, ending with the manual flag and the
    // key. The time is taken anew, so 日期 moves from the first weighing to this one.
    if (!execute_one(db, kCompleteTicketStatement,
                     {form.plan_number, form.shipper, form.consignee, form.ship_from_address, form.ship_to_address,
                      form.variety, text::now(), *gross, static_cast<double>(*net), *price, *amount,
                      form.storage_place, form.carrier, form.driver, form.driver_phone, manual, id})) {
      return false;
    }
    // Set only once the ticket is updated: from here on a false means the plan's update failed,
    // and the ticket's change is then not committed either.
    failed = TicketSave::kPlanFailed;
    // Uses the plan number from the form, which was just written to the ticket, and the cut-off
    // net. A net box of "10000.6" stores 10000 and adds 10000, so ticket and plan agree.
    return add_to_plan(db, form.plan_number, static_cast<double>(*net));
  });
  return saved_or_failed(result, failed);
}

TicketSave save_correction(db::Connection& db, const LoadedTicket& loaded, const TicketForm& form) {
  TicketSave failed = TicketSave::kCopyFailed;
  const bool complete = loaded.state == kComplete;
  const db::TransactionResult result = db::run_in_transaction(db, [&] {
    // The copy must come before the update: it reads the stored row, and afterwards the earlier
    // values would be gone. If a later step fails, the copy is not committed either, so the
    // history shows no edit that never happened.
    if (!execute_one(db, copy_statement(), {loaded.id})) return false;
    failed = TicketSave::kTicketFailed;
    // A ticket in neither state has no matching statement. Giving up here also discards the copy
    // just made.
    if (loaded.state != kTareWeighed && !complete) return false;
    const std::optional<db::Param> tare = number_param(form.tare);
    const std::optional<db::Param> price = number_param(form.price);
    if (!tare || !price) return false;
    db::Params params{form.plan_number, form.contract_number, form.shipper, form.ship_from_address, form.consignee,
                      form.ship_to_address, form.variety, text::now(), *tare, *price, form.storage_place,
                      form.carrier, form.driver, form.driver_phone, form.plate};
    std::optional<long long> net;
    if (complete) {
      const std::optional<db::Param> gross = number_param(form.gross);
      net = stored_net(form.net);
      const std::optional<db::Param> amount = amount_param(form.amount);
      if (!gross || !net || !amount) return false;
      // Exactly the three extra columns of the complete statement, in its order. For a ticket with
      // only a tare they are skipped, and its gross and net boxes are not even read.
      params.insert(params.end(), {*gross, static_cast<double>(*net), *amount});
    }
    // The state as loaded goes into the WHERE clause. If the ticket got its second weighing after
    // the window loaded it, 检斤状态 is no longer 1, no row matches and the edit fails instead of
    // being applied to a changed ticket.
    params.insert(params.end(), {loaded.id, loaded.state});
    if (!execute_one(db, complete ? kCorrectCompleteTicketStatement : kCorrectTicketStatement, params)) return false;
    // A ticket with only a tare has not counted towards a plan yet, so there is nothing to move.
    if (!complete) return true;
    failed = TicketSave::kPlanFailed;
    // Takes the old net from the old plan and adds the new net to the plan named now. From JH0001
    // with 10000 to JH0002 with 9800, the first loses 10000 and the second gains 9800; on an
    // unchanged plan the two steps come to -200.
    return add_to_plan(db, loaded.plan_number, -static_cast<double>(loaded.net)) &&
           add_to_plan(db, form.plan_number, static_cast<double>(*net));
  });
  return saved_or_failed(result, failed);
}

TicketDeletion delete_ticket(db::Connection& db, long long id) {
  TicketDeletion failed = TicketDeletion::kReadFailed;
  const db::TransactionResult result = db::run_in_transaction(db, [&] {
    int state = 0;
    double net = 0;
    std::string plan_number;
    {
      // State, net and plan number are read before the delete, because afterwards the row is gone.
      // The inner block ends the record set before the delete runs on the same table.
      db::Recordset row(db, "SELECT 检斤状态, 净重, 计划号 FROM 检斤出库单 WHERE id = ?", {id});
      if (!row.ok()) return false;
      if (row.eof()) {
        // Overrides the read failure, so the caller can tell a ticket that no longer exists from a
        // query that went wrong.
        failed = TicketDeletion::kNotFound;
        return false;
      }
      state = static_cast<int>(row.field(1).as_integer());
      net = row.field(2).as_number();
      plan_number = row.field(3).as_text();
    }
    failed = TicketDeletion::kDeleteFailed;
    if (!execute_one(db, "DELETE * FROM 检斤出库单 WHERE id = ?", {id})) return false;
    // Only a complete ticket has added its net to a plan; for one still waiting in the yard the
    // delete is all there is to do.
    if (state != kComplete) return true;
    failed = TicketDeletion::kPlanFailed;
    // The stored net is cut to whole kilograms like the one save_gross added, so the plan gives
    // back the same amount. If this fails, the ticket's delete is not committed and the ticket
    // stays.
    return add_to_plan(db, plan_number, -static_cast<double>(whole_kilograms(net)));
  });
  return db::outcome_of(result, TicketDeletion::kDeleted, TicketDeletion::kBeginFailed, failed, TicketDeletion::kCommitFailed);
}

}  // namespace outbound::store
