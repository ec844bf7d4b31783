// Stand-ins for the test generator's settings that the simulation kernel
// reads. The test generator replaces them when it is built.
#pragma once

// The program hooks (call_atg_terminate, alloc_num_descr, spool_num_list)
// and the identity flags (natg_flag) are the simulator control's.
#include "sim/control/sim_program_hooks.h"
#include "sim/control/sim_startup.h"

#include <cstdint>

struct num_descr;

// 1 while the test generator runs a trial good-machine simulation.
extern int8_t trial_lsimg;
// When set, the unsettled events of a trial simulation are printed.
extern int8_t trial_dbug;
// Set to 1 by the test generator's -sp; the scan file reader clears it for
// behavioural circuits.
extern int save_use_partial_scan_flag;
// The target fault's announcement and validation are the kernel's.
#include "sim/kernel/sim_atg_target.h"

// ---- The sequential search's shared state (the test generator fills it) ----

// Supply lists (atg/atg_sinit.h fills them once after the gate model):
// gate numbers of the gates tied to supply1 / supply0 and the input vector
// positions tied to them (number cells).
extern num_descr* VCC_gate_num_list;
extern num_descr* GND_gate_num_list;
extern num_descr* VCC_vec_index_list;
extern num_descr* GND_vec_index_list;
// The supply nets (number cells of net numbers).
extern num_descr* VCC_net_num_list;
extern num_descr* GND_net_num_list;

// The present back-frame count of the sequential search (0 at the start of
// a fault) and the flag under which storing a state leaves the feedback
// values alone.
extern int back_frames;
extern int try_present_state;

// Fault-simulation CPU time of the generator, in hundredths of a second.
extern int vozo_time;

// The scan design-rule check over all scan flip-flops. Stand-in: nothing.
void ps_check_out_all_scan_rules();
// The random-vector phase of full scan. Stand-in: nothing.
void random_scan();
