// The outbound store: every statement on 客户, 出库计划, 运输单位 and 车辆.
// (The ticket statements on 检斤出库单 and 已改出库单 join them here.)
//
// - Every value goes in as a parameter, keys as integers.
// - A new row's key is the connection's last insert id, which in the data
//   file is the table's largest ID.
// - Reads whose order shows, or whose first row counts, end in ORDER BY ID,
//   so "first" is the oldest row.
// - Texts compare without case in SQL (the data file's columns do).
// - Reads give nullopt when their query fails (or, for a read by key, when
//   there is no such row); a NULL reads as "" or 0.
// - Every write runs as one transaction with its commit checked: on false
//   (or nullopt) the data file is as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outbound/records.h"

namespace db {
class Connection;
class Recordset;
}  // namespace db

namespace outbound::store {

// ---- 客户 ------------------------------------------------------------------------

// Every customer's ID and 单位名称.
std::optional<std::vector<CustomerName>> customer_names(db::Connection& db);
// The customer's ten fields; nullopt when the query fails or there is none.
std::optional<Customer> customer_by_id(db::Connection& db, long long id);
// The customer's 地址; nullopt when the query fails or there is none.
std::optional<std::string> customer_address(db::Connection& db, long long id);
// The new customer's ID.
std::optional<long long> insert_customer(db::Connection& db, const Customer& customer);
bool update_customer(db::Connection& db, long long id, const Customer& customer);
bool delete_customer(db::Connection& db, long long id);

// ---- 出库计划 --------------------------------------------------------------------

// The plan window's grid, every plan.
std::optional<std::vector<PlanGridRow>> plan_grid_rows(db::Connection& db);
// One plan's grid row, by ID.
std::optional<PlanGridRow> plan_grid_row(db::Connection& db, long long id);
// What the plan window's form shows of the plan.
std::optional<PlanDetail> plan_detail(db::Connection& db, long long id);

// The text maximum of 计划号 ("" when no plan has a number).
std::optional<std::string> largest_plan_number(db::Connection& db);
// The number a new plan gets: plan_number_after(largest_plan_number).
std::optional<std::string> next_plan_number(db::Connection& db);

// The new plan's ID. 完成数量 takes its default, 0.
std::optional<long long> insert_plan(db::Connection& db, const PlanEntry& plan);
// Rewrites the fourteen columns a plan save writes.
bool update_plan(db::Connection& db, long long id, const PlanEntry& plan);
// The plan only; tickets carrying its number stay as they are.
bool delete_plan(db::Connection& db, long long id);

// Every plan as the plan cache holds it, in ID order.
std::optional<std::vector<PlanRecord>> plan_records(db::Connection& db);

// ---- 运输单位 ----------------------------------------------------------------------

std::optional<std::vector<TransportUnit>> transport_units(db::Connection& db);
std::optional<long long> insert_transport_unit(db::Connection& db, const TransportUnitEntry& unit);
bool update_transport_unit(db::Connection& db, long long id, const TransportUnitEntry& unit);

// A unit goes with its vehicles, in one transaction: the unit's row first,
// then its 车辆 rows. Anything but kDeleted leaves both tables as they were.
enum class UnitDeletion { kDeleted, kBeginFailed, kUnitFailed, kVehiclesFailed, kCommitFailed };
UnitDeletion delete_transport_unit(db::Connection& db, long long id);

// ---- 车辆 ------------------------------------------------------------------------

// The vehicle query (车辆 with its unit's 名称) for one unit's vehicles.
std::optional<std::vector<VehicleRecord>> vehicles_of_unit(db::Connection& db, long long unit_id);
// The vehicle query over every vehicle (the vehicle cache).
std::optional<std::vector<VehicleRecord>> vehicle_records(db::Connection& db);
// A vehicle of the unit; 单位ID is the unit's ID.
std::optional<long long> insert_vehicle(db::Connection& db, long long unit_id, const VehicleEntry& vehicle);
// Rewrites 车号, 车型, 司机 and 电话; the vehicle keeps its unit.
bool update_vehicle(db::Connection& db, long long id, const VehicleEntry& vehicle);
bool delete_vehicle(db::Connection& db, long long id);

// ---- 检斤出库单 and 已改出库单 -------------------------------------------------------

// The columns of 已改出库单 that take a ticket's earlier state, in the order
// of the INSERT ... SELECT that copies them from 检斤出库单 (修改时间 follows).
extern const char* const kModifiedTicketCopyColumns[27];

// The current row of a query on 检斤出库单 (every column by name).
OutboundTicket ticket_of(const db::Recordset& row);
// The current row of a query on 已改出库单.
ModifiedTicket modified_ticket_of(const db::Recordset& row);

}  // namespace outbound::store
