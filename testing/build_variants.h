// Window tests run against both builds.
//
//   class NumberingTest : public harness::BuildTest {};
//   TEST_P(NumberingTest, ProposesTheNextNumber) {
//     if (older()) { ... } else { ... }
//   }
//   STATION_FOR_BOTH_BUILDS(NumberingTest);
//
// For the older build the fresh data file has the older schema and the
// station carries the older variants, as station_older's entry sets them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testing/window_test.h"

namespace harness {

enum class Build { Station, Older };

std::string build_test_name(const ::testing::TestParamInfo<Build>& info);

class BuildTest : public WindowTest, public ::testing::WithParamInterface<Build> {
 protected:
  void SetUp() override;
  bool older() const { return GetParam() == Build::Older; }
};

}  // namespace harness

#define STATION_FOR_BOTH_BUILDS(Suite)                                                                   \
  INSTANTIATE_TEST_SUITE_P(Builds, Suite, ::testing::Values(harness::Build::Station, harness::Build::Older), \
                           harness::build_test_name)
