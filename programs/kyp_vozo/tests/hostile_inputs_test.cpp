// The simulation programs against damaged and hostile inputs: circuit files
// with one field changed (a seeded fuzz run), outputs named like one of the
// run's inputs, and fault lists whose records the writers skip.
//
// KYP_FUZZ_RUNS sets the number of fuzzed runs (300 by default; more by
// hand, in the sanitizer build).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

// A full adder of two half adders: the names file has nets with several
// fanouts and the hierarchy file two levels.
const char* kAdder =
    "module half (a, b, s, c);\ninput a, b;\noutput s, c;\nxor x1 (s, a, b);\nand a1 (c, a, b);\nendmodule\n"
    "module top (a, b, ci, s, co);\ninput a, b, ci;\noutput s, co;\nwire s1, c1, c2;\n"
    "half h1 (a, b, s1, c1);\nhalf h2 (s1, ci, s, c2);\nor o1 (co, c1, c2);\nendmodule\n";

struct Folder : kyp::test::Workspace {
  // Compiles the adder to top.ckt/.nnm/.nam/.flt and writes its vectors.
  void adder() const {
    write("top.v", kAdder);
    RunResult r = run({kyp::test::bin("vlcc"), "top.v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    write("top.vec", "000\n011\n101\n110\n111\n");
  }
  // Compiles a one-port RAM to mem.ckt; its vectors write at a partly
  // unknown address (an X-address report).
  void ram() const {
    write("mem.v", "module mem (di, we, a1, a0, q);\ninput di, we, a1, a0;\noutput q;\n"
                   "KYP_RAM m (q, di, we, {a1, a0});\nendmodule\n");
    RunResult r = run({kyp::test::bin("vlcc"), "mem.v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    write("mem.vec", "0000\n1100\n11X0\n0100\n");
  }
  // Compiles a two-cell scan chain to sc.ckt with its scan file sc.scn.
  void scan() const {
    write("sc.v", "module sc (so, clk, se, si, d0, d1);\noutput so;\ninput clk, se, si, d0, d1;\n"
                  "wire m0, m1, q0;\nassign m0 = se ? si : d0;\nassign m1 = se ? q0 : d1;\n"
                  "kyp_dff1 f0 (q0, m0, clk, 1'b1, 1'b1);\nkyp_dff1 f1 (so, m1, clk, 1'b1, 1'b1);\nendmodule\n");
    RunResult r = run({kyp::test::bin("vlcc"), "sc.v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    write("sc.scn", "SCN f0\nSCN f1\nSCN_CHAIN c1 MD 1 se DATA_IN si CLOCK 1 clk DATA_OUT 1 so\n"
                    "SCN_CHAIN_EL c1 1 f0\nSCN_CHAIN_EL c1 1 f1\n");
    write("sc.vec", "00000\n10011\nSCAN_IN 10\n00000\n");
  }
};

// The white-space separated words of a line.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  for (size_t p = 0; p < line.size();) {
    while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p]))) ++p;
    const size_t s = p;
    while (p < line.size() && !std::isspace(static_cast<unsigned char>(line[p]))) ++p;
    if (p > s) w.push_back(line.substr(s, p - s));
  }
  return w;
}

// What a run must never show, whatever its input.
void expect_orderly(const RunResult& r, const std::string& what) {
  EXPECT_FALSE(r.signaled) << what << "\n" << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) << r.err;
  EXPECT_TRUE(r.status == 0 || r.status == 18) << what << " status " << r.status << "\n" << r.out << r.err;
  EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << what << "\n" << r.out;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << what << "\n" << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << what << "\n" << r.err;
}

// One edit: a white-space separated field of a text file, or one 32-bit
// word of the circuit file, becomes a value that is near or far from the
// right one.
std::string edited(const std::string& text, bool binary, std::mt19937& rng) {
  static const int64_t kValues[] = {0, -1, 1, 2, 3, 7, 255, 65536, 99999, INT32_MAX, INT32_MIN};
  const int64_t v = kValues[rng() % std::size(kValues)];
  std::string out = text;
  if (binary) {
    if (out.size() < 4) return out;
    const size_t at = (rng() % (out.size() / 4)) * 4;
    const auto u = static_cast<uint32_t>(static_cast<int32_t>(v));
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(u >> (24 - 8 * i));
    return out;
  }
  std::vector<std::pair<size_t, size_t>> fields;
  for (size_t p = 0; p < out.size();) {
    while (p < out.size() && std::isspace(static_cast<unsigned char>(out[p]))) ++p;
    const size_t start = p;
    while (p < out.size() && !std::isspace(static_cast<unsigned char>(out[p]))) ++p;
    if (p > start) fields.emplace_back(start, p - start);
  }
  if (fields.empty()) return out;
  const auto [at, len] = fields[rng() % fields.size()];
  // A number, or a number grown or shrunk by one.
  std::string word = out.substr(at, len);
  std::string value = std::to_string(v);
  if (rng() % 3 == 0 && !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
    value = std::to_string(std::atoll(word.c_str()) + (rng() % 2 ? 1 : -1));
  out.replace(at, len, value);
  return out;
}

// Every program that loads a circuit refuses a damaged .ckt, .nnm or .nam
// with the loader's message instead of crashing, and one field of the
// names file that promises more fanouts than the circuit has is refused.
TEST(DamagedCircuit, FanoutCountBeyondTheCircuitIsRefused) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  std::string nnm = f.read("top.nnm");
  // The first net line: "number drivers fanouts type name".
  const size_t eol = nnm.find('\n');
  const std::string first = nnm.substr(0, eol);
  const std::vector<std::string> w = words(first);
  ASSERT_EQ(w.size(), 5u) << first;
  const std::string line = w[0] + " " + w[1] + " " + std::to_string(std::atoi(w[2].c_str()) + 2) + " " + w[3] + " " + w[4];
  f.write("top.nnm", line + nnm.substr(eol));
  for (const char* program : {"kyp_lsim", "kyp_vozo", "kyp_iddq", "kyp_atg", "kyp_duve", "kyp_vavavu"}) {
    std::vector<std::string> argv = {kyp::test::bin(program), "top"};
    if (std::string(program) != "kyp_vavavu") argv.insert(argv.end(), {"-log_file", "null"});
    RunResult r = f.run(argv);
    const std::string what = std::string(program) + " " + line;
    EXPECT_FALSE(r.signaled) << what;
    EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << what << "\n" << r.out;
    EXPECT_NE(r.out.find("has an invalid fanout list"), std::string::npos) << what << "\n" << r.out;
    EXPECT_NE(r.status, 0) << what << "\n" << r.out;
  }
}

TEST(DamagedCircuit, SeededSingleFieldEditsNeverCrashTheSimulator) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  const char* env = std::getenv("KYP_FUZZ_RUNS");
  const int runs = env != nullptr ? std::atoi(env) : 300;
  const std::vector<std::string> files = {"top.ckt", "top.nnm", "top.nam"};
  std::vector<std::string> originals;
  for (const std::string& name : files) originals.push_back(f.read(name));
  std::mt19937 rng(20261218);
  for (int i = 0; i < runs; ++i) {
    const size_t which = rng() % files.size();
    const std::string text = edited(originals[which], which == 0, rng);
    f.write(files[which], text);
    // A run with vectors, and the hierarchy walked by a wildcard show.
    RunResult r = f.run({kyp::test::bin("kyp_lsim"), "top", "-vector_file", "top.vec", "-log_file", "null", "-i"},
                        "run\nshow net h1.*\nshow net *\nquit\n");
    expect_orderly(r, "run " + std::to_string(i) + " edits " + files[which]);
    f.write(files[which], originals[which]);
    if (::testing::Test::HasFailure()) break;
  }
}

// A name of many stars is one wildcard: the show command matches every
// net of the top level instead of exhausting memory or the stack.
TEST(NamePatterns, ARunOfStarsIsOneWildcard) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  RunResult r = f.run({kyp::test::bin("kyp_lsim"), "top", "-log_file", "null", "-i"},
                      "show net " + std::string(100000, '*') + "\nquit\n");
  EXPECT_FALSE(r.signaled);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("s1"), std::string::npos) << r.out.substr(0, 3000);
}

// ---- outputs named like an input ----

struct OverInput {
  const char* program;
  std::vector<std::string> args;  // after the model name
  const char* init;               // start-up commands, or null
  int status;                     // a command-line choice ends the run; a command is refused
};

void PrintTo(const OverInput& c, std::ostream* os) {
  *os << c.program;
  for (const auto& a : c.args) *os << " " << a;
  if (c.init) *os << " [" << c.init << "]";
}

class OutputOverInput : public testing::TestWithParam<OverInput> {};

// No output is opened over one of the run's inputs: message 20728, the
// input unchanged, and nothing written in its place.
TEST_P(OutputOverInput, IsRefusedAndTheInputStaysWhole) {
  const OverInput& c = GetParam();
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  std::vector<std::string> argv = {kyp::test::bin(c.program), "top"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  if (c.init != nullptr) {
    f.write("start.init", std::string(c.init) + "\nrun\n");
    argv.insert(argv.end(), {"-init_file", "start.init"});
  }
  std::vector<std::pair<std::string, std::string>> before;
  for (const auto& e : fs::directory_iterator(f.dir.path()))
    before.emplace_back(e.path().filename(), kyp::test::read_file(e.path()));
  RunResult r = f.run(argv);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_NE(r.out.find("<20728>"), std::string::npos) << r.out;
  for (const auto& [name, text] : before) EXPECT_EQ(f.read(name), text) << name << " changed";
}

const OverInput kOverInput[] = {
    {"kyp_lsim", {"-log_file", "top.vec"}, nullptr, 18},
    {"kyp_lsim", {"-vector_file", "top.vec", "-log_file", "./top.vec"}, nullptr, 18},
    {"kyp_lsim", {"-log_file", "top.ckt"}, nullptr, 18},
    {"kyp_lsim", {"-log_file", "top.nnm"}, nullptr, 18},
    {"kyp_vozo", {"-log_file", "top.flt"}, nullptr, 18},
    {"kyp_iddq", {"-log_file", "top.nam"}, nullptr, 18},
    {"kyp_atg", {"-log_file", "top.flt"}, nullptr, 18},
    {"kyp_lsim", {"-log_file", "start.init"}, "show time", 18},
    {"kyp_lsim", {"-spt", "top.vec"}, nullptr, 18},
    {"kyp_lsim", {"-log_file", "null"}, "vcd top.vec", 0},
    {"kyp_lsim", {"-log_file", "null"}, "wgl top.ckt", 0},
    {"kyp_lsim", {"-log_file", "null"}, "qvtl top.nnm", 0},
    {"kyp_lsim", {"-log_file", "null"}, "spt top.vec", 0},
    {"kyp_vozo", {"-log_file", "null"}, "dct top.flt", 0},
    {"kyp_lsim", {"-log_file", "null"}, "vcd start.init", 0},
    {"kyp_lsim", {"-log_file", "null"}, "show time > top.vec", 0},
    {"kyp_lsim", {"-log_file", "null"}, "show time >> top.ckt", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutputOverInput, testing::ValuesIn(kOverInput));

// The outputs a run names from its output model (coverage curve, detection
// list, echo file, test vectors, report) are checked against its inputs
// before anything is written: message 20728, status 18, every file as it
// was and no new one.
TEST(DerivedOutputOverInput, IsRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* program;
    std::vector<std::string> args;  // after the model name
    const char* input;              // made a copy of `from` first
    const char* from;
  } cases[] = {
      {"kyp_vozo", {"-vector_file", "x.stt", "-outmodel", "x"}, "x.stt", "top.vec"},
      {"kyp_vozo", {"-vector_file", "x.dct", "-outmodel", "x"}, "x.dct", "top.vec"},
      {"kyp_vozo", {"-init_file", "top.stt"}, "top.stt", "cmd"},
      {"kyp_atg", {"-init_file", "top.diag"}, "top.diag", "cmd"},
      {"kyp_atg", {"-init_file", "top.tvc"}, "top.tvc", "cmd"},
      {"kyp_atg", {"-init_file", "top.ech"}, "top.ech", "cmd"},
      {"kyp_atg", {"-fault_file", "x.stt", "-outmodel", "x"}, "x.stt", "top.flt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0] + " " + c.args[1]);
    Folder f;
    ASSERT_NO_FATAL_FAILURE(f.adder());
    f.write(c.input, std::string(c.from) == "cmd" ? std::string("show time\n") : f.read(c.from));
    std::vector<std::string> argv = {kyp::test::bin(c.program), "top"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& e : fs::directory_iterator(f.dir.path()))
      before.emplace_back(e.path().filename(), kyp::test::read_file(e.path()));
    RunResult r = f.run(argv);
    EXPECT_EQ(r.status, 18) << r.out << r.err;
    EXPECT_NE(r.out.find("<20728> ABORT: Output file '"), std::string::npos) << r.out;
    for (const auto& [name, text] : before) EXPECT_EQ(f.read(name), text) << name << " changed";
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator())),
              before.size());
  }
}

// The outputs a run opens on the way (IDDQ counts and curve, X-address
// report, toggle curve, scan definitions of a WGL file) and its output
// fault list are checked against every input, whatever reads it: the run
// ends with status 18 naming the file, and no file that was there changes.
// The output fault list may only replace the run's own fault list under
// that list's name. A command that reads or writes a file the run is
// writing (its log) is refused, as other refused commands, and the run
// goes on; a batch run that could not read a file it was asked to then
// ends with 18.
TEST(LateOutputOverInput, IsRefusedAndEveryFileStaysWhole) {
  const std::string strobes = "000\nSTROBE_IDDQ\n011\nSTROBE_IDDQ\n101\n111\nSTROBE_IDDQ\n";
  const struct {
    const char* program;
    const char* design;  // "top" (adder), "mem" (RAM) or "sc" (scan chain)
    std::vector<std::string> args;  // after the model name
    const char* input;              // written first: `text`, or a link to `link`
    std::string text;
    const char* link;
    int status;
    const char* message;
  } cases[] = {
      {"kyp_lsim", "top", {"-vector_file", "x.idq", "-outmodel", "x"}, "x.idq", strobes, nullptr, 18,
       "<20728> ABORT: Output file 'x.idq' is the input file 'x.idq' of this run"},
      {"kyp_iddq", "top", {"-vector_file", "s.vec", "-init_file", "x.itt", "-outmodel", "x"}, "x.itt", "show time\n",
       nullptr, 18, "<20728> ABORT: Output file 'x.itt' is the input file 'x.itt' of this run"},
      {"kyp_vozo", "top", {"-vector_file", "s.vec", "-sdf_file", "x.idq", "-outmodel", "x"}, "x.idq",
       "(DELAYFILE)\n", nullptr, 18, "<20728> ABORT: Output file 'x.idq' is the input file 'x.idq' of this run"},
      {"kyp_duve", "top", {"-vector_file", "x.idq", "-outmodel", "x"}, "x.idq", strobes, nullptr, 18,
       "<20728> ABORT: Output file 'x.idq' is the input file 'x.idq' of this run"},
      {"kyp_lsim", "mem", {"-vector_file", "x.xad", "-outmodel", "x"}, "x.xad", "0000\n1100\n11X0\n0100\n",
       nullptr, 18, "<20728> ABORT: Output file 'x.xad' is the input file 'x.xad' of this run"},
      {"kyp_lsim", "top", {"-vector_file", "x.ttt", "-init_file", "t.init", "-outmodel", "x"}, "x.ttt",
       "000\n011\n101\n", nullptr, 18, "<20728> ABORT: Output file 'x.ttt' is the input file 'x.ttt' of this run"},
      {"kyp_lsim", "sc", {"-sp", "-scan_file", "x.scan.wgl", "-init_file", "w.init", "-outmodel", "x"}, "x.scan.wgl",
       "SCN f0\nSCN f1\nSCN_CHAIN c1 MD 1 se DATA_IN si CLOCK 1 clk DATA_OUT 1 so\nSCN_CHAIN_EL c1 1 f0\n"
       "SCN_CHAIN_EL c1 1 f1\n",
       nullptr, 18, "<20728> ABORT: Output file 'x.scan.wgl' is the input file 'x.scan.wgl' of this run"},
      {"kyp_vozo", "top", {"-sdf_file", "x.out.flt", "-outmodel", "x"}, "x.out.flt", "(DELAYFILE)\n", nullptr, 18,
       "<20728> ABORT: Output file 'x.out.flt' is the input file 'x.out.flt' of this run"},
      {"kyp_vozo", "top", {"-outmodel", "x"}, "x.out.flt", "", "top.flt", 18,
       "<20728> ABORT: Output file 'x.out.flt' is the input file 'top.flt' of this run"},
      {"kyp_atg", "top", {"-outmodel", "x"}, "x.out.flt", "", "top.flt", 18,
       "<20728> ABORT: Output file 'x.out.flt' is the input file 'top.flt' of this run"},
      {"kyp_vozo", "top", {"-fault_file", "x.out.flt", "-outmodel", "x"}, "x.out.flt", "", "top.flt", 18,
       "<20728> ABORT: Output file 'x.out.flt' is the input file 'x.out.flt' of this run"},
      {"kyp_lsim", "mem", {"-init_file", "m.init", "-outmodel", "x"}, "m.init",
       "vector MEM q\nmemload MEM x.log\nrun\n", nullptr, 18,
       "<20774> WARNING: Input file 'x.log' is an output file of this run; it is not read."},
      {"kyp_lsim", "top", {"-init_file", "m.init", "-outmodel", "x"}, "m.init", "source x.log\nrun\n", nullptr, 18,
       "<20774> WARNING: Input file 'x.log' is an output file of this run; it is not read."},
      {"kyp_lsim", "top", {"-init_file", "m.init", "-outmodel", "x"}, "m.init", "tvc x.log\nrun\n", nullptr, 0,
       "<20775> WARNING: Output file 'x.log' is already written by this run; it is not opened again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.design + " " + c.input);
    Folder f;
    const std::string design = c.design;
    if (design == "top") {
      ASSERT_NO_FATAL_FAILURE(f.adder());
    } else if (design == "mem") {
      ASSERT_NO_FATAL_FAILURE(f.ram());
    } else {
      ASSERT_NO_FATAL_FAILURE(f.scan());
    }
    f.write("s.vec", strobes);
    f.write("t.init", "toggle_count on\n");
    f.write("w.init", "wgl o.wgl\n");
    if (c.link != nullptr) fs::create_symlink(c.link, f.dir / c.input);
    else f.write(c.input, c.text);
    std::vector<std::string> argv = {"timeout", "60", kyp::test::bin(c.program), c.design, "-spt", "null"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& e : fs::directory_iterator(f.dir.path()))
      before.emplace_back(e.path().filename(), kyp::test::read_file(e.path()));
    RunResult r = f.run(argv);
    EXPECT_EQ(r.status, c.status) << r.out.substr(0, 4000) << r.err;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out.substr(0, 4000);
    for (const auto& [name, text] : before)
      EXPECT_EQ(fs::exists(f.dir / name) ? f.read(name) : "(removed)", text) << name << " changed";
    if (c.link != nullptr) {
      EXPECT_TRUE(fs::is_symlink(f.dir / c.input));
    }
    // The log of a run that went on holds its own lines only once.
    if (c.status == 0 || std::string(c.message).find("<20774>") != std::string::npos) {
      EXPECT_LT(fs::file_size(f.dir / "x.log"), 20000u);
    }
  }
}

// The output fault list named like the run's fault list updates it in
// place: the run ends with 0 and the list holds the new statuses.
TEST(LateOutputOverInput, FaultListUpdatedInPlace) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  f.write("x.out.flt", f.read("top.flt"));
  RunResult r = f.run({kyp::test::bin("kyp_vozo"), "top", "-fault_file", "x.out.flt", "-outmodel", "x"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("<20728>"), std::string::npos) << r.out;
  EXPECT_NE(f.read("x.out.flt"), f.read("top.flt"));
}

// ---- inputs that never end ----

struct EndlessInput {
  const char* program;
  const char* file;     // made a link to /dev/zero, a FIFO or a directory
  const char* kind;     // "zero", "fifo", "dir"
  const char* message;  // what the run says
  int status;
};

void PrintTo(const EndlessInput& c, std::ostream* os) { *os << c.program << " " << c.file << " " << c.kind; }

class NonRegularInput : public testing::TestWithParam<EndlessInput> {};

// A device, a FIFO or a directory where a file is read whole is refused at
// once instead of being read forever.
TEST_P(NonRegularInput, IsRefusedAtOnce) {
  const EndlessInput& c = GetParam();
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  const fs::path target = f.dir / c.file;
  fs::remove(target);
  if (std::string(c.kind) == "zero") fs::create_symlink("/dev/zero", target);
  else if (std::string(c.kind) == "fifo") ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
  else fs::create_directory(target);
  std::vector<std::string> argv = {"timeout", "20", kyp::test::bin(c.program), "top", "-log_file", "null"};
  if (std::string(c.file) == "in.vec") argv.insert(argv.end(), {"-vector_file", "in.vec"});
  if (std::string(c.file) == "start.init") argv.insert(argv.end(), {"-init_file", "start.init"});
  RunResult r = f.run(argv);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
}

const EndlessInput kEndless[] = {
    {"kyp_lsim", "top.ckt", "zero", "<21500> ABORT: Cannot open model file top.ckt (is not a regular file).", 18},
    {"kyp_lsim", "top.nnm", "zero", "<21501> ABORT: Cannot open model file top.nnm (is not a regular file).", 18},
    {"kyp_atg", "top.nnm", "fifo", "<21501> ABORT: Cannot open model file top.nnm (is not a regular file).", 18},
    {"kyp_vozo", "top.flt", "zero", "<20772> WARNING: Input file 'top.flt' is not a regular file; it is not read.", 18},
    // The run has no vectors then: it ends with the failure status.
    {"kyp_lsim", "in.vec", "fifo", "<20772> WARNING: Input file 'in.vec' is not a regular file; it is not read.", 18},
    // The batch run goes on without its start-up file, then fails.
    {"kyp_lsim", "start.init", "dir", "<20772> WARNING: Input file 'start.init' is a directory; it is not read.", 18},
};

INSTANTIATE_TEST_SUITE_P(Cases, NonRegularInput, testing::ValuesIn(kEndless));

// A vector file the user named that cannot be opened ends a batch run with
// the failure status: nothing was simulated. A model without any of the
// default vector files still ends with 0 (a run of start-up commands).
TEST(VectorFile, NamedFileThatCannotBeOpenedFailsTheRun) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  for (const char* program : {"kyp_lsim", "kyp_vozo"}) {
    RunResult r = f.run({kyp::test::bin(program), "top", "-vector_file", "nope.vec", "-log_file", "null"});
    EXPECT_EQ(r.status, 18) << program << r.out;
    EXPECT_NE(r.out.find("<38000> ERROR: Cannot open vector file (nope.vec)."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Simulation terminating with ERRORS"), std::string::npos) << r.out;
  }
  std::filesystem::remove(f.dir / "top.vec");
  RunResult r = f.run({kyp::test::bin("kyp_lsim"), "top", "-log_file", "null"});
  EXPECT_EQ(r.status, 0) << r.out;
}

// ---- fault lists ----

// A record of weight 0 is read but never written: the new fault list's
// header counts the records that follow, so that every reader takes it.
TEST(FaultListOut, HeaderCountsTheRecordsWrittenWhenAWeightIsZero) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  std::string flt = f.read("top.flt");
  // The last record gets weight 0: "element pin type status weight".
  size_t last = flt.find_last_not_of("\n");
  size_t start = flt.rfind('\n', last);
  ASSERT_NE(start, std::string::npos);
  const std::string record = flt.substr(start + 1, last - start);
  const std::vector<std::string> w = words(record);
  ASSERT_GE(w.size(), 4u) << record;
  flt.replace(start + 1, last - start, w[0] + " " + w[1] + " " + w[2] + " " + w[3] + " 0");
  f.write("top.flt", flt);
  RunResult r = f.run({kyp::test::bin("kyp_vozo"), "top", "-vector_file", "top.vec", "-log_file", "null"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // A second run reads the new list back: a header that promised one record
  // more would be refused.
  r = f.run({kyp::test::bin("kyp_vozo"), "top", "-vector_file", "top.vec", "-log_file", "null", "-fault_file",
             "top.out.flt", "-outmodel", "again"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(f.dir / "again.out.flt")) << r.out;
}

// The record count of a fault list's header ("202 <stamp> <count>").
int header_count(const std::string& flt) {
  const size_t end = flt.find('\n', flt.find("202\t"));
  const size_t tab = flt.rfind('\t', end);
  return std::stoi(flt.substr(tab + 1, end - tab - 1));
}

// The list with its header's record count set to `count` (the records stay).
std::string recount(const std::string& flt, int count) {
  const size_t end = flt.find('\n', flt.find("202\t"));
  const size_t tab = flt.rfind('\t', end);
  return flt.substr(0, tab + 1) + std::to_string(count) + flt.substr(end);
}

std::string sfsim_bin_path() { return (fs::path(kyp::test::bin("kyp_vozo")).parent_path() / "").string(); }

// A header that counts fewer records than follow (their faults would be
// dropped without a word) or more: the simulators' loader refuses the list
// (21629, at the first uncounted record), the serial simulator too (400107),
// and neither puts a new fault list in place.
TEST(FaultListIn, RecordsTheHeaderDoesNotCountAreRefused) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  const std::string flt = f.read("top.flt");
  const int n = header_count(flt);
  // Lines are counted from 1; the records follow the header line.
  const int header_line = static_cast<int>(std::count(flt.begin(), flt.begin() + flt.find("202\t"), '\n')) + 1;
  for (int count : {n - 1, 0, n + 1}) {
    SCOPED_TRACE(count);
    f.write("bad.flt", recount(flt, count));
    f.write("top.sfsim.out.flt", "old fault list\n");
    RunResult r = f.run({kyp::test::bin("kyp_vozo"), "top", "-vector_file", "top.vec", "-log_file", "null",
                         "-fault_file", "bad.flt"});
    EXPECT_EQ(r.status, 18) << r.out << r.err;
    // Fewer: the first record the header does not count; more: the end of
    // the file, after the last record.
    const std::string line = std::to_string(count < n ? header_line + count + 1 : header_line + n);
    EXPECT_NE(r.out.find("<21629> ABORT: Error while reading fault file line number " + line + "."),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(f.dir / "top.out.flt"));
    r = f.run({kyp::test::bin("kyp_sfsim"), "top", "-vector_file", "top.vec", "-fault_file", "bad.flt",
               "-no_compare", "-bin_path", sfsim_bin_path()});
    EXPECT_NE(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("Error while reading fault file line number " + line), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("<400107>"), std::string::npos) << r.err;
    EXPECT_EQ(f.read("top.sfsim.out.flt"), "old fault list\n");
  }
}

// A run with no fault to list writes no new fault list; the list of an
// earlier run goes rather than stand beside this run's outputs, unless it
// is this run's input. The serial simulator's empty list goes with no
// detected-fault list either.
TEST(FaultListOut, RunWithoutFaultsLeavesNoOlderList) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  const std::string flt = f.read("top.flt");
  const std::string none = recount(flt.substr(0, flt.find('\n', flt.find("202\t")) + 1), 0);
  f.write("none.flt", none);
  f.write("top.out.flt", "old fault list\n");
  RunResult r = f.run({kyp::test::bin("kyp_vozo"), "top", "-vector_file", "top.vec", "-log_file", "null",
                       "-fault_file", "none.flt"});
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_NE(r.out.find("<20710>"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(f.dir / "top.out.flt"));
  f.write("top.out.flt", none);
  r = f.run({kyp::test::bin("kyp_vozo"), "top", "-vector_file", "top.vec", "-log_file", "null", "-fault_file",
             "top.out.flt"});
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_EQ(f.read("top.out.flt"), none);

  f.write("top.sfsim.out.flt", "old fault list\n");
  f.write("top.sfsim.dct", "old detections\n");
  r = f.run({kyp::test::bin("kyp_sfsim"), "top", "-vector_file", "top.vec", "-fault_file", "none.flt",
             "-no_compare", "-bin_path", sfsim_bin_path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("<400115>"), std::string::npos) << r.err;
  EXPECT_NE(f.read("top.sfsim.out.flt").find(none.substr(none.find("202\t"))), std::string::npos);
  EXPECT_FALSE(fs::exists(f.dir / "top.sfsim.dct"));
}

// The serial simulator reads back what its runs wrote. A device in place
// of one of those files (a link to /dev/zero) is not read, which used to
// go on without end: the good run's log and fault list are then missing
// (400136, 400120: the run fails), its detection lines are left out of the
// comparison (the run ends normally).
TEST(SerialSimulator, ADeviceInPlaceOfARunsFileIsNotRead) {
  const struct {
    const char* file;
    const char* message;  // on standard error, or null: the run ends with 0
  } cases[] = {
      {"top.sfsim_good.log", "<400136> ERROR: Cannot access 'top.sfsim_good.log'"},
      {"top.sfsim_good.out.flt", "<400120> ERROR: Cannot access 'top.sfsim_good.out.flt'"},
      {"top.sfsim_good.dct", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Folder f;
    ASSERT_NO_FATAL_FAILURE(f.adder());
    fs::create_symlink("/dev/zero", f.dir / c.file);
    RunResult r = f.run({"timeout", "30", kyp::test::bin("kyp_sfsim"), "top", "-vector_file", "top.vec",
                         "-fault_file", "top.flt", "-bin_path", sfsim_bin_path()});
    if (c.message != nullptr) {
      EXPECT_NE(r.status, 0) << r.out << r.err;
      EXPECT_NE(r.status, 124) << "stopped by the time limit";
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
  }
}

// An IDDQ run asked for its undetected-fault report and fault model file
// whose IDDQ set-up fails (no fault model file): neither can be written,
// the files of an earlier run do not stay as this run's, and the batch run
// that went on without its models ends with status 18.
TEST(IddqReports, RunThatCannotSetUpLeavesNoOlderReports) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  f.write("top.iut", "old report\n");
  f.write("top.out.fmd", "old models\n");
  f.write("start.init", "fmd nothere.fmd\niddq_report_iut on\nout_fmd on\nrun\n");
  // An installation root without the default fault model file.
  RunResult r = f.run({kyp::test::bin("kyp_iddq"), "top", "-vector_file", "top.vec", "-init_file", "start.init",
                       "-log_file", "null"},
                      "", {{"KYP_ROOT", f.dir.path().string()}});
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_NE(r.out.find("IDDQ disabled."), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(f.dir / "top.iut"));
  EXPECT_FALSE(fs::exists(f.dir / "top.out.fmd"));
  // A model file that is there but fails to read ends the same way.
  f.write("bad.fmd", "$M\nnand 0 1\n$D\n$E\n");
  f.write("start.init", "fmd bad.fmd\nrun\n");
  r = f.run({kyp::test::bin("kyp_iddq"), "top", "-vector_file", "top.vec", "-init_file", "start.init", "-log_file",
             "null"});
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_NE(r.out.find("<22041>"), std::string::npos) << r.out;
}

// kyp_sfsim killed while it simulates its faults one by one: its new fault
// list and detected-fault list are complete or absent, so the old ones stay
// whole, and their temporary files go.
TEST(FaultListOut, SerialSimulatorKilledKeepsTheOldList) {
  Folder f;
  ASSERT_NO_FATAL_FAILURE(f.adder());
  f.write("top.sfsim.out.flt", "old fault list\n");
  f.write("top.sfsim.dct", "old detections\n");
  const std::string bin_path = sfsim_bin_path();
  const std::string script =
      "\"$0\" top -vector_file top.vec -bin_path \"$1\" >/dev/null 2>&1 & pid=$!\n"
      "n=0; while [ ! -s top.sfsim_falt_rlog ] && [ $n -lt 400 ]; do sleep 0.02; n=$((n+1)); done\n"
      "kill -TERM $pid; wait $pid; echo status=$?\n";
  RunResult r = f.run({"bash", "-c", script, kyp::test::bin("kyp_sfsim"), bin_path});
  EXPECT_NE(r.out.find("status=143"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(f.read("top.sfsim.out.flt"), "old fault list\n");
  EXPECT_EQ(f.read("top.sfsim.dct"), "old detections\n");
  for (const auto& e : fs::directory_iterator(f.dir.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.rfind(".top.sfsim.out.flt.", 0) != 0 && name.rfind(".top.sfsim.dct.", 0) != 0)
        << e.path() << " left behind";
  }
}

}  // namespace
