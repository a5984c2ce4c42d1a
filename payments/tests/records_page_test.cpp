// The page "记录" of PaymentsWindow: paging over ids with gaps, the count,
// total and page label, the filter (a value holding a quote, an empty
// value), the links and 转到, the records print and the voucher print to
// PDF, the right button's menu and the double-click.
#include <QComboBox>
#include <QMenu>

#include <algorithm>

#include <memory>

#include "payments/tests/payment_fixture.h"
#include "payments/windows/payment_group.h"
#include "payments/windows/payment_records_page.h"
#include "payments/windows/payment_records_print_window.h"
#include "payments/windows/payments_window.h"
#include "payments/windows/voucher_delete_window.h"
#include "payments/windows/voucher_print_window.h"
#include "platform/report/tests/support.h"
#include "testing/fake_print_service.h"

namespace {

using payments::PaymentRecordsPage;
using payments::PaymentsWindow;
using payments_test::Rows;

// Fixture for the records page, whose rows are payment lines and not vouchers. Both print reports
// write to PDF files by default, and a test that wants a real print job clears that path first.
// Tests open the window through open() and reach the page from it.
class RecordsPageTest : public payments_test::PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    install_templates();
    payments::PaymentGroup& group = payments::payment_group(station);
    group.voucher_report.set_print_output_file(path("付款单.pdf"));
    group.payment_records_print_report.set_print_output_file(path("付款记录.pdf"));
  }
  void TearDown() override {
    window.reset();
    PaymentsTest::TearDown();
  }

  // 15 vouchers of two lines (30 records) with gaps in the line ids;
  // voucher 7 pays O'Brien.
  void thirty_records() {
    // The header amounts match the two lines: 100.5 + 50 = 150.5 payable and 100.5 + 20 = 120.5
    // paid. Odd vouchers go to 王五 and even ones to 李四, except voucher 7.
    for (int v = 1; v <= 15; ++v) {
      char number[16];
      std::snprintf(number, sizeof number, "20240305%03d", v);
      const std::string payee = v == 7 ? "O'Brien" : (v % 2 ? "王五" : "李四");
      add_voucher(number, 150.5, 120.5, payee);
      add_line(number, "J" + std::to_string(v) + "a", 100.5, 100.5, payee);
      add_line(number, "J" + std::to_string(v) + "b", 50, 20, payee);
      // A placeholder line after each third voucher uses up an id and is deleted at the end. Page
      // borders worked out from ids would then be off, while the listed positions must still run
      // without a break.
      if (v % 3 == 0) execute("insert into 付款明细 (付款单号, 检质证号) values ('x', 'gap')");
    }
    execute("delete from 付款明细 where 检质证号='gap'");
  }

  PaymentRecordsPage& open() {
    window = std::make_unique<PaymentsWindow>(station);
    show(*window);
    window->高级选择夹1->setCurrentIndex(PaymentsWindow::kRecordsPage);
    settle();
    return window->records_page();
  }

  std::string text(const QLabel* l) { return l->text().toStdString(); }
  std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    for (const auto& row : grid_rows(window->records_page().高级表格记录)) out.push_back(row[static_cast<std::size_t>(c)]);
    return out;
  }
  // The first column holds the running position in the list, not the line's id, so a page is
  // expected to show plain consecutive numbers.
  std::vector<std::string> positions(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
    return out;
  }
  void filter(PaymentRecordsPage& p, const std::string& field, const std::string& relation, const std::string& value) {
    select_item(p.组合框筛选字段, field);
    select_item(p.组合框筛选操作符, relation);
    p.编辑框筛选值->clear();
    type_text(p.编辑框筛选值, value);
    click(p.按钮筛选);
  }

  std::unique_ptr<PaymentsWindow> window;
};

TEST_F(RecordsPageTest, PagesOfFourteenWithCountTotalAndLinks) {
  thirty_records();
  PaymentRecordsPage& p = open();
  // 30 records at 14 to a page make 14 + 14 + 2. The total below is 15 vouchers of 120.5, that is
  // 1807.5.
  EXPECT_EQ(text(p.标签页码), "1/3");
  EXPECT_EQ(text(p.标签付款合计), "已付款合计：1807.5元");
  EXPECT_EQ(column(0), positions(1, 14));
  // The second line of voucher 1: 50 payable, 20 paid and 30 left. The columns combine the line
  // with its voucher and its ticket.
  EXPECT_EQ(grid_rows(p.高级表格记录)[1],
            (std::vector<std::string>{"2", "20240305001", "2024年3月5日", "赵会计", "6222000011112222", "王五",
                                      "230102198001011234", "6222021234567890", "50", "20", "30", "J1b", "玉米", "王五",
                                      "黑A12345", "备注20240305001"}));
  EXPECT_EQ(p.高级表格记录->item(1, 8)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(p.高级表格记录->columnCount(), 16);

  click(p.超级链接框后页);
  EXPECT_EQ(text(p.标签页码), "2/3");
  EXPECT_EQ(column(0), positions(15, 28));
  // Fourteen lines are seven whole vouchers, so page 2 begins with the first line of voucher 8.
  EXPECT_EQ(column(11).front(), "J8a");
  click(p.超级链接框后页);
  EXPECT_EQ(text(p.标签页码), "3/3");
  EXPECT_EQ(column(0), positions(29, 30));
  EXPECT_EQ(column(11), (std::vector<std::string>{"J15a", "J15b"}));
  click(p.超级链接框后页);
  click(p.超级链接框尾页);
  EXPECT_EQ(text(p.标签页码), "3/3") << "no page 4";
  click(p.超级链接框前页);
  EXPECT_EQ(text(p.标签页码), "2/3");
  click(p.超级链接框首页);
  EXPECT_EQ(text(p.标签页码), "1/3");
  click(p.超级链接框前页);
  EXPECT_EQ(text(p.标签页码), "1/3");
  click(p.超级链接框尾页);
  EXPECT_EQ(column(0), positions(29, 30));
  EXPECT_EQ(p.payment_page, 3);
}

TEST_F(RecordsPageTest, PagesAreCountedOnceAndReadByTheirIdsUntilASave) {
  thirty_records();
  PaymentRecordsPage& p = open();
  int counts = 0;
  std::vector<std::string> skipping;
  // Set after the page has opened, so the count made on opening is not included. Returning true
  // lets the statement run.
  station.database.set_statement_hook([&](std::string_view s) {
    if (s.find("select count(*), sum(") == 0) ++counts;
    std::string lower(s);
    // The cast to unsigned char matters because the statements hold UTF-8 text, and tolower is
    // undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("offset") != std::string::npos) skipping.emplace_back(s);
    return true;
  });
  // The element type is spelled out because the links and the button are of different classes,
  // from which no common type would be deduced.
  for (QWidget* link : std::initializer_list<QWidget*>{p.超级链接框后页, p.超级链接框后页, p.超级链接框前页,
                                                       p.超级链接框尾页, p.超级链接框首页, p.按钮_全部记录})
    click(link);
  EXPECT_EQ(text(p.标签页码), "1/3");
  filter(p, "收款人", "等于", "王五");
  // The same filter again must be served from the count already made. The link after it goes back
  // to the unfiltered records, whose count is also still known.
  filter(p, "收款人", "等于", "王五");
  click(p.超级链接框后页);
  EXPECT_EQ(text(p.标签页码), "2/3");
  EXPECT_EQ(counts, 1) << "only the payee's records were counted";
  EXPECT_EQ(skipping, std::vector<std::string>{}) << "no page passes over the records before it";

  // A saved voucher is counted and listed at once.
  add_ticket("P1", 70, "张三");
  payments::Voucher v;
  v.number = "20240306001";
  v.day = QDate(2024, 3, 6);
  // Amounts in the voucher are in hundredths: 7000 is the 70 of the ticket, and the total rises
  // from 1807.5 to 1877.5.
  v.payable = v.paid = 7000;
  v.payee = "张三";
  payments::VoucherLine line;
  line.ticket_no = "P1";
  line.payable = 7000;
  line.paid = 7000;
  line.balance = 0;
  v.lines = {line};
  // Stored straight through the database and not through the page, so the page has to notice the
  // change by itself at the next link.
  ASSERT_EQ(payments::store_voucher(station.database, v).outcome, payments::SaveOutcome::Saved);
  click(p.超级链接框尾页);
  // 31 records still fit on three pages; the new line is the third on the last one.
  EXPECT_EQ(text(p.标签页码), "3/3");
  EXPECT_EQ(column(11), (std::vector<std::string>{"J15a", "J15b", "P1"}));
  EXPECT_EQ(text(p.标签付款合计), "已付款合计：1877.5元");
  EXPECT_EQ(counts, 2);
}

TEST_F(RecordsPageTest, NoRecords) {
  PaymentRecordsPage& p = open();
  EXPECT_EQ(text(p.标签付款合计), "已付款合计：0元");
  // Without records there are no pages, yet the current page stays 1. The forward and last links
  // must leave it there.
  EXPECT_EQ(text(p.标签页码), "1/0");
  EXPECT_EQ(p.高级表格记录->rowCount(), 0);
  click(p.超级链接框后页);
  click(p.超级链接框尾页);
  EXPECT_EQ(text(p.标签页码), "1/0") << "never 2/0";
  dialogs.expect_message("页码超范围").title("").icon(ui::Icon::Critical);
  click(p.超级链接框转到);
}

TEST_F(RecordsPageTest, GoToRefusesWhatIsNoPage) {
  thirty_records();
  PaymentRecordsPage& p = open();
  // Zero, a negative number, text, one page too many and an empty box get the same message, and
  // the list stays on page 1.
  for (const char* bad : {"0", "-1", "abc", "4", ""}) {
    p.编辑框页->setText(bad);
    dialogs.expect_message("页码超范围").icon(ui::Icon::Critical);
    click(p.超级链接框转到);
    EXPECT_EQ(text(p.标签页码), "1/3") << bad;
  }
  p.编辑框页->setText("3");
  click(p.超级链接框转到);
  EXPECT_EQ(text(p.标签页码), "3/3");
  // The fraction is cut off, not rounded: 2.7 leads to page 2. Starting from page 3 makes the move
  // visible, and rounding would have stayed there.
  p.编辑框页->setText("2.7");
  click(p.超级链接框转到);
  EXPECT_EQ(text(p.标签页码), "2/3");
}

TEST_F(RecordsPageTest, FilterOnAValueWithAQuoteAndTheLinksAfterIt) {
  thirty_records();
  PaymentRecordsPage& p = open();
  EXPECT_EQ(items(p.组合框筛选字段),
            (std::vector<std::string>{"收款人", "收款账号", "付款人", "付款账号", "品种", "姓名", "车号", "单号"}));
  EXPECT_FALSE(p.组合框筛选字段->isEditable());
  // Starts from page 3, which the filtered list with its single page does not have, so the page
  // number must be brought down to 1.
  click(p.超级链接框尾页);
  filter(p, "收款人", "等于", "O'Brien");
  EXPECT_EQ(text(p.标签页码), "1/1") << "the page is held to the filtered pages";
  EXPECT_EQ(column(11), (std::vector<std::string>{"J7a", "J7b"}));
  EXPECT_EQ(text(p.标签付款合计), "已付款合计：120.5元");
  click(p.超级链接框后页);
  EXPECT_EQ(text(p.标签页码), "2/3") << "a link lists page 2 of all records";

  filter(p, "单号", "大于", "20240305013");
  EXPECT_EQ(text(p.标签页码), "1/1");
  // Greater than leaves out voucher 013 itself; the two after it have two lines each.
  EXPECT_EQ(column(1), (std::vector<std::string>{"20240305014", "20240305014", "20240305015", "20240305015"}));
  click(p.按钮_全部记录);
  EXPECT_EQ(text(p.标签页码), "1/3");

  p.编辑框筛选值->clear();
  dialogs.expect_message("必须输入筛选的值").title("").icon(ui::Icon::None);
  click(p.按钮筛选);
  EXPECT_TRUE(p.编辑框筛选值->hasFocus());
}

TEST_F(RecordsPageTest, TheFilterBoxIsGreenWhileItHasTheFocus) {
  PaymentRecordsPage& p = open();
  EXPECT_EQ(p.编辑框筛选值->palette().color(QPalette::Base), QColor(255, 255, 255));
  click(p.编辑框筛选值);
  EXPECT_EQ(p.编辑框筛选值->palette().color(QPalette::Base), QColor(0, 255, 0));
  // Another input has to take the focus for the colour to go back.
  click(p.编辑框页);
  EXPECT_EQ(p.编辑框筛选值->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(RecordsPageTest, ALineWithoutItsVoucherIsListedPrintedAndDeletable) {
  add_ticket("J9", 10, "孤单");
  // Adds a line without a voucher header, so the voucher's columns stay blank in the list while
  // the ticket's columns are filled. The ticket has 10 left after the 20 paid here.
  add_line("20240301009", "J9", 30, 20, "孤单");
  PaymentRecordsPage& p = open();
  const Rows rows = grid_rows(p.高级表格记录);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "", "", "", "", "", "", "", "30", "20", "10", "J9", "玉米", "孤单",
                                               "黑A12345", ""}));
  // The voucher number comes from the line.
  dialogs.expect_window<payments::VoucherPrintWindow>([&](payments::VoucherPrintWindow& v) {
    const std::vector<std::string> texts = v.打印显示器付款单->document().page_texts(0);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "J9"), texts.end()) << "its line prints without a header";
  });
  double_click_cell(p.高级表格记录, 0, 1);
  dialogs.expect_window<payments::VoucherDeleteWindow>([&](payments::VoucherDeleteWindow& d) {
    EXPECT_EQ(d.delete_voucher_no, "20240301009");
    EXPECT_EQ(d.标签1->text().toStdString(), "单号：20240301009");
    EXPECT_EQ(d.高级表格->rowCount(), 1);
    click(d.按钮删除整单);
  });
  // The voucher number cannot come from the clicked row's cell, which is empty; the dialog still
  // has to receive the one stored in the line.
  right_click_cell(p.高级表格记录, 0, 3);
  choose_menu_item(p.del, "删除付款");
  // Deleting gives the paid amount back to the ticket: 10 + 20 = 30.
  EXPECT_EQ(balance_of("J9"), "30");
  EXPECT_EQ(p.高级表格记录->rowCount(), 0) << "the records are listed again";
}

TEST_F(RecordsPageTest, RightButtonSelectsTheRowAndItsMenuOpensTheDeletion) {
  thirty_records();
  PaymentRecordsPage& p = open();
  ASSERT_EQ(p.del->objectName().toStdString(), "del");
  // Another row is selected first, so that finding row 4 selected shows the right button did it.
  p.高级表格记录->select_row(0);
  right_click_cell(p.高级表格记录, 4, 5);
  EXPECT_EQ(p.高级表格记录->selected_row(), 4);
  EXPECT_TRUE(p.del->isVisible());
  ASSERT_EQ(p.del->actions().size(), 1);
  EXPECT_EQ(p.del->actions().front()->text().toStdString(), "删除付款");
  bool opened = false;
  dialogs.expect_window<payments::VoucherDeleteWindow>([&](payments::VoucherDeleteWindow& d) {
    opened = true;
    EXPECT_EQ(d.windowTitle().toStdString(), "删除付款");
    // With two lines to a voucher, rows 4 and 5 belong to voucher 3.
    EXPECT_EQ(d.delete_voucher_no, "20240305003");
    EXPECT_EQ(d.parentWidget(), window.get());
    EXPECT_TRUE(d.isModal());
  });
  choose_menu_item(p.del, "删除付款");
  EXPECT_TRUE(opened);
}

TEST_F(RecordsPageTest, TheDoubleClickPrintsTheRowsVoucher) {
  thirty_records();
  PaymentRecordsPage& p = open();
  bool shown = false;
  dialogs.expect_window<payments::VoucherPrintWindow>([&](payments::VoucherPrintWindow& v) {
    shown = true;
    EXPECT_EQ(v.windowTitle().toStdString(), "付款单");
    // The document must be ready before the dialog appears, as its page count is read here without
    // any further step.
    EXPECT_EQ(v.打印显示器付款单->page_count(), 1) << "filled before it is shown";
    const QSize viewer = v.打印显示器付款单->size();
    EXPECT_EQ(viewer, QSize(v.width() - 20, v.height() - 44));
    // Registered inside the outer callback, because the printer dialog opens from the button of
    // the voucher window while that window is still open.
    dialogs.expect_window("打印对话框", [](QDialog& d) { d.accept(); });
    click(v.按钮打印);
  });
  // Row 5 is the second line of voucher 3. The print must hold both of its lines, not just the one
  // clicked.
  double_click_cell(p.高级表格记录, 5, 2);
  EXPECT_TRUE(shown);
  const std::vector<std::string> lines = report_test::pdf_lines(path("付款单.pdf"));
  ASSERT_FALSE(lines.empty()) << "nothing printed";
  const auto has = [&](const std::string& text) { return report_test::find_line(lines, text) >= 0; };
  EXPECT_TRUE(has("付款单"));
  EXPECT_TRUE(has("单号：20240305003 日期：2024年3月5日"));
  EXPECT_TRUE(has("付款人 赵会计 付款账号 6222000011112222"));
  EXPECT_TRUE(has("收款人 王五 收款账号 6222021234567890"));
  EXPECT_TRUE(has("身份证号 230102198001011234 备注 备注20240305003"));
  EXPECT_TRUE(has("应付金额：150.50元 实付金额：120.50元"));
  EXPECT_TRUE(has("J3a 玉米 王五 黑A12345 6222021234567890 100.50 100.50 0.00"));
  EXPECT_TRUE(has("J3b 玉米 王五 黑A12345 6222021234567890 50.00 20.00 30.00"));
  EXPECT_TRUE(has("合计 150.50 120.50"));
  EXPECT_FALSE(has("J4a")) << "only that voucher's lines";
}

TEST_F(RecordsPageTest, TheVoucherGoesToThePrinterUnderItsNumber) {
  thirty_records();
  PaymentRecordsPage& p = open();
  // Clears the PDF path of SetUp; with it set, the job would go to the file and not to the print
  // service.
  payments::payment_group(station).voucher_report.set_print_output_file("");
  fake_print::FakePrintService service;
  service.add_queue("station-test");
  // Declared after the service, so the print server setting is undone before the service goes
  // away.
  const fake_print::UsePrintServer use(service.address());
  dialogs.expect_window<payments::VoucherPrintWindow>([&](payments::VoucherPrintWindow& v) {
    dialogs.expect_window("打印对话框", [](QDialog& d) {
      auto* printers = d.findChild<QComboBox*>("printers");
      EXPECT_TRUE(printers && printers->currentText() == "station-test");
      d.accept();
    });
    click(v.按钮打印);
  });
  double_click_cell(p.高级表格记录, 5, 2);
  const std::vector<fake_print::Job> jobs = service.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "station-test");
  // The job carries the voucher number as its name, which tells the jobs apart in the queue.
  EXPECT_EQ(jobs[0].name, "20240305003");
}

TEST_F(RecordsPageTest, TheRecordsPrintTakesTheFilter) {
  thirty_records();
  PaymentRecordsPage& p = open();
  select_item(p.组合框筛选字段, "收款人");
  // The filter button is not clicked: the print takes field, relation and value directly from the
  // boxes.
  type_text(p.编辑框筛选值, "O'Brien");
  dialogs.expect_window<payments::PaymentRecordsPrintWindow>([&](payments::PaymentRecordsPrintWindow& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "付款记录打印预览");
    EXPECT_EQ(w.打印显示器付款记录->size(), QSize(w.width() - 21, w.height() - 44));
    dialogs.expect_window("打印对话框", [](QDialog& d) { d.accept(); });
    click(w.按钮打印);
  });
  click(p.按钮打印);
  std::vector<std::string> lines = report_test::pdf_lines(path("付款记录.pdf"));
  const auto has = [&](const std::string& text) { return report_test::find_line(lines, text) >= 0; };
  EXPECT_TRUE(has("付款记录"));
  // The quote is shown doubled, as in an SQL literal, so the memo box holds the condition and not
  // the typed value.
  EXPECT_TRUE(has("筛选条件： 收款人='O''Brien'")) << "MemoBoxWhere shows the filter";
  EXPECT_TRUE(has("20240305007 2024-03-05 赵会计"));
  EXPECT_TRUE(has("J7a O'Brien 黑A12345 玉米 100.50 100.50"));
  EXPECT_FALSE(has("J6a"));
  EXPECT_TRUE(has("已付款合计： 150.50 120.50"));

  // Without a value: every record, and the memo box as the template has it.
  p.编辑框筛选值->clear();
  dialogs.expect_window<payments::PaymentRecordsPrintWindow>([&](payments::PaymentRecordsPrintWindow& w) {
    dialogs.expect_window("打印对话框", [](QDialog& d) { d.accept(); });
    click(w.按钮打印);
  });
  click(p.按钮打印);
  // The lambda above holds this vector by reference, so reading the file again makes the checks
  // below search the second print.
  lines = report_test::pdf_lines(path("付款记录.pdf"));
  EXPECT_TRUE(has("筛选条件： 全部记录"));
  EXPECT_TRUE(has("J1a"));
  EXPECT_TRUE(has("J15b"));
  // 15 vouchers of 150.50 payable and 120.50 paid.
  EXPECT_TRUE(has("已付款合计： 2257.50 1807.50"));
}

}  // namespace
