// The IDDQ fault-model generator: loads a compiled cell directly (no
// start-up files, log or fault list) and writes its IDDQ fault model to
// <model>.out.fmd. Ends with status 0 when the model is written, 18 when
// the circuit, the primitive models or the output fail (3: no model name);
// the circuit reader prints its errors as plain text.
#include <cstdio>
#include <cstring>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_util.h"
#include "programs/kyp_vavavu/fmd_generator.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_program_hooks.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_read_circuit.h"

int main(int argc, char** argv) {
  sim_catch_allocation_failures();
  KYP_VAVAVU = 1;
  xpt_init_xpt_env("VAVAVU", "FMD Generator", KYP_RELEASE_STRING, "KYP_VAVAVU - generates the fmd file.");
  simmain_argc = argc;
  simmain_argv = argv;
  progname = strsave(argc > 0 && argv[0] != nullptr ? argv[0] : "kyp_vavavu");
  const char* slash = std::strrchr(progname, '/');
  progsubname = slash != nullptr ? const_cast<char*>(slash + 1) : progname;
  sim_reset_command_output();
  sim_control_install_links();
  sim_install_program_hooks(sim_neutral_program_hooks);
  sim_stdout = stdout;

  char* model = nullptr;
  int model_given = 0, model_set = 0;
  xpt_init_arg("model", nullptr, nullptr, XPT_ARG_MODEL, nullptr, nullptr, &model, nullptr, nullptr);
  xpt_init_arg("-model", "Model to be simulated.", "model name", XPT_ARG_STRING, &model_given, &model_set, &model,
               nullptr, nullptr);
  xpt_get_args(argc, argv);
  if (model == nullptr) {
    std::printf("Model name required.\n");
    return 3;
  }
  modelname = strsave(model);
  out_modelname = strsave(model);

  read_circuit();
  init_event_pool();
  sim_create_overflow_queue();
  sim_alloc_time_wheel();  // SIM_TIME_WHEEL_SIZE slots, zero-filled
  fmd_generator();
}
