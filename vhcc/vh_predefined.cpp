// The predefined environment (see vh_predefined.h).
#include "vhcc/vh_predefined.h"

#include <cstdio>

#include "vhcc/vh_alias.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_model_numbers.h"
#include "vhcc/vh_models.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

// Builds the environment that a compilation starts from: shared type records, two scopes of
// predefined names, and the global handles by which other code recognises them. environment_init
// runs the steps in a fixed order, with the types first because enter_name chooses the kind of a
// constant by comparing type pointers. The behaviour-language scope follows, then the VHDL scope,
// the alias file and the names entered after it. program_init resets the counters and file flags
// of a program, and program_terminate leaves its scopes.
type_record *ptr2int, *ptr2real, *ptr2bool, *ptr2char, *ptr2text, *ptr2nil, *ptr2unknown,
    *ptr2bit, *ptr2logic_state, *ptr2bit_vector, *ptr2logic_vector, *ptr2register, *ptr2states,
    *ptr2timeunit, *ptr2bidir, *ptr2pin, *ptr2unconstrained_bit_vector, *ptr2string,
    *ptr2direction, *ptr2fill;

// Integer constants 0 to 32, indexed by their value. The entries are null until
// init_predefined_VHDL_names fills them.
std::array<const_record*, 33> predefined_const{};
const_record *ptr2falseconst, *ptr2trueconst, *ptr2nilconst;
const_record *stdvhcc_D_enumval, *stdvhcc_U_enumval, *stdvhcc_Z_enumval;

scope_record *predefined_BML_scope, *predefined_VHDL_scope;

id_record *stdpas_maxint_id, *stdpas_input_id, *stdpas_output_id, *stdpas_error_id;
id_record *stdbml_states_id, *stdbml_pin_id, *stdbml_bidir_id;
id_record *stdpas_new_id, *stdbml_exit_id, *stdbml_desensitize_id, *stdbml_sensitize_id;
id_record *stdpas_open_id, *stdpas_integer_id, *stdpas_char_id, *stdpas_boolean_id,
    *stdpas_string_id, *stdpas_real_id, *stdpas_text_id, *stdpas_false_id, *stdpas_true_id;
id_record *stdvhdl_bit_id, *stdvhdl_bit_vector_id, *stdvhdl_event_attribute_id;
id_record *stdvhdl_left_id, *stdvhdl_right_id, *stdvhdl_high_id, *stdvhdl_low_id,
    *stdvhdl_length_id, *stdvhdl_range_id, *stdvhdl_reverse_range_id, *stdvhdl_all_id;
id_record *stdvhdl_logic_state_id, *stdvhdl_logic_vector_id, *stdbml_actual_register_id,
    *stdbml_pseudo_register_id;
id_record *stdvhdl_up_edge_id, *stdvhdl_down_edge_id, *stdvhdl_bit2int_id, *stdvhdl_encode_id,
    *stdvhdl_int2vec_id, *stdvhdl_int2bit_id, *stdvhdl_decode_id, *stdbml_inc_id,
    *stdbml_dec_id;
id_record *z_extract_id, *z_insert_id;
id_record *stdvhdl_shift_id, *stdvhdl_rotate_id, *stdvhdl_l_id, *stdvhdl_r_id, *stdvhdl_s_id;
id_record *stdbml_A0_id, *stdbml_A1_id, *stdbml_AX_id, *stdbml_P0_id, *stdbml_P1_id,
    *stdbml_PX_id, *stdbml_F0_id, *stdbml_F1_id, *stdbml_FX_id, *stdbml_AP0_id, *stdbml_AP1_id,
    *stdbml_PF0_id, *stdbml_PF1_id, *stdbml_AF0_id, *stdbml_AF1_id, *stdbml_PFX_id,
    *stdbml_FPX_id, *stdbml_AFX_id, *stdbml_FAX_id, *stdbml_APX_id, *stdbml_PAX_id,
    *stdbml_U_id, *stdbml_C_id;
id_record *stdvhdl_fs_id, *stdvhdl_ps_id, *stdvhdl_ns_id, *stdvhdl_us_id, *stdvhdl_ms_id,
    *stdvhdl_sec_id, *stdvhdl_min_id;

std::string temp_dir;

namespace {

type_record* make_type(std::int32_t type_class, type_record* element_type = nullptr) {
  type_record* t = new_type(type_class);
  t->element_type = element_type;
  return t;
}

// An integer range type over ptr2int with the bounds (no bound constants).
type_record* int_range(std::int32_t left, std::int32_t right) {
  type_record* t = new_type(TC_INTEGER);
  // The base is read from the global, so ptr2int must exist before the first range is built.
  t->base = ptr2int;
  t->left = left;
  t->right = right;
  return t;
}

// An alias: an identifier whose pkey_alias_id property names the target.
id_record* enter_alias(const char* name, int id_class, id_record* target) {
  // The type is copied from the target at this moment, so the target must be entered with its type
  // before its alias.
  id_record* id = enter_name(name, id_class, target ? target->type : nullptr);
  putprop(id, target, pkey_alias_id);
  return id;
}

const_record* char_const(char c) {
  const_record* k = new_const(CK_CHARACTER);
  k->value.c = c;
  return k;
}

}  // namespace

void create_types() {
  // Has to be the first type, since int_range and the time unit type refer to it.
  ptr2int = new_type(TC_INTEGER);
  // The bounds are symmetric, so the lowest 32-bit value, -2147483648, lies outside the type.
  ptr2int->left = -2147483647;
  ptr2int->right = 2147483647;
  // The range 31 down to 0 gives an integer 32 bit positions, with the highest on the left.
  ptr2int->ranges = new_cons(int_range(31, 0), nullptr);
  ptr2real = make_type(TC_REAL);
  ptr2bool = make_type(TC_ENUMERATION);
  ptr2char = make_type(TC_CHARACTER);
  ptr2text = make_type(TC_TEXT, ptr2char);
  ptr2nil = make_type(TC_NIL);
  ptr2unknown = make_type(TC_UNKNOWN);
  ptr2bit = make_type(TC_ENUMERATION);
  ptr2logic_state = make_type(TC_LOGIC_STATE);
  // Both vector types hold this same range record, so a change to it through one of them would
  // show in the other.
  type_record* shared_range = int_range(0, 2147483647);
  ptr2bit_vector = make_type(TC_ARRAY);
  ptr2bit_vector->elements = new_cons(ptr2bit, nullptr);
  ptr2bit_vector->ranges = new_cons(shared_range, nullptr);
  ptr2logic_vector = make_type(TC_ARRAY);
  ptr2logic_vector->elements = new_cons(ptr2logic_state, nullptr);
  ptr2logic_vector->ranges = new_cons(shared_range, nullptr);
  ptr2register = make_type(TC_REGISTER);
  ptr2states = make_type(TC_VALUE_SET);
  ptr2timeunit = make_type(TC_TIME_UNIT, ptr2int);
  // The two port types are separate records with the same element type, so they can be told apart
  // only by pointer. ptr2states has to be made before them.
  ptr2bidir = make_type(TC_PORT, ptr2states);
  ptr2pin = make_type(TC_PORT, ptr2states);
  // make_integer(0) gives no constant yet, so this type has no bound constants either.
  ptr2unconstrained_bit_vector = build_vector_type(0, 2147483647, ptr2bit_vector);
  ptr2string = make_type(TC_ARRAY);
}

id_record* enter_name(const char* name, int id_class, type_record* type) {
  id_record* id = create_and_insert_id(currentscope, save_string(name), id_class, 1, 0, 0, 0);
  // No identifier comes back when the current scope already holds the name.
  if (!id) {
    // Only an alias of the start-up file can hold a name entered after it was
    // read: the predefined name wins and the alias is dropped.
    std::fprintf(stderr,
                 "w***** External name '%s' is a predefined name which\n"
                 "       can not be aliased.\n",
                 name);
    // A temporary record with just the kind and the name serves as the key for removing the old
    // entry.
    id_record key{};
    key.kind = KIND_ID;
    key.name = const_cast<char*>(name);
    remove_id(currentscope, &key);
    id = create_and_insert_id(currentscope, save_string(name), id_class, 1, 0, 0, 0);
  }
  id->type = type;
  id->value = nullptr;
  // Only constants and time units get a constant record; for the other classes `value` stays null.
  // The kind follows from the identity of the type record, so ptr2bool gives CK_BOOLEAN although
  // its class is enumeration. The callers fill in the number or position afterwards.
  if (id_class == IC_CONSTANT || id_class == IC_TIME_UNIT) {
    const_record* c;
    if (type == ptr2real)
      c = new_const(CK_REAL);
    else if (type == ptr2bool)
      c = new_const(CK_BOOLEAN);
    else if (type == ptr2string)
      c = new_const(CK_STRING);
    else if (type == ptr2int || type == ptr2timeunit)
      c = new_const(CK_INTEGER);
    else if (type == ptr2states || type == ptr2bit || type == ptr2logic_state ||
             type == ptr2direction || type == ptr2fill) {
      // An enumeration literal has no number of its own here: its constant points back to the
      // identifier, and `position` tells the literals of one type apart.
      c = new_const(CK_ENUMLIT);
      c->value.id = id;
    } else {
      c = new_const(CK_OTHER);
    }
    c->type = type;
    id->value = c;
  }
  return id;
}

void init_predefined_VHDL_names() {
  // As `open` has the signal class, it passes the same tests as an ordinary actual, and bind_port
  // stores it for an open pin.
  stdpas_open_id = enter_name("open", IC_SIGNAL, ptr2bit);
  stdpas_integer_id = enter_name("integer", IC_TYPE, ptr2int);
  stdpas_char_id = enter_name("char", IC_TYPE, ptr2char);
  stdpas_boolean_id = enter_name("boolean", IC_TYPE, ptr2bool);
  stdpas_string_id = enter_name("string", IC_TYPE, ptr2string);
  stdpas_real_id = enter_name("real", IC_TYPE, ptr2real);
  // Made without being entered in the scope, so it is reached through its handle and not by a
  // lookup there.
  stdpas_text_id = make_id(IC_TYPE, save_string("text"));
  stdpas_text_id->type = ptr2text;
  // The types were made before any identifier existed, so their names are linked back only now.
  ptr2int->name_id = stdpas_integer_id;
  ptr2char->name_id = stdpas_char_id;
  ptr2bool->name_id = stdpas_boolean_id;
  ptr2string->name_id = stdpas_string_id;
  ptr2real->name_id = stdpas_real_id;
  ptr2text->name_id = stdpas_text_id;
  stdpas_false_id = enter_name("false", IC_CONSTANT, ptr2bool);
  stdpas_true_id = enter_name("true", IC_CONSTANT, ptr2bool);
  // enter_name has made the boolean constants but left their values open. They are set before the
  // two handles below are shared.
  stdpas_false_id->value->value.i = 0;
  stdpas_true_id->value->value.i = 1;
  ptr2falseconst = stdpas_false_id->value;
  ptr2trueconst = stdpas_true_id->value;
  // The loop includes 32, which gives the 33 entries of the array.
  for (int i = 0; i <= 32; ++i) {
    const_record* c = new_const(CK_INTEGER);
    c->type = ptr2int;
    c->value.i = i;
    predefined_const[static_cast<std::size_t>(i)] = c;
  }
  stdvhdl_bit_id = enter_name("bit", IC_TYPE, ptr2bit);
  stdvhdl_bit_vector_id = enter_name("bit_vector", IC_TYPE, ptr2bit_vector);
  stdvhdl_event_attribute_id = enter_name("event", IC_ATTRIBUTE, ptr2bool);
  // Entered after `bit` and `bit_vector`, because an alias takes over the type of its target.
  enter_alias("vlbit", IC_TYPE, stdvhdl_bit_id);
  enter_alias("vlbit_vector", IC_TYPE, stdvhdl_bit_vector_id);
  stdvhdl_left_id = enter_name("left", IC_ATTRIBUTE, ptr2int);
  stdvhdl_right_id = enter_name("right", IC_ATTRIBUTE, ptr2int);
  stdvhdl_high_id = enter_name("high", IC_ATTRIBUTE, ptr2int);
  stdvhdl_low_id = enter_name("low", IC_ATTRIBUTE, ptr2int);
  stdvhdl_length_id = enter_name("length", IC_ATTRIBUTE, ptr2int);
  // This name and `reverse_range` bypass enter_name, so no type is set for them here, unlike the
  // integer attributes above.
  stdvhdl_range_id =
      create_and_insert_id(currentscope, save_string("range"), IC_ATTRIBUTE, 1, 0, 0, 0);
  stdvhdl_reverse_range_id =
      create_and_insert_id(currentscope, save_string("reverse_range"), IC_ATTRIBUTE, 1, 0, 0, 0);
  stdvhdl_all_id = enter_name("all", IC_LABEL, nullptr);
  ptr2bit->name_id = stdvhdl_bit_id;
  ptr2bit_vector->name_id = stdvhdl_bit_vector_id;
}

void init_predefined_VHCC_names() {
  // The nil constant belongs to no identifier and is reached through this pointer alone.
  ptr2nilconst = new_const(CK_NIL);
  ptr2nilconst->type = ptr2nil;
  stdvhdl_logic_state_id = enter_name("logic_state", IC_TYPE, ptr2logic_state);
  stdvhdl_logic_vector_id = enter_name("logic_vector", IC_TYPE, ptr2logic_vector);
  stdbml_actual_register_id = enter_name("actual_register", IC_TYPE, ptr2register);
  stdbml_pseudo_register_id = enter_name("pseudo_register", IC_TYPE, ptr2register);
  ptr2logic_state->name_id = stdvhdl_logic_state_id;
  ptr2logic_vector->name_id = stdvhdl_logic_vector_id;
  // Both register names lead to this one type record, which can carry only one name, so
  // `actual_register` stands for both.
  ptr2register->name_id = stdbml_actual_register_id;
  stdvhdl_up_edge_id = enter_name("up_edge", IC_STANDARD_FUNCTION, ptr2int);
  stdvhdl_down_edge_id = enter_name("down_edge", IC_STANDARD_FUNCTION, ptr2int);
  enter_alias("prising", IC_STANDARD_FUNCTION, stdvhdl_up_edge_id);
  enter_alias("pfalling", IC_STANDARD_FUNCTION, stdvhdl_down_edge_id);
  stdvhdl_bit2int_id = enter_name("bit2int", IC_STANDARD_FUNCTION, ptr2int);
  stdvhdl_encode_id = enter_name("encode", IC_STANDARD_FUNCTION, ptr2int);
  enter_alias("vlb2int", IC_STANDARD_FUNCTION, stdvhdl_encode_id);
  // VHDL does not allow two underscores in a row in an identifier; the alias below provides the
  // spelling int2vec.
  stdvhdl_int2vec_id = enter_name("int__2__vec", IC_STANDARD_FUNCTION, ptr2bit_vector);
  enter_alias("int2vec", IC_STANDARD_FUNCTION, stdvhdl_int2vec_id);
  // Procedures return nothing, so they are entered with a null type.
  stdvhdl_int2bit_id = enter_name("int2bit", IC_STANDARD_PROCEDURE, nullptr);
  stdvhdl_decode_id = enter_name("decode", IC_STANDARD_PROCEDURE, nullptr);
  stdbml_inc_id = enter_name("inc", IC_STANDARD_PROCEDURE, nullptr);
  stdbml_dec_id = enter_name("dec", IC_STANDARD_PROCEDURE, nullptr);
  // Like z_insert below, it is not entered in the scope, so a user's own z_extract does not
  // collide with it.
  z_extract_id = make_id(IC_STANDARD_FUNCTION, save_string("z_extract"));
  z_extract_id->type = ptr2int;
  z_insert_id = make_id(IC_STANDARD_PROCEDURE, save_string("z_insert"));
  stdvhcc_D_enumval = char_const('D');
  stdvhcc_U_enumval = char_const('U');
  stdvhcc_Z_enumval = char_const('Z');
}

void init_predefined_logic_states() {
  struct State {
    id_record** handle;
    const char* name;
  };
  // The order of the table is significant, since each state's place becomes its position: A0 is 0,
  // A1 is 1, U is 21 and C is 22. A new entry in the middle would renumber all those behind it.
  static constexpr State kStates[] = {
      {&stdbml_A0_id, "A0"},   {&stdbml_A1_id, "A1"},   {&stdbml_AX_id, "AX"},
      {&stdbml_P0_id, "P0"},   {&stdbml_P1_id, "P1"},   {&stdbml_PX_id, "PX"},
      {&stdbml_F0_id, "F0"},   {&stdbml_F1_id, "F1"},   {&stdbml_FX_id, "FX"},
      {&stdbml_AP0_id, "AP0"}, {&stdbml_AP1_id, "AP1"}, {&stdbml_PF0_id, "PF0"},
      {&stdbml_PF1_id, "PF1"}, {&stdbml_AF0_id, "AF0"}, {&stdbml_AF1_id, "AF1"},
      {&stdbml_PFX_id, "PFX"}, {&stdbml_FPX_id, "FPX"}, {&stdbml_AFX_id, "AFX"},
      {&stdbml_FAX_id, "FAX"}, {&stdbml_APX_id, "APX"}, {&stdbml_PAX_id, "PAX"},
      {&stdbml_U_id, "U"},     {&stdbml_C_id, "C"},
  };
  for (const State& s : kStates) *s.handle = enter_name(s.name, IC_CONSTANT, ptr2states);
  int position = 0;
  // Relies on enter_name having given each state a constant record, which it does for the class
  // IC_CONSTANT.
  for (const State& s : kStates) (*s.handle)->value->position = position++;
}

void environment_init() {
  // 1-3: scanner value, token records, list kernel.
  init_yylval(&yylval);
  yylineno = 0;
  init_tokens();
  Init_SLisp();
  // 4-5: types; no scope open.
  create_types();
  // With no scope current, the scope entered next has nothing around it.
  currentscope = casescope = nullptr;

  // 6: the behaviour-language scope.
  predefined_BML_scope = enter_new_scope();
  predefined_BML_scope->owner->name = save_string("Predefined-BML-Scope");
  stdpas_maxint_id = enter_name("maxint", IC_CONSTANT, ptr2int);
  // The same value as the right bound of ptr2int, 2 to the power 31 less 1.
  stdpas_maxint_id->value->value.i = 2147483647;
  stdpas_input_id = enter_name("input", IC_EXTERNAL_FILE, ptr2text);
  stdpas_output_id = enter_name("output", IC_EXTERNAL_FILE, ptr2text);
  stdpas_error_id = enter_name("error", IC_EXTERNAL_FILE, ptr2text);
  stdbml_states_id = enter_name("states", IC_TYPE, ptr2states);
  stdbml_pin_id = enter_name("pin", IC_TYPE, ptr2pin);
  stdbml_bidir_id = enter_name("BIDIR", IC_TYPE, ptr2bidir);
  ptr2states->name_id = stdbml_states_id;
  ptr2pin->name_id = stdbml_pin_id;
  ptr2bidir->name_id = stdbml_bidir_id;
  // These four procedures are made but not entered, so a lookup in the scope does not find them.
  stdpas_new_id = make_id(IC_STANDARD_PROCEDURE, save_string("new"));
  stdbml_exit_id = make_id(IC_STANDARD_PROCEDURE, save_string("exit"));
  stdbml_desensitize_id = make_id(IC_STANDARD_PROCEDURE, save_string("desensitize"));
  stdbml_sensitize_id = make_id(IC_STANDARD_PROCEDURE, save_string("sensitize"));

  // 7-9: the predefined VHDL scope.
  currentscope = nullptr;
  // The current scope was cleared just before, so this scope is not nested in the
  // behaviour-language one and a search outwards from it does not reach names such as `states` or
  // `pin`.
  predefined_VHDL_scope = enter_new_scope();
  predefined_VHDL_scope->owner->name = save_string("Predefined-VHDL-Scope");
  init_predefined_VHDL_names();
  init_predefined_VHCC_names();

  // 10: the start-up alias file, with the VHDL scope current.
  init_aliased_names();

  // 11: shift, rotate and the direction and fill constants.
  ptr2direction = new_type(TC_VALUE_SET);
  ptr2fill = new_type(TC_VALUE_SET);
  stdvhdl_shift_id = enter_name("shift", IC_STANDARD_FUNCTION, ptr2bit_vector);
  stdvhdl_rotate_id = enter_name("rotate", IC_STANDARD_FUNCTION, ptr2bit_vector);
  stdvhdl_l_id = enter_name("l", IC_CONSTANT, ptr2direction);
  stdvhdl_r_id = enter_name("r", IC_CONSTANT, ptr2direction);
  stdvhdl_s_id = enter_name("s", IC_CONSTANT, ptr2fill);
  stdvhdl_l_id->value->position = 0;
  stdvhdl_r_id->value->position = 1;
  stdvhdl_s_id->value->position = 3;

  // 12: the 23 states.
  init_predefined_logic_states();

  // 13: the time units; the factor (base unit 100 ps) is kept in `position`.
  stdvhdl_fs_id = enter_name("fs", IC_TIME_UNIT, ptr2timeunit);
  stdvhdl_ps_id = enter_name("ps", IC_TIME_UNIT, ptr2timeunit);
  stdvhdl_ns_id = enter_name("ns", IC_TIME_UNIT, ptr2timeunit);
  stdvhdl_us_id = enter_name("us", IC_TIME_UNIT, ptr2timeunit);
  stdvhdl_ms_id = enter_name("ms", IC_TIME_UNIT, ptr2timeunit);
  stdvhdl_sec_id = enter_name("sec", IC_TIME_UNIT, ptr2timeunit);
  stdvhdl_min_id = enter_name("min", IC_TIME_UNIT, ptr2timeunit);
  // fs and ps are smaller than the base unit, so their factor counts how many make up one unit:
  // 300 ps divided by 100 is 3 units. From ns upwards the factor multiplies: 25 ns times 10 is 250
  // units.
  stdvhdl_fs_id->value->position = 100000;
  stdvhdl_ps_id->value->position = 100;
  stdvhdl_ns_id->value->position = 10;
  stdvhdl_us_id->value->position = 10000;
  // The largest factor set here. A second would be 10000000000 units, more than a 32-bit integer
  // can hold.
  stdvhdl_ms_id->value->position = 10000000;

  // 14: the primitive function-code index.
  init_function_code_to_index();

  // Declarations that follow start from the VHDL scope, with both scope pointers on it.
  currentscope = pofscope = predefined_VHDL_scope;
}

void program_init() {
  program_name = "No_Name";
  curr_model_number = 128;
  in_model = 0;
  total_program_error_count = {};
  for (id_record* id : {stdpas_input_id, stdpas_output_id, stdpas_error_id}) {
    // The identifiers are null before environment_init has run, and are then skipped.
    if (!id) continue;
    id->declared = 0;
    id->used = 0;
    // A predefined file counts as assigned from the start, while the other flags are cleared so
    // that nothing carries over from an earlier program.
    id->assigned = 1;
    id->undeclared = 0;
  }
}

// Works from the innermost scope outwards and relies on leave_old_scope to move currentscope on,
// without which the loop would not end. Scopes with a negative level stay open.
void program_terminate() {
  while (currentscope && currentscope->level >= 0) leave_old_scope();
}

void reset_temp_dir() { temp_dir.clear(); }

void set_temp_directory(const char* dir) {
  // The option is set between blanks so that it can be joined to other text: "/t" gives " -temp=/t
  // ". A null directory leaves the option with an empty value, while reset_temp_dir removes it
  // altogether.
  temp_dir = " -temp=";
  temp_dir += dir ? dir : "";
  temp_dir += ' ';
}

}  // namespace vh
