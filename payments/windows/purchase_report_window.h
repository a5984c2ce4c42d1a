// "Quillane报表": the daily and the summary purchase report for all
// varieties or one, shown, previewed and printed.
#pragma once

#include <optional>
#include <string>

#include "payments/purchase_report.h"
#include "platform/report/display_viewer.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

namespace payments {

class PurchaseReportWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 687;
  static constexpr int kDesignHeight = 617;
  // Both the combo's first entry and the text the daily button compares with, so the two uses must
  // keep the same string.
  static constexpr const char* kAllVarieties = "全部品种";

  explicit PurchaseReportWindow(shell::Station& station, QWidget* parent = nullptr);
  ~PurchaseReportWindow() override;

  ui::DateBox* 日期框1;
  ui::ComboBox* 组合框品种;
  ui::Button* 按钮_生成报表;
  ui::Button* 按钮_汇总报表;
  ui::Button* 按钮_日报表打印预览;
  ui::Button* 按钮_日报表打印;
  report::DisplayViewer* 查询显示器1;

 private:
  void fill_varieties();
  // Without a variety the report covers all of them; otherwise the value is the name picked in the
  // combo.
  void make_report(PurchaseReportKind kind, const std::optional<std::string>& variety);

  // Borrowed from the station's QueryGroup, not owned by the window.
  report::Report& report_;
};

}  // namespace payments
