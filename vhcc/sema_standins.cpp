// Stand-ins for later semantic-analysis routines (see sema_standins.h).
#include "vhcc/sema_standins.h"

#include <cstdint>

#include "vhcc/vh_tokens.h"

namespace vh {

void re_assign_pin_numbers(slisp_object*, slisp_object*) {}
void declare_registers(slisp_object*) {}
void declare_other_vars_as_registers(int) {}
void declare_all_vars_as_registers() {}

void add_process_property(yystype_record*, yystype_record* process) {
  if (process && process->id) process->id->mark = 'P';
}

namespace {

// Folds an expression to an int64 value; false when it is not static.
bool fold(slisp_object* e, std::int64_t* out, int depth) {
  if (depth > 10000) return false;
  if (const_record* c = as_const(e)) {
    if (c->const_kind != CK_INTEGER) return false;
    *out = c->value.i;
    return true;
  }
  cons_cell* node = as_cons(e);
  token_record* op = node ? as_token(node->car) : nullptr;
  if (!op) return false;
  cons_cell* a = as_cons(node->cdr);
  cons_cell* b = a ? as_cons(a->cdr) : nullptr;
  std::int64_t x = 0, y = 0;
  if (!a || !fold(a->car, &x, depth + 1)) return false;
  if (op->code == XLPAREN && !b) { *out = x; return true; }
  if (!b) {
    if (op->code == XPLUS) { *out = x; return true; }
    if (op->code == XMINUS) { *out = -x; return true; }
    return false;
  }
  if (b->cdr || !fold(b->car, &y, depth + 1)) return false;
  switch (op->code) {
    case XPLUS: *out = x + y; break;
    case XMINUS: *out = x - y; break;
    case XSTAR: *out = x * y; break;
    case XDIV:
    case XSLASH: if (y == 0) return false; *out = x / y; break;
    case XMOD: if (y == 0) return false; *out = ((x % y) + y) % y; break;
    default: return false;
  }
  return *out >= INT32_MIN && *out <= INT32_MAX;
}

}  // namespace

const_record* const_from_static_expr(slisp_object* expression) {
  std::int64_t v = 0;
  if (!fold(expression, &v, 0)) return nullptr;
  if (const_record* c = as_const(expression)) return c;
  return make_integer(static_cast<std::int32_t>(v));
}

namespace {
void empty_result(yystype_record* result) {
  result->head = result->tail = nullptr;
  result->list = nullptr;
  result->status = 0;
}
}  // namespace

void up_edge_or_down_edge(id_record*, yystype_record* result, yystype_record*) { empty_result(result); }
void bit2int_or_encode(id_record*, yystype_record* result, yystype_record*) { empty_result(result); }
void shift_func(yystype_record* result, yystype_record*) { empty_result(result); }
void rotate_func(yystype_record* result, yystype_record*) { empty_result(result); }

yystype_record* process_aggregate_operand(yystype_record* value) { return value; }

namespace {
void append_elements(slisp_object** head, cons_cell** tail, const yystype_record* v) {
  cons_cell* h = as_cons(v->head);
  slisp_object* e = h ? h->car : v->head;
  if (h && (as_token(h->car) || !h->cdr)) {
    token_record* t = as_token(h->car);
    if (t && t->code == XLPAREN) {
      for (cons_cell* c = as_cons(h->cdr); c; c = as_cons(c->cdr)) {
        cons_cell* cell = new_cons(c->car, nullptr);
        if (*tail) (*tail)->cdr = cell; else *head = cell;
        *tail = cell;
      }
      return;
    }
    e = t ? h : h->car;
  }
  cons_cell* cell = new_cons(e, nullptr);
  if (*tail) (*tail)->cdr = cell; else *head = cell;
  *tail = cell;
}
}  // namespace

slisp_object* concat(yystype_record* left, yystype_record* right) {
  slisp_object* head = nullptr;
  cons_cell* tail = nullptr;
  append_elements(&head, &tail, left);
  append_elements(&head, &tail, right);
  return new_cons(lparen_tok, head);
}

int count_vector_association(slisp_object* associations) {
  int n = 0;
  for (cons_cell* a = as_cons(associations); a; a = as_cons(a->cdr)) {
    cons_cell* pair = as_cons(a->car);
    if (!pair) continue;
    if (!pair->car) {
      for (cons_cell* e = as_cons(pair->cdr); e; e = as_cons(e->cdr)) ++n;
    } else {
      for (cons_cell* c = as_cons(pair->car); c; c = as_cons(c->cdr)) ++n;
    }
  }
  return n;
}

slisp_object* replace_range_by_enumeration(slisp_object* choices) { return choices; }

slisp_object* variable_assignment(yystype_record*, yystype_record*) { return nullptr; }

}  // namespace vh
