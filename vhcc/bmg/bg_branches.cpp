// If, case and wait statements: each puts its condition on the condition
// list, opens a level and generates the statements it governs under it;
// and the temporaries that stand for logical conditions.
#include <cstdio>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

// Turns if, case and wait statements into conditioned output. Each handler expands the calls in
// its condition, passes it through optimize_condition, hands it to generate_if_then_condition and
// opens a level, so that what is generated next is printed under it. If and case save the shared
// condition status first and restore it afterwards, while a wait leaves its condition open for the
// statements that follow. A case selector that is neither static nor a variable is first replaced
// by a temporary, so that all choices compare against one name.
FILE* out() { return main_program_file; }

slisp_object* L2(slisp_object* a, slisp_object* b) { return new_cons(a, new_cons(b, nullptr)); }
slisp_object* L3(slisp_object* a, slisp_object* b, slisp_object* c) {
  return new_cons(a, new_cons(b, new_cons(c, nullptr)));
}

// Index variables are switched off during the expansion, because a condition cannot be written as
// an index loop the way an assignment can. The flag is 1 afterwards, whatever it was before.
void prepare_condition(slisp_object* e) {
  generate_index_variable_on = 0;
  const std::int32_t line = find_out_subprogram_invocation_in_exp_and_expand(e);
  generate_index_variable_on = 1;
  current_line_number = line;
}

// Holds both halves of the status, the condition list with its level and the conjunction stack
// with its length, since a branch changes them together.
struct SavedConditions {
  slisp_object* top = nullptr;
  std::int32_t lvl = 0;
  slisp_object* conj_top = nullptr;
  std::int32_t conj_len = 0;
  void save() { save_cond_status(&top, &lvl, &conj_top, &conj_len); }
  void restore() const { restore_cond_status(top, lvl, conj_top, conj_len); }
};

// Replaces the element of the list by its generated form.
void generate_element(slisp_object* list, int n) {
  cons_cell* c = as_cons(list);
  for (int i = 0; c && i < n; ++i) c = as_cons(c->cdr);
  if (c) c->car = generate_statement(c->car);
}

}  // namespace

// Without condition normalisation, an existing temporary for the expression is reused unless
// check_new_entity asks for a fresh one. Otherwise a new temporary is assigned here, without
// conditions, and recorded for the expression.
slisp_object* generate_logical_cond(slisp_object* e, std::int32_t both) {
  if (check_normalization(2)) return create_new_or_get_old_ztemp_for_exp(e, both);
  if (!check_new_entity(e)) {
    if (slisp_object* t = get_temp(e)) return t;
  }
  id_record* t = create_new_bif_temp_id(e);
  t->pof_level = 1;  // one-mark
  t->sub_level = 1;  // zero-mark
  slisp_object* rhs = generate_expression_in_assignment_statement(e);
  generate_variable(t);
  std::fputs(" = ", out());
  print_last_assignment_statement(rhs);
  std::fputs(" ;", out());
  if (show_line_number) fprintf_line_number_in_main_program_section();
  std::fputs("\n", out());
  insert_global_temp_id_list(e, t);
  return t;
}

void generate_if_statement(slisp_object* stmt) {
  slisp_object* e = remove_paren(nth(1, stmt));
  const std::int32_t optimal = get_bif_optimization_level_option();
  if (check_invalid_state(e, out())) return;
  SavedConditions saved;
  saved.save();
  prepare_condition(e);
  slisp_object* k = optimize_condition(e);
  // Cleared right before evaluate, so that the test below speaks of this condition alone.
  vector_in_condition = 0;
  static_value* v = evaluate(k);
  const bool has_else = length(stmt) >= 4;
  std::int32_t m = 0;
  if (has_else && !vector_in_condition) {
    // Decides whether the else branch builds on the then branch's result (1) or gets its own
    // negated condition (0). Limit 1 or a single open condition gives 1, and limit 1000 gives 0.
    // Otherwise depth decides: with limit 3, four open conditions give 1 and three give 0.
    if (optimal == 1 || total_level == 1)
      m = 1;
    else if (optimal == 1000)
      m = 0;
    else
      m = optimal < total_level ? 1 : 0;
  }
  slisp_object* t = generate_if_then_condition(k, v ? 1 : 0, m);
  enter_condition_level();
  if (!statements_unreachable()) generate_element(stmt, 2);
  std::fputs("\n", out());
  if (has_else) {
    slisp_object* r = remove_paren(nth(1, stmt));
    // Drops the then branch's conjunctions before the negated condition is pushed; otherwise the
    // condition and its negation would stand on the stack together.
    stack_top = saved.conj_top;
    total_level = saved.conj_len;
    push_cond(L2(not_tok, r));
    if (m == 1) {
      generate_if_else_condition(r, v ? 1 : 0, t, saved.top, saved.lvl);
    } else {
      saved.restore();
      slisp_object* ke = optimize_condition(L2(not_tok, r));
      vector_in_condition = 0;
      static_value* ve = evaluate(ke);
      if (vector_in_condition && !check_edge(ke)) {
        // Normalisation is off only for a negated vector condition that is not an edge, and the
        // earlier setting returns right after.
        const std::int32_t was = get_cond_normalization_flag();
        set_cond_normalization_flag(0);
        generate_if_then_condition(ke, ve ? 1 : 0, 0);
        set_cond_normalization_flag(was);
      } else {
        generate_if_then_condition(ke, ve ? 1 : 0, 0);
      }
    }
    enter_condition_level();
    ++current_line_number;
    if (!statements_unreachable()) {
      --current_line_number;
      generate_element(stmt, 3);
    }
    std::fputs("\n", out());
  }
  saved.restore();
}

void generate_case_statement(slisp_object* stmt) {
  slisp_object* s = remove_paren(nth(1, stmt));
  if (check_invalid_state(s, out())) return;
  prepare_condition(s);
  slisp_object* o = nullptr;
  if (evaluate(s))
    o = nth(1, stmt);
  else if (check_variable(s))
    o = check_function_call(s) ? nth(0, s) : s;
  else if (check_logical(s))
    o = generate_logical_cond(s, 1);
  else
    o = create_new_or_get_old_ztemp_for_exp(s, 1);
  for (cons_cell* alt = as_cons(as_cons(stmt)->cdr ? as_cons(as_cons(stmt)->cdr)->cdr : nullptr); alt;
       alt = as_cons(alt->cdr)) {
    ++current_line_number;
    slisp_object* choices = nth(0, alt->car);
    // Choices that start with a token end the whole case statement here; alternatives before this
    // one have already been written.
    if (as_token(nth(0, choices))) {
      if (display_warning_message(5)) xpt_error(kyp_name, software_name, BIF_WARNING, 11, current_line_number);
      return;
    }
    // The body is generated once per choice, each time under its own comparison: an alternative
    // with two choices yields two copies. Because generate_element stores its result in place, the
    // second copy starts from what the first returned.
    for (cons_cell* x = as_cons(choices); x; x = as_cons(x->cdr)) {
      if (check_invalid_state(x->car, out())) continue;
      SavedConditions saved;
      saved.save();
      slisp_object* k = optimize_condition(L3(eq_tok, o, x->car));
      static_value* v = evaluate(k);
      generate_if_then_condition(k, v ? 1 : 0, 0);
      enter_condition_level();
      if (!statements_unreachable()) generate_element(alt->car, 1);
      std::fputs("\n", out());
      saved.restore();
    }
  }
}

// A condition statically known to be nonzero produces nothing. In the other cases the level stays
// open on return, and it is the enclosing if or case that removes it when it restores its saved
// status.
void generate_waitfor_statement(slisp_object* stmt) {
  slisp_object* e = remove_paren(nth(1, stmt));
  if (!e || check_invalid_state(e, out())) return;
  if (static_value* sv = evaluate(e); sv && value_of(sv) != 0) return;
  prepare_condition(e);
  slisp_object* k = optimize_condition(e);
  static_value* v = evaluate(k);
  generate_if_then_condition(k, v ? 1 : 0, 0);
  enter_condition_level();
}

}  // namespace vh
