// The statements of the shell's own tables.
#include "shell/operators.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/db/tests/db_test_util.h"
#include "platform/text/text.h"

namespace {

using Operators = db_test::DataFileTest;

TEST_F(Operators, APasswordThatCannotBeStoredWritesNothing) {
  const long long before = count("select count(*) from 检斤员");
  // crypt() would cut a password this long, so no stored form is made.
  EXPECT_FALSE(shell::operators::insert_operator(db_, "李四", std::string(600, 'a')));
  EXPECT_EQ(count("select count(*) from 检斤员"), before);

  ASSERT_TRUE(shell::operators::insert_operator(db_, "李四", "ls1"));
  const std::string stored = *shell::operators::stored_password(db_, "李四");
  // The explicit length of 3 keeps the NUL byte in the string; built from the bare literal it
  // would end after "a". The refused password stops the rename too, so 李四 keeps both name and
  // stored form.
  EXPECT_FALSE(shell::operators::update_operator(db_, "李四", "王五", std::string("a\0b", 3)));
  EXPECT_FALSE(shell::operators::stored_password(db_, "王五").has_value());
  EXPECT_EQ(*shell::operators::stored_password(db_, "李四"), stored);
  EXPECT_TRUE(text::stored_password_matches("ls1", stored));
}

TEST_F(Operators, AnEmptyPasswordKeepsTheStoredOne) {
  ASSERT_TRUE(shell::operators::insert_operator(db_, "李四", "ls1"));
  // An empty password changes the name alone, so the row now found under 王五 must still match
  // "ls1".
  ASSERT_TRUE(shell::operators::update_operator(db_, "李四", "王五", ""));
  EXPECT_TRUE(text::stored_password_matches("ls1", *shell::operators::stored_password(db_, "王五")));
  // The named operator is left out of the count, so the 1 is the row that was there before 李四 was
  // added.
  EXPECT_EQ(shell::operators::count_other_operators(db_, "王五"), 1);
}

TEST_F(Operators, UnitNameTellsAFailedReadFromAMissingRow) {
  EXPECT_EQ(shell::operators::read_unit_name(db_), "测试粮库");
  exec("delete from 系统参数");
  EXPECT_EQ(shell::operators::read_unit_name(db_), "");
  EXPECT_EQ(shell::operators::unit_name(db_), "");
  // A hook that returns false makes the statement fail: read_unit_name then has no value, while
  // unit_name gives "" just as for a missing row.
  db_.set_statement_hook([](std::string_view) { return false; });
  EXPECT_EQ(shell::operators::read_unit_name(db_), std::nullopt);
  EXPECT_EQ(shell::operators::unit_name(db_), "");
}

}  // namespace
