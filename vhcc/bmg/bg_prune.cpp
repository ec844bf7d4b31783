// The condition normaliser's driver: a pruning pass weighs the condition
// tree bottom-up and replaces heavy sub-expressions by temporaries (defined
// on the first pass, reused in order on later passes), so that the
// sum-of-products form stays small; the driver then rewrites, normalises,
// cleans and prints the pruned condition, one line per product.
#include <cstdio>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

std::int32_t prune_visit_count = 0;
slisp_object* temp_id_list = nullptr;
std::int32_t dont_prune = 0;
std::int32_t pruning_in_progress = 0;

namespace {

constexpr double keep_limit = 4.0;
constexpr double upper_limit = 6.0;
constexpr double edge_allowance = 1.5;
constexpr float missing_operand = -1.0F;

FILE* out() { return main_program_file; }

slisp_object* operand(slisp_object* e, int n) { return remove_paren(nth(n, e)); }

// An expression that a temporary holds by an assignment line rather than by
// its own products: arithmetic with two operands, shifts and rotations.
bool computed_operand(slisp_object* e) {
  return (check_arithmetic(e) && length(e) != 2) || check_shift_rotate(e);
}

void warn_edge_in_temporary() {
  if (prune_visit_count == 1 && display_warning_message(2))
    xpt_error(kyp_name, software_name, BIF_WARNING, 3, current_line_number);
}

std::int32_t weight_index(std::int32_t code) {
  switch (code) {
    case XAND: return 1;
    case XOR: return 2;
    case XNOT: return 3;
    case XNAND: return 4;
    case XNOR: return 5;
    case XXOR: return 6;
    default: return 0;
  }
}

// A logical operand of a comparison: its temporary, made with condition
// normalisation off.
weighted_condition logical_operand(slisp_object* x) {
  const std::int32_t saved = get_cond_normalization_flag();
  disable_cond_normalization();
  weighted_condition w{check_edge(x), weight_table[0], generate_logical_cond(x, 1)};
  set_cond_normalization_flag(saved);
  return w;
}

// Rule A: the heavier operand (the left one on a tie) becomes a temporary.
weighted_condition replace_heavier(slisp_object* node, float g, float f, float w) {
  if (g >= f) {
    set_operand(node, 1, prune(operand(node, 1)));
    return {0, f + w, node};
  }
  set_operand(node, 2, prune(operand(node, 2)));
  return {0, g + w, node};
}

// Applies fn to every product of the or chain s (its first operands and the
// last element); s itself when it is no or.
template <typename Fn>
void for_each_product_slot(slisp_object* s, Fn fn) {
  for (slisp_object* cur = s;;) {
    fn(cur, 1);
    slisp_object* next = operand(cur, 2);
    if (op(next) != XOR) {
      fn(cur, 2);
      return;
    }
    cur = next;
  }
}

}  // namespace

weighted_condition decide_and_prune(std::int32_t code, const weighted_condition& left,
                                    const weighted_condition* right, float w, std::int32_t root) {
  slisp_object* node = nullptr;
  float g = left.weight;
  float f = missing_operand;
  std::int32_t edge = left.edge;
  switch (code) {
    case XAND: case XNAND: case XOR: case XNOR: case XXOR:
    case XEQ: case XGE: case XGT: case XLE: case XLT: case XNE:
      node = new_op(code, left.expr, right ? right->expr : nullptr);
      f = right ? right->weight : 0.0F;
      edge = edge || (right && right->edge);
      break;
    case XNOT: node = new_not(left.expr); break;
    default:
      xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "decide_and_prune", current_line_number);
      return {0, 0.0F, nullptr};
  }
  const float total = (w + g) + f;
  if (!edge) {
    if (static_cast<double>(total) <= keep_limit) return {0, total, node};
    if (static_cast<double>(total) <= upper_limit) {
      if (root) return {0, total, node};
      return {0, weight_table[0], prune(node)};
    }
    return replace_heavier(node, g, f, w);
  }
  const float m = static_cast<float>(static_cast<double>(total) - edge_allowance);
  if (static_cast<double>(m) <= keep_limit) return {1, total, node};
  if (!left.edge && g > weight_table[0]) {
    set_operand(node, 1, prune(operand(node, 1)));
    return {1, f + w, node};
  }
  if (right && !right->edge && f > weight_table[0]) {
    set_operand(node, 2, prune(operand(node, 2)));
    return {1, g + w, node};
  }
  if (static_cast<double>(m) > upper_limit) {
    warn_edge_in_temporary();
    return replace_heavier(node, g, f, w);
  }
  if (root) return {1, total, node};
  warn_edge_in_temporary();
  return {0, weight_table[0], prune(node)};
}

weighted_condition weigh_and_prune(slisp_object* expr) {
  const std::int32_t root = dont_prune;
  dont_prune = 0;
  slisp_object* e = remove_paren(expr);
  const std::int32_t code = op(e);
  switch (code) {
    case XAND: case XOR: case XNAND: case XNOR: case XXOR: {
      const weighted_condition l = weigh_and_prune(operand(e, 1));
      const weighted_condition r = weigh_and_prune(operand(e, 2));
      return decide_and_prune(code, l, &r, weight_table[weight_index(code)], root);
    }
    case XNOT: {
      const weighted_condition l = weigh_and_prune(operand(e, 1));
      return decide_and_prune(XNOT, l, nullptr, weight_table[3], root);
    }
    case XEQ: case XGE: case XGT: case XLE: case XLT: case XNE: {
      slisp_object* a = operand(e, 1);
      const weighted_condition l = check_logical(a) ? logical_operand(a) : weigh_and_prune(a);
      slisp_object* b = operand(e, 2);
      const weighted_condition r = check_logical(b) ? logical_operand(b) : weigh_and_prune(b);
      return decide_and_prune(code, l, &r, weight_table[0], root);
    }
    default: {
      weighted_condition leaf{check_edge(e), weight_table[0], e};
      if (computed_operand(e)) leaf.expr = prune(e);
      return leaf;
    }
  }
}

slisp_object* prune(slisp_object* expr) {
  if (prune_visit_count != 1) {
    id_record* t = as_id(temp_id_list);
    if (!t) {
      // A later pass without the first pass's temporaries: the
      // sub-expression stays whole.
      xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "prune", current_line_number);
      return expr;
    }
    temp_id_list = t->left;
    t->left = nullptr;
    return t;
  }
  id_record* t = create_new_bif_temp_id(expr);
  t->left = nullptr;
  if (!temp_id_list) {
    temp_id_list = t;
  } else {
    id_record* last = as_id(temp_id_list);
    while (last->left) last = last->left;
    last->left = t;
  }
  if (computed_operand(expr)) {
    generate_variable(t);
    std::fputs(" = ", out());
    if (!check_variable(expr) && !evaluate(expr)) std::fputs("? ", out());
    generate_expression(expr);
    std::fputs("  ;", out());
    if (show_line_number) fprintf_line_number_in_main_program_section();
    std::fputc('\n', out());
  } else {
    normalize_and_print_condition(t, 1, expr);
    normalize_and_print_condition(t, 0, expr);
  }
  return t;
}

void normalize_and_print_condition(slisp_object* target, std::int32_t polarity, slisp_object* expr) {
  slisp_object* e = replace_eq_by_xor(expr);
  if (!e) {
    // A condition the normaliser cannot rewrite prints no line; the counted
    // error refuses the guidance file.
    if (display_error_message(12)) xpt_error(kyp_name, software_name, BIF_ERROR, 6, current_line_number);
    return;
  }
  id_record* z = check_z_temp(target) ? as_id(target) : nullptr;
  slisp_object* n = nullptr;
  if (polarity == 1) {
    n = normalize(e);
    if (z) {
      z->pof_level = 0;
      z->plist = nullptr;
    }
  } else {
    n = normalize(new_not(e));
    if (z) z->sub_level = 0;
  }
  slisp_object* s = reorder(XOR, second_level_reorder(n));
  auto clean = [](slisp_object* p) {
    slisp_object* c = clean_up_condition(p);
    return c ? c : static_cast<slisp_object*>(stdpas_false_id);
  };
  if (op(s) == XOR)
    for_each_product_slot(s, [&](slisp_object* node, int slot) { set_operand(node, slot, clean(operand(node, slot))); });
  else
    s = clean(s);
  s = remove_redundant_product(s);
  bool vector_products = false;
  bool scalar_products = false;
  auto print = [&](slisp_object* product) {
    if (print_an_and_tree(target, polarity, product))
      vector_products = true;
    else
      scalar_products = true;
  };
  if (op(s) == XOR)
    for_each_product_slot(s, [&](slisp_object* node, int slot) { print(operand(node, slot)); });
  else
    print(s);
  if (vector_products && scalar_products && display_warning_message(18))
    xpt_error(kyp_name, software_name, BIF_WARNING, 2, current_line_number);
}

void generate_normalized_condition(slisp_object* target, std::int32_t polarity, slisp_object* expr) {
  // A first pass starts from an empty list, so that temporaries a caller
  // left behind (a first pass without a second) are never taken by the
  // second pass of another condition.
  if (prune_visit_count == 1) temp_id_list = nullptr;
  dont_prune = 1;
  pruning_in_progress = 1;
  const weighted_condition w = weigh_and_prune(expr);
  pruning_in_progress = 0;
  normalize_and_print_condition(target, polarity, w.expr);
}

}  // namespace vh
