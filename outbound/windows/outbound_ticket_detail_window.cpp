#include "outbound/windows/outbound_ticket_detail_window.h"

#include "outbound/report_queries.h"
#include "outbound/windows/outbound_report_group.h"
#include "shell/windows/report_query_window.h"
#include "shell/windows/station.h"

namespace outbound {

OutboundTicketDetailWindow::OutboundTicketDetailWindow(shell::Station& station, const std::string& number,
                                                       QWidget* parent)
    : shell::StationWindow(station, parent),
      report_(outbound_report_group(station).outbound_detail_report),
      number_(number) {
  setObjectName("OutboundTicketDetailWindow");
  setWindowTitle("出库单详细信息");
  set_design_size(kWidth, kHeight);
  // The viewer fills the window, so its scroll bars stay in sight.
  place_controls({{查询显示器1, "查询显示器1", "", 0, 0, kWidth, kHeight}});

  report::Request detail;
  detail.template_path = station.path("表格/出库详单.grf");
  // The ticket as the report's own record set, its earlier states as the
  // sub-report's rows (read through the report's connection).
  detail.record = outbound_ticket_sql(number);
  detail.subreports = {{"SubReport1", outbound_history_sql(number)}};
  detail.parameters = {{"单号", number}};
  report_.apply(detail);
  report_.set_dialog_parent(this);
  查询显示器1->attach(&report_);
  查询显示器1->start();
  shell::tell_query_failure(station, report_, this);
}

OutboundTicketDetailWindow::~OutboundTicketDetailWindow() {
  查询显示器1->attach(nullptr);
  report_.set_dialog_parent(nullptr);
}

}  // namespace outbound
