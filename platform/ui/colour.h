// Colours as the station stores them: Windows colour values 0x00BBGGRR
// (red in the low byte), kept in config.ini as decimal text.
#pragma once

#include <QColor>

namespace ui {

// Only the low three bytes count; anything above them is ignored.
QColor from_windows_colour(long long value);

// The Windows value of a colour (alpha ignored).
long long to_windows_colour(const QColor& colour);

}  // namespace ui
