/*
 * Holds what the windows of a run share and connects it to dialogs, reports and the desktop.
 * Messages and modal windows go through dialogs(), including those of a report once
 * route_report_dialogs has hooked it up. File paths are built from program_folder, which must be
 * set before path is of use.
 */
#include "shell/windows/station.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/report/report.h"
#include "platform/ui/dialogs.h"

namespace shell {

Station::Station()
    : open_help([](const std::string& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
      }),
      end_program([] { QCoreApplication::exit(0); }) {}

Station::~Station() = default;

// Folder "/app" and name "config.ini" give "/app/config.ini", as does "/app/"; an empty folder
// gives just "config.ini".
std::string Station::path(std::string_view name) const {
  std::string result = program_folder;
  if (!result.empty() && result.back() != '/') result += '/';
  result += name;
  return result;
}

// The hooks capture this station, so it must outlive the report's use of them.
void Station::route_report_dialogs(report::Report& report) {
  report.set_dialog_runner([this](QDialog& dialog) { return dialogs().run_modal(dialog); });
  // The engine's connection only reads the file; the station's own brings
  // the stored-query views in step with the parameter names first.
  report.set_before_run([this] {
    if (database.is_open()) database.bring_views_in_step();
  });
  report.set_message_hook([this](const std::string& text) {
    dialogs().message_box(text, {}, ui::Buttons::Ok, ui::Icon::Warning);
  });
}

namespace {

// A value of a connection string as its reader takes it back.
std::string connection_value(const std::string& value) {
  // A semicolon would end the value, and blanks at its ends could get lost; blanks inside are left
  // alone. The test for an empty value comes before front() and back(), which need a character.
  const bool plain = value.find_first_of(";{}") == std::string::npos &&
                     (value.empty() || (value.front() != ' ' && value.front() != '\t' && value.back() != ' ' &&
                                        value.back() != '\t'));
  if (plain) return value;
  std::string braced = "{";
  for (char c : value) {
    braced += c;
    // Doubled so that it does not close the braces early: a;b}c becomes {a;b}}c}.
    if (c == '}') braced += '}';
  }
  braced += '}';
  return braced;
}

}  // namespace

std::string Station::report_connection_string() const {
  return "ODBC;DBQ=" + connection_value(data_file_path()) +
         ";Driver={Microsoft Access Driver (*.mdb)};Pwd=" + connection_value(data_file_password);
}

int Station::message(const std::string& text, QWidget* parent, const std::string& title, ui::Icon icon,
                     ui::Buttons buttons) {
  return dialogs().message_box(text, title, buttons, icon, parent);
}

ui::Dialogs& Station::dialogs() {
  // A dialogs object set from outside takes precedence; otherwise the station makes its own on
  // first use and keeps it for later calls.
  if (dialogs_) return *dialogs_;
  if (!own_dialogs_) own_dialogs_ = std::make_unique<ui::QtDialogs>();
  return *own_dialogs_;
}

}  // namespace shell
