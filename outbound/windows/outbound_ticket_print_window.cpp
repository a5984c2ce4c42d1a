#include "outbound/windows/outbound_ticket_print_window.h"

#include <utility>

#include "outbound/ticket_rules.h"
#include "outbound/windows/outbound_group.h"
#include "platform/ini/ini.h"
#include "shell/windows/station.h"

namespace outbound {

namespace {

constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 32;
constexpr int kButtonTop = 596;

}  // namespace

OutboundTicketPrintWindow::OutboundTicketPrintWindow(shell::Station& station, OutboundPrintRequest request,
                                                     QWidget* parent)
    : shell::ReportPrintWindow(station, outbound_group(station).outbound_print_report, parent),
      request_(std::move(request)) {
  setObjectName("OutboundTicketPrintWindow");
  setWindowTitle(QString::fromUtf8("出库单打印预览"));
  set_design_size(kWidth, kHeight);

  place_controls({
      {打印显示器1, "打印显示器1", "", 0, 0, 984, 576},
      {按钮_打印票据, "按钮_打印票据", "打印", 370, kButtonTop, kButtonWidth, kButtonHeight},
      {按钮_取消打印票据, "按钮_取消打印票据", "取消", 522, kButtonTop, kButtonWidth, kButtonHeight},
  });
  setTabOrder(按钮_打印票据, 按钮_取消打印票据);
  connect_print_controls();
}

std::string OutboundTicketPrintWindow::choose_template() {
  outbound_template_name = ini::read_key(station().path(kTemplateConfigFile), kTemplateSection, kTemplateKey);
  // The name comes from a settings file: only an outbound template of the
  // folder 票据 is a choice.
  if (is_outbound_template_name(outbound_template_name)) return outbound_template_name;
  message("没有配置出库单");
  return {};
}

report::Request OutboundTicketPrintWindow::print_request(const std::string& template_path) {
  report::Request print;
  print.template_path = template_path;
  print.detail = outbound_ticket_report_query(request_.ticket_no);
  // The print service and a print to a file know the print by the ticket.
  print.document_name = request_.ticket_no;
  return print;
}

void print_outbound_ticket(shell::Station& station, const OutboundPrintRequest& request, QWidget* parent) {
  OutboundTicketPrintWindow(station, request, parent).run();
}

}  // namespace outbound
