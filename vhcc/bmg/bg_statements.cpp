// The statement walk: the one entry through which every statement list is
// generated, the main program of a process, line markers, and the removal
// of line-number heads from a generated body.
#include <algorithm>
#include <cstdio>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

std::int32_t not_reachable_at_line = 0;
// Cell, not head, of the latest statement that generate_statement passed to
// generate_proc_or_lab_statement; token-headed statements leave it alone.
slisp_object* last_statement = nullptr;
std::int32_t subprogram_invocation_line_number_stack[128];
// Index of the innermost entry, so -1 means that no invocation is open and a marker carries the
// current line alone.
std::int32_t subprogram_invocation_line_number_stack_top = -1;

void fprintf_line_number_in_main_program_section() {
  if (!show_line_number || !main_program_file) return;
  const std::int32_t saved = print_proc_section_flag;
  print_proc_section_flag = 0;
  if (subprogram_invocation_line_number_stack_top < 0) {
    std::fprintf(main_program_file, " # line %d", current_line_number);
  } else {
    std::fputs(" # line ", main_program_file);
    const int top = std::min(subprogram_invocation_line_number_stack_top, 127);
    for (int i = 0; i <= top; ++i)
      std::fprintf(main_program_file, i == 0 ? "%d" : ", %d", subprogram_invocation_line_number_stack[i]);
    std::fprintf(main_program_file, ", %d", current_line_number);
  }
  print_proc_section_flag = saved;
}

// Hands back the list it was given on each path, so the return value tells nothing about whether
// output was produced.
slisp_object* generate_statement(slisp_object* list) {
  // A line marker hands the rest of its list on; the walk along such
  // markers is a loop, so long chains take no machine stack.
  slisp_object* result = list;
  cons_cell* cell = as_cons(list);
  while (cell) {
    slisp_object* head = cell->car;
    if (!head) return result;
    if (const_record* c = as_const(head)) {
      if (c->const_kind != CK_INTEGER) return result;
      // Stored before the reachability test, so the current line moves on even when the statement
      // behind the marker is not generated.
      current_line_number = c->value.i;
      if (statements_unreachable()) return result;
      cell = as_cons(cell->cdr);
      continue;
    }
    if (as_id(head)) {
      // A cell that check_new_entity turns down is skipped without a message, and last_statement
      // keeps its earlier value.
      if (check_new_entity(cell)) {
        generate_proc_or_lab_statement(cell);
        last_statement = cell;
      }
      return result;
    }
    if (as_token(head)) {
      generate_simple_statement(cell);
      return result;
    }
    xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "generate_statement", current_line_number);
    return result;
  }
  return result;
}

void generate_main_program(id_record* process) {
  slisp_object* body = get(process, pkey_body);
  if (body) generate_statement(body);
  // Must follow generation: generate_statement takes current_line_number from the very heads that
  // are removed here.
  if (!dbxtool_on()) delete_line_number(body);
}

// Positions count from 0, so (t a b) yields b, while (t a) and anything that is not a cell come
// back unchanged.
slisp_object* get_exp_for_bif(slisp_object* node) {
  if (!as_cons(node)) return node;
  slisp_object* second = nth(1, node);
  slisp_object* third = nth(2, node);
  return second && third ? third : node;
}

namespace {

slisp_object* delete_in(slisp_object* list, int depth);

// Processes the element held in a cell, storing the result back.
void delete_at(cons_cell* cell, int depth) {
  // The result has to be stored, because dropping leading line numbers makes a later cell the
  // start of the list.
  if (cell) cell->car = delete_in(cell->car, depth + 1);
}

slisp_object* delete_in(slisp_object* list, int depth) {
  cons_cell* cell = as_cons(list);
  // The depth limit bounds the recursion; a list nested deeper is returned with its line numbers
  // still in it.
  if (!cell || depth > 4000) return list;
  // Drop line-number heads first (a loop, not recursion).
  while (cell) {
    const_record* c = as_const(cell->car);
    if (!c || c->const_kind != CK_INTEGER) break;
    list = cell->cdr;
    cell = as_cons(list);
  }
  if (!cell || !cell->car) return list;
  slisp_object* head = cell->car;
  if (as_const(head)) return list;
  if (id_record* id = as_id(head)) {
    // The labelled statement is the rest of the same list, so the tail is cleaned and relinked: (L
    // 12 begin ...) becomes (L begin ...).
    if (id->id_class == IC_LABEL) cell->cdr = delete_in(cell->cdr, depth + 1);
    return list;
  }
  token_record* t = as_token(head);
  if (!t) {
    xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "delete_line_number", current_line_number);
    return list;
  }
  // Yields the cell rather than its element so that delete_at can replace the element. Past the
  // end it yields null, which delete_at ignores; an if without an else part relies on that.
  auto nth_cell = [&](int n) {
    slisp_object* c = list;
    for (int i = 0; i < n && as_cons(c); ++i) c = as_cons(c)->cdr;
    return as_cons(c);
  };
  switch (t->code) {
    case XBEGIN:
      for (cons_cell* e = as_cons(cell->cdr); e; e = as_cons(e->cdr)) delete_at(e, depth);
      break;
    case XIF:
      delete_at(nth_cell(2), depth);
      delete_at(nth_cell(3), depth);
      break;
    case XCASE:
      // Alternatives start at position 2, after the token and the selector. In each one only the
      // second element is cleaned.
      for (cons_cell* e = nth_cell(2); e; e = as_cons(e->cdr)) {
        cons_cell* alternative = as_cons(e->car);
        if (alternative) delete_at(as_cons(alternative->cdr), depth);
      }
      break;
    case XFOR: delete_at(nth_cell(4), depth); break;
    case XWHILE: delete_at(nth_cell(2), depth); break;
    case XC_or_BIF: {
      // The statement list sits at position 2 when use_bif() holds and at 1 otherwise. In the
      // first case an element headed by XRPAREN is not walked.
      cons_cell* branch = nth_cell(use_bif() ? 2 : 1);
      if (!branch) break;
      if (use_bif() && op(branch->car) == XRPAREN) break;
      for (cons_cell* e = as_cons(branch->car); e; e = as_cons(e->cdr)) delete_at(e, depth);
      break;
    }
    case XASSIGNMENT:
    case XASSIGN:
    case XWAITFOR:
      break;
    default:
      xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "delete_line_number", current_line_number);
      break;
  }
  return list;
}

}  // namespace

// Nested lists are changed in place, but leading numbers of the list itself are dropped only
// through the return value: for (10 12 begin ...) that is the cell holding begin.
slisp_object* delete_line_number(slisp_object* list) { return delete_in(list, 0); }

}  // namespace vh
