// "票据查询": the purchase tickets of a date range with one further
// condition, in a report display viewer; the column visibility dialog, the
// column totals dialog, and a ticket's full detail on a double-click.
#pragma once

#include <QPointer>

#include <string>

#include "payments/windows/ticket_detail_window.h"
#include "platform/report/display_viewer.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

class QResizeEvent;

namespace payments {

class TicketQueryWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 920;
  static constexpr int kDesignHeight = 638;

  explicit TicketQueryWindow(shell::Station& station, QWidget* parent = nullptr);
  ~TicketQueryWindow() override;

  // The detail window while it is open (one per query window), else null.
  TicketDetailWindow* detail_window() const { return detail_.data(); }

  ui::DateBox* 日期框1;
  ui::DateBox* 日期框2;
  ui::ComboBox* 组合框1;
  ui::ComboBox* 组合框2;
  ui::EditBox* 编辑框1;
  ui::Button* 按钮_查询;
  ui::Button* 按钮_所有票据;
  ui::Button* 按钮_列设置;
  ui::Button* 按钮_统计;
  report::DisplayViewer* 查询显示器1;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void load_report();
  void show_comparison();
  void run_filtered_query();
  void show_all_tickets();
  void show_column_dialog();
  void show_sum_columns();
  void show_detail();
  // Refreshes the viewer; a query that failed is told.
  void refresh_viewer();
  void tell_query_failure();

  report::Report& report_;
  QPointer<TicketDetailWindow> detail_;
};

}  // namespace payments
