// Lists of primary inputs the user names with the generator's commands and
// the deferred scan-in list of the sequential search:
//
//   global_pin_freeze_list  inputs held at 0 or 1 in every generated vector
//   funct_frozen_inps       scan-disable values, applied like the freeze list
//   scan_frozen_inps        scan-enable values, recorded and listed
//   clock_net_list          user clock inputs (net numbers), definition order
//   deferred_scan_list      scan-in values the search left for later, with
//                           the back frame at which each was required
//
// Input entries are pin_cond records: object = the input's generator gate
// minus one (its vector position plus no_comp), value = '0' or '1'; one
// entry per input, newest first.
#pragma once

#include "lib/xpt/sim_pools.h"
#include "sim/sim_vec.h"

extern pin_cond* global_pin_freeze_list;
extern pin_cond* funct_frozen_inps;
extern pin_cond* scan_frozen_inps;
extern num_descr* clock_net_list;
// Deferred scan-ins: object = the flip-flop's gate, value = 0 or 1, pin =
// the back frame at which it was required (the whole frame number).
extern pin_cond* deferred_scan_list;
extern int scan_was_deferred;       // frame of the first deferred value; 0 none
extern int deferred_scan_incorrect; // frame from which they contradict; 0 none

// Freeze an input at 0 or 1 / set its scan enable / scan disable value.
// -1 when refused (warnings 255, 256, or a declined 257), else 0.
int add_to_global_pin_freeze(int net, int value);
int add_to_scan_enable_pins(int net, int value);
int add_to_scan_disable_pins(int net, int value);

// Removes an input from the freeze list: the value it was frozen at (0 or
// 1), 2 when it was not frozen, -1 with warning 255 for a non-input.
int remove_global_pin_freeze(int net);

// The listings of the four input lists (the freeze list on the command
// output, the others on standard output).
void natg_show_frozen_pins();
void natg_show_scan_enable_pins();
void natg_show_scan_disable_pins();
void natg_show_clock_input();

// Makes incoming_vector_array respect the freeze and scan-disable lists
// (while a user vector file is read, the vector keeps its values and each
// disagreement is warned about). Called before every vector is simulated.
void assert_global_pin_freeze();

// The deferred scan-in list of one target's search.
void clear_deferred_scan_list();
void add_to_deferred_scan_list(int element, int value, int frame);
void backup_deferred_scan_list(int frame);

// 1 when the net is a primary input port.
int atg_net_is_primary_input(int net);
