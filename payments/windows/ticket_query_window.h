// "票据查询": the purchase tickets of a date range with one further
// condition, in a report display viewer; the column visibility dialog, the
// column totals dialog, and a ticket's full detail on a double-click.
#pragma once

#include <QPointer>

#include <string>

#include "payments/windows/ticket_detail_window.h"
#include "platform/report/display_viewer.h"
#include "platform/ui/controls.h"
#include "shell/windows/report_query_window.h"

class QResizeEvent;

namespace payments {

class TicketQueryWindow : public shell::ReportQueryWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 920;
  static constexpr int kDesignHeight = 638;

  explicit TicketQueryWindow(shell::Station& station, QWidget* parent = nullptr);

  // The detail window while it is open (one per query window), else null.
  TicketDetailWindow* detail_window() const { return detail_.data(); }

  // Besides the filter row of every query window.
  ui::Button* 按钮_列设置;
  ui::Button* 按钮_统计;
  report::DisplayViewer* 查询显示器1;

 protected:
  // 组合框2 and 编辑框1 for a column or a parameter (indexes from 3 on).
  bool is_column_filter(int kind) const override;
  void run_filter() override;
  void show_all_tickets() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void load_report();
  void show_sum_columns();
  void show_detail();

  QPointer<TicketDetailWindow> detail_;
};

}  // namespace payments
