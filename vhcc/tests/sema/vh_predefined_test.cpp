// The predefined environment against a table written by hand: every name a
// source can use, in any letter case, resolves from a fresh program scope to
// its class, type, handle and value; the aliases yield their targets; the
// compiler's own names are not found; and the dialect's differences from
// IEEE 1076's package STANDARD are pinned down.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_model_numbers.h"
#include "vhcc/vh_opcheck.h"

namespace vh {
namespace {

using test::S;

class VhPredefined : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    // The program scope is kept as the starting point of the lookups, so they follow the path that
    // a name in a source takes.
    scope_ = test::open_program_scope();
  }
  void TearDown() override { currentscope = pofscope = predefined_VHDL_scope; }
  scope_record* scope_ = nullptr;
};

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Even positions go to upper case and odd ones to lower: "bit_vector" becomes "BiT_VeCtOr". The
// second loop matters for names stored in capitals, where "AP0" becomes "Ap0".
std::string mixed(std::string s) {
  for (std::size_t i = 0; i < s.size(); i += 2)
    s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
  for (std::size_t i = 1; i < s.size(); i += 2)
    s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

// Marks a column that is not checked. Zero could not serve, because it is a real expected value,
// for example the value of false and the position of l.
constexpr std::int64_t kNone = INT64_MIN;

// One nameable name. `value` is the constant's value word for booleans and
// integers, `position` the position (states, l, r, s) or the factor (time units).
struct Row {
  const char* name;
  int id_class;
  // Type and handle are addresses of the global pointers, not their contents, so a row reads
  // whatever the environment has set by the time it is checked.
  type_record** type;  // NULL: the identifier has no type
  id_record** handle;
  std::int64_t value = kNone;
  std::int64_t position = kNone;
};

// Classes are written as plain numbers, so renumbering the IC_ constants fails here even if the
// rest of the code agrees with itself. A name added to the environment needs a row of its own to
// be covered by the tests that loop over this table.
std::vector<Row> nameable() {
  std::vector<Row> rows = {
      {"open", 9, &ptr2bit, &stdpas_open_id},
      {"integer", 5, &ptr2int, &stdpas_integer_id},
      {"char", 5, &ptr2char, &stdpas_char_id},
      {"boolean", 5, &ptr2bool, &stdpas_boolean_id},
      {"string", 5, &ptr2string, &stdpas_string_id},
      {"real", 5, &ptr2real, &stdpas_real_id},
      {"false", 4, &ptr2bool, &stdpas_false_id, 0},
      {"true", 4, &ptr2bool, &stdpas_true_id, 1},
      {"bit", 5, &ptr2bit, &stdvhdl_bit_id},
      {"bit_vector", 5, &ptr2bit_vector, &stdvhdl_bit_vector_id},
      {"event", 1, &ptr2bool, &stdvhdl_event_attribute_id},
      {"left", 1, &ptr2int, &stdvhdl_left_id},
      {"right", 1, &ptr2int, &stdvhdl_right_id},
      {"high", 1, &ptr2int, &stdvhdl_high_id},
      {"low", 1, &ptr2int, &stdvhdl_low_id},
      {"length", 1, &ptr2int, &stdvhdl_length_id},
      {"range", 1, nullptr, &stdvhdl_range_id},
      {"reverse_range", 1, nullptr, &stdvhdl_reverse_range_id},
      {"all", 2, nullptr, &stdvhdl_all_id},
      {"logic_state", 5, &ptr2logic_state, &stdvhdl_logic_state_id},
      {"logic_vector", 5, &ptr2logic_vector, &stdvhdl_logic_vector_id},
      {"actual_register", 5, &ptr2register, &stdbml_actual_register_id},
      {"pseudo_register", 5, &ptr2register, &stdbml_pseudo_register_id},
      {"up_edge", 17, &ptr2int, &stdvhdl_up_edge_id},
      {"down_edge", 17, &ptr2int, &stdvhdl_down_edge_id},
      {"bit2int", 17, &ptr2int, &stdvhdl_bit2int_id},
      {"encode", 17, &ptr2int, &stdvhdl_encode_id},
      {"int__2__vec", 17, &ptr2bit_vector, &stdvhdl_int2vec_id},
      {"int2bit", 14, nullptr, &stdvhdl_int2bit_id},
      {"decode", 14, nullptr, &stdvhdl_decode_id},
      {"inc", 14, nullptr, &stdbml_inc_id},
      {"dec", 14, nullptr, &stdbml_dec_id},
      {"shift", 17, &ptr2bit_vector, &stdvhdl_shift_id},
      {"rotate", 17, &ptr2bit_vector, &stdvhdl_rotate_id},
      {"l", 4, &ptr2direction, &stdvhdl_l_id, kNone, 0},
      {"r", 4, &ptr2direction, &stdvhdl_r_id, kNone, 1},
      {"s", 4, &ptr2fill, &stdvhdl_s_id, kNone, 3},
      {"A0", 4, &ptr2states, &stdbml_A0_id, kNone, 0},
      {"A1", 4, &ptr2states, &stdbml_A1_id, kNone, 1},
      {"AX", 4, &ptr2states, &stdbml_AX_id, kNone, 2},
      {"P0", 4, &ptr2states, &stdbml_P0_id, kNone, 3},
      {"P1", 4, &ptr2states, &stdbml_P1_id, kNone, 4},
      {"PX", 4, &ptr2states, &stdbml_PX_id, kNone, 5},
      {"F0", 4, &ptr2states, &stdbml_F0_id, kNone, 6},
      {"F1", 4, &ptr2states, &stdbml_F1_id, kNone, 7},
      {"FX", 4, &ptr2states, &stdbml_FX_id, kNone, 8},
      {"AP0", 4, &ptr2states, &stdbml_AP0_id, kNone, 9},
      {"AP1", 4, &ptr2states, &stdbml_AP1_id, kNone, 10},
      {"PF0", 4, &ptr2states, &stdbml_PF0_id, kNone, 11},
      {"PF1", 4, &ptr2states, &stdbml_PF1_id, kNone, 12},
      {"AF0", 4, &ptr2states, &stdbml_AF0_id, kNone, 13},
      {"AF1", 4, &ptr2states, &stdbml_AF1_id, kNone, 14},
      {"PFX", 4, &ptr2states, &stdbml_PFX_id, kNone, 15},
      {"FPX", 4, &ptr2states, &stdbml_FPX_id, kNone, 16},
      {"AFX", 4, &ptr2states, &stdbml_AFX_id, kNone, 17},
      {"FAX", 4, &ptr2states, &stdbml_FAX_id, kNone, 18},
      {"APX", 4, &ptr2states, &stdbml_APX_id, kNone, 19},
      {"PAX", 4, &ptr2states, &stdbml_PAX_id, kNone, 20},
      {"U", 4, &ptr2states, &stdbml_U_id, kNone, 21},
      {"C", 4, &ptr2states, &stdbml_C_id, kNone, 22},
      {"fs", 29, &ptr2timeunit, &stdvhdl_fs_id, 0, 100000},
      {"ps", 29, &ptr2timeunit, &stdvhdl_ps_id, 0, 100},
      {"ns", 29, &ptr2timeunit, &stdvhdl_ns_id, 0, 10},
      {"us", 29, &ptr2timeunit, &stdvhdl_us_id, 0, 10000},
      {"ms", 29, &ptr2timeunit, &stdvhdl_ms_id, 0, 10000000},
      {"sec", 29, &ptr2timeunit, &stdvhdl_sec_id, 0, 0},
      {"min", 29, &ptr2timeunit, &stdvhdl_min_id, 0, 0},
  };
  return rows;
}

TEST_F(VhPredefined, EveryNameableNameResolvesInAnyCase) {
  for (const Row& row : nameable()) {
    // The first spelling is the table's own. For a name in capitals such as "AX" the upper-case
    // form repeats it, and the mixed form "Ax" does the real work.
    for (const std::string& spelling : {std::string(row.name), upper(row.name), mixed(row.name)}) {
      SCOPED_TRACE(spelling);
      id_record* id = search_all_IDtrees(scope_, spelling.c_str(), 0);
      ASSERT_NE(id, nullptr);
      ASSERT_NE(*row.handle, nullptr);
      // The lookup must return the very record the handle points to, not an equal copy, because
      // the compiler's handles are compared by address.
      EXPECT_EQ(id, *row.handle);
      // The record keeps the table's spelling whatever case was searched for: "BIT" still finds a
      // record named "bit".
      EXPECT_STREQ(id->name, row.name);
      EXPECT_EQ(id->id_class, row.id_class);
      EXPECT_EQ(id->type, row.type ? *row.type : nullptr);
      EXPECT_EQ(id->declared, 1);
      // Constants and time units must own a value record whose type agrees with the identifier's.
      // For the other classes a value record is itself an error, which the else branch checks.
      if (row.id_class == IC_CONSTANT || row.id_class == IC_TIME_UNIT) {
        ASSERT_NE(id->value, nullptr);
        EXPECT_EQ(id->value->type, id->type);
        // The two columns are checked independently: true has just a value, l has just a position,
        // and ns has both, value 0 and position 10.
        if (row.value != kNone) {
          EXPECT_EQ(id->value->value.i, row.value);
        }
        if (row.position != kNone) {
          EXPECT_EQ(id->value->position, row.position);
        }
      } else {
        EXPECT_EQ(id->value, nullptr);
      }
    }
  }
}

TEST_F(VhPredefined, ValueConstantsHaveTheKindTheTypeSelects) {
  EXPECT_EQ(stdpas_false_id->value->const_kind, CK_BOOLEAN);
  // Both booleans are shared records, reachable through the identifier and through the ptr2
  // handle, so comparing constants by address gives the right answer.
  EXPECT_EQ(stdpas_false_id->value, ptr2falseconst);
  EXPECT_EQ(stdpas_true_id->value, ptr2trueconst);
  EXPECT_EQ(ptr2trueconst->value.i, 1);
  EXPECT_EQ(stdvhdl_ns_id->value->const_kind, CK_INTEGER);
  // Enumeration-literal constants point back at their identifier.
  for (id_record* id : {stdvhdl_l_id, stdvhdl_r_id, stdvhdl_s_id, stdbml_A0_id, stdbml_C_id}) {
    EXPECT_EQ(id->value->const_kind, CK_ENUMLIT) << id->name;
    // An enumeration literal uses the value word for its identifier, not for a number. That is why
    // the table gives these rows a position and leaves their value unchecked.
    EXPECT_EQ(id->value->value.id, id) << id->name;
  }
  EXPECT_EQ(stdpas_maxint_id->value->const_kind, CK_INTEGER);
  // The largest 32-bit signed integer, 2^31 - 1, which is also the right bound of ptr2int.
  EXPECT_EQ(stdpas_maxint_id->value->value.i, 2147483647);
}

TEST_F(VhPredefined, AliasesYieldTheirTargets) {
  const struct {
    const char* alias;
    id_record** target;
  } kAliases[] = {
      {"vlbit", &stdvhdl_bit_id},        {"vlbit_vector", &stdvhdl_bit_vector_id},
      {"prising", &stdvhdl_up_edge_id},  {"pfalling", &stdvhdl_down_edge_id},
      {"vlb2int", &stdvhdl_encode_id},   {"int2vec", &stdvhdl_int2vec_id},
  };
  for (const auto& a : kAliases) {
    for (const std::string& spelling : {std::string(a.alias), upper(a.alias), mixed(a.alias)}) {
      // The result is the target's record, never the alias's: "vlbit", "VLBIT" and "VlBiT" all
      // give stdvhdl_bit_id. Callers thus see the target's name, class and type.
      EXPECT_EQ(search_all_IDtrees(scope_, spelling.c_str(), 0), *a.target) << spelling;
    }
  }
  // A source reference goes through the same lookup.
  yystype_record v = test::named("VLBIT");
  // A reference through an alias must count as found, fill in the target's identifier and type,
  // and raise no error.
  EXPECT_EQ(refdef_ident(scope_, &v, 1, IC_TYPE), 1);
  EXPECT_EQ(v.id, stdvhdl_bit_id);
  EXPECT_EQ(v.vtype, ptr2bit);
  EXPECT_EQ(test::errors(), 0);
}

// Two kinds of name are kept from sources: those held in the behaviour-language scope, which the
// search from the program scope does not reach, and those that exist just as handles.
TEST_F(VhPredefined, CompilerOwnNamesAreNotFound) {
  for (const char* name :
       {"maxint", "input", "output", "states", "pin", "BIDIR", "new", "exit", "desensitize",
        "sensitize", "text", "z_extract", "z_insert", "nil", "arrayref", "fieldref",
        "pkey_alias_id", "pkey_head", "pkey_var", "pkey_MVL", "pkey_pof"})
    EXPECT_EQ(search_all_IDtrees(scope_, name, 0), nullptr) << name;
  // The behaviour-language scope holds its names; the rest are in no scope.
  EXPECT_EQ(search_an_IDtree(predefined_BML_scope, "maxint", 0), stdpas_maxint_id);
  EXPECT_EQ(search_an_IDtree(predefined_BML_scope, "bidir", 0), stdbml_bidir_id);
  EXPECT_EQ(search_an_IDtree(predefined_BML_scope, "new", 0), nullptr);
  // These handles are checked for their class without any lookup. int2bit differs from the others
  // in that a source can name it; it is also in the table.
  for (id_record* id : {stdpas_new_id, stdbml_exit_id, stdbml_desensitize_id,
                        stdbml_sensitize_id, stdvhdl_int2bit_id, z_insert_id})
    EXPECT_EQ(id->id_class, IC_STANDARD_PROCEDURE) << id->name;
  EXPECT_EQ(z_extract_id->id_class, IC_STANDARD_FUNCTION);
  EXPECT_EQ(z_extract_id->type, ptr2int);
  for (id_record* id : {stdpas_input_id, stdpas_output_id, stdpas_error_id}) {
    EXPECT_EQ(id->id_class, IC_EXTERNAL_FILE);
    EXPECT_EQ(id->type, ptr2text);
  }
  EXPECT_EQ(stdpas_text_id->type, ptr2text);
}

// Both directions are pinned, so adding a name such as "time" or "natural" to the environment
// fails here until the second list is changed as well.
TEST_F(VhPredefined, DialectAgainstPackageStandard) {
  // Present, as in STANDARD (the time units without a type time).
  for (const char* name : {"boolean", "false", "true", "bit", "bit_vector", "integer", "real",
                           "string", "fs", "ps", "ns", "us", "ms", "sec", "min"})
    EXPECT_NE(search_all_IDtrees(scope_, name, 0), nullptr) << name;
  // Absent by design: the character type is "char"; there is no TEXTIO.
  for (const char* name :
       {"character", "severity_level", "natural", "positive", "time", "delay_length", "now",
        "file_open_kind", "file_open_status", "note", "failure", "textio", "line", "readline"})
    EXPECT_EQ(search_all_IDtrees(scope_, name, 0), nullptr) << name;
}

// A null handle shows up here by itself, where other tests would dereference it. The lists hold
// the types, constants and identifiers that the table does not reach by name, and the loop over
// the table adds the rest.
TEST_F(VhPredefined, EveryHandleIsSet) {
  for (type_record* t :
       {ptr2int, ptr2real, ptr2bool, ptr2char, ptr2text, ptr2nil, ptr2unknown, ptr2bit,
        ptr2logic_state, ptr2bit_vector, ptr2logic_vector, ptr2register, ptr2states,
        ptr2timeunit, ptr2bidir, ptr2pin, ptr2unconstrained_bit_vector, ptr2string,
        ptr2direction, ptr2fill})
    EXPECT_NE(t, nullptr);
  for (const_record* c : {ptr2falseconst, ptr2trueconst, ptr2nilconst, stdvhcc_D_enumval,
                          stdvhcc_U_enumval, stdvhcc_Z_enumval})
    EXPECT_NE(c, nullptr);
  for (id_record* id :
       {stdpas_maxint_id, stdpas_input_id, stdpas_output_id, stdpas_error_id, stdbml_states_id,
        stdbml_pin_id, stdbml_bidir_id, stdpas_new_id, stdbml_exit_id, stdbml_desensitize_id,
        stdbml_sensitize_id, stdpas_text_id, z_extract_id, z_insert_id})
    EXPECT_NE(id, nullptr);
  for (const Row& row : nameable()) EXPECT_NE(*row.handle, nullptr) << row.name;
  EXPECT_NE(predefined_BML_scope, nullptr);
  EXPECT_NE(predefined_VHDL_scope, nullptr);
}

TEST_F(VhPredefined, TypesAndTheirNames) {
  const struct {
    type_record** type;
    int type_class;
    id_record** name;
  } kTypes[] = {
      {&ptr2int, 1, &stdpas_integer_id},        {&ptr2real, 2, &stdpas_real_id},
      {&ptr2bool, 3, &stdpas_boolean_id},       {&ptr2char, 0, &stdpas_char_id},
      {&ptr2text, 11, &stdpas_text_id},         {&ptr2nil, 10, nullptr},
      {&ptr2unknown, 8, nullptr},               {&ptr2bit, 3, &stdvhdl_bit_id},
      {&ptr2logic_state, 19, &stdvhdl_logic_state_id},
      {&ptr2bit_vector, 4, &stdvhdl_bit_vector_id},
      {&ptr2logic_vector, 4, &stdvhdl_logic_vector_id},
      {&ptr2register, 20, &stdbml_actual_register_id},
      {&ptr2states, 14, &stdbml_states_id},     {&ptr2timeunit, 21, nullptr},
      {&ptr2bidir, 22, &stdbml_bidir_id},       {&ptr2pin, 22, &stdbml_pin_id},
      {&ptr2unconstrained_bit_vector, 4, nullptr}, {&ptr2string, 4, &stdpas_string_id},
      {&ptr2direction, 14, nullptr},            {&ptr2fill, 14, nullptr},
  };
  // A null name column is a requirement, not a gap: such a type must have no name_id. The trace
  // prints the class number, which several rows share, so it narrows a failure down but may not
  // single out the type.
  for (const auto& t : kTypes) {
    SCOPED_TRACE(t.type_class);
    EXPECT_EQ((*t.type)->type_class, t.type_class);
    EXPECT_EQ((*t.type)->name_id, t.name ? *t.name : nullptr);
    // Made before the shared integer constants: no bound constants.
    EXPECT_EQ((*t.type)->left_const, nullptr);
    EXPECT_EQ((*t.type)->right_const, nullptr);
  }
  // The range is symmetric: the left bound is one above the smallest 32-bit value, so negating an
  // integer within the range stays within it.
  EXPECT_EQ(ptr2int->left, -2147483647);
  EXPECT_EQ(ptr2int->right, 2147483647);
  // The first range of the integer type gives its bits, not its values: 31 down to 0, which is 32
  // bits.
  auto* enc = as_type(as_cons(ptr2int->ranges)->car);
  EXPECT_EQ(enc->left, 31);
  EXPECT_EQ(enc->right, 0);
  EXPECT_EQ(ptr2bool->literals, nullptr);
  EXPECT_EQ(ptr2bit->literals, nullptr);
  EXPECT_EQ(ptr2text->element_type, ptr2char);
  EXPECT_EQ(ptr2timeunit->element_type, ptr2int);
  EXPECT_EQ(ptr2bidir->element_type, ptr2states);
  EXPECT_EQ(ptr2pin->element_type, ptr2states);
  EXPECT_EQ(as_cons(ptr2bit_vector->elements)->car, ptr2bit);
  EXPECT_EQ(as_cons(ptr2logic_vector->elements)->car, ptr2logic_state);
  auto* r = as_type(as_cons(ptr2bit_vector->ranges)->car);
  // Both vector types point to one range record, so changing a bound through one of them changes
  // the other too. Code that adjusts a range in place must work on a record of its own.
  EXPECT_EQ(r, as_type(as_cons(ptr2logic_vector->ranges)->car));  // one shared record
  EXPECT_EQ(r->left, 0);
  EXPECT_EQ(r->right, 2147483647);
  EXPECT_EQ(r->base, ptr2int);
  // The unconstrained type is a separate record that leads back to bit_vector through base. Its
  // bounds, 0 to 2147483647, equal those of the shared range.
  EXPECT_EQ(ptr2unconstrained_bit_vector->base, ptr2bit_vector);
  auto* ur = as_type(as_cons(ptr2unconstrained_bit_vector->ranges)->car);
  EXPECT_EQ(ur->left, 0);
  EXPECT_EQ(ur->right, 2147483647);
  EXPECT_EQ(ptr2string->elements, nullptr);
}

TEST_F(VhPredefined, SharedConstantsAndScopes) {
  // The bounds are inclusive, so 33 records are checked. make_integer returns the shared record
  // for these values and not a new one, so writing to its result would change that number wherever
  // it is used.
  for (int i = 0; i <= 32; ++i) {
    const_record* c = predefined_const[static_cast<std::size_t>(i)];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->const_kind, CK_INTEGER);
    EXPECT_EQ(c->value.i, i);
    EXPECT_EQ(make_integer(i), c);
  }
  EXPECT_EQ(ptr2nilconst->const_kind, CK_NIL);
  EXPECT_EQ(ptr2nilconst->value.i, 0);
  // D, U and Z are character constants told apart by value.c. The encoding of an identifier
  // literal can point straight at the Z record.
  EXPECT_EQ(stdvhcc_D_enumval->const_kind, CK_CHARACTER);
  EXPECT_EQ(stdvhcc_D_enumval->value.c, 'D');
  EXPECT_EQ(stdvhcc_U_enumval->value.c, 'U');
  EXPECT_EQ(stdvhcc_Z_enumval->value.c, 'Z');
  EXPECT_STREQ(predefined_BML_scope->owner->name, "Predefined-BML-Scope");
  EXPECT_STREQ(predefined_VHDL_scope->owner->name, "Predefined-VHDL-Scope");
  EXPECT_EQ(predefined_BML_scope->level, -1);
  EXPECT_EQ(predefined_VHDL_scope->level, -1);
  // SetUp has already opened a program scope, so the current scope no longer shows the state after
  // initialisation; the values noted in after_init are compared instead.
  EXPECT_EQ(test::after_init().current, predefined_VHDL_scope);
  EXPECT_EQ(test::after_init().pof, predefined_VHDL_scope);
  EXPECT_EQ(test::after_init().line, 0);
}

TEST_F(VhPredefined, StateAndConstantPredicates) {
  int states = 0;
  for (const Row& row : nameable()) {
    const bool is_state = row.type && *row.type == ptr2states;
    // The expected answer comes from the row's type, so every name outside the states type is a
    // negative case, including constants such as true and l.
    EXPECT_EQ(check_bml_state(*row.handle), is_state ? 1 : 0) << row.name;
    states += is_state;
  }
  // Positions 0 to 22 make 23 states. Without this count the loop would still pass if state rows
  // were dropped from the table.
  EXPECT_EQ(states, 23);
  EXPECT_EQ(check_bml_state(nullptr), 0);
  // The identifier U is a state, but its constant is not: the check wants the identifier record
  // itself.
  EXPECT_EQ(check_bml_state(stdbml_U_id->value), 0);
  // The predicate is narrower than its name: l, r, s, U and C qualify, while the state A0 and the
  // constant true do not.
  for (id_record* id : {stdvhdl_l_id, stdvhdl_r_id, stdvhdl_s_id, stdbml_U_id, stdbml_C_id})
    EXPECT_EQ(is_predefined_constid(id), 1) << id->name;
  for (id_record* id : {stdbml_A0_id, stdpas_true_id, stdvhdl_bit_id})
    EXPECT_EQ(is_predefined_constid(id), 0) << id->name;
  EXPECT_EQ(is_predefined_constid(nullptr), 0);
}

TEST_F(VhPredefined, ProgramInitResetsTheParseState) {
  // The fields are set to the opposite of what program_init should leave, since a field that
  // already had its final value would prove nothing. For assigned the final value is 1, so it
  // starts at 0 here.
  stdpas_output_id->declared = 1;
  stdpas_output_id->used = 1;
  stdpas_output_id->assigned = 0;
  stdpas_input_id->undeclared = 1;
  program_name = "cpu";
  curr_model_number = 300;
  in_model = 1;
  total_program_error_count = {1, 0, 2, 3, 4};
  program_init();
  for (id_record* id : {stdpas_input_id, stdpas_output_id, stdpas_error_id}) {
    EXPECT_EQ(id->declared, 0);
    EXPECT_EQ(id->used, 0);
    EXPECT_EQ(id->assigned, 1);
    EXPECT_EQ(id->undeclared, 0);
  }
  // The model number goes back to 128, not to zero, and the name to a fixed text, so a second
  // program does not inherit "cpu" or 300 from the first.
  EXPECT_STREQ(program_name, "No_Name");
  EXPECT_EQ(curr_model_number, 128);
  EXPECT_EQ(in_model, 0);
  EXPECT_EQ(total_program_error_count, (std::array<int, 5>{}));
}

TEST_F(VhPredefined, ProgramTerminateClosesDownToTheOutermostScope) {
  // Taken before the nesting, because program_terminate has to close scope_ as well as the two
  // scopes opened below and stop at the one around it.
  scope_record* outermost = scope_->outer;  // the program scope around the module's
  ASSERT_EQ(outermost->level, -1);
  enter_new_scope();
  enter_new_scope();
  program_terminate();
  EXPECT_EQ(currentscope, outermost);
  // Calling it again must be harmless: the outermost scope stays current, and closing scopes this
  // way adds no hard error.
  program_terminate();  // only the outermost scope open: nothing happens
  EXPECT_EQ(currentscope, outermost);
  EXPECT_EQ(vc::number_of_hard_errors, 0);
}

TEST_F(VhPredefined, TempDirectoryTextKeepsAnyLength) {
  EXPECT_TRUE(temp_dir.empty());
  set_temp_directory("/tmp/x");
  // The stored text is the whole option with a blank on either side, and a second call replaces it
  // instead of appending.
  EXPECT_EQ(temp_dir, " -temp=/tmp/x ");
  const std::string longdir(1000, 'd');
  set_temp_directory(longdir.c_str());
  EXPECT_EQ(temp_dir, " -temp=" + longdir + " ");
  // The reset also matters to the other tests: temp_dir is global, and this test expects it empty
  // at the start.
  reset_temp_dir();
  EXPECT_TRUE(temp_dir.empty());
}

// A start-up alias whose external name is a name entered after the file is
// read (shift, ns): the predefined identifier replaces the alias, keeps its
// meaning, and the refusal is said on standard error.
TEST_F(VhPredefined, PredefinedNameWinsOverAStartUpAlias) {
  // With no scope current, the new scope stands apart from the predefined ones, so the aliases
  // made here do not touch the real shift and ns. TearDown puts the scope pointers back.
  currentscope = nullptr;
  scope_record* s = enter_new_scope();
  id_record* shift_alias = enter_name("shift", IC_STANDARD_FUNCTION, ptr2int);
  // An alias is an ordinary entry whose pkey_alias_id property names its target; a lookup that
  // meets the property returns the target instead of the entry.
  putprop(shift_alias, stdvhdl_up_edge_id, pkey_alias_id);
  id_record* ns_alias = enter_name("NS", IC_TYPE, ptr2bit);
  putprop(ns_alias, stdvhdl_bit_id, pkey_alias_id);
  // Confirms that the alias works before it is overridden; otherwise the checks after the second
  // enter_name could pass without any alias having been replaced.
  ASSERT_EQ(search_an_IDtree(s, "shift", 0), stdvhdl_up_edge_id);

  ::testing::internal::CaptureStderr();
  id_record* shift = enter_name("shift", IC_STANDARD_FUNCTION, ptr2bit_vector);
  // The alias was entered as "NS", so the clash is found whatever the letter case, and the message
  // quotes the predefined spelling 'ns'.
  id_record* ns = enter_name("ns", IC_TIME_UNIT, ptr2timeunit);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(shift, nullptr);
  ASSERT_NE(ns, nullptr);
  // enter_name gives a time unit its value record but the factor is set by the caller, as here;
  // the lookup below must return the same record with it.
  ns->value->position = 10;
  EXPECT_EQ(search_an_IDtree(s, "SHIFT", 0), shift);
  EXPECT_EQ(shift->type, ptr2bit_vector);
  // The alias property has to be gone: if it stayed, looking up "SHIFT" would still lead to
  // up_edge.
  EXPECT_EQ(get(shift, pkey_alias_id), nullptr);
  EXPECT_EQ(search_an_IDtree(s, "ns", 0), ns);
  EXPECT_EQ(ns->id_class, IC_TIME_UNIT);
  EXPECT_EQ(ns->value->position, 10);
  EXPECT_EQ(err,
            "w***** External name 'shift' is a predefined name which\n"
            "       can not be aliased.\n"
            "w***** External name 'ns' is a predefined name which\n"
            "       can not be aliased.\n");
}

}  // namespace
}  // namespace vh
