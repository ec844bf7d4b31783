// The predefined environment: the predefined types, the shared constants,
// the behaviour-language and predefined VHDL scopes with their identifiers,
// the per-parse reset and the temporary-directory option text.
//
// environment_init builds all of it once per run, before any source is read;
// until then every handle is NULL, and the constructors and lookups that read
// them (new_const, make_integer, search_all_IDtrees) give NULL types, NULL
// shared constants and no predefined scope. The handles are compared by
// identity all through the compiler; many of the identifiers cannot be named
// by a source at all.
#pragma once

#include <array>
#include <string>

#include "vhcc/vh_tree.h"

namespace vh {

// ---- Predefined types (create_types; none has bound constants) ----------
extern type_record* ptr2int;         // -2147483647 .. 2147483647, encoding 31 downto 0
extern type_record* ptr2real;
extern type_record* ptr2bool;        // enumeration without literal list
extern type_record* ptr2char;        // class 0
extern type_record* ptr2text;        // element type ptr2char
extern type_record* ptr2nil;
extern type_record* ptr2unknown;     // the type of an identifier before its type is set
extern type_record* ptr2bit;         // enumeration without literal list
extern type_record* ptr2logic_state;
extern type_record* ptr2bit_vector;  // elements (ptr2bit), range 0 .. 2147483647
extern type_record* ptr2logic_vector;  // elements (ptr2logic_state), the same range record
extern type_record* ptr2register;
extern type_record* ptr2states;      // the behaviour language's value set
extern type_record* ptr2timeunit;    // element type ptr2int
extern type_record* ptr2bidir;       // port, element type ptr2states
extern type_record* ptr2pin;         // port, element type ptr2states
extern type_record* ptr2unconstrained_bit_vector;  // bit_vector 0 to the open bound
extern type_record* ptr2string;
extern type_record* ptr2direction;   // value set of l and r
extern type_record* ptr2fill;        // value set of s

// ---- Shared constants ----------------------------------------------------
// The 33 shared integer constants 0..32, index = value (make_integer).
extern std::array<const_record*, 33> predefined_const;
extern const_record* ptr2falseconst;  // the constant of false (value 0)
extern const_record* ptr2trueconst;   // the constant of true (value 1)
extern const_record* ptr2nilconst;    // the nil constant (constant kind 8)
// Character constants 'D', 'U', 'Z' given to literals encoded as D, U or Z.
extern const_record* stdvhcc_D_enumval;
extern const_record* stdvhcc_U_enumval;
extern const_record* stdvhcc_Z_enumval;

// ---- Scopes ----------------------------------------------------------------
extern scope_record* predefined_BML_scope;   // owner "Predefined-BML-Scope"; never searched by name
extern scope_record* predefined_VHDL_scope;  // owner "Predefined-VHDL-Scope"; last scope of every lookup

// ---- Behaviour-language identifiers (reached only through these handles) --
extern id_record *stdpas_maxint_id, *stdpas_input_id, *stdpas_output_id, *stdpas_error_id;
extern id_record *stdbml_states_id, *stdbml_pin_id, *stdbml_bidir_id;
extern id_record *stdpas_new_id, *stdbml_exit_id, *stdbml_desensitize_id, *stdbml_sensitize_id;

// ---- Identifiers of the predefined VHDL scope -----------------------------
extern id_record *stdpas_open_id, *stdpas_integer_id, *stdpas_char_id, *stdpas_boolean_id,
    *stdpas_string_id, *stdpas_real_id, *stdpas_text_id, *stdpas_false_id, *stdpas_true_id;
extern id_record *stdvhdl_bit_id, *stdvhdl_bit_vector_id, *stdvhdl_event_attribute_id;
extern id_record *stdvhdl_left_id, *stdvhdl_right_id, *stdvhdl_high_id, *stdvhdl_low_id,
    *stdvhdl_length_id, *stdvhdl_range_id, *stdvhdl_reverse_range_id, *stdvhdl_all_id;
extern id_record *stdvhdl_logic_state_id, *stdvhdl_logic_vector_id, *stdbml_actual_register_id,
    *stdbml_pseudo_register_id;
extern id_record *stdvhdl_up_edge_id, *stdvhdl_down_edge_id, *stdvhdl_bit2int_id,
    *stdvhdl_encode_id, *stdvhdl_int2vec_id, *stdvhdl_int2bit_id, *stdvhdl_decode_id,
    *stdbml_inc_id, *stdbml_dec_id;
extern id_record *z_extract_id, *z_insert_id;  // in no scope
extern id_record *stdvhdl_shift_id, *stdvhdl_rotate_id, *stdvhdl_l_id, *stdvhdl_r_id,
    *stdvhdl_s_id;
// The 23 behaviour-language states, positions 0..22 in this order.
extern id_record *stdbml_A0_id, *stdbml_A1_id, *stdbml_AX_id, *stdbml_P0_id, *stdbml_P1_id,
    *stdbml_PX_id, *stdbml_F0_id, *stdbml_F1_id, *stdbml_FX_id, *stdbml_AP0_id, *stdbml_AP1_id,
    *stdbml_PF0_id, *stdbml_PF1_id, *stdbml_AF0_id, *stdbml_AF1_id, *stdbml_PFX_id,
    *stdbml_FPX_id, *stdbml_AFX_id, *stdbml_FAX_id, *stdbml_APX_id, *stdbml_PAX_id,
    *stdbml_U_id, *stdbml_C_id;
// The time units; each constant holds its factor in `position` (base 100 ps).
extern id_record *stdvhdl_fs_id, *stdvhdl_ps_id, *stdvhdl_ns_id, *stdvhdl_us_id,
    *stdvhdl_ms_id, *stdvhdl_sec_id, *stdvhdl_min_id;

// ---- Per-parse state and option text --------------------------------------
// " -temp=<dir> " after -t<dir>; empty otherwise. Any length.
extern std::string temp_dir;

// ---- Operations -----------------------------------------------------------

// Builds the predefined world (token records, list kernel, types, the two
// predefined scopes, the start-up aliases, the function-code index). Call once
// per run after the command line and the log are set up, before any source.
// Leaves currentscope and pofscope at the predefined VHDL scope.
void environment_init();
// Makes the predefined types (all but ptr2direction and ptr2fill).
void create_types();
// Enters a predefined name in currentscope (declared set) with the type;
// classes constant and time unit also get a value constant chosen by the
// type. When the scope already holds the name (an alias the start-up file
// declared), the alias is removed with a "w*****" line on standard error and
// the predefined identifier takes its place. Returns the identifier.
id_record* enter_name(const char* name, int id_class, type_record* type);
// The three groups of the predefined VHDL scope, entered into currentscope.
void init_predefined_VHDL_names();
void init_predefined_VHCC_names();
void init_predefined_logic_states();
// The parser's first action at every source: program name "No_Name", model
// number 128, in_model 0, per-parse counts 0, and input/output/error reset
// to declared 0, used 0, assigned 1, undeclared 0.
void program_init();
// After a parse: closes scopes while the current scope's level is 0 or more.
void program_terminate();
// temp_dir := "" / " -temp=<dir> " (-t).
void reset_temp_dir();
void set_temp_directory(const char* dir);

}  // namespace vh
