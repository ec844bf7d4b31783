// kyp_duve on an ISCAS circuit as a process: compiles the netlist
// (flip-flops as DFF1 elements), writes random vectors and the start-up
// file with the timeplate, runs the advisor in the temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
// GCC 12 with the sanitizers warns about std::function inside <regex>
// (maybe-uninitialized, a false positive); warnings are errors.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include "sim/kernel/tests/oracle.h"
#include "tests/support/kyp_test.h"

namespace duve_test {

struct IscasAdvisor : kyp::test::Workspace {
  std::string model;
  bool sequential = false;

  void prepare(const std::filesystem::path& circuits, const std::string& set, const std::string& name, int vectors) {
    model = name;
    sequential = set == "iscas89";
    const std::string original = kyp::test::read_file(circuits / set / (name + ".v"));
    std::vector<std::string> compile = kernel_test::write_top(dir.path(), original, name, sequential);
    compile.insert(compile.begin(), kyp::test::bin("vlcc"));
    kyp::test::write_file(dir / "orig.v", original);
    auto r = run(compile);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    if (vectors > 0) {  // 0: no vector file
      r = run({"python3", (kyp::test::source_dir() / "programs/kyp_vozo/tests/chain_oracle.py").string(), "gen",
               "orig.v", name, std::to_string(vectors), "77", name + ".vec"});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    const std::string first = kernel_test::timeplate_pin(original, sequential);
    const std::string track = sequential ? "[ 0ns:D, 40ns:S, 60ns:D ]" : "[ 0ns:S ]";
    kyp::test::write_file(dir / (name + ".dizoruzo"), "timeplate tp period 100ns\n  " + first + " := input " + track +
                                                          ";\nend\nhyperactive 0\nhypertrophic 0\n");
  }

  std::string duve() const { return kyp::test::bin("kyp_duve"); }
};

// The technology library and map file of the stitcher round trip: dff
// becomes the scan cell sdff; clock repairs need the multiplexer.
constexpr const char* kStitchLib =
    "module dff (CK,Q,D);\ninput CK,D;\noutput Q;\nreg Q;\nalways @ (posedge CK)\n  Q <= D;\nendmodule\n"
    "module sdff (D, SI, TE, CK, Q); input D, SI, TE, CK; output Q; reg Q;\n"
    "  always @(posedge CK) Q <= TE ? SI : D; endmodule\n"
    "module inv (Z, A); input A; output Z; not (Z, A); endmodule\n"
    "module tbuf (Z, A); input A; output Z; buf (Z, A); endmodule\n"
    "module or2 (Z, A, B); input A, B; output Z; or (Z, A, B); endmodule\n"
    "module and2 (Z, A, B); input A, B; output Z; and (Z, A, B); endmodule\n"
    "module mux2 (Z, A, B, S); input A, B, S; output Z; wire n, a, b;\n"
    "  not (n, S); and (a, A, n); and (b, B, S); or (Z, a, b); endmodule\n";
constexpr const char* kStitchMap =
    "rule dff (CK, Q', D) -> sdff (D, ScanIn, TestEnable, CK, Q), Clock=CK, ScanOut=Q\n"
    "gate inv inv (Out, In0)\ngate tree_buf tbuf (Out, In0)\ngate or or2 (Out, In0, In1)\n"
    "gate and and2 (Out, In0, In1)\ngate mux mux2 (Out, In0, In1, Select)\n";

// Runs the stitcher on a command file of the advisor (partial scan, the
// original netlist without a dff module of its own, the library above);
// returns the scan output file.
inline std::string stitch(const IscasAdvisor& a, const std::string& cmd, const std::string& top) {
  const std::string design = std::regex_replace(kyp::test::read_file(a.dir / "orig.v"),
                                                std::regex(R"(module dff\b[\s\S]*?endmodule)"), "");
  kyp::test::write_file(a.dir / "st_design.v", design);
  kyp::test::write_file(a.dir / "st_lib.v", kStitchLib);
  kyp::test::write_file(a.dir / "st.map", kStitchMap);
  std::filesystem::remove_all(a.dir / "st_out");
  const kyp::test::RunResult r = a.run({kyp::test::bin("kyp_ridovedor"), "-sp", "-map", "st.map", "-cmd", cmd, "-top", top,
                             "-outdir", "st_out", "-library", "st_lib.v", "-source", "st_design.v"});
  EXPECT_EQ(r.status, 0) << cmd << "\n" << r.out << r.err << kyp::test::read_file(a.dir / cmd);
  if (kyp::test::run({"sh", "-c", "command -v iverilog"}).status == 0) {
    const kyp::test::RunResult c = a.run({"iverilog", "-o", "st.vvp", "st_out/st_design.v", "st_out/kyp_repairs.ver", "st_lib.v"});
    EXPECT_EQ(c.status, 0) << c.out << c.err;
  }
  return kyp::test::read_file(a.dir / "st_out" / (top + "_stitched.sout"));
}

}  // namespace duve_test
