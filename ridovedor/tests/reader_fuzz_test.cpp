// The Verilog reader, and whole stitching runs, under deterministic mutations of real netlists and a
// vector design: truncations, byte flips and inserted runs (10,000 letters,
// 30 digits, a range of 2^31 bits). Every run must end with status 0, 1 or 2
// and its messages, never by a signal (or a sanitizer report).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

using kyp::test::TempDir;
namespace fs = std::filesystem;

namespace {
std::string probe() { return (kyp::test::kyp_root().parent_path() / "tests/bin/rv_read_probe").string(); }

// Between them the modules use a concatenation and a named expression in a port list, descending
// and ascending ranges, positional, named, empty and skipped connections, gates without an
// instance name, and a cell (later) defined only after its use.
const char kVectorDesign[] =
    "module sub (a, b, {c, d}, .e(f[1:0]));\n"
    "  input [3:0] a; output [0:3] b; input c, d; inout [1:0] f;\n"
    "  assign b[0:3] = a[3:0];\n"
    "  and (c, a[0], a[1]);\n"
    "endmodule\n"
    "module top (x, y, z);\n"
    "  input [7:0] x; output [3:0] y; wire [1:0] w; inout z;\n"
    "  sub u1 (x[7:4], y, {z, w[0]}, w);\n"
    "  sub u2 (.a(x[3:0]), .b(), .e(w));\n"
    "  later u3 (, x[1], y[2:1]);\n"
    "  assign {w[1], z} = x[2:1];\n"
    "  buf #(1, 2) (y[0], 1'b1);\n"
    "endmodule\n"
    "module later (p, q, r); input p, q; output [1:0] r; endmodule\n";
}  // namespace

TEST(RvReaderFuzz, MutantsEndWithAStatusNeverASignal) {
  // The vector design is there on every machine; the ISCAS netlists join only when circuits_dir()
  // finds them.
  std::vector<std::pair<std::string, std::string>> seeds = {{"vector.v", kVectorDesign}};
  if (auto dir = kyp::test::circuits_dir())
    for (const char* name : {"s27.v", "s298.v", "s1196.v"})
      seeds.push_back({name, kyp::test::read_file(*dir / "iscas89" / name)});
  const std::vector<std::string> runs = {std::string(10000, 'q'), std::string(30, '7'), "[2147483647:0]",
                                         "[2147483647:-2147483647]", "{", "(", "module", "endmodule", "`celldefine\n"};
  TempDir dir;
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  // Whole stitching runs on the same mutants, full and partial scan.
  kyp::test::write_file(dir / "m.map",
                        "rule dff (CK, Q', D) -> sdff (D, ScanIn, TestEnable, CK, Q), Clock=CK, ScanOut=Q\n"
                        "gate inv inv (Out, In0)\ngate tree_buf tbuf (Out, In0)\n");
  const std::string chain = "SCN_CHAIN c0 MD 1 SM DATA_IN 1 SI DATA_OUT 1 SO CLOCK 1 SC CONTROL 1 TE\n";
  kyp::test::write_file(dir / "f.cmd", chain);
  // Partial scan names its chain elements, here DFF_1 ahead of DFF_0, while f.cmd above gives the
  // chain alone.
  kyp::test::write_file(dir / "p.cmd", chain + "SCN_CHAIN_EL c0 1 DFF_1\nSCN_CHAIN_EL c0 1 DFF_0\n");
  kyp::test::write_file(dir / "lib.v", "module sdff (D, SI, TE, CK, Q); input D, SI, TE, CK; output Q; endmodule\n");
  // The fixed seed makes the mutants repeatable, so the index in a failure message identifies the
  // input. For each seed 0-7 are truncations, 8-19 byte flips and 20-28 insertions. Adding or
  // reordering rng() calls changes every later mutant.
  std::mt19937 rng(12345);
  int runs_done = 0;
  for (const auto& [name, text] : seeds) {
    std::vector<std::string> mutants;
    // Prefixes of 1/9 to 8/9 of the text: 900 bytes would be cut at 100, 200, up to 800, never at
    // the full length.
    for (int i = 1; i <= 8; ++i) mutants.push_back(text.substr(0, text.size() * i / 9));
    for (int i = 0; i < 12; ++i) {
      std::string m = text;
      // One to four bytes change, by i % 4. The right side of an assignment is evaluated first, so
      // the new byte is drawn before its position.
      for (int k = 0; k < 1 + i % 4; ++k) m[rng() % m.size()] = static_cast<char>(rng() % 256);
      mutants.push_back(m);
    }
    for (const std::string& run : runs) {
      std::string m = text;
      m.insert(rng() % m.size(), run);
      mutants.push_back(m);
    }
    for (std::size_t i = 0; i < mutants.size(); ++i) {
      kyp::test::write_file(dir / "m.v", mutants[i]);
      // The same mutant goes in as library and as source, so both ways of reading meet it.
      auto r = kyp::test::run({probe(), "-library", "m.v", "-source", "m.v"}, opt);
      ++runs_done;
      EXPECT_FALSE(r.signaled) << name << " mutant " << i << "\n" << r.err.substr(0, 2000);
      EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << name << " mutant " << i << " status " << r.status;
      // The exit status alone would miss these reports: AddressSanitizer ends with status 1 by
      // default, which passes above, and UBSan prints "runtime error" and by default carries on.
      EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << name << " mutant " << i << "\n" << r.err.substr(0, 3000);
      EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << name << " mutant " << i << "\n" << r.err.substr(0, 3000);
      // The ISCAS top module is named after its file: "s27.v" less its last two characters gives
      // "s27".
      std::string top = name == "vector.v" ? "top" : name.substr(0, name.size() - 2);
      for (const char* mode : {"-sf", "-sp"}) {
        // Each run starts without the output of the one before.
        fs::remove_all(dir.path() / "out");
        auto s = kyp::test::run({kyp::test::bin("kyp_ridovedor"), mode, "-map", "m.map", "-cmd",
                                 mode[2] == 'f' ? "f.cmd" : "p.cmd", "-top", top, "-outdir", "out", "-library", "lib.v",
                                 "-source", "m.v"},
                                opt);
        EXPECT_FALSE(s.signaled) << name << " mutant " << i << " " << mode << "\n" << s.err.substr(0, 2000);
        EXPECT_TRUE(s.status == 0 || s.status == 1 || s.status == 2) << name << " mutant " << i << " " << mode;
        EXPECT_EQ(s.err.find("runtime error"), std::string::npos) << name << " " << i << "\n" << s.err.substr(0, 3000);
        EXPECT_EQ(s.err.find("Sanitizer"), std::string::npos) << name << " " << i << "\n" << s.err.substr(0, 3000);
      }
    }
  }
  // One seed gives 8 + 12 + 9 = 29 probe runs, so this holds even without the ISCAS circuits.
  EXPECT_GT(runs_done, 20);
}
