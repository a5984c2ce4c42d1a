// What the tests of the purchase ticket window and of the ticket
// modification window share: a pending ticket as the gross save leaves it,
// a formula row, the ticket template and its print file, the ticket tables
// row by row, a statement below the data layer, a failure at one step of a
// save, and what the form's slots show.
#pragma once

#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formulas/tables.h"
#include "platform/report/tests/support.h"
#include "platform/ui/controls.h"
#include "shell/windows/main_window.h"
#include "shell/windows/program.h"
#include "testing/test_data_file.h"
#include "testing/window_test.h"
#include "tickets/ticket_store.h"
#include "tickets/windows/ticket_form.h"
#include "tickets/windows/registration.h"
#include "tickets/windows/ticket_group.h"

namespace ticket_windows_test {

using harness::Rows;

// A ticket's parameter values: (参数名, 参数值).
using Values = std::vector<std::pair<std::string, double>>;

// One step of a save made to fail (see fail_one_step), for a table of cases:
// `kind` says which save (or the delete) the case runs.
template <class Kind>
struct FailingStepCase {
  const char* name;
  Kind kind;
  std::string trigger;  // a statement that makes the step fail; "" for the hook
  const char* refused;  // the hook refuses the statement starting so ("BEGIN", "COMMIT")
  const char* message;
  const char* title;
};

template <class Kind>
void PrintTo(const FailingStepCase<Kind>& c, std::ostream* os) {
  *os << c.name;
}

// A trigger that makes every `what` ("INSERT", "UPDATE", "DELETE") on the
// table fail, or (`ignore`) change no row; with `name`, only for the rows
// whose 参数名 it is.
inline std::string failing_trigger(const std::string& what, const std::string& table, const std::string& name = "",
                                   bool ignore = false) {
  return "CREATE TRIGGER f BEFORE " + what + " ON " + table + (name.empty() ? "" : " WHEN NEW.参数名 = '" + name + "'") +
         " BEGIN SELECT RAISE(" + (ignore ? "IGNORE" : "ABORT, 'x'") + "); END";
}

// The main window started on the test's station with the purchase ticket
// menu items, 1000 by 700, and the opener of one item under 收购入库.
// `open` is null when the start failed or there is no such item.
struct TicketMenu {
  TicketMenu(shell::Station& station, const std::string& item) {
    station.database.close();  // the main window's start opens it
    tickets::register_windows(program);
    main = std::make_unique<shell::MainWindow>(station, program.menu);
    const bool started = main->start();
    main->resize(1000, 700);
    if (started) open = program.menu.find("收购入库", item);
  }

  shell::Program program;
  std::unique_ptr<shell::MainWindow> main;
  const shell::MenuOpener* open = nullptr;
};

class TicketWindowTest : public harness::WindowTest {
 protected:
  // A ticket after its gross save, with its slot rows, sold by `name` from
  // 东风乡 on the vehicle 黑A1.
  void insert_pending(const std::string& number, const std::string& variety, const Values& slot_values, double gross,
                      const std::string& name = "王五", bool manual = false) {
    tickets::store::GrossRow g;
    g.number = number;
    g.date = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    g.variety = variety;
    g.address = "东风乡";
    g.card = "6222";
    g.phone = "139";
    g.name = name;
    g.id_number = "2301";
    g.vehicle_type = "四轮车";
    g.plate = "黑A1";
    g.gross = gross;
    g.weigher = kOperatorName;
    g.manual = manual;
    ASSERT_TRUE(tickets::store::insert_gross_ticket(station.database, g)) << station.database.last_error();
    for (const auto& [slot, value] : slot_values) {
      ASSERT_TRUE(tickets::store::insert_slot_value(station.database, number, slot, value));
    }
  }

  // One formula row of a variety.
  void formula(const std::string& variety, const std::string& parameter, formulas::tables::FormulaType type,
               const std::string& text, const std::string& decimals, const std::string& constraint = "",
               const std::string& minimum = "0", const std::string& maximum = "0", const std::string& order = "1") {
    formulas::tables::FormulaEntry f;
    f.variety_code = variety;
    f.parameter_code = parameter;
    f.type = type;
    f.formula = text;
    f.constraint = constraint;
    f.minimum = minimum;
    f.maximum = maximum;
    f.order = order;
    f.decimals = decimals;
    ASSERT_TRUE(formulas::tables::insert_formula(station.database, f)) << station.database.last_error();
  }

  // The shipped ticket template (from `templates`, the shipped 票据 folder)
  // in the program folder; the print goes to pdf().
  void install_ticket_template(const std::string& templates) {
    namespace fs = std::filesystem;
    fs::create_directory(path("票据"));
    fs::copy_file(fs::path(templates) / "收购票据.grf", path("票据/收购票据.grf"));
    tickets::ticket_print_report(station).report.set_print_output_file(pdf());
  }
  std::string pdf() const { return path("票据.pdf"); }

  // The lines of the printed ticket, and the first of `lines` that starts
  // with `label` ("" when none does).
  std::vector<std::string> printed_lines() const { return report_test::pdf_lines(pdf()); }
  static std::string line_starting(const std::vector<std::string>& lines, const std::string& label) {
    for (const std::string& l : lines)
      if (l.rfind(label, 0) == 0) return l;
    return std::string();
  }

  // A statement below the data layer, on a connection of our own: the
  // triggers that make one step of a save fail.
  void raw(const std::string& sql) { test_data::raw_exec(path("sgdat.dat"), sql); }

  // What the ticket tables and the sellers hold, row by row.
  Rows tables() {
    Rows all = query("SELECT * FROM 收购数据表 ORDER BY rowid");
    for (auto& row : query("SELECT * FROM 收购数据扩展表 ORDER BY rowid")) all.push_back(row);
    for (auto& row : query("SELECT * FROM 售粮人 ORDER BY id")) all.push_back(row);
    return all;
  }

  // One step of a save made to fail: by `trigger` (a statement run below the
  // data layer first, "" for none) or by refusing the statement that starts
  // with `refused` ("BEGIN", "COMMIT"; "" for none). `act` then runs with
  // the message expected; afterwards no transaction is open, the tables are
  // as they were and nothing was printed.
  void fail_one_step(const std::string& trigger, const std::string& refused, const std::string& message,
                     const std::string& title, const std::function<void()>& act) {
    if (!trigger.empty()) raw(trigger);
    const Rows before = tables();
    if (!refused.empty()) {
      station.database.set_statement_hook(
          [refused](std::string_view statement) { return statement.rfind(refused, 0) != 0; });
    }
    dialogs.expect_message(message).title(title).icon(ui::Icon::None);
    act();
    station.database.set_statement_hook({});
    EXPECT_FALSE(station.database.in_transaction());
    EXPECT_EQ(tables(), before);
    EXPECT_FALSE(std::filesystem::exists(pdf()));
  }

  template <class Kind>
  void fail_one_step(const FailingStepCase<Kind>& c, const std::function<void()>& act) {
    fail_one_step(c.trigger, c.refused, c.message, c.title, act);
  }

  // Replaces a box's text by typing (the focus goes to it first).
  void retype(ui::EditBox* box, const std::string& text) {
    box->setFocus();
    settle();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    type_text(box, text);
  }

  static std::vector<std::string> captions(const tickets::TicketForm& w) {
    std::vector<std::string> out;
    for (ui::Label* l : w.parameter_labels) out.push_back(l->text().toStdString());
    return out;
  }
  static std::vector<std::string> slot_texts(const tickets::TicketForm& w) {
    std::vector<std::string> out;
    for (ui::EditBox* e : w.parameter_edits) out.push_back(e->text_utf8());
    return out;
  }
};

}  // namespace ticket_windows_test
