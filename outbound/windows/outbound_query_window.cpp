/*
 * Turns the filter controls into SQL, gives it to a report that lives on the Station and shows the
 * result in a viewer attached to that report. Both ways of filling the list set the SQL and the
 * description parameter, then go through refresh_list, which reruns the viewer, hides the columns
 * again and tells a failure. The report outlives the window, so the constructor lends it a viewer
 * and a dialog parent and the destructor takes both back. A ticket's detail gets its number
 * through the outbound report group, not through an argument.
 */
#include "outbound/windows/outbound_query_window.h"

#include "outbound/report_queries.h"
#include "outbound/windows/outbound_report_group.h"
#include "outbound/windows/outbound_ticket_detail_window.h"
#include "platform/text/text.h"
#include "shell/windows/main_window.h"
#include "shell/windows/station.h"

namespace outbound {

namespace {

// Display option 1: the current row selected as a whole row.
constexpr int kWholeRowSelection = 1;

}  // namespace

OutboundQueryWindow::OutboundQueryWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent), report_(outbound_report_group(station).outbound_query_report) {
  setObjectName("OutboundQueryWindow");
  setWindowTitle("票据查询");
  set_design_size(kWidth, kHeight);
  const shell::ScreenPoint at = shell::center_in_main_window(station, kWidth, kHeight);
  move(at.left, at.top);

  place_controls({
      {选择框日期1, "选择框日期1", "日期：", 10, 11, 64, 24},
      {日期框1, "日期框1", "", 76, 10, 132, 26},
      {选择框日期2, "选择框日期2", "结束日期：", 222, 11, 92, 24},
      {日期框2, "日期框2", "", 316, 10, 132, 26},
      {组合框1, "组合框1", "", 464, 10, 110, 26},
      {组合框2, "组合框2", "", 584, 10, 96, 26},
      {编辑框1, "编辑框1", "", 690, 10, 160, 26},
      {按钮_查询, "按钮_查询", "过虑查询", 10, 44, 100, 30},
      {按钮_所有票据, "按钮_所有票据", "所有票据", 120, 44, 100, 30},
      {按钮详细信息, "按钮详细信息", "详细信息", 230, 44, 100, 30},
      {按钮显示设置, "按钮显示设置", "显示列设置", 340, 44, 100, 30},
      {显示器, "显示器", "", 0, 80, 912, 528},
  });
  日期框1->setDate(text::today());
  日期框2->setDate(text::today());
  // A date can be edited once its check box is ticked; the toggled connections below keep each
  // pair in step.
  日期框1->setEnabled(false);
  日期框2->setEnabled(false);
  for (const std::string& item : outbound_filter_items()) 组合框1->add_item(item);
  for (const std::string& item : outbound_comparison_items()) 组合框2->add_item(item);
  组合框1->setCurrentIndex(kNoFilter);
  组合框2->setCurrentIndex(0);
  // The index was set before its handler is connected, so the first visibility has to be worked
  // out by hand.
  show_comparison();

  connect(选择框日期1, &QCheckBox::toggled, 日期框1, &QWidget::setEnabled);
  connect(选择框日期2, &QCheckBox::toggled, 日期框2, &QWidget::setEnabled);
  connect(组合框1, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { show_comparison(); });
  connect(按钮_查询, &QPushButton::clicked, this, [this] { run_filter(); });
  connect(按钮_所有票据, &QPushButton::clicked, this, [this] { show_all_tickets(); });
  connect(按钮详细信息, &QPushButton::clicked, this, [this] { show_detail(); });
  connect(按钮显示设置, &QPushButton::clicked, this, [this] { show_column_dialog(); });
  connect(显示器, &report::DisplayViewer::row_activated, this, [this] { show_detail(); });

  // A missing template leaves an empty list.
  report_.load(station.path("表格/出库查询.grf"));
  report_.set_connection(station.report_connection_string());
  report_.set_sql("");
  report_.set_dialog_parent(this);
  显示器->attach(&report_);
  显示器->set_display_option(kWholeRowSelection);
  显示器->start();
  hide_columns();
  tell_query_failure();
}

OutboundQueryWindow::~OutboundQueryWindow() {
  // The report lives on for the run; nothing of this window may stay in it.
  显示器->attach(nullptr);
  report_.set_dialog_parent(nullptr);
}

// A column filter needs an operator and a value, so both boxes show for indexes from
// kFirstColumnFilter to kLastColumnFilter, ends included. For another choice they are hidden but
// keep their contents.
void OutboundQueryWindow::show_comparison() {
  const int index = 组合框1->currentIndex();
  const bool column = index >= kFirstColumnFilter && index <= kLastColumnFilter;
  组合框2->setVisible(column);
  编辑框1->setVisible(column);
}

// Copies the controls as they stand, even disabled dates and hidden boxes; the ticks and the kind
// go along to tell which of them count. The combo indexes are passed as they are, so the item
// order must agree with outbound_filter_query.
void OutboundQueryWindow::run_filter() {
  OutboundFilter filter;
  filter.first_date_ticked = 选择框日期1->isChecked();
  filter.first_date = 日期框1->date();
  filter.second_date_ticked = 选择框日期2->isChecked();
  filter.second_date = 日期框2->date();
  filter.kind = 组合框1->currentIndex();
  filter.comparison = 组合框2->currentIndex();
  filter.value = 编辑框1->text_utf8();
  const OutboundFilterQuery query = outbound_filter_query(filter);
  report_.set_sql(query.sql);
  report_.set_parameter("筛选说明", query.description);
  refresh_list();
}

void OutboundQueryWindow::show_all_tickets() {
  report_.set_parameter("筛选说明", kAllOutboundTicketsDescription);
  report_.set_sql(all_outbound_tickets_sql());
  refresh_list();
}

// Serves the button and an activated row alike, and does nothing when column 0 gives no text. The
// number must be in the group before the detail window is constructed, because that constructor
// builds its SQL from it.
void OutboundQueryWindow::show_detail() {
  const std::string number = 显示器->column0_text();
  if (number.empty()) return;
  outbound_report_group(station()).detail_outbound_no = number;
  OutboundTicketDetailWindow detail(station(), this);
  station().dialogs().run_modal(detail);
}

void OutboundQueryWindow::show_column_dialog() { 显示器->call("ShowColumnVisibleDlg"); }

void OutboundQueryWindow::refresh_list() {
  显示器->refresh();
  hide_columns();
  tell_query_failure();
}

void OutboundQueryWindow::hide_columns() {
  for (const char* name : kHiddenColumns) 显示器->hide_column(name);
}

void OutboundQueryWindow::tell_query_failure() {
  // An empty list with no word would read as "no tickets".
  if (!report_.query_error().empty()) message("查询失败：" + report_.query_error(), {}, ui::Icon::Critical);
}

}  // namespace outbound
