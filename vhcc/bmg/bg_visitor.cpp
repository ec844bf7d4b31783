// The statement visitor: hands each statement of a process body to its
// generator, ignores the constructs the guidance language lacks (with their
// warnings) and chooses between the C and the behaviour-model branches.
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

// Walks the statement lists of a process and writes each generator's result back into the tree.
// generate_simple_statement switches on the keyword at the head of a statement,
// generate_proc_or_lab_statement on the class of the identifier there, and both descend through
// generate_statement. last_statement is shared state that follows the statement handled latest by
// the former. Constructs without a counterpart end in a warning that can be switched off by slot,
// unexpected ones in a hazard report.
void warn(int slot, int code) {
  if (display_warning_message(slot)) xpt_error(kyp_name, software_name, BIF_WARNING, code, current_line_number);
}

void unexpected(const char* name) {
  xpt_error(kyp_name, software_name, BIF_HAZARD, 1, name, current_line_number);
}

// Replaces the car of every cell of the list by generate_statement of it;
// when `track`, each result becomes `last_statement`.
void generate_each(slisp_object* list, bool track) {
  for (cons_cell* c = as_cons(list); c; c = as_cons(c->cdr)) {
    c->car = generate_statement(c->car);
    if (track) last_statement = c->car;
  }
}

// Gate for assignments, if and case statements: either check_new_entity accepts the statement or a
// subprogram body is being expanded. Loops and waits are dispatched without it.
bool generated_now(slisp_object* stmt) { return check_new_entity(stmt) || function_or_task_invocation == 1; }

}  // namespace

void generate_simple_statement(slisp_object* stmt) {
  cons_cell* s = as_cons(stmt);
  switch (op(stmt)) {
    case XASSIGNMENT:
    case XASSIGN:
      // A nonempty condition stack also lets an assignment through, which it does not do for the
      // if and case branches below.
      if (cond_stack_top || generated_now(stmt)) generate_assignment_statement(stmt);
      break;
    case XIF:
      if (generated_now(stmt)) generate_if_statement(stmt);
      break;
    case XCASE:
      if (generated_now(stmt)) generate_case_statement(stmt);
      break;
    case XBEGIN: generate_each(s->cdr, false); break;
    case XFOR: generate_for_loop_statement(stmt); break;
    case XWHILE: generate_while_loop_statement(stmt); break;
    case XWAITFOR: generate_waitfor_statement(stmt); break;
    case XREPEAT:
    case XWITH: {
      if (op(stmt) == XREPEAT)
        warn(6, 12);
      else
        warn(7, 13);
      // The construct itself is only warned about, but its body, the third element, is still
      // generated; a shorter list is left alone.
      cons_cell* third = as_cons(as_cons(s->cdr) ? as_cons(s->cdr)->cdr : nullptr);
      if (third) third->car = generate_statement(third->car);
      break;
    }
    // Returns early so that last_statement keeps naming the statement before the goto.
    case XGOTO: return;
    case XC_or_BIF: {
      slisp_object* c_branch = nth(1, stmt);
      slisp_object* chosen = c_branch;
      if (use_bif()) {
        slisp_object* bif = nth(2, stmt);
        if (!bif) return;
        // A second branch that holds nothing but rparen_tok selects the C branch in its place.
        if (nth(0, bif) == rparen_tok && !as_cons(as_cons(bif)->cdr)) {
          if (check_constant_association_assignment(c_branch)) {
            generate_constant_association_assignment(c_branch);
            return;
          }
          // generate_each overwrites the cars of the list it walks, so it is given a copy here.
          chosen = copy(c_branch);
        } else {
          chosen = bif;
        }
      }
      // Tracking leaves last_statement at the final element of the branch; falling through to the
      // assignment below would replace it with the whole node.
      generate_each(chosen, true);
      return;
    }
    default: unexpected("generate_simple_statement"); return;
  }
  last_statement = stmt;
}

slisp_object* generate_proc_or_lab_statement(slisp_object* stmt) {
  cons_cell* s = as_cons(stmt);
  id_record* head = as_id(nth(0, stmt));
  if (!s || !head) {
    unexpected("generate_proc_or_lab_statement");
    return stmt;
  }
  switch (head->id_class) {
    // The labelled statement is the rest of the list, not its second element, so the result is
    // stored in the cdr.
    case IC_LABEL: s->cdr = generate_statement(s->cdr); break;
    case IC_PROCEDURE:
    case IC_FUNCTION: generate_subprogram_invocation(stmt); break;
    case IC_STANDARD_PROCEDURE:
      if (statements_unreachable()) break;
      if (head->name && std::strcmp(head->name, "z_insert") == 0)
        generate_z_insert_statement(stmt);
      else if (head->name && std::strcmp(head->name, "inc") == 0)
        generate_inc_dec_statement(nth(1, stmt), "@XINC");
      else if (head->name && std::strcmp(head->name, "dec") == 0)
        generate_inc_dec_statement(nth(1, stmt), "@XDEC");
      break;
    case IC_PROCEDURE_PARAMETER: warn(3, 10); break;
    default: unexpected("generate_proc_or_lab_statement"); break;
  }
  return stmt;
}

}  // namespace vh
