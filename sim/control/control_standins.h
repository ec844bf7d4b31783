// Stand-ins for the simulator control's services and settings that the
// simulation kernel uses: the log print, the command-file runner, the
// strobe-condition lists, the command output stream and the settings of the
// commands the kernel reads, with their defaults. The simulator control
// replaces them when it is built.
#pragma once

#include <cstdint>
#include <cstdio>

// The current command output stream; standard output until redirected.
extern FILE* sim_stdout;

// Writes the formatted text to sim_stdout and flushes it.
void sim_print_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same as sim_print_log (the testability programs, where sim_print_log
// prints nothing, do not exist yet).
void sim_print_alog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs a command file. The stand-in has no command interpreter: a missing
// or unreadable file gives warning 20721; a readable one is read and its
// lines are ignored.
void sim_source_cmd(const char* file_name);

// A strobe-condition list (enabled flag only in this stand-in).
struct sim_nv_option {
  int enabled = 0;
};
// 1 when the list is enabled (the stand-in keeps no ranges or groups).
int sim_nv_option_is_active(sim_nv_option* list, int update);

// ---- Settings of the commands the kernel reads (defaults as given) ----
extern int max_delta;                     // delta limit per time step (2000); 0 no limit
extern int unstable_show_events;          // 1
extern int unstable_cancel_good_events;   // 1
extern int unstable_drop_fault_events;    // 1
extern int load_init_state_value;         // initial element output (8, Z)
extern int load_init_state_rand_option;   // 0: random initial outputs off
extern int load_init_state_rand_seed;     // 0: seed from the element count
extern char* ins_file_name;               // initial-state command file, or null
extern int sim_reading_ins_file;          // 1 while that file runs
extern int oscillation_flag;              // the oscillation watch is on
extern int osc_threshold;                 // evaluations per cycle before a report
extern int max_oscillations;              // evaluations per cycle that end the run; 0 none
extern int oscillation_set_to_x_flag;     // drive X instead of ending the run
extern int weak_cmos_x_bhvr_flag;         // CMOS with one half conducting gives X
extern int interactive_mode;              // 1 while commands are read interactively
extern int output_all_changes;            // print every change of a printed net
extern int output_change;                 // a printed net changed in this delta
extern int toggle_count_option;           // toggle counting is on
extern sim_nv_option sim_toggle_strobe_option;     // count toggles only where this holds
extern sim_nv_option sim_no_toggle_strobe_option;  // never count toggles where this holds

// ---- Fault simulation: the run's fault list and the re-simulation switches ----
extern const char* fault_file_name;       // the fault list ("null" for none)
extern int resim_probables;               // 0: PROBABLE faults stay out of simulation
extern int resim_atg_gave_up;             // 0
extern int resim_hyperactives;            // 0
extern int resim_atg_wont;                // 0
// Writes one line of the strobe print file; the stand-in has no such file
// and writes nothing.
void sim_print_spt_file(double time);
