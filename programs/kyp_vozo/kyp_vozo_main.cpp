// The simulator program: one executable installed as kyp_lsim (logic
// simulator), kyp_vozo (fault simulator), kyp_fsimslave (distributed
// fault-simulation worker) and kyp_iddq (IDDQ simulator). The entry only
// tells the role from the invocation name and hands over to simcontrol.
#include <cstring>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_main_control.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_program_hooks.h"

namespace {

// The name begins with the prefix, ignoring case.
bool begins_with(const char* name, const char* prefix) {
  return xpt_strncaseeq(name, prefix, static_cast<int>(std::strlen(prefix))) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  sim_catch_allocation_failures();
  sim_install_program_hooks(sim_neutral_program_hooks);
  simmain_argc = argc;
  simmain_argv = argv;
  if (argv != nullptr && argv[0] != nullptr) {
    progname = strsave(argv[0]);
    const char* slash = std::strrchr(progname, '/');
    progsubname = slash != nullptr ? const_cast<char*>(slash + 1) : progname;
  } else {
    progname = progsubname = strsave("null_program");
  }
  fault_sim_flag = begins_with(progsubname, "kyp_vozo") || begins_with(progsubname, "vozo") ? 1 : 0;
  slave_fault_sim_flag = begins_with(progsubname, "kyp_fsimslave") ? 1 : 0;
  if (slave_fault_sim_flag) fault_sim_flag = 1;
  if (begins_with(progsubname, "kyp_iddq") || begins_with(progsubname, "iddq")) {
    iddq_flag = 1;
    fault_sim_flag = slave_fault_sim_flag = 0;
    xpt_init_xpt_env("IDDQ", "IDDQ Fault Simulator", KYP_RELEASE_STRING,
                     "KYP_IDDQ - simulate, fault grade, and select IDDQ strobe vectors.");
  } else if (slave_fault_sim_flag) {
    xpt_init_xpt_env("SLAVE_VOZO", "SLAVE Fault Simulator", KYP_RELEASE_STRING,
                     "KYP_FSIMSLAVE - simulate and fault grade input vectors on a circuit model as a slave of a "
                     "kyp_dfsim.");
  } else if (fault_sim_flag) {
    xpt_init_xpt_env("VOZO", "Fault Simulator", KYP_RELEASE_STRING,
                     "KYP_VOZO - simulate and fault grade input vectors on a circuit model.");
  } else {
    xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING,
                     "KYP_LSIM - simulate input vectors on a circuit model.");
  }
  simcontrol();
  return 0;
}
