// One fuzz round of the frame assembler, shared by the seeded random test
// and the libFuzzer target: settings and chunks taken from the input bytes,
// checked against a plain model of the frame steps that keeps whole frames.
// Gives "" when every check held, else what failed.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <algorithm>

#include "platform/text/text.h"
#include "tickets/scale_frames.h"

namespace scale_fuzz {

// The frame steps as written, keeping every byte of a frame; only for frames
// short enough to keep whole.
class PlainFrames {
 public:
  explicit PlainFrames(const tickets::ScaleSettings& s) : s_(s) {}
  std::optional<int> take(unsigned char b) {
    if (count_ > 0 || b == s_.start_byte) {
      frame_ += static_cast<char>(b);
      ++count_;
    }
    if (count_ != s_.frame_length) return std::nullopt;
    std::string field;
    if (s_.weight_offset >= 1 && s_.weight_length >= 1 &&
        static_cast<std::size_t>(s_.weight_offset) <= frame_.size()) {
      field = frame_.substr(static_cast<std::size_t>(s_.weight_offset - 1), static_cast<std::size_t>(s_.weight_length));
    }
    if (s_.high_first) field = text::reverse_text(field);
    frame_.clear();
    count_ = 0;
    return tickets::weight_reading(field);
  }

 private:
  tickets::ScaleSettings s_;
  std::string frame_;
  long long count_ = 0;
};

// A setting from one input byte: small values around the frame, and the
// extremes a broken setting gives.
inline int setting_from(std::uint8_t b) {
  switch (b % 16) {
    case 0: return 0;
    case 1: return -1;
    case 2: return INT_MAX;
    case 3: return INT_MIN;
    case 4: return -static_cast<int>(b);
    default: return static_cast<int>(b % 24);
  }
}

inline std::string check_frames(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return {};
  tickets::ScaleSettings s;
  s.frame_length = setting_from(data[0]);
  s.start_byte = data[1] % 8 == 0 ? setting_from(data[1]) : data[1];
  s.weight_offset = setting_from(data[2]);
  s.weight_length = setting_from(data[3]);
  s.high_first = (data[4] & 1) != 0;
  const std::size_t chunk = 1 + data[5] % 32;
  data += 6;
  size -= 6;

  tickets::FrameAssembler chunked(s);
  const long long limit = s.frame_length > 0 && s.weight_offset >= 1 && s.weight_length >= 1
                              ? std::min<long long>(static_cast<long long>(s.weight_offset) + s.weight_length - 1,
                                                    s.frame_length)
                              : 0;
  if (chunked.buffer_limit() != static_cast<std::size_t>(limit)) return "buffer limit";

  // In chunks, as a port delivers them.
  std::string chunk_readings;
  for (std::size_t at = 0; at < size; at += chunk) {
    const std::string_view piece(reinterpret_cast<const char*>(data + at), std::min(chunk, size - at));
    chunked.feed(piece, [&](int reading) {
      chunk_readings += std::to_string(reading) + ",";
      return true;
    });
    if (chunked.frame_buffer().size() > chunked.buffer_limit()) return "buffer beyond its limit";
  }

  // Byte by byte, against the plain model while its frames stay short.
  tickets::FrameAssembler single(s);
  PlainFrames model(s);
  const bool modelled = s.frame_length <= 64;
  std::string single_readings;
  for (std::size_t i = 0; i < size; ++i) {
    const bool done = single.take(data[i]);
    if (done) single_readings += std::to_string(single.reading()) + ",";
    if (single.frame_buffer().size() > single.buffer_limit()) return "buffer beyond its limit";
    if (single.frame_count() < 0) return "negative count";
    if (static_cast<long long>(single.frame_buffer().size()) > single.frame_count()) return "buffer beyond the count";
    if (s.frame_length > 0 && single.frame_count() >= s.frame_length) return "frame past its length";
    if (modelled) {
      const std::optional<int> expected = model.take(data[i]);
      if (expected.has_value() != done) return "frame ends differ at byte " + std::to_string(i);
      if (done && *expected != single.reading()) return "readings differ at byte " + std::to_string(i);
    }
  }
  if (chunk_readings != single_readings || chunked.frame_count() != single.frame_count() ||
      chunked.frame_buffer() != single.frame_buffer()) {
    return "chunks and single bytes differ";
  }
  return {};
}

}  // namespace scale_fuzz
