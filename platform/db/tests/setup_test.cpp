// Making a fresh data file, and the data-file password setting.
#include "platform/db/setup.h"

#include "db_test_util.h"
#include "platform/db/connection.h"
#include "platform/db/settings.h"
#include "platform/text/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using db_test::folder_entries;
using db_test::mode_of;
using db_test::read_bytes;
using db_test::write_bytes;

class Setup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    path_ = folder_ + "/sgdat.dat";
    fresh_.unit_name = "松岭粮库";
    fresh_.operator_name = "王五";
    fresh_.operator_password = "pw12";
  }
  QTemporaryDir dir_;
  std::string folder_;
  std::string path_;
  db::NewDataFile fresh_;
};

TEST_F(Setup, MakesAnOwnerOnlyDataFileThatOpensWithItsPassword) {
  fresh_.data_password = "另一个密码";
  std::string error;
  ASSERT_TRUE(db::create_data_file(path_, fresh_, &error)) << error;
  EXPECT_EQ(folder_entries(folder_), std::vector<std::string>{"sgdat.dat"});
  EXPECT_EQ(mode_of(path_), 0600u);
  db::Connection c;
  EXPECT_FALSE(c.open(path_, "kqm3857"));
  ASSERT_TRUE(c.open(path_, "另一个密码")) << c.last_error();
  const int h = c.query("select 单位名称 from 系统参数");
  EXPECT_EQ(c.row_count(h), 1);
  EXPECT_EQ(c.field(h, 1).as_text(), "松岭粮库");
  const int op = c.query("select * from 检斤员");
  EXPECT_EQ(c.row_count(op), 1);
  EXPECT_EQ(c.field(op, "检斤员").as_text(), "王五");
  // Only the stored form of the operator's password is kept.
  EXPECT_TRUE(text::stored_password_matches("pw12", c.field(op, "密码").as_text()));
  EXPECT_EQ(read_bytes(path_).find("pw12"), std::string::npos);
  EXPECT_EQ(read_bytes(path_).find("另一个密码"), std::string::npos);
}

TEST_F(Setup, TheOlderSchemaLacksTheUpgradedColumns) {
  fresh_.older_schema = true;
  std::string error;
  ASSERT_TRUE(db::create_data_file(path_, fresh_, &error)) << error;
  db::Connection c;
  ASSERT_TRUE(c.open(path_, "kqm3857"));
  // A query that is refused returns handle 0, which is how a missing column shows here. The view
  // in the last check must still offer its columns under the older schema.
  EXPECT_EQ(c.query("select 场地扣量 from 品种表"), 0);
  EXPECT_EQ(c.query("select 粮食价款 from 收购数据表"), 0);
  EXPECT_NE(c.query("select 等级, 水分, 水分扣量 from 查询_收购数据"), 0) << c.last_error();
}

TEST_F(Setup, NeverOverwritesAndLeavesNothingBehindOnFailure) {
  struct Case {
    const char* name;
    std::string path;
    void (*prepare)(const std::string& path);
    db::NewDataFile fresh;
  };
  db::NewDataFile nul_password = fresh_;
  // The explicit length keeps the embedded NUL; built from the literal alone, the string would
  // stop at "a" and be an ordinary password.
  nul_password.operator_password = std::string("a\0b", 3);  // cannot be hashed
  db::NewDataFile no_operator = fresh_;
  no_operator.operator_name.clear();
  const std::vector<Case> cases = {
      {"an existing data file", path_, [](const std::string& p) { write_bytes(p, "old data"); }, fresh_},
      {"an empty file", path_, [](const std::string& p) { write_bytes(p, ""); }, fresh_},
      {"a folder", path_, [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }, fresh_},
      {"a dangling link", path_, [](const std::string& p) { ASSERT_EQ(::symlink("/nonexistent/x", p.c_str()), 0); },
       fresh_},
      {"a missing folder", folder_ + "/no/such/sgdat.dat", [](const std::string&) {}, fresh_},
      {"a password that cannot be hashed", path_, [](const std::string&) {}, nul_password},
      {"no operator", path_, [](const std::string&) {}, no_operator},
  };
  for (const Case& c : cases) {
    // The paths in the table lie under folder_, but each case runs in a folder of its own so that
    // it can't see what an earlier one prepared. The part after folder_ is carried over: folder_ +
    // "/no/such/sgdat.dat" becomes folder + "/no/such/sgdat.dat".
    QTemporaryDir fresh;
    const std::string folder = fresh.path().toStdString();
    const std::string path = folder + c.path.substr(folder_.size());
    c.prepare(path);
    // Taken after prepare, so whatever the case put in place counts as the state that must survive
    // the failed call.
    const std::vector<std::string> before = folder_entries(folder);
    const std::string bytes = read_bytes(path);
    std::string error;
    EXPECT_FALSE(db::create_data_file(path, c.fresh, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(folder_entries(folder), before) << c.name;
    EXPECT_EQ(read_bytes(path), bytes) << c.name;
  }
}

class PasswordSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
  }
  // The cases are written in UTF-8, while config.ini is stored in GBK; without the conversion the
  // Chinese section and key names would not be the bytes of a real file.
  void write_config(const std::string& utf8) { write_bytes(folder_ + "/config.ini", text::utf8_to_gbk(utf8)); }
  QTemporaryDir dir_;
  std::string folder_;
};

TEST_F(PasswordSetting, ComesFromConfigIniWithTheDefaultWhenAbsent) {
  struct Case {
    const char* config;  // nullptr: no config.ini
    const char* password;
  };
  // A missing file, section or key gives the default, and a key of the same name in another
  // section is ignored. Spaces around key and value are dropped. A key that is present but empty
  // gives an empty password, not the default.
  const std::vector<Case> cases = {
      {nullptr, "kqm3857"},
      {"[项目]\r\n颜色=1\r\n", "kqm3857"},
      {"[数据文件]\r\n其他=1\r\n", "kqm3857"},
      {"[数据文件]\r\n密码=粮库2024\r\n", "粮库2024"},
      {"[项目]\r\n密码=x\r\n[数据文件]\r\n 密码 = s3cret \r\n", "s3cret"},
      {"[数据文件]\r\n密码=\r\n", ""},
  };
  for (const Case& c : cases) {
    ::unlink((folder_ + "/config.ini").c_str());
    if (c.config) write_config(c.config);
    EXPECT_EQ(db::data_file_password(folder_), c.password) << (c.config ? c.config : "(none)");
    // A folder given with a trailing slash must find the same file.
    EXPECT_EQ(db::data_file_password(folder_ + "/"), c.password);
  }
}

}  // namespace
