// Toggle counting and toggle-select strobing: the shared record, the
// options, the set-up, the per-vector strobe and the report files.
//
// Toggle counting: while `toggle_count_option` is on the kernel counts, per
// observed net, its changes into the other 0/1 class (update_pins). This
// module chooses the observed nets and writes the count report (`.tog`) and
// the coverage curve (`.ttt`).
// Toggle-select strobing: at every vector boundary the circuit state is a
// candidate IDDQ measurement; a bounded set of strobes is kept that puts as
// many observed nets as possible at 0 and at 1 (`.tgs`, `.tss`).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/kernel/sim_run_state.h"

// One selected strobe: its vector, every net's value there (indexed by net
// number minus 1) and its coverage, filled at the end of the run.
struct toggle_strobe_rec {
  int32_t vector = 0;
  std::vector<uint8_t> values;
  int32_t zeros = 0, ones = 0;
  int32_t cum_zeros = 0, cum_ones = 0;
};

// The toggle counting and toggle-select record (one per process).
struct togs_descr {
  int32_t is_set_up = 0;         // set-up ran (at most once per process)
  int32_t cell_level_names = 0;  // reports name cell ports
  int32_t strobe_limit = 0;      // toggle_select n; 0: no automatic selection
  int32_t strobe_capacity = 0;   // highest usable index of `strobes`
  int32_t strobe_count = 0;
  int32_t observed_net_count = 0;
  int32_t zero_detects = 0;
  int32_t one_detects = 0;
  int32_t check_level = 0;   // 0 off, 1 on, 2 all
  int32_t check_report = 0;  // 0 off, 1 summary, 2 all (1 from program start)
  int32_t allow_events = 0;
  int32_t allow_charged = 0;  // stored and shown only
  uint8_t counting_set_up = 0;
  uint8_t selecting_set_up = 0;
  std::vector<toggle_strobe_rec> strobes;  // strobe_capacity + 1 records
  std::vector<uint8_t> tss_status;         // per net 0..net_count: 0 none, 1 at 0, 2 at 1, 3 both
  int32_t candidate_vector = 0;
  std::vector<uint8_t> candidate_values;  // per net, indexed by net number minus 1
  FILE* tgs_file = nullptr;
  std::string tgs_file_name;
  FILE* tss_file = nullptr;
  std::string tss_file_name;
  int32_t tss_read = 0;  // 1 when a `.tss` file was read at start (-tssin_file)
};
extern togs_descr togs_struct;

// toggle_count_option and the toggle totals, which the kernel keeps while it
// counts: kernel/sim_run_state.h.

// Report options of toggle counting (toggle_count command).
extern int toggle_count_sort_option;        // 1: sorted full list
extern int toggle_count_report_net_names;   // 1: net names; 0: driving element names
extern int toggle_count_report_option;      // 0 io_reg_only, 1 no_io_reg, 2 all
extern int toggle_strobe_set_option;        // the set_toggle_strobe list is in use
extern int toggle_strobe_noset_option;      // the no_toggle_strobe list is in use
// Effort of the selection: -1 lousy, 0 accurate, 1 low, 2 medium, 3 high
// (TOG_IDDQ_EFFORT, read at the first selection step).
extern int togs_effort;

// Set-up of counting and selection; the run start calls it when counting,
// the force list or a strobe limit asks for it, the `.tss` reader before it
// fills `tss_status`, and the strobe itself. Does nothing after the first
// effective call.
void sim_setup_togs_faults();
// The settings part of clear_toggle_strobe, without its message.
void sim_clear_togs_strobe_options();
// One toggle-select candidate at a vector boundary (after the IDDQ strobe).
void sim_strobe_togs_faults();
// The score of the candidate with every selected strobe except `leave_out`
// (1-based, 0 for none): nets newly seen at 0 and at 1.
void count_togs_coverage(int leave_out, int* zeros, int* ones);
// End-of-run coverage per strobe (after the strobes were sorted by vector).
void compute_tgs_coverage();
// End-of-run per-net status and totals (including carried-in coverage).
void compute_tss_data();

// Registers the toggle-select commands (help class 6); nothing in the -sfg
// and -sff runs. Called by the IDDQ command registrar.
void initialize_togs_cmd();
// Command handlers.
void no_toggle_strobe_cmd(char* args);
void set_toggle_strobe_cmd(char* args);
void check_toggle_strobe_cmd(char* args);
void toggle_select_cmd(char* args);
void toggle_use_usernames_cmd(char* args);
void clear_toggle_strobe_cmd(char* args);
void toggle_count_cmd(char* args);
extern const char* const toggle_count_help;

// Report files beside the output model.
// One `.ttt` coverage-curve line when more nets toggled; "EOF" after the
// final line (final 1 at the end of the program), which puts the file in
// place. False (after warning 22064) once the curve could not be opened or
// written, at this call or an earlier one; the old file then stays whole.
bool sim_print_ttt_file(int final);
// The whole `.tog` toggle count report; false (after warning 22066) when it
// could not be opened or written, the old file staying whole.
bool sim_print_tog_file();
// The toggle-select summary; every line prefixed "-- " when commented.
void sim_print_togs_stat(FILE* stream, int commented);
// End-of-run toggle-select output: summary, `.tgs` and `.tss`.
void sim_print_toggle_select_files();
// The per-net status list of `.tss` (all 1) and `.tgs` (all 0); false after
// an internal error.
void print_toggle_net_status(FILE* stream, int all);
// Tab characters that bring a text of `length` to column `column`.
std::string toggle_tab_run(std::size_t length, std::size_t column);

// Loads the toggle list named by toggle_file_name, when one is named: each
// line a net name and a toggle status letter (0, 1, B, N).
void read_tgf_file();
