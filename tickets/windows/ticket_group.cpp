#include "tickets/windows/ticket_group.h"

#include <QDateTime>
#include <QFileInfo>

#include "shell/windows/station.h"

namespace tickets {

TicketPrintReport::TicketPrintReport(shell::Station& station) { station.route_report_dialogs(report); }

bool TicketPrintReport::load_ticket_template(const std::string& path) {
  const QFileInfo file(QString::fromStdString(path));
  const long long time_ms = file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0;
  const long long size = file.exists() ? file.size() : -1;
  if (!loaded_path_.empty() && path == loaded_path_ && time_ms == loaded_time_ms_ && size == loaded_size_) return true;
  loaded_path_.clear();
  if (!report.load(path)) return false;
  loaded_path_ = path;
  loaded_time_ms_ = time_ms;
  loaded_size_ = size;
  return true;
}

TicketPrintReport& ticket_print_report(shell::Station& station) { return station.group<TicketPrintReport>(); }

idcard::Reader& card_reader(shell::Station& station) { return station.group<idcard::Reader>(); }

}  // namespace tickets
