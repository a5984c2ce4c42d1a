/*
 * Routes the group's three reports through the station when the group is built, and returns the
 * station's group to callers.
 */
#include "payments/windows/payment_group.h"

#include "shell/windows/station.h"

namespace payments {

PaymentGroup::PaymentGroup(shell::Station& station) {
  for (report::Report* report : {&payment_detail_report, &payment_records_print_report, &voucher_report})
    station.route_report(*report);
}

PaymentGroup& payment_group(shell::Station& station) { return station.group<PaymentGroup>(); }

}  // namespace payments
