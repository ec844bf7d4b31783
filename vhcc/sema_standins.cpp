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


namespace {
void empty_result(yystype_record* result) {
  result->head = result->tail = nullptr;
  result->list = nullptr;
  result->status = 0;
}
}  // namespace

void shift_func(yystype_record* result, yystype_record*) { empty_result(result); }
void rotate_func(yystype_record* result, yystype_record*) { empty_result(result); }


slisp_object* inc_or_dec(id_record*, slisp_object*) { return nullptr; }

}  // namespace vh
