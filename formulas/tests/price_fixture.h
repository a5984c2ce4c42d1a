// What the window tests of the price settings share: a data file with two
// varieties, their parameters and formulas, and ways to make one statement
// of the data file fail on purpose.
#pragma once

#include <QTest>
#include <sqlite3.h>

#include <string>

#include "formulas/windows/parameter_names_page.h"
#include "formulas/windows/registration.h"
#include "formulas/windows/variety_page.h"
#include "formulas/tables.h"
#include "platform/ui/controls.h"
#include "shell/windows/system_settings_window.h"
#include "testing/test_data_file.h"
#include "testing/window_test.h"

namespace price_test {

using harness::Rows;
namespace t = formulas::tables;

class PriceWindowTest : public harness::WindowTest {
 protected:
  // 玉米 (01, formula pricing) and 大豆 (02, typed price); the parameter
  // names 等级 1, 水分 2, 净重 3 (basic), 水分扣量 11, 杂质扣价 12, 卸车费 13
  // (computed), 杂质 14 (entered); 玉米 records 等级, 水分, 水分扣量,
  // 杂质扣价 and 卸车费, 大豆 水分 and 水分扣量; one weight formula for each
  // variety and a price formula for 玉米.
  void seed() {
    db::Connection& db = station.database;
    ASSERT_TRUE(db.execute("INSERT INTO 品种表 VALUES ('01', '玉米', TRUE, 2, '玉米.grf', '', FALSE, 0, "
                           "'2.4;2.3;2.2', 3)"));
    ASSERT_TRUE(db.execute("INSERT INTO 品种表 VALUES ('02', '大豆', FALSE, 1, '大豆.grf', '', FALSE, 1.5, '', 0)"));
    for (const auto& [code, name, entered] : std::vector<std::tuple<const char*, const char*, bool>>{
             {"1", "等级", true}, {"2", "水分", true}, {"11", "水分扣量", false}, {"12", "杂质扣价", false},
             {"13", "卸车费", false}, {"14", "杂质", true}}) {
      ASSERT_TRUE(t::insert_parameter_name(db, code, name, entered));
    }
    ASSERT_TRUE(db.execute("INSERT INTO 参数名表 (参数编号, 参数名, 输入, 基本) VALUES ('3', '净重', FALSE, TRUE)"));
    ASSERT_TRUE(t::insert_variety_parameter(db, {"1", "01", false, "0", "0", "2", "1"}));
    ASSERT_TRUE(t::insert_variety_parameter(db, {"2", "01", true, "10", "30", "4", "14.5"}));
    for (const char* computed : {"11", "12", "13"}) ASSERT_TRUE(t::insert_computed_variety_parameter(db, computed, "01"));
    ASSERT_TRUE(t::insert_variety_parameter(db, {"2", "02", false, "0", "0", "0", ""}));
    ASSERT_TRUE(t::insert_computed_variety_parameter(db, "11", "02"));
    ASSERT_TRUE(t::insert_formula(db, formula("01", "11", t::FormulaType::weight, "([水分]-14.5)/0.5*1/100*[净重]",
                                              "水分", "14.5", "30", "1", "0")));
    ASSERT_TRUE(t::insert_formula(db, formula("01", "12", t::FormulaType::price, "[杂质]*0.01", "", "0", "0", "1", "4")));
    ASSERT_TRUE(t::insert_formula(db, formula("02", "11", t::FormulaType::weight, "[净重]*0.01", "", "0", "0", "1", "0")));
  }

  static t::FormulaEntry formula(const std::string& variety, const std::string& parameter, t::FormulaType type,
                                 const std::string& text, const std::string& constraint, const std::string& minimum,
                                 const std::string& maximum, const std::string& order, const std::string& decimals) {
    t::FormulaEntry f;
    f.variety_code = variety;
    f.parameter_code = parameter;
    f.type = type;
    f.formula = text;
    f.constraint = constraint;
    f.minimum = minimum;
    f.maximum = maximum;
    f.order = order;
    f.decimals = decimals;
    return f;
  }

  // A statement below the data layer, on a connection of our own: the
  // triggers that make one step of a save fail.
  void raw(const std::string& sql) {
    test_data::raw_exec(path("sgdat.dat"), sql);
  }
  void refuse(const std::string& what, const std::string& table) {
    static int n = 0;
    raw("CREATE TRIGGER test_refuse_" + std::to_string(++n) + " BEFORE " + what + " ON \"" + table +
        "\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }

  // The settings window with the price pages, shown on a page.
  std::unique_ptr<shell::SystemSettingsWindow> settings_on(int page) {
    auto window = std::make_unique<shell::SystemSettingsWindow>(station, formulas::price_settings_pages());
    show(*window);
    window->高级选择夹->setCurrentIndex(page);
    settle();
    return window;
  }

  // Replaces the text of a box by typing.
  void retype(ui::EditBox* box, const std::string& text) {
    if (!box) return;
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    type_text(box, text);
  }

  // A click on a row of a list with columns.
  void click_row(ui::Grid* grid, int row) {
    if (!grid || row < 0 || row >= grid->rowCount()) {
      ADD_FAILURE() << "no row " << row << " to click";
      return;
    }
    grid->scrollToItem(grid->item(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
    settle();
  }

  static Rows grid_rows(const ui::Grid* grid) {
    Rows rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < grid->columnCount(); ++c) row.push_back(grid->cell(r, c));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  static std::string text_of(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().toStdString();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().toStdString();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText().toStdString();
    return {};
  }
};

}  // namespace price_test
