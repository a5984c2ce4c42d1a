/*
 * Supplies what the windows and reports of a run share: paths in the program folder, message
 * boxes, and a second, read-only connection for reports. A routed report calls back into the
 * station for its data, its dialogs and its messages. The report connection follows the data
 * connection: it opens on demand and is closed once the data file is closed or the station has
 * stopped.
 */
#include "shell/windows/station.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"

namespace shell {

Station::Station()
    : open_help([](const std::string& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
      }),
      end_program([] { QCoreApplication::exit(0); }),
      report_source_(report::connection_source([this](std::string* why) { return report_connection(why); })) {
  // The callbacks here capture this, which stays valid because a Station cannot be copied.
  close_other_connections.push_back([this] { report_database_.close(); });
}

Station::~Station() = default;

std::string Station::path(std::string_view name) const {
  std::string result = program_folder;
  // The separator is added only where needed: "D:/st" and "D:/st/" both give "D:/st/help.chm", and
  // an empty folder leaves the bare name.
  if (!result.empty() && result.back() != '/') result += '/';
  result += name;
  return result;
}

void Station::route_report(report::Report& report) {
  report.set_data_source(report_source_);
  // dialogs() is looked up at each call, so dialogs installed after the routing are used as well.
  report.set_dialog_runner([this](QDialog& dialog) { return dialogs().run_modal(dialog); });
  // The report connection only reads the file; the data connection brings
  // the stored-query views in step with the parameter names first.
  report.set_before_run([this] {
    if (database.is_open()) database.bring_views_in_step();
  });
  report.set_message_hook([this](const std::string& text) {
    dialogs().message_box(text, {}, ui::Buttons::Ok, ui::Icon::Warning);
  });
}

// The station owns the connection returned, and a later call may close it, so callers should ask
// again rather than keep the pointer.
db::Connection* Station::report_connection(std::string* why) {
  auto fail = [&](std::string reason) -> db::Connection* {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (stopped || !database.is_open()) {
    report_database_.close();
    return fail("数据文件没有打开");
  }
  // The file the station has open; after a replacement of the file the
  // data connection names the new one.
  if (report_database_.is_open() && report_database_.path() != database.path()) report_database_.close();
  if (!report_database_.is_open() &&
      !report_database_.open(database.path(), data_file_password, db::Connection::Access::ReadOnly))
    return fail("打开数据文件失败：" + report_database_.last_error());
  return &report_database_;
}

int Station::message(const std::string& text, QWidget* parent, const std::string& title, ui::Icon icon,
                     ui::Buttons buttons) {
  return dialogs().message_box(text, title, buttons, icon, parent);
}

ui::Dialogs& Station::dialogs() {
  if (dialogs_) return *dialogs_;
  if (!own_dialogs_) own_dialogs_ = std::make_unique<ui::QtDialogs>();
  return *own_dialogs_;
}

}  // namespace shell
