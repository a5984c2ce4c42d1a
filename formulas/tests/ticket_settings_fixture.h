// What the tests of the ticket computation and the recalculation share: a
// data file with small price settings, and ways to add formula rows.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <tuple>
#include <vector>

#include "formulas/tables.h"
#include "platform/db/connection.h"
#include "testing/test_data_file.h"

namespace ticket_settings {

namespace t = formulas::tables;

class TicketSettingsTest : public ::testing::Test {
 protected:
  // 玉米 (01): by grade (2.4;2.3;2.2); 大豆 (02): typed price. Parameter
  // names: 等级 1, 水分 2, 杂质 3 (entered); 水分扣量 11, 杂质扣价 12, 卸车费
  // 13, 整理费 14, 损耗 15 (computed).
  void SetUp() override {
    path_ = dir_.filePath("sgdat.dat").toStdString();
    ASSERT_NO_FATAL_FAILURE(test_data::create_and_open(db_, path_));
    ASSERT_TRUE(db_.execute("INSERT INTO 品种表 VALUES ('01', '玉米', TRUE, 2, '', '', FALSE, 0, '2.4;2.3;2.2', 3)"));
    ASSERT_TRUE(db_.execute("INSERT INTO 品种表 VALUES ('02', '大豆', TRUE, 1, '', '', FALSE, 0, '', 0)"));
    for (const auto& [code, name, entered] : std::vector<std::tuple<const char*, const char*, bool>>{
             {"1", "等级", true}, {"2", "水分", true}, {"3", "杂质", true}, {"11", "水分扣量", false},
             {"12", "杂质扣价", false}, {"13", "卸车费", false}, {"14", "整理费", false}, {"15", "损耗", false}}) {
      ASSERT_TRUE(t::insert_parameter_name(db_, code, name, entered));
    }
  }

  // A formula row of the variety ("01" unless given).
  void row(t::FormulaType type, const std::string& parameter, const std::string& formula, const std::string& order,
           const std::string& decimals, const std::string& constraint = "", const std::string& minimum = "0",
           const std::string& maximum = "0", const std::string& variety = "01") {
    t::FormulaEntry f;
    f.variety_code = variety;
    f.parameter_code = parameter;
    f.type = type;
    f.formula = formula;
    f.constraint = constraint;
    f.minimum = minimum;
    f.maximum = maximum;
    f.order = order;
    f.decimals = decimals;
    ASSERT_TRUE(t::insert_formula(db_, f)) << db_.last_error();
  }
  void amount_formula(const std::string& formula, const std::string& decimals = "2",
                      const std::string& variety = "01") {
    if (formula.empty()) {
      // A row the formula editor refuses to write, as a data file may still
      // hold it.
      ASSERT_TRUE(db_.execute("INSERT INTO 参数计算表 (品种编号, 参数编号, 类型, 公式, 保留位数) VALUES (?, '00', 4, '', ?)",
                              {variety, decimals}))
          << db_.last_error();
      return;
    }
    ASSERT_EQ(t::save_amount_formula(db_, variety, formula, decimals), t::AmountSaveResult::inserted);
  }
  // The grade prices of 玉米.
  void grades(const std::string& prices) {
    ASSERT_TRUE(db_.execute("UPDATE 品种表 SET 等级单价 = ? WHERE 品种编号 = '01'", {prices}));
  }

  QTemporaryDir dir_;
  std::string path_;
  db::Connection db_;
};

}  // namespace ticket_settings
