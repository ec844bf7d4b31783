// Statement levels and their before-lists, and the identifier-class
// predicates of the declaration routines.
//
// Each sequential statement opens a level when its parse starts
// (enter_next_level_of_statement) and closes it when it is reduced
// (add_before_list). The rewriting routines append to the innermost level's
// before-list the statements that must run before the statement; closing
// the level puts them in front of it inside one C-or-BIF node
// (c_or_bif_tok first second). The stack grows as deep as statements nest.
#pragma once

#include <cstdint>
#include <vector>

#include "vhcc/vh_tree.h"

namespace vh {

// Index of the innermost open level; -1 when none is open.
extern int statement_level;
// Per level: first and last cell of its before-list (NULL when empty). Both
// hold statement_level + 1 entries or more.
extern std::vector<slisp_object*> before_list_head;
extern std::vector<slisp_object*> before_list_tail;
// 1 when the before-list closed next goes into both forms of its node.
extern int bif_add_before_list;

// Opens a statement level with an empty before-list.
void enter_next_level_of_statement();
// Closes the innermost level: a non-empty before-list S is put in front of
// the value's statement list as (c_or_bif_tok S NIL), or (c_or_bif_tok S S)
// once after bif_add_before_list was set (which it then clears). With no
// level open nothing happens. Returns value.
yystype_record* add_before_list(yystype_record* value);
// Appends the list carried by source (head..tail) to that carried by
// destination; the cdr of the new tail is cut to NIL.
void nconc_stack_lists(yystype_record* destination, yystype_record* source);

// 1 for the forward classes: forward type, external file variable, forward
// procedure, forward function; else 0.
int forward_idclass(int id_class);
// 1 for attribute, generic, constant, variable, signal, port signal and
// enumeration literal; else 0.
int variable_idclass(int id_class);
// The class a forward class stands for (type, variable, procedure,
// function). Any other class reports an internal compiler error through
// yyerror and is returned unchanged.
int convert_forward_idclass(int id_class);

}  // namespace vh
