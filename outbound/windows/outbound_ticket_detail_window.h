// "出库单详细信息": one outbound ticket (the number the query window chose)
// with its earlier states from 已改出库单, in a report display viewer.
#pragma once

#include <string>

#include "platform/report/display_viewer.h"
#include "platform/report/report.h"
#include "shell/windows/station_window.h"

namespace outbound {

class OutboundTicketDetailWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 729;
  static constexpr int kHeight = 527;

  // Shows the ticket of that 单号.
  OutboundTicketDetailWindow(shell::Station& station, const std::string& number, QWidget* parent = nullptr);
  ~OutboundTicketDetailWindow() override;

  // The 单号 shown.
  const std::string& number() const { return number_; }

  report::DisplayViewer* 查询显示器1;

 private:
  report::Report& report_;
  std::string number_;
};

}  // namespace outbound
