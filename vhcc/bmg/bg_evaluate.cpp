// Static expression evaluation: folds an expression built from constants,
// true/false and the loop variables of unrolled loops into an integer, a
// boolean or a four-valued wide value.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Folds expression trees to static values, with null meaning that the expression is not static.
// evaluate walks the tree through eval, which takes identifiers from binding_stack and passes
// operands to combine; the value_of functions then unpack the result. Integers and booleans share
// one field, while wide values carry a Gv. Results depend on the bindings in force at the time of
// the call, and messages quote current_line_number, so both must be current beforehand.
binding_entry* binding_stack = nullptr;
std::int32_t vector_in_condition = 0;
std::int32_t current_line_number = 0;

namespace {

// Nesting beyond this depth is taken as not static instead of exhausting
// the machine stack.
constexpr int MAX_DEPTH = 4000;

static_value* make_value(std::int32_t tag, std::int32_t i, Gv* gv) {
  auto* v = static_cast<static_value*>(ealloc(sizeof(static_value)));
  v->tag = tag;
  v->i = i;
  v->gv = gv;
  return v;
}
static_value* int_value(std::int32_t i) { return make_value(SV_INTEGER, i, nullptr); }
static_value* bool_value(bool b) { return make_value(SV_BOOLEAN, b ? 1 : 0, nullptr); }
// A null Gv becomes a null value, so a wide operation without a result makes the whole expression
// not static.
static_value* wide_value(Gv* gv) { return gv ? make_value(SV_WIDE, 0, gv) : nullptr; }

// 32-bit two's complement arithmetic without signed overflow.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// One operand as read by the combiner.
struct Operand {
  // False stands for an operand that is not static, which differs from a static 0.
  bool present = false;
  bool wide = false;
  std::int32_t i = 0;
  Gv* gv = nullptr;
};

Operand read(static_value* v) {
  Operand o;
  if (!v) return o;
  o.present = true;
  if (v->tag == SV_WIDE) {
    o.wide = true;
    o.gv = v->gv;
  } else if (v->tag == SV_INTEGER || v->tag == SV_BOOLEAN) {
    o.i = v->i;
  } else {
    xpt_error(kyp_name, software_name, BIF_HAZARD, 0, "value_of", current_line_number);
    // An unknown tag is reported, yet the operand still counts as present with the value -1.
    o.i = -1;
  }
  return o;
}

// An integer operand as a wide value: its decimal text parsed in radix 2.
void widen(Operand& o) {
  if (!o.present || o.wide) return;
  // Large enough for the longest text, "-2147483648", with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", o.i);
  o.gv = gvNew(2, text, 0);
  o.wide = true;
}

// A null operand means unknown, or absent for the unary operators; negation tells a unary minus
// from a subtraction with an unknown side. Null is returned when the result cannot be determined.
static_value* combine(std::int32_t code, static_value* lv, static_value* rv, bool negation) {
  Operand l = read(lv), r = read(rv);
  if (l.present && r.present && l.wide != r.wide) {
    widen(l);
    widen(r);
    if (!l.gv || !r.gv) return nullptr;
  }
  const bool wide = (l.present && l.wide) || (r.present && r.wide);
  // The and/or family with one operand missing.
  if (!l.present || !r.present) {
    const Operand& p = l.present ? l : r;
    if (!p.present) return nullptr;
    if (code == XNOT && l.present && !r.present) {
      if (p.wide) return wide_value(gvNot(p.gv));
      return bool_value(p.i == 0);
    }
    if (code == XMINUS && negation) {
      if (p.wide) return nullptr;
      return int_value(wrap(-static_cast<std::int64_t>(p.i)));
    }
    if (p.wide) return nullptr;
    // One known side can settle the result: 0 and unknown is false, 1 or unknown is true, but 1
    // and unknown stays open and gives null. A wide side never settles it.
    switch (code) {
      case XAND: return p.i == 0 ? bool_value(false) : nullptr;
      case XOR: return p.i != 0 ? bool_value(true) : nullptr;
      case XNAND: return p.i == 0 ? bool_value(true) : nullptr;
      case XNOR: return p.i != 0 ? bool_value(false) : nullptr;
      default: return nullptr;
    }
  }
  if (wide) {
    switch (code) {
      case XAND: return wide_value(gvAnd(l.gv, r.gv));
      case XOR: return wide_value(gvOr(l.gv, r.gv));
      case XNAND: return wide_value(gvNand(l.gv, r.gv));
      case XNOR: return wide_value(gvNor(l.gv, r.gv));
      case XXOR: return wide_value(gvXor(l.gv, r.gv));
      case XPLUS: return wide_value(gvAdd(l.gv, r.gv));
      case XMINUS: return wide_value(gvSub(l.gv, r.gv));
      case XSTAR: return wide_value(gvMultiply(l.gv, r.gv));
      case XEQ: return bool_value(gvEQ(l.gv, r.gv));
      case XNE: return bool_value(gvNE(l.gv, r.gv));
      case XGT: return bool_value(gvGT(l.gv, r.gv));
      case XLE: return bool_value(gvLE(l.gv, r.gv));
      case XLT: return bool_value(gvLT(l.gv, r.gv));
      case XGE: return bool_value(gvGE(l.gv, r.gv));
      default: return nullptr;  // div, mod: no wide form
    }
  }
  const std::int64_t a = l.i, b = r.i;
  switch (code) {
    case XAND: return bool_value(a != 0 && b != 0);
    case XOR: return bool_value(a != 0 || b != 0);
    case XNAND: return bool_value(a == 0 || b == 0);
    case XNOR: return bool_value(a == 0 && b == 0);
    case XXOR: return bool_value((a != 0) != (b != 0));
    case XPLUS: return int_value(wrap(a + b));
    case XMINUS: return int_value(wrap(a - b));
    case XSTAR: return int_value(wrap(a * b));
    // Division by a static zero is not static; -2147483648 / -1 wraps to
    // itself (its remainder is 0): the 64-bit quotient is narrowed.
    case XDIV: return b == 0 ? nullptr : int_value(wrap(a / b));
    case XMOD: return b == 0 ? nullptr : int_value(wrap(a % b));
    case XEQ: return bool_value(a == b);
    case XNE: return bool_value(a != b);
    case XGT: return bool_value(a > b);
    case XLE: return bool_value(a <= b);
    case XLT: return bool_value(a < b);
    case XGE: return bool_value(a >= b);
    default: return nullptr;
  }
}

static_value* eval(slisp_object* e, int depth) {
  if (!e || depth > MAX_DEPTH) return nullptr;
  if (id_record* id = as_id(e)) {
    // True and false fold to integers here, not to the boolean tag. They are tested before the
    // bindings, so a loop variable cannot hide them.
    if (stdpas_true_id && id == stdpas_true_id) return int_value(1);
    if (stdpas_false_id && id == stdpas_false_id) return int_value(0);
    return get_value(id);
  }
  if (const_record* c = as_const(e)) {
    if (checkCellForGV(c)) return wide_value(c->wide);
    // String, real and character constants have no integer value.
    if (c->const_kind == CK_STRING || c->const_kind == CK_REAL || c->const_kind == CK_CHARACTER ||
        c->const_kind == CK_WIDE || c->const_kind == CK_NIL || c->const_kind == CK_OTHER)
      return nullptr;
    // Enumeration literals (both kinds) fold to their position; the value
    // field of a kind-4 literal holds its identifier, not a number.
    if (c->const_kind == CK_ENUMLIT || c->const_kind == CK_ENUMLIT2) return int_value(c->position);
    const std::int32_t v = c->value.i;
    // These three values are treated as not static, although 2147483646 still folds. The limit
    // applies to literals only; arithmetic may produce them.
    if (v == 2147483647 || v == INT32_MIN || v == -2147483647) return nullptr;
    return int_value(v);
  }
  cons_cell* node = as_cons(e);
  token_record* head = node ? as_token(node->car) : nullptr;
  if (!head) return nullptr;
  const std::int32_t code = head->code;
  slisp_object* left = nth(1, node);
  slisp_object* right = nth(2, node);
  switch (code) {
    // Only the chosen alternative is visited, so the other one can neither spoil the result nor
    // raise a message.
    case XC_or_BIF: return eval(use_bif() ? right : left, depth + 1);
    case XLPAREN: return eval(left, depth + 1);
    case XAND:
    case XNAND:
    case XOR:
    case XNOR: {
      // The flag is only raised here, never cleared, so whoever reads it must reset it before the
      // evaluation.
      if (get_prefix_notation_for_bit_wise_logical_condition_option() &&
          (extract_vector_size_from_exp(left) != -1 || extract_vector_size_from_exp(right) != -1))
        vector_in_condition = 1;
      // Both sides are evaluated even when the first is unknown, because the second alone may
      // decide the result.
      static_value* a = eval(left, depth + 1);
      static_value* b = eval(right, depth + 1);
      if (!a && !b) return nullptr;
      return combine(code, a, b, false);
    }
    case XNOT: {
      static_value* a = eval(left, depth + 1);
      return a ? combine(code, a, nullptr, false) : nullptr;
    }
    case XMINUS:
      // The list holds the operator and its operands, so length 2 means a unary minus: the operand
      // 5 folds to -5. A binary minus goes on to the shared case below.
      if (length(node) == 2) {
        static_value* a = eval(left, depth + 1);
        return a ? combine(code, a, nullptr, true) : nullptr;
      }
      [[fallthrough]];
    case XMOD:
    case XXOR:
    case XDIV:
    case XSTAR:
    case XPLUS:
    case XEQ:
    case XNE:
    case XLT:
    case XLE:
    case XGT:
    case XGE: {
      static_value* a = eval(left, depth + 1);
      // These operators need both sides, so an unknown left side ends the work and the right side
      // is not visited.
      if (!a) return nullptr;
      static_value* b = eval(right, depth + 1);
      if (!b) return nullptr;
      return combine(code, a, b, false);
    }
    case XLBRACKET:
      if (display_error_message(9)) xpt_error(kyp_name, software_name, BIF_ERROR, 0, current_line_number);
      return nullptr;
    default:
      if (display_error_message(14)) xpt_error(kyp_name, software_name, BIF_ERROR, 4, current_line_number);
      return nullptr;
  }
}

}  // namespace

static_value* evaluate(slisp_object* e) { return eval(e, 0); }

// Booleans come back as 0 or 1. The -1 for a null or wide value is also a valid integer, so check
// the value beforehand.
std::int32_t value_of(static_value* v) {
  if (!v || v->tag == SV_WIDE) {
    xpt_error(kyp_name, software_name, BIF_HAZARD, 0, "value_of", current_line_number);
    return -1;
  }
  return v->i;
}

Gv* value_of_GV(static_value* v) {
  if (!v) {
    xpt_error(kyp_name, software_name, BIF_HAZARD, 0, "value_of_GV", current_line_number);
    return nullptr;
  }
  // Null for an integer or boolean is a normal answer and raises no message, unlike a null
  // argument.
  return v->tag == SV_WIDE ? v->gv : nullptr;
}

// Has three results, and -1 for a null argument also tests as true, so compare with 1.
int check_value_of_GV(static_value* v) {
  if (!v) {
    xpt_error(kyp_name, software_name, BIF_HAZARD, 0, "check_value_of_GV", current_line_number);
    return -1;
  }
  return v->tag == SV_WIDE ? 1 : 0;
}

static_value* get_value(id_record* id) {
  if (!id || !id->name) return nullptr;
  // The search starts at the head and the first match wins, so an entry nearer the head hides
  // later ones of the same name. Names are compared by text, not by record.
  for (binding_entry* b = binding_stack; b; b = b->next)
    if (b->name && std::strcmp(b->name, id->name) == 0) return b->value;
  return nullptr;
}

// Gives 1 only for a constant whose wide value is set and accepted by checkGV; any other object,
// null included, gives 0 if as_const finds no constant.
int checkCellForGV(slisp_object* o) {
  const_record* c = as_const(o);
  return c && c->wide && checkGV(c->wide) ? 1 : 0;
}

int checkCellForXZInGV(slisp_object* o) {
  const_record* c = as_const(o);
  return c && c->wide && checkXZInGV(c->wide) ? 1 : 0;
}

}  // namespace vh
