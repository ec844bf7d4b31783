// Instance, port-list and value checks.
#include "vlcc/vc_checks.h"
#include "vlcc/vc_nametab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlcc/tests/vc_build.h"
#include "vlcc/vc_gates.h"

namespace {

using namespace vcb;

// Every test body runs inside an open module `m` without ports, which gives the helpers a scope to
// declare names in.
class VcChecks : public ElabFixture {
 protected:
  void SetUp() override {
    // The base must run first, because module() registers `m` in tables created there.
    ElabFixture::SetUp();
    vc::init_gatetab();
    module("m", {});
  }
  void TearDown() override {
    // The module is ended while the log is still open, since the base TearDown closes it.
    end();
    ElabFixture::TearDown();
  }
  // Runs the gate statement check for one instance of gate `n` with the
  // given terminals and strength/delay list; returns the messages.
  std::string check_gate(int n, std::initializer_list<vc_expr*> terms, xreflist* ddps = nullptr,
                         vc_id** made = nullptr) {
    // The log only grows, so its earlier text serves as a length: cutting that many characters
    // leaves the messages of this call.
    std::string before = log();
    vc_id* g = gate(vc::get_gate(n)->name, "g", terms);
    // Without a strength/delay list the check gets an empty one, not null.
    vc::gate_decl_check(vc::get_gate(n), ddps ? ddps : makelist(), list_of({g}));
    // Frees the name so that the next call can declare `g` again in the same scope. The instance
    // itself stays usable, and `made` hands it to the caller.
    vc::nametab_remove(vc::currentscope->declarations, "g");
    if (made) *made = g;
    return log().substr(before.size());
  }
};

// These are positions in the gate table, passed to get_gate, so they must follow the table's
// order.
enum { AND = 0, BUF = 6, BUFIF0 = 7, BUFIF1 = 8, PULLDOWN = 12, PULLUP = 13, NMOS = 14, TRAN = 20,
       TRANIF1 = 24 };

TEST_F(VcChecks, TerminalCounts) {
  struct Case {
    int gate;
    int terminals;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      // One input is enough: the output and at least one input.
      {AND, 1, "there should be one or more than one input pins for `and'"},
      {AND, 2, ""},
      {BUF, 3, "there should be 2 terminals for `buf'"},
      {BUFIF0, 2, "there should be 3 terminals for `bufif0'"},
      {TRAN, 2, ""},
      {TRANIF1, 3, ""},
  };
  for (const Case& c : cases) {
    std::vector<vc_expr*> t;
    // The names t0, t1 and so on become nets on first use, and later cases use the same ones
    // again.
    for (int i = 0; i < c.terminals; ++i) t.push_back(id(("t" + std::to_string(i)).c_str()));
    std::string msgs;
    // An initializer list cannot be built from a vector, hence one branch for each count. A case
    // with another number of terminals needs its own branch, or `msgs` stays empty and reads as
    // accepted.
    if (c.terminals == 1) msgs = check_gate(c.gate, {t[0]});
    if (c.terminals == 2) msgs = check_gate(c.gate, {t[0], t[1]});
    if (c.terminals == 3) msgs = check_gate(c.gate, {t[0], t[1], t[2]});
    if (*c.message) {
      EXPECT_NE(msgs.find(c.message), std::string::npos) << msgs;
    } else {
      EXPECT_EQ(msgs, "") << c.gate;
    }
  }
}

TEST_F(VcChecks, StrengthsAndDelays) {
  // A value of -1 means that this half of the strength was not given. In make_ddp, kind 1 carries
  // a strength and kind 0 a delay.
  auto strength = [](int s0, int s1) {
    return list_of({vc::make_ddp(1, vc::make_drive_strength(s0, s1))});
  };
  auto delay3 = [] {
    return list_of({vc::make_ddp(0, vc::makedelay(vctest::num(1), vctest::num(2), vctest::num(3)))});
  };
  // A pullup drives only 1, so a strength for 0 has no use; this is a warning, not an error.
  EXPECT_NE(check_gate(PULLUP, {id("y")}, strength(1, -1))
                .find("WARNING: drive strength specification <STRENGTH0> not used with `pullup'"),
            std::string::npos);
  // A single delay is already refused here, so it is not a matter of how many are given.
  EXPECT_NE(check_gate(PULLUP, {id("y")}, list_of({vc::make_ddp(0, vc::makedelay(vctest::num(1),
                                                                                nullptr, nullptr))}))
                .find("ERROR: delay specification not allowed with `pullup'"),
            std::string::npos);
  EXPECT_NE(check_gate(NMOS, {id("y"), id("a"), id("c")}, strength(1, 1))
                .find("ERROR: drive strength specification not allowed with `nmos'"),
            std::string::npos);
  // A strength given for one half: warned, and the other half copied.
  xreflist* s = strength(1, -1);
  // The list is kept in `s` because the check fills in the missing half in place, which is read
  // back below.
  EXPECT_NE(check_gate(AND, {id("y"), id("a"), id("b")}, s)
                .find("WARNING: missing drive strength specification for `and'"),
            std::string::npos);
  auto* ds = static_cast<vc::vc_drive_strength*>(static_cast<vc::vc_ddp*>(s->next->value)->value);
  // The half that was given keeps its 1, and the missing one changes from -1 to 1.
  EXPECT_EQ(ds->strength0, 1);
  EXPECT_EQ(ds->strength1, 1);
  EXPECT_NE(check_gate(AND, {id("y"), id("a"), id("b")}, delay3())
                .find("ERROR: only up to TWO delays with `and'"),
            std::string::npos);
  // The same three delays that `and' refuses pass without a message on this gate.
  EXPECT_EQ(check_gate(BUFIF1, {id("y"), id("a"), id("c")}, delay3()), "");
}

TEST_F(VcChecks, PullGatesGetTheirSupplyNetAsSecondTerminal) {
  vc_id* up = nullptr;
  vc_id* down = nullptr;
  // Only one terminal is passed, so a second one in the list can only have been added along the
  // way.
  EXPECT_EQ(check_gate(PULLUP, {id("y")}, nullptr, &up), "");
  EXPECT_EQ(check_gate(PULLDOWN, {id("z")}, nullptr, &down), "");
  auto second = [](vc_id* g) {
    xreflist* l = vc::inst_of(g)->connections->list;
    EXPECT_EQ(list_element_count(l), 2);
    // In the circular list the element before the header is the last one, here the added supply
    // net.
    return static_cast<vc_expr*>(l->prev->value)->id()->name;
  };
  EXPECT_STREQ(second(up), "KYP_SUPPLY1");
  EXPECT_STREQ(second(down), "KYP_SUPPLY0");
}

TEST_F(VcChecks, TerminalExpressions) {
  wire({"a", "b"});
  reg({"mem"}, true, 7, 0);
  // reg() has no argument for an array, so the range [0:3] is set directly; this makes `mem` a
  // memory of four 8-bit words.
  vc::decl_of(vc::finddecl("mem", vc::currentscope))->array_range =
      vc::makerange(vctest::num(0), vctest::num(3));
  // The two messages begin alike but differ after "identifier", so neither fragment can match the
  // other's text.
  const std::string gate_text = "expression other than identifier, bit select or sized number";
  const std::string module_text = "expression other than identifier, sized number, bit select";
  struct Case {
    vc_expr* e;
    bool gate_ok;
    bool module_ok;
  };
  // The concatenation separates the two checks: a module terminal may be one, a gate terminal may
  // not. The integer 2 fails both.
  const Case cases[] = {
      {vctest::num(2), false, false},
      {vctest::bin(vc::EX_ADD, id("a"), id("b")), false, false},
      {cat({id("a"), id("b")}), false, true},
      {sized("1"), true, true},
      {part("mem", 3, 0), true, true},
  };
  for (const Case& c : cases) {
    std::string before = log();
    vc::check_gate_terminal(c.e);
    // Looks only for this one message, so an accepted case may still log something else.
    EXPECT_EQ(log().substr(before.size()).find(gate_text) == std::string::npos, c.gate_ok);
    before = log();
    vc::check_module_terminal(c.e);
    EXPECT_EQ(log().substr(before.size()).find(module_text) == std::string::npos, c.module_ok);
  }
  // The integer 1 becomes the one-bit sized number "1".
  vc_expr* one = vctest::num(1);
  // The expression is rewritten in place, so the caller's pointer sees the new kind and text. The
  // integer 2 above gets no such conversion.
  vc::check_module_terminal(one);
  EXPECT_EQ(one->kind, vc::EX_BASEDNUM);
  EXPECT_STREQ(one->text(), "1");
  // Memories and names of other classes.
  vc::check_gate_terminal(id("mem"));
  EXPECT_TRUE(logged("memory in terminal list not supported"));
  // Because `mem` is an array, the index 2 selects a whole word and not a single bit.
  vc::check_module_terminal(bit("mem", 2));
  EXPECT_TRUE(logged("memory word in terminal list not supported"));
  vc_id* p = vc::declare_ident(vc::currentscope, "P", vc::ID_PARAMETER);
  // A parameter is no net, so using it as a terminal is reported as a redeclaration.
  vc::check_gate_terminal(vctest::ref(p));
  EXPECT_TRUE(logged("redeclaration of identifier `P'"));
}

TEST_F(VcChecks, HeaderPortListOverlaps) {
  // A refused port stays in the list as a null value, so the remaining ports keep their positions.
  auto blanks = [](xreflist* l) {
    int n = 0;
    for (xreflist* c = l->next; c != l; c = c->next) n += c->value == nullptr;
    return n;
  };
  // m(a, a) passes; m(a, a[0]) and m(a[3:1], a[2]) blank both ports.
  xreflist* same = vc::check_port_list(list_of({port("a"), port("a")}));
  EXPECT_EQ(blanks(same), 0);
  xreflist* sel = vc::check_port_list(list_of({port("a"), port(pbit("a", 0))}));
  EXPECT_EQ(blanks(sel), 2);
  // The count covers the whole test, so it also shows that m(a, a) produced no such message.
  EXPECT_EQ(count("redeclaration of port `a'"), 1);
  // The part select [3:1] covers bits 3, 2 and 1, so bit 2 is named twice. The pair is reported
  // once although both ports are blanked.
  xreflist* overlap = vc::check_port_list(list_of({port(ppart("a", 3, 1)), port(pbit("a", 2))}));
  EXPECT_EQ(blanks(overlap), 2);
  EXPECT_EQ(count("overlapping bit and/or part select for port identifier `a'"), 1);
  // Disjoint selects and a name repeated inside a concatenation.
  EXPECT_EQ(blanks(vc::check_port_list(list_of({port(ppart("b", 3, 2)), port(ppart("b", 1, 0))}))), 0);
  xreflist* in_cat = vc::check_port_list(list_of({port("c"), port(pcat({pname("d"), pname("c")}))}));
  EXPECT_EQ(blanks(in_cat), 1);  // the first port; the member is blanked inside the concatenation
  EXPECT_EQ(count("redeclaration of port `c'"), 1);

  // A top-level module may not name a port twice.
  EXPECT_EQ(vc::check_top_port_list("top", list_of({port("a"), port("b")})), 1);
  xreflist* twice = list_of({port("a"), port("a")});
  // The pair that passes as an ordinary header is refused for a top level, and both entries are
  // blanked in the caller's own list.
  EXPECT_EQ(vc::check_top_port_list("top", twice), 0);
  EXPECT_EQ(blanks(twice), 2);
  EXPECT_TRUE(logged("KYP/VLCC ERROR: redeclaration of port `a' not allowed in TOP LEVEL module `top'"));
}

TEST_F(VcChecks, NamedConnectionsAndMinTypMax) {
  xreflist* l = list_of({vc::make_named_port_connect("a", id("x")),
                          vc::make_named_port_connect("b", id("y")),
                          vc::make_named_port_connect("a", id("z"))});
  // The check hands back the list it was given, and the repeated `a` is reported once.
  EXPECT_EQ(vc::check_named_port_connection_list(l), l);
  EXPECT_EQ(count("duplicate formal `a' in named port connection list"), 1);
  // Both comparisons are made in one call: 3 is above 2, and 2 is above 1.
  vc::check_mintypmax(vctest::num(3), vctest::num(2), vctest::num(1));
  EXPECT_TRUE(logged("minimum value greater than typical value in min/typ/max"));
  EXPECT_TRUE(logged("typical value greater than maximum value in min/typ/max"));
  std::string before = log();
  // Equal values are in order; only a strictly greater one is reported.
  vc::check_mintypmax(vctest::num(1), vctest::num(1), vctest::num(2));
  EXPECT_EQ(log(), before);
}

}  // namespace
