// What the tests over both builds share: a data file of the build's schema
// (the older build's without 场地扣量 and 粮食价款) with varieties, parameter
// names and tickets written in the columns both schemas have, the upgrade
// of that file in place, the shipped templates of the build's program
// folder, and the purchase ticket window on a fake weighing.
#pragma once

#include <QDateTime>
#include <QTest>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formulas/tables.h"
#include "platform/db/settings.h"
#include "shell/variants.h"
#include "testing/build_variants.h"
#include "tickets/ticket_store.h"
#include "tickets/windows/purchase_ticket_window.h"
#include "upgrade_tool/upgrade.h"

namespace older_test {

using harness::Rows;
namespace t = formulas::tables;

inline QDateTime at(int month, int day, int hour = 8, int minute = 0) {
  return QDateTime(QDate(2024, month, day), QTime(hour, minute));
}

// The shipped files of a build's program folder: station_files, and for the
// older build older_build/station_files over it.
inline void install_templates(const std::string& folder, bool older) {
  namespace fs = std::filesystem;
  for (const char* source : {STATION_FILES_DIR, STATION_OLDER_FILES_DIR}) {
    if (std::string(source) == STATION_OLDER_FILES_DIR && !older) continue;
    for (const char* sub : {"表格", "票据"}) {
      const fs::path from = fs::path(source) / sub;
      if (!fs::exists(from)) continue;
      fs::create_directories(fs::path(folder) / sub);
      for (const fs::directory_entry& file : fs::directory_iterator(from))
        fs::copy_file(file.path(), fs::path(folder) / sub / file.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
  }
}

class BuildsTest : public harness::BuildTest {
 protected:
  // Whether the data file has the newer-only columns (a newer file, or an
  // older one after the upgrade).
  bool file_has_newer_columns() {
    return !query("SELECT name FROM pragma_table_info('品种表') WHERE name = '场地扣量'").empty();
  }

  // The upgrade tool's work on the test's data file, in place; the
  // station's connection is open on the upgraded file afterwards.
  void upgrade() {
    const std::string log =
        upgrade_tool::upgrade_data_file(station.database, station.data_file_path(), station.data_file_password);
    ASSERT_EQ(log, std::string(upgrade_tool::kStartLine) + "修改品种表完成\r\n修改收购数据表完成\r\n");
    ASSERT_TRUE(file_has_newer_columns());
  }

  void add_parameter_name(const std::string& code, const std::string& name, bool entered, bool basic = false) {
    execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES (?, ?, ?, ?)", {code, name, entered, basic});
  }

  // A variety by its named columns; its yard rate only where the file has
  // the column.
  void add_variety(const std::string& code, const std::string& name, int scheme, const std::string& grades,
                   const std::string& ticket_template = "收购票据.grf", double yard_rate = 0) {
    if (file_has_newer_columns()) {
      execute("INSERT INTO 品种表 (品种编号, 品名, 使用, 定价方案, 票据模板, 打印机, 扦样加量, 等级单价, 场地扣量) "
              "VALUES (?, ?, TRUE, ?, ?, '', 0, ?, ?)",
              {code, name, scheme, ticket_template, grades, yard_rate});
    } else {
      execute("INSERT INTO 品种表 (品种编号, 品名, 使用, 定价方案, 票据模板, 打印机, 扦样加量, 等级单价) "
              "VALUES (?, ?, TRUE, ?, ?, '', 0, ?)",
              {code, name, scheme, ticket_template, grades});
    }
  }

  // A ticket row of the columns both schemas have.
  void add_ticket(const std::string& number, const QDateTime& date, const std::string& variety = "玉米",
                  bool tare_done = true) {
    execute("INSERT INTO 收购数据表 (检质证号, 日期, 品名, 姓名, 毛重, 毛检完成, 皮检完成, 检斤员, 手工标志) "
            "VALUES (?, ?, ?, '王五', 15000, TRUE, ?, ?, FALSE)",
            {number, date, variety, tare_done, kOperatorName});
  }

  // ---- the purchase ticket window --------------------------------------------------

  std::deque<std::string> weights;  // what each weighing takes (none left: nothing)

  std::unique_ptr<tickets::PurchaseTicketWindow> open_ticket_window() {
    auto w = std::make_unique<tickets::PurchaseTicketWindow>(
        station, [this](tickets::WeighingMode, QWidget&, const std::function<void()>&) {
          if (weights.empty()) return std::string();
          std::string weight = weights.front();
          weights.pop_front();
          return weight;
        });
    show(*w);
    return w;
  }

  // Types the number into the emptied number box and presses Enter.
  void enter_number(tickets::PurchaseTicketWindow& w, const std::string& number) {
    w.编辑框_检质证号->setFocus();
    w.编辑框_检质证号->selectAll();
    QTest::keyClick(w.编辑框_检质证号, Qt::Key_Delete);
    type_text(w.编辑框_检质证号, number);
    press(w.编辑框_检质证号, Qt::Key_Return);
  }
};

}  // namespace older_test
