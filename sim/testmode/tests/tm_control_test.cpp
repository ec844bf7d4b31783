// The virtual test-mode logic end to end: vlcc compiles a small netlist,
// kyp_lsim -st reads a scan file with SINGLE and GROUP test-mode entries
// (a TM 0 and a TM 1 on one net) and three TPO nets and adds the logic.
// Every vector drives the original inputs and the new test pins (the last
// input columns); the strobed outputs, the observation output included,
// must be what Icarus prints for the original netlist plus test logic that
// this test writes itself (TM 1 forces its net to 1 while its
// control is active, TM 0 to 0, TM 1 winning; the observation output is the
// XOR of the observation nets). The updates file's port and gate lines,
// wrapped in a module, compile with iverilog. Then a table of small scan
// files over one netlist: numbering, names, and the messages of bad data.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "sim/kernel/tests/oracle.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

RunResult run_in(const fs::path& dir, std::vector<std::string> argv) {
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  return kyp::test::run(argv, opt);
}
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string chain_oracle() { return (kyp::test::source_dir() / "programs/kyp_vozo/tests/chain_oracle.py").string(); }

constexpr const char* kNetlist = R"(module tmc (y1, y2, a, b, c, d);
  output y1, y2;
  input a, b, c, d;
  wire n1, n2, n3;
  and g1 (n1, a, b);
  or g2 (n2, c, d);
  xor g3 (n3, n1, n2);
  nand g4 (y1, n1, n3);
  nor g5 (y2, n2, n3);
endmodule
)";

// Test pins in order of creation: SINGLE pins tp1, tp2, then the group's
// pins ga (most significant code bit) and gb.
constexpr const char* kScan = R"(TM GROUP G1 ga gb
TM 1 n1 SINGLE tp1
TM 0 n1 SINGLE tp2
TM 1 n2 GROUP G1 2
TM 0 n3 GROUP G1 1
TPO n1
TPO n2
TPO n3
)";

// The same circuit with the test logic, written out by hand.
constexpr const char* kOracle = R"(module tmc (y1, y2, TPO_NET_0, a, b, c, d, tp1, tp2, ga, gb);
  output y1, y2, TPO_NET_0;
  input a, b, c, d, tp1, tp2, ga, gb;
  wire f1, f2, f3, n1, n2, n3;
  and g1 (f1, a, b);
  assign n1 = tp1 ? 1'b1 : tp2 ? 1'b0 : f1;
  or g2 (f2, c, d);
  assign n2 = {ga, gb} == 2'd2 ? 1'b1 : f2;
  xor g3 (f3, n1, n2);
  assign n3 = {ga, gb} == 2'd1 ? 1'b0 : f3;
  nand g4 (y1, n1, n3);
  nor g5 (y2, n2, n3);
  assign TPO_NET_0 = n1 ^ n2 ^ n3;
endmodule
)";

TEST(TmControl, SimulationWithTestPinsEqualsIcarus) {
  if (!kernel_test::have_iverilog()) GTEST_SKIP() << "iverilog/vvp not installed";
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "tmc.v", kNetlist);
  kyp::test::write_file(dir / "tmc.scn", kScan);
  kyp::test::write_file(dir / "oracle.v", kOracle);
  // Print columns: every input, the new pins last, then the outputs.
  kyp::test::write_file(dir / "tmc.ord", "a b c d tp1 tp2 ga gb $ y1 y2 TPO_NET_0\n");
  std::string vectors;
  for (int v = 0; v < 256; ++v) {
    for (int bit = 7; bit >= 0; --bit) vectors += ((v >> bit) & 1) ? '1' : '0';
    vectors += '\n';
  }
  kyp::test::write_file(dir / "in.vec", vectors);
  kyp::test::write_file(dir / "tp.init", "timeplate tp period 100ns\n  a := input [ 0ns:S ];\nend\n");
  auto r = run_in(dir.path(), {kyp::test::bin("vlcc"), "tmc.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = run_in(dir.path(), {kyp::test::bin("kyp_lsim"), "tmc", "-st", "-debug", "2", "-vector_file", "in.vec",
                          "-init_file", "tp.init", "-spt", "out.spt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "<22135>")) << r.out;
  r = run_in(dir.path(), {"python3", chain_oracle(), "check", "tmc", "in.vec", "out.spt", dir.path().string(), "100",
                          "oracle.v"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "256 vectors, 3 outputs, 0 mismatching")) << r.out;

  // The updates file: its port lines (uncommented) and gate lines form a
  // module body that iverilog accepts.
  const std::string tme = kyp::test::read_file(dir / "tmc.tme");
  std::string body;
  size_t at = 0;
  while (at < tme.size()) {
    size_t end = tme.find('\n', at);
    std::string line = tme.substr(at, end - at);
    at = end == std::string::npos ? tme.size() : end + 1;
    if (line.rfind("// input ", 0) == 0 || line.rfind("// output ", 0) == 0) body += line.substr(3) + "\n";
    else if (line.rfind("  ", 0) == 0) body += line + "\n";
  }
  EXPECT_TRUE(has(body, "input   tp1;\ninput   tp2;\ninput   ga;\ninput   gb;\noutput  TPO_NET_0;\n")) << tme;
  kyp::test::write_file(dir / "wrap.v",
                        "module wrap (tp1, tp2, ga, gb, TPO_NET_0, n1, n2, n3);\n  input n1, n2, n3;\n" + body +
                            "endmodule\n");
  r = run_in(dir.path(), {"iverilog", "-o", "wrap.vvp", "wrap.v"});
  EXPECT_EQ(r.status, 0) << r.out << r.err << body;
}

// One netlist for the table: internal nets n1..n5, a supply net, an
// undriven net, and two nets that take the names the buffer of pin "p"
// would get.
constexpr const char* kTableNetlist = R"(module ec (y1, y2, a, b, c, d);
  output y1, y2;
  input a, b, c, d;
  supply1 vdd;
  wire n1, n2, n3, n4, n5, u, TMI_p_NET_BUF, TMI_p_NET_BUF_I1;
  and g1 (n1, a, b);
  or g2 (n2, c, d);
  xor g3 (n3, n1, n2);
  nand g4 (n4, n1, n3, vdd);
  nor g5 (n5, n2, n4, u);
  and g6 (y1, n4, n5, TMI_p_NET_BUF_I1);
  buf g8 (TMI_p_NET_BUF, d);
  buf g9 (TMI_p_NET_BUF_I1, c);
  or g7 (y2, n3, n5, TMI_p_NET_BUF);
endmodule
)";

struct Case {
  const char* name;
  const char* scan;
  bool test_mode;                  // run with -st
  bool ok;                         // the run ends with status 0
  std::vector<const char*> out;    // in the program's output
  std::vector<const char*> tme;    // in ec.tme; empty: no file is written
  bool hookup_check = true;        // -debug 2: cross-check every connection list after the build
};

std::string sixteen_pins(int n) {
  std::string s = "TM GROUP G";
  for (int i = 0; i < n; ++i) s += " q" + std::to_string(i);
  return s + "\nTM 1 n1 GROUP G 1\n";
}

const std::string kPins16 = sixteen_pins(16);
const std::string kPins17 = sixteen_pins(17);

const Case kCases[] = {
    {"without_st", "TM 1 n1 SINGLE p\nTPO n2\n", false, true, {}, {}},
    {"one_tpo_buffer", "TPO n3\n", true, true, {"<22135>"},
     {"// output  TPO_NET_0;\n//\n", "  buf     TPO_ELE_0  (TPO_NET_0, n3);\n"}},
    {"five_tpo_xor_tree", "TPO n1\nTPO n2\nTPO n3\nTPO n4\nTPO n5\n", true, true, {},
     {"// output  TPO_NET_0;\n//\n", "  xor     TPO_ELE_3  (TPO_NET_3, n1, n2);\n  xor     TPO_ELE_2  (TPO_NET_2, n3, n4);\n"
      "  xor     TPO_ELE_1  (TPO_NET_1, TPO_NET_3, TPO_NET_2);\n  xor     TPO_ELE_0  (TPO_NET_0, TPO_NET_1, n5);\n"}},
    {"group_of_three_code_5", "TM GROUP G r s t\nTM 1 n2 GROUP G 5\n", true, true, {},
     {"  and     TMI_GROUP_G_1_ELE_5  (TMI_GROUP_G_1_NET_5, TMI_r_NET_BUF, TMI_s_NET_INV, TMI_t_NET_BUF);\n",
      "  nand    TMI_GROUP_G_0_ELE_7  (TMI_GROUP_G_0_NET_7, TMI_r_NET_BUF, TMI_s_NET_BUF, TMI_t_NET_BUF);\n",
      "  or      TMI_GROUP_G_1_NET_5_1_ELE_n2  (TMI_GROUP_G_1_NET_5_1_NET_n2, n2, TMI_GROUP_G_1_NET_5);\n"}},
    {"tm0_and_tm1_on_one_net", "TM 1 n3 SINGLE e\nTM 0 n3 SINGLE f\n", true, true, {},
     {"  or      TMI_e_NET_BUF_1_ELE_n3  (TMI_e_NET_BUF_1_NET_n3, TMI_f_NET_INV_0_NET_n3, TMI_e_NET_BUF);\n",
      "  and     TMI_f_NET_INV_0_ELE_n3  (TMI_f_NET_INV_0_NET_n3, n3, TMI_f_NET_INV);\n"}},
    {"sixteen_pins", kPins16.c_str(), true, true, {},
     {"TMI_GROUP_G_1_ELE_65535  (", "TMI_GROUP_G_0_ELE_65535  ("},
     false},  // the debug cross-check scans each 65,536-entry fanout list once per pin
    {"seventeen_pins", kPins17.c_str(), true, false,
     {"<22106>", "TM GROUP 'G' has too many pins (only 16 allowed).", "<22102>"}, {}},
    {"every_code_used", "TM GROUP G p q\nTM 1 n1 GROUP G 0\nTM 1 n2 GROUP G 1\nTM 1 n3 GROUP G 2\nTM 1 n4 GROUP G 3\n",
     true, false, {"<22111>", "<22112>", "<22102>", "Invalid TM 0/1 data for groups. Cannot continue."}, {}},
    {"two_tm1_on_one_net", "TM 1 n1 SINGLE e\nTM 1 n1 SINGLE f\n", true, false,
     {"<22138>", "TM 1 'e' invalid net 'n1' (more than one TM 1).", "<22101>"}, {}},
    {"pin_shared_by_single_and_group", "TM GROUP G e f\nTM 1 n1 SINGLE e\nTM 1 n2 GROUP G 1\n", true, true,
     {"<22109>"}, {"// input   e;\n// input   f;\n//\n"}},
    {"group_defined_twice", "TM GROUP G e\nTM GROUP g f\nTM 1 n1 GROUP G 1\n", true, true,
     {"<22104>", "TM GROUP 'g' is not used."},
     {"// input   e;\n//\n", "  and     TMI_GROUP_G_1_ELE_1  (TMI_GROUP_G_1_NET_1, TMI_e_NET_BUF);\n"}},
    {"buffer_name_taken", "TM 1 n1 SINGLE p\n", true, true, {},
     {"  buf     TMI_p_ELE_BUF  (TMI_p_NET_BUF_I2, p);\n", "  not     TMI_p_ELE_INV  (TMI_p_NET_INV, p);\n"}},
    {"pins_already_in_circuit", "TM 1 n1 SINGLE a\nTM 0 n2 SINGLE b\nTPO n3\n", true, true,
     {"<22144>", "All of the TM 0/1 pins are already in the circuit."}, {}},
    {"pin_not_yet_a_net", "TM 1 n1 SINGLE a\nTM 0 n2 SINGLE newpin\n", true, false,
     {"<22116>", "However, the pin name 'newpin' is NOT already defined as a net.", "<22100>"}, {}},
    {"group_pin_already_a_net", "TM GROUP G h b\nTM 1 n1 SINGLE newpin\nTM 1 n2 GROUP G 1\n", true, false,
     {"<22119>", "TM GROUP G invalid pin name 'b'.\nPin has already been defined as a net.", "<22100>"}, {}},
    {"tpo_supply_net", "TPO vdd\n", true, false, {"<22122>", "Invalid SCN_OUT/TPO net vdd. Cannot continue."}, {}},
    {"tpo_undriven_net", "TPO u\n", true, false, {"<22123>"}, {}},
    {"tm_on_input_port", "TM 1 a SINGLE p\n", true, false, {"<22113>", "TM 1 'p' invalid net 'a' (input port).", "<22101>"},
     {}},
    {"tm_on_net_without_fanouts", "TM 0 y1 SINGLE p\n", true, false, {"<22136>"}, {}},
    {"pin_name_not_a_letter", "TM 1 n1 SINGLE 9p\n", true, false, {"<22115>", "<22101>"}, {}},
    {"group_not_found", "TM 1 n1 GROUP H 1\n", true, false,
     {"<22103>", "TM GROUP 'H' for net 'n1' (TM 1) not found.", "<22102>"}, {}},
    {"code_out_of_range", "TM GROUP G e f\nTM 0 n1 GROUP G 4\n", true, false,
     {"<22110>", "TM 0 n1 GROUP G code 4 exceeds coded pin range."}, {}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TmTable : public testing::TestWithParam<Case> {};

TEST_P(TmTable, BuildsOrRejects) {
  const Case& c = GetParam();
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "ec.v", kTableNetlist);
  kyp::test::write_file(dir / "ec.scn", c.scan);
  kyp::test::write_file(dir / "in.vec", "0000\n1111\n");
  auto r = run_in(dir.path(), {kyp::test::bin("vlcc"), "ec.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> argv = {kyp::test::bin("kyp_lsim"), "ec", "-vector_file", "in.vec"};
  if (c.hookup_check) argv.insert(argv.end(), {"-debug", "2"});
  if (c.test_mode) argv.push_back("-st");
  r = run_in(dir.path(), argv);
  const std::string text = r.out + r.err;
  EXPECT_EQ(r.status == 0, c.ok) << text;
  for (const char* part : c.out) EXPECT_TRUE(has(text, part)) << part << "\n" << text;
  EXPECT_FALSE(has(text, "Invalid ckt file")) << text;
  if (c.tme.empty()) {
    EXPECT_FALSE(fs::exists(dir / "ec.tme"));
    return;
  }
  ASSERT_TRUE(fs::exists(dir / "ec.tme")) << text;
  const std::string tme = kyp::test::read_file(dir / "ec.tme");
  for (const char* part : c.tme) EXPECT_TRUE(has(tme, part)) << part << "\n" << tme.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(ScanFiles, TmTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
