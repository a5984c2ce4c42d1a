/*
 * Converts between Qt colours and integers with red in the low byte, then green, then blue: 255 is
 * pure red, 16711680 pure blue.
 */
#include "platform/ui/colour.h"

namespace ui {

QColor from_windows_colour(long long value) {
  const auto v = static_cast<unsigned long long>(value);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

long long to_windows_colour(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return static_cast<long long>(rgb.red()) | (static_cast<long long>(rgb.green()) << 8) |
         (static_cast<long long>(rgb.blue()) << 16);
}

}  // namespace ui
