// station_setup: makes a fresh data file for a station.
//
//   station_setup --unit <单位名称> --operator <检斤员> [--older-schema] <folder or file>
//
// The first operator's password is read from standard input (without echo on
// a terminal), never from the command line where other users could see it.
// The data-file password is the station's own setting in config.ini.
#include "platform/db/settings.h"
#include "platform/db/setup.h"
#include "platform/text/text.h"
#include "shell/datafile.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Turns the command line into one db::NewDataFile, resolves the target to a data-file path plus
// its folder, reads the operator's password and passes the result to db::create_data_file. The
// checks on options, path and password come before that call, so a refused run ends before
// creation starts. The folder is kept beside the path because the data-file password is looked up
// by folder. Failures return 1 through fail or usage_error, which write the reason to standard
// error.
constexpr const char* kUsage =
    "用法: station_setup --unit <单位名称> --operator <检斤员> [--older-schema] <程序文件夹或数据文件路径>\n"
    "\n"
    "新建一个数据文件（程序文件夹中的 sgdat.dat），内含全部表格、查询、系统参数\n"
    "（单位名称）和第一个检斤员。已有的文件不会被覆盖。\n"
    "\n"
    "  --unit <名称>       本站的单位名称（系统参数.单位名称）\n"
    "  --operator <姓名>   第一个检斤员的姓名（最多 8 个字节，汉字算 2 个）\n"
    "  --older-schema      做旧版程序的数据文件（没有 场地扣量 和 粮食价款 两列）\n"
    "  -h, --help          显示本说明\n"
    "\n"
    "给出文件夹时，数据文件为该文件夹中的 sgdat.dat。检斤员的密码从标准输入读取\n"
    "（一行，最多 10 个字符；在终端上输入时不回显，并要求输入两次）。数据文件的密码\n"
    "取自程序文件夹中 config.ini 的 [数据文件] 密码=，未设置时为默认密码。\n"
    "\n"
    "例: printf '%s\\n' \"$密码\" | station_setup --unit 青禾粮库 --operator 张三 /opt/station\n"
    "\n"
    "成功时退出码为 0，失败时为 1，原因写在标准错误上。\n";

int fail(const std::string& message) {
  std::cerr << "station_setup: " << message << "\n";
  return 1;
}

// For a malformed command line, where the help text is useful; fail serves for values, paths and
// passwords that are refused.
int usage_error(const std::string& message) {
  std::cerr << "station_setup: " << message << "\n\n" << kUsage;
  return 1;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so 张三 is six bytes but counts
// as 2. The operator name is measured differently, in GBK bytes, where 张三 counts as 4.
std::size_t character_count(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// One line from standard input, without its line end. False at the end of
// the input before any line.
bool read_line(std::string* line) {
  line->clear();
  // An int, so that EOF stays distinct from the byte 0xFF.
  int c;
  bool any = false;
  while ((c = std::getchar()) != EOF) {
    // Set before the newline test: a bare newline returns true with an empty line, which main
    // reports as an empty password and not as a missing one. A last line without a newline is
    // accepted too.
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

// Reads a password from a terminal with the echo off.
bool read_hidden(const char* prompt, std::string* out) {
  std::cerr << prompt << std::flush;
  termios old{};
  // Fails when standard input is no terminal; the line is then read without touching any settings.
  const bool tty = ::tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    termios quiet = old;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // ECHONL still echoes the newline while ECHO is off, so the next message starts on its own
    // line.
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool ok = read_line(out);
  // Restored whether or not a line was read; otherwise the user's shell would be left without
  // echo. TCSAFLUSH also drops input typed but not yet read.
  if (tty) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  return ok;
}

bool is_folder(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  db::NewDataFile fresh;
  bool have_unit = false, have_operator = false;
  std::vector<std::string> targets;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Accepts both --unit=X and --unit X. The second form advances the loop's own i through the
    // capture, so the value is not parsed again as an argument. False means the option came last
    // with nothing after it.
    auto value = [&](const char* option, std::string* out) {
      const std::string prefix = std::string(option) + "=";
      if (a.rfind(prefix, 0) == 0) {
        *out = a.substr(prefix.size());
        return true;
      }
      if (a == option && i + 1 < argc) {
        *out = argv[++i];
        return true;
      }
      return false;
    };
    if (a == "-h" || a == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--older-schema") {
      fresh.older_schema = true;
    } else if (a.rfind("--unit", 0) == 0 && (a == "--unit" || a[6] == '=')) {
      // Index 6 is the first character after --unit, so a longer word such as --units falls
      // through to the unknown-option message. --operator does the same with index 10.
      if (!value("--unit", &fresh.unit_name)) return usage_error("--unit 后面缺少单位名称");
      have_unit = true;
    } else if (a.rfind("--operator", 0) == 0 && (a == "--operator" || a[10] == '=')) {
      if (!value("--operator", &fresh.operator_name)) return usage_error("--operator 后面缺少检斤员姓名");
      have_operator = true;
    } else if (a == "--") {
      // Everything after -- is a target, even when it starts with a dash.
      for (++i; i < argc; ++i) targets.emplace_back(argv[i]);
    } else if (!a.empty() && a[0] == '-') {
      return usage_error("不认识的选项：" + a + "（检斤员密码从标准输入读取）");
    } else {
      targets.push_back(a);
    }
  }
  // The flag alone is not enough: --unit= sets it but leaves the name empty.
  if (!have_unit || fresh.unit_name.empty()) return usage_error("请用 --unit 给出单位名称");
  if (!have_operator || fresh.operator_name.empty()) return usage_error("请用 --operator 给出检斤员姓名");
  if (targets.size() != 1) return usage_error("请给出一个程序文件夹或数据文件路径");
  if (text::gbk_length(fresh.operator_name) > 8)
    return fail("检斤员姓名最多 8 个字节（汉字算 2 个）：" + fresh.operator_name);

  std::string path = targets[0];
  std::string folder;
  if (is_folder(path)) {
    folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // /opt/station// becomes /opt/station/sgdat.dat. The root keeps folder as / but contributes an
    // empty prefix, which avoids //sgdat.dat.
    path = (folder == "/" ? std::string() : folder) + "/sgdat.dat";
  } else {
    const auto slash = path.find_last_of('/');
    // new.dat gives the folder ., /new.dat gives /, and /opt/new.dat gives /opt.
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    // A path ending in a slash that is not an existing folder names no file, so it is refused. An
    // empty path is refused as well, since slash and size() - 1 are then both npos.
    if (slash == path.size() - 1 || !is_folder(folder)) return fail("文件夹不存在：" + folder);
  }
  struct stat st;
  // lstat does not follow links, so even a dangling symbolic link at the path counts as existing.
  if (::lstat(path.c_str(), &st) == 0) return fail("数据文件已存在，不会覆盖：" + path);

  std::string password;
  // Asked only after the path is settled, so nobody types a password for a run that would be
  // refused anyway. Piped input is read once, without a prompt.
  if (::isatty(STDIN_FILENO)) {
    const std::string prompt = "检斤员 " + fresh.operator_name + " 的密码：";
    std::string again;
    if (!read_hidden(prompt.c_str(), &password) || !read_hidden("再输入一次：", &again))
      return fail("没有读到密码");
    if (password != again) return fail("两次输入的密码不一样");
  } else if (!read_line(&password)) {
    return fail("标准输入上没有密码（一行）");
  }
  if (password.empty()) return fail("检斤员密码不能为空");
  if (character_count(password) > 10) return fail("检斤员密码最多 10 个字符");
  fresh.operator_password = password;
  fresh.data_password = db::data_file_password(folder);

  std::string error;
  // The stored queries go into the fresh file, as the station keeps them.
  shell::datafile::install_station_views();
  if (!db::create_data_file(path, fresh, &error)) return fail("无法创建数据文件 " + path + "：" + error);
  std::cout << "已创建数据文件：" << path << "\n";
  return 0;
}
