// The unknown and conflict state listings: the command "unknowns", the
// per-vector stable-state test chosen by "stable_conflict", and the walk
// both use (also the IDDQ strobe validation's).
#pragma once

// The stable_conflict settings (`stable_conflict_option`,
// `stable_conflict_report`) are in sim/sim_control_settings.h.

// Listing kinds of sim_print_unknowns.
enum sim_unknowns_kind : int {
  SIM_UNK_REG = 1,       // unknowns held by storage elements
  SIM_UNK_CONFLICT = 2,  // C states and overridden passive values
  SIM_UNK_FLOAT = 3,     // floating nets feeding logic
  SIM_UNK_PULL = 4,      // overridden passive values
  SIM_UNK_UNKNOWNS = 5,  // unknown levels
  SIM_UNK_IDDQ = 6,      // conflict, float and pull
  SIM_UNK_ALL = 7,       // all of the above
  SIM_UNK_BIDIR = 8,     // C states at split bidirectional output ports
  SIM_UNK_IDDQ_STROBE = 9,  // the IDDQ strobe validation
};

// Walks every net once, counts those breaking the rules of `kind` (first
// rule that matches) and, with mode 2, prints one line each on sim_stdout.
// An interrupt ends the walk early with the count so far.
int sim_print_unknowns(int kind, int mode);

// Handlers of "unknowns" and "stable_conflict" and their help texts.
void unknowns_cmd(char* args);
void stable_conflict_cmd(char* args);
extern const char* const unknowns_help;
extern const char* const stable_conflict_help;
