// Compiler temporaries "VHDL_TEMP__<n>" and the statements that fill them.
//
// Conversions, shifts, rotates, element lists used as operands and
// overlapping slice assignments are rewritten into assignments to
// temporary bit vectors that run before the statement using the result;
// those assignments go into the innermost statement level's before-list
// (vh_levels.h).
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// Temporaries made so far in this run; never reset, so the numbering runs
// through every source and entity of the run (the first is VHDL_TEMP__1).
extern int vhdl_temp_count;

// A new temporary bit-vector variable of width |vleft - vright| + 1 taken
// from value's bounds (value is not changed): inserted into currentscope
// with declared/used/assigned set and mark 1, of a fresh array type
// (w-1 downto 0) whose base is bit_vector, and filed as
// ((temporary) integer-type) under pkey_var of the current pof scope's
// owner.
id_record* add_new_temp(const yystype_record* value);
// The same for an explicit width (at least 1).
id_record* add_new_temp_width(std::int64_t width);

// Appends statements to the innermost before-list (nothing when no level is
// open). `statements` is a chain of cells whose cars are statements.
void append_to_before_list(slisp_object* statements);

// value carries a parenthesised element list (lparen_tok e1 ... en) used as
// an operand: its bits are assigned to a new temporary T of width n in the
// current before-list, and value then carries (c_or_bif_tok T T) with the
// bounds n-1 .. 0 and a fresh bit-vector type; the next closed level puts
// the before-list into both forms of its node. Any other value is left as
// it is. Returns value.
yystype_record* process_aggregate_operand(yystype_record* value);

// Appends to the list given by *head/*tail one statement
// (z_insert target t t (z_extract source s s)) per bit of the target range,
// t running from target_left towards target_right and s from source_left
// towards source_right.
void add_variable_assignment(id_record* target, std::int64_t target_left, std::int64_t target_right,
                             id_record* source, std::int64_t source_left, std::int64_t source_right,
                             slisp_object** head, slisp_object** tail);

}  // namespace vh
