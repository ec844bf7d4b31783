// Elaboration of a top level: driven inputs, port collapse and merging,
// tran gates, wired nets, delays and strengths, outputs on supply nets,
// unconnected terminals and hierarchical references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlcc/tests/vc_design.h"

using vc::toplevel_of;

namespace {

using namespace vctest;

class Flatten : public DesignTest {
 protected:
  vc::ckthead* ckt(vc::vc_id* top) { return vc::module_of(top)->circuit; }

  // The surviving or merged net of the circuit with this local name (and
  // owner path), or null.
  vc::xpnet* net(vc::vc_id* top, const std::string& written) {
    vc::ckthead* c = ckt(top);
    for (xreflist* l : {c->output_nets, c->input_nets, c->inout_nets, c->inout_input_nets,
                             c->internal_nets}) {
      for (xreflist* x = l->next; x != l; x = x->next) {
        auto* n = static_cast<vc::xpnet*>(x->value);
        if (vc::written_net_name(n) == written) return n;
      }
    }
    return nullptr;
  }

  std::vector<vc::xpInst*> elements(vc::vc_id* top) {
    std::vector<vc::xpInst*> out;
    xreflist* l = ckt(top)->elements;
    for (xreflist* x = l->next; x != l; x = x->next) out.push_back(static_cast<vc::xpInst*>(x->value));
    return out;
  }

  vc::xpInst* e_of(vc::vc_id* top, std::size_t k) { return elements(top).at(k); }

  static std::vector<std::int32_t> params(const vc::xpInst* e) {
    return std::vector<std::int32_t>(e->params, e->params + e->param_count);
  }

  // Compiles with standard error captured; returns the error count.
  int compile_quiet(vc::vc_id* top, std::string* err = nullptr) {
    testing::internal::CaptureStderr();
    const int n = compile_top(top);
    const std::string text = testing::internal::GetCapturedStderr();
    if (err) *err = text;
    return n;
  }
};

TEST_F(Flatten, InputDrivenFromInsideGetsWireNetAndDelayElement) {
  vc::vc_id* m = module("drv");
  auto* a = input(m, "a");
  auto* b = input(m, "b");
  auto* y = output(m, "y");
  gate(m, "vc_buf", "g1", {sn(a), sn(b)});
  gate(m, "vc_not", "g2", {sn(y), sn(a)});
  ASSERT_EQ(compile_top(m), 0);
  vc::xpnet* na = net(m, "a");
  EXPECT_EQ(vc::xpnet_driver_count(na), 0);
  ASSERT_EQ(vc::xpnet_load_count(na), 1);
  auto* del = na->loads->element;
  EXPECT_EQ(del->gate->type, 36);
  EXPECT_STREQ(del->instance->name, "BIDIR_GATE___1");
  vc::xpnet* w = net(m, "WIRE_NET_1");
  ASSERT_TRUE(w);
  EXPECT_EQ(e_of(m, 1)->pins[1].net, w);  // g2 reads the new net
  // The delay element and g1 both drive it, so they meet in a wire gate.
  auto e = elements(m);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[3]->gate->type, 35);
  EXPECT_EQ(e[3]->pins[0].net, w);
  EXPECT_EQ(e[3]->pins[1].net, del->pins[0].net);
  EXPECT_EQ(e[3]->pins[2].net, e[0]->pins[0].net);
  EXPECT_EQ(vc::xpnet_driver_count(w), 1);
}

// A module whose port list names one net twice joins the two parent nets.
vc::vc_id* joiner() {
  vc::vc_id* j = module("join");
  auto* x = declare(j, "x", vc::ID_INOUT);
  list_append(sn(x), vc::module_of(j)->port_snets);  // port list (x, x)
  list_append(sn(x), vc::module_of(j)->inout_snets);
  return j;
}

TEST_F(Flatten, PortListNamingOneNetTwiceMergesParentNets) {
  vc::vc_id* j = joiner();
  vc::vc_id* top = module("top");
  auto* i = input(top, "i");
  auto* p = wire(top, "p");
  auto* q = wire(top, "q");
  auto* r = wire(top, "r");
  auto* y = output(top, "y");
  instance(top, j, "u1", {sn(p), sn(q)});
  instance(top, j, "u2", {sn(r), sn(i)});
  gate(top, "vc_buf", "g", {sn(y), sn(q)});
  ASSERT_EQ(compile_top(top), 0);
  EXPECT_EQ(net(top, "q")->alias, net(top, "p"));  // the earlier port's net survives
  EXPECT_EQ(net(top, "r")->alias, net(top, "i"));  // unless the later one is a top-level port
  EXPECT_EQ(vc::find_netnum(net(top, "q")), vc::find_netnum(net(top, "p")));
  EXPECT_EQ(vc::xpnet_load_count(net(top, "p")), 1);  // g's load moved over
  Ckt c = read_ckt(path("top.ckt"));
  EXPECT_EQ(c.nets, 3);  // y, i, p
}

TEST_F(Flatten, TwoTopLevelPortsJoinedIsErrorEleven) {
  vc::vc_id* j = joiner();
  vc::vc_id* top = module("top");
  auto* a = input(top, "a");
  auto* b = output(top, "b");
  instance(top, j, "u", {sn(a), sn(b)});
  std::string err;
  EXPECT_EQ(compile_quiet(top, &err), 1);
  EXPECT_NE(err.find("KYP/VLCC ERROR: primary input/output/inout `a' and `b' directly connected "
                     "to each other"),
            std::string::npos);
  EXPECT_EQ(net(top, "b")->alias, nullptr);
}

TEST_F(Flatten, NetsJoinedTwiceThroughOnePortStayOneNet) {
  // A port list (x, x, x) with the parent's wire p and the top input i on
  // both later ports: the second join finds the nets already joined.
  vc::vc_id* j = joiner();
  vc::vc_id* x = static_cast<vc::snet*>(vc::module_of(j)->port_snets->next->value)->owner;
  list_append(sn(x), vc::module_of(j)->port_snets);
  list_append(sn(x), vc::module_of(j)->inout_snets);
  vc::vc_id* top = module("top");
  auto* i = input(top, "i");
  auto* p = wire(top, "p");
  instance(top, j, "u", {sn(p), sn(i), sn(i)});
  ASSERT_EQ(compile_quiet(top), 0);
  EXPECT_EQ(net(top, "p")->alias, net(top, "i"));
}

TEST_F(Flatten, TranMergesNetsAndStronglyTypedPortsWin) {
  vc::vc_id* cell = module("cell");
  auto* pin = declare(cell, "p", vc::ID_INPUT, 0, vc::NET_TRI0);
  auto* w = declare(cell, "w", vc::ID_INPUT, 0, vc::NET_WIRE);
  auto* o = output(cell, "o");
  gate(cell, "vc_and", "g", {sn(o), sn(pin), sn(w)});
  vc::vc_id* top = module("top");
  auto* i = input(top, "i");
  auto* n = wire(top, "n");
  auto* wa = wire(top, "wa", 0, vc::NET_WAND);
  auto* y = output(top, "y");
  gate(top, "vc_tran", "t", {sn(n), sn(i)});
  instance(top, cell, "u", {sn(n), sn(wa), sn(y)});
  ASSERT_EQ(compile_top(top), 0);
  // The tran made no element; n went into the top-level input i.
  EXPECT_EQ(elements(top).size(), 1u);
  EXPECT_EQ(net(top, "n")->alias, net(top, "i"));
  EXPECT_EQ(elements(top)[0]->pins[1].net, net(top, "n"));
  EXPECT_EQ(vc::find_netnum(net(top, "n")), vc::find_netnum(net(top, "i")));
  // A tri0 port makes the wire n tri0; a wire port leaves the wand net wand.
  EXPECT_EQ(net(top, "n")->net_type, vc::NET_TRI0);
  EXPECT_EQ(net(top, "wa")->net_type, vc::NET_WAND);
}

TEST_F(Flatten, WiredNets) {
  vc::vc_id* m = module("wired");
  auto* a = input(m, "a");
  auto* b = input(m, "b");
  auto* en = input(m, "en");
  auto* w = wire(m, "w");
  auto* t1 = wire(m, "t1", 0, vc::NET_TRI1);
  auto* plain = wire(m, "plain");
  auto* r = wire(m, "r", 0, vc::NET_TRIREG);
  auto* rd = wire(m, "rd", 0, vc::NET_TRIREG);
  auto* rn = wire(m, "rn", 0, vc::NET_TRIREG);
  vc::decl_of(rd)->delay = vc::makedelay(num(1), num(2), num(3));
  gate(m, "vc_and", "g1", {sn(w), sn(a), sn(b)});
  gate(m, "vc_and", "g2", {sn(w), sn(b), sn(a)});
  gate(m, "vc_bufif1", "g3", {sn(t1), sn(a), sn(en)});
  gate(m, "vc_bufif1", "g4", {sn(plain), sn(a), sn(en)});
  gate(m, "vc_nmos", "g5", {sn(r), sn(a), sn(en)});
  gate(m, "vc_nmos", "g6", {sn(rd), sn(a), sn(en)});
  gate(m, "vc_notif0", "g7", {sn(rn), sn(a), sn(en)});
  vc::module_of(m)->timescale = 1000.0;
  ASSERT_EQ(compile_top(m), 0);
  auto e = elements(m);
  ASSERT_EQ(e.size(), 7u + 4u);
  // w: a wired_bus with three pins; each and gate drives a WIRE_NET of its own.
  vc::xpInst* g = e[7];
  EXPECT_EQ(g->gate->type, 35);
  EXPECT_STREQ(g->instance->name, "WIRE_GATE_1");
  ASSERT_EQ(g->pin_count, 3);
  EXPECT_EQ(g->pins[0].net, net(m, "w"));
  EXPECT_EQ(e[0]->pins[0].net, net(m, "WIRE_NET_1"));
  EXPECT_EQ(e[1]->pins[0].net, net(m, "WIRE_NET_2"));
  EXPECT_EQ(vc::xpnet_driver_count(net(m, "w")), 1);
  EXPECT_EQ(params(g), (std::vector<std::int32_t>{0, 0, 0}));
  // tri1 with one bufif1: wired_tri1 with two pins; the plain wire gets none.
  EXPECT_EQ(e[8]->gate->type, 41);
  EXPECT_EQ(e[8]->pin_count, 2);
  EXPECT_EQ(e[8]->pins[0].net, net(m, "t1"));
  EXPECT_EQ(e[3]->pins[0].net, net(m, "plain"));
  // trireg: none for a plain nmos, wired_reg with the net delay, and for a
  // tri-state driver.
  EXPECT_EQ(e[4]->pins[0].net, net(m, "r"));
  EXPECT_EQ(e[9]->gate->type, 37);
  EXPECT_EQ(e[9]->pins[0].net, net(m, "rd"));
  EXPECT_EQ(params(e[9]), (std::vector<std::int32_t>{1000, 2000, 3000}));
  EXPECT_EQ(e[10]->gate->type, 37);
  EXPECT_EQ(e[10]->pins[0].net, net(m, "rn"));
}

TEST_F(Flatten, MergedNetsPoolTheirDriversBeforeResolution) {
  vc::vc_id* m = module("pool");
  auto* a = input(m, "a");
  auto* n1 = wire(m, "n1");
  auto* n2 = wire(m, "n2");
  auto* y = output(m, "y");
  gate(m, "vc_not", "g1", {sn(n1), sn(a)});
  gate(m, "vc_buf", "g2", {sn(n2), sn(a)});
  gate(m, "vc_tran", "t", {sn(n1), sn(n2)});
  gate(m, "vc_buf", "g3", {sn(y), sn(n2)});
  ASSERT_EQ(compile_top(m), 0);
  auto e = elements(m);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[3]->gate->type, 35);
  EXPECT_EQ(e[3]->pin_count, 3);
  EXPECT_EQ(e[3]->pins[0].net, net(m, "n1"));
  EXPECT_EQ(vc::xpnet_load_count(net(m, "n1")), 1);
}

TEST_F(Flatten, DelayAndStrengthWords) {
  vc::vc_id* m = module("d");
  auto* a = input(m, "a");
  auto* b = input(m, "b");
  std::vector<vc::vc_id*> outs;
  for (int k = 0; k < 8; ++k) outs.push_back(output(m, ("y" + std::to_string(k)).c_str()));
  auto* g0 = gate(m, "vc_and", "and_2_3", {sn(outs[0]), sn(a), sn(b)});
  vc::inst_of(g0)->delay = vc::makedelay(num(2), num(3), nullptr);
  auto* g1 = gate(m, "vc_bufif1", "bufif", {sn(outs[1]), sn(a), sn(b)});
  vc::inst_of(g1)->delay =
      vc::makedelay(tri(vc::EX_MINTYPMAX, num(1), num(2), num(3)), num(4), nullptr);
  gate(m, "vc_pulldown", "pd", {sn(outs[2])});
  auto* g3 = gate(m, "vc_or", "huge", {sn(outs[3]), sn(a), sn(b)});
  // The largest that fits 32 bits at this time unit (a larger one is an
  // error, see VlccRobust.DelaysThatDoNotFitAreErrors).
  vc::inst_of(g3)->delay = vc::makedelay(real(214748364.7), nullptr, nullptr);
  auto* g4 = gate(m, "vc_nand", "strong", {sn(outs[4]), sn(a), sn(b)});
  vc::inst_of(g4)->strength = vc::make_drive_strength(2, 3);
  auto* g5 = gate(m, "vc_pullup", "pu", {sn(outs[5])});
  vc::inst_of(g5)->strength = vc::make_drive_strength(-1, 0);
  auto* g6 = gate(m, "vc_notif1", "single", {sn(outs[6]), sn(a), sn(b)});
  vc::inst_of(g6)->delay = vc::makedelay(tri(vc::EX_MINTYPMAX, num(1), num(2), num(3)), nullptr,
                                         nullptr);
  auto* g7 = gate(m, "vc_xor", "rise_only", {sn(outs[7]), sn(a), sn(b)});
  vc::inst_of(g7)->delay = vc::makedelay(num(5), nullptr, nullptr);
  vc::module_of(m)->timescale = 10.0;
  ASSERT_EQ(compile_top(m), 0);
  auto e = elements(m);
  EXPECT_EQ(params(e[0]), (std::vector<std::int32_t>{20, 30, 6, 6}));
  EXPECT_EQ(params(e[1]), (std::vector<std::int32_t>{10, 20, 30, 40, 40, 40, 10, 20, 30, 6, 6}));
  EXPECT_EQ(params(e[2]), (std::vector<std::int32_t>{5}));
  EXPECT_EQ(params(e[3]), (std::vector<std::int32_t>{2147483647, 2147483647, 6, 6}));
  EXPECT_EQ(params(e[4]), (std::vector<std::int32_t>{0, 0, 5, 3}));
  EXPECT_EQ(params(e[5]), (std::vector<std::int32_t>{7}));
  EXPECT_EQ(params(e[6]), (std::vector<std::int32_t>{10, 20, 30, 10, 20, 30, 10, 20, 30, 6, 6}));
  EXPECT_EQ(params(e[7]), (std::vector<std::int32_t>{50, 50, 6, 6}));
}

TEST_F(Flatten, DelayParameterUsesTheInstanceOverride) {
  vc::vc_id* cell = module("cell");
  auto* a = input(cell, "a");
  auto* y = output(cell, "y");
  vc::vc_id* d = parameter("D", num(1));
  list_append(d, vc::module_of(cell)->parameters);
  auto* g = gate(cell, "vc_buf", "g", {sn(y), sn(a)});
  vc::inst_of(g)->delay = vc::makedelay(ref(d), nullptr, nullptr);
  vc::module_of(cell)->timescale = 1000.0;
  vc::vc_id* top = module("top");
  vc::vc_id* w = parameter("W", num(7));
  list_append(w, vc::module_of(top)->parameters);
  auto* i = input(top, "i");
  auto* o = output(top, "o", 2);
  instance(top, cell, "plain", {sn(i), sn(o, 1)});
  auto* over = instance(top, cell, "over", {sn(i), sn(o, 0)});
  vc::inst_of(over)->parameter_values = makelist();
  list_append(bin(vc::EX_ADD, ref(w), num(1)), vc::inst_of(over)->parameter_values);
  ASSERT_EQ(compile_top(top), 0);
  auto e = elements(top);
  EXPECT_EQ(params(e[0]), (std::vector<std::int32_t>{1000, 1000, 6, 6}));
  EXPECT_EQ(params(e[1]), (std::vector<std::int32_t>{8000, 8000, 6, 6}));
}

TEST_F(Flatten, OutputOnSupplyNetIsMadeUnconnected) {
  vc::vc_id* cell = module("cell");
  auto* a = input(cell, "a");
  auto* y = output(cell, "y");
  gate(cell, "vc_not", "inv", {sn(y), sn(a)});
  vc::vc_id* mid = module("mid");
  auto* ma = input(mid, "a");
  auto* my = output(mid, "y");
  instance(mid, cell, "c", {sn(ma), sn(my)});
  vc::vc_id* top = module("top");
  auto* i = input(top, "i");
  auto* s0 = wire(top, "s0", 0, vc::NET_SUPPLY0);
  instance(top, mid, "m", {sn(i), sn(s0)});
  std::string err;
  ASSERT_EQ(compile_quiet(top, &err), 0);
  EXPECT_NE(err.find("KYP/VLCC WARNING: gate driving supply0 or supply1 - output made "
                     "unconnected (inst `m.c.inv')"),
            std::string::npos);
  auto e = elements(top);
  ASSERT_EQ(e.size(), 1u);
  vc::xpnet* u = e[0]->pins[0].net;
  EXPECT_STREQ(u->name, "m_1UNUSED");  // named after the instance below the supply net's owner
  EXPECT_EQ(vc::xpnet_driver_count(net(top, "s0")), 0);
  // The output ports through which the gate reached the supply net now
  // carry the new net.
  vc::xpModInst* mnode = ckt(top)->top_instance->children[0];
  EXPECT_EQ(mnode->ports[1].net, u);
  EXPECT_EQ(mnode->children[0]->ports[1].net, u);
}

TEST_F(Flatten, UnconnectedTerminalsGetNumberedNets) {
  vc::vc_id* cell = module("cell");
  auto* a = input(cell, "a");
  auto* y = output(cell, "y");
  gate(cell, "vc_buf", "g", {sn(y), sn(a)});
  vc::vc_id* top = module("top");
  auto* i = input(top, "i");
  instance(top, cell, "u", {sn(i), nullptr});
  gate(top, "vc_and", "g2", {nullptr, sn(i), nullptr});
  ASSERT_EQ(compile_top(top), 0);
  // The top's own gates are made before its instances are connected.
  EXPECT_TRUE(net(top, "g2_1UNUSED"));
  EXPECT_TRUE(net(top, "g2_2UNUSED"));
  EXPECT_TRUE(net(top, "u_3UNUSED"));
  auto nets = nnm_nets(path("top.nnm"), 4);
  EXPECT_EQ(nets[1].name, "g2_1UNUSED");
  EXPECT_EQ(nets[3].name, "u_3UNUSED");
}

TEST_F(Flatten, HierarchicalReferenceResolvedForEveryInstance) {
  // Module m reads the net n of its own child k through the name "k.n";
  // the reference table holds the target only under m's first instance.
  vc::vc_id* leaf = module("leaf");
  auto* la = input(leaf, "a");
  auto* ln = wire(leaf, "n");
  gate(leaf, "vc_not", "inv", {sn(ln), sn(la)});
  vc::vc_id* m = module("m");
  auto* a = input(m, "a");
  auto* y = output(m, "y");
  instance(m, leaf, "k", {sn(a)});
  gate(m, "vc_buf", "b", {sn(y), sn(ln)});  // sn(ln) belongs to leaf's scope
  vc::vc_id* top = module("top");
  auto* i = input(top, "i");
  auto* o = output(top, "o", 2);
  instance(top, m, "u1", {sn(i), sn(o, 1)});
  instance(top, m, "u2", {sn(i), sn(o, 0)});
  // The instance tree is built before the reference is entered.
  vc::reset_error_counts();
  vc::vc_toplevel* t = vc::make_toplevel(top, nullptr);
  dict_insert("top", vc::topleveltab, t);
  vc::build_xpModInst_hierarchy("top", t, nullptr);
  vc::xpModInst* first = static_cast<vc::xpModInst*>(vc::module_of(m)->instance_nodes->next->value);
  ::dict* inner = makedict();
  vc::pdict_insert(sn(ln), inner, first->children[0]);
  vc::pdict_insert(first, vc::hierreftab, inner);
  vc::alloc_toplevel_xpModInst_nets("top", t, nullptr);
  vc::flatten_design(t);
  vc::insert_resolution_functions(top);
  ASSERT_EQ(vc::get_hard_error_count(), 0);
  auto e = elements(top);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0]->pins[1].net, net(top, "u1.k.n"));
  EXPECT_EQ(e[2]->pins[1].net, net(top, "u2.k.n"));
}

TEST_F(Flatten, UpwardAndAbsoluteReferencesResolvedForEveryInstance) {
  // leaf reads "mid.n" (the net n of the enclosing mid instance) and
  // "top.g" (the top's own net g); the table names the targets only for
  // the first leaf instance.
  vc::vc_id* leaf = module("leaf");
  auto* y = output(leaf, "y");
  auto* z = output(leaf, "z");
  vc::vc_id* mid = module("mid");
  auto* n = wire(mid, "n");
  auto* my = output(mid, "y", 2);
  instance(mid, leaf, "l", {sn(my, 1), sn(my, 0)});
  vc::vc_id* top = module("top");
  auto* a = input(top, "a");
  auto* g = wire(top, "g");
  auto* o = output(top, "o", 4);
  gate(top, "vc_buf", "bg", {sn(g), sn(a)});
  instance(top, mid, "m1", {sn(o, 3), sn(o, 2)});
  instance(top, mid, "m2", {sn(o, 1), sn(o, 0)});
  gate(leaf, "vc_buf", "up", {sn(y), sn(n)});
  gate(leaf, "vc_buf", "abs", {sn(z), sn(g)});
  vc::reset_error_counts();
  vc::vc_toplevel* t = vc::make_toplevel(top, nullptr);
  dict_insert("top", vc::topleveltab, t);
  vc::build_xpModInst_hierarchy("top", t, nullptr);
  auto* first = static_cast<vc::xpModInst*>(vc::module_of(leaf)->instance_nodes->next->value);
  ::dict* inner = makedict();
  vc::pdict_insert(sn(n), inner, first->parent);     // mid.n: the enclosing m1
  vc::pdict_insert(sn(g), inner, toplevel_of(first));  // top.g: the root
  vc::pdict_insert(first, vc::hierreftab, inner);
  vc::alloc_toplevel_xpModInst_nets("top", t, nullptr);
  vc::flatten_design(t);
  ASSERT_EQ(vc::get_hard_error_count(), 0);
  auto e = elements(top);
  ASSERT_EQ(e.size(), 5u);  // bg, m1.l.up, m1.l.abs, m2.l.up, m2.l.abs
  EXPECT_EQ(e[1]->pins[1].net, net(top, "m1.n"));
  EXPECT_EQ(e[2]->pins[1].net, net(top, "g"));
  EXPECT_EQ(e[3]->pins[1].net, net(top, "m2.n"));
  EXPECT_EQ(e[4]->pins[1].net, net(top, "g"));
}

TEST_F(Flatten, ModelAndComponentNumbers) {
  vc::vc_id* leaf = module("leaf");
  input(leaf, "a");
  vc::vc_id* mid = module("mid");
  auto* ma = input(mid, "a");
  instance(mid, leaf, "l", {sn(ma)});
  vc::vc_id* top = module("top");
  auto* i = input(top, "i");
  instance(top, leaf, "x", {sn(i)});
  instance(top, mid, "y", {sn(i)});
  ASSERT_EQ(compile_top(top), 0);
  EXPECT_EQ(vc::module_of(top)->model_number, 1);
  EXPECT_EQ(vc::module_of(leaf)->model_number, 2);
  EXPECT_EQ(vc::module_of(mid)->model_number, 3);
  vc::xpModInst* root = ckt(top)->top_instance;
  EXPECT_EQ(root->children[0]->component_number, 1);
  EXPECT_EQ(root->children[1]->children[0]->component_number, 2);
  EXPECT_EQ(root->children[1]->component_number, 3);
  EXPECT_EQ(root->component_number, 4);
  EXPECT_STREQ(vc::xpmodinst_name(root->children[1]->children[0]), "y.l");
  EXPECT_STREQ(vc::xpmodinst_name(root), "");
}

TEST_F(Flatten, ModuleInstanceWithDelayIsErrorEightButFlattened) {
  vc::vc_id* cell = module("cell");
  input(cell, "a");
  vc::vc_id* top = module("top");
  auto* i = input(top, "i");
  auto* u = instance(top, cell, "u", {sn(i)});
  vc::inst_of(u)->delay = vc::makedelay(num(1), nullptr, nullptr);
  std::string err;
  EXPECT_EQ(compile_quiet(top, &err), 1);
  EXPECT_NE(err.find("Module instance parameter value assignment syntax error (inst `u' in "
                     "module `top')"),
            std::string::npos);
  EXPECT_EQ(ckt(top)->top_instance->children[0]->component_number, 1);
}

TEST_F(Flatten, PortCountsBeyondTheFormatAreErrors) {
  vc::vc_id* m = module("wide");
  input(m, "a", 40000);
  std::string err;
  EXPECT_GT(compile_quiet(m, &err), 0);
  EXPECT_NE(err.find("input port count 40000 exceeds the limit of 32767"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path("wide.ckt")));
}

// Drivers and loads are rings: appending, splicing one ring onto another and
// a loop that moves each record it visits must all keep insertion order,
// since every writer lists connections in that order.
TEST(ConnectionRings, KeepInsertionOrderThroughMovesAndSplices) {
  vc::xpInst* e[5];
  for (auto*& x : e) x = vc::alloc_xpInst();
  auto order = [](vc::xpNC* ring) {
    std::vector<std::int32_t> pins;
    for (vc::xpNC* c : vc::xpNCRing(ring)) pins.push_back(c->pin);
    return pins;
  };
  auto* a = vc::vcnew<vc::xpnet>();
  auto* b = vc::vcnew<vc::xpnet>();
  EXPECT_EQ(vc::xpnet_load_count(a), 0);
  EXPECT_TRUE(order(a->loads).empty());
  for (int i = 0; i < 3; ++i) vc::xpnet_add_load(a, e[i], i);
  for (int i = 3; i < 5; ++i) vc::xpnet_add_load(b, e[i], i);
  EXPECT_EQ(order(a->loads), (std::vector<std::int32_t>{0, 1, 2}));

  vc::xpnet_move_list(&a->loads, &b->loads);  // onto a non-empty ring
  EXPECT_EQ(order(a->loads), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(b->loads, nullptr);
  EXPECT_EQ(vc::xpnet_load_count(a), 5);
  vc::xpnet_move_list(&a->loads, &b->loads);  // an empty ring changes nothing
  EXPECT_EQ(vc::xpnet_load_count(a), 5);
  vc::xpnet_move_list(&b->drivers, &a->loads);  // onto an empty ring
  EXPECT_EQ(order(b->drivers), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(a->loads, nullptr);

  // Each visited record moved to a ring of its own, as wire gates do.
  std::vector<vc::xpNC*> singles;
  for (vc::xpNC* c : vc::xpNCRing(b->drivers)) {
    vc::xpNC* own = nullptr;
    vc::xpnet_append_connection(&own, c);
    singles.push_back(own);
  }
  ASSERT_EQ(singles.size(), 5u);
  for (std::size_t i = 0; i < singles.size(); ++i) {
    EXPECT_EQ(order(singles[i]), (std::vector<std::int32_t>{static_cast<std::int32_t>(i)}));
    EXPECT_EQ(singles[i]->element, e[i]);
  }
}

}  // namespace
