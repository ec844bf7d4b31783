// The behaviour-model generator: it writes one analysed behavioural entity
// as its guidance file `<entity>.bif`, a program of the suite's behaviour
// language. This header declares the generator's frame: static evaluation
// (which semantic analysis also folds constants with), options, messages
// and their gates, expression equality and constant tests, the checks and
// type tests the frame and semantic analysis need, the binding stack of
// unrolled loops, the driver with its section streams and names base, the
// statement walk with its line markers, and the declaration sections.
//
// Everything lives in process-wide globals and is single-threaded; nothing
// the generator allocates is released before the process ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vhcc/gv/gv_value.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_tree.h"
#include "vhcc/xht/xht.h"

namespace vh {

// ===== Options ============================================================

extern std::int32_t show_line_number;   // 1: banner and line markers
extern std::int32_t exp_normalization_on;
extern std::int32_t exp_both;
extern std::int32_t cond_normalization_on;
extern std::int32_t use_bif_branch;
extern std::int32_t option_table[4];    // 0 rescaled, 1 smart rename, 2 map file, 3 smart inc/dec
extern float weight_table[7];
extern const float default_weight_table[7];
extern std::int32_t bif_optimal;
extern std::int32_t prefix_notation_for_bit_wise_logical_condition;
extern std::int32_t independent;        // register arrays as unrelated bits

// The option setters and getters; the driver calls
// set_bif_optimization_level_option(1000) and reset_smart_inc_or_dec_option
// at start and no_line_number for its hidden option T.
void no_line_number();
void enable_exp_normalization();
void enable_exp_both();
void disable_cond_normalization();
void set_cond_normalization_flag(std::int32_t v);
std::int32_t get_cond_normalization_flag();
void use_c_branch();
// The C-or-BIF switch: 1 selects the behaviour-model (third) element of a
// two-alternative node, 0 the C (second) element.
int use_bif();
// Weights = the initial weights times n / 50 (always from the initial ones).
void rescale_weight_table(std::int32_t n);
void reset_smart_rename_option();
void reset_generate_map_file_option();
void reset_smart_inc_or_dec_option();
void set_smart_inc_or_dec_option();
void set_bif_optimization_level_option(std::int32_t n);
std::int32_t get_bif_optimization_level_option();
void disable_prefix_notation_for_bit_wise_logical_condition_option();
std::int32_t get_prefix_notation_for_bit_wise_logical_condition_option();

// ===== Messages ===========================================================

// Severities of xpt_error. The tables are of the compiler's msg_record
// (code, text).
enum : int { BIF_INFORMATION = 0, BIF_WARNING = 2, BIF_ERROR = 3, BIF_HAZARD = 5 };

extern const msg_record bif_information_msg_table[6];
extern const msg_record bif_warning_msg_table[18];
extern const msg_record bif_error_msg_table[20];
extern const msg_record bif_hazard_msg_table[8];

extern const char* kyp_name;       // product identity, only tested for presence
extern const char* software_name;  // "bif"

extern std::int32_t total_bif_warning_count[21];
extern std::int32_t line_no_of_last_warning_message[21];
extern std::int32_t total_bif_error_count[18];
extern std::int32_t line_no_of_last_error_message[18];

// Prints one message of the table the severity selects on standard error:
// " %s***%s: " (w/e/h and the tool) for warnings, errors and hazards, then
// the text filled with the arguments. Codes outside the table print nothing.
void xpt_error(const char* product, const char* tool, int severity, int code, ...);
// The once-per-line gates: 1 when the message guarded by the slot is to be
// printed (it has been counted), 0 when it is silenced (a later pass of an
// unrolled loop, or the slot already reported this line).
int display_warning_message(int slot);
int display_error_message(int slot);
// Totals into warning entry 20 and error entry 17; the error total test.
void compute_total_bif_error_and_warning_count();
int check_total_bif_error_count();
// The summary at the end of an entity: the warning total, then, when errors
// were counted, the error total, the asterisk lines and the refusal line
// naming the owner. 1 when errors were counted (no guidance file).
int report_bif_summary(const char* owner_name);
// Clears the four gate arrays (at the start of every entity).
void reset_bif_message_counters();

// ===== Static evaluation ==================================================

enum : std::int32_t { SV_INTEGER = 0, SV_WIDE = 1, SV_BOOLEAN = 10 };

struct static_value {
  std::int32_t tag;
  std::int32_t i;  // tags 0 and 10
  Gv* gv;          // tag 1
};

// One entry per loop being unrolled, innermost on top.
struct binding_entry {
  char* name;
  static_value* value;
  std::uint8_t step_mark;  // 'y'
  std::uint8_t loop_kind;  // 'f' for, 'w' while
  std::int32_t iteration_count;
  binding_entry* next;
};
extern binding_entry* binding_stack;
extern std::int32_t vector_in_condition;
extern std::int32_t current_line_number;

// The static value of an expression (integer, wide or boolean), or NULL
// when it is not static. Semantic analysis folds constants with it.
static_value* evaluate(slisp_object* e);
std::int32_t value_of(static_value* v);
Gv* value_of_GV(static_value* v);
int check_value_of_GV(static_value* v);
// The value bound to the identifier's name on the binding stack, or NULL.
static_value* get_value(id_record* id);
int checkCellForGV(slisp_object* o);
int checkCellForXZInGV(slisp_object* o);

// ===== Equality and constant tests ========================================

int check_equality(slisp_object* a, slisp_object* b);
int checkConst(slisp_object* e);
int check_constant(slisp_object* e);
std::int32_t get_constant(slisp_object* e);

// ===== Checks and type tests ==============================================

// A names-base node, ordered by case-insensitive name.
struct names_base_node {
  char* owner;
  char* name;
  id_record* identifier;
  std::int32_t id_class;
  names_base_node* left;
  names_base_node* right;
};
extern names_base_node* id_in_subprogram_name_base;

int check_name_conflict(const char* owner, id_record* id, names_base_node* root, int flag);
names_base_node* bg_lookup_name_in_namebase(const char* name, slisp_object* bases);
// A new copy of the name cut at its first "__", or else at its first "(".
char* get_id_before_index(const char* name);
int check_veri_bus_or_port(slisp_object* x, const char* prefix);
// 1 when the object is one of the 23 behaviour-language state identifiers.
int check_bml_state(const slisp_object* x);
// Reads the element index after "__" or "(" of the name; 0 without either.
int check_signal_bit_and_get_index(id_record* x, std::int32_t* index);
// 1 and the current value when x (not a constant) is bound on the stack.
int check_loop_control_var(slisp_object* x, std::int32_t* value);
int check_bit(slisp_object* x);
int check_normalization(int k);
int check_array(slisp_object* x);
int check_function_call(slisp_object* x);
int check_vector_slice(slisp_object* x);
int check_new(id_record* id);
int check_new_entity(slisp_object* e);

int check_bit_or_boolean_type(id_record* id);
int check_logic_type(id_record* id);
int check_vector_type(slisp_object* id);
int check_memory_type(id_record* id);
void get_vector_range(id_record* id, std::int32_t* left, std::int32_t* right);
void get_memory_word_range(id_record* id, std::int32_t* left, std::int32_t* right);
int memory_vector_size(slisp_object* id, std::int32_t* left, std::int32_t* right);
std::int32_t extract_vector_size_from_variable(slisp_object* id);
std::int32_t extract_vector_size_from_exp(slisp_object* e);

// ===== Temporaries ========================================================

// One expression node (compared by identity) and its temporary; the list
// lives for the whole run.
struct global_temp_entry {
  slisp_object* exp;
  slisp_object* temp;
  global_temp_entry* next;
};
extern global_temp_entry* global_temp_id_list;
// Bounds asked for the next vector temporary (inlining sets them to a
// formal parameter's bounds); NULL when not set.
extern const_record* left_index;
extern const_record* right_index;
// Non-zero asks the next temporary to be a scalar; cleared by it.
extern std::int32_t z_temp_type_is_bit;
void set_temp_index_range(const_record* left, const_record* right);
// The temporary recorded for this very node, or NULL.
slisp_object* get_temp(slisp_object* e);
// Records (or replaces) the node's temporary; returns e.
slisp_object* insert_global_temp_id_list(slisp_object* e, slisp_object* temp);
// A new integer temporary for a generated loop index.
id_record* create_z_temp_as_loop_index_var();
// A new temporary typed after e (vector temporaries are declared as
// registers and counted in number_of_new_registers).
id_record* create_new_bif_temp_id(slisp_object* e);
// Makes a temporary, writes the lines assigning e to it, returns it.
slisp_object* replace_exp_with_temp(slisp_object* e, std::int32_t both);
// The temporary holding e's value under the reuse rule of unrolled loops.
slisp_object* create_new_or_get_old_ztemp_for_exp(slisp_object* e, std::int32_t both);
// A temporary's one-mark and zero-mark (non-zero when its assignments can
// give it the value one, or zero) are its pof_level and sub_level bytes.

// ===== Expressions ========================================================

// 1 while a right-hand side is printed in its second pass.
extern std::int32_t second_pass;
// Prints an expression in prefix form into the main program stream.
void generate_expression(slisp_object* e);
void print_operator_expression(slisp_object* e);
// Writes the lines of a shift of the temporary (direction 0 left, 1 right).
void bg_generate_shift_statement(id_record* temp, std::int32_t direction, std::int32_t count, FILE* stream);
// The rotate lines: `temp` (bounds as for the shift) becomes `source` (a
// temporary of the same bounds holding the operand) rotated by `count`
// places, direction 0 towards the higher index, 1 towards the lower, the
// bits that leave one end entering at the other. A count of 0 or the width
// writes the comment line only; a count outside 0..width is counted like
// the shift's (errors 17, 18) and writes nothing.
void bg_generate_rotate_statement(id_record* temp, id_record* source, std::int32_t direction, std::int32_t count,
                                  FILE* stream);
// First pass of an assigned expression: writes the relational temporaries'
// assignments; returns the temporary when e is relational, else e.
slisp_object* generate_expression_in_assignment_statement(slisp_object* e);
void first_pass_traversal(slisp_object* e, slisp_object* temp);
void first_pass_operator_traversal(slisp_object* e, slisp_object* temp);
void print_relational_expression(slisp_object* temp, slisp_object* e, slisp_object* tl, slisp_object* tr);
// Second pass: prints the right-hand side ("? " before an operator form).
void print_last_assignment_statement(slisp_object* e);

// ===== Assignment statements ==============================================

// 1 while an assignment is generated through index variables.
extern std::int32_t index_if_on;
// 1 normally; index variables are made only while it is on.
extern std::int32_t generate_index_variable_on;
// Writes an assignment (form 0, the node (assignment target value)) or an
// insertion (form 1, (z_insert variable left right value)) once per
// combination of the open levels; with use_temp the temporary holding the
// value is assigned instead of the value.
void print_assignment_statement(std::int32_t form, slisp_object* statement, slisp_object* temp,
                                slisp_object* value, std::int32_t use_temp);
// The insertion statement (z_insert variable left right value).
void generate_z_insert_statement(slisp_object* node);
// inc/dec of a target: "target = @XINC target" (or "@XDEC") per copy.
void generate_inc_dec_statement(slisp_object* target, const char* op_text);
// Every assignment statement the visitor generates: reachability, invalid
// states, self assignments, loop-control updates, increments, logical
// assignments and their edge follow-up.
void generate_assignment_statement(slisp_object* statement);

// ===== If, case and wait statements =====================================

// The if statement (if c then [else]): each branch under its condition,
// then "\n"; the condition state is restored afterwards.
void generate_if_statement(slisp_object* statement);
// The case statement: each alternative once per choice under
// (selector = choice); an others alternative ends it with warning 11.
void generate_case_statement(slisp_object* statement);
// The wait statement: its condition stays open for the rest of the body.
void generate_waitfor_statement(slisp_object* statement);
// The temporary standing for a logical condition; without condition
// normalisation one unconditional assignment line, reused in later copies
// of an unrolled body.
slisp_object* generate_logical_cond(slisp_object* c, std::int32_t both);

// Removes from a condition tree the identifiers whose entry in the name
// table (key: a counted-string name reference, then an int16 value) holds
// 0; an operator list left with one operand becomes that operand. Returns
// the filtered tree, NULL, or `removed_condition` for a removed identifier
// at the top. No step of the generator calls it.
extern slisp_object* const removed_condition;
slisp_object* eliminate_redundant_cond(xht_table* table, slisp_object* cond);

// Expands the subprogram calls (and prepares the indices of extractions and
// array references) inside an expression; returns current_line_number as
// it was at entry, which callers store back. Set expressions give error 0,
// unknown operators error 4.
std::int32_t find_out_subprogram_invocation_in_exp_and_expand(slisp_object* e);
// The same with index variables off: for expressions that are written at
// once (increments, insertions, actual arguments, blocks), where no
// generated loop could bind an index temporary; a non-static index then
// prints as it stands with warning 7.
std::int32_t expand_without_index_variables(slisp_object* e);

// ===== Driver =============================================================

extern FILE* memory_allocation_file;
extern FILE* register_declarations_file;
extern FILE* physical_correspondence_file;
extern FILE* inputs_outputs_file;
extern FILE* procedure_file;
extern FILE* main_program_file;
extern FILE* initialization_file;

extern char* current_process_name;
extern std::int32_t number_of_actual_registers, number_of_pseudo_registers, number_of_variables,
    number_of_signals, number_of_inputs, number_of_outputs, number_of_bidirections,
    number_of_new_registers, temp_count;
extern names_base_node* name_base;
extern Gv* gvOne;
extern Gv* gvZero;

// Condition state reset before each process.
extern slisp_object* cond_stack_top;
extern slisp_object* stack_top;
extern slisp_object* condition;
extern std::int32_t level, total_level;
// The per-level arrays, indexed by level (index 0 unused). They grow with
// the deepest level opened; `reset_condition_levels` clears them per process.
extern std::vector<std::int32_t> dont_print, bound, counter, conflict;
void reset_condition_levels();
// Makes index n valid in the four per-level arrays (new slots are 0).
void grow_condition_levels(std::int32_t n);

// Generates the entity's guidance file. 0 when the section temporaries
// cannot be made (nothing else is done), else 1, also when the file was
// refused for counted errors or the entity could not be generated.
int generate_guidance_file(id_record* entity);
// Ends the program with the status after removing the section temporaries
// of the run in progress (the argument mismatch of an inlined call).
[[noreturn]] void bif_exit(int status);
// The text under which the identifier is written (own name or
// "prefix____name"); NULL with internal error 0 when id or its name is
// missing. The text stays valid until the next prefixed name is made.
char* bif_rename(id_record* id, const char* prefix, names_base_node* base);
names_base_node* initialize_root_of_names_base();
// Closes and removes the section temporaries of the run in progress (if
// any); every path that ends the program during generation calls it first.
void remove_bif_temporaries();
void free_names_base(names_base_node* node);
// The guidance file's name of an entity: the lower-cased name + ".bif", or
// an empty text when the name is empty, holds "/" or a control character.
std::string guidance_file_name_for(const char* entity_name);

// ===== Statements and line markers ========================================

extern std::int32_t not_reachable_at_line;
extern slisp_object* last_statement;
extern std::int32_t subprogram_invocation_line_number_stack[128];
extern std::int32_t subprogram_invocation_line_number_stack_top;
// The procedures-section switch and the invocation-comment switch (both 0:
// the section holds its header alone, expansions write no comments).
extern std::int32_t print_proc_section_flag;
extern std::int32_t print_main_section_flag;
// 1 while an expanded subprogram body is generated.
extern std::int32_t function_or_task_invocation;
// Set to 0 before a relational operand is replaced by a temporary.
extern std::int32_t normalize_logical_expression;
// Expansions made in the run (the N of the prefixes name N "__").
extern std::int32_t number_of_subprogram_invocation;
// The names bases of the expansions in progress, innermost first: each
// cell holds its base root second and the next cell third.
extern slisp_object* subprogram_invocation_stack_top;
// Scratch for the lower-cased subprogram name of a prefix.
extern std::string new_variable_buffer;
// Expands one call in place: actuals prepared, locals renamed and declared,
// the body generated with formals written as their actuals. A call of a
// subprogram whose expansion is in progress (recursion) is refused with
// counted error 19.
void generate_subprogram_invocation(slisp_object* call);
// (subprogram, prepared actual ...): calls expanded and replaced by their
// result identifiers, identifiers kept, other actuals made temporaries.
slisp_object* generate_subprogram_invocation_in_actual_argument(slisp_object* call);
// Fills the new names base from the prepared actuals; an argument count
// mismatch is error 5 and ends the run with status 1.
void map_actual_arguments_to_formals(slisp_object* prepared, names_base_node* enclosing, names_base_node* root);
// The procedures section of the owner: each subprogram with its formals and
// locals (called by the driver while the section switch is on).
void generate_procedures_section(id_record* owner);

slisp_object* generate_statement(slisp_object* list);
void generate_main_program(id_record* process);
slisp_object* get_exp_for_bif(slisp_object* node);
void fprintf_line_number_in_main_program_section();
slisp_object* delete_line_number(slisp_object* list);

// The statement visitor: a token-headed statement (assignment, if, case,
// block, loops, wait, C-or-BIF choice ...) goes to its generator; sets
// `last_statement` except after a goto or an unknown head.
void generate_simple_statement(slisp_object* statement);
// An identifier-headed statement (label, call, standard procedure, call
// through a procedure parameter); returns it.
slisp_object* generate_proc_or_lab_statement(slisp_object* statement);
// ===== Declarations =======================================================

extern std::int32_t title_shown;
extern slisp_object* declared_port_vectors;

std::int32_t count_register(slisp_object* list);
std::int32_t count_register_id(slisp_object* list);
std::int32_t count_reg(slisp_object* list);
void generate_memory_allocation();
void print_registers(slisp_object* list);
void generate_register_declarations(id_record* process);
void generate_signal_register_declarations(id_record* owner);
void generate_inputs_outputs_section(id_record* owner);
void generate_initialization_section(id_record* owner);
void generate_patch_for_list(slisp_object* ports);
id_record* find_port_element_vector(id_record* port, std::int32_t* index);
int print_vector_in_register_dec_section(id_record* id);

// ===== Condition stack, condition printing, levels ========================
extern std::int32_t condition_colon_flag;
extern std::int32_t negative_z_temp_condition;
void initialize_condition_stack();
void save_cond_status(slisp_object** top, std::int32_t* lvl, slisp_object** conj_top,
                      std::int32_t* conj_len);
void restore_cond_status(slisp_object* top, std::int32_t lvl, slisp_object* conj_top,
                         std::int32_t conj_len);
// Conjunction stack: push, pop (NULL when empty), fold under `bif_optimal`.
slisp_object* push_cond(slisp_object* e);
slisp_object* pop_cond();
slisp_object* optimize_condition(slisp_object* e);
slisp_object* optimize_inverse_condition();
// The lowest printed level (see `bif_optimal`); `low` is in/out.
std::int32_t* low_index_in_condition_list(std::int32_t* low);
// Pushes the `then` entry of a condition; the temporary standing for it or NULL.
slisp_object* generate_if_then_condition(slisp_object* c, std::int32_t replaced, std::int32_t both);
// Makes the `else` side of the same condition current.
std::int32_t generate_if_else_condition(slisp_object* c, std::int32_t replaced, slisp_object* temp,
                                        slisp_object* saved_top, std::int32_t saved_level);
// Writes the condition part of a statement line and its end into the main
// program stream, from the entries starting at `top`.
void generate_condition_list(slisp_object* top);
// Writes the terms of one condition under the negation flag of `condition`.
void generate_condition(slisp_object* e);
void generate_upedge_downedge_condition(slisp_object* call);
void generate_edge_comparison_condition(slisp_object* e);
void generate_equality_condition(slisp_object* e);
void generate_greater_condition(slisp_object* e);
void generate_less_condition(slisp_object* e);
// A constant left operand of a comparison is put on the right (new node).
slisp_object* exchange_operands(slisp_object* e);
// Opens a condition level for the entry just pushed on `cond_stack_top`.
void enter_condition_level();
std::int32_t set_up_condition_level();
// 1 (and warning 9 once per line) when a conflict marks an open level.
int statements_unreachable();
// Guarded emission: runs `print` once per combination of the open levels'
// alternatives whose conditions may hold, each followed by the condition
// list; `once` (may be empty) runs before the first copy. A non-empty
// `end` ends each copy instead of the condition list; with `static_test`
// false every combination not skipped by the marks is printed, also one
// whose conditions statically fail.
void guarded_emission(const std::function<void()>& print, const std::function<void()>& once = {},
                      const std::function<void()>& end = {}, bool static_test = true);

// ===== Generator checks ===================================================
int check_vhdl_temp(slisp_object* x);
int check_c_bif_branch(slisp_object* x);
int check_z_temp(slisp_object* x);
int check_vhdl_temp_in_lhs(slisp_object* x);
int check_shift_rotate(slisp_object* x);
int check_leaf_of_pasing_tree(slisp_object* x);
int check_self_assignment(slisp_object* s);
int check_opposite_bit_variable_assignment(slisp_object* a, slisp_object* b);
int check_toggle(slisp_object* x);
int check_variable(slisp_object* x);
int check_bit_variable(slisp_object* x);
int check_memory_ref(slisp_object* x);
int check_edge(slisp_object* x);
int check_wield_edge_condition(slisp_object* x);
int check_temp(slisp_object* c, std::int32_t v);
int check_true_or_false(slisp_object* e);
// 1 all conditions of the list statically hold under their flags, 0 one
// statically fails, -1 undecided. Only the value 1 counts as true.
int check_cond_list_true_or_false(slisp_object* list);
std::int32_t check_unreachable_in_list();
char* strip_veri_port_name(char* name);
int check_inc_or_dec(slisp_object* assignment);
// 1 when the list's first element is a block of constant single-bit
// assignments to consecutive bits (up or down).
int check_constant_association_assignment(slisp_object* x);
// Writes a comment line for an ignored logic state, enumeration value or
// x/z literal in `e` (with its warning) and answers 1; else 0.
int check_invalid_state(slisp_object* e, FILE* stream);
int report_ignored_logic_state(slisp_object* x, FILE* stream);
int check_ignored_enumval(slisp_object* x, FILE* stream);
// 1 when e is (mod x k) with k = 2 to the width of x (or of the target).
int check_mod(slisp_object* e, slisp_object* target);
int expression_range_span(slisp_object* x, std::int32_t* n);
// The lower-case form of the name (any length).
std::string convert_id_to_lower_case(const char* name);
int check_signal_bit_and_set_independent(id_record* x, std::int32_t* indep);

// ===== Operand text forms, variables, indices ============================
extern std::int32_t dimension_information_on;
extern std::int32_t memory_variable_reference;
// The text of a constant (integer, wide value in `radix`, negative literal).
std::string constString(slisp_object* c, std::int32_t radix);
// a op b for two number texts (op XEQ, XNE, XLE or XLT): by sign, then
// length, then digits. 1 or 0; any other op gives 0.
int stringComparison(const char* a, const char* b, std::int32_t code);
// A string of bit characters read in binary and written in `displayBase`.
std::string constInAssociation2String(const char* bits);
// The normal form of one condition operand: negation pushed into the
// relation, constant on the right, a one-bit inequality made an equality.
slisp_object* convert_operand_to_normal_form(slisp_object* e);
// The text of the relation's right operand: true "1", false "0", else its
// constString in `displayBase`.
std::string convert_right_operand_to_string(slisp_object* relation);
// The all-ones (v = 1) or zero (v = 0) constant of the operand's width.
const_record* create_vector_value(slisp_object* x, std::int32_t v);
// Writes that value into the main program stream.
void generate_vector_value(slisp_object* x, std::int32_t v);
void generate_dimension_information(id_record* id);
void print_out_identifier_subprogram_argument_or_variable(id_record* id);
void generate_variable(slisp_object* p);
void generate_bit_subscript_ref(slisp_object* node, std::int32_t open);
void print_index_expression(slisp_object* e);
void print_array_reference(slisp_object* ref);
// The display form of an element name: bracket (u 0) or underscore (u 1).
std::string element_display_name(const char* name, std::int32_t u);
void print_element_name(id_record* holder, std::int32_t u);

// ===== Condition normaliser ===============================================

// The normaliser's pass counter: 1 on the first pass over a condition (its
// temporaries are made and defined), anything else on a later pass (they are
// taken back from `temp_id_list` in the same order).
extern std::int32_t prune_visit_count;
// The temporaries of the first pass, in creation order, chained through
// their `left` links.
extern slisp_object* temp_id_list;
// 1 asks the next pruning pass to treat its root as the root.
extern std::int32_t dont_prune;
// 1 while the pruning pass runs (edge products of its temporaries print).
extern std::int32_t pruning_in_progress;
// The texts of the constants of the two literals last compared by the
// clean-up and redundancy rules (any length).
extern std::string value_1, value_2;
// The relation codes of literal a to literal b read by `edge_kind` rows
// and `edge_column` columns (7 x 7, row-major).
extern const std::int16_t edge_check_table[49];

// Writes the lines giving the target (a Z temporary or a bit variable) the
// value 1 (polarity 1: all ones) or 0 (polarity 0) under each product of the
// condition's sum-of-products form. Callers set prune_visit_count to 1
// before polarity 1 and to 2 before polarity 0 on the same expression.
void generate_normalized_condition(slisp_object* target, std::int32_t polarity, slisp_object* expr);
// The printing half: rewrite, normal form, clean-up, redundancy, one line
// per product.
void normalize_and_print_condition(slisp_object* target, std::int32_t polarity, slisp_object* expr);
// The result of the pruning pass for one node.
struct weighted_condition {
  std::int32_t edge;  // non-zero: an edge condition is still inside
  float weight;
  slisp_object* expr;  // the node as rebuilt (operands may be temporaries)
};
weighted_condition weigh_and_prune(slisp_object* expr);
// Combines the operands' results under op (right NULL for not) with the
// operator weight w; root non-zero at the root of the tree.
weighted_condition decide_and_prune(std::int32_t op, const weighted_condition& left,
                                    const weighted_condition* right, float w, std::int32_t root);
// The temporary standing for expr: made and defined on the first pass,
// taken from `temp_id_list` on a later one.
slisp_object* prune(slisp_object* expr);

// Replaces element n (0: the head) of the list e; nothing past its end.
void set_operand(slisp_object* e, int n, slisp_object* value);
// The sum of products equivalent to expr (a new tree; atoms shared).
slisp_object* normalize(slisp_object* expr);
// Every and-tree under the or-tree turned into a right-nested chain.
slisp_object* second_level_reorder(slisp_object* sum);
// The right-nested chain of `code` over the operands of e, in order; e
// itself when its operator is not `code`. Changes e's left chain in place.
slisp_object* reorder(std::int32_t code, slisp_object* e);
// The deepest node with operator `code` on e's right spine, or NULL.
slisp_object* last_chain_node(slisp_object* e, std::int32_t code);

// The relation of literal a to literal b: 0 same, -1 contradictory,
// 1 unrelated, 2 a implies b, 3 b implies a. The statement visitor also
// compares the conditions of nested levels with it.
std::int32_t check(slisp_object* a, slisp_object* b);
std::int32_t relate_equality_literal(slisp_object* x, slisp_object* y);
std::int32_t relate_inequality_literal(slisp_object* x, slisp_object* y);
// 1 up_edge(s), 2 down_edge(s), 3 not up_edge(s), 4 not down_edge(s) (also
// as a comparison with a constant); 0 for anything else.
std::int32_t edge_kind(slisp_object* l);
// The column of literal b against the signal of an edge call.
std::int32_t edge_column(slisp_object* b, slisp_object* edge_call);
// The product (a right-nested and chain) without redundant literals, or
// NULL when two of its literals contradict. Changes the chain in place.
slisp_object* clean_up_condition(slisp_object* product);
// The sum without covered, duplicate or mergeable products; true when a
// pair of products is always true at the end of the chain.
slisp_object* remove_redundant_product(slisp_object* condition);

// Writes one value line of a product (see generate_normalized_condition);
// 1 when a vector temporary was made for the product.
std::int32_t print_an_and_tree(slisp_object* target, std::int32_t polarity, slisp_object* product);
// A rewritten copy of a condition with = and /= between bit operands made
// (not (xor a b)) and (xor a b); NULL (internal error 1) for an operator it
// does not know.
slisp_object* replace_eq_by_xor(slisp_object* expr);

// ===== Index variables ====================================================

// One recorded index reference whose index is not static: the referenced
// variable, its index expressions as they stood, the temporaries made for
// index expressions that were neither variables nor static, the list cells
// that hold the indices, the loop temporaries put into them and whether
// each was made for this environment (1) or shared with an earlier one (0).
struct index_var_env {
  slisp_object* reference;
  slisp_object* left_index;
  slisp_object* right_index;
  slisp_object* left_index_temp;
  slisp_object* right_index_temp;
  cons_cell* left_cell;
  cons_cell* right_cell;
  slisp_object* left_loop_temp;
  slisp_object* right_loop_temp;
  std::int32_t left_new;
  std::int32_t right_new;
};
// The environments (growing with the statement's references); the newest
// one's index (-1: none).
extern std::vector<index_var_env> index_var_env_chunk;
extern std::int32_t top_index_var_env_chunk;
// Environments at or below this index belong to an enclosing statement (an
// assignment inside an inlined call); the assignment printer sets it to the
// top it noted, so sharing, loop building and recovery stay in its own.
extern std::int32_t index_var_env_floor;
// Records an environment when an index needs a loop temporary (none for a
// reference without index bounds) and puts the loop temporaries into the
// cells.
void create_index_var_env(slisp_object* reference, slisp_object* left, slisp_object* right,
                          slisp_object* left_temp, slisp_object* right_temp, cons_cell* left_cell,
                          cons_cell* right_cell);
// Puts the recorded indices back into their cells and empties the table
// down to the floor. Returns 1.
std::int32_t recover_index_variable();
// The outermost generated for node running the new loop temporaries over
// their values, the oldest environment outermost, around the guarded
// assignment (if (= index Z) ... (assignment target value)); NULL when no
// environment has a new temporary.
slisp_object* generate_index_variable(slisp_object* target, slisp_object* value);
// The values an index expression can take: 0 to 2^w - 1 for an index of w
// bits (a variable, temporary or constant-bounded extraction or slice),
// else -1024 to 1024.
void index_value_range(slisp_object* x, std::int32_t* low, std::int32_t* high);
// The index preparation of an extraction (z_extract v l r) or array
// reference found in an expression: calls in the indices expanded,
// temporaries for expression indices, an environment for a non-static one.
void prepare_extraction_indices(slisp_object* extraction);
void prepare_array_indices(slisp_object* reference);

// ===== Loops and their termination ========================================

// Unroll a for loop (for (assignment v initial) to|downto final body) and a
// while loop (while condition body, initialised by `last_statement`): the
// body once per iteration with the variable bound on the binding stack.
void generate_for_loop_statement(slisp_object* node);
void generate_while_loop_statement(slisp_object* node);
// 1 when the body of an enclosing unrolled loop assigns the identifier's
// name: statements and expressions that mention it are generated again in
// every pass (check_new_entity).
int assigned_in_unrolled_loops(id_record* id);
// A new value for the innermost binding (value NULL: one step up for the
// direction XTO, down otherwise).
void update_binding_stack(static_value* value, std::int32_t direction);

// The line of the statement the while-loop analysis is reading.
extern std::int32_t temporary_line_number;
// An exact fraction num/den (den > 0, lowest terms).
struct fraction {
  __int128 num;
  __int128 den;
  bool whole() const;
};
// A linear form v := c*v + d; `exact` is false when the form is not the
// update's meaning (a truncating division, v / v, a value too large).
struct linear_form {
  fraction c;
  fraction d;
  bool exact;
};
// 1 when a for loop's range is ordered as its direction says.
int check_terminate(static_value* initial, std::int32_t direction, static_value* final_value);
// 1 when the condition compares the control variable with a static bound.
int check_legal_condition(slisp_object* condition, slisp_object* variable);
// 1 when the body holds exactly one update of the variable outside any
// condition and it makes "v op b" false, starting from x0.
int check_while_loop_terminate(slisp_object* body, slisp_object* variable, std::int32_t op, std::int64_t x0,
                               std::int64_t b);
// 0 failure (messages printed), 1 no terminating update, 2 one update that
// ends the loop.
int check_loop_status(slisp_object* s, slisp_object* variable, std::int32_t op, std::int64_t x0, std::int64_t b);
// The linear form of an update's token-headed value, or none (error 1, or
// error 0 for a set expression).
std::optional<linear_form> get_cd(slisp_object* variable, slisp_object* e);
// The decisions for an entered loop (v op b holds for x0), by multiplier.
int check_when_c_is_positive(std::int32_t op, std::int64_t x0, std::int64_t b, std::int64_t c, std::int64_t d);
int check_when_c_is_1(std::int32_t op, std::int64_t x0, std::int64_t b, std::int64_t d);
int check_when_c_is_negative(std::int32_t op, std::int64_t x0, std::int64_t b, std::int64_t c, std::int64_t d);
int check_when_c_is_minus_1(std::int32_t op, std::int64_t x0, std::int64_t b, std::int64_t d);

// ===== Constant association assignments ===================================

// Prints a block of constant single-bit assignments to neighbouring bits
// (the C branch of a signal assignment without a BIF form) as one slice
// assignment of a constant, once per combination of the open levels.
void generate_constant_association_assignment(slisp_object* c_branch);
// The bit number of a signal-bit identifier named v(3) or v__3.
std::int32_t generate_signal_vector_index_from_signal_bit(id_record* bit);

}  // namespace vh
