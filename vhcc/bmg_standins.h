// Stand-ins for the behaviour-model generator's parts that are built later
// (inlining and index variables, procedures section): final names
// and signatures, neutral behaviour. Each writes nothing.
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

}  // namespace vh
