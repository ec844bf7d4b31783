// Main control and command loop (see sim_main_control.h).
#include "sim/control/sim_main_control.h"

#include <cstdio>

#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_dfsim_master.h"
#include "sim/control/sim_general_cmds.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_vec_source.h"

// Takes the simulator from its saved arguments to the end of the process. simcontrol prepares the
// circuit and runs the batch unless interactive_mode is set; sim_command_loop serves what remains
// and is shared with sim_dft_command_loop. The loop drains sim_stdin, then falls back to stdin,
// also when sim_stdin is null or has a read error.
void sim_command_loop() {
  for (;;) {
    while (sim_stdin != nullptr && !std::feof(sim_stdin) && !std::ferror(sim_stdin)) {
      char* line = read_line();
      execute_command(line);
    }
    if (sim_stdin == stdin) exit_simulation(0);
    sim_stdin = stdin;
  }
}

void simcontrol() {
  sim_reset_command_output();
  // Comes before option parsing so that messages raised there already find sim_control_vmessage
  // installed.
  sim_control_install_links();
  sim_parse_args(simmain_argc, simmain_argv);
  if (sim_cmd_config_file_selected) dfsim_main(simmain_argc, simmain_argv);
  if (slave_fault_sim_flag) sim_slave_handshake();
  sim_init_circuit();
  if (!interactive_mode) {
    sim_cmd(nullptr);
    // A batch run whose vectors could not be read simulated nothing.
    if (!interactive_mode) exit_simulation(sim_vector_source_failed() ? 18 : 0);
  }
  sim_command_loop();
}

void sim_dft_command_loop() {
  if (log_file != nullptr && log_file != sim_stdout) std::fprintf(log_file, "Commands executed from standard input.\n");
  sim_command_loop();
}
