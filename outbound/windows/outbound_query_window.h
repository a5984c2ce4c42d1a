// "票据查询" of the outbound side: the outbound tickets of a day or a range,
// filtered by one field or a fixed condition, in a report display viewer;
// the column visibility dialog, and a ticket's detail with its earlier
// states.
#pragma once

#include "platform/report/display_viewer.h"
#include "platform/ui/controls.h"
#include "shell/windows/report_query_window.h"

namespace outbound {

class OutboundQueryWindow : public shell::ReportQueryWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 920;
  static constexpr int kHeight = 638;
  // Hidden after every start and refresh, in this order.
  static constexpr const char* kHiddenColumns[] = {"合同号", "发货单位", "发货地址", "收货地址", "出货仓位",
                                                   "承运单位", "联系电话", "里程",     "运费"};

  explicit OutboundQueryWindow(shell::Station& station, QWidget* parent = nullptr);

  // Besides the filter row of every query window.
  ui::CheckBox* 选择框日期1;
  ui::CheckBox* 选择框日期2;
  ui::Button* 按钮详细信息;
  ui::Button* 按钮显示设置;
  report::DisplayViewer* 显示器;

 protected:
  // 组合框2 and 编辑框1 for the items 1 to 8.
  bool is_column_filter(int kind) const override;
  void run_filter() override;
  void show_all_tickets() override;
  // The columns hidden after every start and refresh.
  void list_shown() override;

 private:
  void show_detail();
};

}  // namespace outbound
