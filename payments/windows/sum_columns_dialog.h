// "选择要进行求和统计的列": which columns of the ticket query get a total. It
// works on the query's report: the totals are the summary boxes in the
// footer of its first group.
#pragma once

#include <functional>

#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace payments {

class SumColumnsDialog : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 278;
  static constexpr int kDesignHeight = 365;
  // The further setting of a total: bottom right.
  static constexpr int kTotalAlignment = 68;

  // `refresh_viewer` shows the report again once the totals are made.
  SumColumnsDialog(shell::Station& station, report::Report& report, std::function<void()> refresh_viewer,
                   QWidget* parent = nullptr);

  ui::CheckListBox* 选择列表框1;
  ui::Button* 按钮_确定;
  ui::Button* 按钮_取消;

 private:
  void list_sum_columns();
  void apply_sum_columns();
  report::Band* totals_band();

  report::Report& report_;
  std::function<void()> refresh_viewer_;
};

}  // namespace payments
