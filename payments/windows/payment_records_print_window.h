// "付款记录打印预览": the (filtered) payment records through
// 表格/付款记录.grf, shown as they print, the filter in its memo box
// "MemoBoxWhere". Filled before it is shown; 打印 prints through the print
// viewer.
#pragma once

#include "payments/payment_tables.h"
#include "platform/report/print_viewer.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

class QResizeEvent;

namespace payments {

class PaymentRecordsPrintWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 640;

  explicit PaymentRecordsPrintWindow(shell::Station& station, QWidget* parent = nullptr);
  ~PaymentRecordsPrintWindow() override;

  // The records the filter keeps (all for an empty one).
  void prepare(const RecordFilter& filter);

  report::PrintViewer* 打印显示器付款记录;
  ui::Button* 按钮打印;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace payments
