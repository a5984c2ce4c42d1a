// What the query windows share: the filter row (two dates, what to filter
// by, the comparison and the value of a column filter, 过虑查询 and 所有票据),
// and a report shown as a list in a display viewer, started when the window
// opens and shown again for each query, with the column-visibility dialog
// and a query that failed told rather than shown as an empty list.
//
// A query window places these controls and its own from its own table,
// calls connect_filter(), has the report take the request of its opening and
// calls start_list(); each query is a request to show_list(). The report
// lives for the run; the viewer lets go of it when the window goes.
#pragma once

#include <string>
#include <vector>

#include "platform/report/display_viewer.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace shell {

class ReportQueryWindow : public StationWindow {
  Q_OBJECT
 public:
  ReportQueryWindow(Station& station, report::Report& report, QWidget* parent = nullptr);
  ~ReportQueryWindow() override;

  ui::DateBox* 日期框1 = nullptr;
  ui::DateBox* 日期框2 = nullptr;
  ui::ComboBox* 组合框1 = nullptr;  // what to filter by
  ui::ComboBox* 组合框2 = nullptr;  // the comparison of a column filter
  ui::EditBox* 编辑框1 = nullptr;   // the value it compares with
  ui::Button* 按钮_查询 = nullptr;
  ui::Button* 按钮_所有票据 = nullptr;

 protected:
  report::Report& list_report() const { return report_; }

  // After the controls are placed: both dates today, the filter kinds and
  // the comparisons in their boxes (the first of each chosen), the
  // comparison and the value shown exactly for a column filter, as 组合框1
  // changes; 过虑查询 runs the filter, 所有票据 lists every ticket.
  void connect_filter(const std::vector<std::string>& kinds, const std::vector<std::string>& comparisons);
  void show_comparison();
  virtual bool is_column_filter(int kind) const = 0;
  virtual void run_filter() = 0;
  virtual void show_all_tickets() = 0;

  // The report shown in `viewer` with the current row selected as a whole
  // row, and started.
  void start_list(report::DisplayViewer* viewer);
  // The report takes `query` and the list is shown again.
  void show_list(const report::Request& query);
  // The list shown again as the report stands.
  void refresh_list();
  // The viewer's column-visibility dialog.
  void show_column_dialog();

  // After every start and refresh of the list, before a failure is told.
  virtual void list_shown() {}

 private:
  void shown();

  report::Report& report_;
  report::DisplayViewer* viewer_ = nullptr;
};

// "查询失败：" and the reason, over `window`, when the last run of the report
// had a query that failed or was refused; nothing otherwise.
void tell_query_failure(Station& station, const report::Report& report, QWidget* window);

}  // namespace shell
