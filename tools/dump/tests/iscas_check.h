// The printers' end-to-end check on one ISCAS netlist: vlcc compiles it,
// vlogdump prints it, Yosys and ABC prove the printed Verilog equivalent to
// the netlist (equiv.py), vlcc compiles the printed Verilog to the same
// .ckt and .nnm bytes, and vhdump's VHDL goes through GHDL, Yosys and ABC
// to the same proof. `verilog` and `vhdl` choose the halves (the largest
// circuit runs them as two cases).
#pragma once

#include "tools/dump/tests/dump_test_util.h"

namespace dumptest {

inline void check_iscas(const fs::path& circuits, const std::string& name, bool verilog = true, bool vhdl = true) {
  kyp::test::TempDir dir;
  const fs::path source = compile_iscas(circuits, dir.path(), name);
  ASSERT_TRUE(fs::exists(dir / (name + ".ckt")));
  RunResult r, e;

  if (verilog) {
    // Verilog: equivalence.
    r = print_to(dir.path(), "vlogdump", {name}, dir / "printed.v");
    ASSERT_EQ(r.status, 0) << r.err;
    e = python(dir.path(), "equiv.py",
               {"verilog", dir.path().string(), source.string(), name, (dir / "printed.v").string()});
    EXPECT_EQ(e.status, 0) << e.out << e.err;
    EXPECT_NE(e.out.find("Networks are equivalent"), std::string::npos) << e.out;

    // Verilog: the printed netlist recompiles to the same files.
    fs::create_directory(dir / "again");
    fs::copy_file(dir / "printed.v", dir / "again" / (name + ".v"));
    r = tool(dir / "again", "vlcc", {name + ".v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* ext : {".ckt", ".nnm"}) {
      EXPECT_EQ(kyp::test::read_file(dir / "again" / (name + ext)), kyp::test::read_file(dir / (name + ext)))
          << name << ext << " differs after the round trip";
    }
  }
  if (!vhdl) return;

  // VHDL: GHDL accepts it and it synthesises to the same function.
  r = print_to(dir.path(), "vhdump", {name}, dir / "printed.vhd");
  ASSERT_EQ(r.status, 0) << r.err;
  e = python(dir.path(), "equiv.py",
             {"vhdl", dir.path().string(), source.string(), name, (dir / "printed.vhd").string()});
  EXPECT_EQ(e.status, 0) << e.out << e.err;
  EXPECT_NE(e.out.find("Networks are equivalent"), std::string::npos) << e.out;
}

}  // namespace dumptest
