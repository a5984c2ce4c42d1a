// What the ticket modification window tests share: a data file of either
// schema with two varieties, their formulas and tickets as the two saves
// leave them, the window, and the steps of a search.
#pragma once

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "formulas/tables.h"
#include "testing/window_test.h"
#include "tickets/tests/ticket_window_fixture.h"
#include "tickets/ticket_store.h"
#include "tickets/windows/ticket_group.h"
#include "tickets/windows/ticket_modify_window.h"
#include "tickets/windows/ticket_print_window.h"

namespace modify_test {

namespace fs = std::filesystem;
namespace t = formulas::tables;
using harness::Rows;
using tickets::TicketModifyWindow;
using tickets::TicketPrintWindow;

using ticket_windows_test::Values;

// The rows of the usual complete 玉米 ticket: the slots, then the items the
// tare save wrote.
inline const Values kCornSlots = {{"等级", 2}, {"水分", 15.25}, {"杂质", 2.5}};
inline const Values kCornItems = {{"杂质扣价", 0.025}, {"水分扣量", 125}, {"卸车费", 5}, {"整理费", 112.33}};

class ModifyTest : public ticket_windows_test::TicketWindowTest {
 protected:
  void SetUp() override {
    TicketWindowTest::SetUp();
    seed();
    install_ticket_template(STATION_TICKET_TEMPLATES);
  }

  // Parameter names: 等级 1, 水分 2, 杂质 3 and 21 to 27 (entered); 水分扣量 11,
  // 杂质扣价 12, 卸车费 13, 整理费 14 (computed). Varieties: 玉米 (01, by grade
  // 2.4;2.3;2.2) with a row of each deduction and an amount of three
  // decimals; 大豆 (02, typed price). Columns named, so both schemas take them.
  void seed() {
    db::Connection& db = station.database;
    const std::vector<std::tuple<std::string, std::string, bool>> names = {
        {"1", "等级", true},     {"2", "水分", true},     {"3", "杂质", true},   {"11", "水分扣量", false},
        {"12", "杂质扣价", false}, {"13", "卸车费", false},  {"14", "整理费", false}, {"21", "容重", true},
        {"22", "出糙", true},    {"23", "整精", true},    {"24", "色泽", true},  {"25", "气味", true},
        {"26", "黄粒", true},    {"27", "互混", true}};
    // A failed ASSERT leaves only seed(). SetUp still runs its remaining lines, and GoogleTest
    // then skips the test body.
    for (const auto& [code, name, entered] : names) ASSERT_TRUE(t::insert_parameter_name(db, code, name, entered));
    for (const auto& [code, name, scheme, grades] : std::vector<std::tuple<std::string, std::string, int, std::string>>{
             {"01", "玉米", 2, "2.4;2.3;2.2"}, {"02", "大豆", 1, ""}}) {
      execute("INSERT INTO 品种表 (品种编号, 品名, 使用, 定价方案, 票据模板, 打印机, 备用标志, 扦样加量, 等级单价) "
              "VALUES (?, ?, TRUE, ?, '收购票据.grf', '', FALSE, 0, ?)",
              {code, name, scheme, grades});
    }
    formula("01", "12", t::FormulaType::price, "[杂质]*0.01", "4");
    // The constraint names 水分 with the limits 14 and 30; the usual ticket's 15.25 lies between
    // them.
    formula("01", "11", t::FormulaType::weight, "([水分]-14)*0.01*[净重]", "1", "水分", "14", "30");
    formula("01", "13", t::FormulaType::money, "5", "2");
    // Order 2 places this after the formulas of order 1. The empty constraint and the two zeros
    // repeat the defaults, only to reach the order argument.
    formula("01", "14", t::FormulaType::money, "0.5/100*[金额]", "2", "", "0", "0", "2");
    ASSERT_EQ(t::save_amount_formula(db, "01", "[结算单价]*[扣后净重]-[扣款]", "3"), t::AmountSaveResult::inserted);
    ASSERT_EQ(t::save_amount_formula(db, "02", "[结算单价]*[净重]", "2"), t::AmountSaveResult::inserted);
  }

  // A ticket after its gross save.
  void add_pending(const std::string& number, const std::string& variety, const Values& slot_values,
                   const std::string& name = "王五") {
    insert_pending(number, variety, slot_values, 15230, name);
  }

  // A ticket after its tare save, with the values of an earlier price.
  void add_complete(const std::string& number, const std::string& variety = "玉米", const Values& slot_values = kCornSlots,
                    const Values& items = kCornItems) {
    add_pending(number, variety, slot_values);
    // The figures fit together: 15230 − 5210 − 20 = 10000 net, less 125 is 9875; 2.225 − 0.025 =
    // 2.2; 2.2 × 9875 = 21725, less 5 + 112.33 is 21607.67. They are fixed, so another variety or
    // other items passed in change only the rows beside them.
    execute("UPDATE 收购数据表 SET 皮重 = 5210, 掺杂扣量 = 20, 净重 = 10000, 扣量 = 125, 扣价 = 0.025, 扣款 = 117.33, "
            "扣后净重 = 9875, 结算单价 = 2.2, 标准单价 = 2.225, 金额 = 21607.67, 余额 = 21607.67, 皮检完成 = TRUE "
            "WHERE 检质证号 = ?",
            {number});
    for (const auto& [item, value] : items) {
      ASSERT_TRUE(tickets::store::insert_computed_value(station.database, number, item, value));
    }
  }

  std::unique_ptr<TicketModifyWindow> open_window() {
    // The window is shown before it is returned because focus and key presses need a visible one.
    // The caller owns it.
    auto w = std::make_unique<TicketModifyWindow>(station);
    show(*w);
    return w;
  }

  // Types the number into 编辑框1 and presses Enter.
  void search(TicketModifyWindow& w, const std::string& number) {
    w.编辑框1->setFocus();
    w.编辑框1->selectAll();
    // Deleting first means that an empty number really leaves the box empty; typing nothing over a
    // selection would keep the old text.
    QTest::keyClick(w.编辑框1, Qt::Key_Delete);
    type_text(w.编辑框1, number);
    press(w.编辑框1, Qt::Key_Return);
  }

  Rows rows_of(const std::string& number) {
    return query("SELECT 参数名, 参数值, 输入 FROM 收购数据扩展表 WHERE 检质证号 = ? ORDER BY rowid", {number});
  }

  // The boxes a clerk can type into, by name.
  static std::vector<std::string> editable_boxes(const TicketModifyWindow& w) {
    std::vector<std::string> names;
    for (ui::EditBox* box : w.findChildren<ui::EditBox*>()) {
      if (!box->isReadOnly() && box->isEnabled()) names.push_back(box->objectName().toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  // What the form shows, for "the form is unchanged".
  static std::vector<std::string> form(const TicketModifyWindow& w) {
    std::vector<std::string> out = {w.标签_日期->text().toStdString(), w.标签_其它->text().toStdString()};
    for (ui::EditBox* box : w.findChildren<ui::EditBox*>()) {
      if (box != w.编辑框1) out.push_back(box->objectName().toStdString() + "=" + box->text_utf8());
    }
    for (const std::string& c : captions(w)) out.push_back(c);
    return out;
  }

  // Call this before the step that prints: the handler has to be waiting when the print window
  // opens. It refers to w, which must still exist then.
  void expect_print(TicketModifyWindow& w) {
    dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& p) {
      EXPECT_EQ(p.parentWidget(), &w) << "the print window is parented to the modification window";
      click(p.按钮_打印票据);
    });
  }

  const std::vector<std::string> kSellerBoxes = {"编辑框1",      "编辑框_检质证号", "编辑框_姓名",   "编辑框_身份证号",
                                                 "编辑框_住址",  "编辑框_电话",     "编辑框_车种",   "编辑框_车牌号",
                                                 "编辑框_卡号"};
  // Both lists are taken by value, so the caller's stay as they are. The result is sorted to match
  // editable_boxes.
  std::vector<std::string> editable_with(std::vector<std::string> more) const {
    more.insert(more.end(), kSellerBoxes.begin(), kSellerBoxes.end());
    return sorted(more);
  }
};

}  // namespace modify_test
