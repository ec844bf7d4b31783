// Breakpoint list, next breakpoint time and the breakpoint commands (see
// sim_breakpnt.h).
#include "sim/stimulus/sim_breakpnt.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_links.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_bvc_input.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_stimulus_settings.h"

// Keeps the breakpoints in one linked list and boils them down to a single time,
// next_breakpnt_timestep. Records are taken from a free list, linked in by the add functions,
// moved on or marked done by sim_advance_breakpnt, and put back on the free list when deleted. The
// stop, when and delete commands turn text into calls on these functions. A change to a record's
// time or done flag leaves next_breakpnt_timestep stale until sim_update_next_breakpnt runs:
// adding a user breakpoint and sim_delete_breakpnt do that themselves, while the event-vector add,
// the bulk removal and the advance leave it to their caller.
sim_breakpnt* sim_breakpnt_list = nullptr;
int sim_breakpnt_count = 0;

namespace {

// Deleted records are kept for reuse, never freed.
sim_breakpnt* sim_breakpnt_free_list = nullptr;

// A recycled record still holds its old number, times and pointers, so it is reset to all zeros
// here just as a new one is. Callers set only the fields their kind needs.
sim_breakpnt* new_breakpnt() {
  sim_breakpnt* bp = sim_breakpnt_free_list;
  if (bp != nullptr) sim_breakpnt_free_list = bp->next;
  else bp = new sim_breakpnt;
  *bp = sim_breakpnt{};
  return bp;
}

// Walks to the last link, so user breakpoints stay in the order they were created. Event-vector
// ones go in at the front instead.
void append(sim_breakpnt* bp) {
  sim_breakpnt** tail = &sim_breakpnt_list;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = bp;
}

void print_breakpnt_list() {
  if (sim_breakpnt_list == nullptr) {
    std::fprintf(sim_stdout, "\nNo breakpoints.\n");
    return;
  }
  std::fprintf(sim_stdout, "\nNumber  Type               (Increment)\n");
  for (const sim_breakpnt* bp = sim_breakpnt_list; bp != nullptr; bp = bp->next) {
    // Number 0 marks internal breakpoints, such as the run command's stop time, which are kept out
    // of the user's listing.
    if ((bp->kind != SIM_BREAK_TIME && bp->kind != SIM_BREAK_VECTOR) || bp->number == 0) continue;
    std::fprintf(sim_stdout, " # %-5d", static_cast<int>(bp->number));
    if (bp->kind == SIM_BREAK_TIME) std::fprintf(sim_stdout, "Time   %6.0f", bp->time);
    else std::fprintf(sim_stdout, "Vector %10d", bp->vector);
    if (bp->increment != 0) std::fprintf(sim_stdout, "   +%6.0f", bp->increment);
    // A one-shot breakpoint that has fired stays in the list, and keeps its number, until it is
    // deleted.
    if (bp->done) {
      if (bp->increment == 0) std::fprintf(sim_stdout, "             ");
      std::fprintf(sim_stdout, "  Already Executed");
    }
    std::fprintf(sim_stdout, "\n");
  }
}

}  // namespace

// Clears whichever of time and vector the kind does not use, so a record never carries a due point
// of the wrong sort. Both checks come before a record is taken, so a refused request uses up
// neither a record nor a number.
sim_breakpnt* sim_add_user_breakpnt(int user, double increment, double time, int vector, int kind) {
  if (kind == SIM_BREAK_TIME) {
    if (time < wheel_timestep) {
      sim_xpt_err(2, 20301, "Stop time %6.0f must be greater than current time %6.0f [%6.0f ps] (command ignored).",
                  time, wheel_timestep, timestep);
      return nullptr;
    }
    vector = 0;
  } else if (kind == SIM_BREAK_VECTOR) {
    if (vector <= vector_count) {
      sim_xpt_err(2, 20302, "Stop vector %d must be greater than current vector count %d (command ignored).", vector,
                  vector_count);
      return nullptr;
    }
    time = 0;
  }
  sim_breakpnt* bp = new_breakpnt();
  // Numbers come from a counter that only grows, so a deleted breakpoint's number is not given out
  // again.
  bp->number = user ? static_cast<uint32_t>(++sim_breakpnt_count) : 0;
  bp->increment = increment;
  bp->time = time;
  bp->vector = vector;
  bp->kind = kind;
  append(bp);
  sim_update_next_breakpnt();
  return bp;
}

// The event decides the kind: when it is given, repeat is ignored. The record takes over the event
// or repeat, which sim_delete_breakpnt later frees.
sim_breakpnt* sim_add_bvc_breakpnt(sim_bvc_event* event, sim_bvc_repeat* repeat, double time) {
  sim_breakpnt* bp = new_breakpnt();
  if (event != nullptr) {
    bp->kind = SIM_BREAK_BVC_EVENT;
    bp->bvc_event = event;
    bp->time = time;
  } else {
    bp->kind = SIM_BREAK_BVC_REPEAT;
    bp->bvc_repeat = repeat;
    bp->time = repeat != nullptr ? repeat->time : 0;
  }
  bp->next = sim_breakpnt_list;
  sim_breakpnt_list = bp;
  return bp;
}

sim_breakpnt* sim_delete_breakpnt(sim_breakpnt* bp) {
  if (bp == nullptr) return nullptr;
  // Walking the links rather than the records lets the head be removed like any other entry.
  for (sim_breakpnt** p = &sim_breakpnt_list; *p != nullptr; p = &(*p)->next) {
    if (*p == bp) {
      *p = bp->next;
      break;
    }
  }
  free_command_lines(&bp->when_body);
  if (bp->bvc_event != nullptr) sim_free_bvc_event(bp->bvc_event);
  if (bp->bvc_repeat != nullptr) sim_free_bvc_repeat(bp->bvc_repeat);
  // The freed pointers are cleared because the record lives on in the free list.
  bp->bvc_event = nullptr;
  bp->bvc_repeat = nullptr;
  // From here next leads into the free list, so a caller walking the breakpoint list must fetch
  // the following record before deleting this one. The returned record may be handed out again by
  // the next add.
  bp->next = sim_breakpnt_free_list;
  sim_breakpnt_free_list = bp;
  sim_update_next_breakpnt();
  return bp;
}

// Removes in a single pass what sim_delete_breakpnt would do with a fresh list walk per record.
// After an unlink p stays where it is, since it already refers to the following record; it
// advances only past records that are kept.
void sim_delete_bvc_breakpnts() {
  sim_breakpnt** p = &sim_breakpnt_list;
  while (*p != nullptr) {
    sim_breakpnt* bp = *p;
    if (bp->kind == SIM_BREAK_BVC_EVENT && bp->done) {
      *p = bp->next;
      if (bp->bvc_event != nullptr) sim_free_bvc_event(bp->bvc_event);
      bp->bvc_event = nullptr;
      free_command_lines(&bp->when_body);
      bp->next = sim_breakpnt_free_list;
      sim_breakpnt_free_list = bp;
    } else {
      p = &bp->next;
    }
  }
}

// Takes the smallest due time that is not yet past, or SIM_MAX_TIME when nothing is pending. With
// the clock at 100 and breakpoints due at 50, 100 and 300, the result is 100: the one at 50 is
// skipped, and one due right now still counts.
void sim_update_next_breakpnt() {
  double next = SIM_MAX_TIME;
  for (const sim_breakpnt* bp = sim_breakpnt_list; bp != nullptr; bp = bp->next) {
    if (bp->done) continue;
    // A vector breakpoint has no due time; its time field is 0 and would otherwise be taken as a
    // real time 0 at the start of a run.
    if (bp->kind == SIM_BREAK_VECTOR) {
      // A vector-1 breakpoint can only fire at the very start.
      if (bp->vector == 1 && wheel_timestep == 0) next = 0;
      continue;
    }
    if (bp->time >= wheel_timestep && bp->time < next) next = bp->time;
  }
  next_breakpnt_timestep = next;
}

// The commands pass SIM_BREAK_TIME to mean any breakpoint with this number, so a vector breakpoint
// is found as well.
sim_breakpnt* sim_locate_breakpnt(int number, int kind) {
  for (sim_breakpnt* bp = sim_breakpnt_list; bp != nullptr; bp = bp->next) {
    if (bp->number != static_cast<uint32_t>(number)) continue;
    if (kind == SIM_BREAK_TIME || kind == SIM_BREAK_VECTOR || bp->kind == kind) return bp;
  }
  return nullptr;
}

int sim_vector_after(int from, int n) {
  // The sum is made in 64 bits because INT_MAX plus 1 does not fit an int; that case returns
  // INT_MAX.
  const int64_t v = static_cast<int64_t>(from) + n;
  return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// Moves the due point from its previous value, not from the current time, so repeats keep an even
// spacing. A breakpoint due at 150 with increment 50 moves to 200, then 250. The caller must
// recompute the next breakpoint time afterwards.
void sim_advance_breakpnt(sim_breakpnt* bp) {
  if (bp->increment == 0) {
    bp->done = 1;
  } else if (bp->kind == SIM_BREAK_VECTOR) {
    bp->vector = sim_vector_after(bp->vector, static_cast<int>(bp->increment));
  } else if (bp->time + bp->increment > SIM_MAX_TIME) {
    bp->time = 1;
    // Marking it done is what retires it, since sim_update_next_breakpnt skips done records
    // whatever their time.
    bp->done = 1;
  } else {
    bp->time += bp->increment;
  }
}

// Must run while the net still holds its old value, because the test compares old with new. It
// passes only when ACTIVE maps the new value to LS_AX and the old one to something else; modes 1
// and 3 narrow that further.
void test_break_on_to_unknown(event_link* event) {
  if (event->value == LS_FX || break_on_to_unknown == 0) return;
  const sim_net& net = net_array[event->net];
  // No change of value, no driver, or a frozen net means there is nothing to report.
  if (event->value == net.value || net.drivers == 0 || (net.flags & SIM_NET_FROZEN)) return;
  if (ACTIVE[net.value] == LS_AX || ACTIVE[event->value] != LS_AX) return;
  // Mode 1 reports only nets whose driving element holds state; a net without a usable driver
  // number is passed over.
  if (break_on_to_unknown == 1) {
    const int driver = sim_get_net_driver_el_num(event->net);
    if (driver <= 0 || !sim_el_has_state(driver)) return;
  }
  if (break_on_to_unknown == 3 && event->value != LS_C) return;
  std::fprintf(sim_stdout, "Net %s is changing from %s to %s during vector %d at time %6.0f delta %d.\n",
               sim_get_net_name(event->net), logic_state_str[net.value], logic_state_str[event->value], vector_count,
               wheel_timestep, delta_count);
  sim_stop_flag = SIM_STOP_TO_UNKNOWN;
  interactive_mode = 1;
}

// ---- commands ----

void stop_cmd(char* args) {
  if (args == nullptr) {
    print_breakpnt_list();
    return;
  }
  const char* p = args;
  std::string tok;
  if (!get_token(&p, tok, 0)) {
    print_breakpnt_list();
    return;
  }
  int kind = SIM_BREAK_TIME;
  if (xpt_strcaseeq(tok.c_str(), "on")) {
    if (!get_token(&p, tok, 0)) {
      sim_xpt_err(2, 20304, "Invalid stop on value (command ignored).");
      return;
    }
    // After 'on' a bare number means a vector; only the word 'time' switches back.
    kind = SIM_BREAK_VECTOR;
    if (xpt_strcaseeq(tok.c_str(), "vector")) {
      if (!get_token(&p, tok, 0)) {
        sim_xpt_err(2, 20306, "Invalid stop value (command ignored).");
        return;
      }
    } else if (xpt_strcaseeq(tok.c_str(), "time")) {
      kind = SIM_BREAK_TIME;
      if (!get_token(&p, tok, 0)) {
        sim_xpt_err(2, 20307, "Invalid stop value (command ignored).");
        return;
      }
    }
  } else {
    // 'at' is optional and leaves the kind at time unless 'vector' follows.
    if (xpt_strcaseeq(tok.c_str(), "at") && !get_token(&p, tok, 0)) {
      sim_xpt_err(2, 20305, "Invalid stop at value (command ignored).");
      return;
    }
    if (xpt_strcaseeq(tok.c_str(), "vector")) {
      kind = SIM_BREAK_VECTOR;
      if (!get_token(&p, tok, 0)) {
        sim_xpt_err(2, 20306, "Invalid stop value (command ignored).");
        return;
      }
    } else if (xpt_strcaseeq(tok.c_str(), "time")) {
      if (!get_token(&p, tok, 0)) {
        sim_xpt_err(2, 20307, "Invalid stop value (command ignored).");
        return;
      }
    }
  }
  // get_token cuts "+" as a token of its own; the number follows it.
  const bool relative = tok[0] == '+';
  std::string value = relative ? tok.substr(1) : tok;
  if (relative && value.empty() && !get_token(&p, value, 0)) {
    sim_xpt_err(2, 20308, "Invalid stop value (command ignored).");
    return;
  }
  int error = 0;
  const int n = sim_get_token_int(value.c_str(), &error, 0);
  if (error) {
    sim_xpt_err(2, 20309, "Invalid stop value (command ignored).");
    return;
  }
  // An increment of 0 marks a one-shot record, so a relative 0 could not be stored as a repeating
  // stop.
  if (relative && n == 0) {
    sim_xpt_err(2, 20310, "Invalid zero increment value (command ignored).");
    return;
  }
  // A relative value serves twice, as the distance to the first stop and as the repeat interval.
  // At time 100, 'stop +50' is due at 150 and repeats every 50; 'stop 150' is due once.
  const double inc = relative ? n : 0;
  if (kind == SIM_BREAK_TIME)
    sim_add_user_breakpnt(1, inc, relative ? wheel_timestep + n : static_cast<double>(n), 0, kind);
  else
    sim_add_user_breakpnt(1, inc, 0, relative ? sim_vector_after(vector_count, n) : n, kind);
}

void info_breakpoints_cmd(char*) { print_breakpnt_list(); }

void delete_cmd(char* args) {
  const char* p = args;
  std::string tok;
  if (args == nullptr || !get_token(&p, tok, 0)) {
    sim_xpt_err(2, 20311, "Argument should be breakpoint numbers or 'all' (command ignored).");
    return;
  }
  if (xpt_strcaseeq(tok.c_str(), "all")) {
    // Deleted numbers leave gaps; for those the lookup gives null, which sim_delete_breakpnt
    // accepts.
    for (int n = 1; n <= sim_breakpnt_count; ++n) sim_delete_breakpnt(sim_locate_breakpnt(n, SIM_BREAK_TIME));
    return;
  }
  // Each number is handled as it is read, so deletions made before a malformed argument stand. An
  // unknown number is only reported and the loop goes on.
  do {
    int error = 0;
    const int n = sim_get_token_int(tok.c_str(), &error, 0);
    if (error) {
      sim_xpt_err(2, 20312, "Arguments must be breakpoint numbers (remainder of command ignored).");
      return;
    }
    sim_breakpnt* bp = sim_locate_breakpnt(n, SIM_BREAK_TIME);
    if (bp == nullptr) sim_xpt_err(2, 20313, "No breakpoint number %d (delete %d ignored).", n, n);
    else sim_delete_breakpnt(bp);
  } while (get_token(&p, tok, 0));
}

void when_cmd(char* args) {
  if (args == nullptr) return;
  // This command frees the breakpoint's old body, so it is refused while breakpoint commands are
  // being executed.
  if (sim_ex_breakpnt_commands) {
    sim_xpt_err(2, 20314, "Nested 'when' commands are not allowed (inner 'when' ignored).");
    return;
  }
  const char* p = args;
  while (*p == ' ' || *p == '\t') ++p;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  // The digits must end at a blank or at the end of the text: '12' and '12 x' give 12, while '12x'
  // is refused.
  if (p == digits || (*p != '\0' && *p != ' ' && *p != '\t')) {
    sim_xpt_err(2, 20315, "Argument must be an integer breakpoint number (command ignored).");
    return;
  }
  int error = 0;
  const int n = sim_get_token_int(std::string(digits, p).c_str(), &error, 10);
  sim_breakpnt* bp = error ? nullptr : sim_locate_breakpnt(n, SIM_BREAK_TIME);
  if (bp == nullptr) {
    sim_xpt_err(2, 20316, "No breakpoint number %d (command ignored).", n);
    return;
  }
  // The prompt appears only when commands come from standard input, not when they are read from
  // another source.
  if (sim_stdin == stdin) {
    std::fprintf(sim_stdout,
                 "Type commands for when breakpoint %d is hit, one per line.\nEnd with a line containing just 'end'.\n",
                 n);
    std::fflush(sim_stdout);
  }
  cmd_line* body = sim_control_links.read_command_lines();
  // A second 'when' replaces the earlier commands instead of adding to them.
  free_command_lines(&bp->when_body);
  bp->when_body = body;
}

void break_unknown_cmd(char* args) {
  const char* p = args;
  std::string tok;
  if (args != nullptr && get_token(&p, tok, 0)) {
    // The first letter alone decides, in either case, so 'r' and 'reg' both give 1. Anything not
    // recognised, 'off' included, gives 0.
    const char c = tok[0];
    if (c == '1' || c == 'R' || c == 'r' || xpt_strcaseeq(tok.c_str(), "reg")) break_on_to_unknown = 1;
    else if (c == '2' || c == 'A' || c == 'a' || xpt_strcaseeq(tok.c_str(), "all")) break_on_to_unknown = 2;
    else if (c == '3' || c == 'C' || c == 'c' || xpt_strcaseeq(tok.c_str(), "conflict")) break_on_to_unknown = 3;
    else break_on_to_unknown = 0;
  }
  // Indexed by the flag itself, so the order must match the values 0 to 3 set above.
  static const char* const names[] = {"off", "reg", "all", "c"};
  std::fprintf(sim_stdout, "Breakpoint on to-X or to-C events flag is %s.\n", names[break_on_to_unknown]);
}

void initialize_breakpnt() {
  // With dfta_flag set the commands are listed under the fault help class and break_unknown is not
  // registered.
  const int cls = dfta_flag ? SIM_HELP_FAULTS : SIM_HELP_BREAKPOINTS;
  if (!dfta_flag)
    add_com("break_unknown", cls, break_unknown_cmd,
            "Set/show the option to issue a breakpoint when nets go unknown.\nTo show the option, use the command "
            "without an argument.  The option\nvalue can be changed to 'off', 'reg', 'all' or 'c'. With 'all', "
            "a\nbreakpoint will occur when any net executes a non-X to X event.\nWith 'reg', the breakpoint will be "
            "issued only when flip-flop or latch\nelements go to the X state.  With 'c', a breakpoint will be "
            "issued\nwhen any bus conflict state (C) event is executed.");
  add_com("delete", cls, delete_cmd,
          "Delete breakpoint (stop command).  Use 'stop' to see\nthe current breakpoint list.  Each breakpoint has an "
          "integer id.\nEnter 'delete id' to delete one or more breakpoints.  Enter 'delete all'\nto delete all "
          "breakpoints.");
  add_info("breakpoints", info_breakpoints_cmd, "List existing breakpoints and their status.");
  add_com("when", cls, when_cmd,
          "Specify commands to be executed when a breakpoint is hit.\nGive breakpoint id number as argument after "
          "'when'. Breakpoint id numbers\ncan be printed by entering a 'stop' command without any arguments.  "
          "The\ncommands themselves follow starting on the next line.  End with a line\ncontaining just 'end'.  "
          "Double dashes '--' can be used to begin a\ncomment.  The comment is not saved or executed.");
  add_com("stop", cls, stop_cmd,
          "Stop simulation at an absolute or a relative time which should\nalready be scaled by the time scale "
          "factor. Simulation can also be stopped \non a vector.  A relative time or vector is indicated by a "
          "'+'.  The breakpoint\nwill be repeated if the '+' prefaces the time or vector number.\n 'Stop [at] [+] "
          "time', or 'stop on [+] vector'.\nEach stop breakpoint is given a number that can be used in the 'delete' "
          "and\n'when' commands.  The current stop breakpoint list is printed if no argument\nis used with the stop "
          "command.");
}
