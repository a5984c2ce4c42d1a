// What the payment windows keep for the run on the Station: the report
// objects of the query page, the records print and the voucher print.
#pragma once

#include "platform/report/report.h"

namespace shell {
class Station;
}

namespace payments {

struct PaymentGroup {
  explicit PaymentGroup(shell::Station& station);

  // The query page's report: loaded with 表格/付款明细.grf the first time a
  // payments window shows that page, then attached to each new window's
  // viewer as it is.
  report::Report payment_detail_report;
  bool payment_detail_prepared = false;

  report::Report payment_records_print_report;  // 表格/付款记录.grf
  report::Report voucher_report;                // 表格/付款单.grf
};

// The station's payment group.
PaymentGroup& payment_group(shell::Station& station);

}  // namespace payments
