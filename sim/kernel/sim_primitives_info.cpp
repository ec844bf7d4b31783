// The command "info primitives" (see sim_primitives_info.h).
#include "sim/kernel/sim_primitives_info.h"

#include "lib/xpt/xpt_prim_names.h"

// The simulator control defines the command output stream; this weak
// definition stands in for it where the kernel is linked without it.
__attribute__((weak)) FILE* sim_stdout = nullptr;

void sim_primitives_info(const char*) {
  FILE* out = sim_stdout != nullptr ? sim_stdout : stdout;
  std::fputs("\nThe built-in primitive element types supported by kyp:\n\n", out);
  xpt_primitives_info(out);
}
