// The command "info primitives" (see sim_primitives_info.h).
#include "sim/kernel/sim_primitives_info.h"

#include "lib/xpt/xpt_prim_names.h"
#include "sim/sim_command_output.h"

// Chooses the stream once, so that the heading and the table from xpt_primitives_info reach the
// same output in order.
void sim_primitives_info(const char*) {
  FILE* out = sim_stdout != nullptr ? sim_stdout : stdout;
  std::fputs("\nThe built-in primitive element types supported by kyp:\n\n", out);
  xpt_primitives_info(out);
}
