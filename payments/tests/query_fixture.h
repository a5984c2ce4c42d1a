// What the query window tests share: the shipped templates in the program
// folder, tickets and their parameter values written into the data file,
// and the rows a display viewer shows.
#pragma once

#include <QDateTime>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/display_viewer.h"
#include "testing/viewer_window_test.h"

namespace payments_test {

using harness::Rows;

// Lets a test fill the database through plain calls instead of SQL. A test builds a Ticket,
// changes the members it cares about and hands it to add_ticket, which writes one main row and one
// extension row per entry in values, tied together by the ticket number. SetUp runs before that
// and copies the two report templates into the test's folder. The remaining helpers insert the
// parameter names and varieties.
struct Ticket {
  Ticket(std::string no_, QDateTime date_, std::string variety_ = "玉米", std::string name_ = "张三",
         double net_ = 10000)
      : no(std::move(no_)), date(std::move(date_)), variety(std::move(variety_)), name(std::move(name_)), net(net_) {}

  std::string no;
  QDateTime date;
  std::string variety;
  std::string name;
  double net;
  bool tare_done = true;
  bool modified = false;
  std::vector<std::pair<std::string, double>> values;  // 收购数据扩展表
  std::string address;
  double amount = 0;
  double grain_payment = 0;
  double impurity_weight = 0;   // 掺杂扣量
  double after_deduction = 0;   // 扣后净重
};

inline QDateTime at(int month, int day, int hour = 8, int minute = 0, int second = 0) {
  return QDateTime(QDate(2024, month, day), QTime(hour, minute, second));
}

class QueryWindowTest : public harness::ViewerWindowTest {
 protected:
  void SetUp() override {
    ViewerWindowTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so its outcome is
    // checked here before the folder is used.
    if (HasFatalFailure()) return;
    namespace fs = std::filesystem;
    fs::create_directory(path("表格"));
    for (const char* name : {"查询.grf", "日报表.grf"})
      fs::copy_file(fs::path(STATION_REPORT_TEMPLATES) / name, path(std::string("表格/") + name));
  }

  void add_ticket(const Ticket& t) {
    // An older file has no 粮食价款.
    const std::string grain = older_build ? "" : ", 粮食价款";
    // Values bind by position, so their order must follow the column list below. Gross weight is
    // net plus a fixed tare of 5000: the default net of 10000 is stored as 15000, 5000 and 10000.
    // The amount is passed twice, for 金额 and 余额, so the ticket starts with its whole amount as the
    // balance.
    const db::Params params =
        older_build ? db::Params{t.no, t.date, t.variety, t.name, t.address, t.net + 5000, 5000.0, t.impurity_weight,
                                 t.net, t.after_deduction, t.amount, t.amount, t.tare_done, t.modified, false,
                                 kOperatorName}
                    : db::Params{t.no, t.date, t.variety, t.name, t.address, t.net + 5000, 5000.0, t.impurity_weight,
                                 t.net, t.after_deduction, t.amount, t.amount, t.tare_done, t.modified, false,
                                 kOperatorName, t.grain_payment};
    // Sixteen columns and placeholders are fixed; a seventeenth of each is appended only when
    // older_build is false, matching the longer parameter list.
    execute("insert into 收购数据表 (检质证号, 日期, 品名, 姓名, 住址, 毛重, 皮重, 掺杂扣量, 净重, 扣后净重, 金额, 余额, "
            "皮检完成, 修改标志, 手工标志, 检斤员" + grain + ") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?" +
                (older_build ? "" : ", ?") + ")",
            params);
    for (const auto& [name, value] : t.values)
      execute("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values (?, ?, ?, ?)", {t.no, name, value, true});
  }

  void add_parameter_name(const std::string& code, const std::string& name, bool basic) {
    execute("insert into 参数名表 (参数编号, 参数名, 输入, 基本) values (?, ?, ?, ?)", {code, name, true, basic});
  }

  void add_variety(const std::string& code, const std::string& name) {
    execute("insert into 品种表 (品种编号, 品名, 使用, 定价方案, 票据模板) values (?, ?, ?, ?, ?)",
            {code, name, true, 1, "收购票据.grf"});
  }
};

}  // namespace payments_test
