// "出库单详细信息": one outbound ticket (the number the query window chose)
// with its earlier states from 已改出库单, in a report display viewer.
#pragma once

#include "platform/report/display_viewer.h"
#include "platform/report/report.h"
#include "shell/windows/station_window.h"

namespace outbound {

class OutboundTicketDetailWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 729;
  static constexpr int kHeight = 527;

  // Shows detail_outbound_no of the station's outbound report group.
  explicit OutboundTicketDetailWindow(shell::Station& station, QWidget* parent = nullptr);
  ~OutboundTicketDetailWindow() override;

  report::DisplayViewer* 查询显示器1;

 private:
  report::Report& report_;
};

}  // namespace outbound
