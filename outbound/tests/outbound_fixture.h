// A fresh data file for the outbound store's tests, with helpers to read it
// and to make a chosen statement fail.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "testing/test_data_file.h"

namespace outbound_test {

using Rows = std::vector<std::vector<std::string>>;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("sgdat.dat").toStdString();
    ASSERT_NO_FATAL_FAILURE(test_data::create_and_open(db_, path_));
  }

  // Every row of a query, each field as text.
  Rows rows(const std::string& sql) {
    return test_data::rows(db_, sql);
  }

  void run(const std::string& sql) { ASSERT_TRUE(db_.execute(sql)) << sql << ": " << db_.last_error(); }

  // A statement on a connection of our own, below the data layer (triggers
  // that make a step fail on purpose).
  void raw(const std::string& sql) {
    test_data::raw_exec(path_, sql);
  }

  // Statements holding `part` (or "BEGIN" / "COMMIT" themselves) fail.
  void refuse(std::string part) {
    db_.set_statement_hook([part](std::string_view statement) { return statement.find(part) == std::string_view::npos; });
  }

  QTemporaryDir dir_;
  std::string path_;
  db::Connection db_;
};

}  // namespace outbound_test
