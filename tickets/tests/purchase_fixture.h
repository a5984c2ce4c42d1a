// What the purchase ticket window tests share: a data file with varieties,
// parameters and vehicle types, the window on a fake weighing seam, and the
// steps of a ticket's two passes.
#pragma once

#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "formulas/tables.h"
#include "platform/ui/controls.h"
#include "testing/window_test.h"
#include "tickets/tests/ticket_window_fixture.h"
#include "tickets/ticket_store.h"
#include "tickets/windows/purchase_ticket_window.h"
#include "tickets/windows/weighing.h"

namespace purchase_test {

using harness::Rows;
using tickets::PurchaseTicketWindow;
namespace t = formulas::tables;

class PurchaseWindowTest : public ticket_windows_test::TicketWindowTest {
 protected:
  // Parameter names: 1 等级, 2 水分, 3 杂质 (entered), 4 to 10 the seven
  // names of fixed boxes, 11 水分扣量, 12 杂质扣价, 13 卸车费 (computed), 14 to
  // 24 further entered names.
  //
  // Varieties: 玉米 (01, by grade, 2.4;2.3;2.2, yard rate 3) records 等级,
  // 水分 and 杂质 in slots and all seven fixed names; 大豆 (02, typed price,
  // rate 0) records 水分, 姓名 and 车牌号; 稻谷 (03, typed price) records
  // nothing; 小麦 (04, by grade) lacks 等级; 杂粮 (05) is not in use.
  void seed() {
    db::Connection& db = station.database;
    const std::vector<std::tuple<std::string, std::string, bool>> names = {
        {"1", "等级", true},       {"2", "水分", true},       {"3", "杂质", true},     {"4", "姓名", true},
        {"5", "身份证号", true},   {"6", "住址", true},       {"7", "联系电话", true}, {"8", "车型", true},
        {"9", "车牌号", true},     {"10", "银行卡号", true},  {"11", "水分扣量", false}, {"12", "杂质扣价", false},
        {"13", "卸车费", false},   {"14", "容重", true},      {"15", "出糙", true},    {"16", "整精", true},
        {"17", "色泽", true},      {"18", "气味", true},      {"19", "黄粒", true},    {"20", "互混", true},
        {"21", "不完善", true},    {"22", "生霉", true},      {"23", "谷外糙", true},  {"24", "热损伤", true}};
    for (const auto& [code, name, entered] : names) ASSERT_TRUE(t::insert_parameter_name(db, code, name, entered));
    add_variety("01", "玉米", true, 2, "2.4;2.3;2.2", 3);
    add_variety("02", "大豆", true, 1, "", 0);
    add_variety("03", "稻谷", true, 1, "", 0);
    add_variety("04", "小麦", true, 2, "1.2", 0);
    add_variety("05", "杂粮", false, 1, "", 0);
    // Assigned out of number order: the slots follow the numbers.
    for (const auto& [code, value] : std::vector<std::pair<std::string, std::string>>{
             {"2", "14.5"}, {"1", "1"}, {"3", "0.5"}, {"4", "张"}, {"5", "x"}, {"6", "y"}, {"7", "z"}, {"8", "w"},
             {"9", "v"}, {"10", "u"}}) {
      assign("01", code, value);
    }
    for (const char* computed : {"11", "12", "13"}) ASSERT_TRUE(t::insert_computed_variety_parameter(db, computed, "01"));
    assign("02", "2", "13");
    assign("02", "4", "");
    assign("02", "9", "");
    assign("04", "2", "14");
    for (const char* vehicle : {"四轮车", "货车", "拖拉机"}) {
      ASSERT_TRUE(db.execute("INSERT INTO 车种表 VALUES (?)", {vehicle}));
    }
  }

  void add_variety(const std::string& code, const std::string& name, bool in_use, int scheme,
                   const std::string& grades, double yard_rate) {
    ASSERT_TRUE(station.database.execute("INSERT INTO 品种表 VALUES (?, ?, ?, ?, '收购票据.grf', '', FALSE, 0, ?, ?)",
                                         {code, name, in_use, scheme, grades, yard_rate}))
        << station.database.last_error();
  }
  void assign(const std::string& variety, const std::string& parameter, const std::string& default_value) {
    ASSERT_TRUE(t::insert_variety_parameter(station.database, {parameter, variety, false, "0", "0", "0", default_value}))
        << station.database.last_error();
  }

  // A pending ticket as the gross save leaves it, with its slot rows.
  void add_pending(const std::string& number, const std::string& variety, const ticket_windows_test::Values& values,
                   bool manual = false, double gross = 15000) {
    insert_pending(number, variety, values, gross, "王五", manual);
  }

  // ---- the weighing seam ----------------------------------------------------------

  // Each weighing takes the next of these (none left: no weight).
  std::deque<std::string> weights;
  std::vector<tickets::WeighingMode> weighings;

  tickets::TakeWeight fake_weighing() {
    return [this](tickets::WeighingMode mode, QWidget&, const std::function<void()>&) -> tickets::TakenWeight {
      weighings.push_back(mode);
      if (weights.empty()) return std::nullopt;
      std::string w = weights.front();
      weights.pop_front();
      return w;
    };
  }

  std::unique_ptr<PurchaseTicketWindow> open_window() { return open_window(fake_weighing()); }
  std::unique_ptr<PurchaseTicketWindow> open_window(tickets::TakeWeight take) {
    auto window = std::make_unique<PurchaseTicketWindow>(station, std::move(take));
    show(*window);
    return window;
  }

  // ---- steps ----------------------------------------------------------------------

  // Types the number and presses Enter.
  void enter_number(PurchaseTicketWindow& w, const std::string& number) {
    w.编辑框_检质证号->setFocus();
    w.编辑框_检质证号->selectAll();
    QTest::keyClick(w.编辑框_检质证号, Qt::Key_Delete);
    type_text(w.编辑框_检质证号, number);
    press(w.编辑框_检质证号, Qt::Key_Return);
  }

  // A new ticket with the variety picked from the list.
  void start_new(PurchaseTicketWindow& w, const std::string& number, const std::string& variety) {
    enter_number(w, number);
    ASSERT_TRUE(w.列表框->isVisible()) << "the variety list is open";
    choose_item(w.列表框, variety);
  }

  static QWidget* focus() { return QApplication::focusWidget(); }
  static std::string name_of(const QWidget* w) { return w ? w->objectName().toStdString() : "(none)"; }

  // The names of the boxes that are enabled, in the order of coloured boxes.
  static std::vector<std::string> enabled_boxes(const PurchaseTicketWindow& w) {
    std::vector<std::string> names;
    for (ui::EditBox* box : w.findChildren<ui::EditBox*>()) {
      if (box->isEnabled() && box->width() > 0) names.push_back(box->objectName().toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static QColor base_of(const QWidget* w) { return w->palette().color(QPalette::Base); }
  static QColor text_colour_of(const QWidget* w) { return w->palette().color(QPalette::Text); }
};

}  // namespace purchase_test
