// Scalar nets: bit order of vectors, selects and concatenations, the port
// snet lists and the internal snets of a module.
#include "vlcc/vc_snet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlcc/tests/vc_build.h"

namespace {

using namespace vcb;
using Names = std::vector<std::string>;

class VcSnet : public ElabFixture {};

vc::vc_vector* vec(const char* n) {
  return vc::vector_of(vc::decl_of(vc::finddecl(n, vc::currentscope)));
}

TEST_F(VcSnet, VectorsSelectsAndConcatenationsRunFromTheFirstWrittenBound) {
  module("m", {});
  wire({"a"}, 3, 0);
  wire({"b"}, 0, 3);
  wire({"w"}, 7, 0);
  wire({"c"});
  EXPECT_EQ(names(vc::vnet2snetlist(vec("a"))), (Names{"a[3]", "a[2]", "a[1]", "a[0]"}));
  EXPECT_EQ(names(vc::vnet2snetlist(vec("b"))), (Names{"b[0]", "b[1]", "b[2]", "b[3]"}));
  auto partsel = [](vc_expr* e) { return static_cast<vc::vc_partselect*>(e->a.p); };
  EXPECT_EQ(names(vc::partsel2snetlist(partsel(part("w", 5, 2)))),
            (Names{"w[5]", "w[4]", "w[3]", "w[2]"}));
  // Written against the declared direction: from the left index to the right.
  EXPECT_EQ(names(vc::partsel2snetlist(partsel(part("w", 2, 5)))),
            (Names{"w[2]", "w[3]", "w[4]", "w[5]"}));
  // {a[1], 2'b10, c}: a sized number becomes the module's supply nets.
  vc_expr* e = cat({bit("a", 1), sized("10"), id("c")});
  EXPECT_EQ(names(vc::pc_concat2snetlist(e->list(), vc::current_module_id)),
            (Names{"a[1]", "KYP_SUPPLY1", "KYP_SUPPLY0", "c"}));
  // Without a module, sized numbers give nothing; a null element one null.
  xreflist* l = list_of({bit("a", 0), nullptr, sized("1"), part("b", 1, 2)});
  EXPECT_EQ(names(vc::concat2snetlist(l)), (Names{"a[0]", "-", "b[1]", "b[2]"}));
  end();
}

TEST_F(VcSnet, DoublyDeclaredPortTakesOuterBitsFromItsNet) {
  module("m", {port("p"), port("q")});
  input({"p"}, 3, 0);
  wire({"p"}, 7, 0);  // the port gets a second, wider declaration
  output({"q"});
  wire({"x", "y"});
  reg({"r"}, true, 1, 0);
  vc_id* m = end();
  vc_id* p = vc::finddecl("p", vc::module_of(m)->scope);
  ASSERT_NE(p->second, nullptr);
  EXPECT_EQ(names(vc::vnet2snetlistdbl(p)), (Names{"p[7]", "p[6]", "p[5]", "p[4]", "p[3]", "p[2]",
                                                   "p[1]", "p[0]"}));
  // Bits 7..4 belong to the net declaration, 3..0 to the port.
  EXPECT_EQ(vc::getnetdbldcl(p, 7)->owner, p->second);
  EXPECT_EQ(vc::getnetdbldcl(p, 2)->owner, p);
  vc::build_scalar_net_and_assign_net_number(m);
  EXPECT_EQ(names(vc::module_of(m)->internal_snets),
            (Names{"p[7]", "p[6]", "p[5]", "p[4]", "x", "y", "r[1]", "r[0]"}));
}

TEST_F(VcSnet, PortListsByDirectionInPortOrder) {
  // m(a, {b[1:0], c}) with input a, output [3:0] b, input c.
  module("m", {port("a"), port(pcat({ppart("b", 1, 0), pname("c")}))});
  input({"a"});
  output({"b"}, 3, 0);
  input({"c"});
  vc_id* m = end();
  const vc::vc_module* mm = vc::module_of(m);
  EXPECT_EQ(names(mm->port_snets), (Names{"a", "b[1]", "b[0]", "c"}));
  EXPECT_EQ(names(mm->in_snets), (Names{"a", "c"}));
  EXPECT_EQ(names(mm->out_snets), (Names{"b[1]", "b[0]"}));
  EXPECT_TRUE(list_isempty(mm->inout_snets));
  EXPECT_FALSE(logged("ERROR"));
}

TEST_F(VcSnet, PortListNamesThatAreNotPortsAreReported) {
  module("m", {port("a"), port(pbit("n", 0)), port("u")});
  input({"a"});
  wire({"n"}, 1, 0);
  // `u' is never declared.
  vc::scalarize_port_list(vc::current_module_id);
  const vc::vc_module* mm = vc::module_of(vc::current_module_id);
  EXPECT_EQ(names(mm->port_snets), (Names{"a", "-"}));
  EXPECT_EQ(count("port `n' not declared as an input, output, or inout"), 1);
  EXPECT_EQ(count("port `u' not declared as an input, output, or inout"), 1);
  end();
}

}  // namespace
