// The simulators and the test generator under an address-space limit: the
// run must end with the allocator's "Virtual memory exhausted" messages and
// status 18 wherever the memory runs out (a block of the core's allocator or
// of any container), never with an uncaught exception or a signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

// The run under `ulimit -v kb`, in the workspace.
RunResult limited(const kyp::test::Workspace& w, int kb, const std::vector<std::string>& argv) {
  std::string cmd = "ulimit -v " + std::to_string(kb) + " && exec";
  for (const std::string& a : argv) cmd += " '" + a + "'";
  return w.run({"/bin/sh", "-c", cmd});
}

TEST(MemoryLimit, ExhaustionEndsTheRunWithItsMessageAndStatus18) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer needs a huge address space: a ulimit -v run cannot be made in "
                  "this build (the new-handler is tested directly by xpt_tests' SimAllocExhaustion)";
#endif
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::Workspace w;
  fs::copy_file(circuits / "iscas85" / "c6288.v", w.dir / "c6288.v");
  RunResult r = w.run({kyp::test::bin("vlcc"), "c6288.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string vec;
  unsigned x = 7;
  for (int v = 0; v < 50; ++v, vec += '\n')
    for (int i = 0; i < 32; ++i) vec += static_cast<char>('0' + ((x = x * 1103515245u + 12345u) >> 16 & 1));
  w.write("c6288.vec", vec);
  // Limits at which the memory runs out at different places of the fault
  // simulator's start-up and first vectors (the fault-effect index, the
  // pools, the loader), and of the test generator's random phase.
  struct Case {
    const char* program;
    int kb;
  };
  for (const Case& c : {Case{"kyp_vozo", 16000}, Case{"kyp_vozo", 20000}, Case{"kyp_vozo", 25000},
                        Case{"kyp_vozo", 40000}, Case{"kyp_atg", 11000}, Case{"kyp_atg", 12000},
                        Case{"kyp_atg", 15000}}) {
    const std::string what = std::string(c.program) + " under ulimit -v " + std::to_string(c.kb);
    std::vector<std::string> argv = {kyp::test::bin(c.program), "c6288"};
    if (std::string(c.program) == "kyp_vozo") argv.insert(argv.end(), {"-vector_file", "c6288.vec"});
    r = limited(w, c.kb, argv);
    EXPECT_FALSE(r.signaled) << what << "\n" << r.out << r.err;
    EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << what << "\n" << r.err;
    // The end of the run after the message simulates nothing more (the
    // test generator's last judgement of its vectors needs the pools).
    EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << what << "\n" << r.out;
    EXPECT_EQ(r.status, 18) << what << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("<20102> ABORT: Virtual memory exhausted. Allocated "), std::string::npos)
        << what << "\n" << r.out << r.err;
  }
}

}  // namespace
