#include "tickets/windows/ticket_print_window.h"

#include <QResizeEvent>

#include <algorithm>
#include <utility>

#include "shell/operators.h"
#include "shell/windows/main_window.h"
#include "tickets/ticket_report.h"
#include "tickets/windows/ticket_group.h"

namespace tickets {

namespace {

constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 32;
constexpr int kPrintButtonLeft = 305;
constexpr int kCancelButtonLeft = 445;

}  // namespace

TicketPrintWindow::TicketPrintWindow(shell::Station& station, TicketPrintRequest request, QWidget* parent)
    : shell::ReportPrintWindow(station, ticket_print_report(station).report, parent),
      request_(std::move(request)) {
  setObjectName("TicketPrintWindow");
  setWindowTitle("票据打印");
  // Resizable: the viewer follows the window's size.
  resize(kDesignWidth, kDesignHeight);

  place_controls({
      {打印显示器1, "打印显示器1", "", 0, 0, 840, 504},
      {按钮_打印票据, "按钮_打印票据", "打印", kPrintButtonLeft, kDesignHeight - 72, kButtonWidth, kButtonHeight},
      {按钮_取消打印票据, "按钮_取消打印票据", "取消", kCancelButtonLeft, kDesignHeight - 72, kButtonWidth,
       kButtonHeight},
  });
  setTabOrder(按钮_打印票据, 按钮_取消打印票据);
  connect_print_controls();
  connect(报表事件1, &report::EventControl::fetch_record, this, [this] { show_remark(); });
}

std::string TicketPrintWindow::choose_template() {
  // A variety without a 品种表 row any more gives no template name.
  ticket_template_name = ticket_template_of(station().database, request_.variety);
  if (ticket_template_name.empty()) message("此品种的票据格式没有定义");
  return ticket_template_name;
}

report::Request TicketPrintWindow::print_request(const std::string& template_path) {
  report::Request print;
  print.template_path = template_path;
  // A ticket is printed after every tare save: its template is not parsed
  // each time. Everything else of the report is set anew.
  print.read = report::TemplateRead::WhenChanged;
  print.detail = ticket_query(request_.ticket_no);
  // Set only where the template has them. The unit name is read at every
  // print, so a changed one shows without a restart (the station keeps the
  // one read at start); a file without its settings row gives an empty name.
  print.parameters = {{"单位名称", shell::operators::unit_name(station().database)},
                      {"扣量明细", request_.summaries.weight},
                      {"扣价明细", request_.summaries.price},
                      {"扣款明细", request_.summaries.money}};
  // The print service and a print to a file know the print by the ticket.
  print.document_name = request_.ticket_no;
  return print;
}

bool TicketPrintWindow::ready() {
  if (ticket_exists(station().database, request_.ticket_no)) return true;
  message("没有找到此票据");
  return false;
}

void TicketPrintWindow::show_remark() {
  report::Report& report = print_report();
  std::string remark;
  if (report.field("修改标志").as_bool()) remark = "票据被修改!";
  if (report.field("手工标志").as_bool()) remark += "手工输入票据!";
  if (!report.has_parameter("备注")) {
    message("票据模板必须有\"备注\"参数");
    return;
  }
  report.set_parameter("备注", remark);
}

void TicketPrintWindow::resizeEvent(QResizeEvent* event) {
  shell::StationWindow::resizeEvent(event);
  const int w = width(), h = height();
  打印显示器1->setGeometry(0, 0, std::max(0, w - 6), std::max(0, h - 80));
  按钮_打印票据->move(按钮_打印票据->x(), h - 72);
  按钮_取消打印票据->move(按钮_取消打印票据->x(), h - 72);
}

void print_purchase_ticket(shell::Station& station, const TicketPrintRequest& request, QWidget* parent) {
  TicketPrintWindow(station, request, parent ? parent : station.main_window).run();
}

}  // namespace tickets
