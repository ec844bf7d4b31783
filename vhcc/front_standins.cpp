// Stand-ins for the front end's globals (see front_standins.h).
#include "vhcc/front_standins.h"

namespace vh {

int in_case_item = 0;
int in_process = 0;
int in_model = 0;
int in_port_map_aspect = 0;
const char* program_name = "No_Name";



int vector_struct_quirk = 0;

namespace {
yystype_record* emptied(yystype_record* result) {
  result->head = result->tail = nullptr;
  result->list = nullptr;
  return result;
}
}  // namespace

slisp_object* process_signal_assignment(yystype_record*, yystype_record*) { return nullptr; }
slisp_object* struct_quirk(yystype_record*, yystype_record*) { return nullptr; }
yystype_record* build_if_condition(yystype_record* result, yystype_record*) { return emptied(result); }
yystype_record* build_elsif_head(yystype_record* result, yystype_record*) { return emptied(result); }
yystype_record* build_elsif_statement(yystype_record* result, yystype_record*, yystype_record*) {
  return emptied(result);
}
yystype_record* build_if_statement(yystype_record* result, yystype_record*, yystype_record*,
                                   yystype_record*, yystype_record*) {
  return emptied(result);
}
yystype_record* build_seq_of_stmt(yystype_record* result, yystype_record*, yystype_record*) {
  return emptied(result);
}
yystype_record* build_concur_sig_assignment(yystype_record* value) { return value; }
slisp_object* build_pseudo_process(slisp_object*) { return nullptr; }

void check_for_warnings() {}

slisp_object* concur_sig_assignments = nullptr;

}  // namespace vh
