// Type marks, object references and the type builders: ranges in both
// directions, encoding ranges, the enumeration chain with character
// literals, open bounds, the register types and the error paths.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_typerules.h"

namespace vh {
namespace {

using test::named;

// Checks the type builders and the lookups of type marks and objects by reading the records they
// return or fill in. The helpers build by hand what the parser would supply: integer constants,
// range lists and chains of enumeration literals. Tests pass these to a builder or resolver and
// compare bounds, base, element types, literal positions and the encoding range, whose length is
// the number of bits a value needs. Error cases also capture stderr and check what is left in the
// parser value. Each test declares its names in a program scope opened by SetUp, and the scope
// pointers are reset afterwards.
class VhTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    scope_ = test::open_program_scope();
  }
  void TearDown() override {
    in_port_map_aspect = 0;
    currentscope = pofscope = predefined_VHDL_scope;
  }
  id_record* declare(const std::string& name, int id_class, type_record* type) {
    yystype_record v = named(name);
    declare_ident(&v, id_class);
    // declare_ident puts the new identifier in v.id, so the type can be set only after that call.
    v.id->type = type;
    return v.id;
  }
  scope_record* scope_ = nullptr;
};

// Fills in the value alone; a test that needs the constant's type sets it itself, as
// ObjectReferences does for k.
const_record* integer(std::int32_t n) {
  const_record* c = new_const(CK_INTEGER);
  c->value.i = n;
  return c;
}

// A range node as the grammar builds it: lower bound first in both directions.
slisp_object* range_node(token_record* direction, std::int32_t lower, std::int32_t upper) {
  // The list reads (direction lower upper), so 7 downto 0 is passed as downto_tok, 0, 7.
  return new_cons(direction, new_cons(integer(lower), new_cons(integer(upper), nullptr)));
}

// Needs a type with at least one range. For the integer and enumeration types built here, that
// first range is the encoding range.
type_record* first_range(const type_record* t) { return as_type(as_cons(t->ranges)->car); }

// The encoding range has one place per bit needed for upper - lower + 1 values. 0 to 9 has ten
// values and needs 4 bits, so it is 0 to 3; 1 to 8 has eight values and needs 3, although 8 itself
// would not fit in 3 bits. A single value needs none, which gives the empty range 0 to -1, or -1
// downto 0. The encoding range runs in the same direction as the type.
TEST_F(VhTypes, IntegerTypesAndTheirEncodingRanges) {
  const struct {
    token_record** direction;
    // Lower and upper stay in ascending order even for downto; left and right below are the bounds
    // as written in the source.
    std::int32_t lower, upper;
    std::int32_t left, right, enc_left, enc_right;
  } kCases[] = {
      {&to_tok, 0, 9, 0, 9, 0, 3},
      {&downto_tok, 0, 9, 9, 0, 3, 0},
      {&to_tok, 5, 5, 5, 5, 0, -1},
      {&downto_tok, 5, 5, 5, 5, -1, 0},
      {&to_tok, 0, 1, 0, 1, 0, 0},
      {&to_tok, 1, 8, 1, 8, 0, 2},
      {&to_tok, 0, 8, 0, 8, 0, 3},
      {&to_tok, -3, 4, -3, 4, 0, 2},
      // 2^32 - 1 values: needs 64-bit arithmetic, 32 bits.
      {&to_tok, -2147483647, 2147483647, -2147483647, 2147483647, 0, 31},
      {&downto_tok, -2147483647, 2147483647, 2147483647, -2147483647, 31, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper));
    type_record* t = build_int_type(range_node(*c.direction, c.lower, c.upper));
    EXPECT_EQ(t->type_class, TC_INTEGER);
    EXPECT_EQ(t->left, c.left);
    EXPECT_EQ(t->right, c.right);
    type_record* enc = first_range(t);
    EXPECT_EQ(enc->type_class, TC_INTEGER);
    EXPECT_EQ(enc->base, ptr2int);
    EXPECT_EQ(enc->left, c.enc_left);
    EXPECT_EQ(enc->right, c.enc_right);
  }
  // Not a range: a bare integer type.
  type_record* t = build_int_type(range_node(eq_tok, 0, 3));
  EXPECT_EQ(t->ranges, nullptr);
}

TEST_F(VhTypes, SubtypeByRange) {
  type_record* sub = build_subtype_by_range(ptr2int, range_node(downto_tok, 0, 15));
  // Sixteen values need 4 bits, and the encoding range follows the downto, so its left bound is 3.
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->left, 15);
  EXPECT_EQ(first_range(sub)->left, 3);
  // A subtype of an enumeration keeps its class but gets no encoding range here, while a real or a
  // null base gives no type at all.
  type_record* e = build_subtype_by_range(ptr2bit, range_node(to_tok, 0, 1));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type_class, TC_ENUMERATION);
  EXPECT_EQ(e->ranges, nullptr);
  EXPECT_EQ(build_subtype_by_range(ptr2real, range_node(to_tok, 0, 1)), nullptr);
  EXPECT_EQ(build_subtype_by_range(nullptr, range_node(to_tok, 0, 1)), nullptr);
}

// Enumeration literals of identifiers, linked by `next`.
id_record* literal_chain(const std::vector<std::string>& names, std::vector<id_record*>* ids) {
  id_record* prev = nullptr;
  for (const std::string& n : names) {
    yystype_record v = named(n);
    declare_enumlitid(&v);
    // The identifiers are joined in the order of the names, and build_enum_type takes positions
    // from that order.
    if (prev) prev->next = v.id;
    prev = v.id;
    ids->push_back(v.id);
  }
  // The head is read from the caller's list, so names must not be empty and ids must be empty on
  // entry.
  return ids->front();
}

TEST_F(VhTypes, EnumerationOfIdentifiers) {
  const struct {
    std::vector<std::string> names;
    // The encoding range of an enumeration runs down to 0: two literals need one bit (0 downto 0),
    // four need two (1 downto 0), five need three (2 downto 0), and one literal gives the empty
    // range -1 downto 0.
    std::int32_t enc_left;
  } kCases[] = {{{"a"}, -1}, {{"a", "b"}, 0}, {{"a", "b", "c", "d"}, 1},
                {{"a", "b", "c", "d", "e"}, 2}};
  for (const auto& c : kCases) {
    // The cases reuse the names a, b and so on, so each one gets its own scope and no name is
    // declared twice in one.
    test::open_program_scope();
    std::vector<id_record*> ids;
    type_record* t = build_enum_type(literal_chain(c.names, &ids));
    EXPECT_EQ(t->type_class, TC_ENUMERATION);
    ASSERT_EQ(length(t->literals), static_cast<int>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // The builder writes back into each literal: its type, and in its constant record its
      // position, counted from 0.
      EXPECT_EQ(ids[i]->type, t);
      EXPECT_EQ(ids[i]->value->position, static_cast<std::int32_t>(i));
      EXPECT_EQ(nth(static_cast<int>(i), t->literals), ids[i]);
    }
    EXPECT_EQ(first_range(t)->left, c.enc_left);
    EXPECT_EQ(first_range(t)->right, 0);
    EXPECT_EQ(t->left_const, ids.front()->value);
    EXPECT_EQ(t->right_const, ids.back()->value);
  }
}

// type t is ('0', '1', 'X', 'Z'): a chain of character-literal constants
// linked through their value words. Every literal is typed and placed.
TEST_F(VhTypes, EnumerationOfCharacterLiteralsIsBuiltWhole) {
  // The loop character is not stored; the records are told apart by their addresses, and their
  // order gives the positions.
  std::vector<const_record*> chars;
  for (char ch : {'0', '1', 'X', 'Z'}) {
    const_record* c = new_const(CK_ENUMLIT);
    c->wide = nullptr;
    chars.push_back(c);
    (void)ch;
  }
  for (std::size_t i = 0; i + 1 < chars.size(); ++i)
    chars[i]->value.id = reinterpret_cast<id_record*>(static_cast<slisp_object*>(chars[i + 1]));
  type_record* t = build_enum_type(chars.front());
  ASSERT_EQ(length(t->literals), 4);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    EXPECT_EQ(chars[i]->type, t);
    EXPECT_EQ(chars[i]->position, static_cast<std::int32_t>(i));
    // The value word served as the link to the next literal, and the builder clears it once the
    // chain has been read.
    EXPECT_EQ(chars[i]->value.id, nullptr);
    // The literal list holds the constant records themselves, where a chain of identifiers puts
    // the identifiers in it.
    EXPECT_EQ(nth(static_cast<int>(i), t->literals), chars[i]);
  }
  EXPECT_EQ(first_range(t)->left, 1);
  EXPECT_EQ(first_range(t)->right, 0);
  EXPECT_EQ(t->left_const, chars.front());
  EXPECT_EQ(t->right_const, chars.back());

  // Mixed: identifier, character literal, identifier.
  std::vector<id_record*> ids;
  literal_chain({"idle", "busy"}, &ids);
  ids[0]->next = nullptr;
  const_record* mid = new_const(CK_ENUMLIT);
  // An identifier links through next and a character literal through its value word, so this chain
  // runs idle, mid, busy. The cast goes by way of slisp_object because the field is declared for
  // identifiers but here points to a constant.
  ids[0]->next = reinterpret_cast<id_record*>(static_cast<slisp_object*>(mid));
  mid->value.id = ids[1];
  type_record* m = build_enum_type(ids[0]);
  ASSERT_EQ(length(m->literals), 3);
  EXPECT_EQ(mid->position, 1);
  EXPECT_EQ(ids[1]->value->position, 2);
  EXPECT_EQ(ids[1]->type, m);
  // A last literal that is an identifier supplies its constant record, while a character literal
  // is that record itself.
  EXPECT_EQ(m->right_const, ids[1]->value);
}

TEST_F(VhTypes, EnumerationElementOfAnotherClassIsAFaultButCounts) {
  std::vector<id_record*> ids;
  literal_chain({"a", "b"}, &ids);
  yystype_record s = named("sig");
  declare_ident(&s, IC_SIGNAL);
  // Puts the signal between the two literals, so the chain runs a, sig, b.
  ids[0]->next = s.id;
  s.id->next = ids[1];
  ::testing::internal::CaptureStderr();
  type_record* t = build_enum_type(ids[0]);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(number_of_hazards, 1);
  EXPECT_NE(err.find("Unexpected objectclass in function build_enum_type"), std::string::npos)
      << err;
  // The foreign element is reported but still takes a place: the list has three entries and b gets
  // position 2. The signal's own type stays unknown and is not set to the new type.
  EXPECT_EQ(length(t->literals), 3);
  EXPECT_EQ(ids[1]->value->position, 2);
  EXPECT_EQ(s.id->type, ptr2unknown);
}

TEST_F(VhTypes, VectorTypesAndOpenBounds) {
  // The bound 2147483647 means open: its constant is null on whichever side it stands, while the
  // range record keeps the number. A closed bound gets a constant record, here the predefined one
  // for 0.
  type_record* t = build_vector_type(0, 2147483647, ptr2bit_vector);
  EXPECT_EQ(t->type_class, TC_ARRAY);
  EXPECT_EQ(t->base, ptr2bit_vector);
  EXPECT_EQ(t->element_type, ptr2bit);
  EXPECT_EQ(as_cons(t->elements)->car, ptr2bit);
  EXPECT_EQ(t->left_const, predefined_const[0]);
  EXPECT_EQ(t->right_const, nullptr);
  type_record* index = as_type(as_cons(t->index_types)->car);
  // The index type carries the same bound constants as the array, so an open side is null there
  // too.
  EXPECT_EQ(index->type_class, TC_INDEX);
  EXPECT_EQ(index->left_const, t->left_const);
  EXPECT_EQ(index->right_const, nullptr);
  EXPECT_EQ(first_range(t)->right, 2147483647);
  type_record* l = build_vector_type(2147483647, 40, ptr2logic_vector);
  EXPECT_EQ(l->element_type, ptr2logic_state);
  EXPECT_EQ(l->left_const, nullptr);
  EXPECT_EQ(l->right_const->value.i, 40);
}

// A mark is found whatever its case, and vlbit_vector resolves to the bit_vector base. The two
// register marks each report an error but still yield a full logic_vector type, so the checks on
// the type run for them as well.
TEST_F(VhTypes, ConstrainedVectorMarks) {
  const struct {
    const char* mark;
    token_record** direction;
    int errors;
    type_record** base;
    type_record** element;
  } kCases[] = {
      {"bit_vector", &downto_tok, 0, &ptr2bit_vector, &ptr2bit},
      {"BIT_VECTOR", &to_tok, 0, &ptr2bit_vector, &ptr2bit},
      {"logic_vector", &downto_tok, 0, &ptr2logic_vector, &ptr2logic_state},
      {"vlbit_vector", &to_tok, 0, &ptr2bit_vector, &ptr2bit},
      {"actual_register", &downto_tok, 1, &ptr2logic_vector, &ptr2logic_state},
      {"pseudo_register", &downto_tok, 1, &ptr2logic_vector, &ptr2logic_state},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mark);
    test::reset_messages();
    yystype_record mark = named(c.mark);
    yystype_record constraint{};
    // A list of one constraint, so head and tail are the same cell.
    constraint.head = constraint.tail = new_cons(range_node(*c.direction, 0, 7), nullptr);
    ::testing::internal::CaptureStderr();
    type_id(&mark, &constraint);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(test::errors(), c.errors);
    if (c.errors) {
      EXPECT_NE(err.find("is not supported any more"), std::string::npos) << err;
    }
    type_record* t = as_type(mark.vtype);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type_class, TC_ARRAY);
    EXPECT_EQ(t->base, *c.base);
    EXPECT_EQ(as_cons(t->elements)->car, *c.element);
    type_record* r = first_range(t);
    // The range and the index type are one shared record, held by two separate list cells.
    EXPECT_EQ(as_type(as_cons(t->index_types)->car), r);
    EXPECT_NE(t->ranges, t->index_types);  // two list cells
    const bool to = *c.direction == to_tok;
    EXPECT_EQ(r->left, to ? 0 : 7);
    EXPECT_EQ(r->right, to ? 7 : 0);
    EXPECT_EQ(t->left_const->value.i, to ? 0 : 7);
    EXPECT_EQ(t->right_const->value.i, to ? 7 : 0);
    // The array and its range also share the constant record of the left bound.
    EXPECT_EQ(r->left_const, t->left_const);
  }
}

TEST_F(VhTypes, ConstrainedVectorErrors) {
  // 99: not an array type; the value is cleared.
  yystype_record mark = named("integer");
  yystype_record constraint{};
  constraint.head = new_cons(range_node(to_tok, 0, 3), nullptr);
  ::testing::internal::CaptureStderr();
  type_id(&mark, &constraint);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("integer is not an array type"), std::string::npos) << err;
  // After this error the value holds no type, identifier or list, unlike the register marks above,
  // which keep a usable type.
  EXPECT_EQ(mark.vtype, nullptr);
  EXPECT_EQ(mark.id, nullptr);
  EXPECT_EQ(mark.head, nullptr);
  // 98: not a range.
  test::reset_messages();
  yystype_record m2 = named("bit_vector");
  yystype_record c2{};
  c2.head = new_cons(integer(3), nullptr);
  ::testing::internal::CaptureStderr();
  type_id(&m2, &c2);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::errors(), 1);
  EXPECT_NE(err.find("is not a range of the format"), std::string::npos) << err;
  EXPECT_EQ(m2.vtype, nullptr);
  EXPECT_EQ(m2.list, nullptr);
  // 56: two index constraints; the first is used.
  test::reset_messages();
  yystype_record m3 = named("bit_vector");
  yystype_record c3{};
  c3.head = new_cons(range_node(downto_tok, 0, 3),
                     new_cons(range_node(to_tok, 0, 9), nullptr));
  ::testing::internal::CaptureStderr();
  type_id(&m3, &c3);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::errors(), 1);
  EXPECT_NE(err.find("More than one index"), std::string::npos) << err;
  // The first constraint is 3 downto 0 and the second 0 to 9, so a left bound of 3 shows which one
  // was used.
  EXPECT_EQ(first_range(as_type(m3.vtype))->left, 3);
  // A user array type is accepted with its own elements.
  test::reset_messages();
  type_record* mem = new_type(TC_ARRAY);
  mem->elements = new_cons(ptr2int, nullptr);
  declare("mem_t", IC_TYPE, mem);
  yystype_record m4 = named("mem_t");
  yystype_record c4{};
  c4.head = new_cons(range_node(to_tok, 1, 4), nullptr);
  type_id(&m4, &c4);
  EXPECT_EQ(test::errors(), 0);
  // The new type has the user's type as its base and shares its element list instead of copying
  // it.
  EXPECT_EQ(as_type(m4.vtype)->base, mem);
  EXPECT_EQ(as_type(m4.vtype)->elements, mem->elements);
}

TEST_F(VhTypes, TypeMarks) {
  yystype_record t = named("Bit");
  type_reference(&t);
  EXPECT_EQ(t.vtype, ptr2bit);
  // The mark was written "Bit", so the lookup ignores case here too.
  EXPECT_EQ(t.id, stdvhdl_bit_id);
  declare("v", IC_VARIABLE, ptr2int);
  yystype_record v = named("v");
  ::testing::internal::CaptureStderr();
  type_reference(&v);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::errors(), 1);
  EXPECT_NE(err.find("Type identifier is expected.  \"v\" is a variable"), std::string::npos)
      << err;
  // A name that is no type leaves the unknown type, not null as type_id does for its errors.
  EXPECT_EQ(v.vtype, ptr2unknown);
  EXPECT_EQ(v.head, nullptr);
  EXPECT_EQ(v.constant, nullptr);
}

TEST_F(VhTypes, ObjectReferences) {
  // A user constant: its constant record, status 1, bounds 1 for a scalar.
  id_record* k = declare("k", IC_CONSTANT, ptr2int);
  k->value = integer(77);
  k->value->type = ptr2int;
  yystype_record rk = named("k");
  var_reference(&rk, IC_CONSTANT);
  // A user constant is replaced by its constant record, so the list holds the value and not the
  // identifier.
  EXPECT_EQ(as_cons(rk.head)->car, k->value);
  EXPECT_EQ(rk.status, 1);
  EXPECT_EQ(rk.vleft, 1);
  EXPECT_EQ(rk.vright, 1);
  // A vector constant: the bounds of its own type.
  type_record* vt = build_vector_type(3, 0, ptr2bit_vector);
  id_record* kv = declare("kv", IC_CONSTANT, vt);
  kv->value = new_const(CK_WIDE);
  // The bounds 3 and 0 expected below come through the type on the value, so the constant record
  // needs it as well as the identifier.
  kv->value->type = vt;
  yystype_record rkv = named("kv");
  var_reference(&rkv, IC_CONSTANT);
  EXPECT_EQ(rkv.vleft, 3);
  EXPECT_EQ(rkv.vright, 0);
  // The predefined constant U and a state: the identifier.
  yystype_record ru = named("U");
  var_reference(&ru, IC_CONSTANT);
  EXPECT_EQ(as_cons(ru.head)->car, stdbml_U_id);
  yystype_record ra = named("a1");
  var_reference(&ra, IC_CONSTANT);
  EXPECT_EQ(as_cons(ra.head)->car, stdbml_A1_id);
  // An attribute: the identifier, status 1, its type.
  yystype_record re = named("event");
  var_reference(&re, IC_ATTRIBUTE);
  EXPECT_EQ(as_cons(re.head)->car, stdvhdl_event_attribute_id);
  EXPECT_EQ(re.status, 1);
  EXPECT_EQ(re.vtype, ptr2bool);
  // A signal of a vector type: the identifier and the bounds of its range.
  id_record* s = declare("bus", IC_SIGNAL, build_vector_type(15, 8, ptr2bit_vector));
  yystype_record rs = named("bus");
  var_reference(&rs, IC_SIGNAL);
  EXPECT_EQ(as_cons(rs.head)->car, s);
  EXPECT_EQ(rs.vleft, 15);
  EXPECT_EQ(rs.vright, 8);
  // The start value -5 is none of the expected bounds, so it shows whether the call wrote to its
  // outputs.
  std::int32_t left = -5, right = -5;
  EXPECT_EQ(get_vector_bound(s, &left, &right), 1);
  EXPECT_EQ(left, 15);
  EXPECT_EQ(right, 8);
  left = right = -5;
  EXPECT_EQ(get_vector_bound(kv, &left, &right), 0);  // a constant: no
  // On a refusal the outputs are left as they were; the caller must look at the return value
  // first.
  EXPECT_EQ(left, -5);
  // Checked before the failing lookup below, which raises the count to 1.
  EXPECT_EQ(test::errors(), 0);
  // A type is no object: error 23, value cleared.
  ::testing::internal::CaptureStderr();
  yystype_record rt = named("integer");
  var_reference(&rt, IC_VARIABLE);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::errors(), 1);
  EXPECT_NE(err.find("Variable, Siganl or Constant identifier is expected.  \n        \"integer\" is a type"),
            std::string::npos)
      << err;
  // A refused reference leaves no list, the unknown type and status 0, where the accepted ones
  // checked above give status 1.
  EXPECT_EQ(rt.head, nullptr);
  EXPECT_EQ(rt.vtype, ptr2unknown);
  EXPECT_EQ(rt.status, 0);
}

// A scalar counts as a general vector when it has an encoding range, as integers do; bit has none
// and real does not count.
TEST_F(VhTypes, GeneralVectorTypesAndAttributeValues) {
  EXPECT_EQ(is_general_vector_type(nullptr), 0);
  EXPECT_EQ(is_general_vector_type(ptr2int), 1);
  EXPECT_EQ(is_general_vector_type(ptr2bit), 0);  // no encoding range
  EXPECT_EQ(is_general_vector_type(ptr2bit_vector), 1);
  EXPECT_EQ(is_general_vector_type(ptr2real), 0);
  EXPECT_EQ(is_general_vector_type(build_int_type(range_node(to_tok, 0, 3))), 1);
  // An MVL vector without ranges of its own still counts.
  type_record* mvl = new_type(TC_ENUMERATION);
  mvl->name_id = make_id(IC_TYPE, test::S("mvl4"));
  // This property on the type's name is what is_MVL_type is tested with; bit, which is not marked
  // here, gives 0.
  putprop(mvl->name_id, stdpas_true_id, pkey_MVL);
  type_record* arr = new_type(TC_ARRAY);
  arr->elements = new_cons(mvl, nullptr);
  // An index type is supplied but ranges is not set, so the array must be accepted for its element
  // type.
  arr->index_types = new_cons(new_type(TC_INDEX), nullptr);
  EXPECT_EQ(is_MVL_type(mvl), 1);
  EXPECT_EQ(is_MVL_type(ptr2bit), 0);
  EXPECT_EQ(is_MVL_vector_type(arr), 1);
  EXPECT_EQ(is_MVL_vector_type(ptr2bit_vector), 0);
  EXPECT_EQ(is_general_vector_type(arr), 1);

  id_record* attr = make_id(IC_ATTRIBUTE, test::S("pin_no"));
  id_record* a = declare("a", IC_SIGNAL, ptr2bit);
  id_record* b = declare("b", IC_SIGNAL, ptr2bit);
  // Linking b behind a makes a list of two objects. One call gives the attribute to both, and both
  // then hold the same constant record.
  a->next = b;
  const_record* three = make_integer(3);
  EXPECT_EQ(assign_attr_val(attr, a, three), attr);
  EXPECT_EQ(get(a, attr), three);
  EXPECT_EQ(get(b, attr), three);
}

}  // namespace
}  // namespace vh
