// Module and UDP declaration processing.
#include "vlcc/vc_decl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "vlcc/tests/vc_build.h"

namespace {

using namespace vcb;
using Names = std::vector<std::string>;

// Each test builds a declaration the way the parser would, closes it, and then inspects the
// resulting ids, scopes, flags and logged messages. Module tests call module(), then the
// declaration builders, then end(), whose returned id gives access to the scope, flags and scalar
// port nets. UDP tests go through the udp() helper below, which fills the same global declaration
// state that the grammar uses. Several tests set compiler globals such as default_nettype or
// current_ifile, which outlive the module being built, so they must be put back by hand.
class VcDecl : public ElabFixture {};

TEST_F(VcDecl, PortDeclarationsAgainstThePortList) {
  // The port selects a[5:3] while the declaration is [7:4]. Bits 5 and 4 exist but bit 3 does not,
  // so one index outside the range is enough for an error.
  module("m1", {port(ppart("a", 5, 3))});
  input({"a"}, 7, 4);
  vc_id* m1 = end();
  EXPECT_TRUE(logged("ERROR: port part select a[5:3] not within range of `a'"));
  EXPECT_TRUE(m1->flags & vc::MODFLAG_ERRORS);

  module("m2", {port(pbit("a", 1))});
  input({"a"});
  end();
  EXPECT_TRUE(logged("ERROR: port identifier `a' not a vector"));

  module("m3", {port(pbit("a", 9))});
  input({"a"}, 3, 0);
  end();
  EXPECT_TRUE(logged("ERROR: port bit select a[9] not within range of `a'"));

  module("m4", {port("a")});
  input({"a"});
  input({"b"});
  vc_id* m4 = end();
  EXPECT_TRUE(logged("WARNING: input `b' not in port list"));
  // The name is declared in the module scope even though no port uses it, so later references to b
  // still resolve.
  EXPECT_NE(vc::finddecl_in_scope("b", vc::module_of(m4)->scope), nullptr);
  EXPECT_FALSE(m4->flags & vc::MODFLAG_ERRORS);  // a warning does not make it faulty
  // The name may also appear inside a concatenation or a named port.
  EXPECT_EQ(vc::check_port_decl("c", list_of({port(pcat({pname("x"), pname("c")}))}), nullptr), 1);
  // For a named port the search looks at the connected expression d, not at the external name p.
  EXPECT_EQ(vc::check_port_decl("d", list_of({named("p", pname("d"))}), nullptr), 1);
  EXPECT_EQ(vc::check_port_decl("d", makelist(), nullptr), 0);
}

TEST_F(VcDecl, LongPortListsAreCheckedPortByPort) {
  // More ports than are searched in place: every declaration still finds
  // its ports, selects inside concatenations included.
  vc::vc_declare_module("wide");
  // The ports are appended straight to the module's own list, so they must all be in place before
  // the first input() call, which looks them up there.
  xreflist* ports = vc::module_of(vc::current_module_id)->ports;
  std::vector<std::string> n;
  for (int i = 0; i < 30; ++i) n.push_back("p" + std::to_string(i));
  for (const std::string& p : n) list_append(port(p.c_str()), ports);
  list_append(port(pcat({pbit("v", 9), pname("w")})), ports);
  for (const std::string& p : n) input({p.c_str()});
  input({"v"}, 3, 0);
  input({"w", "extra"});
  vc_id* m = end();
  // Only `extra' may be missing. A count of one shows that p0 to p29, and v and w inside the
  // concatenation, were all found.
  EXPECT_EQ(count("not in port list"), 1);
  EXPECT_TRUE(logged("WARNING: input `extra' not in port list"));
  EXPECT_TRUE(logged("ERROR: port bit select v[9] not within range of `v'"));
  EXPECT_TRUE(m->flags & vc::MODFLAG_ERRORS);
}

TEST_F(VcDecl, NetAndRegRedeclarationsOfPorts) {
  module("m", {port("a"), port("o"), port("s")});
  input({"a"}, 3, 0);
  wire({"a"}, 3, 0);
  // Here the reg comes before its port declaration, the reverse of a above, so both orders of
  // merging are covered.
  reg({"o"});
  output({"o"});
  input({"s"});
  nets({"s"}, vc::NET_TRI);
  vc_id* m = end();
  const vc::vc_scope* scope = vc::module_of(m)->scope;
  vc_id* a = vc::finddecl("a", scope);
  EXPECT_EQ(a->idclass, vc::ID_INPUT | vc::ID_NET);
  ASSERT_NE(a->second, nullptr);  // the net carries its own bits
  EXPECT_EQ(a->second->idclass, vc::ID_NET);
  EXPECT_EQ(vc::decl_of(a->second)->is_vector, 1);
  vc_id* o = vc::finddecl("o", scope);
  EXPECT_EQ(o->idclass, vc::ID_OUTPUT | vc::ID_REG);
  EXPECT_EQ(o->second, nullptr);  // the output found the reg and built no new bits
  vc_id* s = vc::finddecl("s", scope);
  // The later net declaration changes the net type held by the port's own declaration.
  EXPECT_EQ(vc::decl_of(s)->net_type, vc::NET_TRI);
  // A vector port is expanded into its bits from the left bound down, so a[3:0] gives four entries
  // ahead of the scalars.
  EXPECT_EQ(names(vc::module_of(m)->port_snets), (Names{"a[3]", "a[2]", "a[1]", "a[0]", "o", "s"}));
}

TEST_F(VcDecl, DefaultNetTypeAtEndmoduleAndDuplicateNames) {
  module("m", {port("p")});
  input({"p"});
  // The default is changed after the input is declared but before end(), so the expected type
  // shows that it is applied when the module closes.
  vc::default_nettype = vc::NET_TRIREG;
  vc_id* m = end();
  vc::default_nettype = vc::NET_WIRE;
  const vc::vc_decl* d = vc::decl_of(vc::finddecl("p", vc::module_of(m)->scope));
  EXPECT_EQ(d->net_type, vc::NET_TRIREG);
  EXPECT_EQ(d->charge, 1);
  EXPECT_EQ(dict_get("m", vc::moduletab), m);
  EXPECT_FALSE(m->flags & vc::MODFLAG_ERRORS);
  EXPECT_EQ(vc::module_of(m)->source, nullptr);

  // A second module of the same name replaces the first and is faulty.
  module("m", {});
  vc_id* again = end();
  EXPECT_TRUE(logged("ERROR: module name `m' previously declared"));
  // The lookup must give the new id, because the table holds one entry per name and the later
  // module wins.
  EXPECT_EQ(dict_get("m", vc::moduletab), again);
  EXPECT_TRUE(again->flags & vc::MODFLAG_ERRORS);
  EXPECT_TRUE(list_isempty(vc::module_of(again)->port_snets));
}

TEST_F(VcDecl, DirectivesInForceAreRecorded) {
  vc::in_cell_define = 1;
  vc::supress_faults = 1;
  vc::enable_portfaults = 1;
  vc::timescale = 1000.0;
  module("cell", {});
  vc_id* cell = end();
  // Comparing the whole flags value, not single bits, also proves that no error flag was set.
  EXPECT_EQ(cell->flags, vc::MODFLAG_CELL | vc::MODFLAG_SUPPRESS_FAULTS | vc::MODFLAG_ENABLE_PORTFAULTS);
  EXPECT_EQ(vc::module_of(cell)->timescale, 1000.0);
  vc::init_compdirs();
  vc::timescale = 100.0;
}

// A UDP as the grammar builds it, filed by vc_process_UDP.
vc_id* udp(const char* name, std::initializer_list<const char*> terminals, xreflist* table) {
  // The order matters: vc_declare_UDP opens the UDP, and process_varlist then files each name
  // under the global decl_class and into decl_list. Both must therefore be set before the loop,
  // and the finished list is handed to the UDP before vc_process_UDP runs.
  vc_id* u = vc::vc_declare_UDP(name);
  vc::decl_class = vc::ID_UDP_TERMINAL;
  vc::decl_list = makelist();
  for (const char* t : terminals) vc::process_varlist(t);
  vc::udp_of(u)->terminals = vc::decl_list;
  // The first terminal is the output, so {"y", "a", "b"} gives two inputs.
  vc::udp_of(u)->input_count = static_cast<int>(terminals.size()) - 1;
  vc::vc_process_UDP(table);
  return u;
}

xreflist* table_entry(const char* symbols) {
  xreflist* entry = makelist();
  for (const char* s = symbols; *s; ++s) {
    // Each character becomes one level symbol with both edge fields zero, so "?11" makes three
    // symbols. Edges cannot be written with this helper.
    list_append(vc::make_udpsymbol(static_cast<std::uint8_t>(*s), 0, 0), entry);
  }
  return entry;
}

TEST_F(VcDecl, UdpTablesAreFiledWithTheirUdp) {
  xreflist* table = list_of({table_entry("001"), table_entry("?11"), table_entry("1?1")});
  vc_id* u = udp("or2", {"y", "a", "b"}, table);
  EXPECT_EQ(dict_get("or2", vc::udptab), u);
  // This compares pointers: the UDP keeps the very list it was given.
  EXPECT_EQ(vc::udp_of(u)->table, table);
  EXPECT_EQ(list_element_count(vc::udp_of(u)->terminals), 3);
  EXPECT_EQ(vc::finddecl_in_scope("a", vc::udp_of(u)->scope)->idclass, vc::ID_UDP_TERMINAL);
  EXPECT_FALSE(u->flags & vc::MODFLAG_ERRORS);
  // Processing a UDP must leave its scope again, or later declarations would land inside it.
  EXPECT_EQ(vc::currentscope, vc::globalscope);

  // A name already used by a UDP, or by a source module, is reported.
  vc_id* again = udp("or2", {"y", "a"}, nullptr);
  EXPECT_EQ(count("UDP name `or2' previously declared"), 1);
  EXPECT_EQ(dict_get("or2", vc::udptab), again);
  EXPECT_TRUE(again->flags & vc::MODFLAG_ERRORS);
  // and2 exists only as a module here, so the report proves that the UDP check also looks in the
  // module table.
  module("and2", {});
  end();
  udp("and2", {"y", "a"}, nullptr);
  EXPECT_EQ(count("UDP name `and2' previously declared"), 1);
}

TEST_F(VcDecl, LibraryInputsKeepTheirOwnDictionaries) {
  // Modules read from a library file go to the file's dictionary, not to
  // moduletab, and may share a name with a source module.
  vc::mdo* lib = vc::append_source(vc::MDO_LIBFILE, "lib.v");
  module("m", {});
  vc_id* src = end();
  // current_ifile decides where the following declarations are filed. The first m was closed while
  // it was null and so went to moduletab.
  vc::current_ifile = lib;
  module("m", {});
  vc_id* libm = end();
  udp("u", {"y", "a"}, nullptr);
  vc::current_ifile = nullptr;
  EXPECT_FALSE(logged("previously declared"));
  EXPECT_EQ(dict_get("m", vc::moduletab), src);
  EXPECT_EQ(dict_get("m", static_cast<::dict*>(lib->first)), libm);
  // Modules and UDPs from a library file share the one dictionary held in lib->first.
  EXPECT_NE(dict_get("u", static_cast<::dict*>(lib->first)), nullptr);
  EXPECT_EQ(dict_get("u", vc::udptab), nullptr);
  EXPECT_EQ(vc::module_of(libm)->source, lib);
}

}  // namespace
