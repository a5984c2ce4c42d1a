// The setup program run as an installer runs it.
#include "platform/db/connection.h"
#include "platform/text/text.h"
#include "testing/test_files.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built setup program as a child process and checks its exit code, its two output streams
// and the data file it leaves behind. Each test gets its own temporary program folder from the
// fixture, feeds the password through a pipe and then opens the result with db::Connection or
// compares raw bytes. Because standard input is a pipe, the tests take the single-line password
// path and not the terminal one that asks twice.
struct ToolRun {
  int exit_code;
  std::string out;
  std::string err;
};

// Input is written whole and the channel closed, so the program sees the end of its input; without
// that, the case with no password would wait until the timeout. A crash is reported as -1, which
// matches neither 0 nor 1 in the tests.
ToolRun run_setup(const QStringList& args, const QByteArray& input) {
  QProcess p;
  p.start(QStringLiteral(STATION_SETUP_PATH), args);
  EXPECT_TRUE(p.waitForStarted());
  p.write(input);
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
          p.readAllStandardError().toStdString()};
}

using test_files::read_bytes;

// Uses lstat as the program does, so a dangling link would also count as something made.
bool exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

class SetupTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    path_ = folder_ + "/sgdat.dat";
  }
  // Converts from UTF-8 explicitly because the names are Chinese; the tests append the target path
  // with <<.
  QStringList args(std::initializer_list<const char*> extra) {
    QStringList a;
    for (const char* e : extra) a << QString::fromUtf8(e);
    return a;
  }
  QTemporaryDir dir_;
  std::string folder_;
  std::string path_;
};

TEST_F(SetupTool, MakesTheFileInAProgramFolderWithThePasswordFromStandardInput) {
  const ToolRun r = run_setup(args({"--unit", "松岭粮库", "--operator", "张三"}) << QString::fromStdString(folder_),
                          QByteArray("s3cret\n"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(path_), std::string::npos) << r.out;
  db::Connection c;
  // The folder has no config.ini, so the file must open with the default password.
  ASSERT_TRUE(c.open(path_, "kqm3857")) << c.last_error();
  const int h = c.query("select 检斤员, 密码 from 检斤员");
  ASSERT_EQ(c.row_count(h), 1);
  EXPECT_EQ(c.field(h, 1).as_text(), "张三");
  EXPECT_TRUE(text::stored_password_matches("s3cret", c.field(h, 2).as_text()));
  const int u = c.query("select 单位名称 from 系统参数");
  EXPECT_EQ(c.field(u, 1).as_text(), "松岭粮库");
  // The operator's password must not appear in the raw file as plain text; only a stored form that
  // matches it is kept.
  EXPECT_EQ(read_bytes(path_).find("s3cret"), std::string::npos);
}

TEST_F(SetupTool, TakesTheDataPasswordFromConfigIniAndAFilePath) {
  {
    std::ofstream ini(folder_ + "/config.ini", std::ios::binary);
    // Written as GBK with CRLF line ends, so the lookup is tested on a Chinese section name, key
    // and value in that encoding.
    ini << text::utf8_to_gbk("[数据文件]\r\n密码=粮库密码\r\n");
  }
  const std::string file = folder_ + "/新.dat";
  // Covers the --option=value form and a target that is a file, whose parent folder must then
  // supply config.ini.
  const ToolRun r = run_setup(args({"--older-schema", "--unit=粮库", "--operator=李四"}) << QString::fromStdString(file),
                          QByteArray("pw\r\n"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  db::Connection c;
  // The configured password has to replace the default, not work beside it.
  EXPECT_FALSE(c.open(file, "kqm3857"));
  ASSERT_TRUE(c.open(file, "粮库密码")) << c.last_error();
  // A query handle of 0 means the query failed, here because the column does not exist.
  EXPECT_EQ(c.query("select 粮食价款 from 收购数据表"), 0);  // the older schema
  const int h = c.query("select 密码 from 检斤员 where 检斤员='李四'");
  // The input ended in \r\n; a carriage return kept in the password would break this match.
  EXPECT_TRUE(text::stored_password_matches("pw", c.field(h, 1).as_text()));
}

struct BadRun {
  const char* name;
  std::vector<const char*> args;  // the program folder is appended when `with_folder`
  bool with_folder;
  const char* input;
  const char* message;  // part of what stderr must say
};

TEST_F(SetupTool, RefusesBadUseWithAMessageAndMakesNothing) {
  // The limits are crossed narrowly: 12345678901 has 11 characters against 10, and 欧阳诸葛亮 takes 10
  // GBK bytes against 8. Empty input and a lone newline are separate cases because the program
  // answers them with different messages.
  const std::vector<BadRun> cases = {
      {"no unit", {"--operator", "张三"}, true, "pw\n", "--unit"},
      {"no operator", {"--unit", "粮库"}, true, "pw\n", "--operator"},
      {"no target", {"--unit", "粮库", "--operator", "张三"}, false, "pw\n", "程序文件夹"},
      {"a password on the command line", {"--unit", "粮库", "--operator", "张三", "--password", "pw"}, true, "pw\n",
       "--password"},
      {"no password on standard input", {"--unit", "粮库", "--operator", "张三"}, true, "", "密码"},
      {"an empty password", {"--unit", "粮库", "--operator", "张三"}, true, "\n", "不能为空"},
      {"a password too long", {"--unit", "粮库", "--operator", "张三"}, true, "12345678901\n", "10 个字符"},
      {"an operator name too long", {"--unit", "粮库", "--operator", "欧阳诸葛亮"}, true, "pw\n", "8 个字节"},
      {"a missing folder", {"--unit", "粮库", "--operator", "张三", "/nonexistent/folder/sgdat.dat"}, false, "pw\n",
       "不存在"},
  };
  // The cases share one folder, so a file made by one would also spoil those after it; the check
  // at the end of each round names the first culprit.
  for (const BadRun& c : cases) {
    QStringList a;
    for (const char* x : c.args) a << QString::fromUtf8(x);
    if (c.with_folder) a << QString::fromStdString(folder_);
    const ToolRun r = run_setup(a, QByteArray(c.input));
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(exists(path_)) << c.name;
  }
}

TEST_F(SetupTool, NeverOverwritesAnExistingFile) {
  {
    std::ofstream f(path_, std::ios::binary);
    f << "the station's data";
  }
  const ToolRun r = run_setup(args({"--unit", "粮库", "--operator", "张三"}) << QString::fromStdString(folder_),
                          QByteArray("pw\n"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("已存在"), std::string::npos) << r.err;
  // The message alone would not prove the refusal came before any write, so the content is
  // compared too.
  EXPECT_EQ(read_bytes(path_), "the station's data");
}

TEST_F(SetupTool, HelpSaysHowToUseIt) {
  // Help needs no unit, operator or password: the program returns while parsing, before it reads
  // standard input.
  const ToolRun r = run_setup(args({"--help"}), QByteArray());
  EXPECT_EQ(r.exit_code, 0);
  for (const char* w : {"--unit", "--operator", "--older-schema", "标准输入", "config.ini"})
    EXPECT_NE(r.out.find(w), std::string::npos) << w;
}

}  // namespace
