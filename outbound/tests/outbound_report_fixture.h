// What the outbound query and statistics tests share: the shipped templates
// in the program folder, outbound tickets and their earlier states written
// straight into 检斤出库单 and 已改出库单, and the rows a display viewer shows.
#pragma once

#include <QDateTime>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/display_viewer.h"
#include "testing/viewer_window_test.h"

namespace outbound_test {

using harness::Rows;

inline QDateTime at(int month, int day, int hour = 8, int minute = 0, int second = 0) {
  return QDateTime(QDate(2024, month, day), QTime(hour, minute, second));
}

// One 检斤出库单 row; a complete ticket unless `state` says otherwise.
struct OutboundRow {
  std::string number;  // 单号
  QDateTime date;      // 日期
  std::string consignee = "东风面粉厂";  // 收货单位
  std::string variety = "玉米";          // 品名
  double net = 30000;                    // 净重 (毛重 = 皮重 + 净重)
  double price = 2.5;                    // 单价 (金额 = 单价 x 净重)
  int state = 2;                         // 检斤状态
  bool manual = false;                   // 手工标志
  bool modified = false;                 // 修改标志
  std::string plate = "黑A12345";        // 车号
  std::string plan = "JH0001";           // 计划号
  std::string contract = "HT-01";        // 合同号
  std::string carrier = "顺达运输";      // 承运单位
  std::string place = "k-1";             // 出货仓位
};

class OutboundReportTest : public harness::ViewerWindowTest {
 protected:
  void SetUp() override {
    ViewerWindowTest::SetUp();
    if (HasFatalFailure()) return;
    namespace fs = std::filesystem;
    fs::create_directory(path("表格"));
    for (const char* name : {"出库查询.grf", "出库详单.grf", "出库统计报表.grf"})
      fs::copy_file(fs::path(STATION_REPORT_TEMPLATES) / name, path(std::string("表格/") + name));
  }

  void add_ticket(const OutboundRow& t) {
    const double tare = 15000;
    const bool complete = t.state == 2;
    const db::Params params = {t.number, t.plan, t.contract, "测试粮库", t.consignee, "五常市拉林镇", "大连港",
                               t.variety, t.date, tare,
                               complete ? db::Param(tare + t.net) : db::Param(nullptr),
                               complete ? db::Param(t.net) : db::Param(nullptr), t.price,
                               complete ? db::Param(t.price * t.net) : db::Param(nullptr), t.place, t.carrier, "李师傅",
                               "13900000001", t.plate, t.state, t.manual, t.modified};
    execute("INSERT INTO 检斤出库单 (单号, 计划号, 合同号, 发货单位, 收货单位, 发货地址, 收货地址, 品名, 日期, 皮重, 毛重, "
            "净重, 单价, 金额, 出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, 检斤状态, 手工标志, 修改标志) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', 0, 0, ?, ?, ?)",
            params);
  }

  // An earlier state of the ticket: its row as it stands now, with these
  // weights, edited at `when`.
  void add_history(const std::string& number, double net, const QDateTime& when) {
    execute("INSERT INTO 已改出库单 (单号, 计划号, 合同号, 发货单位, 发货地址, 收货单位, 收货地址, 品名, 日期, 毛重, 皮重, 净重, "
            "单价, 金额, 出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, 运费, 备注, 检斤状态, 手工标志, "
            "修改标志, 修改时间) SELECT 单号, 计划号, 合同号, 发货单位, 发货地址, 收货单位, 收货地址, 品名, 日期, 皮重 + ?, "
            "皮重, ?, 单价, 单价 * ?, 出货仓位, 承运单位, 司机姓名, 联系电话, 车号, 车型, 里程, 运价率, 运费, 备注, 检斤状态, "
            "手工标志, 修改标志, ? FROM 检斤出库单 WHERE 单号 = ?",
            {net, net, net, when, number});
  }
};

}  // namespace outbound_test
