// Vector elements, process-local copies, sensitivity lists and positional
// port-map actuals.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_slisp.h"

namespace vh {
namespace {

using test::named;

// Keeps just the cars that are identifiers: a constant or a nested list is skipped without a
// trace, and a null list gives an empty vector. A comparison on the result therefore checks the
// names and their order, not that the list holds nothing else.
std::vector<std::string> names(slisp_object* list) {
  std::vector<std::string> out;
  for (cons_cell* c = as_cons(list); c; c = as_cons(c->cdr))
    if (id_record* id = as_id(c->car)) out.push_back(id->name);
  return out;
}

// Takes the first entry under pkey_pin_nums, which must be a constant record when the list exists.
// An identifier with no pin list gives -1.
int pin_of(id_record* id) {
  cons_cell* pins = as_cons(get(id, pkey_pin_nums));
  return pins ? as_const(pins->car)->value.i : -1;
}

// The tests start in the scope of "top", remembered in architecture_. Signals declared there are
// foreign to a scope opened later by open_process, and this is what makes a reference produce a
// copy.
class VhElements : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    test::open_program_scope();
    yystype_record ent = named("top");
    enter_new_pof_scope(&ent, IC_ENTITY);
    architecture_ = currentscope;
    init_entity_declaration();
    in_decode = 0;
  }
  void TearDown() override {
    // Both flags are globals that outlive the fixture object. TearDown also runs after a failed
    // ASSERT, so a test cut short does not leave the port-map state to the next one.
    in_port_map_aspect = in_decode = 0;
    currentscope = pofscope = predefined_VHDL_scope;
  }
  // A signal (or port) of the class declared in the current scope.
  id_record* signal(const std::string& name, type_record* type, int id_class = IC_SIGNAL) {
    // The name must be new in the current scope, as a redeclaration leaves v.id null.
    // declare_ident gives a signal the type ptr2unknown, hence the type is set afterwards.
    yystype_record v = named(name);
    declare_ident(&v, id_class);
    v.id->type = type;
    return v.id;
  }
  // Goes back to architecture_ first, so that scopes opened one after the other are siblings.
  // Without this step p2 would nest in p1 and could see the copies made there.
  void open_process(const std::string& name) {
    currentscope = architecture_;
    yystype_record p = named(name);
    enter_new_pof_scope(&p, IC_ENTITY);
    pofscope = currentscope;
  }
  // A parser value carrying the identifier with bounds left..right.
  static yystype_record carrying(slisp_object* object, int left, int right) {
    // Head and tail are the same cell of a one-element list. The two bounds also carry the
    // direction: 3, 0 counts down and 0, 3 counts up.
    yystype_record v{};
    v.head = v.tail = new_cons(object, nullptr);
    v.vleft = left;
    v.vright = right;
    return v;
  }
  // The bounds are stored low first for downto as well: slice(s, 4, 5, false) builds
  // (slisp_ArrayRef_id s (downto 4 5)), which means s(5 downto 4).
  static slisp_object* slice(id_record* s, int low, int high, bool to) {
    return new_cons(slisp_ArrayRef_id,
                    new_cons(s, new_cons(new_cons(to ? to_tok : downto_tok,
                                                  new_cons(make_integer(low),
                                                           new_cons(make_integer(high), nullptr))),
                                         nullptr)));
  }
  scope_record* architecture_ = nullptr;
};

TEST_F(VhElements, ElementsAndCopiesArePerScope) {
  id_record* a = signal("a", build_vector_type(3, 0, ptr2bit_vector));
  id_record* a2 = expand_vector_element(a, 2);
  ASSERT_NE(a2, nullptr);
  EXPECT_STREQ(a2->name, "a(2)");
  EXPECT_EQ(a2->type, ptr2bit);
  EXPECT_TRUE(a2->declared && a2->used && a2->assigned);
  EXPECT_EQ(expand_vector_element(a, 2), a2);  // one per name and scope
  const int a2_pin = pin_of(a2);

  open_process("p1");
  // Equal bounds select one element, here a(2). In that case signal_reference puts the identifier
  // itself in head instead of a list, so as_id can be applied to it directly.
  yystype_record read = carrying(a, 2, 2);
  signal_reference(&read);
  id_record* copy1 = as_id(read.head);
  ASSERT_NE(copy1, nullptr);
  EXPECT_STREQ(copy1->name, "a(2)");
  EXPECT_EQ(copy1->decl_scope, currentscope);
  EXPECT_EQ(copy1->sub_level & ACCESS_READ, ACCESS_READ);
  // A second read in the same process must find the first copy. A fresh record here would split
  // the access bits of one signal over two identifiers.
  yystype_record again = carrying(a, 2, 2);
  signal_reference(&again);
  EXPECT_EQ(as_id(again.head), copy1);
  // The process made its own element and its copy there: new pin numbers.
  EXPECT_GT(pin_of(copy1), a2_pin);

  // A driven copy gets bit 4; an identifier of the process itself is its own copy.
  EXPECT_EQ(search_signal(copy1, ACCESS_DRIVEN), copy1);
  // The driven bit is added to the read bit from the earlier reference; it does not replace it.
  EXPECT_EQ(copy1->sub_level & (ACCESS_READ | ACCESS_DRIVEN), ACCESS_READ | ACCESS_DRIVEN);

  open_process("p2");
  yystype_record other = carrying(a, 2, 2);
  signal_reference(&other);
  EXPECT_NE(as_id(other.head), copy1);
  EXPECT_EQ(as_id(other.head)->decl_scope, currentscope);

  // No access bit while a port map is parsed.
  in_port_map_aspect = 1;
  // p2 is still the current scope, so bb belongs to p2. Moving on to p3 makes it foreign, and
  // search_signal has to return a copy instead of bb itself.
  id_record* b = signal("bb", ptr2bit);
  currentscope = architecture_;
  open_process("p3");
  id_record* bcopy = search_signal(b, ACCESS_READ);
  EXPECT_NE(bcopy, b);
  EXPECT_EQ(bcopy->sub_level & ACCESS_READ, 0);
  in_port_map_aspect = 0;

  // Other classes pass unchanged.
  id_record* v = signal("v", ptr2bit, IC_VARIABLE);
  EXPECT_EQ(search_signal(v, ACCESS_READ), v);
  // The port-map flag is 0 again at this point, so the missing read bit is due to the class of v.
  EXPECT_EQ(v->sub_level & ACCESS_READ, 0);
}

TEST_F(VhElements, WholeVectorReadMarksEveryElement) {
  id_record* a = signal("a", build_vector_type(0, 3, ptr2bit_vector));
  open_process("p");
  yystype_record read = carrying(a, 0, 3);
  signal_reference(&read);
  EXPECT_EQ(as_id(as_cons(read.head)->car), a);  // value keeps the vector
  for (int i = 0; i < 4; ++i) {
    // The lookup is made in the process scope, so a hit shows that the element was entered there
    // and not merely in the architecture.
    id_record* e = search_an_IDtree(currentscope, ("a(" + std::to_string(i) + ")").c_str(), 0);
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->sub_level & ACCESS_READ, ACCESS_READ);
  }
  // A slice reads its elements and leaves the value alone.
  id_record* s = signal("s", build_vector_type(7, 0, ptr2bit_vector));
  open_process("q");
  // The tree has the bounds low first (4 5), while the parser value has them as written (5, 4).
  yystype_record sl = carrying(slice(s, 4, 5, false), 5, 4);
  slisp_object* before = sl.head;
  signal_reference(&sl);
  EXPECT_EQ(sl.head, before);
  EXPECT_NE(search_an_IDtree(currentscope, "s(5)", 0), nullptr);
  EXPECT_NE(search_an_IDtree(currentscope, "s(4)", 0), nullptr);
  // s runs from 7 down to 0, but a slice enters no more than its own elements, so s(3) must be
  // missing.
  EXPECT_EQ(search_an_IDtree(currentscope, "s(3)", 0), nullptr);
}

TEST_F(VhElements, SensitivityListEntries) {
  id_record* a = signal("a", build_vector_type(3, 0, ptr2bit_vector));
  id_record* c = signal("c", ptr2bit);
  id_record* k = signal("k", ptr2bit, IC_VARIABLE);
  open_process("p");
  // Bounds 3, 1 on a vector declared 3 downto 0 select a part of it: three entries in written
  // order, without a(0).
  yystype_record va = carrying(a, 3, 1);
  EXPECT_EQ(names(sensitivity_list(&va)), (std::vector<std::string>{"a(3)", "a(2)", "a(1)"}));
  yystype_record vc = carrying(c, 1, 1);
  slisp_object* one = sensitivity_list(&vc);
  ASSERT_EQ(length(one), 1);
  EXPECT_EQ(as_id(as_cons(one)->car)->decl_scope, currentscope);
  yystype_record vs = carrying(slice(a, 0, 1, true), 0, 1);
  EXPECT_EQ(names(sensitivity_list(&vs)), (std::vector<std::string>{"a(0)", "a(1)"}));

  ::testing::internal::CaptureStderr();
  yystype_record vk = carrying(k, 1, 1);
  // An operand that is not a signal gives a null list and a message. The variable and the integer
  // share one capture, and their different texts tell the two cases apart.
  EXPECT_EQ(sensitivity_list(&vk), nullptr);
  yystype_record vn = carrying(make_integer(3), 1, 1);
  EXPECT_EQ(sensitivity_list(&vn), nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Signal is expected. k is a variable"), std::string::npos) << err;
  EXPECT_NE(err.find("Unexpected object in function sensitivity_list"), std::string::npos) << err;
}

TEST_F(VhElements, PositionalActuals) {
  id_record* b = signal("b", build_vector_type(3, 0, ptr2bit_vector));
  // The identifiers stdbml_A1_id and stdbml_A0_id used below as actuals come back as these two
  // signals, vcc for the first and gnd for the second.
  id_record* vcc = signal("vcc", ptr2bit);
  signal("gnd", ptr2bit);
  const struct {
    int left, right;
    std::vector<std::string> want;
  } rows[] = {
      {3, 0, {"b(3)", "b(2)", "b(1)", "b(0)"}},
      {0, 3, {"b(0)", "b(1)", "b(2)", "b(3)"}},
      {2, 2, {"b(2)"}},
  };
  // The order follows the bounds in the value and not the declaration: b is declared 3 downto 0,
  // yet 0, 3 puts b(0) first.
  for (const auto& row : rows) {
    yystype_record v = carrying(b, row.left, row.right);
    positional_expression(&v);
    EXPECT_EQ(names(v.head), row.want);
    // Head and tail must describe the same list after the expansion. For the row 3, 0 the tail is
    // the fourth cell, holding b(0), with nothing behind it.
    EXPECT_EQ(as_cons(v.tail)->cdr, nullptr);
    EXPECT_EQ(as_id(as_cons(v.tail)->car)->name, row.want.back());
  }
  yystype_record one = carrying(stdbml_A1_id, 1, 1);
  positional_expression(&one);
  ASSERT_NE(one.head, nullptr);
  EXPECT_EQ(as_id(as_cons(one.head)->car), vcc);
  yystype_record zero = carrying(stdbml_A0_id, 1, 1);
  positional_expression(&zero);
  EXPECT_EQ(names(zero.head), (std::vector<std::string>{"gnd"}));
  yystype_record sl = carrying(slice(b, 1, 2, true), 1, 2);
  positional_expression(&sl);
  EXPECT_EQ(names(sl.head), (std::vector<std::string>{"b(1)", "b(2)"}));

  ::testing::internal::CaptureStderr();
  yystype_record k = carrying(make_integer(5), 1, 1);
  positional_expression(&k);
  EXPECT_EQ(k.head, nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("not allowed in port map aspect"), std::string::npos) << err;
  // The count is not reset within this test, so the value 1 also shows that the valid actuals
  // above raised no error.
  EXPECT_EQ(test::errors(), 1);
}

TEST_F(VhElements, HugeRangesExpandToNothing) {
  // 8192 is the largest count given out: 0 to 8191 has 8191 - 0 + 1 = 8192 elements, and one more
  // turns the result into 0.
  EXPECT_EQ(element_count(0, 8191), 8192);
  EXPECT_EQ(element_count(8191, 0), 8192);
  EXPECT_EQ(element_count(0, 8192), 0);
  EXPECT_EQ(element_count(0, 2147483647), 0);
  // This range has 2^32 elements, so right - left does not fit in an int and the count needs a
  // wider type. The lower bound is written as a difference because 2147483648 is not an int
  // literal.
  EXPECT_EQ(element_count(-2147483647 - 1, 2147483647), 0);
  id_record* b = signal("b", build_vector_type(0, 2147483647, ptr2bit_vector));
  open_process("p");
  yystype_record v = carrying(b, 0, 2147483647);
  positional_expression(&v);
  EXPECT_EQ(v.head, nullptr);
  yystype_record s = carrying(b, 0, 2147483647);
  EXPECT_EQ(sensitivity_list(&s), nullptr);
  yystype_record in = named("x");
  declare_ident(&in, IC_PORT);
  in.id->type = build_vector_type(0, 2147483647, ptr2bit_vector);
  EXPECT_EQ(expand_vector_list(in.id, 0, 2147483647, XIN), nullptr);
}

TEST_F(VhElements, PortListOrderAndModes) {
  yystype_record x = named("x");
  declare_ident(&x, IC_PORT);
  yystype_record y = named("y");
  declare_ident(&y, IC_PORT);
  // Links y behind x, as in "x, y : ...". The calls below are given x alone and must reach y
  // through next.
  x.id->next = y.id;
  x.id->type = y.id->type = build_vector_type(1, 2, ptr2bit_vector);
  slisp_object* list = expand_vector_list(x.id, 1, 2, XOUT);
  EXPECT_EQ(names(list), (std::vector<std::string>{"x(1)", "x(2)", "y(1)", "y(2)"}));
  std::vector<std::string> chained;
  // The new elements are also chained through next, in the order of the list, so both ways of
  // walking them must agree.
  for (id_record* e = as_id(as_cons(list)->car); e; e = e->next) {
    chained.push_back(e->name);
    EXPECT_EQ(e->port_mode, 1);
    // Elements of a port list get no pin numbers and are not marked used, unlike the element that
    // expand_vector_element returned for a(2).
    EXPECT_EQ(get(e, pkey_pin_nums), nullptr);
    EXPECT_FALSE(e->used);
  }
  EXPECT_EQ(chained, names(list));

  const struct { int token, mode, direction; } modes[] = {
      {XBUFFER, 1, 1}, {XOUT, 1, 1}, {XIN, 0, 2}, {XINOUT, 2, 3}};
  for (const auto& m : modes) {
    // The mode is checked on x and the direction on y, which shows that the call works along the
    // chain.
    set_pin_direction(x.id, m.token);
    EXPECT_EQ(x.id->port_mode, m.mode);
    EXPECT_EQ(y.id->direction, m.direction);
    // Puts port_mode back to 0 between rows. XBUFFER and XOUT both give 1, so the second would
    // otherwise pass on the value left by the first.
    build_mode(x.id, XIN);
    EXPECT_EQ(y.id->port_mode, 0);
  }
  ::testing::internal::CaptureStderr();
  set_pin_direction(x.id, XIDENT);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Unexpected direction in function set_pin_direction"), std::string::npos) << err;
  // The 3 comes from the XINOUT row, which must stay last in the table. Neither build_mode nor the
  // refused token has changed the direction.
  EXPECT_EQ(y.id->direction, 3);
}

}  // namespace
}  // namespace vh
