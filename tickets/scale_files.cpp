/*
 * Moves scale settings as plain text between INI files and ScaleSettingTexts, converting nothing
 * to numbers. Two tables pair each key with a member pointer, and the loops that read and write
 * settings or models walk them, so a key added to a table is both loaded and stored. Reads load
 * the file anew on each call, while writes go out one key at a time. The choices offered for
 * selection also supply the defaults when settings are read for use.
 */
#include "tickets/scale_files.h"

#include <utility>

#include "platform/ini/ini.h"
#include "platform/text/text.h"

namespace tickets {

namespace {

// The keys of a model in their order, and where each lives in the texts.
using Field = std::string ScaleSettingTexts::*;
// The name and the port have no entry here: the name serves as the section, and the port is not
// part of a model.
const std::pair<const char*, Field> kModelKeys[] = {
    {"波特率", &ScaleSettingTexts::baud_rate},         {"数据位", &ScaleSettingTexts::data_bits},
    {"停止位", &ScaleSettingTexts::stop_bits},         {"校验位", &ScaleSettingTexts::parity},
    {"数据长度", &ScaleSettingTexts::frame_length},    {"起始标志", &ScaleSettingTexts::start_byte},
    {"称重数据", &ScaleSettingTexts::weight_length},   {"称重起始", &ScaleSettingTexts::weight_offset},
    {"高位在前", &ScaleSettingTexts::high_first},
};

// The keys of config.ini [电子秤] in the order they are saved.
const std::pair<const char*, Field> kSettingKeys[] = {
    {"名称", &ScaleSettingTexts::name},               {"端口号", &ScaleSettingTexts::port},
    {"波特率", &ScaleSettingTexts::baud_rate},         {"数据位", &ScaleSettingTexts::data_bits},
    {"停止位", &ScaleSettingTexts::stop_bits},         {"校验位", &ScaleSettingTexts::parity},
    {"数据长度", &ScaleSettingTexts::frame_length},    {"起始标志", &ScaleSettingTexts::start_byte},
    {"称重数据", &ScaleSettingTexts::weight_length},   {"称重起始", &ScaleSettingTexts::weight_offset},
    {"高位在前", &ScaleSettingTexts::high_first},
};

// Line feed is not in this set; the control character test in is_exportable_model_name refuses it
// anywhere in a name.
bool is_ini_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

ScaleSettingTexts read_scale_setting_texts(const std::string& config_path) {
  ini::IniFile file;
  file.load(config_path);
  ScaleSettingTexts texts;
  for (const auto& [key, field] : kSettingKeys) texts.*field = file.value(kScaleSection, key);
  return texts;
}

const ScaleSettingChoices& scale_setting_choices() {
  // Built once, on the first call, and shared by all later callers. The first item of each list is
  // also the default used by read_scale_settings_to_use, so reordering a list changes what an
  // absent key means.
  static const ScaleSettingChoices choices = [] {
    ScaleSettingChoices c;
    for (int n = 1; n <= 20; ++n) c.ports.push_back("COM" + std::to_string(n));
    c.baud_rates = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000", "57600", "115200"};
    c.data_bits = {"8", "7", "6"};
    c.stop_bits = {"1", "1.5", "2"};
    c.parities = {"无", "奇校验", "偶校验"};
    c.high_first = {"否", "是"};
    return c;
  }();
  return choices;
}

ScaleSettingTexts read_scale_settings_to_use(const std::string& config_path) {
  ini::IniFile file;
  file.load(config_path);
  ScaleSettingTexts texts;
  for (const auto& [key, field] : kSettingKeys) texts.*field = file.value(kScaleSection, key);
  const ScaleSettingChoices& c = scale_setting_choices();
  // Each entry ties a key to its field and to the list its default comes from. The pointers stay
  // valid because the lists live in a static object. Keys without a list, such as 数据长度, are left
  // out and keep the text read above.
  const std::pair<const char*, std::pair<Field, const std::vector<std::string>*>> shown[] = {
      {"端口号", {&ScaleSettingTexts::port, &c.ports}},         {"波特率", {&ScaleSettingTexts::baud_rate, &c.baud_rates}},
      {"数据位", {&ScaleSettingTexts::data_bits, &c.data_bits}}, {"停止位", {&ScaleSettingTexts::stop_bits, &c.stop_bits}},
      {"校验位", {&ScaleSettingTexts::parity, &c.parities}},     {"高位在前", {&ScaleSettingTexts::high_first, &c.high_first}},
  };
  for (const auto& [key, place] : shown) {
    // The presence of the key decides, not whether its text is empty. With no 波特率 in the file the
    // baud rate becomes "300", the front of its list; front() needs every list to be non-empty.
    if (!file.find(kScaleSection, key)) texts.*(place.first) = place.second->front();
  }
  return texts;
}

bool save_scale_setting_texts(const std::string& config_path, const ScaleSettingTexts& texts) {
  for (const auto& [key, field] : kSettingKeys) {
    if (!ini::write_key(config_path, kScaleSection, key, texts.*field)) return false;
  }
  return true;
}

// A configured device takes precedence over the computed one, and the range test comes first so
// that no lookup is made for a port outside it.
std::string scale_port_device(const std::string& config_path, int port_number) {
  if (port_number < 1 || port_number > 20) return {};
  const std::string mapped = ini::read_key(config_path, kSerialDevicesSection, "COM" + std::to_string(port_number));
  if (!mapped.empty()) return mapped;
  // COM names count from 1 and ttyS devices from 0, so port 3 gives /dev/ttyS2.
  return "/dev/ttyS" + std::to_string(port_number - 1);
}

std::vector<std::string> list_scale_models(const std::string& models_path) {
  ini::IniFile file;
  file.load(models_path);
  return file.sections();
}

ScaleSettingTexts read_scale_model(const std::string& models_path, const std::string& name) {
  ini::IniFile file;
  file.load(models_path);
  ScaleSettingTexts model;
  // The name comes from the argument, not from the file, so it is set even when none of the nine
  // keys is found.
  model.name = name;
  for (const auto& [key, field] : kModelKeys) model.*field = file.value(name, key);
  return model;
}

bool is_exportable_model_name(std::string_view name) {
  // The empty test must stay first, since front() and back() are undefined on an empty view.
  if (name.empty() || is_ini_blank(name.front()) || is_ini_blank(name.back())) return false;
  for (const char c : name) {
    // Where char is signed, the bytes of a Chinese character in UTF-8 are negative and would count
    // as below 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '[' || c == ']' || byte < 0x20 || byte == 0x7F) return false;
  }
  // A character GBK cannot encode would be written as "?".
  return text::gbk_to_utf8(text::utf8_to_gbk(name)) == name;
}

bool export_scale_model(const std::string& models_path, const ScaleSettingTexts& texts) {
  // Checked before the loop so that a refused name never reaches the file.
  if (!is_exportable_model_name(texts.name)) return false;
  for (const auto& [key, field] : kModelKeys) {
    if (!ini::write_key(models_path, texts.name, key, texts.*field)) return false;
  }
  return true;
}

}  // namespace tickets
