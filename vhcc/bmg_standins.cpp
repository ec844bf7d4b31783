// Stand-ins for the behaviour-model generator (see bmg_standins.h).
#include "vhcc/bmg_standins.h"

#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

std::int32_t print_proc_section_flag = 0;
std::int32_t function_or_task_invocation = 0;
std::int32_t normalize_logical_expression = 1;

namespace {

void unexpected(const char* name) {
  xpt_error(kyp_name, software_name, BIF_HAZARD, 1, name, current_line_number);
}

}  // namespace

void generate_procedures_section(id_record*) {}

void generate_constant_association_assignment(slisp_object*) {}
void generate_for_loop_statement(slisp_object*) {}
void generate_while_loop_statement(slisp_object*) {}
void generate_subprogram_invocation(slisp_object*) {}

void prepare_extraction_indices(slisp_object*) {}
void prepare_array_indices(slisp_object*) {}
std::int32_t top_index_var_env_chunk = -1;
slisp_object* generate_index_variable(slisp_object*, slisp_object*) { return nullptr; }
std::int32_t recover_index_variable() { return 1; }
void update_binding_stack(static_value* value, std::int32_t) {
  if (binding_stack) binding_stack->value = value;
}

std::int32_t prune_visit_count = 0;
slisp_object* temp_id_list = nullptr;
void generate_normalized_condition(slisp_object*, std::int32_t, slisp_object*) {
  unexpected("generate_normalized_condition");
}

std::int32_t check(slisp_object* fresh, slisp_object* enclosing) {
  // Only the two plain relations: equal conditions, and a condition with
  // its own negation. Everything else counts as independent.
  if (equal(fresh, enclosing)) return 0;
  auto negation_of = [](slisp_object* x, slisp_object* y) {
    return op(x) == XNOT && equal(nth(1, x), y);
  };
  if (negation_of(fresh, enclosing) || negation_of(enclosing, fresh)) return -1;
  return 1;
}

}  // namespace vh
