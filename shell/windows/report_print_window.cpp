#include "shell/windows/report_print_window.h"

#include <QKeyEvent>

#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "shell/windows/station.h"

namespace shell {

namespace {

bool is_left_or_right(const QKeyEvent& event) {
  return event.key() == Qt::Key_Left || event.key() == Qt::Key_Right;
}

}  // namespace

ReportPrintWindow::ReportPrintWindow(Station& station, report::Report& report, QWidget* parent)
    : StationWindow(station, parent), report_(report) {}

ReportPrintWindow::~ReportPrintWindow() {
  if (报表事件1 && report_.event_control() == 报表事件1) report_.route_events(nullptr);
  if (打印显示器1) 打印显示器1->attach(nullptr);
}

void ReportPrintWindow::connect_print_controls() {
  // Esc closes it as 取消 does.
  set_escape_closes(true);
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
  connect(报表事件1, &report::EventControl::print_finished, this, [this] { close(); });
}

bool ReportPrintWindow::run() {
  if (!prepare()) return false;
  station().dialogs().run_modal(*this);
  return true;
}

bool ReportPrintWindow::prepare() {
  const std::string name = choose_template();
  if (name.empty()) return false;
  // The name comes from the data file or a settings file: one that would
  // lead out of the folder 票据 is no template of this folder.
  if (!text::is_plain_file_name(name) || !report_.apply(print_request(station().path("票据/" + name)))) {
    message("加载票据模板失败：" + name);
    return false;
  }
  if (!ready()) return false;
  report_.route_events(报表事件1);
  report_.set_dialog_parent(this);
  按钮_打印票据->setFocus(Qt::OtherFocusReason);
  打印显示器1->attach(&report_);
  打印显示器1->start();
  return true;
}

void ReportPrintWindow::print_pages() { 打印显示器1->print(false); }

}  // namespace shell
