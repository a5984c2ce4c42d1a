#include "tickets/windows/ticket_print_window.h"

#include <QKeyEvent>
#include <QResizeEvent>

#include <algorithm>

#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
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

bool is_left_or_right(const QKeyEvent& event) {
  return event.key() == Qt::Key_Left || event.key() == Qt::Key_Right;
}

}  // namespace

TicketPrintWindow::TicketPrintWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent), report_(ticket_print_report(station).report) {
  setObjectName("TicketPrintWindow");
  setWindowTitle("票据打印");
  // Resizable: the viewer follows the window's size.
  resize(kDesignWidth, kDesignHeight);
  // Esc closes it as 取消 does.
  set_escape_closes(true);

  place_controls({
      {打印显示器1, "打印显示器1", "", 0, 0, 840, 504},
      {按钮_打印票据, "按钮_打印票据", "打印", kPrintButtonLeft, kDesignHeight - 72, kButtonWidth, kButtonHeight},
      {按钮_取消打印票据, "按钮_取消打印票据", "取消", kCancelButtonLeft, kDesignHeight - 72, kButtonWidth,
       kButtonHeight},
  });
  setTabOrder(按钮_打印票据, 按钮_取消打印票据);
  // The report's events arrive here; not a control one sees.
  报表事件1 = new report::EventControl(this);
  报表事件1->setObjectName("报表事件1");

  connect(按钮_打印票据, &QPushButton::clicked, this, [this] { print_pages(); });
  connect(按钮_取消打印票据, &QPushButton::clicked, this, [this] { close(); });
  // Enter acts once and ends here (a button goes on to click itself on an
  // Enter it is given). Left and Right go to the other button; Qt's buttons
  // would move the focus once more on their own, so these two keys end here
  // too; every other key goes on.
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

  connect(报表事件1, &report::EventControl::fetch_record, this, [this] { show_remark(); });
  connect(报表事件1, &report::EventControl::print_finished, this, [this] { close(); });
}

TicketPrintWindow::~TicketPrintWindow() {
  // The report lives on for the run; nothing of this window may stay in it.
  if (report_.event_control() == 报表事件1) report_.route_events(nullptr);
  打印显示器1->attach(nullptr);
}

bool TicketPrintWindow::prepare() {
  read_unit_name();
  read_template_name();
  if (ticket_template_name.empty()) {
    message("此品种的票据格式没有定义");
    return false;
  }
  // The name comes from the data file: one that would lead out of the
  // folder 票据 is no template of this folder.
  if (!text::is_plain_file_name(ticket_template_name) ||
      !ticket_print_report(station()).load_ticket_template(station().path("票据/" + ticket_template_name))) {
    message("加载票据模板失败：" + ticket_template_name);
    return false;
  }
  const TicketPrintReport& group = ticket_print_report(station());
  // A ticket that is not there would print as a blank form.
  if (!ticket_exists(station().database, group.print_ticket_no)) {
    message("没有找到此票据");
    return false;
  }
  report_.set_connection(station().report_connection_string());
  report_.set_sql(ticket_query(group.print_ticket_no));
  // The print service and a print to a file know the print by the ticket.
  report_.set_document_name(group.print_ticket_no);

  const std::pair<const char*, const std::string*> parameters[] = {
      {"单位名称", &station().own_unit_name},
      {"扣量明细", &group.weight_deduction_summary},
      {"扣价明细", &group.price_deduction_summary},
      {"扣款明细", &group.money_deduction_summary},
  };
  for (const auto& [name, value] : parameters)
    if (report_.has_parameter(name)) report_.set_parameter(name, *value);

  report_.route_events(报表事件1);
  report_.set_dialog_parent(this);
  按钮_打印票据->setFocus(Qt::OtherFocusReason);
  打印显示器1->attach(&report_);
  打印显示器1->start();
  return true;
}

void TicketPrintWindow::read_unit_name() {
  // At every print, so a changed unit name shows without a restart. A file
  // without its settings row gives an empty name, as at start.
  station().own_unit_name = shell::operators::unit_name(station().database);
}

void TicketPrintWindow::read_template_name() {
  // A variety without a 品种表 row any more gives no template name.
  ticket_template_name = ticket_template_of(station().database, ticket_print_report(station()).print_ticket_variety);
}

void TicketPrintWindow::show_remark() {
  std::string remark;
  if (report_.field("修改标志").as_bool()) remark = "票据被修改!";
  if (report_.field("手工标志").as_bool()) remark += "手工输入票据!";
  if (!report_.has_parameter("备注")) {
    message("票据模板必须有\"备注\"参数");
    return;
  }
  report_.set_parameter("备注", remark);
}

void TicketPrintWindow::print_pages() { 打印显示器1->print(false); }

void TicketPrintWindow::resizeEvent(QResizeEvent* event) {
  shell::StationWindow::resizeEvent(event);
  const int w = width(), h = height();
  打印显示器1->setGeometry(0, 0, std::max(0, w - 6), std::max(0, h - 80));
  按钮_打印票据->move(按钮_打印票据->x(), h - 72);
  按钮_取消打印票据->move(按钮_取消打印票据->x(), h - 72);
}

void print_purchase_ticket(shell::Station& station, const std::string& ticket_no, const std::string& variety,
                           QWidget* parent) {
  TicketPrintReport& group = ticket_print_report(station);
  group.print_ticket_no = ticket_no;
  group.print_ticket_variety = variety;
  TicketPrintWindow window(station, parent ? parent : station.main_window);
  if (!window.prepare()) return;
  station.dialogs().run_modal(window);
}

}  // namespace tickets
