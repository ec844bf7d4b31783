// The commands that force net and pin states: set, list_set, freeze,
// unfreeze, init_state and join_signals, with the shared operations the IDDQ
// commands and the timeplates use. Every handler takes the text after the
// command word (or null), writes to `sim_stdout` and reports through
// `sim_xpt_err`. set, freeze and unfreeze print at most 100 report lines per
// command and summarise the rest with 20550.
#pragma once

#include "sim/stimulus/sim_timepl.h"

#include <cstdint>

// One joined pair of input nets (join_signals): the state read for one net
// of a pair when a vector is applied goes to the other too (inverted when
// `inverted` is 1).
// The joined pairs in the order given: the stimulus' list of net pairs
// (sim_join_clocks_list, sim/stimulus/sim_timepl.h), which the timeplates
// follow when they apply an input.
using sim_join_clock = net_short;

// Command handlers.
void set_cmd(char* args);
void list_set_cmd(char* args);
void freeze_cmd(char* args);
void unfreeze_cmd(char* args);
void init_state_cmd(char* args);
void join_signals_cmd(char* args);

// Sets one net to `value` (scheduled now, recorded as its stimulus state);
// supply nets and net 0 are left alone, a frozen net reports 20401. Report
// lines cost one unit of `*budget` each (printed while it stays >= 0).
void sim_set_net(int32_t net, int value, int32_t* budget);

// The value `sim_set_net` assigns to the net: the given value adjusted to
// the strength of the net's driving element.
int sim_set_net_drive_value(int32_t net, int value);

// Freezes one net at `value`: pending events are dropped, the driver pin and
// every unfrozen fanout pin take the value and the fanout elements are
// queued for evaluation. An already frozen net reports 20407.
void sim_freeze_net(int32_t net, int value, int32_t* budget);

// Reports 20550 with the number of lines a budget suppressed, if any.
void sim_report_suppressed(int32_t budget);
