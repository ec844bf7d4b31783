// Event vector (BVC) files as the vector input: a header with the
// timescale, a symbol list (nets and the scan data symbols KYP_SCAN_IN and
// KYP_SCAN_OUT), optional repeat blocks and a stream of timed events. Input
// values (E, F) go straight into the event queue, one timeplate period at a
// time; expected values (A, B) and scan data become BVC event breakpoints
// that the breakpoint execution hands back here.
#pragma once

#include <cstdint>
#include <vector>

struct sim_breakpnt;

// Event kinds.
inline constexpr int BVC_E = 1, BVC_F = 2, BVC_A = 3, BVC_B = 4, BVC_N = 5;

// One event.
struct sim_bvc_event {
  std::vector<uint8_t> values;  // one logic state per value (0 1 2 8, 5 "*")
  int kind = 0;
  int id = 0;
  double time = 0;     // the increment read from the line, in time units
  int repeat = 0;      // 1: owned by a repeat block (reused every iteration)
  int count = 0;
  int msi = 0, lsi = 0;
  int line = 0;        // line of the vector source
};

// One repeat block.
struct sim_bvc_repeat {
  sim_bvc_repeat* next = nullptr;
  std::vector<sim_bvc_event> events;
  double time = 0;     // start time of the first iteration (absolute)
  int count = 0;
  int done = 0;        // iterations done
};

// Reads the header, symbols and repeats (stop reason 6 on errors); with the
// flag, the timeplate's strobe breakpoints are deleted.
void sim_read_bvc_header(int remove_strobes = 1);
// Schedules the events up to the next period boundary.
void sim_read_bvc_vector();
// Schedules one event at an absolute time.
void sim_schedule_bvc_event(sim_bvc_event* event, double time);
// Applies a due event (scan data, strobes).
void sim_execute_bvc_event(sim_bvc_event* event);
// Runs a due repeat block and moves its breakpoint.
void sim_execute_bvc_repeat(sim_breakpnt* bp);
// Release an event (not one owned by a repeat) and a repeat block.
void sim_free_bvc_event(sim_bvc_event* event);
void sim_free_bvc_repeat(sim_bvc_repeat* repeat);
// Forgets the reader state (a new file; tests).
void sim_bvc_reset();
