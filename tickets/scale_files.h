// The scale's settings files: config.ini [电子秤] (the settings the reader
// uses), config.ini [串口设备] (which device each COM name is), and
// dzccs.ini (the library of scale models, one section per model).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tickets/scale_frames.h"

namespace tickets {

inline constexpr char kScaleSection[] = "电子秤";
inline constexpr char kSerialDevicesSection[] = "串口设备";

// The eleven keys of [电子秤], read afresh; a missing key reads as "".
ScaleSettingTexts read_scale_setting_texts(const std::string& config_path);

// The items the settings page offers in its six combo boxes, in order.
struct ScaleSettingChoices {
  std::vector<std::string> ports;       // "COM1" ... "COM20"
  std::vector<std::string> baud_rates;  // "300" ... "115200"
  std::vector<std::string> data_bits;   // "8", "7", "6"
  std::vector<std::string> stop_bits;   // "1", "1.5", "2"
  std::vector<std::string> parities;    // "无", "奇校验", "偶校验"
  std::vector<std::string> high_first;  // "否", "是"
};
const ScaleSettingChoices& scale_setting_choices();

// The settings the scale is read with: the eleven keys as
// read_scale_setting_texts gives them, except that a key the file does not
// have (nothing was ever saved for it) reads as what the settings page
// shows for it then: the first item of its combo box; a key of an edit box
// still reads as "". A key saved with a value is taken as it is.
ScaleSettingTexts read_scale_settings_to_use(const std::string& config_path);

// Writes the eleven keys in their order (名称, 端口号, 波特率, 数据位, 停止位,
// 校验位, 数据长度, 起始标志, 称重数据, 称重起始, 高位在前). False at the first
// write that fails; the keys written before it stay written.
bool save_scale_setting_texts(const std::string& config_path, const ScaleSettingTexts& texts);

// The device of COM<port_number>: the key "COM<n>" of [串口设备] when it has
// a value, else /dev/ttyS<n-1>. "" for a port number outside 1 to 20.
std::string scale_port_device(const std::string& config_path, int port_number);

// The model names of dzccs.ini in file order (each once); empty for a
// missing file.
std::vector<std::string> list_scale_models(const std::string& models_path);

// A model's nine values under its name ("" for a missing key); the port is
// left empty, a model has none.
ScaleSettingTexts read_scale_model(const std::string& models_path, const std::string& name);

// A model name that reads back as the same section: not empty, no blanks
// at either end, no "[" or "]", no line break or other control character,
// and only characters GBK can encode.
bool is_exportable_model_name(std::string_view name);

// Writes the nine model keys (波特率, 数据位, 停止位, 校验位, 数据长度, 起始标志,
// 称重数据, 称重起始, 高位在前) into the section named texts.name, key by key
// over an existing one. False, having written nothing, for a name that is
// not exportable; false at the first write that fails, the keys before it
// staying written.
bool export_scale_model(const std::string& models_path, const ScaleSettingTexts& texts);

}  // namespace tickets
