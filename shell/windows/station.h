// The context of one run of the station program.
//
// Everything several windows share lives here, owned by one Station that
// the program entry creates (a test makes a fresh one per test); windows
// get it at construction. What the shell's own windows share is a member;
// each other subsystem keeps its state for the run in a group of its own
// (group<T>()), so the shell does not change when a subsystem does.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/folder_lock.h"
#include "platform/ui/dialogs.h"
#include "shell/variants.h"

class QWidget;

namespace report {
class DataSource;
class Report;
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

  // The lock on the program folder, taken first at start and held for the
  // whole run (hold_program_folder): one station per folder. Before the
  // connections, so that a run ending any other way than by the stop
  // sequence lets go of the folder only after every connection has closed.
  db::FolderLock folder_lock;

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

  // ---- the build and the subsystems' state ---------------------------------------

  // The build's variation points; the program entry sets them before the run.
  Variants variants;

  // The state one subsystem keeps for the whole run (its report objects,
  // caches, a device it keeps open), made on first use: with Group(Station&)
  // when it has that constructor, else Group().
  template <class Group>
  Group& group() {
    std::shared_ptr<void>& slot = groups_[std::type_index(typeid(Group))];
    if (!slot) {
      if constexpr (std::is_constructible_v<Group, Station&>) {
        slot = std::make_shared<Group>(*this);
      } else {
        slot = std::make_shared<Group>();
      }
    }
    return *static_cast<Group*>(slot.get());
  }

  // ---- reports ---------------------------------------------------------------------

  // Routes a report through the station: it reads through the report
  // connection (below); before each of its runs the data connection brings
  // the stored-query views in step (the report connection only reads them);
  // its modal dialogs (printer dialog, modal preview) run and its failures
  // are told through the dialog seam. Every report object of the run is
  // routed so when it is made.
  void route_report(report::Report& report);

  // The report engine's connection: the file the data connection has open,
  // opened read-only (password checked) at the first report that reads and
  // kept for the run. It closes with the data connection when the file is
  // replaced (close_other_connections, restore and compaction) and opens
  // again at the next report. Null, with the reason, while the data
  // connection is closed or when the file does not open.
  db::Connection* report_connection(std::string* why = nullptr);
  // What a routed report reads through (the report connection).
  report::DataSource* report_source() const { return report_source_.get(); }

  // ---- the dialog seam ---------------------------------------------------------

  // Real Qt dialogs unless use_dialogs installed others.
  ui::Dialogs& dialogs();
  // Tests install their scripted dialogs; not owned, must outlive the use.
  void use_dialogs(ui::Dialogs& dialogs) { dialogs_ = &dialogs; }

  // A message box over `parent` (no title, OK, no icon unless given); the
  // button pressed, counted from 0.
  int message(const std::string& text, QWidget* parent, const std::string& title = {},
              ui::Icon icon = ui::Icon::None, ui::Buttons buttons = ui::Buttons::Ok);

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
  // else keeps a connection to the file closes it here. The report
  // connection is the first.
  std::vector<std::function<void()>> close_other_connections;

 private:
  db::Connection report_database_;
  std::shared_ptr<report::DataSource> report_source_;
  std::unique_ptr<ui::Dialogs> own_dialogs_;
  ui::Dialogs* dialogs_ = nullptr;
  // Last, so the groups go first: their reports are routed through this.
  std::map<std::type_index, std::shared_ptr<void>> groups_;
};

}  // namespace shell
