// The dialect's shift and rotate functions and inc/dec procedures.
//
// shift(e, count, L|R, '0'|'1'|S) and rotate(e, count, L|R) are checked
// and rewritten into one assignment per bit of a result temporary R, in
// the current before-list; the call becomes (c_or_bif_tok R call). A
// shift moves the bits towards the left or right of the written order,
// whatever the vector's direction; vacated places get the fill ('0', '1'
// or S, the source's leftmost bit); a rotate wraps them around. inc and
// dec calls are only checked.
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// Bit `index` of a source: (z_extract v index index) for a variable, the
// read copy of element name(index) for a vector signal or port; NULL
// otherwise (compiler error 2 for a wrong type or class).
slisp_object* get_element(id_record* source, std::int64_t index);

// Fill result with the rewritten shift/rotate call, or an empty result
// (status 0) after the messages 124-136.
void shift_func(yystype_record* result, yystype_record* arguments);
void rotate_func(yystype_record* result, yystype_record* arguments);
// The rewriting of a checked shift call (fill code 0, 1 or 2 for S).
void replace_shift(yystype_record* result, yystype_record* arguments, std::int64_t n, std::int64_t count,
                   id_record* direction, int fill);

// Append (z_insert R k k V) for every source position, left to right, to
// the current before-list; the source runs from `left` to `right`.
void add_shift_left_assignment(id_record* r, id_record* source, std::int64_t left, std::int64_t right,
                               std::int64_t count, slisp_object* fill);
void add_shift_right_assignment(id_record* r, id_record* source, std::int64_t left, std::int64_t right,
                                std::int64_t count, slisp_object* fill);
void add_rotate_left_assignment(id_record* r, id_record* source, std::int64_t left, std::int64_t right,
                                std::int64_t count, std::int64_t n);
void add_rotate_right_assignment(id_record* r, id_record* source, std::int64_t left, std::int64_t right,
                                 std::int64_t count, std::int64_t n);

// Checks a call of inc or dec (errors 49, 50, 112); always NULL.
slisp_object* inc_or_dec(id_record* procedure, slisp_object* arguments);
// The signal test of inc/dec: the signal must be an inout port.
void signal_inc_or_dec(id_record* procedure, id_record* signal);

}  // namespace vh
