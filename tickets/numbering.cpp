#include "tickets/numbering.h"

#include <cstdio>

#include "platform/text/text.h"

namespace tickets {

std::string ticket_number_date_prefix() { return ticket_number_date_prefix(text::today()); }

std::string ticket_number_date_prefix(const QDate& local_date) {
  if (!local_date.isValid()) return std::string();
  char buf[32];
  const int n =
      std::snprintf(buf, sizeof buf, "%d%02d%d", local_date.year(), local_date.month(), local_date.day());
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace tickets
