// libFuzzer entry for the frame assembler (built with clang only).
#include <cstdio>
#include <cstdlib>

#include "tickets/tests/scale_frames_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = scale_fuzz::check_frames(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "frame assembler: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
