// Reading the scale's serial frames: the scale settings as the reader uses
// them, the frame assembler, and the steadiness that lets the clerk accept a
// reading. No port and no window here: the reading dialog and the port test
// window feed the bytes they receive.
//
// A scale streams fixed-length frames: a start byte, then a fixed number of
// further bytes, the weight characters at a fixed 1-based position. The
// assembler works on raw bytes (positions are byte positions), and lines up
// only by counting: a start byte inside an open frame is data of that frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tickets {

// The scale settings as the eleven texts of config.ini [电子秤] (or of the
// settings page's boxes), before conversion.
struct ScaleSettingTexts {
  std::string name;            // 名称 (not read by the reader)
  std::string port;            // 端口号 "COM1" ... "COM20"
  std::string baud_rate;       // 波特率
  std::string data_bits;       // 数据位
  std::string stop_bits;       // 停止位 "1", "1.5", "2"
  std::string parity;          // 校验位 "无", "奇校验", "偶校验", "标志校验", "空白校验"
  std::string frame_length;    // 数据长度
  std::string start_byte;      // 起始标志
  std::string weight_length;   // 称重数据
  std::string weight_offset;   // 称重起始
  std::string high_first;      // 高位在前 "是" / "否"
};

// What the reader works with, converted from the texts.
struct ScaleSettings {
  int port_number = 0;  // 1 to 20 for COM1 to COM20; 0 for any other text
  int baud_rate = 0;
  int data_bits = 0;
  int stop_bits = 0;      // 1 one, 2 one and a half, 3 two; 0 for any other text
  int parity = 0;         // 1 odd, 2 even, 3 mark, 4 space; 0 none
  int frame_length = 0;   // bytes per frame, the start byte included
  int start_byte = 0;     // the value of the byte that begins a frame
  int weight_offset = 0;  // 1-based position of the first weight character
  int weight_length = 0;  // number of weight characters
  bool high_first = false;
};

// A whole number of a setting's text: text::text_to_integer held to the
// range of int; 0 for a text that is not a number.
int setting_integer(std::string_view text);

// The conversions of every field; the name is not used.
ScaleSettings convert_scale_settings(const ScaleSettingTexts& texts);

// The reading of the weight characters: their whole number (blanks around
// them, a sign and a decimal point are read; the fraction is cut), held to
// the range of int; 0 for characters that are not a number.
int weight_reading(std::string_view characters);

// Step by step assembly of frames from received bytes.
class FrameAssembler {
 public:
  FrameAssembler() = default;
  explicit FrameAssembler(const ScaleSettings& settings) { configure(settings); }

  // Takes the frame layout of the settings and empties the frame.
  void configure(const ScaleSettings& settings);
  // Empties the frame and the reversed digits.
  void reset();

  // One received byte. True when it completed a frame; the frame's reading
  // is then reading().
  bool take(unsigned char byte);

  // Every byte of a chunk in order; for each completed frame calls
  // on_reading(reading), which returns false to stop before the next byte
  // (its owner has closed). Gives the number of bytes taken.
  template <class OnReading>
  std::size_t feed(std::string_view bytes, OnReading&& on_reading) {
    std::size_t taken = 0;
    for (const char b : bytes) {
      ++taken;
      if (take(static_cast<unsigned char>(b)) && !on_reading(reading_)) break;
    }
    return taken;
  }

  int reading() const { return reading_; }
  // The bytes of the open frame that are kept: those up to the last weight
  // position (the count goes on past them, so no setting grows the buffer
  // beyond the weight field).
  const std::string& frame_buffer() const { return buffer_; }
  // Bytes in the open frame; 0 when no frame is open.
  std::int64_t frame_count() const { return count_; }
  // The weight characters of the last frame after reversal (kept only while
  // high_first is set).
  const std::string& reversed_digits() const { return reversed_; }
  // The most bytes frame_buffer() can hold under these settings.
  std::size_t buffer_limit() const { return keep_; }

 private:
  void complete_frame();

  std::int64_t frame_length_ = 0;
  int start_byte_ = 0;
  std::int64_t weight_offset_ = 0;
  std::int64_t weight_length_ = 0;
  bool high_first_ = false;
  std::size_t keep_ = 0;  // bytes of a frame worth keeping

  std::string buffer_;
  std::int64_t count_ = 0;
  std::string reversed_;
  int reading_ = 0;
};

// Received bytes as the port test window shows them: printable ASCII as
// itself, every other byte as "<XX>" (two upper-case hex digits), and a line
// break after "<0A>" so that a scale's lines stay readable.
std::string scale_echo_text(std::string_view bytes);

// Whether the clerk may accept the reading: a reading must repeat before 确认
// is enabled, and a changing one disables it again. The state lives for the
// whole run (one per station, shared by every window that reads the scale)
// and is not reset when a window opens.
struct ScaleSteadiness {
  enum class Action { None, Enable, Disable };

  std::string last_reading;  // scale_last_reading
  int stable_count = 0;      // readings in a row equal to the one before
  int changing_count = 0;    // readings in a row that differed from the one before

  // After each complete frame, with the reading as shown.
  Action update(const std::string& shown);
};

}  // namespace tickets
