/*
 * Names each test instance by its build and sets older_build before the shared set-up runs.
 */
#include "testing/build_variants.h"

namespace harness {

std::string build_test_name(const ::testing::TestParamInfo<Build>& info) {
  return info.param == Build::Older ? "StationOlder" : "Station";
}

void BuildTest::SetUp() {
  older_build = older();
  WindowTest::SetUp();
}

}  // namespace harness
