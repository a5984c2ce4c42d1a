// "出库统计报表窗口": the completed outbound tickets of a day (当日) or of a
// period (汇总) summed per consignee and variety, shown, previewed and
// printed.
#pragma once

#include <functional>
#include <string>

#include "platform/report/display_viewer.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace outbound {

class OutboundReportWindow;

// The variation points of the window (the older build adds a grouping
// choice and keeps the report on a mode switch; its generation is the
// StatisticsGeneration seam of the core).
struct OutboundReportVariant {
  // Runs once the window's controls are made and its report loaded, before
  // the window connects its own handlers: a handler the hook connects to a
  // control of the window runs before the window's.
  std::function<void(OutboundReportWindow&)> on_created;
  // Selecting a mode button empties the report until it is generated again.
  bool mode_switch_empties_report = true;
};

class OutboundReportWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 806;
  static constexpr int kHeight = 616;

  explicit OutboundReportWindow(shell::Station& station, QWidget* parent = nullptr);
  ~OutboundReportWindow() override;

  // The mode button selected (statistics_mode_button); its tag is the mode.
  ui::Button* mode_button() const { return mode_button_; }
  report::Report& report() { return report_; }

  // The buttons.
  void select_mode(ui::Button* button);
  void generate();
  void print_report();

  // The field the report is grouped by, "" for none, handed to each
  // generation. This build offers no grouping; the older build's controls
  // set it before each generation.
  std::string group_field;

  ui::Button* 超级按钮当日;
  ui::Button* 超级按钮汇总;
  ui::ShapeBox* 外形框边框;
  ui::Label* 标签2;
  ui::DateBox* 日期框1;
  ui::CheckBox* 选择框起始日期;
  ui::DateBox* 日期框2;
  ui::Button* 按钮生成报表;
  ui::Button* 按钮打印报表;
  report::DisplayViewer* 查询显示器1;

 private:
  report::Report& report_;
  ui::Button* mode_button_ = nullptr;
};

}  // namespace outbound
