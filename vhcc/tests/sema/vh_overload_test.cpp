// Character literals per scope, the enumeration-encoding attribute, the
// choice among overloaded literals and the function profile matching.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/gv/gv_value.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_overload.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_typerules.h"

namespace vh {
namespace {

using test::named;

// A null value prints as "(null)", so a literal left without a wide value fails as a text mismatch
// and is not passed to gvToString.
std::string str(int radix, const Gv* v) { return v ? gvToString(radix, v) : "(null)"; }

class VhOverload : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    test::open_program_scope();
  }
  // Putting both scope pointers back matters when a failed ASSERT ends a test before its
  // leave_old_scope; the inner scope would otherwise stay current for the next test.
  void TearDown() override { currentscope = pofscope = predefined_VHDL_scope; }
};

// Declares the character literals as add_char_enumlit does for a type
// definition, chains them as the grammar does and builds the type.
type_record* char_type(const std::string& chars, std::vector<const_record*>* out) {
  const_record* prev = nullptr;
  for (char c : chars) {
    yystype_record v = named(std::string(1, c));
    const_record* k = add_char_enumlit(&v);
    // add_char_enumlit must leave v holding a one-cell list whose car is the returned constant;
    // the use in the first test is built in the same shape.
    EXPECT_EQ(v.head, v.tail);
    EXPECT_EQ(as_cons(v.head)->car, k);
    // The chain runs through the constants: the previous literal's value.id takes the identifier
    // of the one just declared, so the declaration order is kept.
    if (prev) prev->value.id = v.id;
    prev = k;
    out->push_back(k);
  }
  // front() is the first element of the caller's vector, not of this call, so the vector must
  // arrive empty and chars must hold at least one character.
  return build_enum_type(out->front());
}

// The identifier counterpart of char_type: literals are linked through id_record::next instead of
// the constant's value. It has the same precondition, an empty vector and at least one name.
type_record* ident_type(const std::vector<std::string>& names, std::vector<id_record*>* ids) {
  id_record* prev = nullptr;
  for (const std::string& n : names) {
    yystype_record v = named(n);
    declare_enumlitid(&v);
    if (prev) prev->next = v.id;
    prev = v.id;
    ids->push_back(v.id);
  }
  return build_enum_type(ids->front());
}

// Links both ways: the identifier gets the type, and the type gets name_id. process_enum_encoding
// is handed this identifier, so the type must be reachable from it.
id_record* type_id(const std::string& name, type_record* t) {
  yystype_record v = named(name);
  declare_ident(&v, IC_TYPE);
  v.id->type = t;
  t->name_id = v.id;
  return v.id;
}

TEST_F(VhOverload, CharacterLiteralsAreSeenAndHiddenPerScope) {
  std::vector<const_record*> outer_k;
  type_record* t = char_type("01Z", &outer_k);
  yystype_record ref = named("1");
  EXPECT_EQ(ref_char(currentscope, &ref), outer_k[1]);
  EXPECT_EQ(ref.vtype, t);
  EXPECT_EQ(outer_k[1]->overload, nullptr);

  // The inner "1X" declares a second '1', which hides the outer one but stays linked to it through
  // overload. 'X' has no outer counterpart.
  enter_new_scope();
  std::vector<const_record*> inner_k;
  type_record* u = char_type("1X", &inner_k);
  EXPECT_EQ(ref_char(currentscope, &ref), inner_k[0]);
  // Overloaded: the candidate types, innermost first.
  ASSERT_EQ(single_type(ref.vtype), 0);
  EXPECT_EQ(nth(0, ref.vtype), u);
  EXPECT_EQ(nth(1, ref.vtype), t);
  EXPECT_EQ(inner_k[0]->overload, outer_k[1]);

  yystype_record none = named("q");
  EXPECT_EQ(ref_char(currentscope, &none), nullptr);
  EXPECT_EQ(none.vtype, nullptr);

  // '1' is overloaded: the expected type picks the meaning.
  yystype_record use = named("1");
  // The head holds the innermost meaning. With t expected, resolution goes from inner_k[0] along
  // overload to outer_k[1] and replaces the car of the cell.
  use.head = use.tail = new_cons(inner_k[0], nullptr);
  test::reset_messages();
  EXPECT_EQ(resolve_overloading(t, &use), t);
  EXPECT_EQ(as_cons(use.head)->car, outer_k[1]);
  EXPECT_EQ(use.vtype, t);
  EXPECT_EQ(test::warnings(), 0);
  slisp_object* chosen = nullptr;
  // Starting at the outer '1' there is no further link, so u is not found: the start constant
  // comes back, chosen stays null and one warning is counted.
  EXPECT_EQ(ya_resolve_overloading(u, outer_k[1], &chosen), outer_k[1]);  // the chain only goes outwards
  EXPECT_EQ(chosen, nullptr);
  EXPECT_EQ(test::warnings(), 1);
  EXPECT_EQ(ya_resolve_overloading(t, inner_k[0], &chosen), outer_k[1]);
  EXPECT_EQ(chosen, t);
  leave_old_scope();
}

TEST_F(VhOverload, PackageCharactersAreCarriedIntoTheUsingScope) {
  std::vector<id_record*> unused;
  yystype_record pkg = named("pkg");
  enter_new_pof_scope(&pkg, IC_PACKAGE);
  std::vector<const_record*> pk;
  char_type("ab", &pk);
  id_record* package = pkg.id;
  leave_old_scope();
  // This 'a' is declared after the package scope is left, so it belongs to the enclosing program
  // scope and does not mix with the package's own 'a'.
  std::vector<const_record*> mine;
  char_type("a", &mine);
  enter_new_scope();
  // The carried 'a' lands in the new inner scope, so it hides mine[0] and links to it. 'b' has
  // nothing to hide, and its overload stays null.
  EXPECT_EQ(carryover_chars_from_pkg(package), 0);
  EXPECT_EQ(scope_char(currentscope, 'a'), pk[0]);
  EXPECT_EQ(pk[0]->overload, mine[0]);
  EXPECT_EQ(scope_char(currentscope, 'b'), pk[1]);
  EXPECT_EQ(pk[1]->overload, nullptr);
  leave_old_scope();
}

TEST_F(VhOverload, ScalarEncodingMakesAMultiValuedLogicType) {
  std::vector<id_record*> ids;
  type_record* t = ident_type({"lo", "hi", "off", "keep"}, &ids);
  id_record* tid = type_id("state", t);
  // Saved before the encoding, since the check below compares pointers: a literal without a word
  // must keep the very same constant record.
  const_record* keep_value = ids[3]->value;
  // Blank, tab and newline all separate words, and the leading blank adds none: lo gets 1, hi gets
  // 0, off gets Z, and keep gets nothing.
  char text[] = " 1\t0\nZ";
  process_enum_encoding(tid, make_string(text));  // fewer words than literals
  EXPECT_EQ(t->ranges, nullptr);
  EXPECT_EQ(is_MVL_type(t), 1);
  EXPECT_EQ(ids[0]->value->position, 1);
  EXPECT_EQ(ids[1]->value->position, 0);
  // For an identifier literal the word Z swaps in the shared Z constant. The character literals
  // below keep their own records and get a negative position instead.
  EXPECT_EQ(ids[2]->value, stdvhcc_Z_enumval);
  EXPECT_EQ(ids[3]->value, keep_value);

  std::vector<const_record*> ks;
  type_record* c = char_type("abcde", &ks);
  char codes[] = "D U Z 1 0 9 9";  // extra words ignored
  process_enum_encoding(type_id("c", c), make_string(codes));
  // D, U and Z become -1, -2 and -3, while 1 and 0 stand for themselves; the two 9s have no
  // literal left to go to.
  const int want[] = {-1, -2, -3, 1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ks[static_cast<std::size_t>(i)]->position, want[i]) << i;
}

TEST_F(VhOverload, VectorEncodingGivesWideValuesAndZForOtherWords) {
  std::vector<id_record*> ids;
  type_record* t = ident_type({"s0", "s1", "s2"}, &ids);
  // Fetched before the encoding, so the later check shows that this range record is changed in
  // place: two-character words give a left bound of 1.
  type_record* range = as_type(as_cons(t->ranges)->car);
  char text[] = "00 01 1X";
  process_enum_encoding(type_id("st", t), make_string(text));
  EXPECT_EQ(range->left, 1);
  ASSERT_EQ(ids[0]->value->const_kind, CK_WIDE);
  EXPECT_EQ(str(0, ids[1]->value->wide), str(0, gvNew(0, "01", 0)));
  // One character other than 0 and 1 turns the whole word into Z: "1X" gives "ZZ", not "1Z".
  EXPECT_EQ(str(0, ids[2]->value->wide), str(0, gvNew(0, "ZZ", 0)));

  // Words of any length: a 1000-bit encoding.
  std::vector<id_record*> wide_ids;
  type_record* w = ident_type({"w0", "w1"}, &wide_ids);
  // The left bound is the word length less one, here 999. The lower-case x word gives 1000 Zs,
  // just as the upper-case X did above.
  std::string words = std::string(1000, '1') + " " + std::string(1000, 'x');
  std::vector<char> buf(words.begin(), words.end());
  buf.push_back('\0');
  process_enum_encoding(type_id("w", w), make_string(buf.data()));
  EXPECT_EQ(as_type(as_cons(w->ranges)->car)->left, 999);
  EXPECT_EQ(std::string(make_str_of_same_char('Z', 1000)), std::string(1000, 'Z'));
  EXPECT_EQ(str(0, wide_ids[1]->value->wide),
            str(0, gvNew(0, std::string(1000, 'Z').c_str(), 0)));
}

TEST_F(VhOverload, OverloadedIdentifierLiteralsByExpectedType) {
  std::vector<id_record*> a_ids, b_ids;
  type_record* a = ident_type({"red", "green"}, &a_ids);
  enter_new_scope();
  type_record* b = ident_type({"green", "blue"}, &b_ids);
  // Declaring the inner green must chain it to the outer one; the cases below all start from this
  // inner identifier.
  ASSERT_EQ(b_ids[0]->overload, a_ids[1]);
  test::reset_messages();
  const struct {
    type_record* expected;
    const_record* value;
    slisp_object* vtype;
    int warnings;
  } kCases[] = {{b, b_ids[0]->value, b, 0}, {a, a_ids[1]->value, a, 0},
                {ptr2int, b_ids[0]->value, nullptr, 1}};
  for (const auto& c : kCases) {
    test::reset_messages();
    // Built anew for each case, because resolution overwrites the cell: the identifier put in
    // becomes the constant chosen.
    yystype_record v = named("green");
    v.head = v.tail = new_cons(b_ids[0], nullptr);
    resolve_overloading(c.expected, &v);
    EXPECT_EQ(as_cons(v.head)->car, c.value);
    EXPECT_EQ(v.vtype, c.vtype);
    EXPECT_EQ(test::warnings(), c.warnings);
  }
  // Another identifier is left alone; an expression is undetermined.
  test::reset_messages();
  yystype_record other = named("x");
  other.head = new_cons(ptr2int, nullptr);
  resolve_overloading(a, &other);
  EXPECT_EQ(as_cons(other.head)->car, ptr2int);
  EXPECT_EQ(test::warnings(), 1);
  leave_old_scope();
}

TEST_F(VhOverload, SameTypeRule) {
  type_record* x = build_vector_type(7, 0, ptr2bit_vector);
  type_record* y = build_vector_type(7, 0, ptr2bit_vector);
  type_record* z = build_vector_type(3, 0, ptr2bit_vector);
  EXPECT_EQ(same_type(x, x), 1);
  EXPECT_EQ(same_type(nullptr, nullptr), 1);
  EXPECT_EQ(same_type(x, nullptr), 0);
  EXPECT_EQ(same_type(ptr2int, ptr2bit), 0);
  // x and y are separate records with equal bounds. The expected answer is read from x itself: 1
  // if it has both a range list and a base, otherwise 0.
  EXPECT_EQ(same_type(x, y), as_cons(x->ranges) && x->base ? 1 : 0);
  EXPECT_EQ(same_type(x, z), 0);
  EXPECT_EQ(single_type(nullptr), 1);
  EXPECT_EQ(single_type(ptr2int), 1);
  // A list counts as not single even with one type in it, so the test is on the kind of object and
  // not on the length.
  EXPECT_EQ(single_type(new_cons(ptr2int, nullptr)), 0);
}

id_record* function(const std::string& name, std::vector<type_record*> params, type_record* result) {
  yystype_record v = named(name);
  declare_ident(&v, IC_FUNCTION);
  id_record* f = v.id;
  f->type = result;
  slisp_object* formals = nullptr;
  // new_cons puts its element in front, so walking the parameters backwards leaves the formals in
  // declaration order. No parameters gives a null list.
  for (auto it = params.rbegin(); it != params.rend(); ++it) {
    id_record* p = new_id(IC_UNKNOWN);
    p->type = *it;
    formals = new_cons(p, formals);
  }
  putprop(f, formals, pkey_formal_params);
  return f;
}

// Each actual is a constant that carries just a type, which is enough for matching. An empty
// argument gives null, meaning a call without actuals.
slisp_object* actuals(std::vector<type_record*> types) {
  slisp_object* list = nullptr;
  for (auto it = types.rbegin(); it != types.rend(); ++it) {
    const_record* c = new_const(CK_OTHER);
    c->type = *it;
    list = new_cons(c, list);
  }
  return list;
}

TEST_F(VhOverload, FunctionProfiles) {
  id_record* f_int = function("f", {ptr2int}, ptr2bit);
  enter_new_scope();
  id_record* f_bit = function("f", {ptr2bit}, ptr2bit);
  ASSERT_EQ(f_bit->overload, f_int);
  EXPECT_EQ(is_func_overloaded(f_bit), 1);
  // f_int ends the chain, so it does not count as overloaded, although the inner f hides it.
  EXPECT_EQ(is_func_overloaded(f_int), 0);

  EXPECT_EQ(resolve_funcid(f_bit, actuals({ptr2bit})), f_bit);
  EXPECT_EQ(resolve_funcid(f_bit, actuals({ptr2int})), f_int);
  // The number of actuals must agree too: neither none nor two fit a function with one formal.
  EXPECT_EQ(resolve_funcid(f_bit, actuals({})), nullptr);
  EXPECT_EQ(resolve_funcid(f_bit, actuals({ptr2bit, ptr2bit})), nullptr);

  // Redeclaration: same profile and result is the same function.
  EXPECT_EQ(match_param_profile_all(f_bit, actuals({ptr2int}), ptr2bit), f_int);
  EXPECT_EQ(match_param_profile_all(f_bit, actuals({ptr2int}), ptr2int), nullptr);
  // A null result type is no wildcard: it fails against ptr2bit as a wrong type does.
  EXPECT_EQ(match_param_profile_all(f_bit, actuals({ptr2int}), nullptr), nullptr);
  EXPECT_EQ(match_param_profile(nullptr, nullptr, nullptr, nullptr), 1);

  test::reset_messages();
  // The actual is an operator list with no operands, so no type can be found for it.
  slisp_object* expr = new_cons(new_cons(new_token(264, "and"), nullptr), nullptr);
  EXPECT_EQ(resolve_funcid(f_bit, expr), nullptr);
  EXPECT_EQ(test::warnings(), 2);  // one per candidate tried
  leave_old_scope();
}

TEST_F(VhOverload, NewPofScopeIsOneLevelDownAndNotCurrent) {
  scope_record* here = currentscope;
  scope_record* s = build_new_pofscope();
  EXPECT_NE(s, here);
  // Building the scope must not enter it: the level is counted from the current scope, which stays
  // current.
  EXPECT_EQ(currentscope, here);
  EXPECT_EQ(s->level, here->level + 1);
  EXPECT_EQ(s->pof_level, here->pof_level);
}

}  // namespace
}  // namespace vh
