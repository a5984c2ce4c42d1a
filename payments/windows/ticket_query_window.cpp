#include "payments/windows/ticket_query_window.h"

#include <QResizeEvent>

#include <algorithm>

#include "formulas/tables.h"
#include "payments/ticket_query.h"
#include "payments/windows/query_group.h"
#include "payments/windows/sum_columns_dialog.h"
#include "payments/windows/ticket_detail_window.h"
#include "platform/text/text.h"
#include "shell/windows/station.h"

namespace payments {

namespace {

// The width of a parameter column added at open, in cm.
constexpr double kParameterColumnWidth = 1.8;

}  // namespace

TicketQueryWindow::TicketQueryWindow(shell::Station& station, QWidget* parent)
    : shell::ReportQueryWindow(station, query_group(station).ticket_query_report, parent) {
  setObjectName("TicketQueryWindow");
  setWindowTitle("票据查询");
  // Resizable: the viewer follows the window's size.
  resize(kDesignWidth, kDesignHeight);

  place_controls({
      ui::ControlRow::caption("起始日期：", 10, 13, 72),
      {日期框1, "日期框1", "", 82, 10, 132, 26},
      ui::ControlRow::caption("结束日期：", 228, 13, 72),
      {日期框2, "日期框2", "", 300, 10, 132, 26},
      {组合框1, "组合框1", "", 448, 10, 130, 26},
      {组合框2, "组合框2", "", 588, 10, 96, 26},
      {编辑框1, "编辑框1", "", 694, 10, 150, 26},
      {按钮_查询, "按钮_查询", "过虑查询", 10, 44, 100, 30},
      {按钮_所有票据, "按钮_所有票据", "所有票据", 120, 44, 100, 30},
      {按钮_列设置, "按钮_列设置", "显示列设置", 230, 44, 100, 30},
      {按钮_统计, "按钮_统计", "统计列设置", 340, 44, 100, 30},
      {查询显示器1, "查询显示器1", "", 0, 80, kDesignWidth - 16, kDesignHeight - 118},
  });
  connect_filter(ticket_filter_items(), comparison_items());
  connect(按钮_列设置, &QPushButton::clicked, this, [this] { show_column_dialog(); });
  connect(按钮_统计, &QPushButton::clicked, this, [this] { show_sum_columns(); });
  connect(查询显示器1, &report::DisplayViewer::row_activated, this, [this] { show_detail(); });

  load_report();
  组合框1->setCurrentIndex(kAllTicketsFilter);
  show_comparison();
}

void TicketQueryWindow::load_report() {
  // A missing template leaves an empty report; it is read anew at every
  // open, which also drops the totals of the last one. At open it shows the
  // template's own query.
  report::Request opening;
  opening.template_path = station().path("表格/查询.grf");
  report::Report& report = list_report();
  report.apply(opening);
  for (const std::string& name : formulas::tables::non_basic_parameter_names(station().database)) {
    组合框1->add_item(name);
    report.add_field(name, name);
    report.add_column(name, name, name, kParameterColumnWidth, false);
  }
  start_list(查询显示器1);
}

bool TicketQueryWindow::is_column_filter(int kind) const { return kind > kModifiedFilter; }

void TicketQueryWindow::run_filter() {
  TicketFilter filter;
  filter.from = 日期框1->date();
  filter.to = 日期框2->date();
  filter.kind = 组合框1->currentIndex();
  filter.parameter = 组合框1->currentText().toStdString();
  filter.comparison = 组合框2->currentIndex();
  filter.value = 编辑框1->text_utf8();
  const TicketQuery query = filtered_ticket_query(filter);
  db::Query filtered(query.sql, query.params);
  query_group(station()).ticket_query_sql = filtered;
  report::Request list;
  list.detail = std::move(filtered);
  list.texts = {{"staticbox2", query.caption}};
  show_list(list);
}

void TicketQueryWindow::show_all_tickets() {
  // The filtered query the window keeps is not this one.
  report::Request list;
  list.detail = db::Query(all_tickets_sql());
  list.texts = {{"staticbox2", all_tickets_caption(text::today())}};
  show_list(list);
}

void TicketQueryWindow::show_sum_columns() {
  SumColumnsDialog dialog(station(), list_report(), [this] { refresh_list(); }, this);
  station().dialogs().run_modal(dialog);
}

void TicketQueryWindow::show_detail() {
  const std::string number = 查询显示器1->column0_text();
  if (number.empty()) return;
  // One detail window, which belongs to this one (a window of its own would
  // be blocked under this modal window).
  if (!detail_) {
    detail_ = new TicketDetailWindow(station(), this);
    detail_->setAttribute(Qt::WA_DeleteOnClose);
  }
  detail_->show_ticket(number);
  detail_->show();
  detail_->raise();
  detail_->activateWindow();
}

void TicketQueryWindow::resizeEvent(QResizeEvent* event) {
  shell::StationWindow::resizeEvent(event);
  查询显示器1->setGeometry(0, 80, std::max(0, width() - 16), std::max(0, height() - 118));
}

}  // namespace payments
