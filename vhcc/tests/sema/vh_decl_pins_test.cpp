// Interface-declaration builders (identifier lists, modes, type marks,
// array types, memory types) and the pin lists with their pin-number check.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_decl.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_slisp.h"

namespace vh {
namespace {

using test::named;

// SetUp clears current_idclass and declaration_suppressed, globals that steer the builders. The
// reset matters because the type mark test ends with declaration_suppressed still set to 1, and
// only the next SetUp clears it.
class VhDeclPins : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    test::open_program_scope();
    current_idclass = 0;
    declaration_suppressed = 0;
  }
  void TearDown() override {
    current_idclass = 0;
    currentscope = pofscope = predefined_VHDL_scope;
  }
};

// Identifiers a, b, c ... chained through `next` as one declaration.
std::vector<id_record*> chain(const std::vector<std::string>& names, int id_class) {
  // Each name is declared in the current scope and hung on the one before it. No link is set on
  // the last identifier here. An empty name list gives an empty vector, so callers that take
  // ids[0] must pass at least one name.
  std::vector<id_record*> ids;
  for (const std::string& n : names) {
    yystype_record v = named(n);
    declare_ident(&v, id_class);
    if (!ids.empty()) ids.back()->next = v.id;
    ids.push_back(v.id);
  }
  return ids;
}

// The search goes on one character after each hit, so overlapping matches count too: aa occurs
// twice in aaa.
int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST_F(VhDeclPins, IdentifierListsAndModes) {
  auto ids = chain({"a", "b", "c"}, IC_PORT);
  slisp_object* list = make_idlist(ids[0]);
  ASSERT_EQ(length(list), 3);
  // nth counts from 0, and the list must hold the identifiers themselves in declaration order.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nth(i, list), ids[static_cast<std::size_t>(i)]);
  EXPECT_EQ(make_idlist(nullptr), nullptr);

  bind_mode(ids[0], make_integer(0));
  // This compares pointers, so it relies on make_integer returning the same record for equal
  // values. The mode given to the first identifier must reach the whole chain.
  for (id_record* id : ids) EXPECT_EQ(get(id, pkey_mode), make_integer(0));

  // A buffer parameter gets the same mode as an out parameter, 1. A token that is no mode, such as
  // XBEGIN, stores no property at all, which differs from storing 0, the mode of in.
  const struct {
    int token;
    int mode;  // -1: nothing stored
  } kModes[] = {{XBUFFER, 1}, {XOUT, 1}, {XIN, 0}, {XINOUT, 2}, {XBEGIN, -1}};
  for (const auto& m : kModes) {
    auto p = chain({"p", "q"}, IC_VARIABLE);
    bind_proc_param_mode(p[0], m.token);
    for (id_record* id : p) {
      const_record* k = as_const(get(id, pkey_mode));
      if (m.mode < 0) {
        EXPECT_EQ(k, nullptr);
      } else {
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->value.i, m.mode) << m.token;
      }
    }
    // The next round declares p and q again, so the scope is closed and a new one opened to start
    // without them or their modes.
    leave_old_scope();
    test::open_program_scope();
  }
}

// Keeps the bounds in the order given, so a downto range is passed with the higher bound first, as
// in range(XDOWNTO, 9, 2).
slisp_object* range(int dir, int l, int r) {
  return new_cons(new_token(dir, dir == XTO ? "to" : "downto"),
                  new_cons(make_integer(l), new_cons(make_integer(r), nullptr)));
}

TEST_F(VhDeclPins, ArrayTypes) {
  yystype_record bit = named("bit");
  bit.vtype = ptr2bit;
  type_record* up = build_array_type(new_cons(range(XTO, 2, 9), nullptr), &bit);
  ASSERT_NE(up, nullptr);
  type_record* idx = as_type(as_cons(up->ranges)->car);
  EXPECT_EQ(idx->left, 2);
  EXPECT_EQ(idx->right, 9);
  EXPECT_EQ(up->left_const->value.i, 2);
  EXPECT_EQ(nth(0, up->elements), ptr2bit);

  // The bounds come out with the lower one on the left: 9 downto 2 is stored as 2 and 9, just like
  // 2 to 9. The bounds of the result therefore no longer tell the direction.
  type_record* down = build_array_type(new_cons(range(XDOWNTO, 9, 2), nullptr), &bit);
  idx = as_type(as_cons(down->ranges)->car);
  EXPECT_EQ(idx->left, 2);
  EXPECT_EQ(idx->right, 9);
  EXPECT_EQ(down->left_const->value.i, 2);

  test::reset_messages();
  ::testing::internal::CaptureStderr();
  // A second dimension raises an error but does not give null. The type is built from the first
  // range alone, which is why its right bound is 3 and not 1.
  type_record* two = build_array_type(
      new_cons(range(XTO, 0, 3), new_cons(range(XTO, 0, 1), nullptr)), &bit);
  EXPECT_EQ(build_array_type(nullptr, &bit), nullptr);
  EXPECT_EQ(build_array_type(new_cons(make_integer(3), nullptr), &bit), nullptr);
  yystype_record none = named("x");
  // With no element type the result is null and there is no message. The three errors expected
  // below come from the second dimension, the missing range and the constant used as a range.
  EXPECT_EQ(build_array_type(new_cons(range(XTO, 0, 1), nullptr), &none), nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(as_type(as_cons(two->ranges)->car)->right, 3);
  EXPECT_EQ(occurrences(err, "multidimemsional arrarys is not implemented yet"), 1);
  EXPECT_EQ(occurrences(err, "The constriant of the array type"), 2);
  EXPECT_EQ(test::errors(), 3);
}

TEST_F(VhDeclPins, MemoryTypes) {
  yystype_record word = named("word");
  word.vtype = build_vector_type(7, 0, ptr2bit_vector);
  // The name is what makes an array of such words a memory type. The array of plain bit built
  // below has the same range and is not one.
  as_type(word.vtype)->name_id = stdvhdl_bit_vector_id;
  type_record* mem = build_array_type(new_cons(range(XTO, 0, 15), nullptr), &word);
  EXPECT_EQ(is_memory_type(mem), 1);
  yystype_record bit = named("bit");
  bit.vtype = ptr2bit;
  EXPECT_EQ(is_memory_type(build_array_type(new_cons(range(XTO, 0, 15), nullptr), &bit)), 0);
  EXPECT_EQ(is_memory_type(ptr2int), 0);
  EXPECT_EQ(is_memory_type(nullptr), 0);
}

TEST_F(VhDeclPins, TypeMarks) {
  test::reset_messages();
  ::testing::internal::CaptureStderr();
  yystype_record bv = named("bit_vector");
  build_type_mark(&bv);
  yystype_record lv = named("logic_vector");
  build_type_mark(&lv);
  // The class in force changes what a type mark may be: for a signal, real is refused and its type
  // stays null, while integer is accepted. The two vector marks above ran with class 0.
  current_idclass = IC_SIGNAL;
  yystype_record real = named("real");
  build_type_mark(&real);
  yystype_record integer = named("integer");
  build_type_mark(&integer);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(occurrences(err, "Bit_vector is a unconstrained type"), 1);
  EXPECT_EQ(occurrences(err, "A port or a signal can only be declared"), 1);
  EXPECT_EQ(test::errors(), 2);
  // Both unconstrained vectors get the range 0 to 8191, even bit_vector, which also draws an
  // error. Later code thus still finds a usable type after the message.
  for (yystype_record* v : {&bv, &lv}) {
    type_record* t = as_type(v->vtype);
    ASSERT_NE(t, nullptr);
    type_record* r = as_type(as_cons(t->ranges)->car);
    EXPECT_EQ(r->left, 0);
    EXPECT_EQ(r->right, 8191);
  }
  EXPECT_EQ(real.vtype, nullptr);
  EXPECT_EQ(integer.vtype, ptr2int);

  // With declarations suppressed the type mark is left alone, so vtype keeps its null value.
  declaration_suppressed = 1;
  yystype_record untouched = named("bit_vector");
  build_type_mark(&untouched);
  EXPECT_EQ(untouched.vtype, nullptr);
}

// Ports p1.. with the given first pin numbers, linked as in ports.
yystype_record ports(const std::vector<int>& numbers, const std::string& prefix) {
  // Builds a value whose head and tail describe a list of ports, as the parser actions pass them.
  // The names are the prefix and a number from 1, so two calls in one scope need different
  // prefixes.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < numbers.size(); ++i) names.push_back(prefix + std::to_string(i + 1));
  auto ids = chain(names, IC_PORT);
  yystype_record v{};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The pin numbers are stored as a list, here with one number, because the property can hold
    // several for a port.
    putprop(ids[i], new_cons(make_integer(numbers[i]), nullptr), pkey_pin_nums);
    cons_cell* cell = new_cons(ids[i], nullptr);
    // Appends at the tail to keep the order. The first cell has no tail to hang on and becomes the
    // head.
    if (v.tail) as_cons(v.tail)->cdr = cell; else v.head = cell;
    v.tail = cell;
  }
  return v;
}

TEST_F(VhDeclPins, PinNumberCheck) {
  // The counts stand for duplicate, missing, too large and below 1. For inputs 1, 3 and output 4
  // there are three pins, so 4 is too large and 2 is missing. For inputs 0, 1 and output 2, the 0
  // is below 1 and 3 is missing. The model numbers come out in ascending order: 3, 1 and 2 give 1,
  // 2, 3.
  const struct {
    std::vector<int> in, out;
    int e153, e155, e156;
    std::vector<int> model;  // model list's numbers in order
    // The default lets the rows without a number below 1 leave out this last field.
    int e159 = 0;
  } kCases[] = {
      // Pin numbers of 0 or below are refused (they would become port
      // numbers of the intermediate files); the numbering check goes on.
      {{0, 1}, {2}, 0, 1, 0, {0, 1, 2}, 1},
      {{-5, 2}, {1}, 0, 1, 0, {-5, 1, 2}, 1},
      {{1, 2}, {4}, 0, 0, 1, {1, 2, 4}},
      {{1, 3}, {4}, 0, 1, 1, {1, 3, 4}},
      {{3, 1}, {2}, 0, 0, 0, {1, 2, 3}},
      {{2}, {2, 1}, 1, 2, 0, {2}},  // the output list stops at the duplicate: 1 and 3 missing
  };
  int k = 0;
  for (const auto& c : kCases) {
    const std::string name = "ent" + std::to_string(k++);
    yystype_record entity = named(name);
    enter_new_pof_scope(&entity, IC_ENTITY);
    ASSERT_NE(entity.id, nullptr);
    // Must run before the pins are linked, since total_pin_count is expected to cover the ports of
    // this case only.
    init_entity_declaration();
    yystype_record in = ports(c.in, "i");
    yystype_record out = ports(c.out, "o");
    link_pin_list(&in, XIN);
    link_pin_list(&out, XOUT);
    test::reset_messages();
    ::testing::internal::CaptureStderr();
    generate_cdl_file();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(err, "has already been"), c.e153) << err;
    EXPECT_EQ(occurrences(err, "Did not declare a pin identifier"), c.e155) << err;
    EXPECT_EQ(occurrences(err, "is too large"), c.e156) << err;
    EXPECT_EQ(occurrences(err, "is below 1.\n          Pin numbers begin at 1"), c.e159) << err;
    // A refused duplicate is still counted: inputs {2} and outputs {2, 1} give a total of 3,
    // though the model list holds one number.
    EXPECT_EQ(total_pin_count, static_cast<int>(c.in.size() + c.out.size()));
    std::vector<int> model;
    // The model list is made of pairs with the number first, so the loop moves two cells at a
    // time. It needs an even number of cells, because the second cell is read without a test.
    for (cons_cell* m = as_cons(get(entity.id, pkey_model_pin_nums)); m;
         m = as_cons(as_cons(m->cdr)->cdr))
      model.push_back(as_const(m->car)->value.i);
    EXPECT_EQ(model, c.model);
    EXPECT_EQ(std::string(entity_name), name);
    EXPECT_NE(get(entity.id, pkey_inputs), nullptr);
    EXPECT_EQ(get(entity.id, pkey_bidirectional), nullptr);
    leave_old_scope();
  }
  // The counter still starts at 1 after the cases above, so linking and checking pins does not
  // advance it. init_entity_declaration sets it back.
  EXPECT_EQ(inc_pin_number(), 1);
  EXPECT_EQ(inc_pin_number(), 2);
  init_entity_declaration();
  EXPECT_EQ(inc_pin_number(), 1);
}

TEST_F(VhDeclPins, PinListsAndIdLists) {
  init_entity_declaration();
  yystype_record a = ports({1, 2}, "a");
  yystype_record b = ports({3}, "b");
  link_pin_list(&a, XINOUT);
  link_pin_list(&b, XINOUT);
  EXPECT_EQ(length(bidirectional_pins.head), 3);
  // Joining two lists also joins the identifiers through next, so the last port of the first list
  // leads to the first port of the second.
  EXPECT_EQ(as_id(nth(1, bidirectional_pins.head))->next, as_id(nth(2, bidirectional_pins.head)));
  ::testing::internal::CaptureStdout();
  // An unknown mode is reported on standard output, not on the error stream, and the pins are put
  // in no list.
  link_pin_list(&b, XBEGIN);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Internal error: Unknown mode " + std::to_string(XBEGIN) +
                " in link_pin_list at structure\n");
  EXPECT_EQ(input_pins.head, nullptr);

  yystype_record x = ports({1}, "x");
  yystype_record y = ports({2, 3}, "y");
  // The cells of y are hung onto x without copying, so both values then share the same tail cell.
  link_id_list(&x, &y);
  EXPECT_EQ(length(x.head), 3);
  EXPECT_EQ(x.tail, y.tail);
  EXPECT_EQ(as_id(nth(0, x.head))->next, as_id(nth(1, x.head)));
  // An empty first list stays empty: the call does not take over the cells of y.
  yystype_record empty{};
  link_id_list(&empty, &y);
  EXPECT_EQ(empty.head, nullptr);
}

}  // namespace
}  // namespace vh
