#include "outbound/windows/outbound_ticket_detail_window.h"

#include "outbound/report_queries.h"
#include "outbound/windows/outbound_report_group.h"
#include "shell/windows/station.h"

namespace outbound {

OutboundTicketDetailWindow::OutboundTicketDetailWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent), report_(outbound_report_group(station).outbound_detail_report) {
  setObjectName("OutboundTicketDetailWindow");
  setWindowTitle("出库单详细信息");
  set_design_size(kWidth, kHeight);
  // The viewer fills the window, so its scroll bars stay in sight.
  place_controls({{查询显示器1, "查询显示器1", "", 0, 0, kWidth, kHeight}});

  const std::string& number = outbound_report_group(station).detail_outbound_no;
  report_.load(station.path("表格/出库详单.grf"));
  report_.set_property("ConnectionString", station.report_connection_string());
  report_.set_property("QuerySQL", outbound_ticket_sql(number));
  // The sub-report has no connection of its own: it reads its parent's file.
  if (report::Report* history = report_.subreport("SubReport1")) history->set_sql(outbound_history_sql(number));
  report_.set_parameter("单号", number);
  report_.set_dialog_parent(this);
  查询显示器1->attach(&report_);
  查询显示器1->start();
  if (!report_.query_error().empty()) message("查询失败：" + report_.query_error(), {}, ui::Icon::Critical);
}

OutboundTicketDetailWindow::~OutboundTicketDetailWindow() {
  查询显示器1->attach(nullptr);
  report_.set_dialog_parent(nullptr);
}

}  // namespace outbound
