// Assignment-like statements of a process body: the printers of
// assignments, insertions and increments (each written once per
// combination of the open condition levels' alternatives), and the front
// end that filters and routes assignment statements before they print.
#include <cstdio>
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Filters each assignment and prints it once per combination of the open condition alternatives.
// generate_assignment_statement and generate_z_insert_statement drop or divert what needs no plain
// line, may put a logical value into a temporary, and hand the rest to print_assignment_statement.
// That routine expands subprogram calls first and then either builds an index loop or lets
// guarded_emission drive its print, once and end callbacks. The condition stack, level, counter
// and the index-variable environment are shared global state, so a step that changes them for its
// own use has to put them back.
std::int32_t index_if_on = 0;
// Callers clear this while they expand calls that must not lead to a generated index loop, as
// prepare_condition does for conditions.
std::int32_t generate_index_variable_on = 1;

namespace {

FILE* out() { return main_program_file; }

slisp_object* L3(slisp_object* a, slisp_object* b, slisp_object* c) {
  return new_cons(a, new_cons(b, new_cons(c, nullptr)));
}

void plain_end() {
  std::fputs(" ;", out());
  if (show_line_number == 1) fprintf_line_number_in_main_program_section();
  std::fputs("\n", out());
}

// The edge follow-up: under the condition (= temp 1), from its second
// alternative on (the temporary's edge products), `print` is written once
// per combination, without the static test.
void edge_follow_up(slisp_object* temp, const std::function<void()>& print) {
  // The new cell links to the old top of the condition list, so its cdr is all that is needed to
  // undo the push after printing.
  cons_cell* cell = new_cons(L3(eq_tok, temp, make_integer(1)), cond_stack_top);
  cell->reserved = 0;
  cond_stack_top = cell;
  enter_condition_level();
  grow_condition_levels(level);
  // Advancing the counter skips the first alternative of the new level. The arrays are grown
  // beforehand because level may now lie past their end.
  ++counter[level];
  guarded_emission(print, {}, {}, false);
  cond_stack_top = cell->cdr;
  --level;
}

// Runs the normaliser on a bit target for both of its values at a level of
// its own.
void normalize_both_values(slisp_object* target, slisp_object* value) {
  ++level;
  grow_condition_levels(level);
  // prune_visit_count tells the two runs apart: 1 while the products for value 1 are generated, 2
  // for those for value 0. The order of the runs therefore matters.
  counter[level] = 1;
  prune_visit_count = 1;
  generate_normalized_condition(target, 1, value);
  prune_visit_count = 2;
  generate_normalized_condition(target, 0, value);
  --level;
}

}  // namespace

// Writes the target on both sides of the operator, as in "x = @XINC x". Calls inside the target
// are expanded by the second callback with index variables left out, so this path does not build a
// loop.
void generate_inc_dec_statement(slisp_object* target, const char* op_text) {
  guarded_emission(
      [&] {
        generate_variable(target);
        std::fprintf(out(), " = %s ", op_text);
        generate_variable(target);
      },
      [&] { current_line_number = expand_without_index_variables(target); });
}

// Form 0 takes target and value from the statement itself. Any other form is an insertion: the
// target is rebuilt as an extract of the statement's elements 1 to 3, and the value comes from the
// caller. With use_temp set, the temporary is printed as the right side and the value only serves
// the checks and the expansion.
void print_assignment_statement(std::int32_t form, slisp_object* statement, slisp_object* temp,
                                slisp_object* value, std::int32_t use_temp) {
  const std::int32_t noted_chunk = top_index_var_env_chunk;
  // Puts the environment floor back on both ways out, the early return after a generated loop
  // included.
  struct floor_guard {
    std::int32_t saved = index_var_env_floor;
    ~floor_guard() { index_var_env_floor = saved; }
  } floor_guard;
  index_var_env_floor = noted_chunk;
  slisp_object* target = form == 0 ? nth(1, statement)
                                   : new_cons(z_extract_id, new_cons(nth(1, statement),
                                              new_cons(nth(2, statement), new_cons(nth(3, statement), nullptr))));
  value = form == 0 ? nth(2, statement) : value;
  bool through_index_variables = false;
  bool expanded = false;
  auto prepare = [&] {
    // The assignment inside a generated index loop was prepared (its calls
    // expanded once, before the loop) by the statement that built the loop.
    if (!expanded && !index_if_on) {
      expanded = true;
      current_line_number = find_out_subprogram_invocation_in_exp_and_expand(target);
      current_line_number = find_out_subprogram_invocation_in_exp_and_expand(value);
    }
    // Expansion that opened index variables has raised the top chunk. If 2 was noted and the top
    // is now 3, a loop is needed. The assignment printed inside that loop notes 3 itself and
    // expands nothing, so 3 > 3 fails and it does not build a loop again.
    through_index_variables = generate_index_variable_on && top_index_var_env_chunk > noted_chunk;
  };
  auto print_target = [&] {
    if (form == 0)
      generate_variable(target);
    else
      generate_bit_subscript_ref(statement, 0);
  };
  // The printing of a copy: temporary, modulo or general form.
  slisp_object* rhs = nullptr;
  auto print = [&] {
    print_target();
    std::fputs(" = ", out());
    if (use_temp) {
      std::fputs(" ", out());
      generate_variable(temp);
      std::fputs(" ", out());
    } else if (check_mod(value, target)) {
      // Only the first operand of the modulo form is printed. The "? " goes in front of it when it
      // is neither a variable nor statically known.
      slisp_object* x = nth(1, remove_paren(value));
      if (!check_variable(x) && !evaluate(x)) std::fputs("? ", out());
      generate_expression(x);
    } else {
      print_last_assignment_statement(rhs);
    }
  };
  auto end = [&] {
    // The line ends without a condition list when all conditions hold statically, or when a VHDL
    // temporary is assigned outside an index loop.
    if ((cond_stack_top && check_cond_list_true_or_false(cond_stack_top) == 1) ||
        (check_vhdl_temp_in_lhs(target) && !index_if_on))
      plain_end();
    else
      generate_condition_list(cond_stack_top);
  };
  bool first = true;
  auto once = [&] {
    prepare();
    if (through_index_variables) return;
    // The general right side is prepared once and reused by every copy. print reads rhs, so this
    // has to run before the first copy is printed.
    if (first && !use_temp && !check_mod(value, target)) rhs = generate_expression_in_assignment_statement(value);
    first = false;
  };
  // The index-variable path is decided before any copy; when it applies the
  // statement is written as a generated loop and nothing else.
  prepare();
  if (through_index_variables) {
    slisp_object* saved_top = nullptr;
    slisp_object* saved_conj = nullptr;
    std::int32_t saved_level = 0, saved_len = 0;
    const bool vhdl_temp = check_vhdl_temp_in_lhs(target);
    // A VHDL temporary is assigned unconditionally, so its loop is generated with an empty
    // condition stack and the caller's conditions come back afterwards.
    if (vhdl_temp) {
      save_cond_status(&saved_top, &saved_level, &saved_conj, &saved_len);
      initialize_condition_stack();
    }
    // Must be set before the loop is generated: it stops the inner assignment from expanding the
    // same calls a second time.
    index_if_on = 1;
    if (slisp_object* loop = generate_index_variable(target, value)) generate_for_loop_statement(loop);
    recover_index_variable();
    if (vhdl_temp) restore_cond_status(saved_top, saved_level, saved_conj, saved_len);
    index_if_on = 0;
    return;
  }
  guarded_emission(print, once, end);
}

void generate_z_insert_statement(slisp_object* node) {
  if (statements_unreachable()) return;
  slisp_object* value = nth(4, node);
  if (check_invalid_state(value, out())) return;
  if (check_logical(value) && !check_toggle(value)) {
    // With no temporary, control falls through to the general form at the end, even when both
    // values have been normalised.
    slisp_object* t = check_normalization(1) ? create_new_or_get_old_ztemp_for_exp(value, 1) : nullptr;
    if (check_normalization(3) && check_bit(nth(1, node))) normalize_both_values(nth(1, node), value);
    if (t) {
      print_assignment_statement(1, node, t, value, 1);
      if (check_edge(value))
        edge_follow_up(t, [&] {
          generate_bit_subscript_ref(node, 0);
          std::fputs(" = 1 ", out());
        });
      return;
    }
  }
  print_assignment_statement(1, node, nullptr, value, 0);
}

void generate_assignment_statement(slisp_object* statement) {
  if (statements_unreachable()) return;
  slisp_object* target = nth(1, statement);
  slisp_object* value = nth(2, statement);
  if (check_invalid_state(value, out())) return;
  if (check_self_assignment(statement)) {
    if (display_warning_message(19)) xpt_error(kyp_name, software_name, BIF_WARNING, 17, current_line_number);
    return;
  }
  id_record* bound_target = as_id(remove_paren(target));
  // A target that already has a value is a name bound at generation time, so no line is printed
  // for it. If the innermost binding is of kind 'w' and has the same name, the binding itself is
  // updated: with i bound to 3, "i := i + 1" makes it 4. Anything else is reported as error 16.
  // This has to precede the increment check, which would print the statement.
  if (bound_target && get_value(bound_target)) {
    if (binding_stack && binding_stack->loop_kind == 'w' && binding_stack->name && bound_target->name &&
        std::strcmp(binding_stack->name, bound_target->name) == 0) {
      update_binding_stack(evaluate(remove_paren(value)), 0);
    } else if (display_error_message(0)) {
      xpt_error(kyp_name, software_name, BIF_ERROR, 16, current_line_number);
    }
    return;
  }
  if (const int k = check_inc_or_dec(statement)) {
    generate_inc_dec_statement(target, k == 1 ? "@XINC" : "@XDEC");
    if (display_warning_message(17)) xpt_error(kyp_name, software_name, BIF_WARNING, 14, current_line_number);
    return;
  }
  if (!check_logical(value) || check_toggle(value)) {
    print_assignment_statement(0, statement, nullptr, value, 0);
    return;
  }
  slisp_object* z = check_normalization(1) ? create_new_or_get_old_ztemp_for_exp(value, 1) : nullptr;
  if (check_normalization(3) && check_bit(target)) normalize_both_values(target, value);
  if (!z) {
    print_assignment_statement(0, statement, nullptr, value, 0);
    return;
  }
  print_assignment_statement(0, statement, z, value, 1);
  id_record* zt = as_id(z);
  // Edge products are collected on the temporary's plist by print_an_and_tree. When the list is
  // empty there is no second alternative to write.
  if (!check_edge(value) || !zt || !zt->plist) return;
  edge_follow_up(z, [&] {
    generate_variable(target);
    std::fputs(" = 1 ", out());
  });
}

}  // namespace vh
