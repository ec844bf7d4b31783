// The value line of one normalised product (the target gets all ones or 0
// under the product's conditions) and the rewriting of bit equality into
// exclusive or that the normaliser applies before the normal form.
#include <cstdio>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

FILE* out() { return main_program_file; }

slisp_object* list3(slisp_object* head, slisp_object* a, slisp_object* b) {
  return new_cons(head, new_cons(a, new_cons(b, nullptr)));
}

// An operand that = and /= may turn into xor: a bit or boolean identifier,
// or a bit extract.
bool bit_operand(slisp_object* x) {
  id_record* id = as_id(x);
  if (id) return id->type && check_bit_or_boolean_type(id);
  return check_extract(x) != 0;
}

}  // namespace

std::int32_t print_an_and_tree(slisp_object* target, std::int32_t polarity, slisp_object* product) {
  id_record* z = check_z_temp(target) ? as_id(target) : nullptr;
  if (polarity == 1 && check_edge(product) && !pruning_in_progress) {
    // Edge products of a temporary are written by the condition printer
    // from the temporary's edge-condition list.
    if (z) z->plist = new_cons(product, z->plist);
    return 0;
  }
  vector_in_condition = 0;
  const int c = check_true_or_false(product);
  if (c == 0) return 0;
  if (as_cons(product) && length(product) == 2 && as_const(nth(1, product))) return 0;
  slisp_object* v = nullptr;
  if (vector_in_condition && check_logical(product) && length(remove_paren(product)) > 2) {
    normalize_logical_expression = 0;
    v = create_new_or_get_old_ztemp_for_exp(product, 1);
  }
  condition_colon_flag = 0;
  generate_variable(target);
  std::fputs(" = ", out());
  if (polarity == 0)
    std::fputc('0', out());
  else
    generate_vector_value(target, 1);
  if (c == 1 && z) {
    std::fputs(" ;", out());
    if (show_line_number) fprintf_line_number_in_main_program_section();
    std::fputc('\n', out());
  } else if (z) {
    negative_z_temp_condition = v ? 0 : polarity == 0 ? 1 : 0;
    generate_condition_list(new_cons(v ? v : product, nullptr));
    negative_z_temp_condition = -1;
  } else {
    generate_condition_list(new_cons(product, cond_stack_top));
  }
  if (z) {
    if (polarity == 1)
      ++z->pof_level;
    else
      ++z->sub_level;
  }
  return v ? 1 : 0;
}

slisp_object* replace_eq_by_xor(slisp_object* expr) {
  if (!as_cons(expr) || !as_token(nth(0, expr))) return expr;
  slisp_object* head = nth(0, expr);
  slisp_object* a = nth(1, expr);
  slisp_object* b = nth(2, expr);
  switch (op(expr)) {
    case XC_or_BIF: return replace_eq_by_xor(use_bif() ? get_exp_for_bif(expr) : a);
    case XLPAREN: return replace_eq_by_xor(a);
    case XMINUS:
      if (length(expr) == 2) {
        slisp_object* x = replace_eq_by_xor(a);
        return x ? new_cons(head, new_cons(x, nullptr)) : nullptr;
      }
      [[fallthrough]];
    case XAND: case XMOD: case XNAND: case XOR: case XNOR: case XXOR: case XDIV:
    case XGE: case XGT: case XLE: case XLT: case XPLUS: case XSTAR: {
      slisp_object* x = replace_eq_by_xor(a);
      slisp_object* y = x ? replace_eq_by_xor(b) : nullptr;
      return y ? list3(head, x, y) : nullptr;
    }
    case XNOT: {
      slisp_object* x = replace_eq_by_xor(a);
      return x ? new_not(x) : nullptr;
    }
    case XEQ:
    case XNE: {
      if (!bit_operand(a) || !bit_operand(b)) return expr;
      // The xor node shares the comparison's operand list.
      slisp_object* x = new_cons(xor_tok, as_cons(expr)->cdr);
      return op(expr) == XNE ? x : new_not(x);
    }
    default:
      xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "replace_eq_by_xor", current_line_number);
      return nullptr;
  }
}

}  // namespace vh
