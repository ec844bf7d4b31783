// Stand-ins for the front end's globals (see front_standins.h).
#include "vhcc/front_standins.h"

namespace vh {

int in_case_item = 0;
int in_process = 0;
int in_model = 0;
int in_port_map_aspect = 0;
const char* program_name = "No_Name";




slisp_object* concur_sig_assignments = nullptr;

}  // namespace vh
