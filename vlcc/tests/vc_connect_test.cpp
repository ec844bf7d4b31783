// Instance connections (scalar connection lists, width warnings, constants,
// named lists, the supply-output rule) and port-fault gates.
#include "vlcc/vc_connect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlcc/tests/vc_build.h"
#include "vlcc/vc_library.h"

namespace {

using namespace vcb;
using Names = std::vector<std::string>;

class VcConnect : public ElabFixture {
 protected:
  // Resolves the masters of the source modules, chooses the top levels and
  // scalarises the connections of every module of the design.
  void elaborate(bool port_gates = false) {
    vc::resolve_from_sources();
    xreflist* work = makelist();
    ASSERT_GT(vc::choose_top_levels(work), 0);
    ASSERT_EQ(vc::resolve_from_libraries(work), 1);
    vc::classify_instances(work);
    for (xreflist* c = work->next; c != work; c = c->next) {
      auto* m = static_cast<vc_id*>(c->value);
      vc::scalarize_inst_pclist(m);
      vc::build_scalar_net_and_assign_net_number(m);
      if (port_gates) vc::build_iports_fanout_and_insert_pfgates(m);
    }
  }
  // The master `m` with ports x, y and a 4-bit z.
  void master_m() {
    module("m", {port("x"), port("y"), port("z")});
    input({"x", "y"});
    input({"z"}, 3, 0);
    end();
  }
};

TEST_F(VcConnect, OrderedConnectionsAreWidthAdjusted) {
  master_m();
  module("top", {});
  wire({"a", "b"});
  wire({"w8"}, 7, 0);
  wire({"w2"}, 1, 0);
  vc_id* short_list = inst("m", "u1", {id("a"), id("b")});
  vc_id* wide = inst("m", "u2", {id("a"), id("b"), id("w8")});
  vc_id* narrow = inst("m", "u3", {id("a"), id("b"), id("w2")});
  vc_id* one = inst("m", "u4", {nullptr, id("b"), sized("1")});
  vc_id* bits = inst("m", "u5", {id("a"), id("b"), sized("1x01")});
  vc_id* unknown = inst("m", "u6", {id("a"), id("b"), sized("x")});
  vc_id* extra = inst("m", "u7", {id("a"), id("b"), id("a"), id("b")});
  end();
  elaborate();
  EXPECT_EQ(conns(short_list), (Names{"a", "b", "-", "-", "-", "-"}));
  EXPECT_FALSE(logged("shorter than module port list"));  // only with -all_warnings
  EXPECT_EQ(conns(wide), (Names{"a", "b", "w8[3]", "w8[2]", "w8[1]", "w8[0]"}));
  EXPECT_TRUE(logged("WARNING: instance connection element longer than port (inst u2 in module top)"));
  EXPECT_EQ(conns(narrow), (Names{"a", "b", "-", "-", "w2[1]", "w2[0]"}));
  EXPECT_TRUE(logged("WARNING: instance connection element shorter than port (inst u3 in module top)"));
  EXPECT_EQ(conns(one), (Names{"-", "b", "-", "-", "-", "KYP_SUPPLY1"}));
  EXPECT_EQ(conns(bits), (Names{"a", "b", "KYP_SUPPLY1", "-", "KYP_SUPPLY0", "KYP_SUPPLY1"}));
  // A single x bit stays one unconnected bit, padded to the port's width.
  EXPECT_EQ(conns(unknown), (Names{"a", "b", "-", "-", "-", "-"}));
  EXPECT_EQ(conns(extra), (Names{"a", "b", "-", "-", "-", "a"}));
  EXPECT_TRUE(logged("WARNING: instance connection list longer than module port list (inst u7 in module top)"));
  EXPECT_EQ(vc::get_hard_error_count(), 0);
  // The written connections of module instances are released.
  EXPECT_EQ(vc::inst_of(wide)->connections->list, nullptr);
}

TEST_F(VcConnect, ShortListWarnsWithAllWarnings) {
  vc::all_warnings_selected = 1;
  master_m();
  module("top", {});
  inst("m", "u1", {id("a")});
  end();
  elaborate();
  EXPECT_TRUE(logged("WARNING: instance connection list shorter than module port list (inst u1 in module top)"));
}

TEST_F(VcConnect, NamedConnections) {
  module("m", {port("x"), named("bus", ppart("v", 3, 2)), port("z")});
  input({"x", "z"});
  input({"v"}, 3, 0);
  wire({"inner"});
  end();
  module("top", {});
  wire({"a", "b"});
  wire({"p"}, 1, 0);
  vc_id* ok = inst_named("m", "u1", {{"z", id("b")}, {"bus", id("p")}, {"inner", id("a")}});
  vc_id* empty = inst_named("m", "u2", {{"x", nullptr}, {"z", id("a")}});
  end();
  elaborate();
  // x is matched by no formal, bus by the external name; `inner' is an
  // internal net of the master: it passes the check and is ignored.
  EXPECT_EQ(conns(ok), (Names{"-", "p[1]", "p[0]", "b"}));
  EXPECT_EQ(conns(empty), (Names{"-", "-", "-", "a"}));
  EXPECT_EQ(vc::get_hard_error_count(), 0);
}

TEST_F(VcConnect, LongNamedListsMatchEveryPort) {
  // More named connections than are searched in place: they are indexed.
  std::vector<std::string> n;
  for (int i = 0; i < 40; ++i) n.push_back("p" + std::to_string(i));
  vc::vc_declare_module("wide");
  xreflist* ports = vc::module_of(vc::current_module_id)->ports;
  for (const std::string& p : n) list_append(port(p.c_str()), ports);
  for (const std::string& p : n) input({p.c_str()});
  end();
  module("top", {});
  vc_id* u = vc::declare_ident(vc::currentscope, "u", vc::ID_INSTANCE);
  xreflist* named_list = makelist();
  for (int i = 39; i >= 0; --i) {  // written in reverse order, every other one
    if (i % 2) continue;
    const std::string net = "n" + std::to_string(i);
    list_append(vc::make_named_port_connect(n[i], id(net.c_str())), named_list);
  }
  list_append(vc::make_named_port_connect("p0", id("late")), named_list);  // a second p0
  vc::inst_of(u)->connections = vc::make_port_connect_list(1, named_list);
  vc::component_instantiation("wide", makelist(), list_of({u}), 1);
  list_append(u, vc::module_of(vc::current_module_id)->instances);
  end();
  elaborate();
  Names expect;
  for (int i = 0; i < 40; ++i) expect.push_back(i % 2 ? "-" : "n" + std::to_string(i));
  EXPECT_EQ(conns(u), expect);  // the first p0 wins
}

TEST_F(VcConnect, BadConnectionsAreErrors) {
  master_m();
  module("top", {});
  wire({"a"});
  vc_id* bad = inst_named("m", "u1", {{"x", id("a")}, {"nope", id("a")}});
  gate("vc_and", "g", {});
  vc::inst_of(vc::finddecl("g", vc::currentscope))->connections =
      vc::make_port_connect_list(1, list_of({vc::make_named_port_connect("a", id("a"))}));
  inst("m", "u2", {vctest::bin(vc::EX_ADD, id("a"), id("a"))});
  end();
  elaborate();
  EXPECT_TRUE(logged("ERROR: `nope' not a formal port in named port connection list (instance `u1' in module `top')"));
  EXPECT_EQ(vc::inst_of(bad)->scalar_count, 0);
  EXPECT_TRUE(logged("ERROR: named port connection list not allowed for gate instance (instance `g' in module `top')"));
  EXPECT_TRUE(logged("ERROR: unsupported expression in terminal list (instance `u2' in module `top')"));
  EXPECT_EQ(vc::get_hard_error_count(), 3);
}

TEST_F(VcConnect, GateDrivingASupplyNetLosesItsOutput) {
  module("top", {});
  nets({"gnd"}, vc::NET_SUPPLY0);
  wire({"y", "a", "b"});
  vc_id* g1 = gate("vc_and", "g1", {id("gnd"), id("a"), id("b")});
  vc_id* g2 = gate("vc_and", "g2", {id("y"), id("gnd"), id("b")});
  vc_id* sw = gate("vc_tranif1", "s1", {id("gnd"), id("a"), id("b")});
  end();
  elaborate();
  EXPECT_EQ(conns(g1), (Names{"-", "a", "b"}));
  EXPECT_TRUE(logged("WARNING: gate driving supply0 or supply1 - output made unconnected (inst `g1' in module `top')"));
  EXPECT_EQ(conns(g2), (Names{"y", "gnd", "b"}));
  EXPECT_EQ(conns(sw), (Names{"gnd", "a", "b"}));  // a switch may connect to a supply net
}

TEST_F(VcConnect, UdpInstances) {
  vc_id* u = vc::vc_declare_UDP("mux");
  vc::decl_class = vc::ID_UDP_TERMINAL;
  vc::decl_list = makelist();
  for (const char* t : {"q", "a", "b", "s"}) vc::process_varlist(t);
  vc::udp_of(u)->terminals = vc::decl_list;
  vc::vc_process_UDP(makelist());
  module("top", {});
  wire({"y", "a"});
  wire({"v"}, 1, 0);
  vc_id* ordered = inst("mux", "p1", {id("y"), id("v")});
  vc_id* named_list = inst_named("mux", "p2", {{"s", id("a")}, {"q", id("y")}});
  inst("mux", "p3", {id("y"), part("v", 1, 0)});
  end();
  elaborate();
  // Terminals and connections are walked together: the vector v gives two
  // entries for terminal a, and b and s get one null entry each.
  EXPECT_EQ(conns(ordered), (Names{"y", "v[1]", "v[0]", "-", "-"}));
  EXPECT_EQ(conns(named_list), (Names{"y", "-", "-", "a"}));
  EXPECT_TRUE(logged("ERROR: unsupported expression in terminal list (instance `p3' in module `top')"));
}

TEST_F(VcConnect, PortFaultGatesOnInputsWithFanoutAboveOne) {
  vc::supress_faults = 1;
  vc::enable_portfaults = 1;
  module("cell", {port("a"), port("b"), port("y")});
  input({"a", "b"});
  output({"y"});
  wire({"n1", "n2"});
  vc_id* g1 = gate("vc_and", "g1", {id("n1"), id("a"), id("b")});
  vc_id* g2 = gate("vc_or", "g2", {id("n2"), id("a"), id("n1")});
  vc_id* g3 = gate("vc_xor", "g3", {id("y"), id("a"), id("n2")});
  vc_id* cell = end();
  vc::init_compdirs();
  module("top", {});
  inst("cell", "c1", {id("p"), id("q"), id("r")});
  end();
  elaborate(true);
  const vc::vc_module* m = vc::module_of(cell);
  // a fans out to three gates, b to one: one gate, on a.
  ASSERT_EQ(list_element_count(m->pf_instances), 1);
  auto* pf = static_cast<vc_id*>(m->pf_instances->next->value);
  EXPECT_STREQ(pf->name, "PORTFAULT_GATE_1");
  EXPECT_STREQ(vc::inst_of(pf)->master_name, "del");
  EXPECT_EQ(conns(pf), (Names{"PORTFAULT_NET_1", "a"}));
  EXPECT_EQ(names(m->pf_nets), (Names{"PORTFAULT_NET_1"}));
  EXPECT_EQ(conns(g1), (Names{"n1", "PORTFAULT_NET_1", "b"}));
  EXPECT_EQ(conns(g2), (Names{"n2", "PORTFAULT_NET_1", "n1"}));
  EXPECT_EQ(conns(g3), (Names{"y", "PORTFAULT_NET_1", "n2"}));
  EXPECT_EQ(vc::finddecl_in_scope("PORTFAULT_GATE_1", m->scope), pf);
  EXPECT_EQ(vc::get_hard_error_count(), 0);
}

}  // namespace
