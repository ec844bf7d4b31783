// The reader on hand-written hierarchical designs (vectors, part selects,
// concatenations, named, positional and empty connections, modules used
// before their definition) against Yosys: read_verilog; hierarchy -top T;
// write_json (no flatten) gives the net on every port bit of every instance,
// compared by name and bit (tests/data/yosys_compare.py).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kyp_test.h"

using kyp::test::TempDir;

TEST(RvReaderYosys, HierarchicalDesignsAgreePinByPin) {
  if (kyp::test::run({"sh", "-c", "command -v yosys"}).status != 0) GTEST_SKIP() << "yosys is not installed";
  auto data = kyp::test::source_dir() / "ridovedor/tests/data";
  std::string probe = (kyp::test::kyp_root().parent_path() / "tests/bin/rv_read_probe").string();
  for (const char* design : {"hier1.v", "hier2.v"}) {
    TempDir dir;
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto ours = kyp::test::run({probe, "-source", (data / design).string()}, opt);
    ASSERT_EQ(ours.status, 0) << design << "\n" << ours.err;
    EXPECT_EQ(ours.err.find("ERR"), std::string::npos) << design << "\n" << ours.err;
    kyp::test::write_file(dir / "dump.txt", ours.out);
    auto y = kyp::test::run(
        {"yosys", "-q", "-p", "read_verilog " + (data / design).string() + "; hierarchy -top top; write_json y.json"},
        opt);
    ASSERT_EQ(y.status, 0) << y.err;
    auto cmp = kyp::test::run({"python3", (data / "yosys_compare.py").string(), "dump.txt", "y.json"}, opt);
    EXPECT_EQ(cmp.status, 0) << design << "\n" << cmp.out << cmp.err;
    EXPECT_NE(cmp.out.find("checked"), std::string::npos) << cmp.out;
  }
}
