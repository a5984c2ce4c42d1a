/*
 * Binds the station into a call that takes a weight from the scale or by hand, as the mode asks.
 */
#include "tickets/windows/weighing.h"

#include "shell/windows/station.h"
#include "tickets/windows/manual_weight_dialog.h"
#include "tickets/windows/scale_reading_dialog.h"

namespace tickets {

TakeWeight station_weighing(shell::Station& station) {
  // The call holds the station by reference; the station must outlive it.
  return [&station](WeighingMode mode, QWidget& opener, const std::function<void()>& on_manual_confirm) {
    if (mode == WeighingMode::Scale) return take_scale_weight(station, opener);
    return take_manual_weight(station, opener, on_manual_confirm);
  };
}

}  // namespace tickets
