// The model files of a flattened top level, decoded byte by byte: compiled
// circuit, net and element names, initial states, hierarchy names,
// primitive library, unique-name map and initial fault list.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <map>
#include <set>

#include "vlcc/tests/vc_design.h"

namespace {

using namespace vctest;

class Writers : public DesignTest {};

// c17 of the ISCAS-85 set, built as the parser and scalarisation leave it.
vc::vc_id* c17() {
  vc::vc_id* m = module("c17");
  auto* n1 = input(m, "N1");
  auto* n2 = input(m, "N2");
  auto* n3 = input(m, "N3");
  auto* n6 = input(m, "N6");
  auto* n7 = input(m, "N7");
  auto* n22 = output(m, "N22");
  auto* n23 = output(m, "N23");
  auto* n10 = wire(m, "N10");
  auto* n11 = wire(m, "N11");
  auto* n16 = wire(m, "N16");
  auto* n19 = wire(m, "N19");
  gate(m, "vc_nand", "NAND2_1", {sn(n10), sn(n1), sn(n3)});
  gate(m, "vc_nand", "NAND2_2", {sn(n11), sn(n3), sn(n6)});
  gate(m, "vc_nand", "NAND2_3", {sn(n16), sn(n2), sn(n11)});
  gate(m, "vc_nand", "NAND2_4", {sn(n19), sn(n11), sn(n7)});
  gate(m, "vc_nand", "NAND2_5", {sn(n22), sn(n10), sn(n16)});
  gate(m, "vc_nand", "NAND2_6", {sn(n23), sn(n16), sn(n19)});
  return m;
}

TEST_F(Writers, C17CompiledCircuit) {
  vc::vc_id* m = c17();
  ASSERT_EQ(compile_top(m), 0);
  Ckt c = read_ckt(path("c17.ckt"));
  EXPECT_EQ(c.flags, 0x100);
  EXPECT_EQ(c.outputs, 2);
  EXPECT_EQ(c.inputs, 5);
  EXPECT_EQ(c.ports, 7);
  EXPECT_EQ(c.elements, 6);
  EXPECT_EQ(c.nets, 11);
  EXPECT_EQ(c.reserved, 0);
  EXPECT_EQ(c.version, 4);
  // Output ports first; port numbers are positions in the port list (the
  // ports were declared in the order N1 N2 N3 N6 N7 N22 N23).
  const std::vector<std::pair<int, int>> ports = {{6, 1}, {7, 2}, {1, 3}, {2, 4},
                                                  {3, 5}, {4, 6}, {5, 7}};
  ASSERT_EQ(c.port_records.size(), ports.size());
  for (std::size_t i = 0; i < ports.size(); ++i) {
    EXPECT_EQ(c.port_records[i].first, ports[i].first) << i;
    EXPECT_EQ(c.port_records[i].second, ports[i].second) << i;
  }
  // NAND2_1 (N10; N1, N3): N10 is the first internal net (8).
  const CktElement& e = c.els[0];
  EXPECT_EQ(e.type, 17);
  EXPECT_EQ(e.size, 12 + 3 * 8 + 4 * 4);
  ASSERT_EQ(e.pins.size(), 3u);
  EXPECT_EQ(e.pins[0].dir, 1);
  EXPECT_EQ(e.pins[0].net, 8);
  EXPECT_EQ(e.pins[1].dir, 2);
  EXPECT_EQ(e.pins[1].net, 3);
  EXPECT_EQ(e.pins[2].net, 5);
  EXPECT_EQ(e.params, (std::vector<std::int32_t>{0, 0, 6, 6}));

  // The name file: 11 net lines, then the elements.
  auto nets = nnm_nets(path("c17.nnm"), 11);
  ASSERT_EQ(nets.size(), 11u);
  EXPECT_EQ(nets[0].name, "N22");
  EXPECT_EQ(nets[0].drivers, 1);
  EXPECT_EQ(nets[0].loads, 0);
  EXPECT_EQ(nets[2].name, "N1");
  EXPECT_EQ(nets[2].drivers, 0);
  EXPECT_EQ(nets[2].loads, 1);
  EXPECT_EQ(nets[9].name, "N16");
  EXPECT_EQ(nets[9].loads, 2);
  EXPECT_EQ(lines(path("c17.nnm"))[0], "    1\t    1     0     0\tN22");
  EXPECT_EQ(nnm_elements(path("c17.nnm"), 11),
            (std::vector<std::string>{"NAND2_1", "NAND2_2", "NAND2_3", "NAND2_4", "NAND2_5",
                                      "NAND2_6"}));
  EXPECT_EQ(lines(path("c17.nnm"))[11], "    1  NAND2_1");

  // No initial states, no primitives, no map without -uname.
  EXPECT_EQ(kyp::test::read_file(path("c17.ins")), "");
  EXPECT_FALSE(std::filesystem::exists(path("c17.prm")));
  EXPECT_FALSE(std::filesystem::exists(path("c17.kypunm")));
}

// The same files checked by the independent decoder of the end-to-end
// tests against the ISCAS-85 netlist c17.v.
TEST_F(Writers, C17MatchesTheNetlistForTheIndependentDecoder) {
  KYP_REQUIRE_CIRCUITS(circuits);
  ASSERT_EQ(compile_top(c17()), 0);
  std::filesystem::copy_file(circuits / "iscas85" / "c17.v", path("c17.v"));
  const auto script = kyp::test::source_dir() / "vlcc" / "tests" / "data" / "check_ckt.py";
  kyp::test::RunOptions opt;
  opt.cwd = dir_.path();
  auto r = kyp::test::run({"python3", script.string(), "c17.v", "c17", "none"}, opt);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(Writers, C17FaultListAndHierarchyNames) {
  vc::vc_id* m = c17();
  ASSERT_EQ(compile_top(m), 0);
  auto fl = lines(path("c17.flt"));
  ASSERT_FALSE(fl.empty());
  // The header carries the circuit file's modification time.
  std::istringstream h(fl[0]);
  long format = 0, stamp = 0, count = 0;
  h >> format >> stamp >> count;
  EXPECT_EQ(format, 202);
  struct stat st{};
  ASSERT_EQ(::stat(path("c17.ckt").c_str(), &st), 0);
  EXPECT_EQ(stamp, static_cast<long>(st.st_mtime));
  EXPECT_EQ(count, 6 * 3 * 2);
  ASSERT_EQ(fl.size(), 1u + 36u);
  EXPECT_EQ(fl[1], "1\t1\t0\t0");
  EXPECT_EQ(fl[2], "1\t1\t1\t0");
  EXPECT_EQ(fl[6], "1\t3\t1\t0");
  EXPECT_EQ(fl[36], "6\t3\t1\t0");

  // One model, one component (the root) with its 7 ports, 6 elements and
  // the 4 internal nets.
  Be be(kyp::test::read_file(path("c17.nam")));
  EXPECT_EQ(be.i32(), 3400);
  EXPECT_EQ(be.i32(), 1);
  EXPECT_EQ(be.i32(), 1);
  EXPECT_EQ(be.name(), "c17");
  EXPECT_EQ(be.i32(), 0);  // flags
  EXPECT_EQ(be.i32(), 7);
  EXPECT_EQ(be.i32(), 6);
  EXPECT_EQ(be.i32(), 4);
  std::vector<std::string> names;
  for (int i = 0; i < 17; ++i) names.push_back(be.name());
  EXPECT_EQ(names[0], "N1");
  EXPECT_EQ(names[6], "N23");
  EXPECT_EQ(names[7], "NAND2_1");
  EXPECT_EQ(names[13], "N10");
  EXPECT_EQ(names[16], "N19");
  EXPECT_EQ(be.i32(), 1);  // model number of the component
  const int dirs[7] = {2, 2, 2, 2, 2, 1, 1};
  const int nets[7] = {3, 4, 5, 6, 7, 1, 2};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(be.i32(), dirs[i]);
    EXPECT_EQ(be.i32(), nets[i]);
  }
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(be.i32(), i);
  for (int i = 8; i <= 11; ++i) EXPECT_EQ(be.i32(), i);
  EXPECT_TRUE(be.at_end());
}

// A top module with one instance of a cell that holds an and gate and an
// internal net; the cell's output drives the top's output.
TEST_F(Writers, HierarchyNamesPathsAndComponents) {
  vc::vc_id* cell = module("cell");
  auto* a = input(cell, "a");
  auto* b = input(cell, "b");
  auto* y = output(cell, "y");
  auto* n = wire(cell, "n");
  gate(cell, "vc_and", "g1", {sn(n), sn(a), sn(b)});
  gate(cell, "vc_not", "g2", {sn(y), sn(n)});

  vc::vc_id* top = module("top");
  auto* i1 = input(top, "i1");
  auto* i2 = input(top, "i2");
  auto* o = output(top, "o", 2);
  instance(top, cell, "u1", {sn(i1), sn(i2), sn(o, 1)});
  instance(top, cell, "u2", {sn(i2), sn(i1), sn(o, 0)});
  ASSERT_EQ(compile_top(top), 0);

  Ckt c = read_ckt(path("top.ckt"));
  EXPECT_EQ(c.outputs, 2);
  EXPECT_EQ(c.inputs, 2);
  EXPECT_EQ(c.elements, 4);
  EXPECT_EQ(c.nets, 6);  // 4 port bits, u1.n, u2.n
  auto nets = nnm_nets(path("top.nnm"), 6);
  EXPECT_EQ(nets[0].name, "o[1]");
  EXPECT_EQ(nets[4].name, "u1.n");
  EXPECT_EQ(nets[5].name, "u2.n");
  EXPECT_EQ(nnm_elements(path("top.nnm"), 6),
            (std::vector<std::string>{"u1.g1", "u1.g2", "u2.g1", "u2.g2"}));
  // The inverter of u2 drives o[0] (net 2).
  EXPECT_EQ(c.els[3].pins[0].net, 2);

  Be be(kyp::test::read_file(path("top.nam")));
  EXPECT_EQ(be.i32(), 3400);
  EXPECT_EQ(be.i32(), 2);  // models: top (1), cell (2)
  EXPECT_EQ(be.i32(), 3);  // components: u1, u2, root
  EXPECT_EQ(be.name(), "top");
  EXPECT_EQ(be.i32(), 0);
  EXPECT_EQ(be.i32(), 4);  // ports i1 i2 o[1] o[0]
  EXPECT_EQ(be.i32(), 2);  // components u1 u2
  EXPECT_EQ(be.i32(), 0);
  for (const char* s : {"i1", "i2", "o[1]", "o[0]", "u1", "u2"}) EXPECT_EQ(be.name(), s);
  EXPECT_EQ(be.name(), "cell");
  EXPECT_EQ(be.i32(), 0);
  EXPECT_EQ(be.i32(), 3);
  EXPECT_EQ(be.i32(), 2);
  EXPECT_EQ(be.i32(), 1);
  for (const char* s : {"a", "b", "y", "g1", "g2", "n"}) EXPECT_EQ(be.name(), s);
  // Component 1: u1, model 2, ports on nets 3 4 1, elements 1 2, node u1.n.
  EXPECT_EQ(be.i32(), 2);
  for (int v : {2, 3, 2, 4, 1, 1}) EXPECT_EQ(be.i32(), v);
  EXPECT_EQ(be.i32(), 1);
  EXPECT_EQ(be.i32(), 2);
  EXPECT_EQ(be.i32(), 5);
  // Component 2: u2.
  EXPECT_EQ(be.i32(), 2);
  for (int v : {2, 4, 2, 3, 1, 2}) EXPECT_EQ(be.i32(), v);
  EXPECT_EQ(be.i32(), 3);
  EXPECT_EQ(be.i32(), 4);
  EXPECT_EQ(be.i32(), 6);
  // Component 3: the root, last, with its children -1 and -2.
  EXPECT_EQ(be.i32(), 1);
  for (int v : {2, 3, 2, 4, 1, 1, 1, 2}) EXPECT_EQ(be.i32(), v);
  EXPECT_EQ(be.i32(), -1);
  EXPECT_EQ(be.i32(), -2);
  EXPECT_TRUE(be.at_end());
}

TEST_F(Writers, InoutPortGetsInputSideAndDelayElement) {
  vc::vc_id* m = module("bidi");
  auto* a = input(m, "a");
  auto* x = inout(m, "x");
  auto* en = input(m, "en");
  gate(m, "vc_bufif1", "t", {sn(x), sn(a), sn(en)});
  ASSERT_EQ(compile_top(m), 0);
  Ckt c = read_ckt(path("bidi.ckt"));
  EXPECT_EQ(c.outputs, 1);
  EXPECT_EQ(c.inputs, 3);
  EXPECT_EQ(c.ports, 4);
  // Records: x (output side, number after all ports), then a, en, x___I
  // (its position in the port list).
  auto nets = nnm_nets(path("bidi.nnm"), c.nets);
  ASSERT_EQ(c.port_records.size(), 4u);
  EXPECT_EQ(c.port_records[0].first, 4);
  EXPECT_EQ(nets[static_cast<std::size_t>(c.port_records[0].second - 1)].name, "x");
  EXPECT_EQ(c.port_records[3].first, 2);
  EXPECT_EQ(nets[static_cast<std::size_t>(c.port_records[3].second - 1)].name, "x___I");
  // The delay element drives x from x___I; with the bufif1 inside, x has
  // two drivers and gets a wire gate.
  ASSERT_EQ(c.elements, 3);
  const int x_net = c.port_records[0].second;
  EXPECT_EQ(c.els[0].type, 36);
  EXPECT_EQ(c.els[0].params, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(c.els[0].pins[1].net, c.port_records[3].second);
  EXPECT_EQ(nnm_elements(path("bidi.nnm"), c.nets)[0], "BIDIR_GATE___1");
  EXPECT_EQ(c.els[1].type, 43);
  EXPECT_EQ(c.els[1].params, (std::vector<std::int32_t>{0, 0, 0, 6, 6}));
  EXPECT_EQ(c.els[2].type, 35);
  ASSERT_EQ(c.els[2].pins.size(), 3u);
  EXPECT_EQ(c.els[2].pins[0].net, x_net);
  EXPECT_EQ(c.els[2].pins[1].net, c.els[0].pins[0].net);
  EXPECT_EQ(c.els[2].pins[2].net, c.els[1].pins[0].net);
  EXPECT_EQ(nets[static_cast<std::size_t>(x_net - 1)].drivers, 1);
}

TEST_F(Writers, NetKindsAndInitialStates) {
  vc::vc_id* m = module("kinds");
  auto* a = input(m, "a");
  struct Case {
    const char* name;
    std::uint8_t type;
    std::uint8_t charge;
    int kind;
  };
  const Case cases[] = {{"w", vc::NET_WIRE, 1, 0},     {"t", vc::NET_TRI, 1, 0},
                        {"wo", vc::NET_WOR, 1, 1},     {"wa", vc::NET_TRIAND, 1, 2},
                        {"rs", vc::NET_TRIREG, 0, 3},  {"rm", vc::NET_TRIREG, 1, 4},
                        {"rl", vc::NET_TRIREG, 2, 5},  {"t0", vc::NET_TRI0, 1, 6},
                        {"t1", vc::NET_TRI1, 1, 7},    {"s0", vc::NET_SUPPLY0, 1, 8},
                        {"s1", vc::NET_SUPPLY1, 1, 9}};
  for (const Case& k : cases) {
    vc::vc_id* id = wire(m, k.name, 0, k.type);
    vc::decl_of(id)->charge = k.charge;
  }
  auto* esc = wire(m, "a+b");
  auto* v = wire(m, "v", 4);
  sn(esc)->initial_state = '1';
  sn(v, 3)->initial_state = '0';
  sn(a)->initial_state = 'x';
  gate(m, "vc_buf", "g", {sn(esc), sn(a)});
  ASSERT_EQ(compile_top(m), 0);
  auto nets = nnm_nets(path("kinds.nnm"), 1 + 11 + 1 + 4);
  for (const Case& k : cases) {
    bool found = false;
    for (const NnmNet& n : nets) {
      if (n.name == k.name) {
        EXPECT_EQ(n.kind, k.kind) << k.name;
        found = true;
      }
    }
    EXPECT_TRUE(found) << k.name;
  }
  EXPECT_EQ(kyp::test::read_file(path("kinds.ins")), "SET\ta\tx\nSET\t\\a+b\t1\nSET\tv[3]\t0\n");
}

TEST_F(Writers, UserDefinedPrimitiveLibrary) {
  vc::vc_id* mux = udp("mux", {"y", "s", "a", "b"}, false, 1,
                       {"0 1 ? : 1", "0 0 ? : 0", "1 ? 1 : 1", "1 ? 0 : 0", "x - b : x"});
  vc::vc_id* ff = udp("ff", {"q", "d", "c"}, true, 3,
                      {"? (01) : ? : 1", "0 (0x) : ? : -", "? (?1) : ? : *", "? n : ? : -"});
  vc::vc_id* m = module("u");
  auto* s = input(m, "s");
  auto* a = input(m, "a");
  auto* b = input(m, "b");
  auto* y = output(m, "y", 3);
  udp_instance(m, ff, "f1", {sn(y, 2), sn(a), sn(s)});
  udp_instance(m, mux, "m1", {sn(y, 1), sn(s), sn(a), sn(b)});
  udp_instance(m, ff, "f2", {sn(y, 0), sn(b), sn(s)});
  ASSERT_EQ(compile_top(m), 0);

  Ckt c = read_ckt(path("u.ckt"));
  ASSERT_EQ(c.elements, 3);
  EXPECT_EQ(c.els[0].type, 4097);  // ff, met first
  EXPECT_EQ(c.els[1].type, 4098);
  EXPECT_EQ(c.els[2].type, 4097);
  EXPECT_EQ(c.els[0].params, (std::vector<std::int32_t>{0, 0, 6, 6}));

  Be be(kyp::test::read_file(path("u.prm")));
  EXPECT_EQ(be.i32(), 0);
  EXPECT_EQ(be.i32(), 1);
  EXPECT_EQ(be.i32(), 2);
  // ff: 2 inputs, sequential, initial 1, 4 rows of width 4.
  for (int v : {2, 0, 3, 4, 4}) EXPECT_EQ(be.i32(), v);
  for (const char* n : {"ff", "q", "d", "c"}) EXPECT_EQ(be.name(), n);
  const int ff_rows[4][4] = {{7, 9, 7, 3}, {2, 14, 7, 8}, {7, 22, 7, 13}, {7, 12, 7, 8}};
  for (const auto& row : ff_rows) {
    for (int v : row) EXPECT_EQ(be.byte(), v);
  }
  // mux: 3 inputs, combinational, 5 rows of width 4.
  for (int v : {3, 1, 1, 5, 4}) EXPECT_EQ(be.i32(), v);
  for (const char* n : {"mux", "y", "s", "a", "b"}) EXPECT_EQ(be.name(), n);
  const int mux_rows[5][4] = {{2, 3, 7, 3}, {2, 2, 7, 2}, {3, 7, 3, 3}, {3, 7, 2, 2}, {4, 8, 6, 4}};
  for (const auto& row : mux_rows) {
    for (int v : row) EXPECT_EQ(be.byte(), v);
  }
  EXPECT_TRUE(be.at_end());
}

TEST_F(Writers, TableSymbolCodes) {
  struct Case {
    std::uint8_t sym, from, to;
    int code;
  };
  const Case cases[] = {
      {'0', 0, 0, 2},   {'1', 0, 0, 3},   {'x', 0, 0, 4},   {'X', 0, 0, 4},   {'b', 0, 0, 6},
      {'B', 0, 0, 6},   {'?', 0, 0, 7},   {'-', 0, 0, 8},   {'z', 0, 0, 8},   {'r', 0, 0, 9},
      {'R', 0, 0, 9},   {'f', 0, 0, 10},  {'p', 0, 0, 11},  {'N', 0, 0, 12},  {'*', 0, 0, 13},
      {0, '0', '1', 9}, {0, '1', '0', 10}, {0, '0', 'x', 14}, {0, '0', '?', 15}, {0, '1', 'X', 16},
      {0, '1', '?', 17}, {0, 'x', '0', 18}, {0, 'x', '1', 19}, {0, 'x', '?', 20}, {0, 'x', 'b', 20},
      {0, '?', '0', 21}, {0, '?', '1', 22}, {0, '?', 'x', 23}, {0, 'b', 'x', 23}, {0, '?', '?', 24},
      {0, '0', 'b', 9}, {0, 'b', '1', 9},  {0, 'b', '0', 10}, {0, '1', 'b', 10}, {0, '0', '0', 8},
      {0, '?', 'b', 8}, {0, 'q', '1', 8},
  };
  for (const Case& k : cases) {
    vc::vc_udpsymbol s{k.sym, k.from, k.to};
    EXPECT_EQ(vc::udpsym2char(&s), k.code) << k.sym << k.from << k.to;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(vc::get_udp_init_val(bits("0")), 2);
  EXPECT_EQ(vc::get_udp_init_val(bits("1")), 3);
  EXPECT_EQ(vc::get_udp_init_val(bits("X")), 4);
  EXPECT_EQ(vc::get_udp_init_val(num(1)), 3);
  EXPECT_EQ(vc::get_udp_init_val(num(0)), 2);
  EXPECT_EQ(vc::get_udp_init_val(num(2)), 0);
  EXPECT_EQ(vc::get_udp_init_val(bits("10")), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "illegal initial value in UDP initial statement"),
            std::string::npos);
  EXPECT_EQ(vc::get_udp_default_val(), 1);
}

TEST_F(Writers, UniqueNameMapListsRenamedTerminals) {
  vc::vc_id* m = module("un");
  auto* a = input(m, "a");
  auto* v = input(m, "v", 2);
  auto* y = output(m, "y");
  auto* z = output(m, "z");
  gate(m, "vc_and", "g1", {sn(y), sn(a), sn(v, 1)});
  gate(m, "vc_not", "g2", {sn(z), nullptr});
  vc::uname_flg = 1;
  ASSERT_EQ(compile_top(m), 0);
  vc::uname_flg = 0;
  // g1's terminals name the port bits themselves (y, a, v[1]): the name
  // v[1] differs from its declaration name v, so the line is written; g2's
  // empty input is named by its generated net.
  EXPECT_EQ(kyp::test::read_file(path("un.kypunm")), " 2\n1  y a v[1] \n");
}

TEST_F(Writers, FaultSuppressedInstancesMarkPinsAndLeaveFaultsOut) {
  // A cell compiled under suppress_faults and enable_portfaults: its pins on
  // port nets keep their faults, the others are ignored.
  vc::vc_id* cell = module("cell", vc::MODFLAG_SUPPRESS_FAULTS | vc::MODFLAG_ENABLE_PORTFAULTS);
  auto* a = input(cell, "a");
  auto* y = output(cell, "y");
  auto* n = wire(cell, "n");
  gate(cell, "vc_not", "g1", {sn(n), sn(a)});
  gate(cell, "vc_not", "g2", {sn(y), sn(n)});
  vc::vc_id* top = module("top");
  auto* i = input(top, "i");
  auto* o = output(top, "o");
  instance(top, cell, "u", {sn(i), sn(o)});
  ASSERT_EQ(compile_top(top), 0);
  Ckt c = read_ckt(path("top.ckt"));
  ASSERT_EQ(c.elements, 2);
  EXPECT_EQ(c.els[0].pins[0].dir, 9);   // g1 output on u.n
  EXPECT_EQ(c.els[0].pins[1].dir, 2);   // g1 input on the port net i
  EXPECT_EQ(c.els[1].pins[0].dir, 1);   // g2 output on the port net o
  EXPECT_EQ(c.els[1].pins[1].dir, 10);  // g2 input on u.n
  auto fl = lines(path("top.flt"));
  EXPECT_EQ(fl, (std::vector<std::string>{fl[0], "1\t2\t0\t0", "1\t2\t1\t0", "2\t1\t0\t0",
                                          "2\t1\t1\t0"}));
  EXPECT_EQ(fl[0].substr(fl[0].rfind('\t')), "\t4");
  // The model's flag word: cell, faults suppressed, port faults: 2 | 4.
  Be be(kyp::test::read_file(path("top.nam")));
  be.i32();
  be.i32();
  be.i32();
  EXPECT_EQ(be.name(), "top");
  for (int k = 0; k < 4; ++k) be.i32();
  for (int k = 0; k < 3; ++k) be.name();
  EXPECT_EQ(be.name(), "cell");
  EXPECT_EQ(be.i32(), 6);
}

// A module used by two top levels lists, in each hierarchy name file, the
// nets added to its instance in that top level.
TEST_F(Writers, SharedModuleListsItsOwnAddedNetsPerTopLevel) {
  vc::vc_id* cell = module("cell");
  auto* a = input(cell, "a");
  gate(cell, "vc_and", "g", {nullptr, sn(a), sn(a)});
  vc::vc_id* tops[2];
  for (int k = 0; k < 2; ++k) {
    tops[k] = module(k == 0 ? "one" : "two");
    auto* i = input(tops[k], "i");
    instance(tops[k], cell, "u", {sn(i)});
  }
  ASSERT_EQ(compile_top(tops[0]), 0);
  ASSERT_EQ(compile_top(tops[1]), 0);
  Be be(kyp::test::read_file(path("two.nam")));
  for (int k = 0; k < 3; ++k) be.i32();
  EXPECT_EQ(be.name(), "two");
  for (int k = 0; k < 4; ++k) be.i32();
  EXPECT_EQ(be.name(), "i");
  EXPECT_EQ(be.name(), "u");
  EXPECT_EQ(be.name(), "cell");
  be.i32();
  EXPECT_EQ(be.i32(), 1);  // port a
  EXPECT_EQ(be.i32(), 1);  // component g
  EXPECT_EQ(be.i32(), 1);  // node: the net of g's unconnected output
  EXPECT_EQ(be.name(), "a");
  EXPECT_EQ(be.name(), "g");
  EXPECT_EQ(be.name(), "g_2UNUSED");
}

// A chain of n inverters from input a to output y.
vc::vc_id* chain(const char* name, int n) {
  vc::vc_id* m = module(name);
  auto* a = input(m, "a");
  auto* y = output(m, "y");
  auto* w = wire(m, "w", n);
  vc::snet* prev = sn(a);
  for (int i = 0; i < n; ++i) {
    vc::snet* out = i + 1 == n ? sn(y) : sn(w, i);
    gate(m, "vc_not", ("inv" + std::to_string(i)).c_str(), {out, prev});
    prev = out;
  }
  return m;
}

std::set<std::string> folder(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

TEST_F(Writers, FailedWriteKeepsTheOldFilesAndLeavesNoTemporaries) {
  kyp::test::write_file(path("chain.ckt"), "old circuit");
  kyp::test::write_file(path("chain.nnm"), "old names");
  vc::vc_id* m = chain("chain", 400);
  // A file size limit of 4 KB makes the writes fail as on a full disk.
  auto run_limited = [m] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    compile_top(m);
    std::exit(0);
  };
  EXPECT_EXIT(run_limited(), testing::ExitedWithCode(6), "KYP/VLCC ABORT: Cannot close output file `chain\\.[a-z]+'");
  EXPECT_EQ(folder(dir_.path()), (std::set<std::string>{"chain.ckt", "chain.nnm"}));
  EXPECT_EQ(kyp::test::read_file(path("chain.ckt")), "old circuit");
}

TEST_F(Writers, StaleLibraryAndMapOfAnEarlierRunAreRemoved) {
  kyp::test::write_file(path("chain.prm"), "old primitives");
  kyp::test::write_file(path("chain.kypunm"), "old map");
  kyp::test::write_file(path("other.prm"), "another model");
  ASSERT_EQ(compile_top(chain("chain", 3)), 0);
  EXPECT_EQ(folder(dir_.path()),
            (std::set<std::string>{"chain.ckt", "chain.nnm", "chain.ins", "chain.nam", "chain.flt",
                                   "other.prm"}));
}

}  // namespace
