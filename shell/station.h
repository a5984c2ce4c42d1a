// The context of one run of the station program.
//
// Everything several windows share lives here, owned by one Station that
// the program entry creates (a test makes a fresh one per test); windows
// get it at construction. Later parts of the program add their shared
// state as further members.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/report/report.h"

namespace ui {
class Dialogs;
}

namespace shell {

class MainWindow;

// A position in screen pixels.
struct ScreenPoint {
  int left = 0;
  int top = 0;
};

// An item of the pick-list pop-up: the text shown and the value it carries.
struct PickItem {
  std::string text;
  long long value = -1;
};

// The five display colours, Windows colour values 0x00BBGGRR.
constexpr long long kDefaultCaptionTextColour = 32768;
constexpr long long kDefaultCaptionBackColour = 12632256;
constexpr long long kDefaultInputTextColour = 16711680;
constexpr long long kDefaultInputBackColour = 16777215;
constexpr long long kDefaultDisabledBackColour = 12632256;

class Station {
 public:
  Station();
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // ---- the program folder and the data file --------------------------------

  // The folder of the program, its data file and its settings (no trailing
  // "/"). The program entry sets it to the executable's folder.
  std::string program_folder;

  // program_folder + "/" + name.
  std::string path(std::string_view name) const;
  std::string data_file_path() const { return path("sgdat.dat"); }

  // The data-file password setting, read at start.
  std::string data_file_password;

  // The one data connection of the run.
  db::Connection database;

  // ---- shared state ----------------------------------------------------------

  std::string own_unit_name;          // 系统参数.单位名称, read at start
  std::string current_operator_name;  // set by a successful login

  long long caption_text_colour = kDefaultCaptionTextColour;
  long long caption_back_colour = kDefaultCaptionBackColour;
  long long input_text_colour = kDefaultInputTextColour;
  long long input_back_colour = kDefaultInputBackColour;
  long long disabled_back_colour = kDefaultDisabledBackColour;

  // The weight a weighing dialog hands back; empty when none was taken.
  std::string weight_result;

  // The pick-list pop-up's result and whether it has closed.
  PickItem pick_result{"", -1};
  bool pick_list_closed = true;

  // The keys of the ticket to print.
  std::string print_ticket_no;
  std::string print_ticket_variety;
  std::string print_outbound_no;

  // The weight, price and money deduction items of the last ticket
  // computation, each item as name + ":" + value + ";"; the ticket print
  // shows them.
  std::string weight_deduction_summary;
  std::string price_deduction_summary;
  std::string money_deduction_summary;

  // ---- report objects: one per report window, kept for the run ---------------

  report::Report ticket_print_report;

  // Runs a report's modal dialogs (printer dialog, modal preview) and tells
  // its failures through the dialog seam. The station's own report objects
  // are routed so from the start.
  void route_report_dialogs(report::Report& report);

  // The connection string a report reads the data file with:
  // "ODBC;DBQ=" + data file + ";Driver={Microsoft Access Driver (*.mdb)};Pwd="
  // + password. A value holding ";", "{", "}" or outer blanks is given in
  // braces, so it reads back whole.
  std::string report_connection_string() const;

  // ---- the dialog seam ---------------------------------------------------------

  // Real Qt dialogs unless use_dialogs installed others.
  ui::Dialogs& dialogs();
  // Tests install their scripted dialogs; not owned, must outlive the use.
  void use_dialogs(ui::Dialogs& dialogs) { dialogs_ = &dialogs; }

  // ---- what tests replace ------------------------------------------------------

  // Opens the help file with the system's viewer (default: QDesktopServices).
  std::function<void(const std::string& path)> open_help;
  // Ends the program after the stop sequence (default: leaves the event
  // loop with exit code 0).
  std::function<void()> end_program;

  // ---- the run --------------------------------------------------------------------

  // The main window while it exists.
  MainWindow* main_window = nullptr;
  // The stop sequence has run; nothing may use the data file any more.
  bool stopped = false;

  // Called before the data file is replaced (restore, compaction): whatever
  // else keeps a connection to the file closes it here. The report engine
  // holds its connections only while it runs a report, so nothing needs to
  // register today.
  std::vector<std::function<void()>> close_other_connections;

 private:
  std::unique_ptr<ui::Dialogs> own_dialogs_;
  ui::Dialogs* dialogs_ = nullptr;
};

}  // namespace shell
