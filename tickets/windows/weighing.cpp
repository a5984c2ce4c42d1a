#include "tickets/windows/weighing.h"

#include "shell/windows/station.h"
#include "tickets/windows/manual_weight_dialog.h"

namespace tickets {

TakeWeight station_weighing(shell::Station& station) {
  return [&station](WeighingMode mode, QWidget& opener, const std::function<void()>& on_manual_confirm) {
    if (mode == WeighingMode::Manual) {
      ManualWeightDialog dialog(station, &opener, on_manual_confirm);
      station.dialogs().run_modal(dialog);
      return station.weight_result;
    }
    // The weighing dialogs plug in here as they are built; until then no
    // weight is taken, as a dialog closed without one.
    station.weight_result.clear();
    return std::string();
  };
}

}  // namespace tickets
