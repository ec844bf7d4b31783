// The logic simulator with a vector table as its vector source, for tests
// that need vectors while the simulator has no vector-file reader: the same
// start-up, run command and print file as kyp_lsim, with the vectors read
// from the file named by LSIM_TABLE (one line of 0/1/x/z characters per
// vector, one character per input port in port order, period 100).
#include <cstdlib>
#include <fstream>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_main_control.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/sim_model.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_vector_table.h"

int main(int argc, char** argv) {
  simmain_argc = argc;
  simmain_argv = argv;
  progname = progsubname = strsave("kyp_lsim");
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "KYP_LSIM - simulate input vectors on a circuit model.");
  sim_vector_table_provider = [] {
    sim_vector_table table;
    for (const sim_vec_entry* e = allinput_vec->first; e != nullptr; e = e->next)
      if (e->net != nullptr) table.nets.push_back(static_cast<int>(e->net - net_array));
    if (const char* path = std::getenv("LSIM_TABLE")) {
      std::ifstream in(path);
      for (std::string line; std::getline(in, line);)
        if (!line.empty()) table.lines.push_back(line);
    }
    table.period = 100;
    sim_install_vector_table(std::move(table));
  };
  simcontrol();
  return 0;
}
