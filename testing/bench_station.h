// What the benchmarks of windows share: dialogs that answer at once, a
// station on a program folder as after its start, the peak resident size.
#pragma once

#include <sys/resource.h>

#include <QColor>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/dialogs.h"
#include "shell/windows/station.h"

namespace bench {

// Every message box answered OK and counted (the last text kept), every
// modal window returned at once and counted, nothing else given: no window
// waits for a user. With `say`, each message is also written to stderr after
// that prefix.
class AnsweringDialogs : public ui::Dialogs {
 public:
  explicit AnsweringDialogs(const char* say = nullptr) : say_(say) {}
  int messages = 0;
  int windows = 0;
  std::string last;

 protected:
  int do_message_box(const std::string& text, const std::string&, ui::Buttons, ui::Icon, QWidget*) override {
    ++messages;
    last = text;
    if (say_) std::fprintf(stderr, "%s%s\n", say_, text.c_str());
    return ui::kOk;
  }
  std::string do_input_box(const std::string&, const std::string&, const std::string&, bool, QWidget*) override {
    return {};
  }
  std::string do_open_file(const FileRequest&, QWidget*) override { return {}; }
  std::string do_save_file(const FileRequest&, QWidget*) override { return {}; }
  std::optional<QColor> do_choose_colour(const QColor&, QWidget*) override { return std::nullopt; }
  int do_run_modal(QDialog&) override {
    ++windows;
    return 0;
  }

 private:
  const char* say_;
};

// A station as after its start and the bench operator's login, on the data
// file of the program folder `folder`; its messages are written to stderr.
struct BenchStation {
  BenchStation(const std::string& folder, const std::string& password) {
    station.program_folder = folder;
    station.data_file_password = password;
    if (!station.database.open(station.data_file_path(), password)) {
      std::fprintf(stderr, "open: %s\n", station.database.last_error().c_str());
      std::exit(1);
    }
    station.use_dialogs(dialogs);
    station.own_unit_name = "基准粮库";
    station.current_operator_name = "基准";
  }
  AnsweringDialogs dialogs{"message: "};
  shell::Station station;
};

// The process's peak resident size so far, in MB.
inline double peak_resident_mb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bench
