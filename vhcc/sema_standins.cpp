// Stand-ins for later semantic-analysis routines (see sema_standins.h).
#include "vhcc/sema_standins.h"

#include <cstdint>

#include "vhcc/vh_tokens.h"

namespace vh {

void re_assign_pin_numbers(slisp_object*, slisp_object*) {}
void declare_registers(slisp_object*) {}
void declare_other_vars_as_registers(int) {}
void declare_all_vars_as_registers() {}

void add_process_property(yystype_record*, yystype_record* process) {
  if (process && process->id) process->id->mark = 'P';
}

}  // namespace vh
