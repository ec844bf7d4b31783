// Loop unrolling: a for or while loop of a process is generated once per
// iteration with its variable bound on the binding stack, so that every
// expression that reads the variable folds to a constant. After the
// outermost unrolled loop the body loses its line-number heads.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

// The names each unrolled loop's body assigns, by its binding entry.
std::map<binding_entry*, std::set<std::string>>& loop_assignments() {
  static std::map<binding_entry*, std::set<std::string>> names;
  return names;
}

// The identifier a target writes: the target itself or the variable of
// an extraction, element or slice.
id_record* written_identifier(slisp_object* target) {
  for (int depth = 0; depth < 64; ++depth) {
    target = remove_paren(target);
    if (id_record* id = as_id(target)) return id;
    if (!as_cons(target)) return nullptr;
    target = nth(1, target);
  }
  return nullptr;
}

void collect_assigned(slisp_object* e, std::set<std::string>& names) {
  std::vector<slisp_object*> todo{e};
  while (!todo.empty()) {
    cons_cell* c = as_cons(todo.back());
    todo.pop_back();
    if (!c) continue;
    id_record* head_id = as_id(c->car);
    const std::int32_t code = op(c);
    const bool writes = code == XASSIGNMENT || code == XASSIGN ||
                        (head_id && head_id->name &&
                         (std::strcmp(head_id->name, "z_insert") == 0 || std::strcmp(head_id->name, "inc") == 0 ||
                          std::strcmp(head_id->name, "dec") == 0));
    if (writes)
      if (id_record* id = written_identifier(nth(1, c)); id && id->name) names.insert(id->name);
    for (cons_cell* p = c; p; p = as_cons(p->cdr))
      if (as_cons(p->car)) todo.push_back(p->car);
  }
}

void counted_error(int slot, int code) {
  if (display_error_message(slot)) xpt_error(kyp_name, software_name, BIF_ERROR, code, current_line_number);
}

// The end step: the pushed entry leaves the stack; after the outermost
// unrolled loop (or a refused loop outside every loop) the body loses its
// line-number heads.
void end_step(bool pushed, slisp_object* node, int body_index) {
  if (pushed && binding_stack) {
    loop_assignments().erase(binding_stack);
    binding_stack = binding_stack->next;
  }
  if (binding_stack) return;
  cons_cell* c = as_cons(node);
  for (int i = 0; c && i < body_index; ++i) c = as_cons(c->cdr);
  if (c) c->car = delete_line_number(c->car);
}

void push_binding(slisp_object* variable, std::int32_t value, std::uint8_t kind, slisp_object* body) {
  auto* v = static_cast<static_value*>(ealloc(sizeof(static_value)));
  v->tag = SV_INTEGER;
  v->i = value;
  v->gv = nullptr;
  auto* b = static_cast<binding_entry*>(ealloc(sizeof(binding_entry)));
  id_record* id = as_id(variable);
  b->name = id ? id->name : nullptr;
  b->value = v;
  b->step_mark = 'y';
  b->loop_kind = kind;
  b->iteration_count = 1;
  b->next = binding_stack;
  binding_stack = b;
  collect_assigned(body, loop_assignments()[b]);
}

// The statement itself past its line-number heads.
slisp_object* statement_of(slisp_object* s) {
  cons_cell* c = as_cons(s);
  while (c && as_const(c->car)) c = as_cons(c->cdr);
  return c;
}

}  // namespace

void generate_for_loop_statement(slisp_object* node) {
  if (length(node) != 5) {
    xpt_error(kyp_name, software_name, BIF_HAZARD, 4, "generate_for_loop_statement", current_line_number);
    end_step(false, node, 4);
    return;
  }
  slisp_object* init = nth(1, node);
  slisp_object* variable = remove_paren(nth(1, init));
  static_value* initial = evaluate(remove_paren(nth(2, init)));
  static_value* final_value = evaluate(remove_paren(nth(3, node)));
  if (!initial || !final_value || initial->tag == SV_WIDE || final_value->tag == SV_WIDE) {
    counted_error(1, 10);
    end_step(false, node, 4);
    return;
  }
  token_record* direction_token = as_token(nth(2, node));
  const std::int32_t direction = direction_token ? direction_token->code : 0;
  if (!check_terminate(initial, direction, final_value)) {
    counted_error(2, 11);
    end_step(false, node, 4);
    return;
  }
  push_binding(variable, value_of(initial), 'f', nth(4, node));
  binding_entry* top = binding_stack;
  // Counted in 64 bits: a final value at the edge of the int32 range ends.
  const std::int64_t n = value_of(final_value);
  const bool up = direction != XDOWNTO;
  for (std::int64_t i = value_of(initial); up ? i <= n : i >= n; i += up ? 1 : -1) {
    top->value->i = static_cast<std::int32_t>(i);
    top->step_mark = 'y';
    generate_statement(nth(4, node));
    ++top->iteration_count;
  }
  end_step(true, node, 4);
}

void generate_while_loop_statement(slisp_object* node) {
  slisp_object* init = statement_of(last_statement);
  if (!init || (op(init) != XASSIGNMENT && op(init) != XASSIGN)) {
    counted_error(3, 12);
    end_step(false, node, 2);
    return;
  }
  slisp_object* variable = remove_paren(nth(1, init));
  static_value* initial = evaluate(remove_paren(nth(2, init)));
  if (!initial || initial->tag == SV_WIDE || !as_id(variable)) {
    counted_error(4, 13);
    end_step(false, node, 2);
    return;
  }
  if (length(node) != 3) {
    xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "generate_while_loop_statement", current_line_number);
    end_step(false, node, 2);
    return;
  }
  slisp_object* condition = remove_paren(nth(1, node));
  if (!check_legal_condition(condition, variable)) {
    counted_error(5, 14);
    end_step(false, node, 2);
    return;
  }
  static_value* bound = evaluate(remove_paren(nth(2, condition)));
  if (!check_while_loop_terminate(nth(2, node), variable, op(condition), value_of(initial), value_of(bound))) {
    counted_error(6, 15);
    end_step(false, node, 2);
    return;
  }
  push_binding(variable, value_of(initial), 'w', nth(2, node));
  binding_entry* top = binding_stack;
  for (;;) {
    static_value* c = evaluate(condition);
    if (!c || (c->tag == SV_WIDE ? gvEQZero(c->gv) : c->i == 0)) break;
    generate_statement(nth(2, node));
    ++top->iteration_count;
  }
  end_step(true, node, 2);
}

int assigned_in_unrolled_loops(id_record* id) {
  if (!id || !id->name) return 0;
  for (binding_entry* b = binding_stack; b; b = b->next) {
    auto it = loop_assignments().find(b);
    if (it != loop_assignments().end() && it->second.count(id->name)) return 1;
  }
  return 0;
}

void update_binding_stack(static_value* value, std::int32_t direction) {
  if (!binding_stack) return;
  binding_stack->step_mark = 'y';
  if (value) {
    binding_stack->value = value;
    return;
  }
  binding_stack->value->i += direction == XTO ? 1 : -1;
}

}  // namespace vh
