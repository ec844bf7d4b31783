// Type and object declarations through the parser, in process: sources are
// compiled with read_VHDL_file and the declared identifiers, their types
// and the messages are read back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/tests/sema/vh_parse_fixture.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_slisp.h"

namespace vh {
namespace {

// Each test compiles a small source and then looks into the scopes it left behind. compile gives
// the module's scope and unit goes from there to a package or entity. Both return null when
// something is not found, and unit accepts a null module, so a failed compile can be caught by one
// assertion on the unit.
class VhDeclActions : public test::ParseTest {
 protected:
  // Compiles the text; the messages go to err_.
  scope_record* compile(const std::string& text) {
    id_record* module = compile_text("vh_decl", text);
    return module ? module->own_scope : nullptr;
  }
  // The scope of the package or entity named `unit` in the module.
  scope_record* unit(scope_record* module, const char* name) {
    id_record* u = module ? search_an_IDtree(module, name, 0) : nullptr;
    return u ? u->saved_scope : nullptr;
  }
};

TEST_F(VhDeclActions, TypesSubtypesAndConstants) {
  scope_record* m = compile(
      "package p is\n"
      "  type nib is range 0 to 15;\n"
      "  type big is range 0 to 100000;\n"
      "  type st is (idle, run, '0', stop);\n"
      "  type word is array (7 downto 0) of bit;\n"
      "  subtype small is nib range 0 to 3;\n"
      "  constant c : integer := 5;\n"
      "  constant d, e : integer := 11;\n"
      "  attribute pin_no : integer;\n"
      "end p;\n");
  scope_record* p = unit(m, "p");
  // Everything below reads through p, so the test has to stop here if the package is missing. The
  // collected messages are printed to show why.
  ASSERT_NE(p, nullptr) << err_;
  EXPECT_EQ(test::errors(), 0) << err_;
  id_record* nib = search_an_IDtree(p, "nib", 0);
  ASSERT_NE(nib, nullptr);
  ASSERT_NE(nib->type, nullptr);
  EXPECT_EQ(nib->id_class, IC_TYPE);
  EXPECT_EQ(nib->type->type_class, TC_INTEGER);
  // The link runs both ways: the identifier points to its type and the type names the identifier.
  EXPECT_EQ(nib->type->name_id, nib);
  EXPECT_EQ(nib->type->left, 0);
  EXPECT_EQ(nib->type->right, 15);
  // The ranges list describes the bits that hold a value, not the values. The largest value of nib
  // is 15, which needs four bits.
  type_record* bits = as_type(as_cons(nib->type->ranges)->car);  // 4 bits: 0 to 3
  EXPECT_EQ(bits->left, 0);
  EXPECT_EQ(bits->right, 3);
  EXPECT_EQ(search_an_IDtree(p, "big", 0)->type->right, 100000);
  id_record* st = search_an_IDtree(p, "st", 0);
  ASSERT_NE(st->type, nullptr);
  EXPECT_EQ(st->type->type_class, TC_ENUMERATION);
  EXPECT_EQ(length(st->type->literals), 4);
  id_record* stop = search_an_IDtree(p, "stop", 0);
  ASSERT_NE(stop, nullptr);
  // Positions count from 0 and character literals take part: idle is 0, run 1, '0' 2 and stop 3.
  EXPECT_EQ(stop->value->position, 3);
  id_record* word = search_an_IDtree(p, "word", 0);
  ASSERT_NE(word->type, nullptr);
  EXPECT_EQ(word->type->type_class, TC_ARRAY);
  EXPECT_EQ(word->type->left_const->value.i, 7);
  id_record* small = search_an_IDtree(p, "small", 0);
  ASSERT_NE(small->type, nullptr);
  // The subtype has a type record of its own that is its own base. It does not point back to nib,
  // whose right bound stays 15 while this one is 3.
  EXPECT_EQ(small->type->base, small->type);
  EXPECT_EQ(small->type->right, 3);
  EXPECT_EQ(search_an_IDtree(p, "c", 0)->value->value.i, 5);
  // One declaration with two names gives both the same value.
  EXPECT_EQ(search_an_IDtree(p, "d", 0)->value->value.i, 11);
  EXPECT_EQ(search_an_IDtree(p, "e", 0)->value->value.i, 11);
  id_record* pin = search_an_IDtree(p, "pin_no", 0);
  EXPECT_EQ(pin->id_class, IC_ATTRIBUTE);
  EXPECT_EQ(pin->type, ptr2int);
}

TEST_F(VhDeclActions, MessagesOfRefusedDeclarations) {
  // Each row has a declaration, the message parts that must appear and the exact number of errors.
  // Warnings are not counted, which is why the register and default expression rows expect 0. The
  // range -1 to 3 raises two errors although one text is listed. An array type up to 8192 is
  // accepted here, whereas a bit_vector port with that bound is refused in a later test.
  const struct {
    const char* decl;
    std::vector<std::string> want;
    int errors;
  } rows[] = {
      {"type r is record a : bit; end record;",
       {"warning: Record type is NOT in the scope of VHCC-T: declaration ignored",
        "error: Type declaration other than enumeration, integer or one dimemsional arrary is not "
        "implemented yet"},
       1},  // the element names are not looked up
      {"type t is range 3 to 1;", {"The lower bound is greater than the upper bound"}, 1},
      {"type t is range 1 downto 3;", {"The lower bound is greater than the upper bound"}, 1},
      {"type t is range 0 to 2147483647;", {}, 0},
      {"type t is array (0 to 8192) of bit;", {}, 0},
      {"type t is range -1 to 3;", {"Range constraint is not a non-negative integer"}, 2},
      {"constant k : integer;", {"Declaration of deferred constants is not implemented yet"}, 1},
      {"constant k : integer := '1';", {"Type of the value in the constant declaration is not correct"}, 1},
      {"signal s : bit register;", {"Signal kind is NOT in the scope of VHCC-T: register declaration ignored"}, 0},
      {"signal s : bit := '1';", {"Default expression for signals is not implemented yet - ignored"}, 0},
  };
  int n = 0;
  for (const auto& r : rows) {
    // The expected counts are per row, so the messages of the previous row have to be cleared
    // first.
    test::reset_messages();
    // Each row compiles its own package, q0, q1 and so on, so no row declares a unit that an
    // earlier one has already declared.
    const std::string name = "q" + std::to_string(n++);
    compile("package " + name + " is\n  " + r.decl + "\nend " + name + ";\n");
    for (const std::string& w : r.want) EXPECT_TRUE(said(w)) << r.decl << "\n" << err_;
    EXPECT_EQ(test::errors(), r.errors) << r.decl << "\n" << err_;
  }
}

// A refused record type in an architecture leaves no identifier without a
// class behind: the unused-name check at the architecture's end finds
// nothing it cannot name (it once ended in a compiler error).
TEST_F(VhDeclActions, RefusedRecordLeavesNoClasslessName) {
  compile(
      "entity t is port (y : out bit; a : in bit); end t;\n"
      "architecture s of t is\n"
      "  type r is record x : bit; z, w : integer; end record;\n"
      "begin\n"
      "  g : inv port map (y, a);\n"
      "end s;\n");
  // Only part of the message is matched, but with its position, so the warning must be tied to the
  // record declaration itself.
  EXPECT_TRUE(said("line 3, warning: Record type is NOT in the scope of VHCC-T")) << err_;
  EXPECT_EQ(test::errors(), 1) << err_;
  EXPECT_FALSE(said("Compiler error")) << err_;
  EXPECT_FALSE(said("Internal compiler error")) << err_;
}

TEST_F(VhDeclActions, VectorBoundsAndClassSwaps) {
  // The bound 8192 is just one above the highest index allowed, which pins the limit exactly. The
  // variable in the architecture is the second subject: it draws an error but is still declared,
  // as a signal.
  compile(
      "entity e is port (a : in bit_vector(0 to 8192)); end e;\n"
      "architecture x of e is\n"
      "  signal s : bit_vector(3 downto 0);\n"
      "  variable v : bit;\n"
      "begin\n"
      "end x;\n");
  EXPECT_TRUE(said("line 1, error: Range must be between 0 and 8191 under current implementation")) << err_;
  // The line break and the ten blanks are part of the message, so a change in the message layout
  // makes this test fail.
  EXPECT_TRUE(said("line 4, error: Variable declaration is not allowed in architecture bodies. \n"
                   "          Identifiers declared are treated as if they were signals"))
      << err_;
  test::reset_messages();
  // The reverse case: a signal declared in a function body is reported and then treated as a
  // variable.
  scope_record* m = compile(
      "package pf is\n"
      "  function f (x : bit) return bit;\n"
      "end pf;\n"
      "package body pf is\n"
      "  function f (x : bit) return bit is\n"
      "    signal t : bit;\n"
      "  begin\n"
      "    return x;\n"
      "  end f;\n"
      "end pf;\n");
  (void)m;
  EXPECT_TRUE(said("line 6, error: Signal declaration is not allowed in function bodies. \n"
                   "          Identifiers declared are treated as if they were variables"))
      << err_;
}

TEST_F(VhDeclActions, SignalsAreFiledAndVectorsTyped) {
  scope_record* m = compile(
      "entity e is port (a : in bit_vector(3 downto 0); y : out bit); end e;\n"
      "architecture x of e is\n"
      "  signal s, t : bit_vector(0 to 7);\n"
      "  signal u : bit;\n"
      "begin\n"
      "end x;\n");
  EXPECT_EQ(test::errors(), 0) << err_;
  // The signals belong to architecture x, yet they are looked up in the scope of entity e.
  // Architecture declarations are filed with the entity they describe.
  scope_record* e = unit(m, "e");
  ASSERT_NE(e, nullptr);
  id_record* s = search_an_IDtree(e, "s", 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->id_class, IC_SIGNAL);
  ASSERT_NE(s->type, nullptr);
  // A constrained vector gets its own type whose base is the unconstrained bit_vector, with the
  // bounds kept as constants on the new type.
  EXPECT_EQ(s->type->base, ptr2bit_vector);
  EXPECT_EQ(s->type->left_const->value.i, 0);
  EXPECT_EQ(s->type->right_const->value.i, 7);
  // Names from one declaration share a single type record, so a change made through s would also
  // show in t.
  EXPECT_EQ(search_an_IDtree(e, "t", 0)->type, s->type);
  // The port's elements a(3) .. a(0).
  EXPECT_NE(search_an_IDtree(e, "a(3)", 0), nullptr);
  // A port vector is expanded into identifiers named after their index. Checking both ends, 3 and
  // 0, shows that the whole range was covered.
  EXPECT_NE(search_an_IDtree(e, "a(0)", 0), nullptr);
}

// A port vector of two thousand million elements: error 54 and nothing else;
// no element is made, so the run ends at once.
TEST_F(VhDeclActions, HugePortVectorIsRefusedWithoutExpanding) {
  compile("entity e is port (a : in bit_vector(0 to 2000000000)); end e;\n");
  EXPECT_TRUE(said("line 1, error: Range must be between 0 and 8191")) << err_;
  EXPECT_EQ(test::errors(), 1) << err_;
  // This counter takes in messages of every kind, so together with the error count it rules out an
  // extra warning.
  EXPECT_EQ(vc::number_of_messages, 1) << err_;
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// The lists the writers read: signals under pkey_signal of the
// architecture's owner, variables under pkey_var and their initial
// assignments under pkey_init of the process.
TEST_F(VhDeclActions, DeclarationListsOfTheOwners) {
  compile(
      "entity e is port (y : out bit); end e;\n"
      "architecture x of e is\n"
      "  signal s, t : bit_vector(0 to 7);\n"
      "  signal u : bit;\n"
      "begin\n"
      "  work1 : process\n"
      "    variable k : bit := '1';\n"
      "    variable w : bit_vector(3 downto 0);\n"
      "  begin\n"
      "    y <= '1';\n"
      "  end process;\n"
      "end x;\n");
  EXPECT_EQ(test::errors(), 0) << err_;
  // Calling back() on an empty vector is undefined, so the test must stop here if no statement was
  // filed.
  ASSERT_FALSE(smo_sms_statements.empty());
  // The last entry is a list whose first element is the process instance, itself a list with the
  // process identifier in second place.
  cons_cell* instance = as_cons(as_cons(smo_sms_statements.back())->car);
  id_record* process = as_id(as_cons(instance->cdr)->car);
  ASSERT_NE(process, nullptr);
  // The name is made of the entity, three underscores and the process label. The architecture name
  // x does not take part.
  EXPECT_STREQ(process->name, "e___work1");
  cons_cell* vars = as_cons(get(process, pkey_var));
  ASSERT_NE(vars, nullptr);
  EXPECT_EQ(length(vars), 2);
  cons_cell* init = as_cons(get(process, pkey_init));
  ASSERT_NE(init, nullptr);
  // Only k has an initial value, so of the two variables just one adds an assignment.
  EXPECT_EQ(length(init), 1);
  // The initial assignment is stored as a c_or_bif_tok node, so a reader of the list has to unwrap
  // it first.
  EXPECT_EQ(as_cons(init->car)->car, c_or_bif_tok);
  id_record* owner = process->decl_scope ? process->decl_scope->owner : nullptr;
  ASSERT_NE(owner, nullptr);
  cons_cell* signals = as_cons(get(owner, pkey_signal));
  ASSERT_NE(signals, nullptr);
  // Signals are grouped by declaration, not by name: three names from two declarations make two
  // entries, and the first entry holds a list of both s and t.
  EXPECT_EQ(length(signals), 2);  // (s t) and (u)
  EXPECT_EQ(length(as_cons(signals->car)->car), 2);
}

}  // namespace
}  // namespace vh
