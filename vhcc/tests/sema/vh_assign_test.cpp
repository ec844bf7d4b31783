// Temporaries, element-list operands and assignment building: the trees of
// the statement vocabulary printed in one canonical text, case by case.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_instance_printer.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_assign.h"
#include "vhcc/vh_attrs.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_names.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_temps.h"

namespace vh {
namespace {

using test::named;
using test::list_of;
using test::object;
using test::object_text;

// Fixture for the tests below. Each test starts with an "arch" unit scope open inside the program
// scope. The helpers make the operand records a parser would hand over: a tree in head, the two
// bounds, and a type. Tests then compare the printed text of the tree that comes back.
class VhAssign : public ::testing::Test {
 protected:
  // The environment has to exist before scopes are opened in it, and arch can be taken only once
  // its scope is the current one. bif_add_before_list and overlapped are globals that steer how
  // statements are built, so a value left by an earlier test would change the trees expected here.
  void SetUp() override {
    test::init_environment();
    test::open_program_scope();
    test::open_unit_scope("arch");
    arch = currentscope;
    test::close_statement_levels();
    bif_add_before_list = 0;
    overlapped = 0;
  }
  // Points both scope globals back at the predefined scope, so that the next test does not start
  // inside this one's units.
  void TearDown() override {
    test::close_statement_levels();
    overlapped = 0;
    currentscope = pofscope = predefined_VHDL_scope;
  }
  // Opens a further unit scope on top of "arch". Objects made before the call belong to the
  // architecture and later ones to the process, so its place in a test matters.
  void open_process() { test::open_unit_scope("proc"); }
  // The order of l and r gives the direction: vec("v", 7, 0) is 7 downto 0, while l = 0 and r = 3
  // gives 0 to 3.
  id_record* vec(const std::string& name, int l, int r, int id_class = IC_VARIABLE) {
    return object(name, id_class, build_vector_type(l, r, ptr2bit_vector));
  }
  // Fields not named here stay zero. status 1 marks a usable value; the signal test clears it to
  // get a refusal. head and tail share one node because the operand is a single tree.
  static yystype_record value_of(slisp_object* head, int l, int r, type_record* type) {
    yystype_record v{};
    v.status = 1;
    v.head = v.tail = head;
    v.vleft = l;
    v.vright = r;
    v.vtype = type;
    return v;
  }
  // Takes the type from the object but the bounds from the caller, who must keep them in step with
  // the declaration; scalars pass 0, 0.
  static yystype_record whole(id_record* id, int l, int r) { return value_of(id, l, r, id->type); }
  static slisp_object* extract(id_record* v, int l, int r) {
    return list_of({z_extract_id, v, make_integer(l), make_integer(r)});
  }
  scope_record* arch = nullptr;
};

std::string text(slisp_object* o) { return object_text(o); }

TEST_F(VhAssign, TemporariesAreNumberedThroughTheRunWithTheirShape) {
  yystype_record bounds{};
  bounds.vleft = 3;
  bounds.vright = 7;
  // Names are checked relative to the counter's present value, so the test holds whatever number
  // of temporaries earlier tests took.
  const int before = vhdl_temp_count;
  id_record* t = add_new_temp(&bounds);
  EXPECT_EQ(std::string(t->name), "VHDL_TEMP__" + std::to_string(before + 1));
  EXPECT_EQ(t->id_class, IC_VARIABLE);
  EXPECT_EQ(t->mark, 1);
  EXPECT_TRUE(t->declared && t->used && t->assigned);
  ASSERT_NE(t->type, nullptr);
  EXPECT_EQ(t->type->type_class, TC_ARRAY);
  // 3 to 7 spans five elements, and the temporary is declared 4 downto 0: the width is kept, while
  // the offset and the direction of the request are not.
  EXPECT_EQ(t->type->left_const->value.i, 4);
  EXPECT_EQ(t->type->right_const->value.i, 0);
  type_record* index = as_type(as_cons(t->type->index_types)->car);
  EXPECT_EQ(index->type_class, TC_INTEGER);
  EXPECT_EQ(index->left, 4);
  EXPECT_EQ(index->right, 0);
  EXPECT_EQ(search_all_IDtrees(currentscope, t->name, IC_VARIABLE), t);
  // Filed as ((temporary) integer) under pkey_var of the pof scope's owner.
  slisp_object* entries = get(pofscope->owner, pkey_var);
  // last gives the final list cell, whose car is the newest entry; earlier entries under the same
  // property do not disturb the check.
  cons_cell* entry = as_cons(as_cons(last(entries))->car);
  EXPECT_EQ(as_cons(entry->car)->car, t);
  EXPECT_EQ(as_cons(entry->cdr)->car, ptr2int);
  // The same bounds again give a new number: temporaries are not shared between requests of equal
  // shape.
  EXPECT_EQ(std::string(add_new_temp(&bounds)->name), "VHDL_TEMP__" + std::to_string(before + 2));
}

TEST_F(VhAssign, CopyBetweenVariablesFollowsBothDirections) {
  id_record* a = vec("a", 7, 4);
  id_record* b = vec("b", 3, 0);
  slisp_object *head = nullptr, *tail = nullptr;
  // Elements pair up by position from the left bound of each side, not by index: a(7) takes b(3),
  // and a(4) takes b(0).
  add_variable_assignment(a, 7, 4, b, 3, 0, &head, &tail);
  const std::string ins = z_insert_id->name, ext = z_extract_id->name;
  EXPECT_EQ(text(head), "((" + ins + " a 7 7 (" + ext + " b 3 3)) (" + ins + " a 6 6 (" + ext + " b 2 2)) (" +
                            ins + " a 5 5 (" + ext + " b 1 1)) (" + ins + " a 4 4 (" + ext + " b 0 0)))");
  // The list is handed over through head and tail, so both are cleared to start a separate one.
  head = tail = nullptr;
  // The target now ascends while the source descends. Each side steps in its own direction, giving
  // a(4) from b(1) and a(5) from b(0).
  add_variable_assignment(a, 4, 5, b, 1, 0, &head, &tail);
  EXPECT_EQ(text(head), "((" + ins + " a 4 4 (" + ext + " b 1 1)) (" + ins + " a 5 5 (" + ext + " b 0 0)))");
}

TEST_F(VhAssign, ElementListOperandGoesIntoBothFormsOfTheNextLevelOnly) {
  open_process();
  id_record* x = object("x", IC_VARIABLE, ptr2bit);
  id_record* y = object("y", IC_VARIABLE, ptr2bit);
  enter_next_level_of_statement();
  // lparen_tok at the head marks an element list. Three elements give bounds 2 downto 0, the
  // leftmost landing at index 2; x appears twice to show that elements are filled by position.
  yystype_record operand = value_of(list_of({lparen_tok, x, y, x}), 0, 0, nullptr);
  process_aggregate_operand(&operand);
  EXPECT_EQ(operand.vleft, 2);
  EXPECT_EQ(operand.vright, 0);
  cons_cell* node = as_cons(operand.head);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->car, c_or_bif_tok);
  id_record* t = as_id(as_cons(node->cdr)->car);
  ASSERT_NE(t, nullptr);
  // Both branches of the node name the same temporary, so a single set of bounds and one type
  // serve either form.
  EXPECT_EQ(as_cons(as_cons(node->cdr)->cdr)->car, t);
  EXPECT_EQ(as_type(operand.vtype)->type_class, TC_ARRAY);
  yystype_record statement{};
  statement.head = statement.tail = new_cons(new_token(0, "stmt"), nullptr);
  add_before_list(&statement);
  const std::string ins = z_insert_id->name, tn = t->name;
  // The fills are not part of the operand. They wait in the list of the current statement level
  // until add_before_list puts them ahead of the statement, once in each branch.
  const std::string fills = "((" + ins + " " + tn + " 2 2 x) (" + ins + " " + tn + " 1 1 y) (" + ins + " " + tn + " 0 0 x))";
  EXPECT_EQ(text(statement.head), "((" + std::string(c_or_bif_tok->text) + " " + fills + " " + fills + ") stmt)");
  // The next level with a before-list goes back to one form.
  enter_next_level_of_statement();
  append_to_before_list(new_cons(new_token(0, "s1"), nullptr));
  yystype_record second{};
  add_before_list(&second);
  // The second branch is NIL, so the request for both forms made by the element list did not carry
  // over to this level. The record was empty, hence no statement follows the node.
  EXPECT_EQ(text(second.head), "((" + std::string(c_or_bif_tok->text) + " (s1) NIL))");
}

TEST_F(VhAssign, VariableAssignmentShapes) {
  open_process();
  id_record* v = vec("v", 7, 0);
  id_record* w = vec("w", 7, 0);
  id_record* u = vec("u", 8, 1);
  id_record* a3 = vec("a3", 2, 0);
  id_record* n = object("n", IC_VARIABLE, ptr2int);
  const std::string ins = z_insert_id->name, ext = z_extract_id->name;
  {  // the same bounds: one node
    yystype_record t = whole(v, 7, 0), e = whole(w, 7, 0);
    EXPECT_EQ(text(variable_assignment(&t, &e)), std::string("(") + assignment_tok->text + " v w)");
  }
  {  // other bounds: eight bits, v(7) from u(8) down to v(0) from u(1)
    yystype_record t = whole(v, 7, 0), e = whole(u, 8, 1);
    slisp_object* block = variable_assignment(&t, &e);
    std::string want = std::string("(") + begin_tok->text;
    for (int i = 0; i < 8; ++i)
      want += " (" + ins + " v " + std::to_string(7 - i) + " " + std::to_string(7 - i) + " (" + ext + " u " +
              std::to_string(8 - i) + " " + std::to_string(8 - i) + "))";
    EXPECT_EQ(text(block), want + ")");
  }
  {  // v(2) := x
    id_record* x = object("x", IC_VARIABLE, ptr2bit);
    // Target bounds 2, 2 select one bit, and the scalar source is used as it stands, without an
    // extract around it.
    yystype_record t = value_of(extract(v, 2, 2), 2, 2, ptr2bit), e = whole(x, 0, 0);
    EXPECT_EQ(text(variable_assignment(&t, &e)), "(" + ins + " v 2 2 x)");
  }
  {  // an integer variable: the plain node
    yystype_record t = whole(n, 0, 0), e = value_of(make_integer(5), 0, 0, ptr2int);
    EXPECT_EQ(text(variable_assignment(&t, &e)), std::string("(") + assignment_tok->text + " n 5)");
  }
  {  // v(3 downto 0) := a3 (3 bits): narrower value, error 77, nothing built
    const int before = test::errors();
    yystype_record t = value_of(extract(v, 3, 0), 3, 0, v->type), e = whole(a3, 2, 0);
    EXPECT_EQ(variable_assignment(&t, &e), nullptr);
    EXPECT_EQ(test::errors(), before + 1);
  }
  {  // a wider value of the same class is accepted over the target's count
    const int before = test::errors();
    // Two target bits against three source bits. Pairing starts at the left, so v(1) takes a3(2),
    // v(0) takes a3(1), and a3(0) is dropped.
    yystype_record t = value_of(extract(v, 1, 0), 1, 0, v->type), e = whole(a3, 2, 0);
    slisp_object* block = variable_assignment(&t, &e);
    EXPECT_EQ(text(block), std::string("(") + begin_tok->text + " (" + ins + " v 1 1 (" + ext + " a3 2 2)) (" + ins +
                               " v 0 0 (" + ext + " a3 1 1)))");
    EXPECT_EQ(test::errors(), before);
  }
  {  // a wider value of another class is refused
    const int before = test::errors();
    // With bounds 31 and 0 the integer is wider than the two target bits too, so width alone would
    // let it pass as a3 did; the type class decides.
    yystype_record t = value_of(extract(v, 1, 0), 1, 0, v->type), e = whole(n, 31, 0);
    EXPECT_EQ(variable_assignment(&t, &e), nullptr);
    EXPECT_EQ(test::errors(), before + 1);
  }
}

TEST_F(VhAssign, OverlappingSliceGoesThroughATemporary) {
  open_process();
  id_record* v = vec("v", 7, 0);
  // v(3 downto 0) := v(5 downto 2) shares bits 3 and 2. Copied directly from the left, v(3) would
  // take v(5) before v(1) reads v(3), and v(1) would end up with the old v(5).
  overlapped = 1;
  yystype_record t = value_of(extract(v, 3, 0), 3, 0, v->type);
  yystype_record e = value_of(extract(v, 5, 2), 5, 2, v->type);
  slisp_object* block = variable_assignment(&t, &e);
  // Read after the call, since the assignment itself takes the temporary and the counter then
  // holds its number.
  const std::string tn = "VHDL_TEMP__" + std::to_string(vhdl_temp_count);
  const std::string ins = z_insert_id->name, ext = z_extract_id->name;
  std::string want = std::string("(") + begin_tok->text;
  // The first four inserts save the whole source, v(5) to v(2), in temporary bits 3 to 0; only
  // then may the target be written.
  for (int i = 0; i < 4; ++i)
    want += " (" + ins + " " + tn + " " + std::to_string(3 - i) + " " + std::to_string(3 - i) + " (" + ext + " v " +
            std::to_string(5 - i) + " " + std::to_string(5 - i) + "))";
  for (int i = 0; i < 4; ++i)
    want += " (" + ins + " v " + std::to_string(3 - i) + " " + std::to_string(3 - i) + " (" + ext + " " + tn + " " +
            std::to_string(3 - i) + " " + std::to_string(3 - i) + "))";
  EXPECT_EQ(text(block), want + ")");
  // Through a temporary the counts must agree exactly.
  const int before = test::errors();
  // Six bits for a four-bit target. Without the temporary a wider value of the same class is
  // accepted, as the a3 case above shows.
  yystype_record wide = value_of(extract(v, 7, 2), 7, 2, v->type);
  EXPECT_EQ(variable_assignment(&t, &wide), nullptr);
  EXPECT_EQ(test::errors(), before + 1);
}

TEST_F(VhAssign, TargetChecksReportByClass) {
  id_record* s = object("s", IC_SIGNAL, ptr2bit);
  id_record* v = object("v", IC_VARIABLE, ptr2bit);
  id_record* c = object("c", IC_CONSTANT, ptr2bit);
  id_record* vv = vec("vv", 3, 0);
  id_record* sv = vec("sv", 3, 0, IC_SIGNAL);
  // One row of the table: variable_target picks the checker, errors is the expected number of
  // reports, and message is a part of the text. An empty message demands silence on stderr.
  struct Case {
    slisp_object* object;
    bool variable_target;
    int errors;
    std::string message;
  };
  const std::vector<Case> cases = {
      {s, true, 1, "To assign values to a signal"},
      {v, true, 0, ""},
      {c, true, 1, "Variable"},
      {extract(vv, 1, 1), true, 0, ""},
      {list_of({plus_tok, v, v}), true, 1, "must be a \n          simple variable"},
      {make_integer(3), true, 1, "Unpredicted object"},
      {v, false, 1, "To assign values to a variable"},
      {s, false, 0, ""},
      {c, false, 1, "Signal"},
      {list_of({slisp_ArrayRef_id, sv, list_of({downto_tok, make_integer(0), make_integer(2)})}), false, 0, ""},
      {list_of({plus_tok, v, v}), false, 1, "must be a \n          port"},
  };
  for (const Case& k : cases) {
    test::reset_messages();
    // Bounds and type are the same for every row, so only the tree and the chosen checker can make
    // the results differ.
    yystype_record t = value_of(k.object, 0, 0, nullptr);
    ::testing::internal::CaptureStderr();
    if (k.variable_target) error_checking_for_variable_target(&t);
    else error_checking_for_signal_target(&t);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Reports may be counted as errors or as hazards, so the sum is compared; the reset at the top
    // of the loop keeps rows apart.
    EXPECT_EQ(test::errors() + number_of_hazards, k.errors) << text(k.object);
    if (k.message.empty()) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(k.message), std::string::npos) << said;
    }
  }
}

TEST_F(VhAssign, SignalAssignmentsUseDrivenProcessCopies) {
  // The signals are declared before the process opens, so they belong to the architecture and the
  // process needs copies of its own to drive.
  id_record* s = object("s", IC_SIGNAL, ptr2bit);
  id_record* sv = vec("sv", 3, 0, IC_SIGNAL);
  id_record* a = vec("a", 3, 0, IC_SIGNAL);
  open_process();
  const std::string as = assign_tok->text, dl = delay_tok->text;
  {  // s <= x after 5: the item aimed at s's copy, changed in place
    id_record* x = object("x", IC_VARIABLE, ptr2bit);
    // The second slot is the target, left null by the waveform and filled in by signal_assignment.
    slisp_object* item = list_of({assign_tok, nullptr, x, list_of({delay_tok, make_integer(5)})});
    yystype_record t = whole(s, 0, 0);
    yystype_record w = value_of(new_cons(item, nullptr), 0, 0, ptr2bit);
    slisp_object* result = signal_assignment(&t, &w);
    EXPECT_EQ(text(result), "((" + std::string(begin_tok->text) + " (" + as + " s x (" + dl + " 5))))");
    id_record* copy_s = as_id(as_cons(as_cons(item)->cdr)->car);
    ASSERT_NE(copy_s, nullptr);
    // The copy prints under the same name as s, so the text above cannot tell them apart; only the
    // pointers can.
    EXPECT_NE(copy_s, s);
    EXPECT_TRUE(copy_s->sub_level & 4);
  }
  {  // sv(2 downto 0)... with a 4-bit signal value: a wider value, three items
    slisp_object* item = list_of({assign_tok, nullptr, a, list_of({delay_tok, make_integer(0)})});
    yystype_record t = value_of(list_of({slisp_ArrayRef_id, sv, list_of({downto_tok, make_integer(0), make_integer(3)})}),
                                3, 0, sv->type);
    yystype_record w = value_of(new_cons(item, nullptr), 3, 0, a->type);
    slisp_object* result = signal_assignment(&t, &w);
    std::string want = "((" + std::string(begin_tok->text);
    // Both sides run from 3 down to 0, so four items come out, each aimed at a single element and
    // each carrying the delay.
    for (int k = 3; k >= 0; --k)
      want += " (" + as + " sv(" + std::to_string(k) + ") a(" + std::to_string(k) + ") (" + dl + " 0))";
    EXPECT_EQ(text(result), want + "))");
    // The waveform given is left alone: the items were copies.
    EXPECT_EQ(as_cons(as_cons(item)->cdr)->car, nullptr);
  }
  {  // a narrower value is error 77 and builds nothing (no phantom a(-1))
    test::reset_messages();
    id_record* b = vec("b", 2, 0, IC_SIGNAL);
    slisp_object* item = list_of({assign_tok, nullptr, b, list_of({delay_tok, make_integer(0)})});
    yystype_record t = whole(sv, 3, 0);
    yystype_record w = value_of(new_cons(item, nullptr), 2, 0, b->type);
    EXPECT_EQ(signal_assignment(&t, &w), nullptr);
    EXPECT_EQ(test::errors(), 1);
    EXPECT_EQ(search_all_IDtrees(currentscope, "b(-1)", IC_SIGNAL), nullptr);
  }
  {  // the plain form keeps the target as written
    slisp_object* item = list_of({assign_tok, nullptr, a, list_of({delay_tok, make_integer(0)})});
    yystype_record t = whole(sv, 3, 0);
    yystype_record w = value_of(new_cons(item, nullptr), 3, 0, a->type);
    // One item for the whole vector: this form neither splits the assignment into elements nor
    // changes the target's name.
    EXPECT_EQ(text(original_signal_assignment(&t, &w)),
              "((" + std::string(begin_tok->text) + " (" + as + " sv a (" + dl + " 0))))");
    // The waveform in head is still complete; the cleared status alone makes the call build
    // nothing.
    w.status = 0;
    EXPECT_EQ(original_signal_assignment(&t, &w), nullptr);
  }
}

// PIN_NO on a vector port: element by element in the declared direction; a
// list of the wrong length changes nothing, prints the line and is error
// 154.
TEST_F(VhAssign, PinNumbersFollowTheDeclaredDirection) {
  for (bool down : {true, false}) {
    // Both ports live in the same scope, so each direction gets its own name; otherwise the second
    // pass could find elements of the first.
    id_record* p = vec(down ? "pd" : "pu", down ? 3 : 0, down ? 0 : 3, IC_PORT);
    // Creates the element objects beforehand, so that there is something to hold the pin numbers
    // and the lookup below can find it.
    for (int i = 0; i < 4; ++i) expand_vector_element(p, i);
    slisp_object* values = list_of({lparen_tok, make_integer(70), make_integer(80), make_integer(90), make_integer(99)});
    re_assign_pin_numbers(new_cons(p, nullptr), values);
    // Reads the first number in an element's pin list, or -1 when no such element exists, so a
    // failed lookup shows as a wrong number.
    const auto pin = [&](int i) {
      id_record* e = search_all_IDtrees(currentscope, get_pin_element(p->name, i), IC_PORT);
      return e ? as_const(as_cons(get(e, pkey_pin_nums))->car)->value.i : -1;
    };
    // The first value goes to the left bound: 70 lands on pd(3) for 3 downto 0 but on pu(0) for 0
    // to 3.
    EXPECT_EQ(pin(down ? 3 : 0), 70);
    EXPECT_EQ(pin(down ? 0 : 3), 99);
    test::reset_messages();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Three values for four elements.
    re_assign_pin_numbers(new_cons(p, nullptr), list_of({lparen_tok, make_integer(1), make_integer(2), make_integer(3)}));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error in re_assign_pin_numbers\n");
    EXPECT_EQ(test::errors(), 1);
    EXPECT_NE(said.find("declared 3 pin number(s) with its \"PIN_NO\" alias.\n          4 pin number(s)"), std::string::npos) << said;
    // Still the number from the first call, so the length is judged before an element is touched.
    EXPECT_EQ(pin(down ? 3 : 0), 70);
  }
}

}  // namespace
}  // namespace vh
