// Fault detection at strobes: for one strobed net, the faults whose value
// a tester would see differ from the good machine's (hard detection) or
// might see differ (possible detection); the counts on the fault origins,
// the drops at the thresholds and the detected-fault list (dct_file). Also
// the detection by supply current (IDDQ) and the scan-out visibility test.
//
// Only the driver element of a strobed net is visited: its fault origins
// and its fault effects. Dropped faults keep their records until the next
// garbage collection (vozo_garbage_collection).
#pragma once

#include <cstdint>
#include <cstdio>

#include "sim/sim_fault.h"

struct num_descr;
struct sim_nv_option;

// Detection kinds: what observed the net.
inline constexpr int SIM_DETECT_STROBE = 1;
inline constexpr int SIM_DETECT_SCAN_OUT = 2;
inline constexpr int SIM_DETECT_IDDQ = 3;

// The test generator's target: only this fault is detected (0: every fault).
extern fault_id sim_atg_rtest_detect_only_fault_ID;
// Non-zero: the detected-fault lines take the compact form (no names).
extern int sim_dct_compact;  // a kernel setting (sim_kernel_settings.cpp), set by the dct command
// The strobe condition list of "no_detect_strobe": no scan-out detection
// while it is active for the current vector.
// (sim_nv_option_no_detect_strobe: kernel/sim_nv_option.h)
#include "sim/kernel/sim_nv_option.h"

// IDDQ detection options and counters (the IDDQ strobes set and read them).
extern int sim_iddq_sa01_detect;           // stuck-at faults seen by supply current
extern int sim_iddq_bus_conflict_detect;   // bus conflicts of faulty machines seen by supply current
extern int sim_iddq_detected_faults;       // faults first hard detected by IDDQ
extern int sim_iddq_vector_detections;     // IDDQ detections counted at this vector

// Counters of the scan-out observation (pscan_struct's run-time counters).
int& sim_scan_out_detected_count();
int& sim_scan_out_probable_count();

// Detects at one strobed net (kind 1); nothing during a trial good-machine
// simulation. Called by the timeplate and event-file strobes.
void sim_fault_detect_strobe(int net);
// Called by sim_fault_detect_strobe instead of its detection at the net
// (null: the fault simulation detects): while the test generator applies
// vectors for the good machine only, it records there the detections its
// own simulation decided, in the strobes' order.
extern void (*sim_fault_detect_strobe_hook)(int net);

// Detects at the output nets of a list of storage elements (kind 2), then
// flushes dct_file and collects garbage. A node whose skip flag is set only
// has the flag cleared. Nothing during a trial simulation, for an empty
// list or while "no_detect_strobe" is active.
void print_detected_faults_np(num_descr* list);

// The IDDQ check of every net when an IDDQ option is on; with `record`
// the detections are counted on the origins (then dct_file is flushed and
// garbage collected), else only counted in sim_iddq_vector_detections.
void sim_detect_faults_by_iddq(int record);
void sim_detect_faults_by_iddq_on_net(int net, int record);

// The strobe check of one net with a detection kind.
void sim_detect_faults_on_net(int net, int kind);

// Counts one detection (result 1 hard, 2 possible) of the fault of `o`
// on `net` with the faulty value seen; drops at the thresholds.
void sim_record_fault_detection(fault_origin* o, int net, int result, int faulty_value, int kind);

// Writes the detected-fault line of `o` seen on `net` to dct_file (nothing
// when no list is written).
void print_detected_fault_line(fault_origin* o, int net, int faulty_value, int kind);
// The same line into `out` (tests and other writers).
void sim_write_detected_fault_line(std::FILE* out, fault_origin* o, int net, int faulty_value, int kind);

// 1 when fault F is simulated and its value on element `el`'s output net
// is hard detected against the good value; else 0.
int sim_fault_visible_at_el_output(int el, fault_id f);

// The table of detection results under tester_detects_z, and the result
// for one good and faulty value (after the strength reduction under
// ignore_strg_detect).
int sim_detect_result(int good, int faulty);
