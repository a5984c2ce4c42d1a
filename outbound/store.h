// The outbound store: every statement on 客户, 出库计划, 运输单位, 车辆,
// 检斤出库单 and 已改出库单.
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
#include <string_view>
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

// A read of one ticket: `ok` is false when the query failed; `ticket` is
// empty when no row matched.
struct TicketRead {
  bool ok = false;
  std::optional<OutboundTicket> ticket;
};

// The vehicle's pending ticket: the first (by id) ticket of the plate in
// state 1.
TicketRead pending_ticket_of_plate(db::Connection& db, std::string_view plate);
// The plates of the tickets in state 1 (the vehicles in the yard), by id.
std::optional<std::vector<std::string>> yard_plates(db::Connection& db);
// The first ticket (by id) of that number.
TicketRead ticket_by_number(db::Connection& db, std::string_view number);

// The text maximum of 单号 ("" when no ticket has one).
std::optional<std::string> largest_ticket_number(db::Connection& db);
// The number a new ticket gets: ticket_number_after(largest_ticket_number).
std::optional<std::string> next_ticket_number(db::Connection& db);

// What a ticket's form holds, as the clerk left it. The number boxes are
// texts: the statement that stores one reads it with text::parse_number,
// and a text that is no number fails that statement.
struct TicketForm {
  std::string plan_number;        // 编辑框计划号
  std::string contract_number;    // 编辑框合同号 (the modification window's)
  std::string shipper;            // 编辑框发货单位
  std::string consignee;          // 编辑框收货单位
  std::string ship_from_address;  // 编辑框发货地点
  std::string ship_to_address;    // 编辑框收货地点
  std::string variety;            // 编辑框品名
  std::string gross;              // 编辑框毛重
  std::string tare;               // 编辑框皮重
  std::string net;                // 编辑框数量, stored in whole kilograms
  std::string price;              // 编辑框单价
  std::string amount;             // 编辑框金额, stored in whole cents
  std::string storage_place;      // 编辑框货位
  std::string carrier;            // 编辑框运输单位
  std::string driver;             // 编辑框司机
  std::string driver_phone;       // 编辑框电话
  std::string plate;              // 编辑框车号
};

// Which step of a ticket save failed; kSaved when it committed. Anything
// but kSaved leaves the data file as it was.
enum class TicketSave { kSaved, kBeginFailed, kCopyFailed, kTicketFailed, kPlanFailed, kCommitFailed };

// The first weighing: a new ticket of that number in state 1 with the tare
// (皮重, 单价 and the texts of the form; 合同号 and 车型 empty, 里程 and 运价率
// 0, 日期 now, 修改标志 false). Its id; nullopt when the insert or its commit
// failed, and for an empty number (its query failed), which is refused.
std::optional<long long> save_tare(db::Connection& db, const std::string& ticket_number, const TicketForm& form,
                                   bool manual);

// The second weighing, one transaction: the pending ticket `id`, which must
// still be in state 1, gets the gross, the net, the amount and the texts of
// the form (合同号, 车号 and 皮重 stay as they are; 车型 empty, 日期 now, state
// 2); then the net as stored is added to 完成数量 of the plans of the form's number
// (none when it is empty). kTicketFailed also when no row was changed (the
// ticket was deleted or completed meanwhile).
TicketSave save_gross(db::Connection& db, long long id, const TicketForm& form, bool manual);
// The statement of the ticket step, which the weighing window shows when it
// fails.
extern const char* const kCompleteTicketStatement;

// A ticket as the modification window loaded it.
struct LoadedTicket {
  long long id = 0;
  int state = 0;              // kTareWeighed or kComplete
  long long net = 0;          // 净重 in whole kilograms
  std::string plan_number;    // 计划号
};

// A modification, one transaction: the ticket as it stands is copied into
// 已改出库单 (修改时间 now); the ticket gets the form (state 1: the texts,
// 皮重 and 单价; state 2 also 毛重, 净重 and 金额), 日期 now and 修改标志 true,
// keeping 检斤状态 and 手工标志. In state 2 the loaded net leaves the plan the
// ticket had and the new net goes to the plan the form names (the same plan:
// the difference). The copy and the update must each touch exactly one row.
TicketSave save_correction(db::Connection& db, const LoadedTicket& loaded, const TicketForm& form);

// A deletion, one transaction: the ticket `id` goes, and when it was
// complete its net (whole kilograms) leaves its plan's 完成数量, so a plan's
// total stays the sum of its completed tickets. No history is kept.
enum class TicketDeletion { kDeleted, kNotFound, kBeginFailed, kReadFailed, kDeleteFailed, kPlanFailed, kCommitFailed };
TicketDeletion delete_ticket(db::Connection& db, long long id);

}  // namespace outbound::store
