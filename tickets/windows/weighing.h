// The weighing seam: one call that takes a weight for a window, through the
// manual weight dialog or the scale reading dialog. The purchase ticket
// window and the outbound weighing window are handed one by their menu
// openers; tests hand a fake.
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace shell {
class Station;
}

namespace tickets {

enum class WeighingMode { Scale, Manual };

// The weight a weighing took, as its text (the scale's whole number, or the
// typed text exactly as typed); nullopt when none was taken.
using TakenWeight = std::optional<std::string>;

// Takes one weight over `opener` (the dialog's parent) and gives it back.
// `on_manual_confirm` runs when the manual dialog's 确认 takes the weight
// (the purchase ticket window locks its weighing-mode button there); empty
// for none. An opener takes an empty text as no weight, too.
using TakeWeight =
    std::function<TakenWeight(WeighingMode mode, QWidget& opener, const std::function<void()>& on_manual_confirm)>;

// The station's own weighing: ManualWeightDialog in manual mode,
// ScaleReadingDialog on the serial port in scale mode.
TakeWeight station_weighing(shell::Station& station);

}  // namespace tickets
