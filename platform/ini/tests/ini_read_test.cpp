#include "platform/ini/ini.h"

#include "ini_test_util.h"
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ini_test::write_bytes;

// The file as a station would have it: GBK, CR LF, with comments, oddities
// and lines a careless editor left behind.
std::string station_config() {
  const char* lines[] = {
      "孤儿=不在任何节里",
      "; 注释=不是键",
      "[电子秤]",
      "名称=XK3190",
      "  端口号 = COM1  ",
      "波特率=\"9600\"",
      "校验位='无'",
      "空值=",
      "引号=  \" 带空格 \"  ",
      "Mixed=Case",
      "半引号=\"abc",
      "混引号=\"abc'",
      "等号=a=b",
      "分号=1;2",
      "; 名称=被注释",
      "    ;缩进注释=x",
      "无等号的行",
      "=没有键",
      "名称=第二个同名键",
      "",
      "[项目]",
      "前景色=32768",
      "背景色=abc",
      " [ 有效 ] 尾巴",
      "背景色=16777215",
      "[未闭合",
      "键=在未闭合后",
      "[Scale]",
      "Port=COM2",
      "[电子秤]",
      "名称=第二节",
      "新键=只在第二节",
      "[空节]",
  };
  std::string utf8;
  for (const char* l : lines) utf8 += std::string(l) + "\r\n";
  return text::utf8_to_gbk(utf8);
}

class IniRead : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("config.ini").toStdString();
    write_bytes(path_, station_config());
  }
  QTemporaryDir dir_;
  std::string path_;
};

struct ReadCase {
  const char* section;
  const char* key;
  const char* default_value;
  const char* expected;
};

TEST_F(IniRead, KeysAsTheProfileFunctionsReadThem) {
  const std::vector<ReadCase> cases = {
      {"电子秤", "名称", "d", "XK3190"},          // the first of two keys and two sections
      {"电子秤", "端口号", "d", "COM1"},          // blanks around key and value
      {" 电子秤 ", " 名称 ", "d", "XK3190"},      // blanks around the names asked for
      {"电子秤", "波特率", "d", "9600"},          // double quotes
      {"电子秤", "校验位", "d", "无"},            // single quotes
      {"电子秤", "空值", "d", ""},                // present and empty
      {"电子秤", "引号", "d", " 带空格 "},        // trimmed, then unquoted
      {"电子秤", "mixed", "d", "Case"},
      {"电子秤", "MIXED", "d", "Case"},
      {"电子秤", "半引号", "d", "\"abc"},         // no pair, nothing stripped
      {"电子秤", "混引号", "d", "\"abc'"},
      {"电子秤", "等号", "d", "a=b"},             // the first "=" ends the key
      {"电子秤", "分号", "d", "1;2"},             // no comments after a value
      {"电子秤", "; 名称", "d", "d"},
      {"电子秤", ";缩进注释", "d", "d"},
      {"电子秤", "无等号的行", "d", "d"},
      {"电子秤", "", "d", "d"},
      {"电子秤", "新键", "d", "d"},               // only in the repeated section
      {"电子秤", "缺少", "默认", "默认"},
      {"缺少的节", "名称", "默认", "默认"},
      {"", "孤儿", "d", "d"},                     // before the first section
      {"项目", "前景色", "d", "32768"},
      {"有效", "背景色", "d", "16777215"},        // "[ name ] tail"
      {"有效", "键", "d", "在未闭合后"},          // "[未闭合" is no section
      {"未闭合", "键", "d", "d"},
      {"scale", "port", "d", "COM2"},
      {"SCALE", "PORT", "d", "COM2"},
      {"空节", "x", "d", "d"},
  };
  ini::IniFile file;
  ASSERT_TRUE(file.load(path_));
  for (const auto& c : cases) {
    EXPECT_EQ(ini::read_key(path_, c.section, c.key, c.default_value), c.expected)
        << c.section << " / " << c.key;
    EXPECT_EQ(file.value(c.section, c.key, c.default_value), c.expected)
        << c.section << " / " << c.key;
  }
  EXPECT_EQ(file.find("电子秤", "缺少"), std::nullopt);
  EXPECT_EQ(file.find("电子秤", "空值"), std::string());
  EXPECT_TRUE(file.has_section("SCALE"));
  EXPECT_TRUE(file.has_section("空节"));
  EXPECT_FALSE(file.has_section("未闭合"));
}

struct IntCase {
  const char* section;
  const char* key;
  long long default_value;
  long long expected;
};

TEST_F(IniRead, IntegersZeroForNoNumberDefaultForMissing) {
  const std::vector<IntCase> cases = {
      {"项目", "前景色", 7, 32768},
      {"有效", "背景色", 7, 16777215},
      {"项目", "背景色", 7, 0},   // "abc"
      {"电子秤", "空值", 7, 0},   // present, empty
      {"电子秤", "波特率", 7, 9600},
      {"电子秤", "名称", 7, 0},   // "XK3190"
      {"项目", "缺少", 12632256, 12632256},
      {"缺少", "前景色", -1, -1},
  };
  ini::IniFile file;
  ASSERT_TRUE(file.load(path_));
  for (const auto& c : cases) {
    EXPECT_EQ(ini::read_int(path_, c.section, c.key, c.default_value), c.expected) << c.key;
    EXPECT_EQ(file.integer(c.section, c.key, c.default_value), c.expected) << c.key;
  }
}

TEST_F(IniRead, SectionNamesInFileOrderEachOnce) {
  const std::vector<std::string> expected = {"电子秤", "项目", "有效", "Scale", "空节"};
  EXPECT_EQ(ini::section_names(path_), expected);
  ini::IniFile file;
  ASSERT_TRUE(file.load(path_));
  EXPECT_EQ(file.sections(), expected);
}

TEST_F(IniRead, MissingFileOrFolderGivesDefaults) {
  const std::string missing = dir_.filePath("none.ini").toStdString();
  ini::IniFile file;
  EXPECT_FALSE(file.load(missing));
  EXPECT_TRUE(file.sections().empty());
  EXPECT_EQ(ini::read_key(missing, "电子秤", "名称", "默认"), "默认");
  EXPECT_EQ(ini::read_int(missing, "项目", "前景色", 32768), 32768);
  EXPECT_TRUE(ini::section_names(missing).empty());
  EXPECT_EQ(ini::read_key(dir_.path().toStdString(), "电子秤", "名称", "默认"), "默认");
  EXPECT_FALSE(file.load(dir_.path().toStdString()));

  // A load that fails forgets what an earlier load read.
  ASSERT_TRUE(file.load(path_));
  EXPECT_FALSE(file.load(missing));
  EXPECT_EQ(file.value("电子秤", "名称", "d"), "d");
}

// In GBK the second byte of a character can be "]" or an ASCII letter; the
// reader must not take 乚 (81 5D) for the end of a section name, nor 丄 (81 41)
// and 乤 (81 61) for the same key in another case.
TEST(IniParse, GbkSecondBytesAreNotSyntax) {
  ini::IniFile file;
  file.parse("[\x81\x5D\xC3\xFB]\r\n\x81\x41=upper\r\n\x81\x61=lower\r\n");
  EXPECT_EQ(file.sections(), std::vector<std::string>{"乚名"});
  EXPECT_EQ(file.value("乚名", "丄", "d"), "upper");
  EXPECT_EQ(file.value("乚名", "乤", "d"), "lower");
}

TEST(IniParse, LineEndsAndBadBytes) {
  ini::IniFile file;
  // LF-only lines, a last line without an end, a value with a byte that is
  // no GBK, and a lone CR before the LF.
  file.parse("[a]\nx=1\ny=\xC1\xB8\xFF\r\nz=3");
  EXPECT_EQ(file.value("a", "x"), "1");
  EXPECT_EQ(file.value("a", "y"), "粮\xEF\xBF\xBD");
  EXPECT_EQ(file.value("a", "z"), "3");
  file.parse("");
  EXPECT_TRUE(file.sections().empty());
}

}  // namespace
