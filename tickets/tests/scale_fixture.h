// What the scale window tests share: a pseudo-terminal as the scale, the
// program folder's config.ini set to read it, and the frames of the real
// indicators in the fixtures.
#pragma once

#include <string>
#include <utility>

#include "platform/ini/ini.h"
#include "testing/serial_pty.h"
#include "testing/window_test.h"
#include "tickets/scale_frames.h"

namespace scale_test {

// A frame layout as the settings page writes it.
struct Layout {
  const char* frame_length;
  const char* start_byte;
  const char* weight_offset;
  const char* weight_length;
  const char* high_first;
};

// "=" frames, digits lowest first: 12340 is "=04321000".
inline constexpr Layout kEqualsLowFirst{"9", "61", "2", "7", "是"};
// STX/ETX with a checksum the station does not read.
inline constexpr Layout kStxEtx{"12", "2", "3", "6", "否"};
// A line with unit, checksum, CR LF: 12340 is "WG0012340kg28\r\n".
inline constexpr Layout kLineFrame{"15", "87", "3", "7", "否"};

// The frame of layout A for a weight of up to seven digits.
inline std::string equals_frame(int weight) {
  std::string digits = std::to_string(weight);
  digits.insert(0, 7 - digits.size(), '0');
  return "=" + std::string(digits.rbegin(), digits.rend()) + "0";
}

inline std::string repeat(const std::string& frame, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += frame;
  return all;
}

// config.ini's scale settings: the scale on COM3 with this layout at 9600
// 8N1, and COM3 mapped to `device`.
inline void write_scale_settings(const std::string& config, const Layout& layout, const std::string& device,
                                 const std::string& port = "COM3") {
  const std::pair<const char*, std::string> keys[] = {
      {"名称", "测试秤"},         {"端口号", port},           {"波特率", "9600"},
      {"数据位", "8"},            {"停止位", "1"},            {"校验位", "无"},
      {"数据长度", layout.frame_length}, {"起始标志", layout.start_byte}, {"称重数据", layout.weight_length},
      {"称重起始", layout.weight_offset}, {"高位在前", layout.high_first},
  };
  for (const auto& [key, value] : keys) ASSERT_TRUE(ini::write_key(config, "电子秤", key, value)) << key;
  ASSERT_TRUE(ini::write_key(config, "串口设备", "COM3", device));
}

class ScaleWindowTest : public harness::WindowTest {
 protected:
  void SetUp() override {
    harness::WindowTest::SetUp();
    ASSERT_TRUE(pty.ok());
  }

  void set(const char* key, const std::string& value) {
    ASSERT_TRUE(ini::write_key(path("config.ini"), "电子秤", key, value)) << key;
  }

  // config.ini: the scale on COM3 with this layout at 9600 8N1, and COM3
  // mapped to the pseudo-terminal.
  void save_scale(const Layout& layout, const std::string& port = "COM3") {
    write_scale_settings(path("config.ini"), layout, pty.slave_path(), port);
  }

  void map_port(const std::string& com, const std::string& device) {
    ASSERT_TRUE(ini::write_key(path("config.ini"), "串口设备", com, device));
  }

  test_pty::Pty pty;
};

}  // namespace scale_test
