// Condition printing: the condition part of a main-program line (" : " and a
// row of terms read as their conjunction) and the end of the line.
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Turns condition trees into text on the main program stream, ending one output line per call of
// generate_condition_list. That method walks the condition stack from the innermost entry outward
// and makes each entry it prints the current `condition`; generate_condition then recurses through
// the tree with the operator routines. Negation travels as a flag in the current entry's reserved
// field, which the operator cases change around a recursive call and put back. Constant terms
// print nothing, so the separator is left to the first term that does print.
std::int32_t negative_z_temp_condition = -1;

namespace {

FILE* out() { return main_program_file; }

// Refers to the stack entry itself, so `condition` must be a cons cell before a term is printed.
// With 0 the tree prints as it stands, with 1 its negation; a flag left changed would invert the
// entry for later lines that print it.
std::int32_t& flag() { return as_cons(condition)->reserved; }
void flip() { flag() = flag() ? 0 : 1; }

void colon() {
  if (!condition_colon_flag) {
    std::fputs(" : ", out());
    condition_colon_flag = 1;
  }
}

// A constant marked wide gives 0 here whatever its value, because value.i is read only when wide
// is not set.
int zero_value(slisp_object* x) {
  if (x == stdpas_false_id) return 1;
  const_record* c = as_const(x);
  return c && !c->wide && (c->const_kind == CK_INTEGER || c->const_kind == CK_BOOLEAN) && c->value.i == 0;
}

int one_value(slisp_object* x) {
  if (x == stdpas_true_id) return 1;
  const_record* c = as_const(x);
  return c && !c->wide && (c->const_kind == CK_INTEGER || c->const_kind == CK_BOOLEAN) && c->value.i == 1;
}

void hazard(int code, const char* where) {
  xpt_error(kyp_name, software_name, BIF_HAZARD, code, where, current_line_number);
}

void write_alternative_or_condition(cons_cell* entry, std::int32_t count) {
  // Must come before generate_condition, since flag() reads the negation through `condition`.
  condition = entry;
  if (count == 1) {
    generate_condition(entry->car);
    return;
  }
  // Alternative n lives in the property list of the temporary that is the
  // second element of the entry's condition.
  id_record* t = as_id(nth(1, entry->car));
  // nth counts from 0, so count 2 takes the first element of the property list and count 3 the
  // second.
  if (t) generate_condition(nth(count - 2, t->plist));
}

void lone_variable(slisp_object* v) {
  colon();
  generate_variable(v);
  std::fputc(' ', out());
  const std::int32_t n = flag();
  const int bit = check_bit_variable(v);
  // Selects how the test is spelled. In mode 1, flag 0 gives the vector value for 1 and flag 1
  // gives 0. In mode 0, a variable that is no bit gets `!= 0`, or when negated `!=` and that
  // vector value. In any other mode the negated form is a plain 0.
  if (negative_z_temp_condition == 1) {
    if (n == 1)
      std::fputc('0', out());
    else
      generate_vector_value(v, 1);
  } else if (negative_z_temp_condition == 0) {
    if (n == 1) {
      if (bit) {
        std::fputc('0', out());
      } else {
        std::fputs("!= ", out());
        generate_vector_value(v, 1);
      }
    } else {
      std::fputs(bit ? "1" : "!= 0", out());
    }
  } else {
    std::fputs(n == 1 ? "0" : bit ? "1" : "!= 0", out());
  }
  std::fputc(' ', out());
}

void generate_operator_condition(slisp_object* e) {
  // A one-entry list on the stack, carrying the expression with the current flag, lets the list
  // check judge this subtree alone; a result of 1 means nothing is printed.
  cons_cell one{};
  one.kind = KIND_CONS;
  one.car = e;
  one.reserved = flag();
  if (check_cond_list_true_or_false(&one) == 1) return;
  // Tested before the operands are exchanged, because the edge comparison finds the call on either
  // side by itself.
  if (check_wield_edge_condition(e)) {
    generate_edge_comparison_condition(e);
    return;
  }
  // The comparison routines print the left operand as the variable and look for 0 or 1 on the
  // right, so a constant on the left has to move first.
  if (check_relational(e)) e = exchange_operands(e);
  slisp_object* x = nth(1, e);
  slisp_object* y = nth(2, e);
  switch (op(e)) {
    case XEQ: generate_equality_condition(e); break;
    // Inequality is equality under the opposite flag. The second flip restores the entry; XLE, XGE
    // and XNOT use the same pairing.
    case XNE: flip(); generate_equality_condition(e); flip(); break;
    case XGT: generate_greater_condition(e); break;
    case XLE: flip(); generate_greater_condition(e); flip(); break;
    case XLT: generate_less_condition(e); break;
    case XGE: flip(); generate_less_condition(e); flip(); break;
    case XNOT: flip(); generate_condition(x); flip(); break;
    case XAND:
      generate_condition(x);
      // Terms in a row are a conjunction, so both operands print only for the plain product. Under
      // flag 1 only the negated x is printed.
      if (flag() == 0) generate_condition(y);
      break;
    case XNAND:
      // After the flip, 0 means the entry was negated: not (x nand y) is x and y, so both print.
      // Otherwise only the negated x prints. Each branch puts back the flag found on entry.
      flip();
      generate_condition(x);
      if (flag() == 0) {
        generate_condition(y);
        flip();
      } else {
        flag() = 0;
      }
      break;
    case XOR:
      generate_condition(x);
      // The negation of x or y is the row `not x, not y`, so y is added under flag 1; under flag 0
      // x stands alone.
      if (flag() == 1) generate_condition(y);
      break;
    case XNOR:
      flip();
      generate_condition(x);
      if (flag() == 1) {
        generate_condition(y);
        flip();
      } else {
        flag() = 1;
      }
      break;
    case XXOR:
      generate_condition(x);
      if (flag() == 1) {
        generate_condition(y);
      } else {
        // With flag 0 the row is x and not y: the flag is raised just for y and then flipped back.
        // With flag 1 both operands print negated.
        flag() = 1;
        generate_condition(y);
        flip();
      }
      break;
    case XLPAREN: generate_condition(x); break;
    case XC_or_BIF: generate_condition(use_bif() ? get_exp_for_bif(e) : x); break;
    case XLBRACKET:
      if (display_error_message(9)) xpt_error(kyp_name, software_name, BIF_ERROR, 0, current_line_number);
      break;
    default:
      if (display_error_message(12)) xpt_error(kyp_name, software_name, BIF_ERROR, 6, current_line_number);
      break;
  }
}

}  // namespace

void generate_condition_list(slisp_object* top) {
  condition_colon_flag = 0;
  cons_cell* t = as_cons(top);
  if (t && !t->cdr) {
    grow_condition_levels(1);
    write_alternative_or_condition(t, counter[1]);
  } else if (t) {
    // An optimisation level below 1 leaves low above every level,
    // so no level is printed.
    std::int32_t low = level + 1;
    // With bif_optimal 3 and level 5, low becomes 3 and levels 5, 4 and 3 are considered. Where
    // the conjunction stack is as deep as the level, the entry at 3 already holds levels 1 to 3
    // folded together.
    low_index_in_condition_list(&low);
    grow_condition_levels(level);
    for (std::int32_t l = level; l >= low && t; --l, t = as_cons(t->cdr))
      // A mark above the current level was left by a level that has been
      // closed since: the condition is no longer implied and prints.
      if (!dont_print[l] || dont_print[l] > level) write_alternative_or_condition(t, counter[l]);
  }
  if (show_line_number) {
    std::fputs(" ;", out());
    fprintf_line_number_in_main_program_section();
    std::fputc('\n', out());
  } else {
    std::fputs(" ;\n", out());
  }
}

void generate_condition(slisp_object* e) {
  if (!e) {
    hazard(2, "generate_condition");
    return;
  }
  if (check_variable(e)) {
    id_record* id = as_id(e);
    if (as_const(e) || e == stdpas_true_id || e == stdpas_false_id) return;
    // A constant or an identifier with a known value adds no term, and no separator either.
    if (id && (id->id_class == IC_CONSTANT || get_value(id))) return;
    lone_variable(e);
    return;
  }
  if (as_const(e)) {
    hazard(3, "generate_condition");
  } else if (!as_cons(e)) {
    hazard(1, "generate_condition");
  } else if (as_id(nth(0, e))) {
    generate_upedge_downedge_condition(e);
  } else if (as_token(nth(0, e))) {
    generate_operator_condition(e);
  } else {
    hazard(1, "generate_condition");
  }
}

void generate_upedge_downedge_condition(slisp_object* call) {
  id_record* f = as_id(nth(0, call));
  if (!f) return;
  if (f->id_class == IC_FUNCTION || f->id_class == IC_STANDARD_FUNCTION) {
    const bool up = f->name && std::strcmp(f->name, "up_edge") == 0;
    const bool down = f->name && std::strcmp(f->name, "down_edge") == 0;
    if (!up && !down) return;
    // Only the plain edge has a spelling here; a negated one yields a warning and no term.
    if (flag() == 0) {
      colon();
      generate_variable(nth(1, call));
      std::fputs(up ? " RISING_EDGE " : " FALLING_EDGE ", out());
    } else if (display_warning_message(up ? 9 : 10)) {
      xpt_error(kyp_name, software_name, BIF_WARNING, up ? 4 : 5, current_line_number);
    }
    return;
  }
  if (f->id_class == IC_FUNCTION_PARAMETER) return;
  hazard(1, "generate_upedge_downedge_condition");
}

void generate_edge_comparison_condition(slisp_object* e) {
  slisp_object* a = nth(1, e);
  slisp_object* b = nth(2, e);
  slisp_object* call = as_cons(a) ? a : b;
  slisp_object* truth = call == a ? b : a;
  std::int32_t selected = 0;
  // Only the forms that hold when the edge occurs are printed: `up_edge(s) = 1` or `up_edge(s) /=
  // 0`, with the operands in either order. The rest go to the warning.
  if (zero_value(truth))
    selected = XNE;
  else if (one_value(truth))
    selected = XEQ;
  if (selected != 0 && op(e) == selected) {
    id_record* f = as_id(nth(0, call));
    colon();
    generate_variable(nth(1, call));
    std::fputs(f && f->name && std::strcmp(f->name, "up_edge") == 0 ? " RISING_EDGE " : " FALLING_EDGE ",
               out());
  } else if (display_warning_message(12)) {
    xpt_error(kyp_name, software_name, BIF_WARNING, 6, current_line_number);
  }
}

void generate_equality_condition(slisp_object* e) {
  slisp_object* l = nth(1, e);
  slisp_object* r = nth(2, e);
  colon();
  generate_variable(l);
  std::fputc(' ', out());
  if (flag() == 0) {
    generate_variable(r);
  } else if (check_bit_variable(l) && zero_value(r)) {
    std::fputc('1', out());
  } else if (check_bit_variable(l) && one_value(r)) {
    std::fputc('0', out());
  } else {
    std::fputs(" != ", out());
    generate_variable(r);
  }
  std::fputc(' ', out());
}

void generate_greater_condition(slisp_object* e) {
  slisp_object* l = nth(1, e);
  slisp_object* r = nth(2, e);
  colon();
  generate_variable(l);
  // For a bit, greater than 0 can only mean 1, and the negation 0. Other operands print `>` or,
  // under flag 1, `<=`, which is also how XLE gets its text.
  if (check_bit_variable(l) && zero_value(r)) {
    std::fputs(flag() == 0 ? " = 1 " : " = 0 ", out());
    return;
  }
  std::fputs(flag() == 0 ? " > " : " <= ", out());
  generate_variable(r);
  std::fputc(' ', out());
}

void generate_less_condition(slisp_object* e) {
  slisp_object* l = nth(1, e);
  slisp_object* r = nth(2, e);
  colon();
  generate_variable(l);
  // The mirror case: a bit below 1 is 0, and its negation is 1.
  if (check_bit_variable(l) && one_value(r)) {
    std::fputs(flag() == 0 ? " = 0 " : " = 1 ", out());
    return;
  }
  std::fputs(flag() == 0 ? " < " : " >= ", out());
  generate_variable(r);
  std::fputc(' ', out());
}

slisp_object* exchange_operands(slisp_object* e) {
  if (!as_cons(e) || !as_token(nth(0, e))) return e;
  slisp_object* left = nth(1, e);
  if (!(left == stdpas_false_id || left == stdpas_true_id || checkConst(left))) return e;
  std::int32_t swapped = 0;
  // Swapping sides mirrors the ordering but does not negate it: `5 < x` becomes `x > 5`, while
  // equality and inequality keep their operator.
  switch (op(e)) {
    case XEQ: swapped = XEQ; break;
    case XGE: swapped = XLE; break;
    case XGT: swapped = XLT; break;
    case XLE: swapped = XGE; break;
    case XLT: swapped = XGT; break;
    case XNE: swapped = XNE; break;
    default: return e;
  }
  return new_op(swapped, remove_paren(nth(2, e)), remove_paren(left));
}

}  // namespace vh
