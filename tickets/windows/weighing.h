// The weighing seam: one call that takes a weight for a window, through the
// manual weight dialog or the scale reading dialog. The purchase ticket
// window and the outbound weighing window are handed one by their menu
// openers; tests hand a fake.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace shell {
class Station;
}

namespace tickets {

enum class WeighingMode { Scale, Manual };

// Takes one weight over `opener` (the dialog's parent) and gives its text,
// "" when none was taken. `on_manual_confirm` runs when the manual dialog's
// 确认 takes the weight (the purchase ticket window locks its weighing-mode
// button there); empty for none.
using TakeWeight =
    std::function<std::string(WeighingMode mode, QWidget& opener, const std::function<void()>& on_manual_confirm)>;

// The station's own weighing: ManualWeightDialog in manual mode,
// ScaleReadingDialog on the serial port in scale mode. Each also leaves its
// result in station.weight_result.
TakeWeight station_weighing(shell::Station& station);

}  // namespace tickets
