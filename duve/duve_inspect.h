// Arguments of the inspection commands (trace, show, tap and the two path
// commands): a plain name goes to the core's object-expression parser, a
// wildcard (optionally cast: "(net)", "(element)", "(pin)" ...) becomes a
// sequence of nets and elements, or of pins under a pin cast. Two slots:
// the first serves the single argument and the first point of a path, the
// second the second point (rewound after each full pass). Also the shared
// depth argument, extra-input warning, match header and pin report.
//
//     const char* cur = args;
//     if (!parse_selector(&cur, 1)) return;
//     ... depth or extra input ...
//     while (next_first_match()) if (first_selector.object) { ... }
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/xpt/sim_symtab.h"

struct inspect_regex;  // one compiled pattern of a slot

// The state of one argument slot.
struct inspect_selector {
  sim_symbol* object = nullptr;  // the current step's object (null: skip the step)
  int32_t calls = 0;             // steps since parsing; the first step makes it 1
  int32_t element_position = 0;  // last element examined; -1 excludes elements
  int32_t net_position = 0;      // last net examined; -1 excludes nets
  std::string pattern;           // anchored expression made from the wildcard
  std::string pin_text;          // under a pin cast: the text after the last point
  uint8_t pin_cast = 0;
  uint8_t wildcard = 0;
  // The slot's own compiled pattern and its own copy of a pin or
  // placeholder object (the core shares one symbol for each).
  std::shared_ptr<inspect_regex> compiled;
  sim_symbol own{};
  std::string own_name;
};

extern inspect_selector first_selector;
extern inspect_selector second_selector;
extern std::string inspect_token;   // token buffer of the inspection commands
extern int32_t second_match_count;  // second-point objects handled by a path command
extern uint8_t state_element_filter;  // 1: the first slot's wildcard yields DLATCH/DFF1 only

// Reads one argument at *cursor into slot 1 (first) or any other (second)
// and advances the cursor. 1 when ready for iteration; 0 when the command
// must stop (a message was printed, or no object).
int parse_selector(const char** cursor, int slot);

// One step of the first slot: 1 with the object in first_selector.object,
// 0 at the end (prints "No match." when nothing matched, or the interrupt
// notice).
int next_first_match();

// One step of the second slot; after returning 0 the slot is rewound.
int next_second_match();

// "\nMatch %d:\n" before each object of a wildcard first argument.
void print_match_header();

// Reads the optional depth after the object: default `fallback`. Prints
// "<number> Invalid depth '%s'. <word> command ignored." and returns 0
// for a token that is not a non-zero number in base 0 (the command ends).
int read_depth(const char* cursor, int fallback, int message, const char* word, int* depth);

// Warning "Extra input '%s'. Ignored." when text remains at `cursor`.
void warn_extra_input(const char* cursor, int message);

// The pin report: "\n", then the pin's net line, or the invalid-pin line.
// Returns the pin's net (> 0 or 0 for net 0) when the pin is valid, -1
// when the pin number is out of range (the object is done).
int print_pin_report(const sim_symbol* pin);

// The pin entry's direction (2 output, 0 input) of a valid pin object.
int pin_direction(const sim_symbol* pin);
