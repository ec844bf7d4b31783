// Pin lists of the entity (or process) being declared: the running pin
// number, the output, input and bidirectional port lists, the model
// pin-number list saved on the owner and the pin-number check at the end of
// an entity declaration.
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// One pin list: port identifiers in declaration order, also chained
// through their `next` words.
struct pin_list {
  slisp_object* head = nullptr;
  cons_cell* tail = nullptr;
};

extern pin_list output_pins;         // out and buffer ports
extern pin_list input_pins;          // in ports
extern pin_list bidirectional_pins;  // inout ports
extern std::int32_t pin_number;      // last pin number given
extern std::int32_t total_pin_count; // pins of the three lists, set by the checks
extern const char* entity_name;      // owner of the scope at the end of the entity

// Start of an entity declaration or a process: pin number and count 0, the
// three pin lists emptied.
void init_entity_declaration();

// The next pin number (1, 2, ...).
std::int32_t inc_pin_number();

// Appends the identifiers held in `value` (head..tail) to the pin list of
// the mode token (buffer/out, in, inout); the old tail's `next` is set to
// the first new identifier. Another token prints an internal-error line to
// standard output and changes nothing.
void link_pin_list(yystype_record* value, int mode_token);

// Appends the identifier list of `second` to that of `first` (list cells and
// `next` words) when `first` holds a non-empty list; `first` then ends where
// `second` ended.
void link_id_list(yystype_record* first, yystype_record* second);

// Saves a pin list on the current scope's owner (kind 23 inputs, 24 outputs,
// 25 bidirectional) and inserts each port's first pin number into the
// owner's sorted model pin-number list; a number given twice is error 153
// and ends the saving of this list.
void put_model_pin_nums(const pin_list& pins, int kind);

// End of an entity declaration: saves the three lists, checks that the pin
// numbers are 1..total (errors 155, 156; 159 for a number below 1) and sets entity_name. Writes no
// file.
void generate_cdl_file();

}  // namespace vh
