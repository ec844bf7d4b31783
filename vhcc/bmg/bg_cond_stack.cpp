// The condition stack: the enclosing conditions of the statement being
// generated, the conjunction stack that folds nested conditions, and the
// pushes that make the `then` and `else` entries of a condition.
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Keeps two linked stacks that describe where generation stands. cond_stack_top holds the entries
// to be printed, each with its negation flag in reserved, and goes with level; stack_top holds the
// raw conditions used for folding and goes with total_level. The then push adds an entry with flag
// 0, and the else push either replaces that entry or turns its flag to 1. Saving and restoring
// copies only pointers and depths, so a flag changed in a shared cell stays changed.
std::int32_t condition_colon_flag = 0;

namespace {

// Expects e to be on top of the conjunction stack already, which is why the loop starts below the
// top. With c, b, a from the top down the result is `(and (and c b) a)`. The test total_level > 1
// also keeps an empty stack from being read.
slisp_object* fold_conjunction(slisp_object* e) {
  if ((bif_optimal >= total_level || bif_optimal == 1000) && total_level > 1) {
    slisp_object* r = e;
    for (cons_cell* c = as_cons(as_cons(stack_top)->cdr); c; c = as_cons(c->cdr))
      r = new_cons(and_tok, new_cons(r, new_cons(c->car, nullptr)));
    return r;
  }
  return e;
}

void push_entry(slisp_object* cond, std::int32_t flag) {
  cons_cell* cell = new_cons(cond, cond_stack_top);
  cell->reserved = flag;
  cond_stack_top = cell;
}

}  // namespace

void initialize_condition_stack() {
  cond_stack_top = nullptr;
  stack_top = nullptr;
  level = 0;
  total_level = 0;
}

void save_cond_status(slisp_object** top, std::int32_t* lvl, slisp_object** conj_top,
                      std::int32_t* conj_len) {
  *top = cond_stack_top;
  *lvl = level;
  *conj_top = stack_top;
  *conj_len = total_level;
}

void restore_cond_status(slisp_object* top, std::int32_t lvl, slisp_object* conj_top,
                         std::int32_t conj_len) {
  cond_stack_top = top;
  level = lvl;
  stack_top = conj_top;
  total_level = conj_len;
}

slisp_object* push_cond(slisp_object* e) {
  stack_top = new_cons(e, stack_top);
  ++total_level;
  return e;
}

slisp_object* pop_cond() {
  cons_cell* c = as_cons(stack_top);
  // An empty stack leaves total_level as it is, so the count cannot go negative here.
  if (!c) return nullptr;
  stack_top = c->cdr;
  --total_level;
  return c->car;
}

slisp_object* optimize_condition(slisp_object* e) {
  push_cond(e);
  return fold_conjunction(e);
}

slisp_object* optimize_inverse_condition() {
  // Replaces the top by its negation, so the depth stays the same and the enclosing conditions are
  // folded in again unchanged.
  slisp_object* top = pop_cond();
  slisp_object* negated = new_cons(not_tok, new_cons(top, nullptr));
  push_cond(negated);
  return fold_conjunction(negated);
}

std::int32_t* low_index_in_condition_list(std::int32_t* low) {
  if (bif_optimal == 1000)
    *low = level;
  else if (bif_optimal >= 2)
    *low = std::min(level, bif_optimal);
  else if (bif_optimal == 1)
    *low = 1;
  if (*low == 0) *low = 1;
  return low;
}

// Returns the temporary that stands for an arithmetic or logical condition, or null if none was
// made; the else push needs it for its test against 0. Level is not advanced here.
slisp_object* generate_if_then_condition(slisp_object* c, std::int32_t replaced, std::int32_t both) {
  slisp_object* cond = c;
  slisp_object* temp = nullptr;
  if (check_arithmetic(c) || check_logical(c)) {
    if (!replaced) {
      if (check_logical(c)) {
        temp = generate_logical_cond(c, both);
        cond = new_op(XEQ, temp, create_vector_value(temp, 1));
      } else {
        temp = create_new_or_get_old_ztemp_for_exp(c, both);
        cond = temp;
      }
    }
  } else if (check_relational(c)) {
    if (!replaced) {
      slisp_object* operands[2] = {nth(1, c), nth(2, c)};
      for (slisp_object*& o : operands) {
        if (check_variable(o)) {
          if (check_function_call(o)) o = nth(0, o);
        } else {
          normalize_logical_expression = 0;
          o = create_new_or_get_old_ztemp_for_exp(o, 1);
        }
      }
      // Builds a new comparison, so the cells of c keep their original operands.
      cond = new_cons(nth(0, c), new_cons(operands[0], new_cons(operands[1], nullptr)));
    }
  } else if (check_function_call(c)) {
    cond = nth(0, c);
  }
  push_entry(cond, 0);
  return temp;
}

std::int32_t generate_if_else_condition(slisp_object* c, std::int32_t replaced, slisp_object* temp,
                                        slisp_object* saved_top, std::int32_t saved_level) {
  if (check_arithmetic(c) || check_logical(c)) {
    // The then entry is dropped and a fresh one pushed: the condition with flag 1 if it was
    // replaced, else a plain test that the temporary equals 0.
    cond_stack_top = saved_top;
    level = saved_level;
    if (replaced)
      push_entry(c, 1);
    else
      push_entry(new_op(XEQ, temp, make_integer(0)), 0);
    return 0;
  }
  // Drops entries left by deeper levels. With level 5 and saved_level 2, two go, and the entry of
  // level 3 is on top to be negated in place; level becomes 2 and 3 is returned.
  for (std::int32_t k = level - (saved_level + 1); k > 0 && as_cons(cond_stack_top); --k)
    cond_stack_top = as_cons(cond_stack_top)->cdr;
  if (cons_cell* top = as_cons(cond_stack_top)) top->reserved = 1;
  level = saved_level;
  return saved_level + 1;
}

}  // namespace vh
