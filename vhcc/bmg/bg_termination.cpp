// Loop termination analysis: a for loop's range must be ordered as its
// direction says; a while loop is unrolled only when its body holds exactly
// one update v := c*v + d of the control variable outside any condition and
// repeated updates provably make the condition false. Values and linear
// forms are exact (64-bit integers and exact fractions), so the decision
// neither accepts a loop that never ends nor refuses one by rounding.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

std::int32_t temporary_line_number = 0;

namespace {

using wide_int = __int128;
constexpr wide_int form_limit = static_cast<wide_int>(1) << 62;
constexpr wide_int int32_low = std::numeric_limits<std::int32_t>::min();
constexpr wide_int int32_high = std::numeric_limits<std::int32_t>::max();

bool fits_int32(wide_int v) { return v >= int32_low && v <= int32_high; }

wide_int gcd(wide_int a, wide_int b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    const wide_int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

void analysis_error(int code) { xpt_error(kyp_name, software_name, BIF_ERROR, code, temporary_line_number); }

void hazard(const char* where) { xpt_error(kyp_name, software_name, BIF_HAZARD, 1, where, current_line_number); }

// 1 when x op y holds, 0 when not, -1 for an operator outside the six.
int relation_holds(std::int32_t code, wide_int x, wide_int y) {
  switch (code) {
    case XEQ: return x == y;
    case XNE: return x != y;
    case XLT: return x < y;
    case XLE: return x <= y;
    case XGT: return x > y;
    case XGE: return x >= y;
    default: return -1;
  }
}

bool ordering(std::int32_t code) { return code == XLT || code == XLE || code == XGT || code == XGE; }

}  // namespace

bool fraction::whole() const { return den == 1; }

namespace {

std::optional<fraction> make_fraction(wide_int num, wide_int den) {
  if (den == 0) return std::nullopt;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const wide_int g = gcd(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  if (num >= form_limit || num <= -form_limit || den >= form_limit) return std::nullopt;
  return fraction{num, den};
}

}  // namespace

int check_terminate(static_value* initial, std::int32_t direction, static_value* final_value) {
  if (!initial || !final_value || initial->tag != final_value->tag) return 0;
  if (initial->tag == SV_WIDE) return 1;
  if (direction == XTO) return final_value->i >= initial->i;
  if (direction == XDOWNTO) return initial->i >= final_value->i;
  return 1;
}

int check_legal_condition(slisp_object* condition, slisp_object* variable) {
  if (!check_relational(condition)) return 0;
  id_record* left = as_id(remove_paren(nth(1, condition)));
  id_record* v = as_id(variable);
  if (!left || !v || !left->name || !v->name || std::strcmp(left->name, v->name) != 0) return 0;
  static_value* bound = evaluate(remove_paren(nth(2, condition)));
  return bound && bound->tag != SV_WIDE ? 1 : 0;
}

std::optional<linear_form> get_cd(slisp_object* variable, slisp_object* e);

namespace {

bool same_name(slisp_object* a, slisp_object* b) {
  id_record* x = as_id(a);
  id_record* y = as_id(b);
  return x && y && x->name && y->name && std::strcmp(x->name, y->name) == 0;
}

// The linear form of one operand; reports error 1 for an identifier that
// is neither the variable nor bound.
std::optional<linear_form> operand_form(slisp_object* variable, slisp_object* x) {
  if (same_name(x, variable)) return linear_form{{1, 1}, {0, 1}, true};
  if (id_record* id = as_id(x)) {
    if (static_value* v = get_value(id); v && v->tag != SV_WIDE) return linear_form{{0, 1}, {v->i, 1}, true};
    analysis_error(1);
    return std::nullopt;
  }
  if (const_record* c = as_const(x)) return linear_form{{0, 1}, {c->value.i, 1}, true};
  if (as_cons(x) && as_token(nth(0, x))) return get_cd(variable, x);
  hazard("get_cd");
  return std::nullopt;
}

std::optional<linear_form> combine(std::optional<fraction> c, std::optional<fraction> d, bool exact) {
  if (!c || !d) return linear_form{{0, 1}, {0, 1}, false};  // too large: kept, never trusted
  return linear_form{*c, *d, exact};
}

fraction add(const fraction& a, const fraction& b, int sign, bool& ok) {
  auto r = make_fraction(a.num * b.den + sign * b.num * a.den, a.den * b.den);
  ok = ok && r.has_value();
  return r ? *r : fraction{0, 1};
}

fraction mul(const fraction& a, const fraction& b, bool& ok) {
  auto r = make_fraction(a.num * b.num, a.den * b.den);
  ok = ok && r.has_value();
  return r ? *r : fraction{0, 1};
}

fraction div(const fraction& a, const fraction& b, bool& ok) {
  auto r = make_fraction(a.num * b.den, a.den * b.num);
  ok = ok && r.has_value();
  return r ? *r : fraction{0, 1};
}

}  // namespace

std::optional<linear_form> get_cd(slisp_object* variable, slisp_object* e) {
  slisp_object* a = nth(1, e);
  slisp_object* b = nth(2, e);
  switch (op(e)) {
    case XC_or_BIF: return operand_form(variable, use_bif() ? b : a);
    case XLPAREN: return operand_form(variable, a);
    case XLBRACKET: analysis_error(0); return std::nullopt;
    case XPLUS: case XMINUS: case XSTAR: case XDIV: case XMOD: break;
    default: analysis_error(1); return std::nullopt;
  }
  auto x = operand_form(variable, a);
  if (!x) return std::nullopt;
  bool ok = true;
  if (op(e) == XMINUS && length(e) == 2) {
    const fraction zero{0, 1};
    const fraction c = add(zero, x->c, -1, ok);
    const fraction d = add(zero, x->d, -1, ok);
    return combine(ok ? std::optional(c) : std::nullopt, std::optional(d), x->exact);
  }
  auto y = operand_form(variable, b);
  if (!y) return std::nullopt;
  const bool exact = x->exact && y->exact;
  const bool c1 = x->c.num != 0;
  const bool c2 = y->c.num != 0;
  switch (op(e)) {
    case XPLUS:
    case XMINUS: {
      const int sign = op(e) == XPLUS ? 1 : -1;
      const fraction c = add(x->c, y->c, sign, ok);
      const fraction d = add(x->d, y->d, sign, ok);
      return combine(ok ? std::optional(c) : std::nullopt, std::optional(d), exact);
    }
    case XSTAR: {
      if (c1 && c2) break;
      const fraction c = add(mul(x->c, y->d, ok), mul(y->c, x->d, ok), 1, ok);
      const fraction d = mul(x->d, y->d, ok);
      return combine(ok ? std::optional(c) : std::nullopt, std::optional(d), exact);
    }
    case XDIV: {
      if (!c2 && y->d.num != 0) {
        if (!c1) {
          // A constant quotient truncates as the evaluator does.
          if (!x->d.whole() || !y->d.whole()) return combine(fraction{0, 1}, x->d, false);
          return linear_form{{0, 1}, {x->d.num / y->d.num, 1}, exact};
        }
        const fraction c = div(x->c, y->d, ok);
        const fraction d = div(x->d, y->d, ok);
        // (c1*v + d1) / d2 truncates; it is linear only when d2 divides both.
        return combine(ok ? std::optional(c) : std::nullopt, std::optional(d), exact && c.whole() && d.whole());
      }
      if (c2 && y->d.num == 0 && x->d.num == 0) {
        const fraction c = div(x->c, y->c, ok);
        // v / v is c1/c2 only while v is not 0: never trusted.
        return combine(std::optional(fraction{0, 1}), ok ? std::optional(c) : std::nullopt, false);
      }
      break;
    }
    case XMOD: {
      if (!c1 && !c2 && y->d.num != 0) {
        if (!x->d.whole() || !y->d.whole()) return combine(fraction{0, 1}, fraction{0, 1}, false);
        return linear_form{{0, 1}, {x->d.num % y->d.num, 1}, exact};
      }
      break;
    }
    default: break;
  }
  analysis_error(1);
  return std::nullopt;
}

int check_when_c_is_1(std::int32_t code, std::int64_t x0, std::int64_t b, std::int64_t s) {
  if (relation_holds(code, 0, 0) < 0) {
    hazard("check_when_c_is_1");
    return 0;
  }
  if (s == 0) return 0;
  if (code == XEQ) return 1;
  if (code == XNE) return (b - x0) % s == 0 && (b - x0) / s >= 0 ? 1 : 0;
  const bool rising = code == XLT || code == XLE;
  if (rising != (s > 0)) return 0;
  // The first step count k at which the condition fails; its value must
  // stay an int32 for the unrolled evaluation.
  const wide_int gap = rising ? static_cast<wide_int>(b) - x0 : static_cast<wide_int>(x0) - b;
  const wide_int step = s > 0 ? s : -static_cast<wide_int>(s);
  const wide_int k = code == XLT || code == XGT ? (gap + step - 1) / step : gap / step + 1;
  return fits_int32(x0 + k * s) ? 1 : 0;
}

int check_when_c_is_minus_1(std::int32_t code, std::int64_t x0, std::int64_t b, std::int64_t d) {
  const int r = relation_holds(code, static_cast<wide_int>(d) - x0, b);
  if (r < 0) {
    hazard("check_when_c_is_minus_1");
    return 0;
  }
  // Also for =: the variable leaves the bound after one pass unless d - x0
  // is the bound again (d = 2b), so such a loop ends.
  return r == 0 && fits_int32(static_cast<wide_int>(d) - x0) ? 1 : 0;
}

namespace {

// |c| >= 2: the variable moves away from the fixed point geometrically, so
// it passes any bound within a few dozen steps; the steps are taken
// exactly. For = and /= the unrolled evaluation (which wraps in 32 bits)
// stops at the latest where the exact sequence does; for the ordering
// operators every value on the way must stay an int32.
int decide_by_steps(std::int32_t code, std::int64_t x0, std::int64_t b, std::int64_t c, std::int64_t d) {
  const wide_int g = static_cast<wide_int>(x0) * c + d - x0;
  if (g == 0) return 0;
  if (code == XEQ) return 1;
  wide_int v = x0;
  for (int step = 0; step < 200; ++step) {
    v = v * c + d;
    if (v > form_limit || v < -form_limit) return 0;
    if (ordering(code) && !fits_int32(v)) return 0;
    if (!relation_holds(code, v, b)) return 1;
  }
  return 0;
}

}  // namespace

int check_when_c_is_positive(std::int32_t code, std::int64_t x0, std::int64_t b, std::int64_t c, std::int64_t d) {
  if (relation_holds(code, 0, 0) < 0) {
    hazard("check_when_c_is_positive");
    return 0;
  }
  if (c == 1) return check_when_c_is_1(code, x0, b, d);
  if (c == 0) return !relation_holds(code, d, b) && fits_int32(d) ? 1 : 0;  // the variable becomes d
  return decide_by_steps(code, x0, b, c, d);
}

int check_when_c_is_negative(std::int32_t code, std::int64_t x0, std::int64_t b, std::int64_t c, std::int64_t d) {
  if (relation_holds(code, 0, 0) < 0) {
    hazard("check_when_c_is_negative");
    return 0;
  }
  if (c == -1) return check_when_c_is_minus_1(code, x0, b, d);
  return decide_by_steps(code, x0, b, c, d);
}

int check_loop_status(slisp_object* s, slisp_object* variable, std::int32_t code, std::int64_t x0, std::int64_t b) {
  cons_cell* cell = as_cons(s);
  while (cell) {
    slisp_object* head = cell->car;
    if (!head) return 1;
    if (const_record* k = as_const(head)) {
      if (k->const_kind != CK_INTEGER) return 1;
      temporary_line_number = k->value.i;
      cell = as_cons(cell->cdr);
      continue;
    }
    if (id_record* id = as_id(head)) {
      if (id->id_class != IC_LABEL) return 1;
      cell = as_cons(cell->cdr);
      continue;
    }
    break;
  }
  if (!cell) return 1;
  token_record* t = as_token(cell->car);
  if (!t) {
    hazard("check_loop_status");
    return 0;
  }
  auto sequence = [&](slisp_object* list) {
    int result = 1;
    for (cons_cell* c = as_cons(list); c; c = as_cons(c->cdr)) {
      const int r = check_loop_status(c->car, variable, code, x0, b);
      if (r == 0) return 0;
      if (r == 2 && result == 2) {
        analysis_error(2);
        return 0;
      }
      if (r == 2) result = 2;
    }
    return result;
  };
  switch (t->code) {
    case XBEGIN: return sequence(cell->cdr);
    case XC_or_BIF: return sequence(use_bif() ? nth(2, cell) : nth(1, cell));
    case XIF: {
      const bool ok = check_loop_status(nth(2, cell), variable, code, x0, b) == 1 &&
                      (length(cell) < 4 || check_loop_status(nth(3, cell), variable, code, x0, b) == 1);
      if (ok) return 1;
      analysis_error(3);
      return 0;
    }
    case XCASE: {
      cons_cell* alt = as_cons(as_cons(cell->cdr) ? as_cons(cell->cdr)->cdr : nullptr);
      for (; alt; alt = as_cons(alt->cdr)) {
        cons_cell* a = as_cons(alt->car);
        if (a && check_loop_status(nth(1, a), variable, code, x0, b) != 1) {
          analysis_error(3);
          return 0;
        }
      }
      return 1;
    }
    case XFOR:
    case XWHILE: return 1;
    case XASSIGNMENT:
    case XASSIGN: {
      if (!same_name(nth(1, cell), variable)) return 1;
      auto form = operand_form(variable, nth(2, cell));
      if (!form) {
        analysis_error(1);
        return 0;
      }
      const int entered = relation_holds(code, x0, b);
      if (entered < 0) hazard("check_initial_condition");  // decided below, which refuses it
      if (entered == 0) return 2;  // the body never runs
      if (!form->exact || !form->c.whole() || !form->d.whole()) return 1;
      const std::int64_t c = static_cast<std::int64_t>(form->c.num);
      const std::int64_t d = static_cast<std::int64_t>(form->d.num);
      const int ends = c < 0 ? check_when_c_is_negative(code, x0, b, c, d) : check_when_c_is_positive(code, x0, b, c, d);
      return ends ? 2 : 1;
    }
    default: hazard("check_loop_status"); return 0;
  }
}

int check_while_loop_terminate(slisp_object* body, slisp_object* variable, std::int32_t code, std::int64_t x0,
                               std::int64_t b) {
  return check_loop_status(body, variable, code, x0, b) == 2 ? 1 : 0;
}

}  // namespace vh
