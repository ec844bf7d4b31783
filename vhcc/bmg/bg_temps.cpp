// Temporaries of the generator: Z_TEMP_n identifiers typed after the
// expression they hold, the run-long list through which one expression node
// keeps its temporary, and the replacement of an expression by a freshly
// assigned temporary.
#include <cstdio>
#include <unordered_map>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "lib/xpt/xpt_sf.h"

namespace vh {

// Null means that no bound was given. Creating a temporary does not reset these two, so they apply
// to each later one until set_temp_index_range is called again.
const_record* left_index = nullptr;
const_record* right_index = nullptr;
// Asks create_new_bif_temp_id for a scalar although the expression has a vector size. An explicit
// index bound overrides it, and only the scalar path clears it.
std::int32_t z_temp_type_is_bit = 0;
global_temp_entry* global_temp_id_list = nullptr;

void set_temp_index_range(const_record* left, const_record* right) {
  left_index = left;
  right_index = right;
}

namespace {

// The list's entries by expression node: every inlined call and every
// temporary adds one, so a long run must not search the list.
std::unordered_map<slisp_object*, global_temp_entry*>& temp_index() {
  static std::unordered_map<slisp_object*, global_temp_entry*> index;
  return index;
}

}  // namespace

// The key is the node's address: two equal expressions built from different nodes have separate
// temporaries.
slisp_object* get_temp(slisp_object* e) {
  auto it = temp_index().find(e);
  return it == temp_index().end() ? nullptr : it->second->temp;
}

slisp_object* insert_global_temp_id_list(slisp_object* e, slisp_object* temp) {
  // A known node gets its entry overwritten, so the list and the index hold one entry per node and
  // stay in step. The return value is the expression, not the temporary.
  if (auto it = temp_index().find(e); it != temp_index().end()) {
    it->second->temp = temp;
    return e;
  }
  auto* entry = static_cast<global_temp_entry*>(sf_malloc(sizeof(global_temp_entry)));
  entry->exp = e;
  entry->temp = temp;
  entry->next = global_temp_id_list;
  global_temp_id_list = entry;
  // The index points at the list's own entries, so an entry must not be freed or moved while it is
  // indexed.
  temp_index()[e] = entry;
  return e;
}

namespace {

id_record* next_temp_id() {
  ++temp_count;
  return make_id(IC_TEMP, get_new_temp("Z_TEMP_", temp_count));
}

}  // namespace

// The type is integer whatever index bounds or bit request are pending, and neither is used up.
id_record* create_z_temp_as_loop_index_var() {
  id_record* t = next_temp_id();
  t->type = stdpas_integer_id->type;
  return t;
}

id_record* create_new_bif_temp_id(slisp_object* e) {
  id_record* t = next_temp_id();
  const std::int32_t size = extract_vector_size_from_exp(e);
  // The size is the width minus one, with -1 for a scalar. A size of 7 without bounds gives the
  // range 7 to 0, from which extract_vector_size_from_variable reads 7 again; one given bound
  // replaces just its own side.
  if (left_index || right_index || (size >= 0 && !z_temp_type_is_bit)) {
    type_record* type = new_type(TC_ARRAY);
    type->base = stdvhdl_bit_vector_id->type;
    type->elements = new_cons(stdvhdl_bit_id->type, nullptr);
    type_record* range = new_type(TC_INTEGER);
    range->left = left_index ? left_index->value.i : size;
    range->right = right_index ? right_index->value.i : 0;
    type->ranges = new_cons(range, nullptr);
    t->type = type;
    t->mark = 1;
    if (print_vector_in_register_dec_section(t)) ++number_of_new_registers;
    return t;
  }
  t->type = check_logical(e) ? stdvhdl_bit_id->type : stdpas_integer_id->type;
  z_temp_type_is_bit = 0;
  return t;
}

slisp_object* replace_exp_with_temp(slisp_object* e, std::int32_t both) {
  id_record* t = nullptr;
  if (check_logical(e) && normalize_logical_expression) {
    // The level must exist before counter[1] is read and overwritten below; the caller's count is
    // put back after the conditions are written.
    grow_condition_levels(1);
    const std::int32_t saved = counter[1];
    z_temp_type_is_bit = 1;
    t = create_new_bif_temp_id(e);
    counter[1] = 1;
    prune_visit_count = 1;
    temp_id_list = nullptr;
    generate_normalized_condition(t, 1, e);
    // The second pass writes the condition for the value 0 into the same temporary, with the visit
    // count moved on to 2.
    if (both) {
      prune_visit_count = 2;
      generate_normalized_condition(t, 0, e);
    }
    counter[1] = saved;
  } else {
    t = create_new_bif_temp_id(e);
    t->pof_level = 1;  // one-mark
    t->sub_level = 1;  // zero-mark
    // Runs before the left side is printed, so whatever it writes itself comes ahead of this
    // assignment and not in its middle.
    slisp_object* rhs = generate_expression_in_assignment_statement(e);
    generate_variable(t);
    std::fputs(" = ", main_program_file);
    print_last_assignment_statement(rhs);
    std::fputs(" ;", main_program_file);
    fprintf_line_number_in_main_program_section();
    std::fputs("\n", main_program_file);
  }
  // Set on both paths, so a caller's 0 holds for one replacement only.
  normalize_logical_expression = 1;
  return t;
}

slisp_object* create_new_or_get_old_ztemp_for_exp(slisp_object* e, std::int32_t both) {
  // A stored temporary is returned as it is, so the argument both counts only on the call that
  // creates it.
  slisp_object* t = check_new_entity(e) ? nullptr : get_temp(e);
  if (t) return t;
  t = replace_exp_with_temp(e, both);
  insert_global_temp_id_list(e, t);
  return t;
}

}  // namespace vh
