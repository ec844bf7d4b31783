// The browser end to end: libkyptcl in a stock tclsh 8.6 and kyp_varezive,
// on designs compiled with the installed vlcc and a VCD written by Icarus
// Verilog, against the independent Python oracle of
// data/browser_oracle.py. Each test runs one
// scenario of data/browser_e2e.py; in the sanitizer build tclsh runs with
// the sanitizer runtimes preloaded.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kyp_test.h"

namespace {

#ifdef KYP_SANITIZED
constexpr const char* kSanitized = "1";
#else
constexpr const char* kSanitized = "0";
#endif

void scenario(const std::string& name) {
  kyp::test::TempDir dir;
  const auto script = kyp::test::source_dir() / "kyptcl" / "tests" / "data" / "browser_e2e.py";
  const auto r =
      kyp::test::run({"python3", script.string(), name, kyp::test::kyp_root().string(), dir.path().string(), kSanitized});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(Browser, BlockTreeNetsAndCountsAgainstTheOracle) { scenario("tree"); }
TEST(Browser, TypeAndPinNamesFollowTheirCircuit) { scenario("udp_names"); }
TEST(Browser, CommandMessagesAndLoading) { scenario("messages"); }
TEST(Browser, ObjectLifetimes) { scenario("lifetimes"); }
TEST(Browser, RandomSamples) { scenario("samples"); }
TEST(Browser, CorruptInputsAndFailedOutputs) { scenario("mends"); }
TEST(Browser, OutputsUnderAFileSizeLimit) { scenario("limits"); }
TEST(Browser, VcdLookupsOnAnIcarusDump) { scenario("vcd"); }
TEST(Browser, Console) { scenario("console"); }
TEST(Browser, DevicesDeepIndexesAndLongNames) { scenario("unbounded"); }

}  // namespace
