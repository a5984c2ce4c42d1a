#include "tickets/windows/weighing.h"

#include "shell/windows/station.h"

namespace tickets {

TakeWeight station_weighing(shell::Station& station) {
  return [&station](WeighingMode, QWidget&, const std::function<void()>&) {
    // The weighing dialogs plug in here as they are built; until then no
    // weight is taken, as a dialog closed without one.
    station.weight_result.clear();
    return std::string();
  };
}

}  // namespace tickets
