// The scan output file and its sed script: the exact text of a small case,
// the scan file read back by a Python reader of the scan-file syntax
// of its own, and the sed script run by GNU sed on sample scan data (names with
// characters special to sed, top-level names inside deeper paths).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ridovedor/log.h"
#include "ridovedor/scanfile_out.h"
#include "tests/support/kyp_test.h"

using namespace rv;
using kyp::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The numbers given to the pins come out as the digits of the clauses. Only the clock has 0, so a
// clause that took its digit from another pin would show. Without with_mode or with_clock that pin
// stays unset.
ScanChain* chain(const char* name, bool with_mode, bool with_clock) {
  auto* c = new ScanChain(name);
  if (with_mode) c->scan_enable(new ScanPin{"ScanMode", 1});
  c->data_in(new ScanPin{"SI", 1});
  if (with_clock) c->clock(new ScanPin{"SC", 0});
  c->control(new ScanPin{"TE", 1});
  c->data_out(new ScanPin{"SO", 1});
  return c;
}

// The element is listed in the chain and also returned for the test's unique_ptr. Each test
// therefore empties the chain's list before it ends, or the chain would be left pointing to
// deleted elements.
ChainElement* element(ScanChain* c, const char* name, int pol) {
  auto* e = new ChainElement(name);
  e->polarity = pol;
  e->rule = "SDFF";
  c->elements.append(e);  // the test keeps them alive below
  return e;
}

}  // namespace

TEST(RvScanFileOut, ExactTextOfASmallCase) {
  TempDir dir;
  ScanFileOut s;
  ScanChain* c = chain("c0", true, true);
  std::vector<std::unique_ptr<ChainElement>> keep;
  keep.emplace_back(element(c, "DFF_0", 1));
  keep.emplace_back(element(c, "u1.DFF_1", 0));
  s.chains.append(c);
  auto* r1 = new RepairElement("u2.ff");
  // Two repair bits on one element must give two REPAIR lines, ECKTGT first.
  r1->repair = CommandFile::ECKTGT | CommandFile::ECLRTGT;
  auto* r2 = new RepairElement("u3.ff");
  r2->repair = CommandFile::ESRCCK;
  s.repairs.append(r1);
  s.repairs.append(r2);
  std::string path = (dir / "top_stitched.sout").string();
  testing::internal::CaptureStderr();
  LogImpl::init_stdout();
  ASSERT_EQ(s.write(path.c_str(), "kyp_ridovedor"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "    Creating scan output file " + path + "\n    Creating sed script " + path + "_sed\n");
  std::string text = kyp::test::read_file(path);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(text.rfind("-- scan output file written by kyp_ridovedor\n\n-- Note:\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n--     sed -f " + path + "_sed  orig_scan_data  > new_scan_data\n"), std::string::npos);
  std::size_t note_end = text.find("--   SCN_CHAIN_EL lines below).\n\n\n");
  ASSERT_NE(note_end, std::string::npos);
  int note_lines = 0;
  // Steps from line start to line start, counting both the "-- Note:" line and the last one, which
  // begins at note_end.
  for (std::size_t i = text.find("-- Note:"); i <= note_end; i = text.find('\n', i) + 1) ++note_lines;
  EXPECT_EQ(note_lines, 26);
  // The last note line has 31 characters and three newlines follow, hence 34. Everything from
  // there to the end of the file is compared, so an extra line anywhere would fail.
  EXPECT_EQ(text.substr(note_end + 34),  // after the last note line and two empty lines
            "-- REPAIR ECKTGT  u2.ff.i\n"
            "-- REPAIR ECLRTGT u2.ff.i\n"
            "-- REPAIR ESRCCK  u3.ff.i\n"
            "\n"
            "\nSCN_CHAIN c0 MD 1 ScanMode \\\n\t\tDATA_IN 1 SI \\\n\t\tCLOCK 0 SC \\\n\t\tCONTROL 1 TE \\\n\t\tDATA_OUT 1 SO \n\n"
            "SCN_CHAIN_EL c0 1 DFF_0.i\t-- SDFF\n"
            "SCN_CHAIN_EL c0 0 u1.DFF_1.i\t-- SDFF\n");
  // Group 1 holds the line start or blank before the name and \1 puts it back, so "u3.ff.q"
  // becomes "u3.ff.i.q". Of the two repaired elements only u3.ff, with its source repair, has a
  // line; u2.ff, with target repairs alone, has none.
  EXPECT_EQ(kyp::test::read_file(path + "_sed"),
            "# sed script for scan data written by kyp_ridovedor\n#\n"
            "# To extend the instance path names, execute:\n#   sed -f " + path + "_sed  orig_scan_data  > new_scan_data\n\n"
            "s/\\(^\\|[[:space:]]\\)u3\\.ff\\./\\1u3.ff.i./g\n"
            "s/\\(^\\|[[:space:]]\\)DFF_0\\./\\1DFF_0.i./g\n"
            "s/\\(^\\|[[:space:]]\\)u1\\.DFF_1\\./\\1u1.DFF_1.i./g\n");
  c->elements.remove_all();
}

// Covers the two optional pins: chain0 must come back without a CLOCK clause, and chain1 with TE
// both as its mode pin and under CONTROL.
TEST(RvScanFileOut, ReadBackByTheScanFileRules) {
  TempDir dir;
  ScanFileOut s;
  std::vector<std::unique_ptr<ChainElement>> keep;
  ScanChain* a = chain("chain0", true, false);  // no CLOCK clause
  keep.emplace_back(element(a, "u1.DFF_0", 1));
  ScanChain* b = chain("chain1", false, true);  // no scan-mode pin: CONTROL stands in its place
  keep.emplace_back(element(b, "DFF_9", 0));
  s.chains.append(a);
  s.chains.append(b);
  std::string path = (dir / "t.sout").string();
  LogImpl::init_stdout();
  ASSERT_EQ(s.write(path.c_str(), "p"), 1);
  auto r = kyp::test::run({"python3", (kyp::test::source_dir() / "ridovedor/tests/data/scn_reader.py").string(), path});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "[{\"clauses\": {\"CONTROL\": [1, \"TE\"], \"DATA_IN\": [1, \"SI\"], \"DATA_OUT\": [1, \"SO\"]}, "
            "\"elements\": [[1, \"u1.DFF_0.i\"]], \"mode\": [1, \"ScanMode\"], \"name\": \"chain0\", \"type\": \"MD\"}, "
            "{\"clauses\": {\"CLOCK\": [0, \"SC\"], \"CONTROL\": [1, \"TE\"], \"DATA_IN\": [1, \"SI\"], \"DATA_OUT\": [1, \"SO\"]}, "
            "\"elements\": [[0, \"DFF_9.i\"]], \"mode\": [1, \"TE\"], \"name\": \"chain1\", \"type\": \"MD\"}]\n");
  a->elements.remove_all();
  b->elements.remove_all();
}

TEST(RvScanFileOut, SedScriptMovesPathsOnlyBelowTheElement) {
  TempDir dir;
  ScanFileOut s;
  ScanChain* c = chain("c0", true, true);
  std::vector<std::unique_ptr<ChainElement>> keep;
  // Each name breaks a careless pattern. Unescaped, [3] would be a character class matching
  // q_reg3, a slash would end the pattern early and leave the rest of the name to be read as sed
  // syntax, and . and * would let a.b*c match a.bbc.
  for (const char* n : {"DFF_0", "q_reg[3]", "x/echo${IFS}PWNED>pwned/e;#", "a.b*c"}) keep.emplace_back(element(c, n, 1));
  s.chains.append(c);
  std::string path = (dir / "t.sout").string();
  LogImpl::init_stdout();
  ASSERT_EQ(s.write(path.c_str(), "p"), 1);
  // The second line must stay as it is, since its DFF_0 follows a dot and belongs to a deeper
  // path. The third has the name twice and needs the g flag. The fourth and last pair a real name
  // with a lookalike that must not change.
  kyp::test::write_file(dir / "orig",
                        "SCN DFF_0.q\n"
                        "SCN u1.DFF_0.q\n"
                        "SCN_CHAIN_EL c 1 DFF_0.n1 -- DFF_0.x\n"
                        "SCN q_reg[3].q q_reg3.q\n"
                        "SCN x/echo${IFS}PWNED>pwned/e;#.m\n"
                        "SCN a.b*c.d a.bbc.d\n");
  kyp::test::RunOptions opt;
  // Running in the temporary folder makes a relative file name land where the last check looks.
  opt.cwd = dir.path();
  auto r = kyp::test::run({"sed", "-f", path + "_sed", "orig"}, opt);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "SCN DFF_0.i.q\n"
            "SCN u1.DFF_0.q\n"
            "SCN_CHAIN_EL c 1 DFF_0.i.n1 -- DFF_0.i.x\n"
            "SCN q_reg[3].i.q q_reg3.q\n"
            "SCN x/echo${IFS}PWNED>pwned/e;#.i.m\n"
            "SCN a.b*c.i.d a.bbc.d\n");
  // GNU sed can run shell commands, and the third name holds a redirection to this file; its
  // absence shows that no part of the name was executed.
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  c->elements.remove_all();
}

// Covers three failures, each returning 0: a missing parent folder, a null path, and a sed script
// that cannot be opened.
TEST(RvScanFileOut, UnwritableFilesAreReported) {
  TempDir dir;
  LogImpl::init_stdout();
  {
    ScanFileOut s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.write((dir / "no/such/t.sout").c_str(), "p"), 0);
    // The whole captured text is compared, so no "Creating" line may come before the error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERR Can't create scan output file " + (dir / "no/such/t.sout").string() + "\n");
    EXPECT_EQ(s.write(nullptr, "p"), 0);
  }
  {
    ScanFileOut s;
    // A folder cannot be opened for writing as a file, so the scan output path itself is usable
    // and only the script fails.
    fs::create_directory(dir / "t.sout_sed");  // the sed script's place is taken by a folder
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.write((dir / "t.sout").c_str(), "p"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERR Can't create sed script " + (dir / "t.sout_sed").string() + "\n");
  }
}
