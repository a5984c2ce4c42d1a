// What the ticket print windows share: one ticket's pages in the print
// viewer 打印显示器1, 打印 and 取消 with their keys, the report-event control
// 报表事件1 through which the print's end closes the window, and the way a
// print goes: its template chosen, its request taken by the report, the
// pages made while the window is hidden, then the window run modally.
//
// A print window places these controls from its own table, sets its own tab
// order and calls connect_print_controls(); it says which template the print
// uses and what the request is. The report lives for the run; nothing of the
// window stays in it after the window has gone.
#pragma once

#include <string>

#include "platform/report/print_viewer.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace shell {

class ReportPrintWindow : public StationWindow {
  Q_OBJECT
 public:
  ReportPrintWindow(Station& station, report::Report& report, QWidget* parent = nullptr);
  ~ReportPrintWindow() override;

  // Makes the pages while the window is hidden and, when they are ready,
  // runs the window modally until it closes (printed or cancelled). False
  // when the print cannot go on: its message has been shown and the window
  // never was.
  bool run();

  report::PrintViewer* 打印显示器1 = nullptr;
  ui::Button* 按钮_打印票据 = nullptr;
  ui::Button* 按钮_取消打印票据 = nullptr;
  report::EventControl* 报表事件1 = nullptr;

 protected:
  report::Report& print_report() const { return report_; }

  // After the controls are placed: the event control, 打印 prints the pages
  // shown, 取消 and Esc close the window, and the end of a print closes it.
  // Enter on 打印 prints and on 取消 closes; Left and Right move to the other
  // button. A print that fails is told by the report and leaves the window
  // open for another try.
  void connect_print_controls();

  // The file name in the folder 票据 of the template the print uses; "" when
  // there is none to use (its message shown).
  virtual std::string choose_template() = 0;
  // The print's request with the template at that path.
  virtual report::Request print_request(const std::string& template_path) = 0;
  // Once the template has loaded: whether the print can go on (false: its
  // message shown).
  virtual bool ready() { return true; }

 private:
  // The template chosen and loaded with the print's request ("加载票据模板失败："
  // and its name when it does not), then the pages made.
  bool prepare();
  void print_pages();

  report::Report& report_;
};

}  // namespace shell
