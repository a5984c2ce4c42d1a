#include "tickets/windows/weighing.h"

#include "shell/windows/station.h"
#include "tickets/windows/scale_reading_dialog.h"

namespace tickets {

TakeWeight station_weighing(shell::Station& station) {
  return [&station](WeighingMode mode, QWidget& opener, const std::function<void()>&) {
    if (mode == WeighingMode::Scale) return take_scale_weight(station, opener);
    // The weighing dialogs plug in here as they are built; until then no
    // weight is taken, as a dialog closed without one.
    station.weight_result.clear();
    return std::string();
  };
}

}  // namespace tickets
