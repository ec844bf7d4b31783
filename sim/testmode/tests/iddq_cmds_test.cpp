// The IDDQ commands driving kyp_iddq: strobing every vector by
// "strobe_iddq on" from the model's iddqinit file gives the counts lines
// that iddq_oracle.py computes; a strobe limit keeps its first strobes;
// out_fmd and iddq_report_iut write their files; the command words and
// messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

using Folder = kyp::test::Workspace;

// The counts lines ("c:" ...) of an .idq file.
std::string counts_lines(const std::string& idq) {
  // Cuts the text at newlines. A last line without a newline is taken up to the end of the text
  // and still gets one in the result, so the result can be compared exactly with the oracle's
  // file.
  std::string lines;
  for (size_t p = 0; p < idq.size();) {
    size_t e = idq.find('\n', p);
    if (e == std::string::npos) e = idq.size();
    if (idq.compare(p, 2, "c:") == 0) lines += idq.substr(p, e - p) + "\n";
    p = e + 1;
  }
  return lines;
}

// Drops the lines that are exactly STROBE_IDDQ and ends each kept line with a newline:
// "01\nSTROBE_IDDQ\n10\n" becomes "01\n10\n". A line with trailing blanks would be kept.
std::string without_strobe_lines(const std::string& vec) {
  std::string out;
  for (size_t p = 0; p < vec.size();) {
    size_t e = vec.find('\n', p);
    if (e == std::string::npos) e = vec.size();
    const std::string line = vec.substr(p, e - p);
    if (line != "STROBE_IDDQ") out += line + "\n";
    p = e + 1;
  }
  return out;
}

// The oracle's vectors carry forced strobes. They are taken out here, so matching counts can come
// only from the command that strobes every vector.
TEST(IddqCommands, StrobeEveryVectorFromTheStartUpFileEqualsTheOracle) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Folder r;
  fs::copy_file(circuits / "iscas85" / "c432.v", r.dir / "c432.v");
  auto res = r.run({kyp::test::bin("vlcc"), "c432.v"});
  ASSERT_EQ(res.status, 0) << res.out << res.err;
  const std::string oracle = (kyp::test::source_dir() / "sim/testmode/tests/iddq_oracle.py").string();
  // Run in the work folder, the oracle leaves in.vec, expected.idq and expected.cov there, along
  // with the fault model file that kyp_iddq reads. It must therefore run before any of them is
  // used.
  res = r.run({"python3", oracle, (circuits / "iscas85" / "c432.bench").string(), "c432.v", "c432", "120", "2027", "."});
  ASSERT_EQ(res.status, 0) << res.out << res.err;
  kyp::test::write_file(r.dir / "plain.vec", without_strobe_lines(r.read("in.vec")));
  // The command line below does not name this file; it is found by the model name. It has to exist
  // before kyp_iddq starts.
  kyp::test::write_file(r.dir / "c432.iddqinit", "strobe_iddq on\nout_fmd on\niddq_report_iut on\n");
  res = r.run({kyp::test::bin("kyp_iddq"), "c432", "-vector_file", "plain.vec"});
  ASSERT_EQ(res.status, 0) << res.out << res.err;
  const std::string expected = r.read("expected.idq");
  EXPECT_EQ(counts_lines(r.read("c432.idq")), expected);
  // Only the first line of the coverage file is looked for in the console output.
  const std::string cov = r.read("expected.cov");
  EXPECT_TRUE(has(res.out, cov.substr(0, cov.find('\n')))) << res.out;
  EXPECT_TRUE(fs::exists(r.dir / "c432.iut"));
  EXPECT_TRUE(fs::exists(r.dir / "c432.out.fmd"));

  // A limit of 3: the first three counted strobes are the oracle's first
  // three lines.
  kyp::test::write_file(r.dir / "c432.iddqinit", "strobe_iddq on\niddq_strobe_limit 3\n");
  // Same folder and vectors as the first run, so c432.idq now holds this run's counts, while
  // expected still holds the full list read earlier.
  res = r.run({kyp::test::bin("kyp_iddq"), "c432", "-vector_file", "plain.vec"});
  ASSERT_EQ(res.status, 0) << res.out << res.err;
  std::string first3;
  size_t p = 0;
  // Each pass moves p just past the next newline. With lines of 10, 12 and 11 characters including
  // the newline, p goes 10, 22, 33, and the prefix of 33 characters is the first three lines.
  for (int i = 0; i < 3 && p != std::string::npos; ++i) p = expected.find('\n', p) + 1;
  first3 = expected.substr(0, p);
  EXPECT_EQ(counts_lines(r.read("c432.idq")), first3);
  EXPECT_TRUE(has(res.out, "IDDQ number of strobes limit 3 achieved.")) << res.out;
}

TEST(IddqCommands, WordsAndMessages) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Folder r;
  fs::copy_file(circuits / "iscas85" / "c17.v", r.dir / "c17.v");
  auto res = r.run({kyp::test::bin("vlcc"), "c17.v"});
  ASSERT_EQ(res.status, 0) << res.out << res.err;
  // The model names no instance, so it serves every 2-input nand of c17. Each pattern gives the
  // two inputs, then the output: inputs 00 with output 1 is fault n00.
  kyp::test::write_file(r.dir / "c17.fmd", "$IDDQ_MODEL\nnand 2 1\n$DETECT\n00 1 n00\n11 0 n11\n$END\n");
  kyp::test::write_file(r.dir / "in.vec", "00000\n11111\n");
  // The order matters: out_fmd now comes before the first strobe to get the not yet set up
  // warning, and the second strobe_iddq now meets a vector already strobed. The iddq_short names
  // are read in pairs: N1 N2 is accepted, N2 N1 repeats it, N3 N3 is a net with itself, and N6 has
  // no partner.
  kyp::test::write_file(r.dir / "i.init",
                        "strobe_iddq 101\nstrobe_iddq 100\nstrobe_iddq 1\nstrobe_iddq true\nstrobe_iddq -1\n"
                        "check_strobe_iddq allow_events\ncheck_strobe_iddq on allow_events bad\n"
                        "iddq_strobe_limit 2.5\niddq_strobe_limit 0x10\niddq_short N1 N2 N2 N1 N3 N3 N6\n"
                        "iddq_set_net nullnet\nout_fmd now\nstrobe_iddq now\nstrobe_iddq now\n");
  res = r.run({kyp::test::bin("kyp_iddq"), "c17", "-vector_file", "in.vec", "-init_file", "i.init"});
  ASSERT_EQ(res.status, 0) << res.out << res.err;
  // This is a reference into res, so the next assignment to res changes what it shows. Checks on
  // the kyp_iddq output must stay above the kyp_vozo run.
  const std::string& o = res.out;
  const std::vector<std::string> texts = {
      "<22017> WARNING: Detect IDDQ faults percent must be less than 100.",
      "Detect IDDQ faults percent 100.\n",
      "Detect IDDQ faults percent 1.\n",
      "Detect IDDQ faults every vector flag is on.\n",
      "Detect IDDQ faults every vector flag is off.\n",
      "Validate circuit for IDDQ strobing option is all. The report option is summary.\n"
      "The validate allow events option is off",
      "Validate circuit for IDDQ strobing option is on. The report option is summary.\n"
      "The validate allow events option is on",
      "Invalid check_strobe_iddq command option 'bad'. Ignored.",
      "<22021> WARNING: IDDQ strobe limit value must be greater than or equal to 0.",
      "Number of IDDQ measurement strobes limit is 16.\n",
      "Short N2 to N1 has already been specified.",
      "Cannot short a net N3 to itself.",
      "Did not find the second short net for net N6.",
      "Iddq_set_net is unspecified.\n",
      "<22013> WARNING: IDDQ has not yet been setup.",
      "IDDQ faults already strobed at vector",
  };
  // Each text is searched for on its own, so the order of the messages is not tested.
  for (const auto& t : texts) EXPECT_TRUE(has(o, t)) << t << "\n" << o;
  // 6 nand elements x 2 faults + the one short N1-N2.
  EXPECT_TRUE(has(o, "TOTAL NUMBER OF IDDQ FAULTS     = 13")) << o;
  // The fault simulator has the stuck-at switches; the IDDQ simulator not.
  EXPECT_FALSE(has(o, "detect_sa_iddq"));
  // The first command sets its flag; the second has no argument and just reports the current
  // state, which is off.
  kyp::test::write_file(r.dir / "v.init", "detect_sa_iddq on\ndetect_cf_iddq\n");
  res = r.run({kyp::test::bin("kyp_vozo"), "c17", "-vector_file", "in.vec", "-init_file", "v.init"});
  EXPECT_TRUE(has(res.out, "Detect SA01 faults by IDDQ flag is on.\n")) << res.out << res.err;
  EXPECT_TRUE(has(res.out, "Detect SA01 fault bus conflicts by IDDQ flag is off.\n")) << res.out;
}

}  // namespace
