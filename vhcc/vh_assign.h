// Variable and signal assignments built in the statement vocabulary.
//
// target := value and target <= waveform end here: the target is checked
// for the right kind of object and the assignment becomes one node when it
// moves a whole object, or one assignment per bit for slices, vectors from
// expressions and every vector signal. A value that reads the target
// variable over an overlapping range (the flag `overlapped`) goes through a
// temporary first. Counts and indexes are computed in 64 bits; a value
// narrower than its target is error 77 and builds nothing.
//
// Target and value are parser values: the object in `head` (an identifier,
// a z_extract node or a signal slice node), `vtype`, the bounds `vleft` and
// `vright`, and for values the status. A waveform carries in `head` a list
// of items (assign_tok target value (delay_tok d)).
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// The node or block of target := value, or NULL (wrong target, no value,
// failed count test).
slisp_object* variable_assignment(yystype_record* target, yystype_record* value);
// The block (begin_tok (z_insert ...) ...) of a bit-by-bit variable
// assignment, through a temporary when `overlapped` is set; NULL on a count
// mismatch or a target that is no variable.
slisp_object* slice_assignment(yystype_record* target, yystype_record* value);
// Reports a wrong target of := (errors 72, 73, 74, 22).
void error_checking_for_variable_target(yystype_record* target);

// The one-element list holding the block of target <= waveform, or NULL. A
// scalar signal's waveform items are aimed at its process-local copy in
// place; vector signals and slices go bit by bit on copies.
slisp_object* signal_assignment(yystype_record* target, yystype_record* waveform);
// The bit-by-bit form for vector signals and slices.
slisp_object* slice_signal_assignment(yystype_record* target, yystype_record* waveform);
// The one-element list holding a block of copies of the waveform items aimed
// at the target as written; NULL without items or with status 0.
slisp_object* original_signal_assignment(yystype_record* target, yystype_record* waveform);
// Reports a wrong target of <= (errors 78, 79, 22; compiler error 2).
void error_checking_for_signal_target(yystype_record* target);

// The count test of an assignment: true when the value may be assigned to
// the target. Counts that differ pass only when the value is at least as
// wide and both types have the same class 1, 3 or 4; otherwise error 77.
bool assignment_counts_agree(const yystype_record* target, const yystype_record* value, bool exact);

}  // namespace vh
