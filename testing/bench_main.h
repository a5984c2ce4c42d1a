// The main of a benchmark of windows: a Qt application on the offscreen
// platform (unless one is set, to watch a run on a display), `setup` once it
// exists, the registered benchmarks, then `teardown` while the application
// still stands (for what a benchmark kept of its windows). A mistyped flag
// ends the run instead of measuring something else.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

inline int run_with_application(int argc, char** argv, const std::function<void(QApplication&)>& setup = {},
                                const std::function<void()>& teardown = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (setup) setup(app);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (teardown) teardown();
  return 0;
}

}  // namespace bench
