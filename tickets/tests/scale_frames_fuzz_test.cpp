// The frame assembler under random settings and random bytes (fixed seeds,
// so a failure repeats): no crash, the buffer bounded by the weight field,
// the same readings in chunks and byte by byte, and those of the plain
// frame steps.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tickets/tests/scale_frames_fuzz.h"

namespace {

TEST(FrameAssemblerFuzz, RandomSettingsAndBytes) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> length(6, 600);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::uint8_t> input(static_cast<std::size_t>(length(rng)));
    for (std::uint8_t& b : input) b = static_cast<std::uint8_t>(byte(rng));
    const std::string failure = scale_fuzz::check_frames(input.data(), input.size());
    ASSERT_EQ(failure, "") << "round " << round;
  }
}

// Streams made mostly of start bytes and digits, so that frames complete
// often under every layout.
TEST(FrameAssemblerFuzz, FrameLikeStreams) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> length(6, 2000);
  const std::string alphabet = "=0123456789.-+ \x02\x03W";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> header(0, 255);
  for (int round = 0; round < 5000; ++round) {
    std::vector<std::uint8_t> input(static_cast<std::size_t>(length(rng)));
    for (std::size_t i = 0; i < input.size(); ++i) {
      input[i] = static_cast<std::uint8_t>(i < 6 ? header(rng) : alphabet[pick(rng)]);
    }
    input[1] = '=';
    const std::string failure = scale_fuzz::check_frames(input.data(), input.size());
    ASSERT_EQ(failure, "") << "round " << round;
  }
}

}  // namespace
