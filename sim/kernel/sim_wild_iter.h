// The wildcard iterator of the command arguments. A wildcard name ("*" any
// text within one hierarchy level, "~" any text, "#" a decimal number)
// matches, in this order: nets by number, elements by number, pins (for a
// pattern element.pin: the pins of the matching elements, labelled by
// number when the pin part is made of digits and "#" only, else by pin
// name), then vectors, buses, timeplates and (in the test generator)
// behavioural variables in symbol-table order. A cast limits the search to
// its own kind. Net and element names follow the circuit's case rule (case
// ignored only for circuits compiled from VHDL); pin labels and the other
// kinds ignore case.
#pragma once

#include <memory>
#include <string>

struct sim_symbol;

// One iteration; opaque state.
struct sim_wild_iter {
  int cast_kind = 0;    // kind of the cast, 0 for none
  int wanted_kind = 0;  // kind the caller asked for, 0 for any
  int cur_kind = 0;     // kind being searched; 0 when the iterator is idle
  int net_pos = 0, el_pos = 0, pin_el_pos = 0, pin_pos = 0;
  sim_symbol* current = nullptr;  // the last result
  std::string pattern;
  struct compiled;
  std::shared_ptr<compiled> re;  // the compiled forms of the pattern
};

// The one iterator shared by all commands.
extern sim_wild_iter sim_wild_a;

// Starts an iteration over `pattern` (null: only resets the iterator).
void sim_init_wild_symbol(sim_wild_iter* it, const char* pattern, int wanted_kind, int cast_kind);

// The next match, or null when there is none (the iterator is then reset).
sim_symbol* sim_get_next_wild_symbol(sim_wild_iter* it, int wanted_kind);

// Resets the iterator.
void sim_clear_wild_symbol(sim_wild_iter* it);

// 1 while an iteration is under way.
inline int sim_wild_active(const sim_wild_iter* it) { return it->cur_kind != 0; }
