// GoogleTest main for every test of the suite: each test process gets an
// empty HOME of its own (no user start-up files leak in) and KYP_ROOT set to
// the installation tree the build made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/kyp_test.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* root = std::getenv("KYP_TEST_ROOT");
  if (root) setenv("KYP_ROOT", root, 1);
  kyp::test::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  return RUN_ALL_TESTS();
}
