// The records of the outbound tables as the station's windows hold them:
// customers (客户), shipping plans (出库计划), transport units (运输单位) and
// their vehicles (车辆), and the rows of the outbound tickets (检斤出库单) and
// of their earlier states (已改出库单).
//
// Every field has a value: a NULL, or a column the station never writes,
// reads as "" or 0 (an invalid date for a date).
#pragma once

#include <QDate>
#include <QDateTime>

#include <string>

namespace outbound {

// ---- 客户 ------------------------------------------------------------------------

// A customer's ten fields in column order (the form's detail boxes).
struct Customer {
  std::string name;       // 单位名称
  std::string address;    // 地址
  std::string phone;      // 电话
  std::string fax;        // 传真
  std::string contact1;   // 联系人1
  std::string position1;  // 职务1
  std::string phone1;     // 电话1
  std::string contact2;   // 联系人2
  std::string position2;  // 职务2
  std::string phone2;     // 电话2
};

// A customer as the pick list offers it.
struct CustomerName {
  long long id = 0;
  std::string name;  // 单位名称
};

// ---- 出库计划 --------------------------------------------------------------------

// One 出库计划 row as the outbound weighing and modification windows search
// it (the plan cache), fields in this order.
struct PlanRecord {
  long long id = 0;                // ID
  std::string plan_number;         // 计划号
  std::string plan_type;           // 计划类型
  QDate plan_date;                 // 计划日期
  std::string shipper;             // 发货单位
  std::string ship_from_address;   // 发货地址
  std::string consignee;           // 收货单位
  std::string ship_to_address;     // 收货地址
  double distance = 0;             // 运输里程
  double freight_rate = 0;         // 运价率
  std::string freight_formula;     // 运费公式
  std::string contract_number;     // 合同号
  std::string contract_image_id;   // 合同图片ID
  std::string variety;             // 品种
  std::string quality;             // 质量
  double quantity = 0;             // 数量
  double price = 0;                // 单价
  double amount = 0;               // 金额
};

// The fourteen columns a plan save writes (never 完成数量, which only the
// ticket saves change, nor the freight columns, which the station only reads).
struct PlanEntry {
  std::string plan_number;      // 计划号
  std::string plan_type;        // 计划类型, stored as typed
  QDate plan_date;              // 计划日期
  std::string contract_number;  // 合同号
  std::string shipper;          // 发货单位
  std::string consignee;        // 收货单位
  std::string ship_from_address;  // 发货地址
  std::string ship_to_address;    // 收货地址
  std::string variety;          // 品种
  double quantity = 0;          // 数量
  double price = 0;             // 单价
  double amount = 0;            // 金额, stored in whole cents
  std::string quality;          // 质量
  std::string remark;           // 备注
};

// What the plan window's form shows of a plan (the freight columns are read
// and not shown).
struct PlanDetail {
  std::string plan_number;      // 计划号
  std::string plan_type;        // 计划类型
  QDate plan_date;              // 计划日期
  std::string contract_number;  // 合同号
  std::string shipper;          // 发货单位
  std::string consignee;        // 收货单位
  std::string ship_from_address;  // 发货地址
  std::string ship_to_address;    // 收货地址
  double distance = 0;          // 运输里程
  double freight_rate = 0;      // 运价率
  std::string freight_formula;  // 运费公式
  std::string variety;          // 品种
  double quantity = 0;          // 数量
  double price = 0;             // 单价
  double amount = 0;            // 金额
  std::string quality;          // 质量
  std::string remark;           // 备注
};

// A row of the plan window's grid.
struct PlanGridRow {
  long long id = 0;             // ID
  std::string plan_number;      // 计划号
  std::string plan_type;        // 计划类型
  std::string contract_number;  // 合同号
  std::string variety;          // 品种
  double quantity = 0;          // 数量
  double price = 0;             // 单价
  double amount = 0;            // 金额
  std::string consignee;        // 收货单位
  double completed_quantity = 0;  // 完成数量
};

// ---- 运输单位 and 车辆 -------------------------------------------------------------

// A transport unit's five texts (the editor's boxes).
struct TransportUnitEntry {
  std::string name;     // 名称, required
  std::string address;  // 地址
  std::string contact;  // 联系人
  std::string phone;    // 电话
  std::string remark;   // 备注
};

struct TransportUnit {
  long long id = 0;  // ID
  TransportUnitEntry fields;
};

// A vehicle's four texts (the editor's boxes).
struct VehicleEntry {
  std::string plate;         // 车号, required
  std::string vehicle_type;  // 车型
  std::string driver;        // 司机
  std::string phone;         // 电话
};

// One vehicle with its unit's name, as the vehicle query gives it (the units
// window's vehicle grid and the vehicle cache), fields in this order.
struct VehicleRecord {
  long long id = 0;                 // 车辆.ID
  std::string transport_unit_name;  // 运输单位.名称; "" for a vehicle whose unit is gone
  std::string plate;                // 车号
  std::string vehicle_type;         // 车型
  std::string driver;               // 司机
  std::string driver_phone;         // 车辆.电话
};

// ---- 检斤出库单 and 已改出库单 -------------------------------------------------------

// 检斤出库单.检斤状态
inline constexpr int kTareWeighed = 1;  // the tare is weighed, the vehicle waits in the yard
inline constexpr int kComplete = 2;     // both weighings done

// One outbound ticket. The windows keep these invariants:
// - 检斤状态 1: 皮重 is written; 毛重, 净重 and 金额 are not yet.
// - 检斤状态 2: all three weights, 单价 and 金额 are written; 净重 = 毛重 - 皮重
//   in whole kilograms and 金额 = 单价 x 净重 with two decimals.
// - 完成数量 of the plan changes only with its tickets: the second weighing
//   adds 净重; saving an edit of a complete ticket subtracts its earlier 净重
//   and adds its new one (to the plan it names now); deleting a complete
//   ticket takes its net back, so the total stays the sum of the nets of
//   the plan's complete tickets.
// - 车型 is always written empty, 里程 and 运价率 0; 运费 and 备注 are never
//   written.
// - Nothing makes 单号, 计划号 or 车号 unique: readers take the first row by
//   key (ORDER BY id).
struct OutboundTicket {
  long long id = 0;                // id
  std::string ticket_number;       // 单号: "CK" + 5 digits
  std::string plan_number;         // 计划号; "" without a plan (a plain copy)
  std::string contract_number;     // 合同号
  std::string shipper;             // 发货单位
  std::string consignee;           // 收货单位
  std::string ship_from_address;   // 发货地址 (the windows' 发货地点)
  std::string ship_to_address;     // 收货地址 (the windows' 收货地点)
  std::string variety;             // 品名
  QDateTime time;                  // 日期: the latest weighing or edit
  double tare = 0;                 // 皮重
  double gross = 0;                // 毛重
  double net = 0;                  // 净重
  double price = 0;                // 单价
  double amount = 0;               // 金额
  std::string storage_place;       // 出货仓位
  std::string carrier;             // 承运单位
  std::string driver;              // 司机姓名
  std::string driver_phone;        // 联系电话
  std::string plate;               // 车号
  std::string vehicle_type;        // 车型
  double distance = 0;             // 里程
  double freight_rate = 0;         // 运价率
  std::string freight;             // 运费 (as text: never written by the station)
  std::string remark;              // 备注
  int state = 0;                   // 检斤状态: kTareWeighed or kComplete
  bool manual = false;             // 手工标志: the latest weight was typed
  bool modified = false;           // 修改标志: edited in the modification window
};

// One earlier state of an edited ticket: the ticket's columns as they stood
// just before the edit, and when it was edited. Rows are only ever added.
struct ModifiedTicket {
  long long id = 0;  // ID
  OutboundTicket before;  // its id is not stored (0)
  QDateTime modified_at;  // 修改时间
};

}  // namespace outbound
