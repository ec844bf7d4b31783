// Operand, port and label checks and the operand type rules, table by table.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_elementwise.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_typerules.h"

namespace vh {
namespace {

using test::named;

// Walks the operands from last to first and conses each one in front, so the finished list keeps
// the caller's order. With no operands the result is a single cell that holds only op.
slisp_object* node(token_record* op, std::vector<slisp_object*> operands) {
  slisp_object* list = nullptr;
  for (auto it = operands.rbegin(); it != operands.rend(); ++it) list = new_cons(*it, list);
  return new_cons(op, list);
}
slisp_object* tok(int code) { return new_token(code, ""); }
// The first bound given always comes first in the list, whatever the direction. range(false, 0, 1)
// therefore builds (downto 0 1), and nothing here swaps or checks the bounds.
slisp_object* range(bool to, int lo, int hi) {
  return node(to ? to_tok : downto_tok, {make_integer(lo), make_integer(hi)});
}

// The declaration scopes are globals, so they outlive a test. SetUp opens a program scope for the
// test's own identifiers, and TearDown points both scope pointers back at the predefined scope so
// that the next test does not start inside this one.
class VhChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    test::open_program_scope();
  }
  void TearDown() override { currentscope = pofscope = predefined_VHDL_scope; }
};

TEST_F(VhChecks, OperationPredicatesLookThroughWrappers) {
  auto op = [](int code) { return new_cons(tok(code), nullptr); };
  slisp_object* a = make_integer(1);
  slisp_object* plus = node(as_token(tok(XPLUS)), {a, a});
  slisp_object* eq = node(as_token(tok(XEQ)), {a, a});
  slisp_object* andn = node(as_token(tok(XAND)), {a, a});
  // paren wraps one expression in a parenthesis node. Nesting it, as in paren(paren(andn)), checks
  // that the predicates go down more than one level.
  auto paren = [](slisp_object* e) { return node(lparen_tok, {e}); };
  auto bif = [](slisp_object* first, slisp_object* second) {
    return node(c_or_bif_tok, {first, second});
  };
  // Each row holds an expression and the results expected from the three predicates, of which at
  // most one is 1. The rows made with op have no operands, so the operator alone has to decide.
  // The last rows show that a constant, a null pointer and a list headed by a constant give 0
  // three times instead of failing.
  const struct {
    slisp_object* e;
    int arith, logic, rel;
  } rows[] = {
      {paren(plus), 1, 0, 0},
      {paren(eq), 0, 0, 1},
      {paren(paren(andn)), 0, 1, 0},
      {bif(plus, andn), 0, 1, 0},  // the second form counts
      {bif(andn, paren(eq)), 0, 0, 1},
      {op(XMOD), 1, 0, 0},       {op(XSLASH), 1, 0, 0}, {op(XCAT), 1, 0, 0},
      {op(XROTR), 1, 0, 0},      {op(XNOT), 0, 1, 0},   {op(XXOR), 0, 1, 0},
      {op(XNE), 0, 0, 1},        {op(XGE), 0, 0, 1},    {op(XCONCAT), 0, 0, 0},
      {a, 0, 0, 0},              {nullptr, 0, 0, 0},
      {new_cons(make_integer(2), nullptr), 0, 0, 0},
  };
  // The row index goes into every failure message, because the expressions themselves would print
  // only as pointers.
  int i = 0;
  for (const auto& r : rows) {
    EXPECT_EQ(check_arithmetic(r.e), r.arith) << i;
    EXPECT_EQ(check_logical(r.e), r.logic) << i;
    EXPECT_EQ(check_relational(r.e), r.rel) << i;
    ++i;
  }
}

// The result depends on which range comes first: 1..6 against 3..4 gives 1, while 3..4 against
// 1..6 gives 0. Identical ranges give 0, but the same bounds turned round, 7..0 against 0..7, give
// 1. Sharing one end is enough, as 0..3 against 3..5 shows, and disjoint ranges such as 0..2 and
// 3..5 give 0.
TEST_F(VhChecks, Overlap) {
  const struct { int l1, r1, l2, r2, want; } rows[] = {
      {7, 0, 7, 0, 0}, {7, 0, 0, 7, 1}, {3, 4, 1, 6, 0}, {1, 6, 3, 4, 1},
      {0, 3, 3, 5, 1}, {0, 2, 3, 5, 0}, {5, 3, 0, 2, 0}, {2, 2, 2, 2, 0},
      {2, 2, 0, 4, 0}, {0, 4, 2, 2, 1}, {0, 4, 0, 2, 1},
  };
  // A failure prints the four bounds without separators, so 3416 stands for the row 3, 4, 1, 6.
  for (const auto& r : rows)
    EXPECT_EQ(check_overlap(r.l1, r.r1, r.l2, r.r2), r.want) << r.l1 << r.r1 << r.l2 << r.r2;
}

TEST_F(VhChecks, ShapePredicates) {
  yystype_record sv = named("s");
  declare_ident(&sv, IC_SIGNAL);
  sv.id->type = build_vector_type(3, 0, ptr2bit_vector);
  yystype_record vv = named("v");
  declare_ident(&vv, IC_VARIABLE);
  vv.id->type = build_vector_type(3, 0, ptr2bit_vector);
  yystype_record bv = named("b");
  declare_ident(&bv, IC_VARIABLE);
  bv.id->type = ptr2bit;
  id_record *s = sv.id, *v = vv.id, *b = bv.id;
  // A slice and an element are both array references and differ only in the index, which is a
  // range node here and a plain constant in the next list. check_signal_slice must tell them apart
  // by that index.
  slisp_object* slice = new_cons(slisp_ArrayRef_id, new_cons(s, new_cons(range(true, 0, 1), nullptr)));
  slisp_object* element = new_cons(slisp_ArrayRef_id, new_cons(s, new_cons(make_integer(1), nullptr)));
  slisp_object* extract = new_cons(z_extract_id, new_cons(v, nullptr));
  EXPECT_TRUE(check_signal_slice(slice));
  EXPECT_FALSE(check_signal_slice(element));
  // The same slice shape over a variable is refused, so the class of the indexed identifier counts
  // as well as the index.
  EXPECT_FALSE(check_signal_slice(new_cons(slisp_ArrayRef_id, new_cons(v, new_cons(range(true, 0, 1), nullptr)))));
  EXPECT_TRUE(check_extract(extract));
  // An aggregate needs at least two items in the parentheses. A single item is only a
  // parenthesised expression, and an item that is an operator expression, such as the sum of b and
  // b, rules the list out.
  EXPECT_TRUE(is_aggregate(node(lparen_tok, {make_integer(1), make_integer(0)})));
  EXPECT_TRUE(is_aggregate(node(lparen_tok, {extract, b})));
  EXPECT_FALSE(is_aggregate(node(lparen_tok, {make_integer(1)})));
  EXPECT_FALSE(is_aggregate(node(lparen_tok, {node(plus_tok, {b, b}), b})));
  EXPECT_TRUE(check_vector_variable(v));
  // The first form is a vector and the second a scalar, and the node still passes, so a scalar
  // second form does not spoil the result.
  EXPECT_TRUE(check_vector_variable(node(c_or_bif_tok, {v, b})));
  EXPECT_FALSE(check_vector_variable(b));
  EXPECT_FALSE(check_vector_variable(s));
  EXPECT_TRUE(check_vector_signal(s));
  EXPECT_FALSE(check_vector_signal(v));
  // A bare variable is refused by check_vector_signal, yet the same variable passes inside
  // c_or_bif_tok, here nested twice. Callers cannot conclude from a true result on a wrapped form
  // that the identifier has class IC_SIGNAL.
  EXPECT_TRUE(check_vector_signal(node(c_or_bif_tok, {node(c_or_bif_tok, {v, b}), b})));
  EXPECT_TRUE(check_logic_or_bit_vector(s));
  EXPECT_FALSE(check_logic_or_bit_vector(b));
  EXPECT_TRUE(check_logic_state_or_bit(b));
  yystype_record port{};
  // The pin type alone does not make a scalar port. The head must also be the identifier itself,
  // since the same identifier inside a one-cell list is refused below.
  port.vtype = ptr2pin;
  port.head = b;
  EXPECT_TRUE(is_scalar_port(&port));
  port.head = new_cons(b, nullptr);
  EXPECT_FALSE(is_scalar_port(&port));
  // Type names are compared exactly.
  yystype_record ov = named("o");
  declare_ident(&ov, IC_VARIABLE);
  // The type record is new and differs from the predefined ones, so only its name can make it
  // pass. BIT in capitals fails and logic_state in small letters passes.
  ov.id->type = new_type(TC_ENUMERATION);
  ov.id->type->name_id = make_id(IC_TYPE, test::S("BIT"));
  EXPECT_FALSE(check_logic_state_or_bit(ov.id));
  ov.id->type->name_id = make_id(IC_TYPE, test::S("logic_state"));
  EXPECT_TRUE(check_logic_state_or_bit(ov.id));
}

TEST_F(VhChecks, PortModesThroughCopiesAndSlices) {
  yystype_record ent = named("e");
  enter_new_pof_scope(&ent, IC_ENTITY);
  scope_record* entity = currentscope;
  // Declares a port in the current scope and sets its mode by hand: 0 for the input din, 1 for the
  // output q and 2 for the inout io. The scope must still be the entity's when this runs.
  auto port = [](const char* name, int mode, type_record* type) {
    yystype_record p = named(name);
    declare_ident(&p, IC_PORT);
    p.id->port_mode = mode;
    p.id->type = type;
    return p.id;
  };
  id_record* in = port("din", 0, build_vector_type(3, 0, ptr2bit_vector));
  id_record* out = port("q", 1, ptr2bit);
  id_record* io = port("io", 2, ptr2bit);
  yystype_record sg = named("sig");
  declare_ident(&sg, IC_SIGNAL);
  sg.id->port_mode = 3;
  yystype_record proc = named("p");
  // A second scope is entered so that search_signal hands back a copy of the port instead of the
  // entity's own record. The assertion on in_copy makes sure of this, for otherwise the checks
  // would never have to find the port through a copy.
  enter_new_pof_scope(&proc, IC_ENTITY);
  id_record* in_copy = search_signal(in, ACCESS_DRIVEN);
  ASSERT_NE(in_copy, in);
  in_copy->port_mode = 3;  // a copy carries no mode: the port is found through it
  ::testing::internal::CaptureStderr();
  check_input_port(in_copy);
  // The second way to reach din is a slice of the original identifier. Together with the copy
  // above it accounts for the two messages expected about din.
  check_input_port(new_cons(slisp_ArrayRef_id, new_cons(in, new_cons(range(false, 0, 1), nullptr))));
  check_output_port(search_signal(out, ACCESS_READ));
  check_output_port(in_copy);  // an input read: nothing
  check_inout_port(search_signal(out, ACCESS_READ));
  check_inout_port(io);
  check_inout_port(sg.id);  // a plain signal: nothing
  // An operand that is not an identifier or array reference must be passed over without a message.
  check_input_port(make_integer(1));
  const std::string err = ::testing::internal::GetCapturedStderr();
  auto count = [&err](const std::string& what) {
    int n = 0;
    for (auto p = err.find(what); p != std::string::npos; p = err.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Input port din should not be used"), 2) << err;
  EXPECT_EQ(count("q is an output port"), 1) << err;
  EXPECT_EQ(count("q is not an inout port"), 1) << err;
  EXPECT_EQ(count("io is not"), 0) << err;
  // The counts cover all calls above: two messages about din and two about q make four, split into
  // one error and three warnings. An extra message from one of the silent calls would upset these
  // totals.
  EXPECT_EQ(test::errors(), 1);
  EXPECT_EQ(test::warnings(), 3);
  // One element of an input port is checked through that element's own mode.
  currentscope = entity;
  // The vector din keeps mode 0 while its element 2 is given mode 2. A check that went back to the
  // whole port would still complain, so the empty output proves that the element's mode is used.
  id_record* element = expand_vector_element(in, 2);
  element->port_mode = 2;
  ::testing::internal::CaptureStderr();
  check_input_port(element);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(VhChecks, Labels) {
  // Counter and COUNTER must match, so labels are compared without regard to case, although the
  // messages further down print the opening label as it was first spelled.
  id_record* begin = make_id(IC_ENTITY, test::S("Counter"));
  yystype_record same{};
  same.token = new_token(XIDENT, test::S("COUNTER"));
  yystype_record other{};
  other.token = new_token(XIDENT, test::S("cnt"));
  yystype_record none{};
  // When no end label is written the token is the word end itself, with code XEND instead of
  // XIDENT. check_labels then has nothing to compare and stays silent, with or without an opening
  // label.
  none.token = new_token(XEND, test::S("end"));
  ::testing::internal::CaptureStderr();
  check_labels(begin, &same, "entity name", 3);
  check_labels(begin, &none, "entity name", 3);
  check_labels(nullptr, &none, "entity name", 3);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::testing::internal::CaptureStderr();
  check_labels(begin, &other, "entity name", 3);
  // With a null opening label but a written end label the message says empty in place of the
  // missing name, so the null pointer must not be dereferenced.
  check_labels(nullptr, &other, "package label", 9);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("End label `cnt' does not match entity name `Counter' at line 3"), std::string::npos)
      << err;
  EXPECT_NE(err.find("End label `cnt' does not match empty package label at line 9"), std::string::npos)
      << err;
}

// ---- Operand type rules ----------------------------------------------------

struct Types {
  type_record *bv8_down, *bv8_up, *bv4, *bv5, *lv8, *lv4, *mvl, *mvl_vec4, *mvl_vec8, *int_a,
      *int_b, *open_bv;
};

// Builds a fresh set of types for each test. bv8_down and bv8_up have equal width and opposite
// directions, bv4 and bv5 differ by one element, and int_a and int_b are separate records of the
// same class, so that identity, width and class can be tested apart.
Types make_types() {
  Types t{};
  t.bv8_down = build_vector_type(7, 0, ptr2bit_vector);
  t.bv8_up = build_vector_type(0, 7, ptr2bit_vector);
  t.bv4 = build_vector_type(3, 0, ptr2bit_vector);
  t.bv5 = build_vector_type(4, 0, ptr2bit_vector);
  t.lv8 = build_vector_type(7, 0, ptr2logic_vector);
  t.lv4 = build_vector_type(3, 0, ptr2logic_vector);
  t.mvl = new_type(TC_ENUMERATION);
  t.mvl->name_id = make_id(IC_TYPE, test::S("mvl4"));
  // The pkey_MVL property on the type's name is what marks the enumeration as multi-valued logic.
  // The rules look for this property, so without it t.mvl would be an ordinary enumeration.
  putprop(t.mvl->name_id, make_integer(1), pkey_MVL);
  auto mvl_vector = [&t](int width) {
    type_record* v = new_type(TC_ARRAY);
    v->elements = new_cons(t.mvl, nullptr);
    type_record* index = new_type(TC_INTEGER);
    // The index runs from width - 1 down to 0, so a width of 4 gives bounds 3 and 0.
    index->left = width - 1;
    index->right = 0;
    v->index_types = new_cons(index, nullptr);
    return v;
  };
  t.mvl_vec4 = mvl_vector(4);
  t.mvl_vec8 = mvl_vector(8);
  t.int_a = new_type(TC_INTEGER);
  t.int_b = new_type(TC_INTEGER);
  // The range 0 to 2147483647 has one element more than an int can count, so its width cannot be
  // computed as right - left + 1 in int arithmetic. The test expects INT_MAX instead.
  t.open_bv = build_vector_type(0, 2147483647, ptr2bit_vector);
  return t;
}

TEST_F(VhChecks, TypeEquivalenceAndRelationalRows) {
  const Types t = make_types();
  // A list of possible types is not a single type, and both rules must answer 0 for it on either
  // side, as they do for null.
  slisp_object* candidates = new_cons(ptr2bit, new_cons(ptr2logic_state, nullptr));
  // The relational rule is the wider one: each pair that is equivalent also passes relop, while
  // int_a with int_b, or bit with logic_state, passes relop only. Operand order matters in the
  // relational rule, since bv8_down against mvl_vec4 gives 1 and the reverse gives 0.
  const struct {
    slisp_object *a, *b;
    int equivalent, relop;
  } rows[] = {
      {nullptr, ptr2bit, 0, 0},
      {ptr2bit, nullptr, 0, 0},
      {candidates, ptr2bit, 0, 0},
      {ptr2bit, candidates, 0, 0},
      {ptr2bit, ptr2bit, 1, 1},
      {ptr2states, ptr2logic_state, 1, 1},
      {ptr2logic_state, ptr2states, 1, 1},
      {t.int_a, t.int_b, 0, 1},
      {ptr2bit, ptr2logic_state, 0, 1},
      {ptr2logic_state, ptr2bit, 0, 1},
      {ptr2bit, t.mvl, 0, 1},
      {t.mvl, ptr2bit, 0, 1},
      {ptr2logic_state, t.mvl, 0, 0},
      {t.bv8_down, t.bv8_up, 1, 1},
      {t.bv4, t.bv5, 0, 0},
      {t.lv8, t.lv8, 1, 1},
      {t.lv8, t.bv8_down, 0, 0},
      {build_vector_type(0, 7, ptr2logic_vector), t.lv8, 1, 1},
      {t.lv4, t.lv8, 0, 0},
      // A failed width test falls through to the later rows.
      {t.mvl_vec4, t.bv8_down, 0, 0},
      {t.bv8_down, t.mvl_vec4, 0, 1},
      {t.mvl_vec8, t.bv8_up, 1, 1},
      {t.mvl_vec4, t.mvl_vec8, 0, 0},
      {t.mvl_vec8, build_vector_type(7, 0, nullptr) /* not MVL */, 0, 0},
      {t.mvl_vec4, t.mvl_vec4, 1, 1},
      {t.open_bv, t.bv8_down, 0, 0},
      {ptr2int, ptr2bit, 0, 0},
  };
  int i = 0;
  for (const auto& r : rows) {
    EXPECT_EQ(type_equivalent(r.a, r.b), r.equivalent) << "row " << i;
    EXPECT_EQ(relop_type_equivalent(r.a, r.b), r.relop) << "row " << i;
    ++i;
  }
  EXPECT_EQ(vector_width(t.bv8_up), 8);
  EXPECT_EQ(vector_width(t.mvl_vec4), 4);
  EXPECT_EQ(vector_width(t.open_bv), INT_MAX);
  // INT_MAX is also the answer for a type that is no vector, so a caller cannot tell a scalar from
  // an open vector by the width alone.
  EXPECT_EQ(vector_width(ptr2bit), INT_MAX);
}

TEST_F(VhChecks, LogicalOperandTypes) {
  const Types t = make_types();
  type_record* memory = new_type(TC_ARRAY);
  memory->elements = new_cons(t.bv8_down, nullptr);
  // A memory: array of words whose element type is named bit_vector.
  type_record* word = build_vector_type(7, 0, ptr2bit_vector);
  word->name_id = stdvhdl_bit_vector_id;
  memory->elements = new_cons(word, nullptr);
  id_record* port = make_id(IC_PORT, test::S("p"));
  putprop(port, ptr2pin, pkey_porttype);
  id_record* sig = make_id(IC_SIGNAL, test::S("s"));
  slisp_object* candidates = new_cons(ptr2bit, new_cons(ptr2logic_state, nullptr));
  // Names the type a row expects back: NONE is a null pointer, SAME the operand's own type, WORD
  // the element type of the memory, and PORTTYPE the type stored on the identifier under
  // pkey_porttype.
  enum { NONE, SAME, WORD, PORTTYPE };
  // The integer rows show the fallback to the stored port type: ptr2int fails for sig, but for
  // port the scalar rule returns ptr2pin, while the other two rules still return null. A candidate
  // list does not reach the fallback even on the port.
  const struct {
    slisp_object* type;
    id_record* id;
    int scalar, vector, any;
  } rows[] = {
      {ptr2bit, sig, SAME, NONE, SAME},
      {ptr2bool, sig, SAME, NONE, SAME},
      {ptr2logic_state, sig, SAME, NONE, SAME},
      {t.mvl, sig, SAME, NONE, SAME},
      {t.bv4, sig, NONE, SAME, SAME},
      {t.lv8, sig, NONE, SAME, SAME},
      {t.mvl_vec4, sig, NONE, SAME, SAME},
      {memory, sig, NONE, WORD, NONE},
      {ptr2int, sig, NONE, NONE, NONE},
      {ptr2int, port, PORTTYPE, NONE, NONE},
      {ptr2pin, port, PORTTYPE, NONE, PORTTYPE},
      {candidates, port, NONE, NONE, NONE},
      {nullptr, sig, NONE, NONE, NONE},
  };
  auto expect = [&](int kind, slisp_object* type) -> type_record* {
    switch (kind) {
      case SAME: return as_type(type);
      case WORD: return word;
      case PORTTYPE: return ptr2pin;
      default: return nullptr;
    }
  };
  int i = 0;
  for (const auto& r : rows) {
    yystype_record v{};
    v.vtype = r.type;
    v.head = new_cons(r.id, nullptr);
    // The comparison is by pointer, so the rules must return the very record and not an equal copy
    // of it.
    EXPECT_EQ(valid_logical_operand_scalar_type(&v), expect(r.scalar, r.type)) << "row " << i;
    EXPECT_EQ(valid_logical_operand_vector_type(&v), expect(r.vector, r.type)) << "row " << i;
    EXPECT_EQ(valid_logical_operand_type(&v), expect(r.any, r.type)) << "row " << i;
    ++i;
  }
}

}  // namespace
}  // namespace vh
