// Stand-ins for the behaviour-model generator's parts that are built later
// (inlining and index variables, loops, condition comparison, the condition
// normaliser, procedures section): final names and signatures, neutral
// behaviour. Each writes nothing. The normaliser, which no caller reaches
// while condition normalisation is off, reports internal error 1 naming
// itself, so a test that reaches it fails loudly.
#pragma once

#include <cstdint>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/bmg/gv_value.h"
#include "vhcc/vh_tree.h"

namespace vh {

// The procedures-section switch; 0: the section holds its header alone.
extern std::int32_t print_proc_section_flag;
// 1 while an invoked subprogram's body is generated; stays 0 here.
extern std::int32_t function_or_task_invocation;
// Set to 0 before a relational operand is replaced by a temporary.
extern std::int32_t normalize_logical_expression;

// The procedures section of the entity: writes nothing.
void generate_procedures_section(id_record* entity);

// Statement generators, reached by the statement visitor: write nothing.
void generate_constant_association_assignment(slisp_object* c_branch);
void generate_for_loop_statement(slisp_object* statement);
void generate_while_loop_statement(slisp_object* statement);
void generate_subprogram_invocation(slisp_object* call);


// The index preparation of an extraction or array reference found in an
// expression: nothing is prepared, no index environment is recorded.
void prepare_extraction_indices(slisp_object* extraction);
void prepare_array_indices(slisp_object* reference);
// Index-variable environments: the newest one's index (-1: none, which the
// stand-ins never change), the generated loop over them (NULL) and the
// putting back of the recorded indices (1).
extern std::int32_t top_index_var_env_chunk;
slisp_object* generate_index_variable(slisp_object* target, slisp_object* value);
std::int32_t recover_index_variable();
// A new value for the innermost loop binding (direction 0: the value is
// given): here the innermost binding takes the value as it is.
void update_binding_stack(static_value* value, std::int32_t direction);

// The condition normaliser: its visit count and temporary list, and the
// writer of a normalised logical assignment (reported).
extern std::int32_t prune_visit_count;
extern slisp_object* temp_id_list;
void generate_normalized_condition(slisp_object* temp, std::int32_t value, slisp_object* e);

// The relation of two conditions: -2/-1 contradict, 0/3 the first adds
// nothing, 1 independent, 2 the first implies the second. Here only equal
// conditions (0) and a condition against its own negation (-1); else 1.
std::int32_t check(slisp_object* fresh, slisp_object* enclosing);

}  // namespace vh
