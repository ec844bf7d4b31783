// The converted modules against the original primitives, simulated side by
// side with Icarus Verilog (tests/data/udp_oracle.py), and the converted
// libraries compiled with the suite's compiler and loaded by the circuit
// loader.
#include <set>

#include "udp2kyp/tests/udp_run.h"

namespace {

using namespace udptest;
using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;

struct Fixture {
  std::string name;                 // test case name
  std::string file;                 // under data/ or the shared folder
  bool shared;
  std::vector<std::string> oracle;  // options of the oracle
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

const char* kPg = "sky130_fd_sc_hd__udp_dff$P_pp$PG$N";
const char* kGfFf = "gf180mcu_fd_sc_mcu7t5v0__udp_hn_iq_ff";
const char* kGfLatch = "gf180mcu_fd_sc_mcu7t5v0__udp_hn_iq_latch";

// Power pins at their on-levels and the notifier held, for primitive `p`.
std::vector<std::string> powered(const std::string& p, bool notifier) {
  std::vector<std::string> o = {"--hold", p + ":VPWR=1", "--hold", p + ":VGND=0"};
  if (notifier) o.insert(o.end(), {"--hold", p + ":NOTIFIER=0"});
  return o;
}

// `--only` options for the named primitives.
std::vector<std::string> only(std::initializer_list<const char*> names) {
  std::vector<std::string> o;
  for (const char* n : names) o.insert(o.end(), {"--only", n});
  return o;
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Fixture> fixtures() {
  // The hand-written library in three groups; the two primitives no module
  // fits (u_class2, u_mixedck) stay unconverted, every other one must be
  // converted.
  std::vector<Fixture> f = {
      {"hand_comb", "hand.v", false,
       join({"--require-all"}, only({"u_and", "u_or3", "u_inv", "u_xor", "u_part", "u_only1", "u_mixx"}))},
      {"hand_ff", "hand.v", false,
       join({"--require-all"}, only({"u_dff_r", "u_dff_f", "u_dff_sc", "u_dff_fs", "u_dff_ntf", "u_dff_2ck"}))},
      {"hand_latch", "hand.v", false,
       join({"--require-all"},
            only({"u_lat_h", "u_lat_l", "u_lat_s", "u_lat_or", "u_lat_one", "u_class0", "u_class4"}))},
  };
  // Hold, toggle, enable, power pins and notifiers, with the pins free and
  // with them held at their on-levels.
  f.push_back({"feedback_ff", "feedback.v", false,
               join({"--require-all"}, only({"u_jk", "u_tff_sc", "u_dff_en", "u_dff_forms"}))});
  const std::vector<std::string> latches = only({"u_lat_lo_pg", "u_lat_pg", "u_lat_pg_r"});
  const std::vector<std::string> scans = only({"u_sdff_en", "u_sdff_sr"});
  f.push_back({"feedback_latch_free", "feedback.v", false, join({"--require-all"}, latches)});
  f.push_back({"feedback_scan_free", "feedback.v", false, join({"--require-all"}, scans)});
  std::vector<std::string> on = {"--require-all"};
  for (const char* p : {"u_lat_pg", "u_lat_pg_r"}) on = join(on, powered(p, false));
  for (const char* p : {"u_lat_lo_pg", "u_sdff_en", "u_sdff_sr"}) on = join(on, powered(p, true));
  f.push_back({"feedback_latch_powered", "feedback.v", false, join(on, latches)});
  f.push_back({"feedback_scan_powered", "feedback.v", false, join(on, scans)});
  for (const char* s : {"mux_2to1_n", "dff_pr", "dff_ps", "dff_nsr", "dlatch_p"}) {
    f.push_back({std::string("sky130_") + s, std::string("sky130_fd_sc_hd/sky130_fd_sc_hd__udp_") + s + ".v", true,
                 {"--require-all"}});
  }
  std::vector<std::string> pg = powered(kPg, true);
  pg.push_back("--require-all");
  f.push_back({"sky130_dff_p_pp_pg_n", "sky130_fd_sc_hd/sky130_fd_sc_hd__udp_dff_p_pp_pg_n.v", true, pg});
  f.push_back({"gf180_ff", "gf180mcu_fd_sc_mcu7t5v0/gf180mcu_mcu7t5v0__udp_hn_iq_ff.v", true,
               {"--hold", std::string(kGfFf) + ":N=0", "--excl", std::string(kGfFf) + ":C=0,P=0", "--require-all"}});
  f.push_back({"gf180_latch", "gf180mcu_fd_sc_mcu7t5v0/gf180mcu_mcu7t5v0__udp_hn_iq_latch.v", true,
               {"--hold", std::string(kGfLatch) + ":N=0", "--excl", std::string(kGfLatch) + ":C=0,P=0",
                "--require-all"}});
  return f;
}

// Copies a fixture into `dir` as lib.v (without `default_nettype lines).
bool place(const Fixture& f, const fs::path& dir) {
  const fs::path src = f.shared ? shared_udp_dir() / f.file : data_dir() / f.file;
  if (!fs::exists(src)) return false;
  write_file(dir / "lib.v", without_nettype(read_file(src)));
  return true;
}

std::vector<std::string> module_names(const std::string& lib) {
  // Lines "module NAME (".
  std::vector<std::string> names;
  for (size_t p = 0; p < lib.size();) {
    size_t e = lib.find('\n', p);
    if (e == std::string::npos) e = lib.size();
    const std::string line = lib.substr(p, e - p);
    if (line.rfind("module ", 0) == 0 && line.find(" (", 7) != std::string::npos) {
      names.push_back(line.substr(7, line.find(" (", 7) - 7));
    }
    p = e + 1;
  }
  return names;
}

class UdpOracleLib : public testing::TestWithParam<Fixture> {};

// Every converted module beside its primitive under Icarus Verilog (the
// suite's storage primitives modelled in the oracle), exhaustively for
// combinational tables and on seeded walks for sequential ones, with and
// without x on the inputs; in the default mode also compiled by vlcc and
// simulated by kyp_lsim on the same walks.
TEST_P(UdpOracleLib, ConvertedModulesBehaveAsThePrimitives) {
  if (!have_tool("iverilog") || !have_tool("vvp") || !have_tool("python3")) {
    GTEST_SKIP() << "Icarus Verilog or Python is not installed";
  }
  const Fixture& f = GetParam();
  for (const std::string mode : {"", "-accur", "-combbuf"}) {
    SCOPED_TRACE(f.file + " " + mode);
    TempDir dir;
    if (!place(f, dir.path())) GTEST_SKIP() << "fixture " << f.file << " not found";
    std::vector<std::string> args;
    if (!mode.empty()) args.push_back(mode);
    args.insert(args.end(), {"-v", "lib.v"});
    auto r = udp2kyp(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Walks with x on the inputs in the default mode; the other modes
    // change only the networks' buffering and coverage.
    for (const std::string xprob : {"0", "0.05"}) {
      if (!mode.empty() && xprob != "0") continue;
      std::vector<std::string> cmd = {"python3", (data_dir() / "udp_oracle.py").string(), "lib.v", "lib.v.kypatg",
                                      "--xprob", xprob, "--seed", "7"};
      if (!mode.empty()) cmd.push_back("-" + mode);
      if (mode.empty() && xprob == "0") cmd.insert(cmd.end(), {"--lsim", (kyp::test::kyp_root() / "bin").string()});
      cmd.insert(cmd.end(), f.oracle.begin(), f.oracle.end());
      auto o = run_in(dir.path(), cmd);
      EXPECT_EQ(o.status, 0) << o.out << o.err;
      EXPECT_NE(o.out.find("checked "), std::string::npos);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, UdpOracleLib, testing::ValuesIn(fixtures()),
                         [](const testing::TestParamInfo<Fixture>& i) { return i.param.name; });

// Tables the class writers alone got wrong, each on a minimal table: the
// module written now agrees with the table.
TEST(UdpOracle, FormerlyWrongMinimalTables) {
  if (!have_tool("iverilog") || !have_tool("vvp") || !have_tool("python3")) {
    GTEST_SKIP() << "Icarus Verilog or Python is not installed";
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      // One data row, no set or hold rows: the class writer wired data, set
      // and clear to the clock.
      {"sd", "primitive sd (q, d, clk);\n output q; reg q; input d, clk;\n table ? r : ? : 0 ; ? f : ? : - ;"
             " endtable\nendprimitive\n"},
      // A latch whose enable also selects the data.
      {"u_lat_s", "primitive u_lat_s (q, d, en, s);\n output q; reg q; input d, en, s;\n table\n"
                  " ? ? 0 : ? : 1 ;\n 0 1 1 : ? : 0 ;\n 1 1 1 : ? : 1 ;\n ? 0 1 : ? : - ;\n endtable\nendprimitive\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    TempDir dir;
    write_file(dir / "lib.v", text);
    ASSERT_EQ(udp2kyp(dir.path(), {"-v", "lib.v"}).status, 0);
    std::vector<std::string> cmd = {"python3", (data_dir() / "udp_oracle.py").string(), "lib.v", "lib.v.kypatg",
                                    "--xprob", "0", "--seed", "7", "--steps", "600", "--require-all"};
    auto o = run_in(dir.path(), cmd);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
  }
}

// A ground pin whose change turns the output to x is no notifier: it
// stays an input of the module's logic (the low-enable latch with a
// notifier and power pins once became two flip-flops with the ground pin
// dropped and two "clocks").
TEST(UdpOracle, PowerPinsAreNotNotifiers) {
  TempDir dir;
  ASSERT_TRUE(place({"feedback", "feedback.v", false, {}}, dir.path()));
  ASSERT_EQ(udp2kyp(dir.path(), {"-v", "lib.v"}).status, 0);
  const std::string m = module_text(read_file(dir / "lib.v.kypatg"), "u_lat_lo_pg");
  ASSERT_FALSE(m.empty());
  EXPECT_NE(m.find("VGND_INV"), std::string::npos) << m;
  EXPECT_NE(m.find(",VPWR"), std::string::npos) << m;
  EXPECT_EQ(m.find("NOTIFIER_INV"), std::string::npos) << m;
}

TEST(UdpOracle, ClassesOfTheFixtures) {
  TempDir dir;
  ASSERT_TRUE(place({"hand", "hand.v", false, {}}, dir.path()));
  auto r = udp2kyp(dir.path(), {"-v", "lib.v"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string out = read_file(dir / "lib.v.kypatg");
  const std::vector<std::pair<std::string, std::string>> expect = {
      {"u_and", "//COMBINATORIAL"},           {"u_xor", "//COMBINATORIAL"},
      {"u_dff_r", "//ONE DFF SINGLE CLK"},    {"u_dff_f", "//ONE DFF SINGLE CLK"},
      {"u_dff_sc", "//ONE DFF SINGLE CLK"},   {"u_dff_fs", "//ONE DFF SINGLE CLK"},   {"u_dff_ntf", "//ONE DFF SINGLE CLK"},
      {"u_dff_2ck", "//ONE DFF MERGED CLK"},  {"u_lat_h", "//DLATCH"},                {"u_lat_l", "//DLATCH"},
      {"u_lat_one", "//DLATCH"},
      // The class writers' modules differ from these tables; the general
      // form with set and clear networks matches them.
      {"u_lat_s", "//FEEDBACK LATCH"},        {"u_lat_or", "//FEEDBACK LATCH"},
      {"u_class0", "//FEEDBACK LATCH"},       {"u_class4", "//FEEDBACK LATCH"},
  };
  for (const auto& [name, cls] : expect) {
    SCOPED_TRACE(name);
    const std::string m = module_text(out, name);
    ASSERT_FALSE(m.empty());
    const size_t at = out.find("module " + name + " (");
    const std::string around = out.substr(at >= 30 ? at - 30 : 0, 30) + m;
    EXPECT_NE(around.find(cls), std::string::npos) << around;
  }
  EXPECT_NE(read_file(dir / "udp2kyp.log").find("UDP not converted:\nu_class2 u_mixedck \n"), std::string::npos);
  // The unconverted ones stay as written.
  for (const char* name : {"u_class2", "u_mixedck"}) {
    EXPECT_NE(out.find(std::string("primitive ") + name + " (q, d, c1, c2);"), std::string::npos) << name;
    EXPECT_EQ(module_text(out, name), "") << name;
  }
}

// Every converted module compiles with the suite's compiler as a top level
// and loads with the circuit loader; a library compiled under a cell that
// instantiates a primitive by position, its notifier before the power pins.
TEST(UdpCompile, ConvertedLibrariesCompileAndLoad) {
  const bool probe = fs::exists(probe_path());
  std::vector<Fixture> all = fixtures();
  std::set<std::string> files;
  for (const Fixture& f : all) {
    if (!files.insert(f.file).second) continue;  // each library file once
    SCOPED_TRACE(f.file);
    TempDir dir;
    if (!place(f, dir.path())) GTEST_SKIP() << "fixture " << f.file << " not found";
    for (const std::string mode : {"", "-accur", "-combbuf"}) {
      std::vector<std::string> args;
      if (!mode.empty()) args.push_back(mode);
      args.insert(args.end(), {"-v", "lib.v"});
      ASSERT_EQ(udp2kyp(dir.path(), args).status, 0);
      const std::string lib = read_file(dir / "lib.v.kypatg");
      const std::vector<std::string> names = module_names(lib);
      EXPECT_FALSE(names.empty());
      for (const std::string& name : names) {
        SCOPED_TRACE(name + " " + mode);
        auto r = run_in(dir.path(), {kyp::test::bin("vlcc"), "-top", name, "lib.v.kypatg"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        if (probe) {
          auto l = run_in(dir.path(), {probe_path().string(), name});
          EXPECT_EQ(l.status, 0) << l.out << l.err;
        }
        // Under a cell that instantiates it by position, from the library.
        const std::string m = module_text(lib, name);
        const std::string ports = m.substr(m.find('(') + 1, m.find(')') - m.find('(') - 1);
        const std::string first = ports.substr(0, ports.find(','));
        write_file(dir / "cell.v", "module cell (" + ports + ");\n  output " + first + ";\n  input " +
                                       ports.substr(ports.find(',') + 1) + ";\n  " + name + " u (" + ports +
                                       ");\nendmodule\n");
        r = run_in(dir.path(), {kyp::test::bin("vlcc"), "cell.v", "-v", "lib.v.kypatg"});
        ASSERT_EQ(r.status, 0) << r.out << r.err << read_file(dir / "cell.v");
        if (probe) {
          auto l = run_in(dir.path(), {probe_path().string(), "cell"});
          EXPECT_EQ(l.status, 0) << l.out << l.err;
        }
      }
    }
  }
}

TEST(UdpCompile, CellInstantiatesByPositionAndInitialValueIsSet) {
  TempDir dir;
  const fs::path pg = shared_udp_dir() / "sky130_fd_sc_hd" / "sky130_fd_sc_hd__udp_dff_p_pp_pg_n.v";
  if (!fs::exists(pg)) GTEST_SKIP() << "shared primitives not found";
  write_file(dir / "lib.v", without_nettype(read_file(pg)));
  ASSERT_EQ(udp2kyp(dir.path(), {"-v", "lib.v"}).status, 0);
  write_file(dir / "cell.v",
             "module cell (Q, D, CLK, VPWR, VGND);\n  output Q;\n  input D, CLK, VPWR, VGND;\n"
             "  wire notifier;\n  sky130_fd_sc_hd__udp_dff$P_pp$PG$N u (Q, D, CLK, notifier, VPWR, VGND);\n"
             "endmodule\n");
  auto r = run_in(dir.path(), {kyp::test::bin("vlcc"), "cell.v", "-v", "lib.v.kypatg"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  if (fs::exists(probe_path())) {
    auto l = run_in(dir.path(), {probe_path().string(), "cell", "--dump"});
    ASSERT_EQ(l.status, 0) << l.out << l.err;
    // VPWR reaches the data gate: the pins are wired in port order.
    EXPECT_NE(l.out.find("net VPWR"), std::string::npos) << l.out;
  }
  // Escaped names compile under a cell.
  write_file(dir / "esc.v",
             "primitive \\lat[0] (\\q$ , \\d[1] , en);\n output \\q$ ; reg \\q$ ; input \\d[1] , en;\n"
             " table 0 0 : ? : 0 ; 1 0 : ? : 1 ; ? 1 : ? : - ; endtable\nendprimitive\n");
  ASSERT_EQ(udp2kyp(dir.path(), {"-v", "esc.v"}).status, 0);
  write_file(dir / "ecell.v", "module ecell (q, d, e);\n output q; input d, e;\n \\lat[0]  u (q, d, e);\nendmodule\n");
  r = run_in(dir.path(), {kyp::test::bin("vlcc"), "ecell.v", "-v", "esc.v.kypatg"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir / "ecell.ckt"));
  // A module with an initial statement, compiled as top, sets its output.
  write_file(dir / "ff.v",
             "primitive ff (q, d, c);\n output q; reg q; input d, c;\n initial q = 1;\n"
             " table 0 r : ? : 0 ; 1 r : ? : 1 ; ? f : ? : - ; * ? : ? : - ; endtable\nendprimitive\n");
  ASSERT_EQ(udp2kyp(dir.path(), {"-v", "ff.v"}).status, 0);
  r = run_in(dir.path(), {kyp::test::bin("vlcc"), "ff.v.kypatg"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(read_file(dir / "ff.ins").find("SET\tq\t1"), std::string::npos);
  // Under a cell the initial value is the state of the cell's net, and
  // kyp_lsim sets it at time 0 (the flip-flop then sees its unknown inputs,
  // as the primitive would).
  write_file(dir / "fcell.v", "module fcell (o, d, c);\n output o; input d, c;\n ff u (o, d, c);\nendmodule\n");
  r = run_in(dir.path(), {kyp::test::bin("vlcc"), "fcell.v", "-v", "ff.v.kypatg"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(read_file(dir / "fcell.ins").find("SET\to\t1"), std::string::npos) << read_file(dir / "fcell.ins");
  write_file(dir / "fcell.vec", "d c\n00\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  opt.input = "show o\nquit\n";
  r = kyp::test::run({kyp::test::bin("kyp_lsim"), "fcell", "-i", "-log_file", "null"}, opt);
  EXPECT_NE(r.out.find("event:       A1 scheduled at time      0"), std::string::npos) << r.out;
}

}  // namespace
