// Statement builders of the grammar actions: if statements and their
// branches, the branches of conditional signal assignments, concurrent
// signal assignments turned into statement blocks and pseudo processes,
// signal assignments (a C-or-BIF node of the bit-by-bit form and the plain
// form) and their structural form in an architecture: a signal made
// another name of a port's net (pkey_net_alias), a vcc/gnd alias, or an
// instance KYP_DUMMY_INST_<n> of the delay element del_GATE.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// 1 after a signal assignment to a vector produced one structural
// statement per element; the concurrent actions clear it.
extern int vector_struct_quirk;
// Numbers the delay-element instances of the run (from 0, never reset).
extern int dummy_instance_count;

// The condition of an if: result = a copy of the condition; error 122 for
// a vector condition, error 118 (status 0) for a direction or fill value.
yystype_record* build_if_condition(yystype_record* result, yystype_record* condition);
// The same for an elsif, whose result also carries the ":" token.
yystype_record* build_elsif_head(yystype_record* result, yystype_record* condition);
// result = ((if condition (begin statement ...))), tail its cell.
yystype_record* build_elsif_statement(yystype_record* result, yystype_record* head,
                                      yystype_record* statements);
// result->head = (if condition (begin then...) [elsif-list] [else-block]):
// the elsif statements as one further element with the else block chained
// after the last of them, or the else block straight after the then block.
yystype_record* build_if_statement(yystype_record* result, yystype_record* if_header,
                                   yystype_record* then_part, yystype_record* elsif_part,
                                   yystype_record* else_part);
// One branch of a conditional signal assignment inside its own statement
// level: result carries process_signal_assignment's list (status 0 when it
// failed).
yystype_record* build_seq_of_stmt(yystype_record* result, yystype_record* target,
                                  yystype_record* waveform);
// The statement carried by value becomes the block (begin [before] stmt)
// inside a statement level of its own; nothing for an empty value.
yystype_record* build_concur_sig_assignment(yystype_record* value);
// A selected signal assignment as a process of its own: its pseudo
// instance, or NULL outside an architecture.
slisp_object* build_pseudo_process(slisp_object* body);
// The statement list ((c_or_bif bit-by-bit plain)) of target <= waveform,
// or NULL (warning 14 for several waveform elements; the target checks).
slisp_object* process_signal_assignment(yystype_record* target, yystype_record* waveform);
// Warning 31 when an element of the waveform has a delay (`after 5 ns`):
// the structural form of an architecture's assignment keeps the value only.
void warn_unmodelled_delay(const yystype_record* waveform);
// The structural form of target <= value: aliases (NULL) or delay-element
// instances, one per element of a vector target.
slisp_object* struct_quirk(yystype_record* target, yystype_record* value);
// The structural form for the first elements of the two lists.
slisp_object* scalar_struct_quirk(slisp_object* target, slisp_object* value);

}  // namespace vh
