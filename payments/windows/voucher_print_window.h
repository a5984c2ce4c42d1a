// "付款单": one stored voucher with its lines through 表格/付款单.grf, shown
// as it prints. Filled before it is shown; 打印 prints through the print
// viewer (the printer dialog offers the system's printers and a PDF file).
#pragma once

#include <string>

#include "platform/report/print_viewer.h"
#include "platform/ui/controls.h"
#include "shell/windows/station_window.h"

class QResizeEvent;

namespace payments {

class VoucherPrintWindow : public shell::StationWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 640;

  explicit VoucherPrintWindow(shell::Station& station, QWidget* parent = nullptr);
  ~VoucherPrintWindow() override;

  // The voucher's pages: its header from the report's own record set, its
  // lines as the detail.
  void prepare(const std::string& voucher_no);

  report::PrintViewer* 打印显示器付款单;
  ui::Button* 按钮打印;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace payments
