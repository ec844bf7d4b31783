#include "tester/util/tests/util_test.h"

#include <gtest/gtest.h>

#include "tester/util/pb_error.h"
#include "tests/support/kyp_test.h"

namespace qrbtest {

std::string dump_error_stack() {
  std::string out;
  for (int i = 0; i < PBinqNumErrors(); ++i) {
    char buf[1024];
    PBinqError(i, buf, sizeof buf);
    out += buf;
    out += " [errno " + std::to_string(PBerrorAt(i)->savedErrno) + "]\n";
  }
  return out;
}

std::string run_python(const std::string& script, const std::string& input) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "oracle.py", script);
  // The input goes through a file: a large input and output through pipes
  // at once would fill both.
  kyp::test::write_file(dir / "input.txt", input);
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  auto r = kyp::test::run({"sh", "-c", "python3 oracle.py < input.txt"}, opt);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

}  // namespace qrbtest
