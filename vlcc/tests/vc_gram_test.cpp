// The grammar and its actions: the parse tree built for modules, UDPs,
// declarations, instances, expressions, assignments and specify blocks, and
// the recovery from syntax errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vlcc/tests/vc_parse_util.h"
#include "vlcc/vc_assign.h"
#include "vlcc/vc_eval.h"

namespace {

using namespace vctest;
using vc::vc_expr;
using vc::vc_id;

// Fixture for the parser tests: a test feeds Verilog text to parse(), then compares messages and
// inspects the tree the grammar actions built. messages holds only the text of the latest parse,
// so a test may parse twice and compare each result by itself. The helpers below return pointers
// into the parse tree, not copies.
class VcGram : public VcParse {
 protected:
  // Gives null when no module of that name was entered. Callers that dereference the result
  // directly rely on the source having defined the module.
  vc::vc_module* mod(const char* name) {
    vc_id* m = module(name);
    return m ? vc::module_of(m) : nullptr;
  }
  // The value of parameter `p` of module `m`.
  vc_expr* param(const char* m, const char* p) {
    // The lookup goes through the parameter dictionary, which leaves out specparams (see
    // SpecifyBlocks). The expression is returned unevaluated, so a test can check both the shape
    // of its tree and its value. The module must exist, but an unknown parameter gives null.
    vc_id* id = static_cast<vc_id*>(dict_get(p, mod(m)->parameter_dict));
    return id ? vc::param_of(id)->value : nullptr;
  }
  // Valid only for terminals connected by position. With named connections such as .a(x) the same
  // list holds vc_named_port_connect records, and reading those as expressions would misinterpret
  // them.
  static std::vector<vc_expr*> connections(vc_id* inst) {
    return items<vc_expr>(vc::inst_of(inst)->connections->list);
  }
};

TEST_F(VcGram, AGateLevelModule) {
  ASSERT_EQ(parse("module c17 (N1,N2,N3,N6,N7,N22,N23);\n"
                  "input N1,N2,N3,N6,N7;\n"
                  "output N22,N23;\n"
                  "wire N10,N11;\n"
                  "nand NAND2_1 (N10, N1, N3);\n"
                  "nand #1 (N11, N3, N6), NAND2_3 (N22, N10, N11);\n"
                  "buf (N23,\n N11);\n"
                  "endmodule\n"),
            0);
  EXPECT_EQ(messages, "");
  vc_id* m = module("c17");
  ASSERT_NE(m, nullptr);
  vc::vc_module* mm = vc::module_of(m);
  EXPECT_EQ(m->flags & vc::MODFLAG_ERRORS, 0);
  EXPECT_EQ(list_element_count(mm->ports), 7);
  EXPECT_EQ(names(mm->inputs), (std::vector<std::string>{"N1", "N2", "N3", "N6", "N7"}));
  EXPECT_EQ(names(mm->outputs), (std::vector<std::string>{"N22", "N23"}));
  EXPECT_EQ(names(mm->nets), (std::vector<std::string>{"N10", "N11"}));
  std::vector<vc_id*> gates = items<vc_id>(mm->gate_instances);
  // Four gates come from three statements, because one nand statement lists two instances
  // separated by a comma. Source order is kept, and the indexes below depend on it.
  ASSERT_EQ(gates.size(), 4u);
  EXPECT_STREQ(gates[0]->name, "NAND2_1");
  EXPECT_EQ(gates[0]->idclass, vc::ID_GATE_INSTANCE);
  // An instance written without a name gets a generated one: kyp_un_I and a number, here 0 because
  // it is the first unnamed instance in the source.
  EXPECT_STREQ(gates[1]->name, "kyp_un_I0");
  EXPECT_STREQ(gates[2]->name, "NAND2_3");
  EXPECT_STREQ(vc::inst_of(gates[0])->master_name, "vc_nand");
  EXPECT_EQ(vc::inst_of(gates[0])->line, 5);
  EXPECT_EQ(vc::inst_of(gates[1])->line, 6);
  EXPECT_NE(vc::inst_of(gates[1])->delay, nullptr);
  EXPECT_NE(vc::inst_of(gates[2])->delay, nullptr);  // the statement's delay
  EXPECT_EQ(vc::inst_of(gates[0])->delay, nullptr);
  EXPECT_STREQ(vc::inst_of(gates[3])->master_name, "vc_buf");
  EXPECT_EQ(vc::inst_of(gates[3])->line, 7);
  std::vector<vc_expr*> t = connections(gates[0]);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->kind, vc::EX_IDENT);
  // Terminals are compared by pointer: the identifier expression must refer to the very
  // declaration found in the module's scope, not to a second object of the same name.
  EXPECT_EQ(t[0]->id(), decl(m, "N10"));
  EXPECT_EQ(t[2]->id(), decl(m, "N3"));
  EXPECT_EQ(decl(m, "N1")->idclass, vc::ID_INPUT);
  // is_vector tells which view of the declaration applies, so it is checked before scalar_of is
  // used. Ranged declarations are read through vector_of instead.
  EXPECT_EQ(vc::decl_of(decl(m, "N1"))->is_vector, 0);
  EXPECT_EQ(vc::scalar_of(vc::decl_of(decl(m, "N1")))->scalar, 1);
  // The module's scope is closed again.
  EXPECT_EQ(vc::currentscope, vc::globalscope);
}

TEST_F(VcGram, PortListsAndNamedPorts) {
  parse("module a(); endmodule\n"
        "module b; endmodule\n"
        "module c(x, , {y[1], z[3:2]}, .p(q), .r()); input x; input [1:0] y; input [3:0] z; "
        "input q; endmodule\n");
  EXPECT_EQ(messages, "");
  // empty_list is one shared object recognised by its address. An explicit () yields it, while a
  // module header without parentheses yields a different list that also has no elements. The
  // element count alone cannot tell the two headers apart.
  EXPECT_EQ(mod("a")->ports, vc::empty_list);
  EXPECT_NE(mod("b")->ports, vc::empty_list);
  EXPECT_EQ(list_element_count(mod("b")->ports), 0);
  std::vector<vc::vc_port*> ports = items<vc::vc_port>(mod("c")->ports);
  // The five entries are x, the blank, the concatenation, .p(q) and .r(). A blank port stays in
  // the list as a null value so that the ports after it keep their positions.
  ASSERT_EQ(ports.size(), 5u);
  EXPECT_EQ(ports[1], nullptr);
  auto* concat = static_cast<vc::vc_portexpr*>(ports[2]->value);
  // The kind decides how value may be cast: for kind 3 it is a list of further port expressions.
  // Of the two members, the bit select y[1] has kind 1 and the part select z[3:2] has kind 2.
  EXPECT_EQ(concat->kind, 3);
  std::vector<vc::vc_portexpr*> members = items<vc::vc_portexpr>(static_cast<xreflist*>(concat->value));
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0]->kind, 1);
  EXPECT_EQ(members[1]->kind, 2);
  // Kind 1 on the port itself marks a named port, whose value is a vc_named_port. This numbering
  // is separate from the kinds of vc_portexpr used above.
  EXPECT_EQ(ports[3]->kind, 1);
  auto* named = static_cast<vc::vc_named_port*>(ports[3]->value);
  EXPECT_STREQ(named->name, "p");
  // The outside name p is entered in the module's scope under a class of its own, while the
  // declared input is q.
  EXPECT_EQ(decl(module("c"), "p")->idclass, vc::ID_PORTNAME);
  // .r() differs from a blank port: the port record and its name exist, and only the expression
  // inside is null.
  EXPECT_EQ(static_cast<vc::vc_named_port*>(ports[4]->value)->expr, nullptr);
}

TEST_F(VcGram, PortDeclarationsAgainstThePortList) {
  parse("module m(a[5:3]); input [7:4] a; endmodule\n"
        "module n(b[1]); input b; endmodule\n"
        "module o(c); input c, d; endmodule\n");
  // The part select a[5:3] asks for bits 5, 4 and 3 while the declaration covers 7 down to 4, so
  // bit 3 falls outside. The second module selects a bit of a scalar.
  EXPECT_EQ(messages,
            "`t.v', line 1, ERROR: port part select a[5:3] not within range of `a'\n"
            "`t.v', line 2, ERROR: port identifier `b' not a vector\n"
            "`t.v', line 3, WARNING: input `d' not in port list\n");
  EXPECT_NE(module("m")->flags & vc::MODFLAG_ERRORS, 0);
  EXPECT_NE(module("n")->flags & vc::MODFLAG_ERRORS, 0);
  // A warning leaves the error flag clear, and the input that is absent from the port list is
  // declared all the same.
  EXPECT_EQ(module("o")->flags & vc::MODFLAG_ERRORS, 0);
  EXPECT_NE(decl(module("o"), "d"), nullptr);
}

TEST_F(VcGram, ModuleInstancesAndParameters) {
  parse("module sub(a, b); input a; output b; parameter w = 1; endmodule\n"
        "module top(x, y);\n input x; output y;\n"
        " sub #(2, 3) u1 (.a(x), .b()), (x, y);\n"
        " sub #7 u2 (x, y);\n"
        " other u3 (), u4 (x, , y);\n"
        "endmodule\n");
  // Parsing stays silent although sub declares one parameter and receives two values, and although
  // other is defined nowhere in this source. The grammar records instances without checking them
  // against their masters.
  EXPECT_EQ(messages, "");
  std::vector<vc_id*> insts = items<vc_id>(mod("top")->instances);
  ASSERT_EQ(insts.size(), 5u);
  vc::vc_inst* u1 = vc::inst_of(insts[0]);
  EXPECT_EQ(insts[0]->idclass, vc::ID_INSTANCE);
  EXPECT_STREQ(u1->master_name, "sub");
  EXPECT_EQ(u1->line, 4);
  EXPECT_EQ(list_element_count(u1->parameter_values), 2);
  // Kind 1 marks connections by name, so the list has to be read as vc_named_port_connect records
  // here and not through connections().
  EXPECT_EQ(u1->connections->kind, 1);
  std::vector<vc::vc_named_port_connect*> named = items<vc::vc_named_port_connect>(u1->connections->list);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_STREQ(named[0]->formal, "a");
  EXPECT_EQ(named[0]->actual->id(), decl(module("top"), "x"));
  // .b() keeps its entry with a null actual, so a port left open on purpose is still visible in
  // the list.
  EXPECT_EQ(named[1]->actual, nullptr);
  // rfind with start position 0 works as a test for a prefix. Only the fixed part of the generated
  // name is checked, so the number may vary.
  EXPECT_EQ(std::string(insts[1]->name).rfind("kyp_un_I", 0), 0u);
  // A single value written without parentheses, #7, is stored as a list too, so readers of
  // parameter_values need no special case.
  EXPECT_EQ(vc::inst_of(insts[2])->parameter_values->next->value != nullptr, true);
  vc::vc_inst* u3 = vc::inst_of(insts[3]);
  EXPECT_STREQ(u3->master_name, "other");
  EXPECT_EQ(u3->connections->list, vc::empty_list);
  std::vector<vc_expr*> c4 = items<vc_expr>(vc::inst_of(insts[4])->connections->list);
  ASSERT_EQ(c4.size(), 3u);
  // The empty place between two commas is held as null, which keeps y as the third terminal.
  EXPECT_EQ(c4[1], nullptr);
  // The overrides 2 and 7 are stored with the instances and leave the module's own default of 1
  // untouched.
  EXPECT_EQ(vc_eval_expr(param("sub", "w")), 1);
}

TEST_F(VcGram, ExpressionPrecedence) {
  parse("module m; parameter a = 6 ^ 3 & 5, b = 9 - 4 - 2, c = 0 ? 1 : 0 ? 2 : 3,\n"
        " d = - 2 + 5, e = 2 =< 3, f = 1:2:3, g = (1 + 2) * 3, h = 8'd3 + 1; endmodule\n");
  EXPECT_EQ(messages, "");
  vc_expr* a = param("m", "a");
  // In this grammar 6 ^ 3 & 5 groups from the left: 6 ^ 3 is 5 and 5 & 5 is 5. Taking & first
  // would give 3 & 5 = 1 and then 6 ^ 1 = 7, so the value confirms the tree.
  EXPECT_EQ(a->kind, vc::EX_BAND);
  EXPECT_EQ(a->op1()->kind, vc::EX_BXOR);
  EXPECT_EQ(vc::vc_eval_expr(a), (6 ^ 3) & 5);
  // Subtraction groups from the left: (9 - 4) - 2 is 3, whereas 9 - (4 - 2) would be 7.
  EXPECT_EQ(vc::vc_eval_expr(param("m", "b")), 3);
  vc_expr* c = param("m", "c");
  EXPECT_EQ(c->kind, vc::EX_COND);
  // The shape has to be checked because the value does not settle it: 0 ? 1 : (0 ? 2 : 3) and (0 ?
  // 1 : 0) ? 2 : 3 both give 3. The nested conditional must hang from the third operand.
  EXPECT_EQ(c->op3()->kind, vc::EX_COND);
  EXPECT_EQ(vc::vc_eval_expr(c), 3);
  vc_expr* d = param("m", "d");
  // The minus sign applies to 2 alone, so the sum is the root of the tree. Negating the whole sum
  // would put EX_UMINUS at the root instead.
  EXPECT_EQ(d->kind, vc::EX_ADD);
  EXPECT_EQ(d->op1()->kind, vc::EX_UMINUS);
  EXPECT_EQ(param("m", "e")->kind, vc::EX_LE);
  EXPECT_EQ(param("m", "f")->kind, vc::EX_MINTYPMAX);
  EXPECT_EQ(vc::vc_eval_expr(param("m", "g")), 9);
  EXPECT_EQ(vc::vc_eval_expr(param("m", "h")), 4);
  // Two unary operators in a row are a syntax error.
  parse("module n; parameter p = - - 1; endmodule\n");
  EXPECT_EQ(messages, "`t.v', line 1, SYNTAX ERROR at or near token -\n");
}

TEST_F(VcGram, NetsRegsAndDeclarationsThatAreDropped) {
  parse("module m(a, q);\n input [3:0] a; output q;\n"
        " wire [7:0] a; reg q;\n"
        " trireg (large) #3 t1, t2;\n"
        " supply1 vdd;\n"
        " wand (strong0, pull1) vectored [0:3] wa;\n"
        " reg [1:0] r, mem [0:7];\n"
        " integer i, j; time t; real x; event e;\n"
        "endmodule\n");
  EXPECT_EQ(messages,
            "`t.v', line 7, WARNING: declaration of register array not supported - ignored\n"
            "`t.v', line 8, WARNING: integer declaration not supported - ignored\n"
            "`t.v', line 8, WARNING: time declaration not supported - ignored\n"
            "`t.v', line 8, WARNING: real declaration not supported - ignored\n"
            "`t.v', line 8, WARNING: event declaration not supported - ignored\n");
  vc_id* m = module("m");
  vc_id* a = decl(m, "a");
  // A port that is also declared as a wire keeps one identifier with both class bits set, so code
  // testing the class must mask bits rather than compare for equality.
  EXPECT_EQ(a->idclass, vc::ID_INPUT | vc::ID_NET);
  ASSERT_NE(a->second, nullptr);
  // The two declarations may differ in range. The port declaration stays on the identifier with
  // width 4, and the wire declaration with width 8 is reached through second.
  EXPECT_EQ(vc::vector_of(vc::decl_of(a->second))->width(), 8);
  EXPECT_EQ(vc::vector_of(vc::decl_of(a))->width(), 4);
  EXPECT_EQ(decl(m, "q")->idclass, vc::ID_OUTPUT | vc::ID_REG);
  vc::vc_decl* t1 = vc::decl_of(decl(m, "t1"));
  EXPECT_EQ(t1->net_type, vc::NET_TRIREG);
  EXPECT_EQ(t1->charge, 2);
  EXPECT_NE(t1->delay, nullptr);
  EXPECT_EQ(vc::decl_of(decl(m, "vdd"))->net_type, vc::NET_SUPPLY1);
  vc::vc_decl* wa = vc::decl_of(decl(m, "wa"));
  EXPECT_EQ(wa->net_type, vc::NET_WAND);
  EXPECT_EQ(vc::vector_of(wa)->vectored, 1);
  EXPECT_EQ(vc::vector_of(wa)->bits[0].bit, 0);
  vc::vc_decl* mem = vc::decl_of(decl(m, "mem"));
  // Despite the warning that the array is ignored, mem is entered as a register with its array
  // range recorded. It shares the range [1:0] with r, which makes it a vector.
  EXPECT_NE(mem->array_range, nullptr);
  EXPECT_EQ(mem->is_vector, 1);
  // An output redeclared as reg is listed among the registers as well, here q ahead of r and mem.
  EXPECT_EQ(names(vc::module_of(m)->regs), (std::vector<std::string>{"q", "r", "mem"}));
  EXPECT_EQ(decl(m, "i"), nullptr);  // ignored declarations declare nothing
  // A trireg takes no assignment.
  parse("module n; trireg t = 1; endmodule\n");
  EXPECT_EQ(messages, "`t.v', line 1, SYNTAX ERROR at or near token =\n");
}

TEST_F(VcGram, StrengthsAndDelaysOfGates) {
  parse("module m(y, a); output y; input a;\n"
        " buf (strong0) #2 (weak1) b1 (y, a);\n"
        " and (strong1, pull0) #(1, 2, 3) (y, a, a);\n"
        "endmodule\n");
  // Each one-sided strength of a buf is completed from its given half; an
  // and takes two delays at most.
  EXPECT_EQ(messages,
            "`t.v', line 2, WARNING: missing drive strength specification for `buf'\n"
            "`t.v', line 2, WARNING: missing drive strength specification for `buf'\n"
            "`t.v', line 3, ERROR: only up to TWO delays with `and'\n");
  std::vector<vc_id*> g = items<vc_id>(mod("m")->gate_instances);
  // The and gate is kept although its delay count was reported as an error, so its parts can still
  // be examined below.
  ASSERT_EQ(g.size(), 2u);
  vc::vc_inst* b1 = vc::inst_of(g[0]);
  ASSERT_NE(b1->strength, nullptr);
  EXPECT_EQ(b1->strength->strength0, 3);  // the later strength wins
  // The last strength given is (weak1), which names only the 1 side. Its value 3 is copied to the
  // missing 0 side, so nothing remains of the earlier (strong0).
  EXPECT_EQ(b1->strength->strength1, 3);
  EXPECT_EQ(vc::vc_eval_expr(b1->delay->rise), 2);
  vc::vc_inst* a2 = vc::inst_of(g[1]);
  // Strengths are stored by the 0 or 1 at the end of the keyword, not by written order: (strong1,
  // pull0) gives 2 for the 0 side and 1 for the 1 side.
  EXPECT_EQ(a2->strength->strength0, 2);
  EXPECT_EQ(a2->strength->strength1, 1);
  // The third delay is stored even though the error says that two are the limit.
  EXPECT_EQ(vc::vc_eval_expr(a2->delay->turnoff), 3);
}

TEST_F(VcGram, ImplicitNetsAndHierarchicalNames) {
  parse("module m(a); input a;\n"
        " and (n1, a, top.u1.n);\n"
        " sub s (top.u1.v[3], top.u1.v[3:0]);\n"
        " assign n1 = top.u1.n;\n"
        " assign n1 = undeclared;\n"
        "endmodule\n");
  EXPECT_EQ(messages,
            "`t.v', line 4, ERROR: hierarchical name other than in instance terminal list not "
            "supported\n"
            "`t.v', line 5, ERROR: identifier `undeclared' not declared\n");
  vc_id* m = module("m");
  vc_id* n1 = decl(m, "n1");
  ASSERT_NE(n1, nullptr);
  EXPECT_EQ(n1->idclass, vc::ID_NET);
  EXPECT_EQ(names(vc::module_of(m)->nets), (std::vector<std::string>{"n1"}));
  std::vector<vc_expr*> t = connections(items<vc_id>(vc::module_of(m)->gate_instances)[0]);
  EXPECT_EQ(t[2]->kind, vc::EX_HIERNAME);
  // The dotted path is kept as text instead of being resolved to a declaration. Selects on such a
  // name get kinds of their own, so the parser tells top.u1.v[3] from top.u1.v[3:0].
  EXPECT_STREQ(t[2]->text(), "top.u1.n");
  std::vector<vc_expr*> s = connections(items<vc_id>(vc::module_of(m)->instances)[0]);
  EXPECT_EQ(s[0]->kind, vc::EX_HIERBITSELECT);
  EXPECT_EQ(s[1]->kind, vc::EX_HIERPARTSELECT);
  EXPECT_NE(m->flags & vc::MODFLAG_ERRORS, 0);
}

TEST_F(VcGram, InitialAndBehaviouralStatements) {
  parse("module m(q, d, clk); output q; input d, clk; reg q;\n"
        " initial q = #1 d;;\n"
        " initial begin q = 1'b0; q = 0; end\n"
        " always @(posedge clk or negedge d) q = d;\n"
        " always begin if (d) q = 1; else q = 0; case (d) 0: q = 1; default q = 0; endcase end\n"
        " #5 $display(\"x\", q);\n"
        "endmodule\n");
  EXPECT_EQ(messages,
            "`t.v', line 2, WARNING: rhs of blocking assignment other than sized number, 0 or 1 "
            "not supported - ignored\n"
            "`t.v', line 4, WARNING: Construct 'always' not supported - ignored\n"
            "`t.v', line 5, WARNING: Construct 'always' not supported - ignored\n"
            "`t.v', line 5, WARNING: Construct 'if' not supported - ignored\n"
            "`t.v', line 5, WARNING: Construct 'case' not supported - ignored\n"
            "`t.v', line 6, WARNING: 'system task'  not supported - ignored\n");
  // Unsupported behaviour produces warnings only, so the module remains usable. The sources in the
  // loop below differ in that the grammar rejects them outright.
  EXPECT_EQ(module("m")->flags & vc::MODFLAG_ERRORS, 0);
  for (const char* bad : {"module n(q); output q; reg q; initial q = #1 1; endmodule\n",
                          "module n(q); output q; reg q; always q <= 1; endmodule\n",
                          "module n; fork join endmodule\n"}) {
    parse(bad);
    // Only the fixed words are searched for, because the offending token differs between the
    // sources. The failing source is printed to identify the case.
    EXPECT_NE(messages.find("SYNTAX ERROR"), std::string::npos) << bad;
  }
}

TEST_F(VcGram, SyntaxErrorsAreRecoveredFromAtTheNextEndmodule) {
  const int r = parse("module a(x); input x; wire = ; endmodule\n"
                      "module b(y); input y;\n wire w;\n endmodule\n"
                      "module c(z) input z; endmodule\n"
                      "module d; and (w); endmodule\n",
                      "src.v");
  // A parse that recovers returns 0 even though errors were reported. A caller learns about them
  // from the messages and from the flags of the modules concerned.
  EXPECT_EQ(r, 0);
  EXPECT_EQ(messages,
            "`src.v', line 1, SYNTAX ERROR at or near token =\n"
            "`src.v', line 5, SYNTAX ERROR at or near token input\n"
            "`src.v', line 6, ERROR: illegal number of terminals - there should be one or more "
            "than one input pins for `and'\n");
  ASSERT_NE(module("a"), nullptr);
  EXPECT_NE(module("a")->flags & vc::MODFLAG_ERRORS, 0);
  ASSERT_NE(module("b"), nullptr);
  // The error in module a must not mark b, since the flag belongs to the module in which the
  // parser stumbled.
  EXPECT_EQ(module("b")->flags & vc::MODFLAG_ERRORS, 0);
  ASSERT_NE(module("c"), nullptr);  // an error in the header
  EXPECT_NE(module("c")->flags & vc::MODFLAG_ERRORS, 0);
  ASSERT_NE(module("d"), nullptr);
  // This counter covers errors that no module can carry. All the errors here are charged to their
  // modules, so it stays at zero.
  EXPECT_EQ(vc::vc_outer_syntax_errors, 0);
  // Recovery has to close the scope of the abandoned module as well, or later names would be
  // entered into it.
  EXPECT_EQ(vc::currentscope, vc::globalscope);
}

TEST_F(VcGram, SyntaxErrorsOutsideModules) {
  // Stray tokens between descriptions are skipped up to the next one; a
  // header without a name is skipped to its endmodule. Both are counted,
  // since no module can be charged with them.
  parse("wire w;\nmodule good; endmodule\nmodule 9bad; endmodule\nmodule good2; endmodule\n");
  // Skipping is silent after the first report: wire w; gives one message for its three tokens. The
  // malformed name is read as the number 9 first, and so the message names 9 alone.
  EXPECT_EQ(messages, "`t.v', line 1, SYNTAX ERROR at or near token wire\n"
                      "`t.v', line 3, SYNTAX ERROR at or near token 9\n");
  EXPECT_EQ(vc::vc_outer_syntax_errors, 2);
  EXPECT_NE(module("good"), nullptr);
  // Finding good2 shows that the skip after the bad header ends at that header's own endmodule and
  // does not swallow the next module.
  EXPECT_NE(module("good2"), nullptr);
  EXPECT_EQ(module("good2")->flags & vc::MODFLAG_ERRORS, 0);
}

TEST_F(VcGram, AModuleLeftOpenAtTheEndOfTheFile) {
  EXPECT_EQ(parse("module m(a); input a;\n wire w;\n"), 1);
  EXPECT_EQ(messages,
            "`t.v', line 3, SYNTAX ERROR at or near token \n"
            "`t.v', line 3, ERROR: Incomplete program structure at end of source input\n");
  ASSERT_NE(module("m"), nullptr);
  // The unfinished module is still entered and marked as faulty, so it can be found and rejected
  // by its flag.
  EXPECT_NE(module("m")->flags & vc::MODFLAG_ERRORS, 0);
  EXPECT_EQ(vc::currentscope, vc::globalscope);
}

TEST_F(VcGram, DirectivesSetTheStateModulesRecord) {
  parse("`timescale 10ns/1ps\n`celldefine\n`suppress_faults\n`enable_portfaults\n"
        "`default_nettype tri\nmodule cell(a); input a; and (y, a, a); endmodule\n"
        "`endcelldefine `nosuppress_faults `disable_portfaults\n"
        "`default_nettype supply0\n"
        "`kypprimitive DFF1\nmodule ff; endmodule\n`endkypprimitive\n"
        "`kypprimitive nothing\n"
        "`resetall\nmodule plain; endmodule\n");
  EXPECT_EQ(messages,
            "`t.v', line 8, WARNING: Default nettype cannot be supply0 or supply1 - ignored\n"
            "`t.v', line 12, ERROR: `nothing' is not a KYP primitive\n");
  vc_id* cell = module("cell");
  // Compared for equality and not with a mask: the three directives ahead of the module must set
  // exactly these bits, and its error flag must be clear.
  EXPECT_EQ(cell->flags, vc::MODFLAG_CELL | vc::MODFLAG_SUPPRESS_FAULTS | vc::MODFLAG_ENABLE_PORTFAULTS);
  // The time unit of 10 ns is 10000 times the precision of 1 ps.
  EXPECT_DOUBLE_EQ(vc::module_of(cell)->timescale, 10000.0);
  EXPECT_EQ(vc::decl_of(decl(cell, "a"))->net_type, vc::NET_TRI);  // the default at endmodule
  EXPECT_EQ(vc::decl_of(decl(cell, "y"))->net_type, vc::NET_TRI);  // an implicit net
  vc_id* g = items<vc_id>(vc::module_of(cell)->gate_instances)[0];
  // Fault suppression is copied from the directive state to the gate instance as well as to the
  // module. The mask leaves other instance flags out of the comparison.
  EXPECT_EQ(g->flags & vc::INSTFLAG_SUPPRESS_FAULTS, vc::INSTFLAG_SUPPRESS_FAULTS);
  ASSERT_NE(vc::module_of(module("ff"))->primitive, nullptr);
  // The unknown name in the last primitive directive reports an error and leaves no primitive
  // behind, so the next module has none, although no closing directive stands between them.
  EXPECT_EQ(vc::module_of(module("plain"))->primitive, nullptr);
  EXPECT_EQ(module("plain")->flags, 0);
  // Only six directives may stand inside a module.
  parse("module m; `celldefine `suppress_faults `timescale 1ns/1ns endmodule\n");
  // The other two directives pass without a message, so the parser stops at the timescale
  // directive.
  EXPECT_EQ(messages, "`t.v', line 1, SYNTAX ERROR at or near token `timescale\n");
}

TEST_F(VcGram, UserDefinedPrimitives) {
  parse("primitive mux(o, s, a, b); output o; input s, a, b;\n"
        " table 0 1 ? : 1; 0 0 ? : 0; 1 ? (01) : x; endtable\n"
        "endprimitive\n"
        "primitive ff(q, c, d); output q; reg q; input c, d; initial q = 1'b1;\n"
        " table (01) 0 : ? : 0; (0x) 1 : 1 : -; r ? : 0 : 1; endtable\n"
        "endprimitive\n");
  EXPECT_EQ(messages, "");
  vc_id* mux = udp("mux");
  ASSERT_NE(mux, nullptr);
  vc::vc_udp* u = vc::udp_of(mux);
  EXPECT_EQ(u->input_count, 3);
  // The terminal list includes the output, while input_count and input_decls cover inputs only:
  // four against three.
  EXPECT_EQ(names(u->terminals), (std::vector<std::string>{"o", "s", "a", "b"}));
  EXPECT_EQ(list_element_count(u->input_decls), 3);
  // A null reg marks a combinational primitive. In the second primitive, output q and reg q share
  // one identifier, so reg and output are the same pointer.
  EXPECT_EQ(u->reg, nullptr);
  std::vector<xreflist*> rows = items<xreflist>(u->table);
  ASSERT_EQ(rows.size(), 3u);
  std::vector<vc::vc_udpsymbol*> row2 = items<vc::vc_udpsymbol>(rows[2]);
  // A row is stored as one flat list without its colons: three inputs and the output make four
  // symbols. The edge (01) counts as a single input and is reduced to the letter r.
  ASSERT_EQ(row2.size(), 4u);
  EXPECT_EQ(row2[2]->sym, 'r');
  EXPECT_EQ(row2[3]->sym, 'x');
  vc::vc_udp* f = vc::udp_of(udp("ff"));
  ASSERT_NE(f->reg, nullptr);
  EXPECT_EQ(f->reg, f->output);
  EXPECT_EQ(vc::udp_reg_init(f->reg), 3);
  std::vector<vc::vc_udpsymbol*> srow = items<vc::vc_udpsymbol>(items<xreflist>(f->table)[1]);
  ASSERT_EQ(srow.size(), 4u);
  // The edge (0x) is not reduced to a letter: sym is 0 and the two levels stand in from and to.
  // Code that reads sym must test for 0 before treating it as a character.
  EXPECT_EQ(srow[0]->sym, 0);
  EXPECT_EQ(srow[0]->from, '0');
  EXPECT_EQ(srow[0]->to, 'x');
  EXPECT_EQ(srow[3]->sym, '-');
  EXPECT_EQ(vc::currentscope, vc::globalscope);
}

TEST_F(VcGram, UserDefinedPrimitiveErrors) {
  parse("primitive p(o, a); output o; input a, z; reg o; table 0 : 1; endtable endprimitive\n"
        "primitive s(o, a); output o; input a; table 0 : 0 : 1; 1 1 : 1 : 0; endtable endprimitive\n"
        "primitive t(o, a); output o; input a; initial a = 1; table 0 : 1; 1 : 0 : 1; endtable "
        "endprimitive\n"
        "primitive u(o, a); output o; input a; table 1 : 0; endtable endprimitive\n");
  // The first row fixes the form of a table. In t the row 0 : 1 has two fields, so the row 1 : 0 :
  // 1 fails at its second colon. In s both rows have three fields, which is reported once for the
  // whole table, and the second row also has two inputs where one is expected.
  EXPECT_EQ(messages,
            "`t.v', line 1, ERROR: UDP input `z' not in terminal list\n"
            "`t.v', line 1, ERROR: combinational table entries for a sequential UDP\n"
            "`t.v', line 2, ERROR: sequential table entries for a combinational UDP\n"
            "`t.v', line 2, ERROR: UDP input list length (2) in table entry different from "
            "number of input terminals (1)\n"
            "`t.v', line 3, ERROR: `a' is not output register of UDP\n"
            "`t.v', line 3, SYNTAX ERROR at or near token :\n");
  EXPECT_NE(udp("p")->flags & vc::MODFLAG_ERRORS, 0);
  EXPECT_NE(udp("s")->flags & vc::MODFLAG_ERRORS, 0);
  EXPECT_NE(udp("t")->flags & vc::MODFLAG_ERRORS, 0);
  // The syntax error ended the table before it was attached, so it is null and not partly filled.
  // Users of a faulty primitive must allow for that.
  EXPECT_EQ(vc::udp_of(udp("t"))->table, nullptr);
  ASSERT_NE(udp("u"), nullptr);  // parsing went on after the recovery
  EXPECT_EQ(udp("u")->flags & vc::MODFLAG_ERRORS, 0);
}

TEST_F(VcGram, SpecifyBlocks) {
  parse("module m(y, a, b, clk, d); output y; input a, b, clk, d;\n"
        " specify\n"
        "  specparam tr = 1:2:3, tf = 4;\n"
        "  (a => y) = (tr, tf);\n"
        "  (a, b *> y) = 1, 2, 3;\n"
        "  if (a) (b => y) = 5;\n"
        "  (posedge clk => (y +: d)) = (1, 2, 3, 4, 5, 6);\n"
        "  $setuphold(posedge clk, edge[01,x1] d, 1, 2, notifier);\n"
        "  $width(negedge clk &&& (a == 1'b1), 3);\n"
        " endspecify\n"
        "endmodule\n");
  EXPECT_EQ(messages, "");
  vc::vc_specblock* sb = mod("m")->specblock;
  ASSERT_NE(sb, nullptr);
  std::vector<vc::vc_pathdecl*> paths = items<vc::vc_pathdecl>(sb->paths);
  // Only the plain paths are in this list. The path guarded by if goes to ls_paths and the one
  // with a clock edge to es_paths, so code that handles all paths has to walk three lists.
  ASSERT_EQ(paths.size(), 2u);
  // Kind 0 is the parallel form => and kind 1 the full form *>. Only the full form may have
  // several sources, as the two in paths[1].
  EXPECT_EQ(paths[0]->path->kind, 0);
  EXPECT_EQ(paths[0]->delays->count, 2);
  // The table is indexed by the old and the new level, with x as index 2. Two delays fill entries
  // such as 0 to 1.
  EXPECT_NE(paths[0]->delays->delay[0][1], nullptr);
  EXPECT_EQ(paths[0]->delays->delay[0][2], nullptr);  // x transitions stay empty
  EXPECT_EQ(paths[1]->path->kind, 1);
  EXPECT_EQ(list_element_count(static_cast<xreflist*>(paths[1]->path->ends->source)), 2);
  EXPECT_EQ(list_element_count(sb->ls_paths), 1);
  std::vector<vc::vc_es_pathdecl*> es = items<vc::vc_es_pathdecl>(sb->es_paths);
  ASSERT_EQ(es.size(), 1u);
  EXPECT_EQ(es[0]->edge, 0);
  EXPECT_EQ(es[0]->path->polarity, '+');
  EXPECT_EQ(es[0]->delays->count, 6);
  vc_id* tr = decl(module("m"), "tr");
  EXPECT_EQ(tr->idclass, vc::ID_SPECPARAM);
  EXPECT_EQ(vc::param_of(tr)->value->kind, vc::EX_MINTYPMAX);
  // A specparam lives in the module's scope but not in its parameter dictionary, so the param()
  // helper does not find it.
  EXPECT_EQ(dict_get("tr", mod("m")->parameter_dict), nullptr);
  // A parallel path from two inputs, and a path with four delays.
  parse("module n(y, a, b); output y; input a, b; specify (a, b + => y) = 1; (a => y) = 1, 2, 3, 4; "
        "endspecify endmodule\n");
  // Lists of one, two, three and six delays are accepted in the first source. After a fourth value
  // the grammar expects more, so the error falls on the semicolon.
  EXPECT_EQ(messages,
            "`t.v', line 1, ERROR: more than one specify input terminal descriptor in parallel "
            "module path\n"
            "`t.v', line 1, SYNTAX ERROR at or near token ;\n");
}

TEST_F(VcGram, AssignmentsAndDefparams) {
  parse("module m(y, a); output y; input a;\n"
        " wire [3:0] w = {a, a, a, a}, v = 4'b0101;\n"
        " assign (strong0, strong1) #1 y = a, y = 1'b0;\n"
        " defparam u.p = 3, u.q = 1:2:3;\n"
        "endmodule\n");
  EXPECT_EQ(messages, "");
  vc::vc_module* m = mod("m");
  // The supply nets of the constant are declared while its value is read.
  EXPECT_EQ(names(m->nets), (std::vector<std::string>{"KYP_SUPPLY0", "KYP_SUPPLY1", "w", "v"}));
  EXPECT_EQ(vc::vector_of(vc::decl_of(decl(module("m"), "w")))->width(), 4);
  std::vector<vc::vc_defparam*> dp = items<vc::vc_defparam>(m->defparams);
  ASSERT_EQ(dp.size(), 2u);
  // The target is kept as dotted text and the value as an expression. No instance u exists in this
  // module and no message appears, so the path is not checked during parsing.
  EXPECT_STREQ(dp[0]->name, "u.p");
  EXPECT_EQ(dp[1]->value->kind, vc::EX_MINTYPMAX);
}

TEST_F(VcGram, ParseStackOverflow) {
  // More than 300 nested entries: reported as a syntax error, the parse
  // ends, and the module it stopped in is closed as faulty.
  std::string deep(400, '(');
  EXPECT_EQ(parse("module m; parameter p = " + deep + "1; endmodule\nmodule n; endmodule\n"), 1);
  EXPECT_EQ(messages, "`t.v', line 1, SYNTAX ERROR at or near token (\n");
  ASSERT_NE(module("m"), nullptr);
  EXPECT_NE(module("m")->flags & vc::MODFLAG_ERRORS, 0);
  // Unlike an ordinary syntax error, an overflow is not recovered from at the next endmodule:
  // parsing stops for good, the result is 1, and a module further down is not seen.
  EXPECT_EQ(module("n"), nullptr);
  EXPECT_EQ(vc::currentscope, vc::globalscope);
  // Nesting well below the limit is fine.
  parse("module k; parameter p = " + std::string(60, '(') + "1" + std::string(60, ')') + "; endmodule\n");
  EXPECT_EQ(messages, "");
}

TEST_F(VcGram, SpecifyTerminalWarnings) {
  // Set before the parse, since the terminal checks report while the specify block is being read.
  vc::all_warnings_selected = 1;
  parse("module m(y, a); output y; input a; wire w;\n specify (y => a) = 1; $hold(w, a, 1); "
        "endspecify\nendmodule\n");
  // A path must run from an input to an output, so (y => a) is wrong at both ends. A timing check
  // accepts either direction: a passes as an input in $hold, and only the plain wire w is
  // reported.
  EXPECT_EQ(messages,
            "`t.v', line 2, WARNING: Specify input terminal descriptor y is not an input or inout\n"
            "`t.v', line 2, WARNING: Specify output terminal descriptor a is not an output or inout\n"
            "`t.v', line 2, WARNING: Specify terminal descriptor w is not an input, output, or inout\n");
}

TEST_F(VcGram, ALibraryFileFilesItsModulesInItsOwnDictionary) {
  // The suite's primitive library as installed: every model parses without
  // a message into the library node's dictionary, none into the source
  // tables, and each stands for its suite primitive.
  vc::mdo lib{};
  lib.kind = vc::MDO_LIBFILE;
  // This pointer together with the library kind directs new definitions into the dictionary at
  // lib.first, which is null until the parse creates it. The pointer is set again before the
  // second library parse further down.
  vc::current_ifile = &lib;
  const auto path = kyp::test::kyp_root() / "lib" / "verilog" / "kyplib.ver";
  EXPECT_EQ(parse(kyp::test::read_file(path), "kyplib.ver"), 0);
  EXPECT_EQ(messages, "");
  ASSERT_NE(lib.first, nullptr);
  auto* dff = static_cast<vc_id*>(dict_get("kyp_dff1", static_cast<vc::vc_dict>(lib.first)));
  ASSERT_NE(dff, nullptr);
  ASSERT_EQ(dff->idclass, vc::ID_UDP);
  ASSERT_NE(vc::udp_of(dff)->primitive, nullptr);
  EXPECT_EQ(vc::udp_of(dff)->primitive->type, 49);
  // Both source tables must stay empty, or library models would mix with the user's own modules.
  EXPECT_EQ(dict_isempty(vc::moduletab), 1);
  EXPECT_EQ(dict_isempty(vc::udptab), 1);
  // A master named in a library file is not looked up in the source tables.
  parse("module top; endmodule\n", "src.v");
  vc::current_ifile = &lib;
  parse("module user; top t (); endmodule\n", "lib.v");
  vc_id* user = static_cast<vc_id*>(dict_get("user", static_cast<vc::vc_dict>(lib.first)));
  ASSERT_NE(user, nullptr);
  vc::vc_inst* t = vc::inst_of(items<vc_id>(vc::module_of(user)->instances)[0]);
  EXPECT_STREQ(t->master_name, "top");
  // A module top was parsed from an ordinary source just before, yet the instance has no master.
  // Only the name is recorded.
  EXPECT_EQ(t->master, nullptr);
  // lib is a local variable, so the global pointer must not outlive this function.
  vc::current_ifile = nullptr;
}

// The lines of a text file that start with `prefix` after leading blanks.
int count_lines_starting(const std::filesystem::path& file, const std::string& prefix) {
  std::istringstream in(kyp::test::read_file(file));
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    // A line of blanks only gives npos and is skipped. compare() stops at the end of the line, so
    // a line shorter than the prefix simply does not match.
    const size_t b = line.find_first_not_of(" \t");
    if (b != std::string::npos && line.compare(b, prefix.size(), prefix) == 0) ++n;
  }
  return n;
}

// The lines of a text file that contain `text`.
int count_lines_containing(const std::filesystem::path& file, const std::string& text) {
  std::istringstream in(kyp::test::read_file(file));
  int n = 0;
  // The comparison adds 0 or 1, so a line holding the text twice still counts once.
  for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
  return n;
}

TEST_F(VcGram, EveryIscas85NetlistParsesWithoutAMessage) {
  KYP_REQUIRE_CIRCUITS(dir);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "iscas85")) {
    if (entry.path().extension() != ".v") continue;
    // The test framework calls this once before the body, but the loop parses many files in one
    // test. Calling it again gives each file the fixture's starting state instead of what the
    // previous file left.
    SetUp();
    EXPECT_EQ(parse(kyp::test::read_file(entry.path()), entry.path().filename().string()), 0)
        << entry.path();
    EXPECT_EQ(messages, "") << entry.path();
    EXPECT_EQ(vc::number_of_messages, 0) << entry.path();
    const std::string name = entry.path().stem().string();
    // The lookup relies on each netlist naming its module after the file, without the extension.
    vc_id* m = module(name.c_str());
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->flags & vc::MODFLAG_ERRORS, 0) << name;
    // The same circuit in the .bench format: one line per input, output
    // and gate.
    std::istringstream bench(kyp::test::read_file(entry.path().parent_path() / (name + ".bench")));
    int inputs = 0, outputs = 0, gates = 0;
    for (std::string line; std::getline(bench, line);) {
      // rfind with position 0 matches only at the start of the line. Gates are recognised by an
      // equals sign instead: a line such as G10 = NAND(G1, G3) counts as one gate.
      if (line.rfind("INPUT(", 0) == 0) ++inputs;
      if (line.rfind("OUTPUT(", 0) == 0) ++outputs;
      if (line.find('=') != std::string::npos) ++gates;
    }
    vc::vc_module* mm = vc::module_of(m);
    EXPECT_EQ(list_element_count(mm->inputs), inputs) << name;
    EXPECT_EQ(list_element_count(mm->outputs), outputs) << name;
    // The sum holds only if no port is an inout and none is listed twice.
    EXPECT_EQ(list_element_count(mm->ports), inputs + outputs) << name;
    // A Verilog netlist may hold buffers its .bench lacks (c7552's has one
    // more): every other gate is counted the same in both.
    const int verilog_bufs = count_lines_starting(entry.path(), "buf ");
    const int bench_bufs = count_lines_containing(entry.path().parent_path() / (name + ".bench"), "= BUFF(");
    EXPECT_GE(verilog_bufs, bench_bufs) << name;
    // Buffers are taken off both sides before comparing. With 10 gates and 3 buffers in Verilog
    // against 9 and 2 in the other format, both sides give 7.
    EXPECT_EQ(list_element_count(mm->gate_instances) - verilog_bufs, gates - bench_bufs) << name;
    for (vc_id* g : items<vc_id>(mm->gate_instances)) {
      // A gate needs an output and at least one input, so fewer than two terminals would mean that
      // some were lost.
      EXPECT_GE(list_element_count(vc::inst_of(g)->connections->list), 2) << g->name;
    }
    ++files;
  }
  // Every netlist of the folder was read: as many as it has .bench files
  // (the five small circuits and any larger ones beside them).
  int bench_files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "iscas85")) {
    if (entry.path().extension() == ".bench") ++bench_files;
  }
  // Without a lower bound, an empty folder would let the test pass, since zero netlists equal zero
  // .bench files.
  EXPECT_GE(files, 5);
  EXPECT_EQ(files, bench_files);
}

}  // namespace
