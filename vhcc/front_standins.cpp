// Stand-ins for the front end's globals (see front_standins.h).
#include "vhcc/front_standins.h"

namespace vh {

int in_case_item = 0;
int in_process = 0;
int in_model = 0;

}  // namespace vh
