/*
 * Shows the payment records as a print preview: prepare turns the filter into a query, applies it
 * with the template to a report kept in the station's payment group, and starts the viewer on that
 * report. The report is not the window's own, so the destructor detaches the viewer from it.
 */
#include "payments/windows/payment_records_print_window.h"

#include <QResizeEvent>

#include <algorithm>

#include "payments/windows/payment_group.h"
#include "shell/windows/station.h"

namespace payments {

PaymentRecordsPrintWindow::PaymentRecordsPrintWindow(shell::Station& station, QWidget* parent)
    : shell::StationWindow(station, parent) {
  setObjectName("PaymentRecordsPrintWindow");
  setWindowTitle("付款记录打印预览");
  place_controls({
      {打印显示器付款记录, "打印显示器付款记录", "", 0, 0, kWidth - 21, kHeight - 44},
      {按钮打印, "按钮打印", "打印", kWidth - 121, kHeight - 38, 90, 32},
  });
  resize(kWidth, kHeight);
  connect(按钮打印, &QPushButton::clicked, this, [this] { 打印显示器付款记录->print(true); });
}

PaymentRecordsPrintWindow::~PaymentRecordsPrintWindow() { 打印显示器付款记录->attach(nullptr); }

void PaymentRecordsPrintWindow::prepare(const RecordFilter& filter) {
  // The engine reads the view on its own connection.
  create_payment_view(station().database);
  report::Report& report = payment_group(station()).payment_records_print_report;
  report::Request records;
  records.template_path = station().path("表格/付款记录.grf");
  records.detail = records_print_query(filter);
  // Without a filter the box keeps the template's text.
  if (!filter.empty()) records.texts = {{"MemoBoxWhere", filter_text(filter)}};
  // Applied before the viewer is attached and started, so that it starts on this filter's records.
  report.apply(records);
  report.set_dialog_parent(this);
  打印显示器付款记录->attach(&report);
  打印显示器付款记录->start();
}

void PaymentRecordsPrintWindow::resizeEvent(QResizeEvent* event) {
  shell::StationWindow::resizeEvent(event);
  const int w = width(), h = height();
  // At 960 by 640 the viewer gets 939 by 596; a window narrower than 21 or lower than 44 gives 0,
  // not a negative size.
  打印显示器付款记录->setGeometry(0, 0, std::max(0, w - 21), std::max(0, h - 44));
  按钮打印->move(std::max(0, w - 121), std::max(0, h - 38));
}

}  // namespace payments
