// The vector input end to end: the probe sim_vecfile_probe reads circuits
// compiled by the installed vlcc, opens vector files, lists and filters and
// runs them through the default timeplate with output comparison on.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAndOr = R"(
module ao (y, z, a, b, c, d);
  output y, z;
  input a, b, c, d;
  and g1 (y, a, b);
  or g2 (z, c, d);
endmodule
)";

struct Session {
  kyp::test::TempDir dir;

  void compile(const std::string& file, const std::string& text) {
    kyp::test::write_file(dir / file, text);
    compile_file(file);
  }
  void compile_file(const std::string& file) {
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto r = kyp::test::run({kyp::test::bin("vlcc"), file}, opt);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  void write(const std::string& name, const std::string& text) { kyp::test::write_file(dir / name, text); }

  kyp::test::RunResult probe(const std::string& model, const std::string& source, std::vector<std::string> args = {}) {
    auto self = fs::read_symlink("/proc/self/exe").parent_path();
    args.insert(args.begin(), {(self / "sim_vecfile_probe").string(), model, source});
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    return kyp::test::run(args, opt);
  }
  // The IN vector a b c d y z of the and-or circuit.
  void ao_in() { write("in.txt", "net a\nnet b\nnet c\nnet d\nnet y\nnet z\n"); }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
  return n;
}

// Random vectors with a hex input bus and a jedec output bus: Icarus
// Verilog computes the expected outputs written into the file; applied
// through the default timeplate with comparing on, nothing mismatches, and
// one flipped expected value gives exactly one 22591 at that vector.
TEST(VectorFileOracle, RandomVectorsAgreeWithIverilog) {
  auto circuits = kyp::test::circuits_dir();
  if (!circuits) GTEST_SKIP() << "ISCAS circuits not found";
  const fs::path oracle = kyp::test::source_dir() / "sim/stimulus/tests/vec_oracle.py";
  // The default timeplate (period 4000 units, strobe at 3999), and a
  // defined one of 50 ns (500 units) naming N1 only: the other pins get the
  // default tracks of that period (strobe at 499).
  const std::string defined =
      "${\ntimeplate tp1 period 50ns\n  N1 := input [ 0ns:N, 5ns:S ];\nend\n$}\n";
  for (const char* name : {"c17", "c432", "c880"}) {
    Session s;
    fs::copy_file(*circuits / "iscas85" / (std::string(name) + ".v"), s.dir / (std::string(name) + ".v"));
    s.compile_file(std::string(name) + ".v");
    kyp::test::RunOptions opt;
    opt.cwd = s.dir.path();
    for (const bool with_timeplate : {false, true}) {
      SCOPED_TRACE(std::string(name) + (with_timeplate ? " tp1" : " default"));
      const std::string end_time = with_timeplate ? "75000" : "600000";
      const std::string strobe_42 = with_timeplate ? "20999" : "167999";
      auto gen = kyp::test::run({"python3", oracle.string(), std::string(name) + ".v", name, "150", "11"}, opt);
      ASSERT_EQ(gen.status, 0) << gen.err;
      if (with_timeplate) kyp::test::write_file(s.dir / "t.vec", defined + kyp::test::read_file(s.dir / "t.vec"));
      auto r = s.probe(name, "t.vec", {"--in", "in.txt"});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(has(r.out, "Getting vectors from file 't.vec'.")) << r.out;
      EXPECT_EQ(count(r.out, "<22591>"), 0) << r.out;
      EXPECT_TRUE(has(r.out, "end stop 2 time " + end_time + " vector 151 ")) << r.out;
      EXPECT_FALSE(has(r.out, "match 0 ")) << r.out;
      EXPECT_TRUE(has(r.out, "mismatch 0\n")) << r.out;

      gen = kyp::test::run({"python3", oracle.string(), std::string(name) + ".v", name, "150", "11", "--flip", "42"}, opt);
      ASSERT_EQ(gen.status, 0) << gen.err;
      if (with_timeplate) kyp::test::write_file(s.dir / "t.vec", defined + kyp::test::read_file(s.dir / "t.vec"));
      const std::string net = gen.out.substr(gen.out.find(' ') + 1, gen.out.find('\n') - gen.out.find(' ') - 1);
      r = s.probe(name, "t.vec", {"--in", "in.txt"});
      EXPECT_EQ(count(r.out, "<22591>"), 1) << r.out;
      EXPECT_TRUE(has(r.out, "Vector 42 time " + std::string(6 - strobe_42.size(), ' ') + strobe_42 + " actual state"))
          << r.out;
      EXPECT_TRUE(has(r.out, "mismatch at net " + net + ". Not strobed.")) << r.out;
      EXPECT_TRUE(has(r.out, "mismatch 1\n")) << r.out;
    }
  }
}

// Line prefixes: times with duplicates, a time before the current one, a
// time beyond 9e15, a bad delimiter; comments and joined lines.
TEST(VectorFileReader, TimesCommentsAndJoins) {
  Session s;
  s.compile("ao.v", kAndOr);
  s.ao_in();
  struct Case {
    const char* text;
    std::vector<std::string> want;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"@0 1100 10\n@100 1100 10\n@100 0011 01\n",
       {"<21802>", "Time    100 is specified more than once", "end stop 2 time 4000 vector 2 match 2 mismatch 0"},
       {"<22591>"}},
      {"@0 1100 10\n@200 0000 00\n@50 1111 11\n",
       {"<21801>", "at line 3.\nTime     50 is less than current time    200.", "end stop 12 time 200"},
       {}},
      // A time the run cannot reach is an error, not a silent stop.
      {"1100 10\n@9000000000000001 0000 00\n",
       {"<21801> ERROR: Invalid time in vector file t.vec at line 2.\nTime 9000000000000001 lies beyond the end of "
        "simulated time",
        "end stop 12 time 0"},
       {}},
      {"@12.5 1100 10\n", {"<21803>", "Invalid logic state '.' found", "Invalid logic state '5' found"}, {}},
      {"11 ! comment\n\n  \n00 -- x\n1\\\n1 // y\n",
       {"end stop 2 time 12000 vector 4"}, {"Invalid logic state", "<21838>"}},
      {"@500 1100 10\n", {"end stop 2 time 4000 vector 2 match 2 mismatch 0"}, {"Getting vectors"}},
      {"1100 10 11\n1100 10 1\n", {"<21838>"}, {}},
      {"1100 10\n1\xc8" "00 10\n0000 00\n", {"<21856>", "(0xc8) in vec or mem file line 2", "end stop 2 time 4000 vector 2"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    s.write("t.vec", c.text);
    auto r = s.probe("ao", "t.vec", {"--in", "in.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& w : c.want) EXPECT_TRUE(has(r.out, w)) << w << "\n" << r.out;
    for (const std::string& w : c.absent) EXPECT_FALSE(has(r.out, w)) << w << "\n" << r.out;
    if (std::string(c.text).find("10 1\n") != std::string::npos) {
      EXPECT_EQ(count(r.out, "<21838>"), 1);
    }
  }
}

// Command blocks run commands as if typed, but the run command and output
// files outside the output directory are refused.
TEST(VectorFileReader, CommandBlocks) {
  Session s;
  s.compile("ao.v", kAndOr);
  s.ao_in();
  s.write("t.vec",
          "${\nprint hello\nrun\nprint x > /tmp/../" + s.dir.path().filename().string() +
              "_x\nprint y > .kypinit\nprint z > plain.txt\n$}\n1100 10\n${ 0011 01\nprint again\n$}\n");
  auto r = s.probe("ao", "t.vec", {"--in", "in.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "said hello")) << r.out;
  EXPECT_TRUE(has(r.out, "said again")) << r.out;
  EXPECT_TRUE(has(r.out, "<20723>")) << r.out;
  EXPECT_EQ(count(r.out, "<21851>"), 2) << r.out;
  EXPECT_FALSE(fs::exists(s.dir / ".kypinit"));
  EXPECT_TRUE(fs::exists(s.dir / "plain.txt"));
  EXPECT_TRUE(has(r.out, "end stop 2 time 8000 vector 3 match 4 mismatch 0")) << r.out;
}

// Sources: the extension search, lists with their base time, filters
// built from definition templates, and the refusals.
TEST(VectorSources, ExtensionSearchListsAndFilters) {
  Session s;
  s.compile("ao.v", kAndOr);
  s.ao_in();
  // No specifier: the model's .tvc file.
  s.write("ao.tvc", "1100 10\n");
  auto r = s.probe("ao", "-", {"--in", "in.txt"});
  EXPECT_TRUE(has(r.out, "Getting vectors from file 'ao.tvc'.")) << r.out;
  EXPECT_TRUE(has(r.out, "match 2 mismatch 0")) << r.out;
  fs::remove(s.dir / "ao.tvc");
  r = s.probe("ao", "-", {"--in", "in.txt"});
  EXPECT_EQ(count(r.out, "<38000>"), 3) << r.out;
  EXPECT_TRUE(has(r.out, "end stop 6")) << r.out;
  // A name completed with .vec.
  s.write("run1.vec", "0011 01\n");
  r = s.probe("ao", "run1", {"--in", "in.txt"});
  EXPECT_TRUE(has(r.out, "Getting vectors from file 'run1.vec'.")) << r.out;
  // A list: a file, then a filter whose "@" times count from the first
  // period boundary after the file ran out.
  s.write("gen.py", "import sys\nn = int(sys.argv[1])\nfor k in range(n):\n    print('@%d 1100 10' % (k * 100))\n");
  s.write(".kypFilterDefinitions", "# filters\ngen python3 gen.py %s\n");
  fs::permissions(s.dir / ".kypFilterDefinitions", fs::perms::others_write, fs::perm_options::remove);
  r = s.probe("ao", "run1.vec,gen(3)", {"--in", "in.txt"});
  EXPECT_TRUE(has(r.out, "Getting vectors from file 'gen(3)'.")) << r.out;
  EXPECT_TRUE(has(r.out, "end stop 2 time 8000 vector 3 match 4 mismatch 0")) << r.out;
  // Refused lists and specifiers.
  s.write("b.bvc", " *** BVC Vector Format ***\n");
  r = s.probe("ao", "run1.vec,b.bvc", {"--in", "in.txt"});
  EXPECT_TRUE(has(r.out, "<38001>")) << r.out;
  EXPECT_TRUE(has(r.out, "end stop 6")) << r.out;
  r = s.probe("ao", "gen(1)x", {"--in", "in.txt"});
  EXPECT_TRUE(has(r.out, "<38303>")) << r.out;
  EXPECT_TRUE(has(r.out, "end stop 6")) << r.out;
  r = s.probe("ao", "run1.vec,gen(1", {"--in", "in.txt"});
  EXPECT_TRUE(has(r.out, "<38400>")) << r.out;
  // A filter that fails: 21849 at the end of the input.
  s.write(".kypFilterDefinitions", "gen python3 gen.py %s\nbad sh -c 'echo 1100 10; exit 3' %s\n");
  r = s.probe("ao", "bad()", {"--in", "in.txt"});
  EXPECT_TRUE(has(r.out, "<21849>")) << r.out;
  EXPECT_TRUE(has(r.out, "returned error code 3")) << r.out;
}

// Filter templates are parsed, never used as printf formats: "%n", two
// "%s" and a final "%" refuse the line; "%%" is a percent sign; a
// world-writable definition file is skipped.
TEST(VectorSources, FilterTemplatesAreCheckedAndWorldWritableFilesSkipped) {
  Session s;
  s.compile("ao.v", kAndOr);
  s.ao_in();
  s.write("pct.py", "import sys\nprint('1100 10' if sys.argv[1] == '%7' else '0000 11')\n");
  s.write(".kypFilterDefinitions",
          "n1 python3 pct.py %n\nn2 python3 pct.py %s %s\nn3 python3 pct.py %\n1bad x\nn4\npc python3 pct.py %%%s\n");
  fs::permissions(s.dir / ".kypFilterDefinitions", fs::perms::others_write, fs::perm_options::remove);
  auto r = s.probe("ao", "pc(7)", {"--in", "in.txt"});
  EXPECT_EQ(count(r.out, "<38400>"), 5) << r.out;
  EXPECT_TRUE(has(r.out, "match 2 mismatch 0")) << r.out;
  // n1 is not defined: the command is "n1 7", which is not found.
  r = s.probe("ao", "n1(7)", {"--in", "in.txt"});
  EXPECT_TRUE(has(r.out, "end stop 6")) << r.out;
  fs::permissions(s.dir / ".kypFilterDefinitions", fs::perms::others_write, fs::perm_options::add);
  r = s.probe("ao", "pc(7)", {"--in", "in.txt"});
  EXPECT_TRUE(has(r.out, "writable by anyone")) << r.out;
  // A file of another user in the working folder is not read either (only
  // root can give a file away: the case runs as root).
  fs::permissions(s.dir / ".kypFilterDefinitions", fs::perms::others_write, fs::perm_options::remove);
  if (::geteuid() == 0 && ::chown((s.dir / ".kypFilterDefinitions").c_str(), 4242, 4242) == 0) {
    r = s.probe("ao", "pc(7)", {"--in", "in.txt"});
    EXPECT_TRUE(has(r.out, "is not owned by you (file ignored)")) << r.out;
    EXPECT_FALSE(has(r.out, "match 2 mismatch 0")) << r.out;
  }
}

// The default timeplate's period is 400 ns in whole time units and never
// below 2 units, however coarse the time precision.
TEST(DefaultTimeplate, PeriodFollowsThePrecisionWithAFloorOfTwoUnits) {
  Session s;
  s.compile("ao.v", kAndOr);
  s.ao_in();
  s.write("t.vec", "1100 10\n0011 01\n");
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"100", "time 8000 "}, {"1000", "time 800 "}, {"300000", "time 4 "}, {"800001", "time 4 "}, {"5000000", "time 4 "}};
  for (const auto& [precision, time] : cases) {
    SCOPED_TRACE(precision);
    auto r = s.probe("ao", "t.vec", {"--in", "in.txt", "--precision", precision});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, std::string("end stop 2 ") + time + "vector 3 match 4 mismatch 0")) << r.out;
  }
}

// The first line decides the reader: the exact event-vector header, "$"
// with blanks (value-change dump), "${" and "$<timeplate>" (vector file),
// "$<other>" (value-change dump).
TEST(VectorSources, FirstLineDecidesTheReader) {
  Session s;
  s.compile("ao.v", kAndOr);
  s.ao_in();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" *** BVC Vector Format ***\n", "Getting BVC vectors from file 't.vec'."},
      {" *** BVC Vector Format *** \n1100 10\n", "Getting vectors from file 't.vec'."},
      {"$   \n", "Getting VCD vectors from file 't.vec'."},
      {"$KYP_DEFAULT_TIMEPLATE 1100 10\n", "Getting vectors from file 't.vec'."},
      {"$nothing 1100 10\n", "Getting VCD vectors from file 't.vec'."},
      {"${\n$}\n1100 10\n", "Getting vectors from file 't.vec'."},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    s.write("t.vec", text);
    auto r = s.probe("ao", "t.vec", {"--in", "in.txt"});
    EXPECT_TRUE(has(r.out, want)) << r.out;
  }
}

}  // namespace
