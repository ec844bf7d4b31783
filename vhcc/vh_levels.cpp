// Statement levels, before-lists and class predicates (see vh_levels.h).
#include "vhcc/vh_levels.h"

#include "vhcc/vh_msg.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Keeps a stack of statement levels, each with a list of statements to run ahead of the one being
// parsed, and sorts identifier classes into groups. Opening and closing must pair up, since both
// move the one shared statement_level that indexes the two vectors.
int statement_level = -1;
std::vector<slisp_object*> before_list_head;
std::vector<slisp_object*> before_list_tail;
int bif_add_before_list = 0;

void enter_next_level_of_statement() {
  ++statement_level;
  const auto need = static_cast<std::size_t>(statement_level) + 1;
  // The vectors grow but never shrink. A level opened again reuses its old slot, which is why both
  // entries are cleared below.
  if (before_list_head.size() < need) {
    before_list_head.resize(need, nullptr);
    before_list_tail.resize(need, nullptr);
  }
  before_list_head[need - 1] = nullptr;
  before_list_tail[need - 1] = nullptr;
}

yystype_record* add_before_list(yystype_record* value) {
  if (statement_level < 0) return value;
  const auto level = static_cast<std::size_t>(statement_level);
  if (slisp_object* before = before_list_head[level]) {
    slisp_object* second = nullptr;
    if (bif_add_before_list == 1) {
      // Both forms refer to the same list, not to two copies, so a later change to its cells shows
      // in both.
      second = before;
      bif_add_before_list = 0;
    }
    cons_cell* node = new_cons(c_or_bif_tok, new_cons(before, new_cons(second, nullptr)));
    cons_cell* cell = new_cons(node, value->head);
    value->head = cell;
    // An empty statement list gains a one-cell list: its tail is that cell.
    if (!value->tail) value->tail = cell;
  }
  // The level closes even when its list was empty, which keeps the count in step with the enter
  // calls.
  before_list_head[level] = nullptr;
  before_list_tail[level] = nullptr;
  --statement_level;
  return value;
}

void nconc_stack_lists(yystype_record* destination, yystype_record* source) {
  if (!source->head) return;
  if (!destination->head) {
    destination->head = source->head;
  } else if (cons_cell* tail = as_cons(destination->tail)) {
    tail->cdr = source->head;
  }
  destination->tail = source->tail;
  // Cutting after the join ends the list at source's tail, even if that cell was followed by
  // others.
  if (cons_cell* tail = as_cons(destination->tail)) tail->cdr = nullptr;
}

int forward_idclass(int id_class) {
  return id_class == IC_FORWARD_TYPE || id_class == IC_EXTERNAL_FILE ||
         id_class == IC_FORWARD_PROCEDURE || id_class == IC_FORWARD_FUNCTION;
}

int variable_idclass(int id_class) {
  switch (id_class) {
    case IC_ATTRIBUTE:
    case IC_GENERIC:
    case IC_CONSTANT:
    case IC_VARIABLE:
    case IC_SIGNAL:
    case IC_PORT:
    case IC_ENUMLIT:
      return 1;
    default:
      return 0;
  }
}

int convert_forward_idclass(int id_class) {
  switch (id_class) {
    case IC_FORWARD_TYPE:
      return IC_TYPE;
    case IC_EXTERNAL_FILE:
      return IC_VARIABLE;
    case IC_FORWARD_PROCEDURE:
      return IC_PROCEDURE;
    case IC_FORWARD_FUNCTION:
      return IC_FUNCTION;
    default:
      yyerror("Internal compiler error in \"convert_forward_idclass\".\n      Type class not forward");
      return id_class;
  }
}

}  // namespace vh
