// Scopes and declarations: second declarations of a name, the names the
// compiler makes up, lookup through the scope chain, the default net type
// of ports and the renaming of escaped names.
#include <gtest/gtest.h>

#include <string>

#include "vlcc/tests/vc_parse_util.h"

namespace {

using namespace vctest;
using vc::vc_id;

class VcScope : public VcParse {};

TEST_F(VcScope, SecondDeclarations) {
  parse("module m(a, b, q, r);\n"
        " input a; wire a;\n"
        " input b;\n input b;\n"
        " input q; reg q;\n"
        " input [3:0] r; wire [7:0] r; wire [9:0] r;\n"
        "endmodule\n");
  EXPECT_EQ(messages,
            "`t.v', line 4, ERROR: redeclaration of identifier `b'\n"
            "`t.v', line 5, ERROR: redeclaration of identifier `q'\n"
            "`t.v', line 6, ERROR: redeclaration of identifier `r'\n");
  vc_id* m = module("m");
  vc_id* a = decl(m, "a");
  EXPECT_EQ(a->idclass, vc::ID_INPUT | vc::ID_NET);
  EXPECT_EQ(a->second, nullptr);
  EXPECT_EQ(decl(m, "b")->idclass, vc::ID_INPUT);
  EXPECT_EQ(decl(m, "q")->idclass, vc::ID_REG);  // the later declaration replaces the port
  vc_id* r = decl(m, "r");
  ASSERT_NE(r->second, nullptr);
  EXPECT_EQ(vc::vector_of(vc::decl_of(r->second))->width(), 10);  // the third one
  // The inputs list keeps the port identifiers it was given.
  EXPECT_EQ(names(vc::module_of(m)->inputs), (std::vector<std::string>{"a", "b", "b", "q", "r"}));
}

TEST_F(VcScope, NamesMadeUpCountOverTheWholeRun) {
  parse("module m; and (x, y, z); endmodule\nmodule n; sub (x); and (p, q, r); endmodule\n");
  std::vector<vc_id*> g1 = items<vc_id>(vc::module_of(module("m"))->gate_instances);
  std::vector<vc_id*> i2 = items<vc_id>(vc::module_of(module("n"))->instances);
  std::vector<vc_id*> g2 = items<vc_id>(vc::module_of(module("n"))->gate_instances);
  const int first = std::stoi(std::string(g1[0]->name).substr(8));
  EXPECT_STREQ(i2[0]->name, ("kyp_un_I" + std::to_string(first + 1)).c_str());
  EXPECT_STREQ(g2[0]->name, ("kyp_un_I" + std::to_string(first + 2)).c_str());
  vc::enter_new_scope(vc::makeid("x", vc::ID_MODULE));
  vc_id* d1 = vc::declare_dummy_instance();
  vc_id* d2 = vc::declare_dummy_instance();
  const int d = std::stoi(std::string(d1->name).substr(11));
  EXPECT_STREQ(d2->name, ("kyp_dummy_I" + std::to_string(d + 1)).c_str());
  EXPECT_EQ(d2->idclass, vc::ID_GATE_INSTANCE);
  vc::leave_old_scope();
}

TEST_F(VcScope, LookupNeverReachesTheOutermostScope) {
  vc_id* g = vc::declare_ident(vc::globalscope, "glob", vc::ID_NET);
  EXPECT_EQ(vc::finddecl_in_scope("glob", vc::globalscope), g);
  vc_id* m = vc::makeid("m", vc::ID_MODULE);
  vc::enter_new_scope(m);
  EXPECT_EQ(vc::module_of(m)->scope, vc::currentscope);
  EXPECT_EQ(vc::currentscope->level, 1);
  EXPECT_EQ(vc::finddecl("glob", vc::currentscope), nullptr);
  vc_id* w = vc::declare_ident(vc::currentscope, "w", vc::ID_NET);
  vc::enter_new_scope(vc::makeid("u", vc::ID_UDP));
  EXPECT_EQ(vc::finddecl("w", vc::currentscope), w);  // found one scope out
  vc::leave_old_scope();
  vc::leave_old_scope();
  testing::internal::CaptureStderr();
  vc::leave_old_scope();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "KYP/VLCC ERROR: vlcc internal error: attempting to leave predefined scope\n");
  EXPECT_EQ(vc::currentscope, vc::globalscope);
}

TEST_F(VcScope, DefaultNetTypeAtTheEndOfTheModule) {
  parse("`default_nettype trireg\nmodule m(a, b); input a; output b; wire b;\nendmodule\n");
  vc::vc_decl* a = vc::decl_of(decl(module("m"), "a"));
  EXPECT_EQ(a->net_type, vc::NET_TRIREG);
  EXPECT_EQ(a->charge, 1);
  EXPECT_EQ(vc::decl_of(decl(module("m"), "b"))->net_type, vc::NET_WIRE);  // declared as a net
}

TEST_F(VcScope, EscapedNamesThatLookLikeBits) {
  parse("module m(o); output o; wire [3:0] b; wire \\b[0] , \\c[1] , \\b[x] ;\n"
        " and \\u[2] (o, \\b[0] , \\c[1] );\nendmodule\n");
  EXPECT_EQ(messages, "");
  vc_id* m = module("m");
  EXPECT_STREQ(decl(m, "b[0]")->name, "b_0_kypesc");  // found under the name as written
  EXPECT_STREQ(decl(m, "c[1]")->name, "c[1]");        // no vector c
  EXPECT_STREQ(decl(m, "b[x]")->name, "b[x]");        // not a bit number
  EXPECT_STREQ(decl(m, "u[2]")->name, "u[2]");
  // Names longer than 2040 characters are refused by the output files.
  std::string ok(2040, 'n');
  std::string too_long(2041, 'n');
  parse("module n; wire \\" + ok + " , \\" + too_long + " ; endmodule\n");
  EXPECT_EQ(messages, "`t.v', line 1, ERROR: name `" + too_long +
                          "' exceeding KYP name length limit of 2048 characters\n");
}

}  // namespace
