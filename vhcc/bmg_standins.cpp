// Stand-ins for the behaviour-model generator (see bmg_standins.h).
#include "vhcc/bmg_standins.h"

namespace vh {

std::int32_t print_proc_section_flag = 0;

void generate_simple_statement(slisp_object* statement) { last_statement = statement; }
void generate_proc_or_lab_statement(slisp_object* statement) { last_statement = statement; }
void generate_procedures_section(id_record*) {}

}  // namespace vh
