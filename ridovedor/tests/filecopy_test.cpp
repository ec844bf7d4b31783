// The file copier: copying up to offsets, substitutions and the column they
// leave, rewinding, bad positions, and outputs that are complete or absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ridovedor/filecopy.h"
#include "ridovedor/log.h"
#include "tests/support/kyp_test.h"

using namespace rv;
using kyp::test::TempDir;
namespace fs = std::filesystem;

TEST(RvFilecopy, SplicesAndCountsColumns) {
  TempDir dir;
  const std::string src = "module m (a, b);\n  dff u1 (ck, q);\nendmodule\n";
  kyp::test::write_file(dir / "in.v", src);
  std::string out = (dir / "out.v").string();
  Filecopy f;
  ASSERT_EQ(f.open((dir / "in.v").c_str(), out.c_str()), 1);
  EXPECT_EQ(f.is_current_file((dir / "in.v").c_str()), 1);
  EXPECT_EQ(f.is_current_file("other"), 0);
  f.copy_up_to(7);                    // "module "
  f.substitute("m_stitched", 1);      // the name
  EXPECT_EQ(f.current_indent(), 17);
  f.copy_up_to(5);                    // already beyond: nothing
  f.copy_up_to(19);                   // " (a, b);\n  "
  EXPECT_EQ(f.current_indent(), 2);
  f.substitute("sdff_long", 3);       // a 3-character name by a 9-character one
  EXPECT_EQ(f.current_indent(), 11);
  f.print_blanks(2);
  f.print("-- note\n");
  EXPECT_EQ(f.current_indent(), 0);
  f.seek(0);                          // copy a stretch again
  f.copy_up_to(6);
  f.print("\t");
  EXPECT_EQ(f.current_indent(), 7);
  testing::internal::CaptureStderr();
  LogImpl::init_stdout();
  f.copy_up_to(-1);
  f.seek(-1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "ERR Internal: Bad position in file " + (dir / "in.v").string() + "\n" +
                     "ERR Internal: Bad position in file " + (dir / "in.v").string() + "\n");
  f.seek(19);
  f.copy_up_to_end();
  EXPECT_FALSE(fs::exists(out));  // written under a temporary name until closed
  EXPECT_EQ(f.close(), 1);
  EXPECT_EQ(kyp::test::read_file(out),
            "module m_stitched (a, b);\n  sdff_long  -- note\nmodule\tdff u1 (ck, q);\nendmodule\n");
  EXPECT_EQ(f.is_current_file((dir / "in.v").c_str()), 0);
}

TEST(RvFilecopy, FailedOpensLeaveNothing) {
  TempDir dir;
  kyp::test::write_file(dir / "in.v", "x\n");
  Filecopy f;
  testing::internal::CaptureStderr();
  LogImpl::init_stdout();
  EXPECT_EQ(f.open((dir / "missing.v").c_str(), (dir / "o1.v").c_str()), 0);
  EXPECT_EQ(f.open((dir / "in.v").c_str(), (dir / "no/such/o2.v").c_str()), 0);
  f.print("ignored");
  f.copy_up_to_end();
  EXPECT_EQ(f.close(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERR cannot open input file " + (dir / "missing.v").string() + "\n"), std::string::npos) << err;
  EXPECT_NE(err.find("ERR cannot open output file " + (dir / "no/such/o2.v").string() + "\n"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "o1.v"));
  int files = 0;
  for (auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // only the source: no temporary file left behind
}
