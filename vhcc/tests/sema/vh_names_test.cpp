// Indexed names, slices, calls and attributes on parser values built here:
// the nodes, bounds and types they give and their range messages.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_instance_printer.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_names.h"
#include "vhcc/vh_slisp.h"

namespace vh {
namespace {

using test::named;
using test::list_of;
using test::object;
using test::object_text;

// The index list value of name(...): its first element and bounds.
yystype_record indices(std::vector<slisp_object*> items, int status = 1) {
  yystype_record v{};
  v.head = list_of(items);
  // For an empty list this stays null, and so does the tail.
  cons_cell* last = as_cons(v.head);
  while (last && as_cons(last->cdr)) last = as_cons(last->cdr);
  v.tail = last;
  // The default of 1 suits plain indices; the function call test passes 2 together with a range
  // argument.
  v.status = static_cast<std::uint8_t>(status);
  return v;
}
// Bounds are given low first for both directions: range(false, 0, 3) means 3 downto 0 and builds
// (downto 0 3).
slisp_object* range(bool to, int lo, int hi) { return list_of({to ? to_tok : downto_tok, make_integer(lo), make_integer(hi)}); }

class VhNames : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment comes first, then the program scope, then the unit scope nested in it;
    // objects that the tests declare land in the innermost one.
    test::init_environment();
    test::open_program_scope();
    entity_ = test::open_unit_scope("ent");
  }
  void TearDown() override {
    // These are globals that tests change, and a failed ASSERT can leave a test before it restores
    // them. Resetting them here keeps the next test out of a port map, a process or an old scope.
    in_port_map_aspect = in_process = 0;
    currentscope = pofscope = predefined_VHDL_scope;
  }
  // name(list) resolved; the messages in err_.
  yystype_record resolve(const std::string& name, yystype_record list) {
    yystype_record v = named(name);
    v.status = 1;
    ::testing::internal::CaptureStderr();
    // The name is resolved in place, so v is both the prefix and the result. The list value is a
    // local copy, but its cells are shared with the caller's.
    slice_or_index_name(&v, &list);
    err_ = ::testing::internal::GetCapturedStderr();
    return v;
  }
  id_record* entity_ = nullptr;
  std::string err_;
};

TEST_F(VhNames, VariableBitsAndSlices) {
  object("v", IC_VARIABLE, build_vector_type(7, 0, ptr2bit_vector));
  const std::string x = z_extract_id->name;
  yystype_record r = resolve("v", indices({range(false, 0, 3)}));
  // A constant slice of a variable becomes an extract call with the left and right bounds. The
  // range was built low first as 0 and 3, and downto turns it into 3 0.
  EXPECT_EQ(object_text(r.head), "(" + x + " v 3 0)");
  EXPECT_EQ(r.vleft, 3);
  EXPECT_EQ(r.vright, 0);
  type_record* t = as_type(r.vtype);
  ASSERT_NE(t, nullptr);
  // The slice gets a constrained type of its own, based on bit_vector and with left bound 3, not
  // the type of v.
  EXPECT_EQ(t->base, ptr2bit_vector);
  EXPECT_EQ(t->left_const->value.i, 3);
  EXPECT_EQ(r.status, 1);
  // A single index is extracted as a slice from 5 to 5, but its type is the element type bit and
  // not a vector of one.
  r = resolve("v", indices({make_integer(5)}));
  EXPECT_EQ(object_text(r.head), "(" + x + " v 5 5)");
  EXPECT_EQ(r.vtype, ptr2bit);
  resolve("v", indices({range(true, 0, 3)}));
  EXPECT_NE(err_.find("error: Null slice detected. The constraint is not in the same direction as\n"
                      "          that of v's base type or constraint, which is 7  downto  0"),
            std::string::npos) << err_;
  // The direction now agrees with 7 downto 0, so it is the bounds 9 and 8 that are refused.
  resolve("v", indices({range(false, 8, 9)}));
  EXPECT_NE(err_.find("error: The index or constraint is not in the range of v's base type or\n"
                      "          constraint, which is 7  downto  0"),
            std::string::npos) << err_;
  r = resolve("v", indices({make_integer(1), make_integer(2)}));
  EXPECT_NE(err_.find("Multi-dimensional arrays are not in the scope"), std::string::npos) << err_;
  EXPECT_EQ(r.status, 0);
}

TEST_F(VhNames, IndexBoundsTable) {
  // w supplies the identifier for the messages; the bounds checked are those in the row, which is
  // why rows with 7 downto 0 work although w is 0 to 7.
  id_record* id = object("w", IC_VARIABLE, build_vector_type(0, 7, ptr2bit_vector));
  // dl and dr are the declared bounds, l and r the requested ones. With 0 to 7, asking for 5 to 2
  // runs against the direction and is a null slice, while 0 to 8 runs the right way but ends
  // outside.
  const struct { int dl, dr, l, r, ok; const char* message; } rows[] = {
      {0, 7, 2, 5, 1, ""},        {0, 7, 5, 2, 0, "Null slice"}, {0, 7, 0, 8, 0, "not in the range"},
      {7, 0, 5, 2, 1, ""},        {7, 0, 2, 5, 0, "Null slice"}, {7, 0, 8, 0, 0, "not in the range"},
      {3, 3, 3, 3, 1, ""},        {3, 3, 4, 4, 0, "not in the range"},
      {3, 3, 3, 2, 0, "Null slice"},  // a one-element range counts as "to"
  };
  for (const auto& row : rows) {
    test::reset_messages();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(check_index_bound(id, row.dl, row.dr, row.l, row.r), row.ok);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // An empty message means that the row must print nothing at all.
    if (*row.message) EXPECT_NE(err.find(row.message), std::string::npos) << err;
    else EXPECT_EQ(err, "");
  }
  // In a port map the message is held, not reported.
  in_port_map_aspect = 1;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(check_index_bound(id, 0, 7, 0, 9), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The held message is still pending here and has to be dropped, or it would outlive this test.
  cancel_error_message();
}

TEST_F(VhNames, SignalElementsAndSlices) {
  object("s", IC_SIGNAL, build_vector_type(7, 0, ptr2bit_vector));
  id_record* i = object("i", IC_VARIABLE, ptr2int);
  yystype_record r = resolve("s", indices({make_integer(2)}));
  // A constant index picks the element's own identifier, so no node is built and r.id is the same
  // record as the head.
  EXPECT_EQ(object_text(r.head), "s(2)");
  EXPECT_EQ(r.id, as_id(r.head));
  r = resolve("s", indices({i}));
  // The value of i isn't known while compiling, so no element can be picked; the reference keeps
  // the index as a range from i to i.
  EXPECT_EQ(object_text(r.head), "(" + std::string(slisp_ArrayRef_id->name) + " s (to i i))");
  r = resolve("s", indices({range(false, 2, 5)}));
  // The node keeps the range low first, as it was built, while vleft holds the real left bound 5.
  EXPECT_EQ(object_text(r.head), "(" + std::string(slisp_ArrayRef_id->name) + " s (downto 2 5))");
  EXPECT_EQ(r.vleft, 5);
  r = resolve("s", indices({make_integer(1), make_integer(2)}));
  EXPECT_NE(err_.find("Multi-dimensional signals and ports are not in the scope"), std::string::npos) << err_;
  // In a port map a name that is no signal passes its list through.
  in_port_map_aspect = 1;
  yystype_record list = indices({make_integer(3)});
  r = resolve("formal", list);
  EXPECT_EQ(r.status, 2);
  // The same cells must come back, not a copy, with status 2 marking a list passed through.
  EXPECT_EQ(r.head, list.head);
  in_port_map_aspect = 0;
  r = resolve("nothing", indices({make_integer(3)}));
  EXPECT_EQ(r.status, 0);
  cancel_error_message();
}

TEST_F(VhNames, AttributesAndEvents) {
  id_record* clk = object("clk", IC_SIGNAL, ptr2bit);
  object("bus", IC_SIGNAL, build_vector_type(3, 0, ptr2bit_vector));
  yystype_record p = named("proc");
  // The process gets a scope of its own, and in_process is set with it; together they make a
  // signal used inside resolve to a copy local to the process.
  enter_new_pof_scope(&p, IC_ENTITY);
  in_process = 1;
  // Equal left and right bounds, the default, describe a single element. The bus call passes 3 and
  // 0, which makes four elements and is refused for an event.
  auto attribute = [&](const char* prefix, const char* attr, int left = 1, int right = 1) {
    yystype_record v = named(prefix);
    v.vleft = left;
    v.vright = right;
    yystype_record a = named(attr);
    ::testing::internal::CaptureStderr();
    attribute_name(&v, &a);
    err_ = ::testing::internal::GetCapturedStderr();
    return v;
  };
  yystype_record e = attribute("clk", "event");
  EXPECT_EQ(e.status, 1) << err_;
  EXPECT_EQ(object_text(e.head), "(or (up_edge clk) (down_edge clk))");
  // The path goes from the or node to (up_edge clk) and then to its operand, which has the name
  // clk but must be a different record from the entity's signal.
  EXPECT_NE(as_id(nth(1, nth(1, e.head))), clk);  // the process's copy
  attribute("bus", "event", 3, 0);
  EXPECT_NE(err_.find("error: Event attribute needs exactly one parameter"), std::string::npos) << err_;
  // A user attribute: error 58 names the attribute first.
  yystype_record pin = named("PIN_NO");
  declare_ident(&pin, IC_ATTRIBUTE);
  pin.id->type = ptr2int;
  attribute("clk", "PIN_NO");
  EXPECT_NE(err_.find("error: Attribute PIN_NO is not specified for entity clk"), std::string::npos) << err_;
  // The value is attached to the pair of attribute and signal, so the same name that failed just
  // above now resolves.
  assign_attr_val(pin.id, clk, make_integer(7));
  yystype_record v = attribute("clk", "PIN_NO");
  // The value comes back as a list of one element, not as a bare constant.
  EXPECT_EQ(object_text(v.head), "(7)");
  EXPECT_EQ(v.status, 1);
  EXPECT_EQ(v.token, nullptr);
}

TEST_F(VhNames, MemoriesAndCalls) {
  type_record* word = build_vector_type(7, 0, ptr2bit_vector);
  word->name_id = stdvhdl_bit_vector_id;
  type_record* memory = new_type(TC_ARRAY);
  // An array type whose element is itself a vector type is treated as a memory, and its index
  // selects a whole word.
  memory->elements = new_cons(word, nullptr);
  object("m", IC_VARIABLE, memory);
  yystype_record r = resolve("m", indices({make_integer(2)}));
  EXPECT_EQ(object_text(r.head), "(" + std::string(z_extract_id->name) + " m 2 2)");
  EXPECT_EQ(r.vtype, word);
  // The bounds in the result are those of the word, 7 and 0, and not the index 2 that appears
  // twice in the node.
  EXPECT_EQ(r.vleft, 7);
  EXPECT_EQ(r.vright, 0);
  resolve("m", indices({range(true, 1, 2)}));
  EXPECT_NE(err_.find("error: Slice names of memory objects is not implemented yet"), std::string::npos) << err_;

  // A user function: the call node (f argument), its result type.
  id_record* f = object("f", IC_FUNCTION, ptr2bit);
  id_record* a = object("a", IC_VARIABLE, ptr2bit);
  r = resolve("f", indices({a}));
  EXPECT_EQ(object_text(r.head), "(f a)");
  EXPECT_EQ(r.vtype, ptr2bit);
  EXPECT_EQ(r.status, 1);
  // A transparent function carries its first argument.
  putprop(f, make_integer(1), pkey_function_attr);
  r = resolve("f", indices({a}));
  // The call disappears and the argument list alone remains, so the result is (a) where the
  // ordinary function gave (f a).
  EXPECT_EQ(object_text(r.head), "(a)");
  // A range as argument: error 113.
  r = resolve("f", indices({range(true, 0, 1)}, 2));
  EXPECT_NE(err_.find("error: A range can NOT be used as an actual parameter of a function"), std::string::npos)
      << err_;
  EXPECT_EQ(r.status, 0);
  // A constant cannot be indexed.
  object("k", IC_CONSTANT, ptr2int);
  resolve("k", indices({make_integer(0)}));
  EXPECT_NE(err_.find("error: Slice or index name of a constant is not implemented yet"), std::string::npos) << err_;
}

TEST_F(VhNames, ProcessNames) {
  yystype_record label{};
  label.id = make_id(IC_LABEL, test::S("lab"));
  // With both an entity and a label, the label is used and the number 130 is ignored.
  EXPECT_STREQ(generate_process_name(&label, entity_, 130)->text, "ent___lab");
  EXPECT_STREQ(generate_process_name(nullptr, entity_, 130)->text, "ent___130");
  // Without an entity the prefix is dummy and the number is used, even though a label was given.
  EXPECT_STREQ(generate_process_name(&label, nullptr, 131)->text, "dummy___131");
  yystype_record unlabelled{};
  // A label value whose id is null must be accepted just like a null pointer.
  EXPECT_EQ(generate_process_name(&unlabelled, entity_, 7)->code, XIDENT);
  // Names of any length.
  const std::string long_label(300, 'q');
  label.id = make_id(IC_LABEL, test::S(long_label));
  // All 300 characters of the label must survive behind the prefix, so the name can't be built in
  // a short fixed buffer.
  EXPECT_EQ(std::string(generate_process_name(&label, entity_, 1)->text), "ent___" + long_label);
}

}  // namespace
}  // namespace vh
