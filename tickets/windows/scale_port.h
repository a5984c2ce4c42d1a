// Opening the scale's port for the scale reading dialog and the port test
// window: the device of the COM number, the line of the settings, and the
// message a failure shows.
#pragma once

#include <string>

#include "platform/serial/port.h"
#include "tickets/scale_frames.h"

namespace shell {
class Station;
}

namespace tickets {

// The second line of the failure message, naming the device and the cause.
inline constexpr char kScalePortBadSettings[] = "串口参数无效或设备不支持，请检查电子秤设置";
// The message of a port lost while reading.
inline constexpr char kScalePortLost[] = "电子秤连接已断开，请检查连线后重新称重";

// Opens `port` with the settings; the device comes from config.ini
// [串口设备]. "" when it opened, else the cause line of the message (port
// number 0, a missing or refused setting, a missing device, no permission,
// a device in use).
std::string open_scale_port(shell::Station& station, serial::Port& port, const ScaleSettings& settings);

// The failure message: `first_line` (the caller's "打开端口com3 失败" or
// "打开端口COM3 失败"), a line break and the cause.
inline std::string scale_port_failure(const std::string& first_line, const std::string& cause) {
  return first_line + "\n" + cause;
}

}  // namespace tickets
