// Fault marking outside the fault simulator's own drops: the test
// generator's verdicts on a fault, suspension and reactivation of faults,
// the partial-scan load of a storage element, the counts of faults visible
// at element outputs, permanent insertion of one fault into the good
// machine, sorted fault_id arrays and the undetect list.
//
// Every entry taking a fault_id checks its element and origin index first
// and does nothing for an id that names no loaded fault origin.
#pragma once

#include <cstdint>

#include "sim/sim_fault.h"

struct num_descr;
struct sim_vec;
struct sim_bus;

// One give-up record of the test generator, newest first; never freed.
struct sim_undetect_entry {
  sim_undetect_entry* next;
  fault_id fault;
  uint8_t reason;
  uint8_t detail;
  int16_t limit;
};
extern sim_undetect_entry* sim_undetect_list;

// The origin of F, or null when F names no loaded fault origin.
fault_origin* sim_find_foa(fault_id f);

// The test generator found no test for F.
void sim_mark_undetectable_fault(fault_id f);
// The test generator's vectors detected F (DETECTED when hard detected).
void sim_mark_atg_detected_fault(fault_id f);
// F becomes ATG_GAVE_UP (4) or ATG_WONT (9); other statuses do nothing.
// Unless natg_flag is set, an undetect record is pushed.
void sim_mark_atg_give_up_fault(fault_id f, int status, int reason, int detail, int limit);
// An UNDETECTED fault returns to simulation after an attempt.
void sim_mark_atg_resim_fault(fault_id f);
// Converges F's memory state with the good machine when F sits on a memory.
void sim_drop_fault_ID(fault_id f);

// Suspends every UNDETECTED fault except F, collects their effects and
// reactivates F; 1 when F was found among the origins.
int sim_suspend_all_faults(fault_id f);
// Reactivates every SUSPENDED fault.
void sim_unsuspend_all_faults();
// Reactivates F when SUSPENDED: its faulty machine is rebuilt from the good
// one and its first fault event scheduled (or its element solved).
void sim_activate_fault_origin(fault_id f);

// A value V was loaded into DLATCH or DFF1 element `el` by a scan-in: every
// faulty machine of the cell takes V too, except those whose fault holds
// the output (a stuck output, a set or clear stuck active, a latch enable
// stuck open) and the effects of faults elsewhere that hold its set or
// clear active.
void sim_clear_pscan_ff_faults(int el, int value);

// Visible faults at element outputs (include_x: X faulty values count).
int sim_get_num_visible_origins(int* visible_effects);
int sim_get_el_num_visible_faults(int el, int first_only, fault_id* out, int include_x);
int sim_get_vec_num_visible_faults(sim_vec* vec, int include_x);
int sim_get_bus_num_visible_faults(sim_bus* bus, int include_x);
// 1 when F is hard visible at the output of any element of the list.
int sim_detected_by_scan_out(fault_id f, num_descr* list);

// Puts fault F permanently into the good machine (nothing for F = 0).
void sim_insert_all_faults(fault_id f);

// n + 1 zero-filled slots from m_alloc, filled by fill(n, array), the
// first n sorted with compare; the caller frees the array.
fault_id* sim_sort_foa_ptrs(int n, void (*fill)(int, fault_id*), int (*compare)(const void*, const void*));

// The undetect list: push a record; the newest record of F or null.
void sim_add_undetect_entry(fault_id f, int reason, int detail, int limit);
sim_undetect_entry* sim_get_undetect_entry(fault_id f);
