// Snapshots of the good-machine circuit state in three save slots (0 the
// test generator's, 1, and any other value): net values and pending
// events, DFF1 and UDP internal states, memories, input vectors, time,
// counters, scan run-time counters and the timeplate's channel states.
// Fault-simulation state is not part of a snapshot. Restoring leaves the
// snapshot in place, so one save serves any number of restores.
#pragma once

#include <cstdint>

// Takes a snapshot into `slot`. The slot's arrays follow the circuit's
// counts at every save (nets and elements appended later are covered).
void save_ckt_state_on_mem(int slot);
// Returns the circuit to the snapshot of `slot`; pending events come back
// at their saved absolute times and the event counters at their saved
// values. Fatal 22400 when the slot was never saved.
void restore_ckt_state_on_mem(int slot);
// The same operations under the names the file-based callers use; they
// keep the snapshot in memory and write no file.
void save_ckt_state_on_file(int slot);
void restore_ckt_state_on_file(int slot);
// 1 when a storage element's output (or a memory word) changed against
// the snapshot of `slot`; warnings 22405 (outputs, with report_outputs),
// 22406 (internal states, with report_states) and 21904 (memories). With
// `scan` set, scan-chain cells not on the UNSAFE EL/CLK list are skipped.
int sim_did_storage_el_change(int slot, int scan, int report_outputs, int report_states);
// Checks that the state equals slot 1 exactly; fatal 22402 at the first
// difference, 22401 when slot 1 was never saved.
void lochk_compare_ckt_state();
// 1 when a DLATCH, DFF1 or MEMCELL output differs from slot 0's value.
int did_ff_values_change();
// Records the active output of every DLATCH, DFF1 and MEMCELL; returns 0.
int Lsave_state_ff_ovalues();
// 1 when one of those outputs differs from the record (or there is none).
int did_final_state_ff_ovalues_change();

// The good memories of the circuit into, from and against a slot.
void sim_save_ram_states(int slot);
void sim_restore_ram_states(int slot);
int sim_did_ram_states_change(int slot, int report);
