/*
 * Turns the filter row into a query and shows the result in the viewer through a report object
 * borrowed from the station's report group. The constructor loads the template with an empty
 * query, so the list starts without rows. After that, run_filter and show_all_tickets each build a
 * request with a query and a 筛选说明 text and pass it to show_list. A ticket's detail opens modally
 * from the button or from an activated row.
 */
#include "outbound/windows/outbound_query_window.h"

#include "outbound/report_queries.h"
#include "outbound/windows/outbound_report_group.h"
#include "outbound/windows/outbound_ticket_detail_window.h"
#include "shell/windows/main_window.h"
#include "shell/windows/station.h"

namespace outbound {

OutboundQueryWindow::OutboundQueryWindow(shell::Station& station, QWidget* parent)
    : shell::ReportQueryWindow(station, outbound_report_group(station).outbound_query_report, parent) {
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
  // 组合框1 starts at its first item, kNoFilter.
  connect_filter(outbound_filter_items(), outbound_comparison_items());
  // Both tick boxes start unticked and toggled fires only on a change, so the date boxes need
  // their first state set by hand.
  日期框1->setEnabled(false);
  日期框2->setEnabled(false);
  connect(选择框日期1, &QCheckBox::toggled, 日期框1, &QWidget::setEnabled);
  connect(选择框日期2, &QCheckBox::toggled, 日期框2, &QWidget::setEnabled);
  connect(按钮详细信息, &QPushButton::clicked, this, [this] { show_detail(); });
  connect(按钮显示设置, &QPushButton::clicked, this, [this] { show_column_dialog(); });
  connect(显示器, &report::DisplayViewer::row_activated, this, [this] { show_detail(); });

  // A missing template leaves an empty list; so does the empty query.
  report::Request opening;
  opening.template_path = station.path("表格/出库查询.grf");
  opening.detail = db::Query();
  list_report().apply(opening);
  start_list(显示器);
}

bool OutboundQueryWindow::is_column_filter(int kind) const {
  return kind >= kFirstColumnFilter && kind <= kLastColumnFilter;
}

// Collects the whole filter row, including dates whose box is not ticked; the two flags tell
// outbound_filter_query which dates count. The kind and comparison are plain list positions, so
// the order of the items given to connect_filter must agree with what that function expects.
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
  report::Request list;
  list.detail = db::Query(query.sql, query.params);
  list.parameters = {{"筛选说明", query.description}};
  show_list(list);
}

void OutboundQueryWindow::show_all_tickets() {
  report::Request list;
  list.detail = db::Query(all_outbound_tickets_sql());
  list.parameters = {{"筛选说明", kAllOutboundTicketsDescription}};
  show_list(list);
}

// Column 0 of the list holds the ticket number. Without one, as in an empty list, nothing opens.
// The detail window works on its own report object, so the list behind it keeps its content.
void OutboundQueryWindow::show_detail() {
  const std::string number = 显示器->column0_text();
  if (number.empty()) return;
  OutboundTicketDetailWindow detail(station(), number, this);
  station().dialogs().run_modal(detail);
}

void OutboundQueryWindow::list_shown() {
  for (const char* name : kHiddenColumns) 显示器->hide_column(name);
}

}  // namespace outbound
