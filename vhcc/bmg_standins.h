// Stand-ins for the behaviour-model generator's statement generators and
// procedures section, which are built later: final names and signatures,
// neutral behaviour. The generator's real frame (options, `use_bif`,
// `check_bml_state`, static evaluation, driver) is in bmg/bg_generator.h,
// included here for the callers that used to find it in this file.
#pragma once

#include <cstdint>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/bmg/gv_value.h"
#include "vhcc/vh_tree.h"

namespace vh {

// The procedures-section switch; 0: the section holds its header alone.
extern std::int32_t print_proc_section_flag;

// A token-headed statement (assignment, if, case, loops, begin block,
// wait ...): only records it as `last_statement`; writes nothing.
void generate_simple_statement(slisp_object* statement);
// A statement headed by an identifier (call, label): only records it as
// `last_statement`; writes nothing.
void generate_proc_or_lab_statement(slisp_object* statement);
// The procedures section of the entity: writes nothing.
void generate_procedures_section(id_record* entity);

}  // namespace vh
