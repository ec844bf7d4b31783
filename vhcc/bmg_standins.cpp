// Stand-ins for the behaviour-model generator (see bmg_standins.h).
#include "vhcc/bmg_standins.h"

#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Supplies neutral hooks and start values for the generator: the hooks write nothing and change no
// state. While function_or_task_invocation stays 0, the visitor's gate for assignments, if and
// case rests on its other tests.
std::int32_t print_proc_section_flag = 0;
std::int32_t function_or_task_invocation = 0;
std::int32_t normalize_logical_expression = 1;

void generate_procedures_section(id_record*) {}

void generate_subprogram_invocation(slisp_object*) {}

void prepare_extraction_indices(slisp_object*) {}
void prepare_array_indices(slisp_object*) {}
std::int32_t top_index_var_env_chunk = -1;
slisp_object* generate_index_variable(slisp_object*, slisp_object*) { return nullptr; }
std::int32_t recover_index_variable() { return 1; }

}  // namespace vh
