/*
 * Converts the scale's setting texts to numbers, cuts weight readings out of the received bytes
 * and judges when a reading has settled. A FrameAssembler needs configure() before take(): until
 * then its frame length is 0. Its bytes collect in buffer_ across calls, and the byte that fills a
 * frame has the weight field converted at once. ScaleSteadiness then compares the shown readings
 * with one another, and scale_echo_text stands apart from both.
 */
#include "tickets/scale_frames.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/text/text.h"

namespace tickets {

namespace {

// Clamped before the cast, so a number beyond int becomes the nearest limit instead of wrapping to
// an unrelated value.
int held_to_int(long long value) {
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

const std::vector<std::string>& port_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int n = 1; n <= 20; ++n) all.push_back("COM" + std::to_string(n));
    return all;
  }();
  return names;
}

}  // namespace

int setting_integer(std::string_view text) { return held_to_int(text::text_to_integer(text)); }

int weight_reading(std::string_view characters) { return held_to_int(text::text_to_integer(characters)); }

ScaleSettings convert_scale_settings(const ScaleSettingTexts& t) {
  static const std::vector<std::string> stop_bits = {"1", "1.5", "2"};
  static const std::vector<std::string> parities = {"奇校验", "偶校验", "标志校验", "空白校验"};
  ScaleSettings s;
  // Positions count from 1 and 0 means not found, so the list order is the numbering: "COM3" gives
  // 3, "1.5" gives 2 and "无", which is not in the parity list, gives 0.
  s.port_number = text::find_text_index(port_names(), t.port);
  s.baud_rate = setting_integer(t.baud_rate);
  s.data_bits = setting_integer(t.data_bits);
  s.stop_bits = text::find_text_index(stop_bits, t.stop_bits);
  s.parity = text::find_text_index(parities, t.parity);
  s.frame_length = setting_integer(t.frame_length);
  s.start_byte = setting_integer(t.start_byte);
  s.weight_offset = setting_integer(t.weight_offset);
  s.weight_length = setting_integer(t.weight_length);
  s.high_first = t.high_first == "是";
  return s;
}

// ---- frames ----------------------------------------------------------------------

void FrameAssembler::configure(const ScaleSettings& s) {
  frame_length_ = s.frame_length;
  start_byte_ = s.start_byte;
  weight_offset_ = s.weight_offset;
  weight_length_ = s.weight_length;
  high_first_ = s.high_first;
  // Only a frame that can complete is ever cut, and only its weight field
  // is read: keep the bytes up to the field's end, at most a whole frame.
  // An offset below 1 or a length of 0 or less cuts nothing.
  std::int64_t keep = 0;
  if (frame_length_ > 0 && weight_offset_ >= 1 && weight_length_ >= 1) {
    // Offset 3 and length 5 keep 7 bytes of an 8-byte frame, but 6 of a 6-byte one. The sum is
    // made in 64 bits, so two large int settings cannot overflow it.
    keep = std::min(weight_offset_ + weight_length_ - 1, frame_length_);
  }
  keep_ = static_cast<std::size_t>(keep);
  reset();
}

void FrameAssembler::reset() {
  buffer_.clear();
  count_ = 0;
  reversed_.clear();
}

bool FrameAssembler::take(unsigned char byte) {
  // The start byte is compared only while no frame is open; bytes before it are dropped uncounted.
  if (count_ > 0 || byte == start_byte_) {
    if (static_cast<std::uint64_t>(count_) < keep_) buffer_.push_back(static_cast<char>(byte));
    ++count_;
  }
  // Made after every byte, a dropped one too: with a frame length of 0 every
  // byte outside a frame completes an empty one.
  if (count_ != frame_length_) return false;
  complete_frame();
  return true;
}

void FrameAssembler::complete_frame() {
  std::string_view field;
  // The size test keeps substr from throwing when the field starts past the frame's end. A field
  // that runs over the end is cut short there.
  if (weight_offset_ >= 1 && weight_length_ >= 1 && static_cast<std::uint64_t>(weight_offset_ - 1) < buffer_.size()) {
    field = std::string_view(buffer_).substr(static_cast<std::size_t>(weight_offset_ - 1),
                                             static_cast<std::size_t>(weight_length_));
  }
  if (high_first_) {
    // With the low digit sent first, "0521" is turned to "1250" before it is converted.
    reversed_ = text::reverse_text(field);
    reading_ = weight_reading(reversed_);
  } else {
    reading_ = weight_reading(field);
  }
  // Emptied only after the conversion, because field is a view into buffer_.
  buffer_.clear();
  count_ = 0;
}

// ---- the port test's echo ------------------------------------------------------------

std::string scale_echo_text(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      shown += c;
      continue;
    }
    shown += '<';
    shown += kHex[b >> 4];
    shown += kHex[b & 0x0F];
    shown += '>';
    // The break follows the visible code, so "5" and 0x0A show as "5<0A>" and a new line.
    if (b == 0x0A) shown += '\n';
  }
  return shown;
}

// ---- steadiness --------------------------------------------------------------------

ScaleSteadiness::Action ScaleSteadiness::update(const std::string& shown) {
  // A new value starts stable_count at 0, so Enable first comes with its sixth repeat, the seventh
  // equal reading. Disable likewise needs six changes in a row; up to then the answer is None.
  if (shown == last_reading) {
    ++stable_count;
    changing_count = 0;
  } else {
    last_reading = shown;
    ++changing_count;
    stable_count = 0;
  }
  Action action = Action::None;
  if (stable_count > 5) action = Action::Enable;
  if (changing_count > 5) action = Action::Disable;
  // Falling back to 5 keeps the counters bounded without a gap: the next equal reading makes 6 and
  // gives Enable again.
  if (stable_count > 1000) stable_count = 5;
  if (changing_count > 1000) changing_count = 5;
  return action;
}

}  // namespace tickets
