// Helpers of the test generator's tests (see atg_test_util.h).
#include "atg/tests/atg_test_util.h"

#include "atg/atg_install_links.h"

#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace atg_test {

namespace {

// The unit tests call the generator's stages directly, without its start-up:
// they run with the higher floors' services in the lower floors' table, as
// kyp_atg does.
[[maybe_unused]] const bool links_installed = (atg_install_links(), true);

}  // namespace

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;

// The assertion makes this return void, and a failed compile only leaves this function. A caller
// that must not go on without the model wraps the call in ASSERT_NO_FATAL_FAILURE.
void compile(const TempDir& dir, const std::string& name, const std::string& verilog,
             const std::vector<std::string>& extra_args) {
  kyp::test::write_file(dir / (name + ".v"), verilog);
  std::vector<std::string> argv = {kyp::test::bin("vlcc"), name + ".v"};
  argv.insert(argv.end(), extra_args.begin(), extra_args.end());
  RunOptions opt;
  opt.cwd = dir.path();
  const RunResult r = kyp::test::run(argv, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

// A circuit that brings its own dff module has it replaced by a kyp_dff1 wrapper from a library
// file; a circuit without flip-flops is compiled as it stands.
void compile_iscas(const TempDir& dir, const fs::path& circuits, const std::string& set, const std::string& name) {
  std::string text = kyp::test::read_file(circuits / set / (name + ".v"));
  std::vector<std::string> extra;
  const size_t begin = text.find("module dff ");
  // The definition has to go before the search for an instance, because "module dff (" itself
  // contains " dff ". The 9 is the length of "endmodule", so the keyword is removed too.
  if (begin != std::string::npos) text.erase(begin, text.find("endmodule", begin) + 9 - begin);
  const size_t use = text.find(" dff ");
  if (use != std::string::npos) {
    // The instance's connection count tells whether the flip-flops are clocked.
    const size_t open = text.find('(', use), close = text.find(')', use);
    // Only the first instance is examined, so all are taken to have the same form: (CK, Q, D)
    // holds two commas and gets the clocked wrapper, (Q, D) holds one and gets the wrapper with
    // its clock pin tied to 1.
    const long commas = std::count(text.begin() + static_cast<long>(open), text.begin() + static_cast<long>(close), ',');
    kyp::test::write_file(
        dir / "dff_lib.v",
        commas == 2 ? "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\n"
                      "endmodule\n"
                    : "module dff (Q, D);\n  input D;\n  output Q;\n  kyp_dff1 ff (Q, D, 1'b1, 1'b1, 1'b1);\n"
                      "endmodule\n");
    extra = {"-v", "dff_lib.v"};
  }
  compile(dir, name, text, extra);
}

// The tree's bin folder comes first on the path, and the system path stays behind it so that
// commands such as python3 and bash are still found.
RunResult run_in(const TempDir& dir, const std::vector<std::string>& argv) {
  RunOptions opt;
  opt.cwd = dir.path();
  const char* sys = std::getenv("PATH");
  opt.env["PATH"] = (kyp::test::kyp_root() / "bin").string() + ":" + (sys ? sys : "");
  return kyp::test::run(argv, opt);
}

std::map<fault_key, int> fault_statuses(const fs::path& flt) {
  std::map<fault_key, int> out;
  std::istringstream in(kyp::test::read_file(flt));
  std::string line;
  std::getline(in, line);  // the banner with the date
  std::getline(in, line);  // format, checksum, count
  // Reading stops at the first entry that is not four integers. If a key occurs twice, the later
  // status wins.
  for (int e, p, v, s; in >> e >> p >> v >> s;) out[{e, p, v}] = s;
  return out;
}

// Unlike run_in, this gives the generator a path of system folders only. A non-empty root becomes
// KYP_ROOT, so a test can supply its own bin folder, such as the one fake_scoap makes.
RunResult run_atg(const TempDir& dir, const std::vector<std::string>& args, const std::string& root) {
  std::vector<std::string> argv = {kyp::test::bin("kyp_atg")};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env["PATH"] = "/usr/bin:/bin";
  if (!root.empty()) {
    fs::create_directories(fs::path(root) / "bin");
    // The root borrows the real lib folder through a link. The check allows several runs on one
    // root, since creating an existing link would throw.
    if (!fs::exists(fs::path(root) / "lib")) fs::create_directory_symlink(kyp::test::kyp_root() / "lib", fs::path(root) / "lib");
    opt.env["KYP_ROOT"] = root;
  }
  return kyp::test::run(argv, opt);
}

std::string probe(const std::string& name) { return (kyp::test::kyp_root().parent_path() / "tests" / "bin" / name).string(); }

std::string oracle(const std::string& script) { return (kyp::test::source_dir() / "atg/tests" / script).string(); }

// Skipping here keeps the test body from running, so a body can rely on circuits being set.
void CircuitsTest::SetUp() {
  auto c = kyp::test::circuits_dir();
  if (!c) GTEST_SKIP() << "benchmark circuits folder not found (set the CMake cache variable KYP_CIRCUITS_DIR)";
  circuits = *c;
}

// The folder must already hold the compiled model and its .tvc file. The check goes one way:
// faults that only the replay detects are not reported.
void expect_replay_detects(const TempDir& dir, const std::string& m, const std::map<fault_key, int>& got,
                           const std::vector<std::string>& extra_args, int* detected) {
  std::vector<std::string> argv = {kyp::test::bin("kyp_vozo"), m, "-vector_file", m + ".tvc", "-outmodel", "replay",
                                   "-spt", "null"};
  argv.insert(argv.end(), extra_args.begin(), extra_args.end());
  const RunResult vozo = run_in(dir, argv);
  ASSERT_EQ(vozo.status, 0) << vozo.out << vozo.err;
  // The replay writes under its own model name, which keeps its fault list apart from the
  // generator's.
  const std::map<fault_key, int> replay = fault_statuses(dir / "replay.out.flt");
  int n = 0;
  for (const auto& [key, status] : got) {
    // Status 1 is DETECTED; faults with other statuses are neither checked nor counted.
    if (status != 1) continue;
    ++n;
    auto it = replay.find(key);
    EXPECT_TRUE(it != replay.end() && it->second == 1)
        << m << ": fault " << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key)
        << " is DETECTED by kyp_atg but not in the replay";
  }
  // Not reached when the replay itself fails, so the caller's number then stays unchanged.
  if (detected != nullptr) *detected = n;
}

RunResult run_probe(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {probe("atg_model_probe")};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions opt;
  opt.cwd = dir.path();
  return kyp::test::run(argv, opt);
}

// The returned folder fits the root argument of run_atg. Each call of the script overwrites
// scoap.args with its arguments, one per line.
std::string fake_scoap(const TempDir& dir, const std::string& tap_source, int status) {
  const fs::path root = dir / "fake";
  const fs::path folder = root / "bin";
  fs::create_directories(folder);
  std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (dir / "scoap.args").string() + "'\n";
  // The numbers go to <model>.tap, or <name>.tap after -outmodel <name>.
  script += "out=\"$1\"; prev=; for a in \"$@\"; do [ \"$prev\" = -outmodel ] && out=\"$a\"; prev=\"$a\"; done\n";
  // The source is looked up when the script runs, so a test may write it later; if it is absent,
  // no .tap file is made and the exit status is the same.
  if (!tap_source.empty())
    script += "[ -f '" + (dir / tap_source).string() + "' ] && cp '" + (dir / tap_source).string() +
              "' \"$out.tap\"\n";
  script += "exit " + std::to_string(status) + "\n";
  kyp::test::write_file(folder / "scoap", script);
  ::chmod((folder / "scoap").c_str(), 0755);
  return root.string();
}

// Occurrences do not overlap: "aa" is found twice in "aaaa". The needle must not be empty, as the
// search advances by its length.
int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

std::string circuit_name(const testing::TestParamInfo<const char*>& info) { return info.param; }

// Parts count from 0: {"s344", 2} gives parts 0 and 1 of 2, and a count of 1 gives the whole
// circuit as part 0 of 1.
std::vector<CircuitPart> circuit_parts(const std::vector<std::pair<const char*, int>>& circuits) {
  std::vector<CircuitPart> all;
  for (const auto& [name, parts] : circuits)
    for (int k = 0; k < parts; ++k) all.push_back({name, k, parts});
  return all;
}

// Test names must be unique within a suite, so split circuits get the part number, as in s344_0
// and s344_1.
std::string circuit_part_name(const testing::TestParamInfo<CircuitPart>& info) {
  const CircuitPart& c = info.param;
  return c.parts == 1 ? std::string(c.circuit) : std::string(c.circuit) + "_" + std::to_string(c.part);
}

// Part 1 of 2 becomes "--part 1/2"; a whole circuit adds no arguments.
std::vector<std::string> part_args(const CircuitPart& c) {
  if (c.parts == 1) return {};
  return {"--part", std::to_string(c.part) + "/" + std::to_string(c.parts)};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CircuitPart.
void PrintTo(const CircuitPart& c, std::ostream* os) {
  *os << c.circuit;
  if (c.parts > 1) *os << " part " << c.part << " of " << c.parts;
}

}  // namespace atg_test
