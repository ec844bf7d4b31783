// Index variables: an element or slice reference whose index is not static
// (a(i) := b) is written as a generated loop. A Z temporary takes the
// index's place, a for loop runs it over the values the index can have, and
// an if statement inside compares the real index with it, so unrolling
// writes one guarded assignment per possible index value. The environments
// are recorded while a statement's indices are prepared and removed after
// the statement's loop has been generated.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

std::vector<index_var_env> index_var_env_chunk;
std::int32_t top_index_var_env_chunk = -1;
std::int32_t index_var_env_floor = -1;

namespace {

slisp_object* list(std::initializer_list<slisp_object*> items) {
  slisp_object* head = nullptr;
  for (auto it = std::rbegin(items); it != std::rend(items); ++it) head = new_cons(*it, head);
  return head;
}

struct loop_temp {
  slisp_object* temp = nullptr;
  std::int32_t is_new = 0;
};

// The loop temporary an index needs (none for a constant, a Z temporary or
// a static index). A variable index shares the temporary of an earlier
// environment of the same statement that holds this very node.
loop_temp loop_temp_for(slisp_object* x) {
  if (!x || as_const(x) || check_z_temp(x) || evaluate(x)) return {};
  id_record* id = as_id(x);
  if (as_cons(x) || (id && id->id_class == IC_CONSTANT)) return {create_z_temp_as_loop_index_var(), 1};
  for (std::int32_t k = top_index_var_env_chunk; k > index_var_env_floor && k >= 0; --k) {
    const index_var_env& e = index_var_env_chunk[static_cast<std::size_t>(k)];
    if (e.left_index == x && e.left_loop_temp) return {e.left_loop_temp, 0};
    if (e.right_index == x && e.right_loop_temp) return {e.right_loop_temp, 0};
  }
  return {create_z_temp_as_loop_index_var(), 1};
}

std::int32_t saturated_power_minus_1(std::int64_t bits) {
  if (bits >= 31) return 2147483646;
  if (bits < 0) return 0;
  return static_cast<std::int32_t>((std::int64_t{1} << bits) - 1);
}

std::int32_t constant_value(slisp_object* c, bool* ok) {
  if (static_value* v = evaluate(c); v && v->tag != SV_WIDE) {
    *ok = true;
    return v->i;
  }
  *ok = false;
  return 0;
}

}  // namespace

void create_index_var_env(slisp_object* reference, slisp_object* left, slisp_object* right,
                          slisp_object* left_temp, slisp_object* right_temp, cons_cell* left_cell,
                          cons_cell* right_cell) {
  // A reference without index bounds gets no loop: its index prints as it
  // stands (with the non-constant index warning).
  std::int32_t lo = 0, hi = 0;
  if (!get_vector_bound(as_id(reference), &lo, &hi)) return;
  index_var_env e{};
  e.reference = reference;
  e.left_index = left;
  e.right_index = right;
  e.left_index_temp = left_temp;
  e.right_index_temp = right_temp;
  e.left_cell = left_cell;
  e.right_cell = right_cell;
  if (!right || check_equality(left, right)) {
    const loop_temp t = loop_temp_for(left);
    if (!t.temp) return;
    e.left_loop_temp = t.temp;
    e.right_loop_temp = right ? t.temp : nullptr;
    e.left_new = e.right_new = t.is_new;
  } else {
    const loop_temp l = loop_temp_for(left);
    const loop_temp r = loop_temp_for(right);
    if (!l.temp && !r.temp) return;
    e.left_loop_temp = l.temp;
    e.right_loop_temp = r.temp;
    e.left_new = l.is_new;
    e.right_new = r.is_new;
  }
  ++top_index_var_env_chunk;
  if (index_var_env_chunk.size() <= static_cast<std::size_t>(top_index_var_env_chunk))
    index_var_env_chunk.resize(static_cast<std::size_t>(top_index_var_env_chunk) + 1);
  index_var_env_chunk[static_cast<std::size_t>(top_index_var_env_chunk)] = e;
  if (e.left_loop_temp && left_cell) left_cell->car = e.left_loop_temp;
  if (e.right_loop_temp && right_cell) right_cell->car = e.right_loop_temp;
}

std::int32_t recover_index_variable() {
  for (; top_index_var_env_chunk > index_var_env_floor && top_index_var_env_chunk >= 0; --top_index_var_env_chunk) {
    index_var_env& e = index_var_env_chunk[static_cast<std::size_t>(top_index_var_env_chunk)];
    if (e.left_index && e.left_cell) e.left_cell->car = e.left_index;
    if (e.right_index && e.right_cell) e.right_cell->car = e.right_index;
  }
  return 1;
}

void index_value_range(slisp_object* x, std::int32_t* low, std::int32_t* high) {
  std::int32_t lo = -1024, hi = 1024;
  std::int32_t l = 0, r = 0;
  id_record* id = as_id(x);
  if (get_vector_bound(id, &l, &r) || (id && check_vector_type(id) && (get_vector_range(id, &l, &r), true))) {
    // An index of w bits takes the values 0 to 2^w - 1.
    lo = 0;
    hi = saturated_power_minus_1(std::llabs(std::int64_t{l} - r) + 1);
  } else if (check_extract(x) || (check_array(x) && (op(nth(2, x)) == XTO || op(nth(2, x)) == XDOWNTO))) {
    slisp_object* a = check_extract(x) ? nth(2, x) : nth(1, nth(2, x));
    slisp_object* b = check_extract(x) ? nth(3, x) : nth(2, nth(2, x));
    bool ok_a = false, ok_b = false;
    const std::int32_t va = constant_value(a, &ok_a);
    const std::int32_t vb = constant_value(b, &ok_b);
    if (ok_a && ok_b) {
      lo = 0;
      hi = saturated_power_minus_1(std::llabs(std::int64_t{va} - vb) + 1);
    }
  }
  if (lo > hi) std::swap(lo, hi);
  *low = lo;
  *high = hi;
}

slisp_object* generate_index_variable(slisp_object* target, slisp_object* value) {
  slisp_object* first_loop = nullptr;
  slisp_object* outer = nullptr;
  slisp_object* guard = nullptr;
  for (std::int32_t k = top_index_var_env_chunk; k > index_var_env_floor && k >= 0; --k) {
    const index_var_env& e = index_var_env_chunk[static_cast<std::size_t>(k)];
    if (e.left_new != 1) continue;
    slisp_object* z = e.left_loop_temp;
    slisp_object* x = e.left_index_temp ? e.left_index_temp : e.left_index;
    std::int32_t lo = 0, hi = 0;
    get_vector_bound(as_id(e.reference), &lo, &hi);  // recorded only with bounds
    if (lo > hi) std::swap(lo, hi);
    std::int32_t xlo = 0, xhi = 0;
    index_value_range(x, &xlo, &xhi);
    slisp_object* body = outer ? list({begin_tok, outer}) : nullptr;
    slisp_object* loop = list({for_tok, list({assignment_tok, z, make_integer(std::max(lo, xlo))}), to_tok,
                               make_integer(std::min(hi, xhi)), body});
    guard = list({if_tok, list({eq_tok, x, z}), guard ? guard : list({assignment_tok, target, value})});
    if (!first_loop) first_loop = loop;
    outer = loop;
  }
  if (!first_loop) return nullptr;
  // The innermost loop's body is the guard.
  as_cons(as_cons(as_cons(as_cons(as_cons(first_loop)->cdr)->cdr)->cdr)->cdr)->car = guard;
  return outer;
}

namespace {

// The preparation of one index expression: its calls expanded, and its
// temporary made unless it is a variable or static. Answers the temporary.
slisp_object* prepare_index(slisp_object* index) {
  if (!index) return nullptr;
  current_line_number = expand_without_index_variables(index);
  if (check_variable(index) || evaluate(index)) return nullptr;
  normalize_logical_expression = 0;
  return create_new_or_get_old_ztemp_for_exp(index, 0);
}

cons_cell* cell_at(slisp_object* list_object, int n) {
  cons_cell* c = as_cons(list_object);
  for (int i = 0; c && i < n; ++i) c = as_cons(c->cdr);
  return c;
}

}  // namespace

void prepare_extraction_indices(slisp_object* extraction) {
  slisp_object* left = nth(2, extraction);
  slisp_object* right = nth(3, extraction);
  const bool same = !right || check_equality(left, right);
  slisp_object* left_temp = prepare_index(left);
  slisp_object* right_temp = same ? nullptr : prepare_index(right);
  if (evaluate(left) || !generate_index_variable_on || check_memory_ref(extraction)) return;
  create_index_var_env(nth(1, extraction), left, right, left_temp, right_temp, cell_at(extraction, 2),
                       cell_at(extraction, 3));
}

void prepare_array_indices(slisp_object* reference) {
  const std::int32_t range_op = op(nth(2, reference));
  if (range_op == XTO || range_op == XDOWNTO) {
    slisp_object* range = nth(2, reference);
    slisp_object* left = nth(1, range);
    slisp_object* right = nth(2, range);
    const bool same = check_equality(left, right);
    slisp_object* left_temp = prepare_index(left);
    slisp_object* right_temp = same ? nullptr : prepare_index(right);
    if (evaluate(left) || !generate_index_variable_on) return;
    create_index_var_env(nth(1, reference), left, right, left_temp, right_temp, cell_at(range, 1),
                         cell_at(range, 2));
    return;
  }
  slisp_object* index = nth(2, reference);
  slisp_object* temp = prepare_index(index);
  if (evaluate(index) || !generate_index_variable_on) return;
  create_index_var_env(nth(1, reference), index, nullptr, temp, nullptr, cell_at(reference, 2), nullptr);
}

}  // namespace vh
