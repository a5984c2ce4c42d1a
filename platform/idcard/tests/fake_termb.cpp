// A stand-in for the vendor's card-reader library, built as a shared library
// with the tests and loaded through the reader's setting like the real one.
//
// It exports the vendor's functions and one more, fake_termb_script, through
// which a test says what each function returns and what the read writes, and
// reads back the calls made (fake_termb.h). Built in variants without
// CVR_CloseComm (FAKE_TERMB_NO_CLOSE) and without CVR_Read_Content
// (FAKE_TERMB_NO_READ).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Script {
  // Results of successive calls, by function (and port for CVR_InitComm;
  // "*" any port without its own); the last one repeats. None: 1.
  std::map<std::string, std::vector<int>> results;
  std::map<std::string, std::size_t> calls_made;
  bool write_wz = false;
  std::string wz;
  std::string calls;
  std::string folders;
  int reads_finding_wz = 0;
};

Script& script() {
  static Script s;
  return s;
}

std::string current_folder() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("?");
}

int next_result(const std::string& key, const std::string& fallback) {
  Script& s = script();
  auto it = s.results.find(key);
  if (it == s.results.end()) it = s.results.find(fallback);
  if (it == s.results.end() || it->second.empty()) return 1;
  std::size_t& n = s.calls_made[it->first];
  const int r = it->second[n < it->second.size() ? n : it->second.size() - 1];
  ++n;
  return r;
}

void record(const std::string& call) {
  script().calls += call + "\n";
  script().folders += current_folder() + "\n";
}

int copy_out(const std::string& text, char* out, int out_size) {
  if (out && out_size > 0) {
    const std::size_t n = text.size() < static_cast<std::size_t>(out_size - 1) ? text.size()
                                                                                : static_cast<std::size_t>(out_size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return static_cast<int>(text.size());
}

}  // namespace

extern "C" {

int CVR_InitComm(int port) {
  const int r = next_result("CVR_InitComm " + std::to_string(port), "CVR_InitComm *");
  record("CVR_InitComm(" + std::to_string(port) + ")=" + std::to_string(r));
  return r;
}

int CVR_Authenticate() {
  const int r = next_result("CVR_Authenticate", "CVR_Authenticate");
  record("CVR_Authenticate()=" + std::to_string(r));
  return r;
}

#ifndef FAKE_TERMB_NO_READ
int CVR_Read_Content(int active) {
  const int r = next_result("CVR_Read_Content", "CVR_Read_Content");
  record("CVR_Read_Content(" + std::to_string(active) + ")=" + std::to_string(r));
  Script& s = script();
  if (::access("wz.txt", F_OK) == 0) ++s.reads_finding_wz;
  if (s.write_wz) {
    // Into the current folder, as the vendor's libraries do.
    if (FILE* f = std::fopen("wz.txt", "wb")) {
      std::fwrite(s.wz.data(), 1, s.wz.size(), f);
      std::fclose(f);
    }
  }
  return r;
}
#endif

#ifndef FAKE_TERMB_NO_CLOSE
int CVR_CloseComm() {
  record("CVR_CloseComm()");
  return 1;
}
#endif

// Commands:
//   "reset"                         every result 1, no wz.txt, no record
//   "CVR_InitComm <port|*> r1 r2 …"  the results of successive calls
//   "CVR_Authenticate r1 …", "CVR_Read_Content r1 …"
//   "wz"                            each read writes data[0..size) to
//                                   wz.txt; data nullptr: writes none
//   "calls"                         the calls made, one a line: "f(arg)=r"
//   "folders"                       the current folder of each call
//   "reads finding wz"              the reads that found a wz.txt already
// Gives 0 (or the length of the text written to out), -1 for a bad command.
int fake_termb_script(const char* command, const char* data, int size, char* out, int out_size) {
  Script& s = script();
  std::istringstream words(command ? command : "");
  std::string verb;
  words >> verb;
  if (verb == "reset") {
    s = Script();
    return 0;
  }
  if (verb == "wz") {
    s.write_wz = data != nullptr;
    s.wz = data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
    return 0;
  }
  if (verb == "calls") return copy_out(s.calls, out, out_size);
  if (verb == "folders") return copy_out(s.folders, out, out_size);
  if (verb == "reads") return copy_out(std::to_string(s.reads_finding_wz), out, out_size);
  std::string key = verb;
  if (verb == "CVR_InitComm") {
    std::string port;
    if (!(words >> port)) return -1;
    key += " " + port;
  } else if (verb != "CVR_Authenticate" && verb != "CVR_Read_Content") {
    return -1;
  }
  std::vector<int> results;
  for (int r; words >> r;) results.push_back(r);
  if (results.empty()) return -1;
  s.results[key] = results;
  s.calls_made.erase(key);
  return 0;
}

}  // extern "C"
