// The simulate command of the advisor: fault-simulates the vector file
// (all of it, or n more vectors) and reports the stop and the coverage.
#include <cstdio>
#include <ctime>
#include <string>

#include "duve/duve_advisor.h"
#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_init_env.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_run_vozo.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vec_source.h"

// Runs the vector file through the fault simulator, either to its end or to a breakpoint n vectors
// ahead, and turns the resulting stop flag into a message. simulate_cmd checks its argument,
// prepares the environment, opens the file once and starts the run; later calls carry on from the
// current vector. The stop flag is shared with the simulator and is cleared here only for stops
// that can be continued.
extern time_t dft_progress_time;

namespace {

void coverage_block(bool final_block) {
  // Leaves early because both percentages divide by sig_faults. With 180 of 200 faults detected
  // the first line shows 90.00%, and 10 probable ones raise the second to 95.00%.
  if (sig_faults == 0) {
    std::fprintf(sim_stdout, "No active faults.\n");
    return;
  }
  std::fprintf(sim_stdout,
               final_block ? "Fault Coverage from Current Vector Set : %4.2f%% (%d out of %d)\n"
                           : "Fault Coverage : %4.2f%% (%d out of %d)\n",
               100.0 * total_faults_detected / sig_faults, total_faults_detected, sig_faults);
  if (probable_detected > 0)
    std::fprintf(sim_stdout,
                 final_block ? "Total (Hard + Probable) Fault Coverage from Current Vector Set : %4.2f%% (%d probables)\n"
                             : "Total (Hard + Probable) Fault Coverage : %4.2f%% (%d probables)\n",
                 100.0 * (total_faults_detected + probable_detected) / sig_faults, probable_detected);
}

// Coverage is printed only for the end of the file and for the time and vector breakpoints. The
// other stops get a message alone, since the run did not reach a planned end.
void simulate_report() {
  const double t = wheel_timestep;
  switch (sim_stop_flag) {
    case 1:
      sim_xpt_err(3, 60204, "Unexpected stop flag.");
      sim_print_alog("\nSimulation stopped during vector %d.\n\n", vector_count);
      break;
    case 2:
      // vector_count is one ahead of the vectors read when the file ends, hence the subtraction.
      sim_print_alog("\nSimulation completed. Read %d vectors.\n\n", vector_count - 1);
      coverage_block(true);
      std::fprintf(sim_stdout, "\nDUVE is ready to give advice on testability enhancements.\n\n");
      break;
    case 3:
      sim_print_alog("\nSimulation stopping at time %6.0f because of time breakpoint.\n\n", t);
      coverage_block(false);
      break;
    case 4:
      sim_xpt_err(3, 60205, "Unexpected stop flag.");
      sim_print_alog("\nSimulation stopped after %d vectors.\n\n", vector_count);
      break;
    case 5:
      sim_print_alog("\nSimulation stopping after vector %d because of vector breakpoint.\n\n",
                     vector_count - 1 < 0 ? 0 : vector_count - 1);
      coverage_block(false);
      break;
    case 6:
      sim_xpt_err(3, 60206, "No vectors in vector file %s.", vector_file_name != nullptr ? vector_file_name : "");
      break;
    case 7:
      sim_print_alog("\nSimulation stopping during time %6.0f because delta limit %d was exceeded.\n\n", t, max_delta);
      break;
    case 8:
      sim_print_alog(
          "\nSimulation stopping during time %6.0f (vector %d) because circuit did not stabilize by the end of the "
          "clock cycle.\n",
          t, vector_count);
      break;
    case 9:
      sim_xpt_err(3, 60207, "Unexpected stop flag.");
      sim_print_alog("\nSimulation stopped during vector %d.\n\n", vector_count);
      break;
    case 10:
      sim_print_alog("\nSimulation stopping at time %6.0f because of time overflow.\n\n", t);
      break;
    default:
      break;
  }
}

}  // namespace

// Without an argument the run has no added breakpoint and goes on until something else stops it.
// An invalid number returns before any state is changed.
void simulate_cmd(char* args) {
  if (!post_atg) {
    sim_xpt_err(2, 60201, "Cannot simulate vectors.\nVector file and/or fault file not available.");
    return;
  }
  if (args != nullptr) {
    const char* cursor = args;
    std::string token;
    if (get_token(&cursor, token, 0) == 0) {
      sim_xpt_err(2, 60202, "Invalid vector number %s.  Command ignored.", "");
      return;
    }
    int error = 0;
    const int n = sim_get_token_int(token.c_str(), &error, 10);
    if (error || n <= 0) {
      sim_xpt_err(2, 60203, "Invalid vector number %s.  Command ignored.", token.c_str());
      return;
    }
    // The count starts from vector 1 if nothing has been simulated yet. The request becomes an
    // ordinary vector breakpoint, so the run stops with flag 5.
    const int at = sim_vector_after(vector_count > 0 ? vector_count : 1, n);
    sim_add_user_breakpnt(0, 0, 0, at, SIM_BREAK_VECTOR);
  }
  if (!sim_init_env_setup) sim_set_init_env();
  static bool opened = false;
  // Opening again would restart the stimulus, so it happens on one call only, and not once the
  // vector count has passed 1.
  if (!opened && vector_count <= 1) {
    opened = true;
    sim_new_vec_file(vector_file_name);
    std::printf("Simulating vectors from file '%s' ......\n", vector_file_name);
    std::fflush(stdout);
  }
  // When called from the commands of a breakpoint, the run is already active. Setting the flag
  // asks it to continue, and returning avoids starting a second run inside the first; the
  // breakpoint set above still applies.
  if (sim_ex_breakpnt_commands) {
    continue_cmd_executed = 1;
    return;
  }
  dft_progress_time = std::time(nullptr);
  run_vozo();
  std::fflush(sim_stdout);
  // A vector file that could not be read or held no vector: a batch run of
  // the advisor went on without its simulation and ends with status 18.
  if (sim_vector_source_failed() || sim_stop_flag == 6) sim_note_input_not_read();
  if (sim_stop_flag != 0) {
    simulate_report();
    // Flags 2, 6, 7 and 10 stay set, so the end of the file, an empty file, the delta limit and
    // time overflow remain visible after the command.
    switch (sim_stop_flag) {
      case 1: case 3: case 4: case 5: case 8: case 9: sim_stop_flag = 0; break;
      default: break;
    }
  }
  // Runs after the report and only if vectors were collected, as there is nothing to prune
  // otherwise.
  if (dft_vector_count > 0) prune_observed_fault_lists();
}
