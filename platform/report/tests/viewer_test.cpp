// The display viewer's grid, the print viewer's pages, printing and preview.
#include "platform/report/display_viewer.h"
#include "platform/report/print_viewer.h"
#include "platform/report/report.h"
#include "platform/report/tests/support.h"
#include "testing/fake_print_service.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPrintDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace report_test;
using Rows = std::vector<std::vector<std::string>>;

// The 小计 label lands under 姓名 because of its position: the columns before it are 3 and 2 wide, so
// 姓名 covers 5 to 7 and the box's left edge is at 5.2. Changing a width or that edge moves the
// label in the expected rows of many tests below.
const char* const kQuery = R"({"format": "station-report/1",
  "parameters": [{"name": "parameter1"}],
  "report_header": {"height": 1.2, "controls": [
    {"type": "static", "name": "staticbox2", "text": "全部票据", "width": 8, "height": 0.6},
    {"type": "memo", "text": "条件：[#parameter1#]", "top": 0.6, "width": 8, "height": 0.6}]},
  "detail": {"query": "select * from 查询_收购数据",
    "columns": [{"name": "检质证号", "width": 3}, {"name": "品名", "width": 2}, {"name": "姓名", "width": 2},
                {"name": "净重", "width": 2, "format": "0.00", "align": "right"}],
    "groups": [{"name": "g1", "by": "品名", "footer": {"height": 0.6, "controls": [
      {"type": "static", "text": "小计", "left": 5.2, "width": 2, "height": 0.6},
      {"type": "summary", "column": "净重", "align_column": "净重"}]}}]}})";

Table tickets() {
  return table({"检质证号", "品名", "姓名", "净重"}, {{T("T1"), T("玉米"), T("张三"), N(100)},
                                                    {T("T2"), T("玉米"), T("李四"), N(50.5)},
                                                    {T("T3"), T("大豆"), T("王五"), N(70)}});
}

// Gives each test a freshly loaded report with its own data, events and messages. The viewers are
// locals of the test bodies, so they are gone before the report they are attached to.
class Viewers : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::make_shared<MemorySource>();
    // Tables are found by the text of the query, so a test must use the same SQL to get these
    // rows; a query that was not added gives none.
    source_->add("select * from 查询_收购数据", tickets());
    source_->add("select * from 查询_收购数据 where 品名='大豆'", table({"检质证号", "品名", "姓名", "净重"},
                                                                     {{T("T3"), T("大豆"), T("王五"), N(70)}}));
    report_.set_data_source(source_);
    report_.route_events(&events_);
    // Messages are collected here so that tests can check the wording and the number of failures
    // reported.
    report_.set_message_hook([this](const std::string& text) { messages_.push_back(text); });
    // A fatal failure in SetUp keeps the test body from running, so no test works on a report that
    // did not load.
    ASSERT_TRUE(report_.load_from_text(kQuery)) << report_.load_error();
  }

  // Collects the grid as shown: row_texts leaves out hidden columns, so the rows get shorter when
  // a column is hidden.
  Rows grid_rows(const report::DisplayViewer& v) {
    Rows out;
    for (int r = 0; r < v.row_count(); ++r) out.push_back(v.row_texts(r));
    return out;
  }

  Files files_;
  // Shared with the report, so a test can add or replace a table after SetUp and the next run sees
  // it.
  std::shared_ptr<MemorySource> source_;
  report::Report report_;
  report::EventControl events_;
  std::vector<std::string> messages_;
};

TEST_F(Viewers, DisplayShowsRecordsGroupTotalsAndTheHeader) {
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  EXPECT_EQ(viewer.row_count(), 0);  // attached, not started
  viewer.start();
  EXPECT_EQ(viewer.visible_titles(), (std::vector<std::string>{"检质证号", "品名", "姓名", "净重"}));
  EXPECT_EQ(grid_rows(viewer), (Rows{{"T1", "玉米", "张三", "100.00"},
                                     {"T2", "玉米", "李四", "50.50"},
                                     {"", "", "小计", "150.50"},
                                     {"T3", "大豆", "王五", "70.00"},
                                     {"", "", "小计", "70.00"}}));
  // parameter1 has no value yet, so its placeholder is replaced by nothing and the label before it
  // stays.
  const auto header = viewer.data().header.page_texts(0);
  EXPECT_EQ(header, (std::vector<std::string>{"全部票据", "条件："}));
}

TEST_F(Viewers, SqlAndParametersSetBeforeRefreshShowInIt) {
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  // These three changes go to the report, not to the viewer; refresh() is what runs the query
  // again and brings them to the grid and the header.
  report_.apply(report_test::rows_of("select * from 查询_收购数据 where 品名='大豆'"));
  report_.set_parameter("parameter1", "品名=\"大豆\"");
  report_.set_control_text("staticbox2", "2024年3月5日 品名=大豆");
  viewer.refresh();
  EXPECT_EQ(grid_rows(viewer), (Rows{{"T3", "大豆", "王五", "70.00"}, {"", "", "小计", "70.00"}}));
  EXPECT_EQ(viewer.data().header.page_texts(0),
            (std::vector<std::string>{"2024年3月5日 品名=大豆", "条件：品名=\"大豆\""}));
  // A query without rows must also clear the current key, or a caller would go on acting on a
  // ticket that is no longer shown.
  report_.apply(report_test::rows_of("select * from 不存在"));
  viewer.refresh();
  EXPECT_EQ(viewer.row_count(), 0);
  EXPECT_EQ(viewer.column0_text(), "");
  report_.apply(report_test::rows_of(""));
  viewer.refresh();
  EXPECT_EQ(viewer.row_count(), 0);
}

TEST_F(Viewers, ColumnZeroOfTheCurrentRowIsTheKeyEvenWhenHidden) {
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  EXPECT_EQ(viewer.current_row(), 0);
  EXPECT_EQ(viewer.column0_text(), "T1");
  // Row 3 in the grid is the third record, T3, because the subtotal of the first group takes row
  // 2. Grid rows and record numbers part from there on.
  viewer.set_current_row(3);
  EXPECT_EQ(viewer.column0_text(), "T3");
  EXPECT_TRUE(viewer.hide_column("检质证号"));
  EXPECT_FALSE(viewer.hide_column("没有的列"));
  EXPECT_EQ(viewer.visible_titles(), (std::vector<std::string>{"品名", "姓名", "净重"}));
  // The key has left the visible cells, yet the next check still reads it: column0_text goes by
  // the report's first column, not by the first one shown.
  EXPECT_EQ(viewer.row_texts(3), (std::vector<std::string>{"大豆", "王五", "70.00"}));
  EXPECT_EQ(viewer.column0_text(), "T3");
  viewer.set_current_row(2);  // a subtotal is no record
  EXPECT_EQ(viewer.current_record(), -1);
  EXPECT_EQ(viewer.column0_text(), "");
  // Hidden stays hidden across a refresh: the report's column is hidden.
  viewer.refresh();
  EXPECT_EQ(viewer.visible_titles(), (std::vector<std::string>{"品名", "姓名", "净重"}));
  EXPECT_FALSE(report_.detail().column("检质证号")->visible);
}

TEST_F(Viewers, GroupLabelsKeepACellOfTheirOwnWhateverColumnsAreHidden) {
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  ASSERT_EQ(viewer.row_texts(2), (std::vector<std::string>{"", "", "小计", "150.50"}));
  // The label's own column hidden: it moves to the nearest free column shown,
  // never onto a total.
  viewer.hide_column("姓名");
  // Shown now are 检质证号, 品名 and 净重. The label's place was between 品名 and 净重; 净重 holds the total, so
  // the label goes to 品名.
  EXPECT_EQ(viewer.row_texts(2), (std::vector<std::string>{"", "小计", "150.50"}));
  viewer.refresh();
  EXPECT_EQ(viewer.row_texts(2), (std::vector<std::string>{"", "小计", "150.50"}));
  EXPECT_EQ(viewer.row_texts(4), (std::vector<std::string>{"", "小计", "70.00"}));
  // A column before it hidden: it stays over its own column after a refresh.
  report_.detail().column("姓名")->visible = true;
  viewer.hide_column("检质证号");
  // The same texts as before, but in other columns: with 姓名 shown again and 检质证号 hidden, the
  // middle cell is 姓名, the label's own column, and no longer 品名.
  EXPECT_EQ(viewer.row_texts(2), (std::vector<std::string>{"", "小计", "150.50"}));
  viewer.refresh();
  EXPECT_EQ(viewer.visible_titles(), (std::vector<std::string>{"品名", "姓名", "净重"}));
  EXPECT_EQ(viewer.row_texts(2), (std::vector<std::string>{"", "小计", "150.50"}));
  // Hidden through the column dialog, the same.
  viewer.set_dialog_runner([&](QDialog& dialog) {
    // The runner stands in for showing the dialog: it finds the widgets by object name, changes
    // the ticks, clicks a button and hands back the result. Items follow the order of the report's
    // columns, and item 0, hidden above, is left as it is.
    auto* list = dialog.findChild<QListWidget*>("列表_列");
    list->item(1)->setCheckState(Qt::Unchecked);  // 品名
    list->item(2)->setCheckState(Qt::Unchecked);  // 姓名
    dialog.findChild<QPushButton*>("按钮_确定")->click();
    return dialog.result();
  });
  viewer.call("ShowColumnVisibleDlg");
  ASSERT_EQ(viewer.visible_titles(), (std::vector<std::string>{"净重"}));
  EXPECT_EQ(viewer.row_texts(2), (std::vector<std::string>{"150.50"}));  // no free cell: the total stays alone
  report_.detail().column("品名")->visible = true;
  viewer.update_columns();
  // With 品名 shown again there is a free cell, so the label comes back. Having had no place for a
  // while must not lose it.
  EXPECT_EQ(viewer.row_texts(2), (std::vector<std::string>{"小计", "150.50"}));
}

TEST_F(Viewers, TotalsAddedToAGroupFooterShowUnderTheirColumnsInTheBoxsAlignment) {
  // The ticket query's column totals: summary boxes made at run time in the
  // first group's footer, each under its own column, aligned bottom right.
  report_.add_field("水分", "水分");
  // The last argument makes the column start hidden, which is why it is made visible further down,
  // before the viewer starts.
  report_.add_column("水分", "水分", "水分", 2, false);
  report::Band& footer = report_.detail().group(0)->footer;
  // Goes from the last control to the first, because removing one moves those after it down. Here
  // the summary box at 1 is removed and the label at 0 stays.
  for (int i = footer.control_count() - 1; i >= 0; --i)
    if (footer.control_at(i)->kind == report::ControlKind::SummaryBox) footer.remove_control(i);
  // The box's own alignment, set apart from its column's; the alignment checks below expect it to
  // reach the grid as right and bottom.
  footer.add_summary_box("净重", "净重").text_align = 68;
  footer.add_summary_box("水分", "水分").text_align = 68;
  report_.detail().column("水分")->visible = true;
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  EXPECT_EQ(viewer.visible_titles(), (std::vector<std::string>{"检质证号", "品名", "姓名", "净重", "水分"}));
  // 水分 is no column of the rows: blank, and so is its total.
  EXPECT_EQ(viewer.row_texts(0), (std::vector<std::string>{"T1", "玉米", "张三", "100.00", ""}));
  EXPECT_EQ(viewer.row_texts(2), (std::vector<std::string>{"", "", "小计", "150.50", ""}));
  EXPECT_EQ(viewer.row_texts(4), (std::vector<std::string>{"", "", "小计", "70.00", ""}));
  const QAbstractItemModel* model = viewer.grid()->model();
  // The model gives the alignment as a plain number, so it is turned back into Qt's flags before
  // comparing.
  auto alignment = [&](int row, int column) {
    return Qt::Alignment(model->data(model->index(row, column), Qt::TextAlignmentRole).toInt());
  };
  EXPECT_EQ(alignment(2, 3), Qt::AlignRight | Qt::AlignBottom);
  EXPECT_EQ(alignment(0, 3), Qt::AlignRight | Qt::AlignVCenter);  // a record: its column's
  EXPECT_EQ(alignment(2, 2), Qt::AlignLeft | Qt::AlignVCenter);   // the label: its box's
  // Its column hidden, a total is not shown under another one.
  viewer.hide_column("净重");
  // A total goes away with its column while a label moves: 150.50 under 水分 would read as the total
  // of 水分.
  EXPECT_EQ(viewer.row_texts(2), (std::vector<std::string>{"", "", "小计", ""}));
}

TEST_F(Viewers, AReportFooterWithTotalsIsTheGridsLastRowUnderItsColumns) {
  // Loading replaces the fixture's template along with its group, so the three records are rows 0
  // to 2 and the footer is row 3.
  ASSERT_TRUE(report_.load_from_text(R"({"format": "station-report/1",
    "detail": {"query": "select * from 查询_收购数据",
      "columns": [{"name": "检质证号", "width": 3}, {"name": "品名", "width": 2}, {"name": "姓名", "width": 2},
                  {"name": "净重", "width": 2, "format": "0.00", "align": "right"}]},
    "report_footer": {"height": 0.7, "controls": [
      {"type": "static", "text": "合计", "width": 3, "height": 0.6},
      {"type": "summary", "column": "净重", "align_column": "净重", "format": "#,##0.00", "align": 68}]}})"));
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  ASSERT_EQ(viewer.row_count(), 4);
  // 100 + 50.5 + 70 = 220.50. The label's box starts at the left edge, so it falls under the first
  // column.
  EXPECT_EQ(viewer.row_texts(3), (std::vector<std::string>{"合计", "", "", "220.50"}));
  // A footer shown as a grid row takes no height below the grid, or it would appear twice.
  EXPECT_EQ(viewer.data().footer_height_mm, 0.0);
  viewer.set_current_row(3);
  EXPECT_EQ(viewer.current_record(), -1);
  EXPECT_EQ(viewer.column0_text(), "");
  viewer.hide_column("检质证号");
  // The label's column is hidden, so 合计 moves to 品名, the nearest column free of a total.
  EXPECT_EQ(viewer.row_texts(3), (std::vector<std::string>{"合计", "", "220.50"}));
  // No rows, no totals row: the grid stays empty.
  report_.apply(report_test::rows_of("select * from 没有的表"));
  viewer.refresh();
  EXPECT_EQ(viewer.row_count(), 0);
  // Without totals it stays a page below the grid.
  ASSERT_TRUE(report_.load_from_text(R"({"format": "station-report/1",
    "detail": {"query": "select * from 查询_收购数据", "columns": [{"name": "检质证号", "width": 3}]},
    "report_footer": {"height": 0.7, "controls": [{"type": "static", "text": "制表：", "width": 3, "height": 0.6}]}})"));
  // The new template reaches the viewer through start(); it stays attached to the same report
  // throughout.
  viewer.start();
  EXPECT_EQ(viewer.row_count(), 3);
  EXPECT_GT(viewer.data().footer_height_mm, 0.0);
  EXPECT_EQ(viewer.data().footer.page_texts(0), std::vector<std::string>{"制表："});
}

TEST_F(Viewers, AHundredThousandRowsShowWithTheirCellsMadeWhenShown) {
  std::vector<std::vector<Value>> rows;
  rows.reserve(100000);
  // Weights rise by 0.5, so the last record, i = 99999, has 49999.50, and being odd it is 玉米.
  for (int i = 0; i < 100000; ++i)
    rows.push_back({T("T" + std::to_string(i)), T(i % 2 ? "玉米" : "大豆"), T("张三"), N(i * 0.5)});
  // The same SQL text as in SetUp, so this table takes the place of the three tickets.
  source_->add("select * from 查询_收购数据", table({"检质证号", "品名", "姓名", "净重"}, std::move(rows)));
  report_.detail().groups.clear();
  // A group without a "by" column never breaks, so all records fall into one group and its footer
  // comes once, after the last: 100000 + 1 rows.
  report_.detail().groups.push_back(report::Group{});
  report_.detail().groups.back().footer.height = 0.6;
  report_.detail().groups.back().footer.add_summary_box("净重", "净重");
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  ASSERT_EQ(viewer.row_count(), 100001);
  EXPECT_EQ(viewer.row_texts(99999), (std::vector<std::string>{"T99999", "玉米", "张三", "49999.50"}));
  // The sum is 0.5 × (0 + 1 + … + 99999) = 0.5 × 4999950000 = 2499975000. It covers all the
  // records, although few of them fit on a screen.
  EXPECT_EQ(viewer.row_texts(100000), (std::vector<std::string>{"", "", "", "2499975000.00"}));
  viewer.set_current_row(12345);
  EXPECT_EQ(viewer.column0_text(), "T12345");
}

TEST_F(Viewers, DoubleClickOnARecordRowRaisesRowActivated) {
  report::DisplayViewer viewer;
  viewer.resize(600, 400);
  viewer.attach(&report_);
  viewer.start();
  viewer.show();
  // The click positions below come from the grid's layout, so the window has to be on screen
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  QSignalSpy activated(&viewer, &report::DisplayViewer::row_activated);
  QTableView* grid = viewer.grid();
  // The events a real double-click delivers, in order.
  auto double_click = [&](int row) {
    // visualRect is in the viewport's coordinates, so the events are sent to the viewport and not
    // to the table itself.
    const QPointF at = grid->visualRect(grid->model()->index(row, 1)).center();
    const QPointF global = grid->viewport()->mapToGlobal(at);
    // Qt reports the second press of a double-click as MouseButtonDblClick in place of a press,
    // which gives press, release, double-click, release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      // On a release the button is no longer held, so the event names the left button as its cause
      // but lists none as down.
      const bool down = type != QEvent::MouseButtonRelease;
      QMouseEvent event(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(grid->viewport(), &event);
    }
  };
  double_click(1);
  ASSERT_EQ(activated.count(), 1);
  // The clicked row is the current one by now, so a handler of row_activated can read its key from
  // column0_text.
  EXPECT_EQ(viewer.column0_text(), "T2");
  double_click(2);  // the subtotal row
  EXPECT_EQ(activated.count(), 1);
}

TEST_F(Viewers, ColumnVisibilityDialogShowsAndHidesColumns) {
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  report_.add_field("水分", "水分");
  report_.add_column("水分", "水分", "水分", 2, false);
  viewer.start();
  EXPECT_EQ(viewer.visible_titles(), (std::vector<std::string>{"检质证号", "品名", "姓名", "净重"}));

  // Captured by reference, so the one runner confirms the first time and cancels the second.
  bool ok = true;
  viewer.set_dialog_runner([&](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), "ShowColumnVisibleDlg");
    auto* list = dialog.findChild<QListWidget*>("列表_列");
    if (!list || list->count() != 5) {
      // ADD_FAILURE and a return, because the ASSERT macros return nothing and this lambda must
      // return a result.
      ADD_FAILURE() << "the dialog lists every column";
      return static_cast<int>(QDialog::Rejected);
    }
    // The list also holds columns that are hidden, without a tick; otherwise the dialog could not
    // bring them back.
    EXPECT_EQ(list->item(4)->text(), "水分");
    EXPECT_EQ(list->item(4)->checkState(), Qt::Unchecked);
    list->item(4)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Unchecked);
    dialog.findChild<QPushButton*>(ok ? "按钮_确定" : "按钮_取消")->click();
    return dialog.result();
  });
  EXPECT_TRUE(viewer.call("ShowColumnVisibleDlg"));
  EXPECT_EQ(viewer.visible_titles(), (std::vector<std::string>{"检质证号", "品名", "净重", "水分"}));
  EXPECT_TRUE(report_.detail().column("水分")->visible);

  ok = false;  // cancelled: nothing changes
  report_.detail().column("水分")->visible = false;
  viewer.update_columns();
  // The runner ticks 水分 again before it cancels, so its absence afterwards shows the ticks were
  // dropped. 姓名 stays hidden from the confirmed run. This call returns the dialog's result, while
  // call() tells whether the method name is known.
  EXPECT_EQ(viewer.show_column_visible_dialog(), QDialog::Rejected);
  EXPECT_EQ(viewer.visible_titles(), (std::vector<std::string>{"检质证号", "品名", "净重"}));
  EXPECT_FALSE(viewer.call("NoSuchMethod"));
}

TEST_F(Viewers, ColumnVisibilityDialogRunsThroughTheReportsDialogRunner) {
  // The report windows route their report's dialogs (the station's seam);
  // the column dialog called by name on the viewer goes the same way.
  report::DisplayViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  std::vector<std::string> run;
  // The viewer gets no runner of its own here. The name logged once shows that the dialog went
  // through the report's runner.
  report_.set_dialog_runner([&](QDialog& dialog) {
    run.push_back(dialog.objectName().toStdString());
    if (auto* list = dialog.findChild<QListWidget*>("列表_列")) list->item(1)->setCheckState(Qt::Unchecked);
    dialog.findChild<QPushButton*>("按钮_确定")->click();
    return dialog.result();
  });
  EXPECT_TRUE(viewer.call("ShowColumnVisibleDlg"));
  EXPECT_EQ(run, std::vector<std::string>{"ShowColumnVisibleDlg"});
  EXPECT_EQ(viewer.visible_titles(), (std::vector<std::string>{"检质证号", "姓名", "净重"}));
}

TEST_F(Viewers, PrintViewerPrintsThePagesItShowsAndRaisesPrintFinished) {
  // The spies are made before start() so that they catch the events of the first run.
  QSignalSpy fetched(&events_, &report::EventControl::fetch_record);
  QSignalSpy finished(&events_, &report::EventControl::print_finished);
  report::PrintViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  EXPECT_EQ(viewer.page_count(), 1);
  // Once per record: the two subtotal rows raise no fetch_record.
  EXPECT_EQ(fetched.count(), 3);
  EXPECT_EQ(finished.count(), 0);

  const std::string pdf = files_.path("printed.pdf");
  report_.set_print_output_file(pdf);
  // Would show in the header if print() built the pages again, so its absence from the file proves
  // that the pages made by start() were used.
  report_.set_parameter("parameter1", "changed after start");
  ASSERT_TRUE(viewer.print(false));
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(fetched.count(), 3);  // the shown pages were printed, not a new run
  const auto lines = pdf_lines(pdf);
  EXPECT_EQ(find_line(lines, "changed after start"), -1);
  EXPECT_NE(find_line(lines, "T3 大豆 王五 70.00"), -1);

  const QImage image = viewer.render_page(0, 96);
  // A4 is 210 mm wide: 210 / 25.4 × 96 = 793.7, rounded to 794 pixels.
  EXPECT_EQ(image.width(), 794);  // A4 at 96 dpi
  EXPECT_FALSE(image.isNull());
}

TEST_F(Viewers, NoPrinterIsAFailureNeverAPrint) {
  QSignalSpy finished(&events_, &report::EventControl::print_finished);
  // A print service of its own that has other printers, not the machine's.
  fake_print::FakePrintService service;
  service.add_queue("station-test");
  // Declared after the service whose address it takes, so it is destroyed first and the service is
  // there for as long as it is in use.
  const fake_print::UsePrintServer use(service.address());
  report_.set_printer_name("station-test-no-such-printer");
  report::PrintViewer viewer;
  viewer.attach(&report_);
  viewer.start();
  EXPECT_FALSE(viewer.print(false));
  EXPECT_FALSE(report_.print(false));
  EXPECT_EQ(finished.count(), 0);
  // One message for each of the two attempts, the viewer's and the report's own.
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], "打印失败：找不到打印机 station-test-no-such-printer");

  // A file that cannot be written fails the same way.
  report_.set_print_output_file(files_.path("no/such/folder/out.pdf"));
  EXPECT_FALSE(report_.print(false));
  EXPECT_EQ(finished.count(), 0);
  ASSERT_EQ(messages_.size(), 3u);
  // rfind with position 0 tests for a prefix. The reason after it is left open here, as it is not
  // the missing printer of the first two messages.
  EXPECT_EQ(messages_[2].rfind("打印失败：", 0), 0u);
}

TEST_F(Viewers, ThePrintDialogFlagAsksFirst) {
  QSignalSpy finished(&events_, &report::EventControl::print_finished);
  const std::string pdf = files_.path("asked.pdf");
  report_.set_print_output_file(pdf);
  int asked = 0;
  bool accept = false;
  // Returns a result without showing the dialog, so the test does not wait for a user; the cast
  // checks that it is the print dialog that was asked for.
  report_.set_dialog_runner([&](QDialog& dialog) {
    ++asked;
    EXPECT_NE(qobject_cast<QPrintDialog*>(&dialog), nullptr);
    return static_cast<int>(accept ? QDialog::Accepted : QDialog::Rejected);
  });
  EXPECT_FALSE(report_.print(true));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(finished.count(), 0);
  // A refused dialog must stop the print before the file is created, not just hold back the event.
  EXPECT_FALSE(std::filesystem::exists(pdf));
  accept = true;
  EXPECT_TRUE(report_.print(true));
  EXPECT_EQ(finished.count(), 1);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_TRUE(report_.print(false));
  EXPECT_EQ(asked, 2);  // no dialog without the flag
}

TEST_F(Viewers, PreviewShowsThePagesWithTheReportHeaderAsSetThen) {
  report_.set_report_header_visible(false);
  int previews = 0;
  report_.set_dialog_runner([&](QDialog& dialog) {
    ++previews;
    EXPECT_EQ(dialog.windowTitle(), "打印预览");
    auto* viewer = dialog.findChild<report::PrintViewer*>("打印显示器");
    EXPECT_NE(viewer, nullptr);
    // EXPECT_NE lets the lambda go on after a failure, so the pointer is checked again before it
    // is used.
    if (viewer) {
      // The header was hidden when the test began and shown just before the preview, so its text
      // on the page means the pages were built with the setting at that moment.
      EXPECT_EQ(viewer->document().page_texts(0).front(), "全部票据");
    }
    dialog.findChild<QPushButton*>("按钮_关闭")->click();
    return dialog.result();
  });
  // The payments query's way: header shown for the preview only.
  report_.set_report_header_visible(true);
  EXPECT_TRUE(report_.print_preview(true));
  report_.set_report_header_visible(false);
  EXPECT_EQ(previews, 1);

  EXPECT_TRUE(report_.print_preview(false));  // not modal: shown, returns at once
  // The count stays at 1: a preview that is not modal does not go through the dialog runner, so
  // the window has to be looked for among the top-level widgets.
  EXPECT_EQ(previews, 1);
  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "打印预览" && w->isVisible()) window = w;
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isModal());
  // Closed here because the next test looks for a visible window of this same name and could find
  // this one instead.
  window->close();
}

TEST_F(Viewers, PreviewFromAModalWindowBelongsToIt) {
  // The report windows are modal: a preview window of no parent would be
  // blocked by them and could be neither used nor closed.
  QDialog modal;
  modal.setObjectName("报表窗口");
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  // Makes sure the dialog really is the active modal window; without that, the parent check below
  // would prove nothing.
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  EXPECT_TRUE(report_.print_preview(false));
  QWidget* preview = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "打印预览" && w->isVisible()) preview = w;
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->parentWidget(), &modal);
  // The preview is closed before its parent. In Qt a parent also destroys its children, so the
  // preview must not be used once the dialog is gone.
  preview->close();
  modal.close();
}

TEST_F(Viewers, AHandlerMayWaitOnTheUserWhileTheViewerIsShown) {
  // A message box in the per-record event runs an event loop while the
  // viewer is half made; the viewer keeps showing what it had until then.
  report::DisplayViewer viewer;
  viewer.resize(500, 300);
  viewer.attach(&report_);
  viewer.start();
  viewer.show();
  int waits = 0;
  // Connected after the first start(), so the records fetched there are not counted: refresh()
  // gives 3 waits and the print viewer's start() brings them to 6.
  QObject::connect(&events_, &report::EventControl::fetch_record, [&] {
    QEventLoop loop;
    // The timer fires inside the nested loop, while the run is still in the middle of a record.
    // repaint() paints at once and does not queue, so the viewer has to draw in just that state,
    // and quit() then lets the run go on.
    QTimer::singleShot(0, &loop, [&] {
      viewer.repaint();
      loop.quit();
    });
    loop.exec();
    ++waits;
  });
  report_.set_parameter("parameter1", "x");
  viewer.refresh();
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(viewer.row_count(), 5);
  report::PrintViewer print;
  print.attach(&report_);
  print.show();
  print.start();
  EXPECT_EQ(waits, 6);
  // Text 0 of the page is the static title and text 1 the memo, here with the parameter set before
  // the refresh.
  EXPECT_EQ(print.document().page_texts(0)[1], "条件：x");
}

TEST_F(Viewers, ViewersOfAFailedLoadShowNothing) {
  // The fixture had already loaded a template, so the viewers below are empty because the failed
  // load cleared the report.
  EXPECT_FALSE(report_.load(files_.path("none.grf")));
  report::DisplayViewer display;
  display.attach(&report_);
  display.start();
  EXPECT_EQ(display.row_count(), 0);
  EXPECT_TRUE(display.visible_titles().empty());
  report::PrintViewer print;
  print.attach(&report_);
  print.start();
  // The print side differs from the grid: a report with nothing in it still makes one blank page.
  EXPECT_EQ(print.page_count(), 1);
  report::PrintViewer detached;
  // A viewer that was never attached has no report to print and must answer false.
  EXPECT_FALSE(detached.print(false));
}

}  // namespace
