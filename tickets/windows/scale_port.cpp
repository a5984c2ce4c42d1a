/*
 * Turns the converted scale settings into an open serial port or a text saying why it did not
 * open. The device name is looked up from the port number in config.ini and the line settings are
 * built from the numeric codes. Both must be usable before the port is touched. An empty result is
 * the sign of success, so callers test the text and show it as it is.
 */
#include "tickets/windows/scale_port.h"

#include <optional>

#include "shell/windows/station.h"
#include "tickets/scale_files.h"

namespace tickets {

namespace {

// Stop bits and parity arrive as codes, not as literal values: a stop_bits of 2 means one and a
// half, and 3 means two.
std::optional<serial::LineSettings> line_of(const ScaleSettings& s) {
  serial::LineSettings line;
  line.baud_rate = s.baud_rate;
  line.data_bits = s.data_bits;
  switch (s.stop_bits) {
    case 1: line.stop_bits = serial::StopBits::One; break;
    case 2: line.stop_bits = serial::StopBits::OneAndHalf; break;
    case 3: line.stop_bits = serial::StopBits::Two; break;
    default: return std::nullopt;  // a stop-bit text that is not in the list
  }
  switch (s.parity) {
    case 1: line.parity = serial::Parity::Odd; break;
    case 2: line.parity = serial::Parity::Even; break;
    case 3: line.parity = serial::Parity::Mark; break;
    case 4: line.parity = serial::Parity::Space; break;
    // An unlisted parity code falls back to no parity, whereas an unlisted stop-bit code refuses
    // the whole line.
    default: line.parity = serial::Parity::None; break;
  }
  return line;
}

}  // namespace

std::string open_scale_port(shell::Station& station, serial::Port& port, const ScaleSettings& settings) {
  const std::string device = scale_port_device(station.path("config.ini"), settings.port_number);
  const std::optional<serial::LineSettings> line = line_of(settings);
  if (device.empty() || !line) return kScalePortBadSettings;
  const serial::OpenResult opened = port.open(device, *line);
  switch (opened.error) {
    case serial::OpenError::None: return {};
    case serial::OpenError::NoPermission: return "没有权限打开" + device + "：请把当前用户加入 dialout 组后重新登录";
    case serial::OpenError::DeviceMissing: return "找不到设备" + device;
    case serial::OpenError::Busy: return device + "正被其他程序使用";
    // Shares the final return with the refused settings above, since the cause text is the same.
    case serial::OpenError::BadSetting: break;
  }
  return kScalePortBadSettings;
}

}  // namespace tickets
