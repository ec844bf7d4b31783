// Stand-ins for the front end's globals (see front_standins.h).
#include "vhcc/front_standins.h"

namespace vh {

int in_case_item = 0;
int in_process = 0;
int in_model = 0;
int in_port_map_aspect = 0;
const char* program_name = "No_Name";
int curr_model_number = 128;


void init_function_code_to_index() {}

std::vector<std::string> smo_sms_calls;

void smo_sms(id_record* entity, slisp_object*) {
  smo_sms_calls.emplace_back(entity && entity->name ? entity->name : "");
}

void check_for_warnings() {}

slisp_object* concur_sig_assignments = nullptr;

void reset_model_type() {}

}  // namespace vh
