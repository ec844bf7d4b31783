// Breakpoints of a run: every point of simulated time that is not a net
// event (end of a vector cycle, strobe times, the time the next vector is
// taken, event-vector groups, the run command's stop time and the user's
// stop points), the earliest pending breakpoint time that the run loops
// watch, the user commands stop, when, delete, info breakpoints and
// break_unknown, and the to-unknown test of break_unknown.
//
// Breakpoints are executed by sim_execute_breakpnt (sim_run.h).
#pragma once

#include <cstdint>

#include "sim/kernel/sim_run_state.h"

struct cmd_line;
struct event_link;
struct sim_bvc_event;
struct sim_bvc_repeat;

// Kinds of breakpoints (`sim_breakpnt_kind`).
enum sim_breakpnt_kind : int {
  SIM_BREAK_TIME = 1,        // user time breakpoint; the run command's (number 0)
  SIM_BREAK_VECTOR = 2,      // user vector breakpoint
  SIM_BREAK_STROBE = 3,      // strobe the outputs (timeplate)
  SIM_BREAK_CYCLE = 4,       // end of the vector cycle
  SIM_BREAK_INPUT = 5,       // take the next vector input
  SIM_BREAK_BVC_EVENT = 6,   // apply an event-vector group
  SIM_BREAK_BVC_REPEAT = 7,  // run an event-vector repeat block
};

// One breakpoint.
struct sim_breakpnt {
  sim_breakpnt* next;
  cmd_line* when_body;         // commands run when it fires (user breakpoints)
  sim_bvc_event* bvc_event;    // kind 6
  sim_bvc_repeat* bvc_repeat;  // kind 7
  uint32_t number;             // 1, 2, ... for user breakpoints; 0 internal
  double increment;            // 0 one-shot; else time units (vectors for kind 2)
  double time;                 // due time in time units (0 for kind 2)
  int vector;                  // due vector of kind 2
  int kind;                    // sim_breakpnt_kind
  uint32_t done;               // 1 once a one-shot breakpoint fired
};

extern sim_breakpnt* sim_breakpnt_list;
extern int sim_breakpnt_count;           // the last user number given; only grows
// next_breakpnt_timestep and break_on_to_unknown: kernel/sim_run_state.h.

// Creates a breakpoint (numbered when `user` is non-zero) and appends it.
// Kind 1 before the current time (20301) and kind 2 not after the current
// vector (20302) are refused with a warning: null.
sim_breakpnt* sim_add_user_breakpnt(int user, double increment, double time, int vector, int kind);
// Creates an event-vector breakpoint (kind 6 when `event` is given, else
// kind 7 at the repeat's time) at the front of the list; the caller
// recomputes the next time.
sim_breakpnt* sim_add_bvc_breakpnt(sim_bvc_event* event, sim_bvc_repeat* repeat, double time);
// Unlinks a breakpoint, frees its body and event-vector records and
// recycles it; recomputes the next time. Returns the record (null for null).
sim_breakpnt* sim_delete_breakpnt(sim_breakpnt* bp);
// Removes every done kind-6 breakpoint.
void sim_delete_bvc_breakpnts();
// Recomputes next_breakpnt_timestep.
void sim_update_next_breakpnt();
// Kinds 1 and 2: the first breakpoint carrying the number, any kind; other
// kinds: the first of that kind carrying the number. Null when none.
sim_breakpnt* sim_locate_breakpnt(int number, int kind);
// The vector `n` vectors after `from`, held at INT_MAX (a vector no run
// reaches) where the sum would pass it: for a stop asked for that far
// ahead, which must not wrap round to a vector already passed.
int sim_vector_after(int from, int n);
// Fires a breakpoint's advance: one-shot ones become done; repeating ones
// move by their increment, and past 9e15 become time 1 and done.
void sim_advance_breakpnt(sim_breakpnt* bp);

// The break_unknown test of one good event, called by update_pins before
// the net takes the value while break_on_to_unknown is set: prints the
// to-unknown line and sets stop reason 9 and interactive_mode.
void test_break_on_to_unknown(event_link* event);

// Registers stop, when, delete, info breakpoints and break_unknown.
void initialize_breakpnt();

// The command handlers (argument text or null).
void stop_cmd(char* args);
void when_cmd(char* args);
void delete_cmd(char* args);
void info_breakpoints_cmd(char* args);
void break_unknown_cmd(char* args);
