/*
 * Runs ini::write_key on real files in a temporary folder and compares whole files byte for byte,
 * so a stray change anywhere in the file makes a test fail. The fixture sets up the folder and the
 * path of config.ini but not the file, which each test that needs it writes first. Successful
 * writes are checked by bytes, by permission bits or by reading the key back through the reader of
 * the same interface. Refused and failed writes are checked by what they leave behind: the old
 * bytes, and a folder listing without a temporary file. Tests that change process-wide state, such
 * as the umask or the file-size limit, put it back before they end.
 */
#include "platform/ini/ini.h"

#include "ini_test_util.h"
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using ini_test::folder_entries;
using ini_test::read_bytes;
using ini_test::write_bytes;

class IniWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running. Without it an invalid folder
    // would give an empty path, and path_ would become "/config.ini" at the root of the file
    // system.
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    path_ = folder_ + "/config.ini";
  }
  // Masking with 07777 drops the file type bits and leaves the permission bits, so a regular file
  // with st_mode 0100600 compares equal to 0600. EXPECT is used because ASSERT returns no value
  // and does not compile in a function with a result.
  mode_t mode_of(const std::string& p) {
    struct stat st;
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
  QTemporaryDir dir_;
  std::string folder_;
  std::string path_;
};

// The names and the value are UTF-8, as write_key takes them; before and after are raw bytes and
// are compared without decoding.
struct WriteCase {
  const char* name;
  std::string before;  // file bytes (GBK)
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

// Whole-file bytes before and after: only the line of the key changes (or
// one line is added), every foreign byte stays.
TEST_F(IniWrite, ChangesOnlyTheKeyAndKeepsEveryOtherByte) {
  // Used both as another key's value and as a whole line without "=". Reading turns invalid bytes
  // into U+FFFD, so a writer that passed the whole file through UTF-8 and back would lose them.
  const std::string bad = "\xFF\xFE\x80\x81";  // not GBK, must survive
  // A changed line keeps its own line end, but an added line ends in CR LF even in an LF file.
  // When the last line has no end, it gets one before anything is added after it: "[a]\r\nx=1"
  // plus z=3 gives "[a]\r\nx=1\r\nz=3\r\n", while changing x to 2 in place gives "[a]\r\nx=2",
  // still without an end.
  const std::vector<WriteCase> cases = {
      {"in place among comments and sections",
       "; 电子秤设置\r\n[a]\r\nx=1\r\n; note\r\ny=2\r\n\r\n[b]\r\nx=9\r\n", "a", "x", "5",
       "; 电子秤设置\r\n[a]\r\nx=5\r\n; note\r\ny=2\r\n\r\n[b]\r\nx=9\r\n"},
      {"key keeps its spelling", "[Scale]\r\nPort=COM1\r\n", "SCALE", "port", "COM3",
       "[Scale]\r\nPort=COM3\r\n"},
      {"blanks around key and value dropped", "[a]\r\n   x  =  1  \r\nz=0\r\n", "a", "x", "2",
       "[a]\r\nx=2\r\nz=0\r\n"},
      {"LF file keeps its line ends", "[a]\nx=1\ny=2\n", "a", "y", "3", "[a]\nx=1\ny=3\n"},
      {"mixed line ends kept", "[a]\r\nx=1\ny=2\r\n", "a", "y", "3", "[a]\r\nx=1\ny=3\r\n"},
      {"last line without an end", "[a]\r\nx=1", "a", "x", "2", "[a]\r\nx=2"},
      {"empty value", "[a]\r\nx=1\r\n", "a", "x", "", "[a]\r\nx=\r\n"},
      {"first of two keys", "[a]\r\nx=1\r\nx=2\r\n", "a", "x", "3", "[a]\r\nx=3\r\nx=2\r\n"},
      {"append before the blank lines of the section",
       "[a]\r\nx=1\r\n\r\n\r\n[b]\r\ny=2\r\n", "a", "z", "3",
       "[a]\r\nx=1\r\nz=3\r\n\r\n\r\n[b]\r\ny=2\r\n"},
      {"append after a trailing comment", "[a]\r\nx=1\r\n;end\r\n[b]\r\n", "a", "z", "3",
       "[a]\r\nx=1\r\n;end\r\nz=3\r\n[b]\r\n"},
      {"append to an empty section", "[a]\r\n[b]\r\ny=2\r\n", "a", "z", "3",
       "[a]\r\nz=3\r\n[b]\r\ny=2\r\n"},
      {"append to the last section without a final line end", "[a]\r\nx=1", "a", "z", "3",
       "[a]\r\nx=1\r\nz=3\r\n"},
      {"append in an LF file", "[a]\nx=1\n", "a", "z", "3", "[a]\nx=1\nz=3\r\n"},
      {"commented key is no key", "[a]\r\n;x=1\r\n", "a", "x", "2", "[a]\r\n;x=1\r\nx=2\r\n"},
      {"append the section", "[a]\r\nx=1\r\n", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"append the section after a last line without an end", "[a]\r\nx=1", "b", "k", "v",
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"append the section after blank lines", "[a]\r\nx=1\r\n\r\n", "b", "k", "v",
       "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
      {"empty file", "", "b", "k", "v", "[b]\r\nk=v\r\n"},
      {"first of two sections", "[a]\r\nx=1\r\n[a]\r\ny=2\r\n", "a", "y", "3",
       "[a]\r\nx=1\r\ny=3\r\n[a]\r\ny=2\r\n"},
      {"malformed lines kept", "[a]\r\nno equals\r\n=v\r\n[broken\r\nx=1\r\n", "a", "x", "2",
       "[a]\r\nno equals\r\n=v\r\n[broken\r\nx=2\r\n"},
      {"bytes that are not GBK kept", "[a]\r\nbad=" + bad + "\r\n" + bad + "\r\nx=1\r\n", "a",
       "x", "2", "[a]\r\nbad=" + bad + "\r\n" + bad + "\r\nx=2\r\n"},
      {"section with blanks and a tail", "[ a ] tail\r\nx=1\r\n", "a", "x", "2",
       "[ a ] tail\r\nx=2\r\n"},
      {"keys before the first section are no keys", "x=1\r\n[a]\r\n", "a", "x", "2",
       "x=1\r\n[a]\r\nx=2\r\n"},
      {"chinese names and value in GBK", "[\xB5\xE7\xD7\xD3\xB3\xD3]\r\n\xC3\xFB\xB3\xC6=A\r\n",
       "电子秤", "名称", "粮食", "[\xB5\xE7\xD7\xD3\xB3\xD3]\r\n\xC3\xFB\xB3\xC6=\xC1\xB8\xCA\xB3\r\n"},
      {"section name with a ']' second byte", "[\x81\x5D]\r\nx=1\r\n[b]\r\n", "乚", "y", "2",
       "[\x81\x5D]\r\nx=1\r\ny=2\r\n[b]\r\n"},
      {"euro sign", "[a]\r\n", "a", "x", "€", "[a]\r\nx=\x80\r\n"},
  };
  for (const auto& c : cases) {
    write_bytes(path_, c.before);
    EXPECT_TRUE(ini::write_key(path_, c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(read_bytes(path_), c.after) << c.name;
    // The default "missing" tells an absent key from an empty one: the empty value case must read
    // back as "".
    EXPECT_EQ(ini::read_key(path_, c.section, c.key, "missing"), c.value) << c.name;
    EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"config.ini"}) << c.name;
  }
}

TEST_F(IniWrite, CreatesAMissingFileOwnerOnly) {
  // Under this mask a file created with the usual 0666 would come out as 0644, so the 0600
  // expected below has to come from write_key and not from the umask.
  const mode_t old_mask = ::umask(022);
  EXPECT_TRUE(ini::write_key(path_, "电子秤", "端口号", "COM1"));
  ::umask(old_mask);
  EXPECT_EQ(read_bytes(path_), text::utf8_to_gbk("[电子秤]\r\n端口号=COM1\r\n"));
  EXPECT_EQ(mode_of(path_), 0600u);
  // The second write takes the other way through write_key: file and section now exist, so only a
  // line is added.
  EXPECT_TRUE(ini::write_key(path_, "电子秤", "波特率", "9600"));
  EXPECT_EQ(read_bytes(path_), text::utf8_to_gbk("[电子秤]\r\n端口号=COM1\r\n波特率=9600\r\n"));
}

TEST_F(IniWrite, MissingFolderIsAFailureAndIsNotCreated) {
  const std::string in_missing = folder_ + "/back/config.ini";
  EXPECT_FALSE(ini::write_key(in_missing, "a", "x", "1"));
  // An empty listing shows that neither the folder "back" nor a temporary file was made.
  EXPECT_TRUE(folder_entries(folder_).empty());
}

TEST_F(IniWrite, KeepsThePermissionBits) {
  write_bytes(path_, "[a]\r\nx=1\r\n");
  // 0640 differs from the 0600 of a newly created file. As a rename brings the temporary file's
  // bits with it, the old bits survive only if they are copied to that file first.
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  EXPECT_TRUE(ini::write_key(path_, "a", "x", "2"));
  EXPECT_EQ(mode_of(path_), 0640u);
}

TEST_F(IniWrite, WritesThroughALink) {
  const std::string real = folder_ + "/real.ini";
  write_bytes(real, "[a]\r\nx=1\r\n");
  // A relative link target is resolved from the folder of the link, so this points at real.ini
  // beside it whatever the working directory is.
  ASSERT_EQ(::symlink("real.ini", path_.c_str()), 0);
  EXPECT_TRUE(ini::write_key(path_, "a", "x", "2"));
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. A rename onto the link's own name
  // would leave a regular file here and the old text in real.ini.
  ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_bytes(real), "[a]\r\nx=2\r\n");
}

struct RefusedCase {
  const char* name;
  std::string section;
  std::string key;
  // A std::string, because one case holds a NUL: as a C string it would end after "1" and be a
  // valid value. That literal is written in two pieces since "\02" would be read as one octal
  // escape, and its length of 3 is given explicitly.
  std::string value;
};

TEST_F(IniWrite, RefusesWhatWouldCorruptTheFile) {
  const std::string before = "[a]\r\nx=1\r\n";
  // Written as they stand, these would read back as something else: the CR LF value would start a
  // section b with a key y, and the key ";x" would become a comment.
  const std::vector<RefusedCase> cases = {
      {"empty section", "", "x", "1"},
      {"blank section", "  ", "x", "1"},
      {"empty key", "a", "", "1"},
      {"blank key", "a", " \t", "1"},
      {"section with ]", "a]b", "x", "1"},
      {"key with =", "a", "x=y", "1"},
      {"key as a comment", "a", ";x", "1"},
      {"key as a section", "a", "[x", "1"},
      {"value with CR LF", "a", "x", "1\r\n[b]\r\ny=2"},
      {"value with LF", "a", "x", "1\ny=2"},
      {"value with CR", "a", "x", "1\r"},
      {"section with LF", "a\nb", "x", "1"},
      {"key with LF", "a", "x\ny", "1"},
      {"value with NUL", "a", "x", std::string("1\0" "2", 3)},
      {"value GBK cannot encode", "a", "x", "😀"},
      {"key GBK cannot encode", "a", "한", "1"},
      {"section GBK cannot encode", "™", "x", "1"},
      {"value that is no UTF-8", "a", "x", "\xFF"},
  };
  for (const auto& c : cases) {
    write_bytes(path_, before);
    EXPECT_FALSE(ini::write_key(path_, c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(read_bytes(path_), before) << c.name;
    EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"config.ini"}) << c.name;
  }
  // The refusal must come before any file is created, so new.ini may not appear even empty;
  // config.ini is left from the last case.
  EXPECT_FALSE(ini::write_key(folder_ + "/new.ini", "a", "x", "😀"));
  EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"config.ini"});
}

TEST_F(IniWrite, AFolderInPlaceOfTheFileIsAFailure) {
  ASSERT_EQ(::mkdir(path_.c_str(), 0700), 0);
  EXPECT_FALSE(ini::write_key(path_, "a", "x", "1"));
  EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"config.ini"});
}

// A write that fails half way (here: the disk refuses more bytes) leaves the
// old file whole and no temporary file behind. Root is not exempt from the
// file-size limit, so this runs everywhere.
TEST_F(IniWrite, FailedWriteLeavesTheFileAsItWas) {
  // The old file has 2,032 bytes and fits under the 4,096-byte limit set below. With 8,000 digits
  // in place of the "1" it would need 10,031, so the limit is hit part way through the write.
  std::string before = "; station settings\r\n[a]\r\nx=1\r\n";
  before += std::string(2000, ';') + "\r\n";
  write_bytes(path_, before);

  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; when it is ignored, the write call fails with an error
  // that write_key can report.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Only the soft limit is lowered. The hard limit stays, so a process without root rights may
  // raise the soft one again afterwards.
  limited.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The result is kept and checked later because the limit holds for every file this process
  // writes, including test output sent to a file.
  const bool written = ini::write_key(path_, "a", "x", std::string(8000, '9'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(read_bytes(path_), before);
  EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"config.ini"});
  // The same write succeeds once the disk takes it.
  EXPECT_TRUE(ini::write_key(path_, "a", "x", std::string(8000, '9')));
  EXPECT_EQ(ini::read_key(path_, "a", "x"), std::string(8000, '9'));
}

TEST_F(IniWrite, ReadOnlyFolderOrFileIsAFailure) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const std::string before = "[a]\r\nx=1\r\n";
  write_bytes(path_, before);

  // Without write permission on the folder no temporary file can be created in it, though
  // config.ini itself is still writable.
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  EXPECT_FALSE(ini::write_key(path_, "a", "x", "2"));
  EXPECT_FALSE(ini::write_key(folder_ + "/new.ini", "a", "x", "2"));
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  EXPECT_EQ(read_bytes(path_), before);

  // Now the folder is writable and the file is not. A rename needs rights on the folder only and
  // would succeed, so this failure shows that write_key respects the file's own bits.
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  EXPECT_FALSE(ini::write_key(path_, "a", "x", "2"));
  EXPECT_EQ(read_bytes(path_), before);
  EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"config.ini"});
}

// The eleven scale settings written one after another, as the settings page
// saves them, then read back in one load.
TEST_F(IniWrite, ManyKeysIntoOneSectionReadBackTogether) {
  write_bytes(path_, text::utf8_to_gbk("[项目]\r\n前景色=32768\r\n"));
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"名称", "XK3190"}, {"端口号", "COM1"}, {"波特率", "9600"}, {"数据位", "8"},
      {"停止位", "1"},    {"校验位", "无"},   {"数据长度", "12"}, {"起始标志", "2"},
      {"称重数据", "6"},  {"称重起始", "2"},  {"高位在前", "是"},
  };
  // The first write adds the section and the later ones must find it again. If each added a
  // section of its own, the value checks below would fail, since lookups use the first one;
  // sections() would not show it, as it lists each name once.
  for (const auto& [k, v] : keys) ASSERT_TRUE(ini::write_key(path_, "电子秤", k, v)) << k;
  ini::IniFile file;
  ASSERT_TRUE(file.load(path_));
  for (const auto& [k, v] : keys) EXPECT_EQ(file.value("电子秤", k, "missing"), v) << k;
  EXPECT_EQ(file.value("项目", "前景色"), "32768");
  EXPECT_EQ(file.sections(), (std::vector<std::string>{"项目", "电子秤"}));
}

}  // namespace
