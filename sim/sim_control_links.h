// What the lower floors of the core (kernel, model, stimulus, test modes)
// need of the simulator control above them: the command language (a command
// line, a command body, a command file), the print file and the tester
// vector file, the end-of-run reports of a fault simulation, the test
// generator's pattern-file pair, the distributed worker's messages and the
// setting of a net.
//
// The lower floors never name a function of the control. Every service sits
// in `sim_control_links`, a table of function pointers whose defaults are
// neutral (nothing done, nothing reported, null or false returned): the
// control fills the table once at the start of a core program
// (`sim_control_install_links`, sim/control/sim_messages.h), so that a test
// linking a lower floor alone runs without the control.
#pragma once

#include <cstdint>
#include <cstdio>

struct cmd_line;
struct sim_vec;

// The table of control services. Every entry is always set (never null).
struct sim_control_links_table {
  // --- command language ---

  // Runs one command line (echo, user commands, redirection).
  void (*execute_command)(const char* line);
  // Reads lines up to "end" from the command input as a command body (null
  // for none).
  cmd_line* (*read_command_lines)();
  // Runs the commands of the file named by the argument text ("include").
  void (*source_cmd)(char* args);

  // --- print file and tester vector file ---

  // The column header of a table of the vector's nets on the stream.
  void (*pr_names_to_file)(FILE* stream, sim_vec* vec, int line_type, int time_flag);
  // One table line of the vector's nets on the stream.
  void (*pr_node_table_to_file)(FILE* stream, sim_vec* vec, int line_type, int time_flag, double time);
  // The print file's header, and one line of it at the given time.
  void (*print_spt_header)();
  void (*print_spt_file)(double time);
  // One line of the tester vector file.
  void (*print_tvc_file)();

  // --- end-of-run reports ---

  void (*determine_final_fault_status)();
  void (*print_fault_stat)(FILE* stream, int final);
  void (*print_probable_detects)(FILE* stream);
  void (*print_suspended_faults)(FILE* stream);
  void (*print_oscillating_faults)(FILE* stream);
  void (*print_hyperactive_faults)(FILE* stream);
  void (*print_stat)(FILE* stream);
  void (*print_timing_info)(FILE* stream);
  // One point of the coverage curve (final: the run's last).
  void (*print_stt_file)(int final);

  // --- the test generator's pattern file and fault list ---

  FILE* (*open_tvc_pair)(const char* name);
  bool (*tvc_pair_pending)();
  bool (*tvc_pair_flush)();
  void (*tvc_pair_abandon)();
  bool (*tvc_pair_commit)();

  // --- the end of the run ---

  // Closes the streamed outputs with their writes checked; false when one
  // could not be written (it is removed).
  bool (*close_run_streams)();

  // --- distributed fault-simulation worker ---

  void (*send_status_msg)(int vector);
  void (*send_done_msg)(int status);

  // --- net state ---

  // Sets a net to a value as the command "set" does (budget: report lines
  // left).
  void (*set_net)(int32_t net, int value, int32_t* budget);
};

// The process-wide table of control services, filled with the neutral
// defaults at start.
extern sim_control_links_table sim_control_links;
