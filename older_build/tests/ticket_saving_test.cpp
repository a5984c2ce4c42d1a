// A ticket through both passes of the purchase ticket window in the older
// build on its file and in station on the same file upgraded: the same
// amount, 粮食价款 stored only by station; and the shipped ticket template
// printing a ticket of either file.
#include <QApplication>

#include <filesystem>

#include "older_build/tests/builds_fixture.h"
#include "platform/report/tests/support.h"
#include "platform/text/text.h"
#include "tickets/windows/ticket_group.h"
#include "tickets/windows/ticket_print_window.h"

namespace older_test {
namespace {

namespace fs = std::filesystem;
using tickets::PurchaseTicketWindow;
using tickets::TicketPrintWindow;

class TicketSavingTest : public BuildsTest {
 protected:
  void SetUp() override {
    BuildsTest::SetUp();
    if (HasFatalFailure()) return;
    install_templates(folder, older());
    tickets::ticket_print_report(station).report.set_print_output_file(pdf());
    // 玉米, a typed price; 卸车费 5; the amount less it.
    add_parameter_name("13", "卸车费", false);
    add_variety("01", "玉米", 1, "");
    ASSERT_TRUE(t::insert_computed_variety_parameter(station.database, "13", "01"));
    t::FormulaEntry fee;
    fee.variety_code = "01";
    fee.parameter_code = "13";
    fee.type = t::FormulaType::money;
    fee.formula = "5";
    fee.minimum = fee.maximum = "0";
    fee.order = "1";
    fee.decimals = "2";
    ASSERT_TRUE(t::insert_formula(station.database, fee));
    ASSERT_EQ(t::save_amount_formula(station.database, "01", "[结算单价]*[净重]-[扣款]", "2"),
              t::AmountSaveResult::inserted);
  }

  std::string pdf() const { return path("票据.pdf"); }

  // Both passes: 15000 gross, 5000 tare, the price 2.4 typed; the ticket
  // printed.
  void weigh(PurchaseTicketWindow& w, const std::string& number) {
    weights = {"15000"};
    enter_number(w, number);
    ASSERT_TRUE(w.列表框->isVisible()) << "the variety list";
    choose_item(w.列表框, "玉米");
    w.编辑框_姓名->set_text("李四");
    settle();
    // A variety without boxes of its own goes on to the gross weight.
    if (QApplication::focusWidget() != w.按钮_保存) {
      w.编辑框_毛重->setFocus();
      settle();
    }
    ASSERT_EQ(w.编辑框_毛重->text_utf8(), "15000");
    ASSERT_EQ(QApplication::focusWidget(), w.按钮_保存);
    dialogs.expect_message("保存成功!").title("提示");
    click(w.按钮_保存);

    weights = {"5000"};
    enter_number(w, number);
    w.编辑框_皮重->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), w.编辑框_掺杂);
    press(w.编辑框_掺杂, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w.编辑框_单价);
    w.编辑框_单价->selectAll();
    type_text(w.编辑框_单价, "2.4");
    press(w.编辑框_单价, Qt::Key_Return);
    ASSERT_EQ(w.编辑框_金额->text_utf8(), "23995.00");
    dialogs.expect_window<TicketPrintWindow>([&](TicketPrintWindow& p) { click(p.按钮_打印票据); });
    click(w.按钮_保存);
  }

  // The printed line that starts with `label`.
  std::string printed_line(const std::string& label) {
    for (const std::string& line : report_test::pdf_lines(pdf()))
      if (line.rfind(label, 0) == 0) return line;
    return "(no line " + label + ")";
  }
};

TEST_P(TicketSavingTest, TheTicketTemplatePrintsTheGrainPaymentBlankFromAnOlderFile) {
  auto w = open_ticket_window();
  weigh(*w, "J1");
  EXPECT_EQ(printed_line("粮食价款"), older() ? "粮食价款 扣款 5.00 金额 23995.00"
                                              : "粮食价款 24000.00 扣款 5.00 金额 23995.00");
  EXPECT_EQ(printed_line("扣款明细"), "扣款明细 卸车费:5.00;");
}

STATION_FOR_BOTH_BUILDS(TicketSavingTest);

// The older build on its file, then station on the file upgraded in place.
class AmountAcrossTheUpgradeTest : public TicketSavingTest {};

TEST_P(AmountAcrossTheUpgradeTest, TheSameAmountAndTheGrainPaymentOnlyFromStation) {
  {
    auto w = open_ticket_window();
    weigh(*w, "J1");
  }
  EXPECT_EQ(query("SELECT 金额, 余额, 扣款, 结算单价, 皮检完成 FROM 收购数据表 WHERE 检质证号 = 'J1'"),
            (Rows{{"23995", "23995", "5", "2.4", "真"}}));
  EXPECT_TRUE(query("SELECT name FROM pragma_table_info('收购数据表') WHERE name = '粮食价款'").empty());

  upgrade();
  // The older build on the upgraded file still stores no grain payment.
  {
    auto w = open_ticket_window();
    weigh(*w, "J2");
  }
  station.variants = shell::Variants();
  install_templates(folder, false);
  {
    auto w = open_ticket_window();
    weigh(*w, "J3");
  }
  EXPECT_EQ(query("SELECT 检质证号, 金额, 粮食价款 FROM 收购数据表 ORDER BY 检质证号"),
            (Rows{{"J1", "23995", ""}, {"J2", "23995", ""}, {"J3", "23995", "24000"}}));
}

INSTANTIATE_TEST_SUITE_P(OlderThenStation, AmountAcrossTheUpgradeTest, ::testing::Values(harness::Build::Older),
                         harness::build_test_name);

}  // namespace
}  // namespace older_test
