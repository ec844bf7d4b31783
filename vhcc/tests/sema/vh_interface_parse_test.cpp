// Interface actions through the parser, in process: a source is compiled
// with read_VHDL_file and the declared ports, pins, generics and functions
// are read back from the module's scope.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_attrs.h"
#include "vhcc/vh_convert.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_elements.h"
#include "vhcc/tests/sema/vh_parse_fixture.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {
namespace {

// Compiles small VHDL texts and reads the resulting identifier records back, checking port modes,
// pin numbers, pin lists, generics and overload chains. The fixture's compile step gives the
// module scope; a test searches that scope for an entity, then searches the entity's saved_scope
// for the names declared inside it. Lists stored as properties are turned into plain strings by
// two helpers so they can be compared in one step. The last test skips the parser and calls the
// declaration routines on values it fills by hand, so it opens and leaves its own scopes.
class VhInterfaceParse : public test::ParseTest {
 protected:
  // Compiles the text; returns the module's scope (NULL after an error).
  scope_record* compile(const std::string& text) {
    id_record* module = compile_text("vh_interface_parse", text);
    return module ? module->own_scope : nullptr;
  }
};

// Cells that hold no identifier are skipped, so a wrong element shows up as a missing name. A null
// list gives an empty vector.
std::vector<std::string> names(slisp_object* list) {
  std::vector<std::string> out;
  for (cons_cell* c = as_cons(list); c; c = as_cons(c->cdr))
    if (id_record* id = as_id(c->car)) out.push_back(id->name);
  return out;
}

// The pin list saved under `key` (its first element is the list of ports).
std::vector<std::string> saved_pins(id_record* entity, id_record* key) {
  // The property value is a list whose first element is itself a cell, and the ports hang from
  // that cell's car. A missing property gives an empty vector, so it can't be told apart from an
  // empty pin list.
  cons_cell* v = as_cons(get(entity, key));
  if (!v) return {};
  cons_cell* pair = as_cons(v->car);
  return names(pair ? pair->car : nullptr);
}

// Pins are numbered from 1 in declaration order, whatever the mode: a=1, b=2, y=3, z=4, q=5. The
// buffer port z shares mode 1 and the output list with y, while the inout port q has mode 2 and a
// list of its own.
TEST_F(VhInterfaceParse, PortsGetModesPinNumbersAndPinLists) {
  scope_record* module = compile(
      "entity e is\n"
      "  generic (n, m : integer);\n"
      "  port (a, b : in bit; y : out bit; z : buffer bit; q : inout bit);\n"
      "end e;\n");
  ASSERT_NE(module, nullptr);
  id_record* e = search_an_IDtree(module, "e", IC_ENTITY);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->saved_scope, nullptr);
  EXPECT_EQ(saved_pins(e, pkey_inputs), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(saved_pins(e, pkey_outputs), (std::vector<std::string>{"y", "z"}));
  EXPECT_EQ(saved_pins(e, pkey_bidirectional), (std::vector<std::string>{"q"}));
  const struct {
    const char* name;
    int mode, pin;
  } kPorts[] = {{"a", 0, 1}, {"b", 0, 2}, {"y", 1, 3}, {"z", 1, 4}, {"q", 2, 5}};
  for (const auto& p : kPorts) {
    id_record* id = search_an_IDtree(e->saved_scope, p.name, IC_PORT);
    ASSERT_NE(id, nullptr) << p.name;
    EXPECT_EQ(id->id_class, IC_PORT);
    EXPECT_EQ(id->type, ptr2bit);
    EXPECT_EQ(id->port_mode, p.mode) << p.name;
    // Even a scalar port keeps its pin number in a list, so the number is the first element and
    // not the property itself.
    cons_cell* nums = as_cons(get(id, pkey_pin_nums));
    ASSERT_NE(nums, nullptr);
    EXPECT_EQ(as_const(nums->car)->value.i, p.pin) << p.name;
  }
  // The model pin-number list: (1 a 2 b 3 y 4 z 5 q).
  std::vector<int> numbers;
  // Numbers and ports alternate in one flat list, so each step moves two cells. The step relies on
  // a port cell following each number; a list of odd length would dereference null here.
  for (cons_cell* m = as_cons(get(e, pkey_model_pin_nums)); m; m = as_cons(as_cons(m->cdr)->cdr))
    numbers.push_back(as_const(m->car)->value.i);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5}));
  for (const char* g : {"n", "m"}) {
    id_record* id = search_an_IDtree(e->saved_scope, g, IC_GENERIC);
    ASSERT_NE(id, nullptr) << g;
    EXPECT_EQ(id->id_class, IC_GENERIC);
    EXPECT_EQ(id->type, ptr2int);
  }
  EXPECT_EQ(names(get(e, pkey_generics)), (std::vector<std::string>{"n", "m"}));
  EXPECT_EQ(test::errors(), 0);
}

// Parameter names play no part in this match: f is declared three times with a formal called x,
// and the parameter type decides. The second declaration repeats the bit profile and adds no
// record, so three declarations leave a chain of two.
TEST_F(VhInterfaceParse, FunctionsAreMatchedByProfile) {
  scope_record* module = compile(
      "package p is\n"
      "  function f (x : bit) return bit;\n"
      "  function f (x : bit) return bit;\n"        // same profile: the same function
      "  function f (x : integer) return bit;\n"    // another: an overload
      "  function g (x, y : bit) return integer;\n"
      "  procedure r (x : in bit; y : out bit);\n"
      "  component c port (i : in bit; o : out bit); end component;\n"
      "end p;\n");
  ASSERT_NE(module, nullptr);
  id_record* p = search_an_IDtree(module, "p", IC_PACKAGE);
  ASSERT_NE(p, nullptr);
  scope_record* ps = p->saved_scope;
  id_record* f = search_an_IDtree(ps, "f", IC_FUNCTION);
  ASSERT_NE(f, nullptr);
  // Two declarations of f, linked; the integer one is the newer.
  ASSERT_NE(f->overload, nullptr);
  // A third link would mean that the repeated bit declaration had been entered as an overload.
  EXPECT_EQ(f->overload->overload, nullptr);
  std::vector<type_record*> param_types;
  for (id_record* d = f; d; d = d->overload) {
    cons_cell* formals = as_cons(get(d, pkey_formal_params));
    ASSERT_NE(formals, nullptr);
    param_types.push_back(as_id(formals->car)->type);
    EXPECT_EQ(d->type, ptr2bit);
  }
  EXPECT_EQ(param_types, (std::vector<type_record*>{ptr2int, ptr2bit}));

  id_record* g = search_an_IDtree(ps, "g", IC_FUNCTION);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->type, ptr2int);
  EXPECT_EQ(names(get(g, pkey_formal_params)), (std::vector<std::string>{"x", "y"}));
  // The formals are also chained through next, apart from the cons list checked above. Neither x
  // nor y has a mode written, and both must read as mode 0, the value for in.
  for (id_record* x = as_id(as_cons(get(g, pkey_formal_params))->car); x; x = x->next)
    EXPECT_EQ(as_const(get(x, pkey_mode))->value.i, 0);

  id_record* r = search_an_IDtree(ps, "r", IC_PROCEDURE);
  ASSERT_NE(r, nullptr);
  cons_cell* rp = as_cons(get(r, pkey_formal_params));
  ASSERT_NE(rp, nullptr);
  EXPECT_EQ(as_const(get(as_id(rp->car), pkey_mode))->value.i, 0);
  EXPECT_EQ(as_const(get(as_id(as_cons(rp->cdr)->car), pkey_mode))->value.i, 1);

  id_record* c = search_an_IDtree(ps, "c", IC_COMPONENT);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(names(get(c, pkey_formal_params)), (std::vector<std::string>{"i", "o"}));
  id_record* o = as_id(as_cons(as_cons(get(c, pkey_formal_params))->cdr)->car);
  EXPECT_EQ(o->port_mode, 1);
  // Mode and direction are separate scales that happen to agree for out: an inout port has
  // port_mode 2 but direction 3, as the next test shows.
  EXPECT_EQ(o->direction, 1);
  EXPECT_EQ(get(o, pkey_pin_nums), nullptr);  // component ports get no pin numbers
  EXPECT_EQ(test::errors(), 0);
}

// Vector ports: the grammar's index-constraint actions come later, so the
// parser values are filled here as they will fill them.
TEST_F(VhInterfaceParse, VectorPortBecomesElementsWithConsecutivePins) {
  // No source is compiled here, so the program scope and the entity scope are opened by hand
  // before the ports are declared.
  test::open_program_scope();
  yystype_record ent = test::named("v");
  enter_new_pof_scope(&ent, IC_ENTITY);
  init_entity_declaration();
  yystype_record d = test::named("d");
  declare_ident(&d, IC_PORT);
  yystype_record s = test::named("s");
  declare_ident(&s, IC_PORT);
  // Each declare_ident call leaves a list of one name. Joining them as one declaration of d and s
  // takes both links: the next chain between the records and the cons list from head to tail.
  d.id->next = s.id;
  d.tail = new_cons(s.id, nullptr);
  as_cons(d.head)->cdr = d.tail;
  // The bounds 3 and 0 apply to both names, giving eight elements: those of d first, each vector
  // from its left bound to its right.
  slisp_object* elements = expand_vector_list(d.id, 3, 0, XIN);
  EXPECT_EQ(names(elements), (std::vector<std::string>{"d(3)", "d(2)", "d(1)", "d(0)", "s(3)",
                                                       "s(2)", "s(1)", "s(0)"}));
  // Just the first element is passed, yet all eight must get pins, so the elements have to be
  // reachable from one another.
  declare_pin_list(as_id(as_cons(elements)->car));
  // Numbering runs on across the vectors: d(3) to d(0) take pins 1 to 4 and s(3) to s(0) take 5 to
  // 8.
  int expected = 1;
  for (cons_cell* c = as_cons(elements); c; c = as_cons(c->cdr)) {
    id_record* el = as_id(c->car);
    EXPECT_EQ(el->port_mode, 0);
    EXPECT_EQ(as_const(as_cons(get(el, pkey_pin_nums))->car)->value.i, expected++);
  }
  set_pin_direction(d.id, XINOUT);
  EXPECT_EQ(d.id->port_mode, 2);
  EXPECT_EQ(d.id->direction, 3);
  leave_old_scope();
}

}  // namespace
}  // namespace vh
