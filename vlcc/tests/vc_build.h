// A small stand-in for the grammar's actions, for unit tests of the
// elaboration steps: builds modules, declarations, instances and gates by
// calling the same operations the parser calls, and captures the messages
// of a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "vlcc/tests/vc_test_util.h"
#include "vlcc/vc_checks.h"
#include "vlcc/vc_decl.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_parse.h"
#include "vlcc/vc_scope.h"
#include "vlcc/vc_snet.h"
#include "vlcc/vc_tree.h"

namespace vcb {

using vc::vc_expr;
using vc::vc_id;
using vc::vc_port;
using vc::vc_portexpr;

// Fresh run-wide state and a captured message log for every test.
class ElabFixture : public vctest::VcFixture {
 protected:
  // The base SetUp runs first. The tables and lists are run-wide globals, so each test gets new
  // ones, and no module, net or port declared by one test can be found by the next.
  void SetUp() override {
    VcFixture::SetUp();
    vc::udptab = makedict();
    vc::moduletab = makedict();
    vc::topleveltab = makedict();
    vc::hierreftab = makedict();
    vc::notfoundtab = makedict();
    vc::empty_list = makelist();
    vc::incdirs = makelist();
    vc::libext = makelist();
    vc::sourceList = nullptr;
    vc::current_ifile = nullptr;
    vc::libscanorder = 0;
    vc::top_selected = 0;
    vc::top_name = nullptr;
    vc::all_warnings_selected = 0;
    vc::no_port_gates_selected = 0;
    // This flag is raised only for the short time that id() builds an expression, so it has to
    // start at zero.
    vc::in_terminal_list = 0;
    vc::init_compdirs();
    vc::init_globalscope();
    vc::reset_error_counts();
    // The helpers read no source text, so a fixed file name and line number take the place of the
    // scanner's position.
    vc::current_input_file = "test.v";
    vc::yylineno = 1;
    // The temporary file is opened for both writing and reading, which lets log() read back what
    // the checks wrote. It disappears when TearDown closes it.
    log_ = std::tmpfile();
    vc::log_file = log_;
  }
  void TearDown() override {
    // The global is cleared before the file is closed, so that it never points at a closed stream.
    vc::log_file = nullptr;
    if (log_) std::fclose(log_);
  }
  // Every message line written since the test began.
  std::string log() const {
    // The same stream is written by the checks and read here. It must be flushed before the switch
    // to reading, or messages still in the buffer could be lost to the reader.
    std::string out;
    std::fflush(log_);
    std::rewind(log_);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, log_)) > 0) out.append(buf, n);
    // Moves back to the end so that the next message is appended. C also asks for a positioning
    // call between reading and writing on one stream.
    std::fseek(log_, 0, SEEK_END);
    return out;
  }
  // Searches everything since the test began, so a message from an earlier step of the same test
  // also satisfies it. To look at one step alone, compare the log before and after it.
  bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
  // The search resumes one character after each hit, so overlapping matches count separately: "aa"
  // is found twice in "aaa".
  int count(const std::string& text) const {
    const std::string l = log();
    int n = 0;
    for (std::size_t p = l.find(text); p != std::string::npos; p = l.find(text, p + 1)) ++n;
    return n;
  }

 private:
  std::FILE* log_ = nullptr;
};

// --- Port lists --------------------------------------------------------------
inline vc_portexpr* pname(const char* n) { return vc::makeportexpr_name(n); }
// The select is built from the bare name without a lookup, so a header can be written before its
// ports are declared. In these helpers kind 1 is a bit select, 2 a part select and 3 a
// concatenation.
inline vc_portexpr* pbit(const char* n, int i) {
  return vc::makeportexpr(1, vc::makeportbitselect(n, vctest::num(i)));
}
inline vc_portexpr* ppart(const char* n, int l, int r) {
  return vc::makeportexpr(2, vc::makeportpartselect(n, vctest::num(l), vctest::num(r)));
}
// Members keep the order in which they are written.
inline vc_portexpr* pcat(std::initializer_list<vc_portexpr*> members) {
  xreflist* l = makelist();
  for (vc_portexpr* m : members) list_append(m, l);
  return vc::makeportexpr(3, l);
}
inline vc_port* port(vc_portexpr* pe) { return vc::makeport(0, pe); }
inline vc_port* port(const char* n) { return port(pname(n)); }
// The port is known outside the module as `n`, while `pe` gives the inner nets behind it. Port
// kind 1 marks this form and kind 0 a plain port.
inline vc_port* named(const char* n, vc_portexpr* pe) {
  return vc::makeport(1, vc::make_named_port(n, pe));
}

// The values lose their type here and readers cast them back, so the caller must pass exactly the
// pointer type that the receiving operation expects.
inline xreflist* list_of(std::initializer_list<void*> values) {
  xreflist* l = makelist();
  for (void* v : values) list_append(v, l);
  return l;
}

// --- Modules -----------------------------------------------------------------
// Opens module `name` with the given port list (checked like the header).
inline vc_id* module(const char* name, std::initializer_list<vc_port*> ports) {
  // This has to come first: the scope and the module record used below belong to the module it
  // opens.
  vc::vc_declare_module(name);
  xreflist* l = makelist();
  for (vc_port* p : ports) {
    if (p && p->kind == 1) {  // a named port's name is declared in the module
      auto* np = static_cast<vc::vc_named_port*>(p->value);
      // The inner expression is stored in the declaration's detail, so looking up the outer name
      // leads to the nets behind it.
      vc::declare_ident(vc::currentscope, np->name, vc::ID_PORTNAME)->detail = np->expr;
    }
    list_append(p, l);
  }
  vc::vc_module* m = vc::module_of(vc::current_module_id);
  ::list_concat(m->ports, vc::check_port_list(l));
  return vc::current_module_id;
}
// Ends the current module.
inline vc_id* end() {
  // The id is taken before the module is processed, so the result does not depend on what that
  // step does to the current module.
  vc_id* id = vc::current_module_id;
  vc::vc_process_module();
  return id;
}

// A port declaration (class 4, 8 or 16) of the names, with [l:r] when
// `ranged`.
inline void ports_decl(int cls, std::initializer_list<const char*> names, bool ranged = false,
                       int l = 0, int r = 0) {
  // process_varlist receives only a name; the class, the range and the target list reach it
  // through these globals, so all of them are set before the loop. The list is new each time,
  // which keeps the names of an earlier declaration out of this one.
  vc::decl_class = cls;
  vc::decl_list = makelist();
  vc::decl_port_range = ranged ? vc::makerange(vctest::num(l), vctest::num(r)) : nullptr;
  for (const char* n : names) vc::process_varlist(n);
  vc::vc_module* m = vc::module_of(vc::current_module_id);
  // Every class other than input and output ends up in the inout list.
  xreflist* target = cls == vc::ID_INPUT ? m->inputs : cls == vc::ID_OUTPUT ? m->outputs
                                                                             : m->inouts;
  ::list_concat(target, vc::decl_list);
}
inline void input(std::initializer_list<const char*> n) { ports_decl(vc::ID_INPUT, n); }
inline void output(std::initializer_list<const char*> n) { ports_decl(vc::ID_OUTPUT, n); }
inline void input(std::initializer_list<const char*> n, int l, int r) {
  ports_decl(vc::ID_INPUT, n, true, l, r);
}
inline void output(std::initializer_list<const char*> n, int l, int r) {
  ports_decl(vc::ID_OUTPUT, n, true, l, r);
}

// A net declaration of the names, with [l:r] when `ranged`.
inline void nets(std::initializer_list<const char*> names, std::uint8_t type = vc::NET_WIRE,
                 bool ranged = false, int l = 0, int r = 0) {
  // Works like ports_decl, through the same kind of globals. Delay, strength and range are set
  // even when absent, so that nothing carries over from an earlier declaration.
  vc::decl_class = vc::ID_NET;
  vc::decl_list = makelist();
  vc::decl_net_type = type;
  vc::decl_charge = 1;
  vc::decl_delay = nullptr;
  vc::decl_strength = nullptr;
  // A null range declares scalar nets; wire({"w8"}, 7, 0) gives the range [7:0].
  vc::decl_net_range =
      ranged ? vc::make_netrange(0, vc::makerange(vctest::num(l), vctest::num(r))) : nullptr;
  for (const char* n : names) vc::process_varlist(n);
  ::list_concat(vc::module_of(vc::current_module_id)->nets, vc::decl_list);
}
inline void wire(std::initializer_list<const char*> n) { nets(n); }
inline void wire(std::initializer_list<const char*> n, int l, int r) {
  nets(n, vc::NET_WIRE, true, l, r);
}

// A reg declaration, as the grammar's reg list does it.
inline void reg(std::initializer_list<const char*> names, bool ranged = false, int l = 0,
                int r = 0) {
  vc::vc_module* m = vc::module_of(vc::current_module_id);
  for (const char* n : names) {
    vc_id* id = vc::declare_ident(vc::currentscope, n, vc::ID_REG);
    // When the returned id has a second record, the reg data belongs in that record, otherwise in
    // the id itself. The module's reg list receives the id in both cases.
    vc_id* rec = id->second ? id->second : id;
    vc::vc_decl* d = vc::decl_of(rec);
    // The vector flag and the bits must agree: [7:0] gets a vector built from the range, a plain
    // reg a single scalar net.
    if (ranged) {
      d->is_vector = 1;
      d->bits = vc::make_vector_reg(rec, vc::makerange(vctest::num(l), vctest::num(r)));
    } else {
      d->is_vector = 0;
      d->bits = vc::make_scalar_snet(rec);
    }
    list_append(id, m->regs);
  }
}

// --- Expressions ----------------------------------------------------------------
// An identifier as a terminal-list element (undeclared names become nets).
inline vc_expr* id(const char* n) {
  // The flag is raised for this one call and lowered again, so that identifiers built elsewhere
  // are not treated as terminals.
  vc::in_terminal_list = 1;
  vc_expr* e = vc::make_ident_expr(n, vc::ID_NET);
  vc::in_terminal_list = 0;
  return e;
}
// Unlike id(), this looks the name up and creates nothing, so the name must already be declared
// and visible from the current scope.
inline vc_expr* bit(const char* n, int i) {
  return vc::makeexpr(vc::EX_BITSELECT, 0, 0, vc::makebitselect(vc::finddecl(n, vc::currentscope),
                                                                 vctest::num(i)),
                      nullptr, nullptr);
}
// The same lookup rule as for bit() applies; `l` and `r` are the bounds as written in [l:r].
inline vc_expr* part(const char* n, int l, int r) {
  return vc::makeexpr(vc::EX_PARTSELECT, 0, 0,
                      vc::makepartselect(vc::finddecl(n, vc::currentscope), vctest::num(l),
                                         vctest::num(r)),
                      nullptr, nullptr);
}
inline vc_expr* cat(std::initializer_list<vc_expr*> elements) {
  xreflist* l = makelist();
  for (vc_expr* e : elements) list_append(e, l);
  return vc::makeexpr(vc::EX_CONCAT, 0, 0, l, nullptr, nullptr);
}
// Takes only the digits, without a width or base prefix, leftmost digit first: "1x01" stands for
// four bits, of which the second from the left is unknown.
inline vc_expr* sized(const char* bits) { return vc::make_text_expr(vc::EX_BASEDNUM, bits); }

// --- Instances -----------------------------------------------------------------
// A module or UDP instance with an ordered connection list.
inline vc_id* inst(const char* master, const char* name, std::initializer_list<vc_expr*> conns,
                   int line = 1) {
  // The instance must exist and carry its connections before component_instantiation is called
  // with it. A null entry in `conns` leaves that position unconnected.
  vc_id* i = vc::declare_ident(vc::currentscope, name, vc::ID_INSTANCE);
  xreflist* l = makelist();
  for (vc_expr* e : conns) list_append(e, l);
  vc::inst_of(i)->connections = vc::make_port_connect_list(0, l);
  vc::component_instantiation(master, makelist(), list_of({i}), line);
  list_append(i, vc::module_of(vc::current_module_id)->instances);
  return i;
}
// The same with a named connection list.
inline vc_id* inst_named(const char* master, const char* name,
                         std::initializer_list<std::pair<const char*, vc_expr*>> conns) {
  // List kind 1 marks connections matched by formal name, so their order does not matter. A pair
  // with a null expression names a port but connects nothing to it.
  vc_id* i = vc::declare_ident(vc::currentscope, name, vc::ID_INSTANCE);
  xreflist* l = makelist();
  for (const auto& c : conns) list_append(vc::make_named_port_connect(c.first, c.second), l);
  vc::inst_of(i)->connections = vc::make_port_connect_list(1, l);
  vc::component_instantiation(master, makelist(), list_of({i}), 1);
  list_append(i, vc::module_of(vc::current_module_id)->instances);
  return i;
}
// A gate instance of type `type` ("vc_and", ...).
inline vc_id* gate(const char* type, const char* name, std::initializer_list<vc_expr*> conns) {
  // Follows the steps of inst(), but the id has the gate class and goes into the module's separate
  // list of gate instances.
  vc_id* g = vc::declare_ident(vc::currentscope, name, vc::ID_GATE_INSTANCE);
  xreflist* l = makelist();
  for (vc_expr* e : conns) list_append(e, l);
  vc::inst_of(g)->connections = vc::make_port_connect_list(0, l);
  vc::component_instantiation(type, makelist(), list_of({g}), 1);
  list_append(g, vc::module_of(vc::current_module_id)->gate_instances);
  return g;
}

// --- Reading results -----------------------------------------------------------
// An snet as text: owner name, and [bit] for a vector bit; "-" for null.
inline std::string snet_name(const vc::snet* s) {
  if (!s) return "-";
  std::string n = s->owner->name;
  // Bit 3 of w8 reads "w8[3]", while a scalar net a reads just "a".
  if (!s->scalar) n += "[" + std::to_string(s->bit) + "]";
  return n;
}
inline std::vector<std::string> names(const xreflist* l) {
  std::vector<std::string> out;
  // The list is circular and `l` is only its header, so the walk ends on returning to it, and an
  // empty list gives no names.
  for (const xreflist* c = l->next; c != l; c = c->next) {
    out.push_back(snet_name(static_cast<const vc::snet*>(c->value)));
  }
  return out;
}
// Reads the scalar connections, so it is meaningful only once they have been built. A count of
// zero gives an empty vector, while an unconnected bit keeps its place as "-".
inline std::vector<std::string> conns(const vc_id* inst) {
  const vc::vc_inst* d = vc::inst_of(inst);
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < d->scalar_count; ++i) out.push_back(snet_name(d->scalar_connections[i]));
  return out;
}

}  // namespace vcb
