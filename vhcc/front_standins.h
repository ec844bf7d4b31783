// Stand-ins for the globals of the grammar actions that the semantic layer
// reads, for the statement builders, declared with their start
// values. The driver's globals are in
// vh_driver.h and the scanner's in vh_scanner.h; these join the grammar
// actions' files when those are built. Includes both headers so that its
// readers see every front-end global.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vhcc/vh_alias.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_scanner.h"
#include "vhcc/vh_tree.h"
#include "vhcc/vh_model_numbers.h"
#include "vhcc/vh_models.h"
#include "vhcc/vh_smo.h"

namespace vh {

// Grammar actions.
extern int in_case_item;                  // set while the choices of a case alternative are parsed
extern int in_process;                    // set while a process statement is parsed
extern int in_model;                      // set inside an entity declaration or architecture body
extern int in_port_map_aspect;            // set while a port map aspect is parsed
extern const char* program_name;          // the design file's module name ("No_Name" at each parse)

// Concurrent signal assignments collected in an architecture's statement
// part (cleared when the architecture opens; filled by the statement actions
// when they are built).
extern slisp_object* concur_sig_assignments;


// Declaration and statement builders: signal assignments, their structural
// form, conditional branches and pseudo processes. Until they are built a
// signal assignment yields no statement (NULL), the branch builders leave
// their result value empty and build_pseudo_process makes no instance.
extern int vector_struct_quirk;
slisp_object* process_signal_assignment(yystype_record* target, yystype_record* waveform);
slisp_object* struct_quirk(yystype_record* target, yystype_record* value);
yystype_record* build_if_condition(yystype_record* result, yystype_record* condition);
yystype_record* build_elsif_head(yystype_record* result, yystype_record* condition);
yystype_record* build_elsif_statement(yystype_record* result, yystype_record* head,
                                      yystype_record* statements);
yystype_record* build_if_statement(yystype_record* result, yystype_record* if_header,
                                   yystype_record* then_part, yystype_record* elsif_part,
                                   yystype_record* else_part);
yystype_record* build_seq_of_stmt(yystype_record* result, yystype_record* target,
                                  yystype_record* waveform);
yystype_record* build_concur_sig_assignment(yystype_record* value);
slisp_object* build_pseudo_process(slisp_object* body);

// Usage warnings of a finished model: do nothing until the pin and register
// attributes are built.
void check_for_warnings();

}  // namespace vh
