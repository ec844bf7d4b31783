// The files the compiler writes, loaded by the simulation core's circuit
// loader (its load probe, run as a process): what one side writes the
// other must accept, for a plain netlist and for a design with every kind
// of element the flattener makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vlcc/tests/vc_design.h"

namespace {

using namespace vctest;

class Load : public DesignTest {
 protected:
  kyp::test::RunResult load(const std::string& model, std::vector<std::string> args = {}) {
    const auto probe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sim_load_probe";
    args.insert(args.begin(), model);
    args.insert(args.begin(), probe.string());
    kyp::test::RunOptions opt;
    opt.cwd = dir_.path();
    return kyp::test::run(args, opt);
  }
  bool have_probe() const {
    return std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                   "sim_load_probe");
  }
};

TEST_F(Load, PlainNetlist) {
  if (!have_probe()) GTEST_SKIP() << "the circuit loader's probe is not built";
  vc::vc_id* m = module("plain");
  auto* a = input(m, "a");
  auto* b = input(m, "b");
  auto* y = output(m, "y");
  auto* n = wire(m, "n");
  gate(m, "vc_nand", "g1", {sn(n), sn(a), sn(b)});
  gate(m, "vc_not", "g2", {sn(y), sn(n)});
  ASSERT_EQ(compile_top(m), 0);
  auto r = load("plain", {"--dump"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n', 7) + 1),
            "loaded\ncounts elements 2 nets 4 inputs 2 outputs 1\n");
  EXPECT_NE(r.out.find("net n driver g1 fanouts 1 g2:2"), std::string::npos) << r.out;
}

TEST_F(Load, EveryKindOfElement) {
  if (!have_probe()) GTEST_SKIP() << "the circuit loader's probe is not built";
  // A cell under suppress_faults with port faults, a sequential primitive,
  // the suite's flip-flop, a tri-state bus with a wire gate, an inout port,
  // an input driven from inside, an unconnected terminal, supply nets and
  // min:typ:max delays.
  vc::vc_id* ff = udp("ff", {"q", "d", "c"}, true, 1, {"? (01) : ? : 1", "? (10) : ? : -"});
  vc::vc_id* cell = module("cell", vc::MODFLAG_SUPPRESS_FAULTS | vc::MODFLAG_ENABLE_PORTFAULTS);
  auto* ca = input(cell, "a");
  auto* cb = input(cell, "b");
  auto* cy = output(cell, "y");
  auto* cn = wire(cell, "n");
  gate(cell, "vc_nand", "g", {sn(cn), sn(ca), sn(cb)});
  auto* buf = gate(cell, "vc_buf", "o", {sn(cy), sn(cn)});
  vc::inst_of(buf)->delay =
      vc::makedelay(tri(vc::EX_MINTYPMAX, num(1), num(2), num(3)), num(2), nullptr);

  vc::vc_id* top = module("top");
  auto* clk = input(top, "clk");
  auto* d = input(top, "d");
  auto* en = input(top, "en");
  auto* bus = inout(top, "bus");
  auto* q = output(top, "q", 2);
  auto* s0 = wire(top, "s0", 0, vc::NET_SUPPLY0);
  auto* s1 = wire(top, "s1", 0, vc::NET_SUPPLY1);
  auto* w = wire(top, "w");
  auto* t = wire(top, "t", 0, vc::NET_TRI1);
  instance(top, cell, "u1", {sn(d), sn(en), sn(w)});
  instance(top, cell, "u2", {sn(w), nullptr, sn(t)});
  udp_instance(top, ff, "f", {sn(q, 1), sn(w), sn(clk)});
  gate(top, "dff1", "r", {sn(q, 0), sn(t), sn(clk), sn(s1), sn(s1)});
  gate(top, "vc_bufif1", "drv1", {sn(bus), sn(w), sn(en)});
  gate(top, "vc_bufif0", "drv2", {sn(bus), sn(d), sn(en)});
  gate(top, "vc_bufif1", "drv3", {sn(t), sn(d), sn(en)});
  gate(top, "vc_buf", "back", {sn(d), sn(s0)});
  ASSERT_EQ(compile_top(top), 0);
  EXPECT_TRUE(std::filesystem::exists(path("top.prm")));
  auto r = load("top", {"--details"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.substr(0, 7), "loaded\n") << r.out;
}

// The tri-state drivers carry three delays and two strengths (five words,
// eleven with min:typ:max delays): the loader must take both forms.
TEST_F(Load, TriStateDrivers) {
  if (!have_probe()) GTEST_SKIP() << "the circuit loader's probe is not built";
  vc::vc_id* top = module("tri");
  auto* a = input(top, "a");
  auto* en = input(top, "en");
  auto* y = output(top, "y");
  auto* z = output(top, "z");
  gate(top, "tsb", "t1", {sn(y), sn(en), sn(a)});
  auto* t2 = gate(top, "tsi", "t2", {sn(z), sn(en), sn(a)});
  vc::inst_of(t2)->delay =
      vc::makedelay(tri(vc::EX_MINTYPMAX, num(1), num(2), num(3)), num(2), num(4));
  ASSERT_EQ(compile_top(top), 0);
  auto r = load("tri", {"--details"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.substr(0, 7), "loaded\n") << r.out;
}

}  // namespace
