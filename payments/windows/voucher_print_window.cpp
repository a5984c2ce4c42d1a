#include "payments/windows/voucher_print_window.h"

#include <QResizeEvent>

#include <algorithm>

#include "payments/payment_tables.h"
#include "payments/windows/payment_group.h"
#include "shell/windows/station.h"

namespace payments {

VoucherPrintWindow::VoucherPrintWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent) {
  setObjectName("VoucherPrintWindow");
  setWindowTitle("付款单");
  place_controls({
      {打印显示器付款单, "打印显示器付款单", "", 0, 0, kWidth - 20, kHeight - 44},
      {按钮打印, "按钮打印", "打印", kWidth - 120, kHeight - 38, 90, 32},
  });
  resize(kWidth, kHeight);
  connect(按钮打印, &QPushButton::clicked, this, [this] { 打印显示器付款单->print(true); });
}

// The report belongs to the payment group, not to this window, so the viewer lets go of it while
// it still exists.
VoucherPrintWindow::~VoucherPrintWindow() { 打印显示器付款单->attach(nullptr); }

void VoucherPrintWindow::prepare(const std::string& voucher_no) {
  report::Report& report = payment_group(station()).voucher_report;
  report::Request voucher;
  voucher.template_path = station().path("表格/付款单.grf");
  voucher.detail = voucher_lines_query(voucher_no);
  voucher.record = voucher_header_query(voucher_no);
  voucher.document_name = voucher_no;
  // A template that does not load gives an empty report.
  report.apply(voucher);
  report.set_dialog_parent(this);
  打印显示器付款单->attach(&report);
  打印显示器付款单->start();
}

void VoucherPrintWindow::resizeEvent(QResizeEvent* event) {
  shell::StationWindow::resizeEvent(event);
  const int w = width(), h = height();
  // At 960 by 640 the viewer gets 940 by 596 and the button sits at 840, 602; max() keeps a tiny
  // window from giving negative sizes.
  打印显示器付款单->setGeometry(0, 0, std::max(0, w - 20), std::max(0, h - 44));
  按钮打印->move(std::max(0, w - 120), std::max(0, h - 38));
}

}  // namespace payments
