// The VCD writer: identifier codes and bus-bit names in-process, the name
// match on a loaded circuit through vcd_name_probe, and the file the
// installed logic simulator writes for a small hierarchical design compiled
// by vlcc (declarations, dump, time lines, dumpvars selection, a full disk).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <map>
#include <sstream>

#include "lib/xpt/xpt_env.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_vector_bits.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

TEST(VcdIdCode, Base94LeastSignificantFirst) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "\""}, {2, "#"}, {93, "~"}, {94, "!\""}, {95, "\"\""}, {94 * 94, "!!\""}, {0, ""}, {-5, ""}};
  for (const auto& [net, code] : cases) EXPECT_EQ(sim_vcd_id_code(net), code) << net;
}

TEST(VcdVectorBit, VerilogNames) {
  struct Case {
    const char* name;
    int bit;
    int index;
  };
  const Case cases[] = {{"d[3]", 1, 3},   {"a.b[12]", 1, 12}, {"x[1][2]", 1, 2}, {"d[]", 0, 0},
                        {"d[a1]", 0, 0},  {"d[3]x", 0, 0},    {"d3]", 0, 0},     {"d(3)", 0, 0},
                        {"[7]", 1, 7},    {"d[-1]", 0, 0},    {"d[1 ]", 0, 0},   {"d[99999999999]", 0, 0}};
  for (const Case& c : cases) {
    int index = -1;
    EXPECT_EQ(sim_name_is_valid_vector_bit(c.name, &index), c.bit) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  int index = -1;
  EXPECT_EQ(sim_name_is_valid_vector_bit(nullptr, &index), 0);
}

// The brackets are chosen once per process, so the VHDL form runs in a
// freshly started child.
TEST(VcdVectorBit, VhdlNamesUseParentheses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        kyp_env.vhdl_names = 1;
        int i = 0;
        const bool ok = sim_name_is_valid_vector_bit("d(3)", &i) == 1 && i == 3 &&
                        sim_name_is_valid_vector_bit("d[3]", &i) == 0;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The pair chosen at the first test stays for the process, also when the
// circuit's flag changes afterwards.
TEST(VcdVectorBit, BracketsKeptForTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        kyp_env.vhdl_names = 0;
        int i = 0;
        bool ok = sim_name_is_valid_vector_bit("d[3]", &i) == 1 && i == 3;
        kyp_env.vhdl_names = 1;
        ok = ok && sim_name_is_valid_vector_bit("d(4)", &i) == 0 && sim_name_is_valid_vector_bit("d[5]", &i) == 1 &&
             i == 5;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A folder with a compiled design, run by the installed programs.
struct Design : kyp::test::Workspace {
  void compile(const std::string& text) const {
    kyp::test::write_file(dir / "hier.v", text);
    auto r = run({kyp::test::bin("vlcc"), "hier.v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  // The logic simulator with a start-up file; its output. `limit_blocks`
  // above 0 runs it under a file-size limit of that many 512-byte blocks,
  // with the size signal ignored so that writes past it fail.
  std::string lsim(const std::string& init, const std::string& vectors, int expect_status = 0,
                   int limit_blocks = 0) const {
    kyp::test::write_file(dir / "v.init", init);
    kyp::test::write_file(dir / "hier.vec", vectors);
    std::vector<std::string> argv = {kyp::test::bin("kyp_lsim"), "hier", "-vector_file", "hier.vec",
                                     "-init_file", "v.init", "-spt", "null", "-log_file", "null"};
    if (limit_blocks > 0)
      argv.insert(argv.begin(), {"/bin/sh", "-c",
                                 "trap '' XFSZ; ulimit -f " + std::to_string(limit_blocks) + "; exec \"$0\" \"$@\""});
    auto r = run(argv);
    EXPECT_EQ(r.status, expect_status) << r.out << r.err;
    return r.out + r.err;
  }
  std::string read(const std::string& name) const { return kyp::test::read_file(dir / name); }
};

constexpr const char* kHier =
    "module leaf (d, y);\n  input [1:0] d;\n  output y;\n  and g (y, d[0], d[1]);\nendmodule\n"
    "module hier (a, b, e, y, z, w);\n  input [3:0] a;\n  input b, e;\n  output y, z, w;\n  wire [1:0] m;\n"
    "  trireg t;\n  wand wa;\n  leaf u1 (.d(a[1:0]), .y(m[0]));\n  leaf u2 (.d({b, b}), .y(m[1]));\n"
    "  or g2 (y, m[0], m[1]);\n  bufif1 t1 (t, a[2], e);\n  buf g3 (z, t);\n  buf w1 (wa, a[3]);\n"
    "  buf w2 (wa, b);\n  buf g4 (w, wa);\nendmodule\n";

// The words of a line.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// name -> identifier codes of its declarations in the given scope path
// ("$var <type> 1 <code> <name...> $end").
std::multimap<std::string, std::string> declarations(const std::string& vcd, const std::string& scope,
                                                     std::map<std::string, std::string>* types = nullptr) {
  std::multimap<std::string, std::string> out;
  std::istringstream in(vcd);
  std::vector<std::string> path;
  for (std::string line; std::getline(in, line);) {
    const auto w = words(line);
    if (w.size() == 4 && w[0] == "$scope" && w[1] == "module" && w[3] == "$end") path.push_back(w[2]);
    if (line == "$upscope $end") path.pop_back();
    std::string joined;
    for (const std::string& p : path) joined += (joined.empty() ? "" : ".") + p;
    if (joined == scope && w.size() >= 6 && w[0] == "$var" && w[2] == "1" && w.back() == "$end") {
      std::string name = w[4];
      for (size_t i = 5; i + 1 < w.size(); ++i) name += " " + w[i];
      out.emplace(name, w[3]);
      if (types != nullptr) (*types)[name] = w[1];
    }
  }
  return out;
}

// A value line ("0!" ...) and a time line ("#12").
bool value_line(const std::string& l) { return l.size() >= 2 && std::string("01xz").find(l[0]) != std::string::npos; }
bool time_line(const std::string& l) {
  return l.size() >= 2 && l[0] == '#' && l.find_first_not_of("0123456789", 1) == std::string::npos;
}

std::string code_of(const std::multimap<std::string, std::string>& d, const std::string& name) {
  const auto it = d.find(name);
  return it == d.end() ? "(none)" : it->second;
}

TEST(VcdFile, DeclarationsScopesAndTypes) {
  Design d;
  ASSERT_NO_FATAL_FAILURE(d.compile(kHier));
  d.lsim("vcd hier.vcd\n", "000011\n111111\n010110\n");
  const std::string vcd = d.read("hier.vcd");
  std::map<std::string, std::string> types;
  const auto top = declarations(vcd, "hier", &types);
  const auto u1 = declarations(vcd, "hier.u1");
  const auto u2 = declarations(vcd, "hier.u2");
  // Bus bits carry their index as a bit select.
  EXPECT_EQ(top.count("a [0]"), 1u) << vcd;
  EXPECT_EQ(top.count("m [1]"), 1u) << vcd;
  EXPECT_EQ(u1.count("d [1]"), 1u) << vcd;
  // One net reached through two ports of u2: two declarations, one code.
  EXPECT_EQ(code_of(u2, "d [1]"), code_of(u2, "d [0]"));
  EXPECT_EQ(code_of(u2, "d [0]"), code_of(top, "b"));
  // A local net that is also a child's port: declared in both, same code.
  EXPECT_EQ(code_of(top, "m [0]"), code_of(u1, "y"));
  EXPECT_EQ(code_of(top, "a [1]"), code_of(u1, "d [1]"));
  // Type words from the driving element.
  EXPECT_EQ(types["t"], "trireg");
  EXPECT_EQ(types["wa"], "wand");
  EXPECT_EQ(types["y"], "wire");
  // Header sections in order, then the initial dump of every declared net.
  const size_t date = vcd.find("$date\n"), version = vcd.find("$version\nKYP/LSIM"),
               scale = vcd.find("$timescale\n100 ps\n$end"), defs = vcd.find("$enddefinitions $end\n\n#0\n$dumpvars\n");
  ASSERT_NE(defs, std::string::npos) << vcd;
  EXPECT_TRUE(date < version && version < scale && scale < defs) << vcd;
  const size_t dump_end = vcd.find("$end\n", defs + 30);
  std::istringstream dump(vcd.substr(defs, dump_end - defs));
  int dumped = 0;
  for (std::string line; std::getline(dump, line);) dumped += value_line(line) ? 1 : 0;
  std::set<std::string> codes;
  for (const auto* scope : {&top, &u1, &u2})
    for (const auto& [name, code] : *scope) codes.insert(code);
  EXPECT_EQ(dumped, static_cast<int>(codes.size())) << vcd;
  // The first change after the dump has its own time line at the start
  // time; a time step with several changes has one time line.
  EXPECT_EQ(vcd.substr(dump_end, 8), "$end\n#0\n") << vcd;
  std::istringstream lines(vcd);
  int time_lines = 0;
  for (std::string line; std::getline(lines, line);) time_lines += time_line(line) ? 1 : 0;
  EXPECT_EQ(time_lines, 4) << vcd;  // #0 twice, then one per later vector
}

TEST(VcdFile, DumpvarsSelectsNetsAndDropsEmptyScopes) {
  Design d;
  ASSERT_NO_FATAL_FAILURE(d.compile(kHier));
  d.lsim("vcd_dumpvars y m[0]\nvcd hier.vcd\n", "000011\n111111\n");
  const std::string vcd = d.read("hier.vcd");
  const auto top = declarations(vcd, "hier");
  EXPECT_EQ(top.size(), 2u) << vcd;
  EXPECT_EQ(top.count("y"), 1u) << vcd;
  EXPECT_EQ(top.count("m [0]"), 1u) << vcd;
  // u1 keeps its one selected port; u2 has nothing selected and is left out.
  EXPECT_EQ(declarations(vcd, "hier.u1").size(), 1u) << vcd;
  EXPECT_EQ(vcd.find("$scope module u2"), std::string::npos) << vcd;
}

size_t count_of(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// A write that fails gives one warning; the simulation goes on to its end,
// but the run fails (18) and no cut-short dump is left as its result.
TEST(VcdFile, FullDiskWarnsOnceTheRunGoesOnAndFails) {
  Design d;
  ASSERT_NO_FATAL_FAILURE(d.compile(kHier));
  std::string vectors;
  for (int i = 0; i < 200; ++i) vectors += i % 2 ? "111111\n" : "000011\n";
  // A file-size limit of 2 KB: the dump fails in the middle of the vectors.
  std::string out = d.lsim("vcd hier.vcd\n", vectors, 18, 4);
  EXPECT_EQ(count_of(out, "<23100>"), 1u) << out;
  EXPECT_NE(out.find("Perhaps the file system is full. The VCD file is closed."), std::string::npos) << out;
  EXPECT_NE(out.find("because of no more input vectors"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(d.dir / "hier.vcd"));
  // A device that is always full (here the failure comes at the flush after
  // the run) is reported the same way and left in place.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  out = d.lsim("vcd /dev/full\n", vectors, 18);
  EXPECT_EQ(count_of(out, "<23100>"), 1u) << out;
  EXPECT_NE(out.find("because of no more input vectors"), std::string::npos) << out;
}

// Without the name file the header stops after the time scale with
// warning 23101; the dump is off and the run ends normally.
TEST(VcdFile, MissingNameFileWarnsAndTheRunGoesOn) {
  Design d;
  ASSERT_NO_FATAL_FAILURE(d.compile(kHier));
  fs::remove(d.dir / "hier.nam");
  const std::string out = d.lsim("vcd hier.vcd\n", "000011\n111111\n");
  // The text ends in an empty line of its own, before the stop notice
  // (which begins after an empty line).
  EXPECT_NE(out.find("<23101> WARNING: VCD setup failed during read of NAM file.\n\n\n\nSimulation stopping at time"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("because of no more input vectors"), std::string::npos) << out;
  const std::string vcd = d.read("hier.vcd");
  EXPECT_NE(vcd.find("$timescale\n100 ps\n$end\n"), std::string::npos) << vcd;
  EXPECT_EQ(vcd.find("$scope"), std::string::npos) << vcd;
  EXPECT_EQ(vcd.find("$enddefinitions"), std::string::npos) << vcd;
}

TEST(VcdNames, BusNeighboursOnALoadedCircuit) {
  Design d;
  ASSERT_NO_FATAL_FAILURE(d.compile(
      "module hier (a, b, y);\n  input [6:3] a;\n  input [3:3] b;\n  output y;\n"
      "  and g (y, a[3], a[4], a[5], a[6], b[3]);\nendmodule\n"));
  const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "vcd_name_probe";
  auto r = d.run({probe.string(), "hier", "a[4]", "a[3]", "a[4]", "a[5]", "a[4]", "a[6]", "a[4]", "b[3]"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* line : {"match a[4] a[3] 1", "match a[4] a[5] 1", "match a[4] a[6] 0", "match a[4] b[3] 0",
                           "bit a[6] 1 6", "bit b[3] 1 3"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

}  // namespace
