#include "outbound/windows/outbound_ticket_print_window.h"

#include <QKeyEvent>

#include "outbound/ticket_rules.h"
#include "outbound/windows/outbound_group.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/station.h"

namespace outbound {

namespace {

constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 32;
constexpr int kButtonTop = 596;

bool is_left_or_right(const QKeyEvent& event) {
  return event.key() == Qt::Key_Left || event.key() == Qt::Key_Right;
}

}  // namespace

OutboundTicketPrintWindow::OutboundTicketPrintWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent), report_(outbound_group(station).outbound_print_report) {
  setObjectName("OutboundTicketPrintWindow");
  setWindowTitle(QString::fromUtf8("出库单打印预览"));
  set_design_size(kWidth, kHeight);
  // Esc closes it as 取消 does.
  set_escape_closes(true);

  place_controls({
      {打印显示器1, "打印显示器1", "", 0, 0, 984, 576},
      {按钮_打印票据, "按钮_打印票据", "打印", 370, kButtonTop, kButtonWidth, kButtonHeight},
      {按钮_取消打印票据, "按钮_取消打印票据", "取消", 522, kButtonTop, kButtonWidth, kButtonHeight},
  });
  setTabOrder(按钮_打印票据, 按钮_取消打印票据);
  // The report's events arrive here; not a control one sees.
  报表事件1 = new report::EventControl(this);
  报表事件1->setObjectName("报表事件1");

  connect(按钮_打印票据, &QPushButton::clicked, this, [this] { print_pages(); });
  connect(按钮_取消打印票据, &QPushButton::clicked, this, [this] { close(); });
  // Enter acts once and ends there. Left and Right go to the other button;
  // Qt's buttons would move the focus once more on their own, so these keys
  // end here too. Every other key goes on.
  按钮_打印票据->set_key_down_handler([this](QKeyEvent& event) {
    if (ui::is_enter(event)) {
      print_pages();
      return false;
    }
    if (is_left_or_right(event)) {
      按钮_取消打印票据->setFocus(Qt::OtherFocusReason);
      return false;
    }
    return true;
  });
  按钮_取消打印票据->set_key_down_handler([this](QKeyEvent& event) {
    if (ui::is_enter(event)) {
      close();
      return false;
    }
    if (is_left_or_right(event)) {
      按钮_打印票据->setFocus(Qt::OtherFocusReason);
      return false;
    }
    return true;
  });
  connect(报表事件1, &report::EventControl::print_finished, this, [this] { close(); });
}

OutboundTicketPrintWindow::~OutboundTicketPrintWindow() {
  // The report lives on for the run; nothing of this window may stay in it.
  if (report_.event_control() == 报表事件1) report_.route_events(nullptr);
  打印显示器1->attach(nullptr);
}

bool OutboundTicketPrintWindow::prepare() {
  outbound_template_name = ini::read_key(station().path(kTemplateConfigFile), kTemplateSection, kTemplateKey);
  // The name comes from a settings file: only an outbound template of the
  // folder 票据 is a choice.
  if (!is_outbound_template_name(outbound_template_name)) {
    message("没有配置出库单");
    return false;
  }
  if (!report_.load(station().path("票据/" + outbound_template_name))) {
    message("加载票据模板失败：" + outbound_template_name);
    return false;
  }
  report_.set_connection(station().report_connection_string());
  report_.set_sql(outbound_ticket_report_query(outbound_group(station()).print_outbound_no));
  // The print service and a print to a file know the print by the ticket.
  report_.set_document_name(outbound_group(station()).print_outbound_no);
  report_.route_events(报表事件1);
  report_.set_dialog_parent(this);
  按钮_打印票据->setFocus(Qt::OtherFocusReason);
  打印显示器1->attach(&report_);
  打印显示器1->start();
  return true;
}

void OutboundTicketPrintWindow::print_pages() { 打印显示器1->print(false); }

void print_outbound_ticket(shell::Station& station, const std::string& ticket_no, QWidget* parent) {
  outbound_group(station).print_outbound_no = ticket_no;
  OutboundTicketPrintWindow window(station, parent);
  if (!window.prepare()) return;
  station.dialogs().run_modal(window);
}

}  // namespace outbound
