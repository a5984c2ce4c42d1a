// The tests' side of the fake card-reader library (fake_termb.cpp): its
// scripting function, reached through the handle the reader loaded.
//
//   idcard::Reader reader;
//   reader.load(FAKE_TERMB_LIBRARY, folder);
//   fake_termb::Script fake(reader);
//   fake.results("CVR_InitComm 1003", {2, 1});
//   fake.writes_wz(bytes);
//   ... the reads ...
//   EXPECT_EQ(fake.calls(), (std::vector<std::string>{"CVR_InitComm(1001)=1", ...}));
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/idcard/reader.h"

namespace fake_termb {

class Script {
 public:
  using Function = int (*)(const char* command, const char* data, int size, char* out, int out_size);

  // Resets the fake (reset()).
  explicit Script(const idcard::Reader& reader)
      : run_(reinterpret_cast<Function>(reader.symbol("fake_termb_script"))) {
    reset();
  }

  // Every result 1, no wz.txt written, no calls recorded.
  void reset() {
    if (run_) run_("reset", nullptr, 0, nullptr, 0);
  }

  // The fake is loaded and answers.
  bool ok() const { return run_ != nullptr; }

  // The results of successive calls of a function ("CVR_Authenticate",
  // "CVR_Read_Content", "CVR_InitComm <port>" or "CVR_InitComm *" for every
  // port without its own); the last one repeats.
  bool results(const std::string& function, const std::vector<int>& values) {
    std::string command = function;
    for (int v : values) command += " " + std::to_string(v);
    return run_ && run_(command.c_str(), nullptr, 0, nullptr, 0) == 0;
  }

  // What every CVR_Read_Content writes to wz.txt in the current folder.
  void writes_wz(const std::string& bytes) {
    if (run_) run_("wz", bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  }
  void writes_no_wz() {
    if (run_) run_("wz", nullptr, 0, nullptr, 0);
  }

  // The calls made, "CVR_InitComm(1001)=2" ..., and the current folder of each.
  std::vector<std::string> calls() const { return lines("calls"); }
  std::vector<std::string> folders() const { return lines("folders"); }
  // How many reads found a wz.txt in the current folder when called.
  int reads_finding_wz() const { return std::stoi(text("reads")); }

 private:
  std::string text(const char* command) const {
    if (!run_) return "";
    const int n = run_(command, nullptr, 0, nullptr, 0);
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    run_(command, nullptr, 0, out.data(), n + 1);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  std::vector<std::string> lines(const char* command) const {
    std::vector<std::string> out;
    std::istringstream in(text(command));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  Function run_;
};

}  // namespace fake_termb
