// Stand-ins for later semantic-analysis routines (see sema_standins.h).
#include "vhcc/sema_standins.h"

#include <cstdint>

#include "vhcc/vh_tokens.h"

namespace vh {

void re_assign_pin_numbers(slisp_object*, slisp_object*) {}
void declare_registers(slisp_object*) {}
void declare_other_vars_as_registers(int) {}
void declare_all_vars_as_registers() {}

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

slisp_object* variable_assignment(yystype_record*, yystype_record*) { return nullptr; }

}  // namespace vh
