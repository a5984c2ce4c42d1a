// The main of every benchmark: it starts as the program it measures starts
// (the station's: the time zone pinned, the station style, the stored-query
// views; see shell::start_before_application), so that its figures are the
// program's. Then a Qt application on the offscreen platform (unless one is
// set, to watch a run on a display), `setup` once it exists, the registered
// benchmarks, and `teardown` while the application still stands (for what a
// benchmark kept of its windows). A mistyped flag ends the run instead of
// measuring something else.
//
// STATION_BENCH_UNPINNED=1 (with TZ unset) leaves the time zone unpinned, to
// see what the pin saves.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

#include "platform/ui/style.h"
#include "shell/windows/program.h"

namespace bench {

// What the program a benchmark measures does before its QApplication exists
// and right after (either may be null).
struct ProgramStart {
  void (*before_application)();
  void (*with_application)(QApplication&);
};

// station and station_older (shell::run_program).
inline constexpr ProgramStart kStationStart{&shell::start_before_application, &shell::start_with_application};
// upgrade_tool (apps/upgrade_tool/main.cpp): its style only.
inline constexpr ProgramStart kUpgradeToolStart{nullptr, &ui::install_station_style};

inline int run_with_application(int argc, char** argv, const std::function<void(QApplication&)>& setup = {},
                                const std::function<void()>& teardown = {},
                                const ProgramStart& start = kStationStart) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (start.before_application && !std::getenv("STATION_BENCH_UNPINNED")) start.before_application();
  QApplication app(argc, argv);
  if (start.with_application) start.with_application(app);
  if (setup) setup(app);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (teardown) teardown();
  return 0;
}

}  // namespace bench
