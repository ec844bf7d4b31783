// Assignments as the grammar builds them: left-hand sides, assignments,
// statements and sequential blocks of `initial` statements, continuous
// assignments and net declaration assignments, and the operations that turn
// them into initial net states and into the dummy gates that carry them.
#pragma once

#include <cstdint>

#include "lib/xpt/xlist.h"

namespace vc {

struct vc_id;
struct vc_expr;
struct vc_delay;
struct vc_drive_strength;

// Left-hand side kinds.
enum : std::int32_t { LV_IDENT = 0, LV_BITSELECT = 1, LV_PARTSELECT = 2, LV_CONCAT = 3 };

struct vc_lval {
  std::int32_t kind;
  void* value;  // vc_id*, vc_bitselect*, vc_partselect* or a list of vc_lval
};

struct vc_assign {
  vc_lval* lhs;
  void* control;  // always null from the grammar
  vc_expr* rhs;
};

// Statement kinds.
enum : std::int32_t { STMT_ASSIGN = 1, STMT_BLOCK = 3 };

struct vc_stmt {
  std::int32_t kind;
  void* value;  // vc_assign* or vc_block*
};

struct vc_block {
  xreflist* statements;  // vc_stmt
};

// Left-hand side of `kind` (0 to 3); another kind stores no value and gives
// source error 14.
vc_lval* make_lval(std::int32_t kind, void* value);
vc_assign* make_assignment(vc_lval* lhs, void* control, vc_expr* rhs);
vc_stmt* make_stmt(std::int32_t kind, void* value);
vc_block* make_seq_block(xreflist* statements);

// The statement of one `initial` of a module: its assignments of constants
// become initial states of the nets assigned. Null does nothing.
void process_initial(vc_stmt* stmt);
// The assignments (vc_assign) of one `assign` statement with its strength
// and delay (either may be null) become dummy gates of `module`.
void process_cont_assign_list(vc_drive_strength* strength, vc_delay* delay, xreflist* assigns,
                              vc_id* module);
// The assignment of a net declaration: `net` (the declared net, or a
// redeclared port's second declaration) driven by `rhs`, with the
// declaration's strength and delay.
void process_netdecl_assign(vc_id* net, vc_expr* rhs, vc_id* module, vc_drive_strength* strength,
                            vc_delay* delay);

// The continuous assignments ignored so far in the run (a right side with
// operators: source warning 15), for the summary after a top level.
int ignored_cont_assign_count();
// 1 when an ignored continuous assignment named the identifier `net` (a
// scalar, or a vector whole or in part) on its left side; the summary asks
// it of each undriven output port.
int cont_assign_ignored_for(const vc_id* net);

}  // namespace vc
