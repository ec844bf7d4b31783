// The command-line options of the simulator program (logic simulator, fault
// simulator, distributed worker and IDDQ simulator: one program under four
// invocation names, told apart by `fault_sim_flag`, `slave_fault_sim_flag`
// and `iddq_flag`). `sim_parse_args` declares the options of the identity in
// groups, parses them and checks their values; every check runs before a
// failing run ends with status 3. The option layer itself ends the program
// with 92 for a malformed command line and 0 after -help, -h or -release.
//
// Membership (in the order -help lists them): the logic simulator has the
// model name and the common and simulator groups; the fault simulator also
// -fault_file, the distributed-master group and the fault-simulation group;
// the IDDQ simulator -stuck_at_faults, -suppress_unused, the common,
// simulator and fault-simulation groups and -fault_file; a worker's first
// pass only -fault_file, the master and fault-simulation groups and
// -slavenum, -port, -dfsimhost, its second pass (the master's argument
// line) the fault simulator's options, keeping first-pass values it does
// not set.
#pragma once

#include <cstdint>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/xpt_arg.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/model/sim_model_settings.h"
#include "sim/sim_control_settings.h"
#include "sim/stimulus/sim_stimulus_settings.h"
#include "sim/testmode/sim_testmode_settings.h"

// Declares, parses and checks the options; returns only when every check
// passed (errors end the program with status 3, a missing model name with
// the fatal message 20725).
void sim_parse_args(int argc, char** argv);
// Only declares the options of the identity and pass (the first half of
// sim_parse_args), for code that checks a command line against them.
void sim_declare_args();

// The option groups, and their checks (each sets *error to 1 on an error).
void sim_setup_common_args();
void sim_setup_sim_common_args();
void sim_setup_vozo_args();
void sim_setup_slave_vozo_args();
void sim_check_common_args(int* error);
void sim_check_sim_common_args(int* error);
void sim_check_vozo_args(int* error);

// The process arguments, saved by the program's entry for `simcontrol`.
extern int simmain_argc;
extern char** simmain_argv;

// 1 once a worker received its argument line (its second option pass).
extern int slave_args_received;

// --- values read by the rest of the run (initial values in brackets) ---
// The options the lower floors read are defined with them: those several
// floors read in sim/sim_control_settings.h, the others in the floor's
// settings (kernel/sim_kernel_settings.h, model/sim_model_settings.h,
// stimulus/sim_stimulus_settings.h, testmode/sim_testmode_settings.h).

extern char* spt_file_name;               // -spt / -o
extern int print_time;                    // -spt_prtime [1]
// -mem_limit sets sim_mem_limit_value (lib/xpt/sim_alloc.h), megabytes [0].
extern int sfsim_falt_el_num, sfsim_falt_pin_num, sfsim_falt_stuck_val;
extern int sim_slave_number;              // -slavenum
extern int sim_comm_port;                 // -port
extern char* sim_dfsim_host;              // -dfsimhost

// Values of the distributed master's options (read from the argument vector
// by the master itself) and the word values checked above.
extern char* spt_trace_str;
extern char* spt_prtime_str;
extern char* delay_str;
extern char* accelerate_str;
extern char* no_resim_list;
extern char* net_path;
extern char* verbose;
extern char* status_pipe;
extern xpt_arg_list* init_state_list;
extern xpt_arg_list* sff_list;

// Given flags ("sim_cmd_<option>_selected" unless named otherwise).
extern int sim_cmd_model_selected, sim_cmd_stuck_at_faults_selected;
extern int sim_cmd_sdf_file_selected, sim_cmd_spt_selected, sim_cmd_spt_trace_selected, sim_cmd_spt_prtime_selected;
extern int sim_cmd_outmodel_selected, sim_cmd_log_file_selected, sim_cmd_init_state_selected;
extern int sim_cmd_delay_selected, sim_cmd_ps_precision_set, sim_cmd_i_selected, sim_cmd_vector_file_selected;
extern int sim_cmd_init_file_selected, sim_cmd_toggle_file_selected, sim_cmd_st_selected, sim_cmd_sp_selected;
extern int sim_cmd_sf_selected;
extern int sim_cmd_flt_file_selected, sim_cmd_noresim_selected, sim_cmd_config_file_selected;
extern int sim_cmd_net_path_selected, sim_verbose_selected, sim_cmd_statuspipe_selected;
extern int sim_cmd_mem_limit_selected;
extern int sim_cmd_resim_probable_selected, sim_cmd_resim_hyper_selected;
extern int sim_cmd_slavenum_selected, sim_cmd_port_selectd, sim_cmd_dfsimhost_selected;
