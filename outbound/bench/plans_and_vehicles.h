// The plans, transport units and vehicles of the outbound benchmarks'
// files: 10,000 plans JH0001 ... JH9999 and JH0000, 500 units, 10,000
// vehicles of the four provinces' plates spread over the units.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "testing/bench_data.h"

namespace outbound_bench {

constexpr int kPlans = 10000;
constexpr int kUnits = 500;
constexpr int kVehicles = 10000;

inline std::string plan_number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "JH%04d", i % 10000);
  return buf;
}

inline std::string plate(int i) {
  static const char* const provinces[] = {"黑", "吉", "辽", "蒙"};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%c%05d", provinces[i % 4], 'A' + i % 8, i);
  return buf;
}

// Inside the build's transaction; every plan has the remark `plan_remark`.
inline void add_plans_and_vehicles(sqlite3* db, const std::string& plan_remark) {
  bench::Statement plan(
      db,
      "INSERT INTO 出库计划 (计划号, 计划类型, 计划日期, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, "
      "品种, 数量, 单价, 金额, 质量, 备注, 完成数量) VALUES (?, '销售计划', '2024-03-05 00:00:00', "
      "'HT-2024-0001', '基准粮库', '远禾集团大连公司', '五常市拉林镇', '大连市中山区港湾街', '玉米', "
      "300000, 1.2345, 370350, '国标二等', ?, 0)",
      "prepare plan");
  for (int i = 1; i <= kPlans; ++i) {
    const std::string number = plan_number(i);
    sqlite3_bind_text(plan, 1, number.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(plan, 2, plan_remark.c_str(), -1, SQLITE_TRANSIENT);
    plan.step("insert plan");
  }
  for (int u = 1; u <= kUnits; ++u) {
    bench::exec(db, "INSERT INTO 运输单位 (名称, 地址, 联系人, 电话, 备注) VALUES ('运输单位" + std::to_string(u) +
                        "', '五常市', '李四', '13504510001', '')");
  }
  bench::Statement vehicle(
      db, "INSERT INTO 车辆 (单位ID, 车号, 车型, 司机, 电话) VALUES (?, ?, '半挂', '张师傅', '13100000001')",
      "prepare vehicle");
  for (int i = 1; i <= kVehicles; ++i) {
    const std::string p = plate(i);
    sqlite3_bind_int(vehicle, 1, 1 + i % kUnits);
    sqlite3_bind_text(vehicle, 2, p.c_str(), -1, SQLITE_TRANSIENT);
    vehicle.step("insert vehicle");
  }
}

}  // namespace outbound_bench
