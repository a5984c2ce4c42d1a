// What the benchmarks of windows share: dialogs that answer at once, a
// station on a program folder as after its start, the peak resident size.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <QColor>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The peak resident size of the process while a measurement runs, in MB.
// Made at its start: the memory freed before is given back to the system
// (malloc_trim) and the kernel's high-water mark of the resident size is set
// back to what the process holds now (/proc/self/clear_refs, "5"); mb() then
// reads the mark (VmHWM). So it counts the program as it stands (Qt, the
// station, its windows) plus the most the measured work held at once, and
// nothing an earlier benchmark of the same run held. Where the mark cannot
// be set back, reset() is false and mb() is the peak since the process
// started.
class PeakResident {
 public:
  PeakResident() {
    malloc_trim(0);
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      reset_ = std::fputs("5", f) >= 0;
      reset_ = std::fclose(f) == 0 && reset_;
    }
    start_mb_ = status_mb("VmRSS:");
  }
  bool reset() const { return reset_; }
  // The resident size when the measurement started.
  double start_mb() const { return start_mb_; }
  double mb() const {
    const double hwm = status_mb("VmHWM:");
    return hwm >= 0 ? hwm : peak_resident_mb();
  }

 private:
  static double status_mb(const char* key) {
    long kb = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
      char line[256];
      const std::size_t n = std::strlen(key);
      while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) kb = std::strtol(line + n, nullptr, 10);
      std::fclose(f);
    }
    return kb >= 0 ? static_cast<double>(kb) / 1024.0 : -1.0;
  }

  bool reset_ = false;
  double start_mb_ = -1;
};

}  // namespace bench
