// "票据查询" of the outbound side: the outbound tickets of a day or a range,
// filtered by one field or a fixed condition, in a report display viewer;
// the column visibility dialog, and a ticket's detail with its earlier
// states.
#pragma once

#include "platform/report/display_viewer.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace outbound {

class OutboundQueryWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 920;
  static constexpr int kHeight = 638;
  // Hidden after every start and refresh, in this order.
  static constexpr const char* kHiddenColumns[] = {"合同号", "发货单位", "发货地址", "收货地址", "出货仓位",
                                                   "承运单位", "联系电话", "里程",     "运费"};

  explicit OutboundQueryWindow(shell::Station& station, QWidget* parent = nullptr);
  ~OutboundQueryWindow() override;

  // The buttons.
  void run_filter();
  void show_all_tickets();
  void show_detail();
  void show_column_dialog();

  ui::CheckBox* 选择框日期1;
  ui::DateBox* 日期框1;
  ui::CheckBox* 选择框日期2;
  ui::DateBox* 日期框2;
  ui::ComboBox* 组合框1;
  ui::ComboBox* 组合框2;
  ui::EditBox* 编辑框1;
  ui::Button* 按钮_查询;
  ui::Button* 按钮_所有票据;
  ui::Button* 按钮详细信息;
  ui::Button* 按钮显示设置;
  report::DisplayViewer* 显示器;

 private:
  void show_comparison();
  // Refreshes the viewer, hides the columns and tells a failed query.
  void refresh_list();
  void hide_columns();
  void tell_query_failure();

  report::Report& report_;
};

}  // namespace outbound
