// Condition levels: opening a level, finding unreachable and redundant
// levels, and guarded emission (one statement copy per combination of the
// open levels' alternatives). The per-level arrays grow with the deepest
// level, so any nesting depth works.
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

std::vector<std::int32_t> dont_print(50), bound(50), counter(50), conflict(50);

void grow_condition_levels(std::int32_t n) {
  const std::size_t size = static_cast<std::size_t>(std::max<std::int32_t>(n, 1)) + 1;
  if (counter.size() >= size) return;
  for (auto* v : {&dont_print, &bound, &counter, &conflict}) v->resize(size, 0);
}

void reset_condition_levels() {
  for (auto* v : {&dont_print, &bound, &counter, &conflict}) v->assign(v->size(), 0);
}

namespace {

std::int32_t low_index() {
  std::int32_t low = 0;
  low_index_in_condition_list(&low);
  return low;
}

slisp_object* with_flag(cons_cell* cell) {
  return cell->reserved == 1 ? new_cons(not_tok, new_cons(cell->car, nullptr)) : cell->car;
}

// 1 when the combination is to be skipped: a level on its own condition
// that tests a temporary for a value none of its assignment lines gives.
bool skipped_combination() {
  const std::int32_t low = low_index();
  std::int32_t f = level;
  for (cons_cell* c = as_cons(cond_stack_top); c && f >= low; c = as_cons(c->cdr), --f) {
    if (counter[f] != 1) continue;
    id_record* t = as_id(nth(1, c->car));
    if (check_temp(c->car, 1) && t && !t->pof_level) return true;
    if (check_temp(c->car, 0) && t && !t->sub_level) return true;
  }
  return false;
}

}  // namespace

void enter_condition_level() {
  cons_cell* top = as_cons(cond_stack_top);
  if (!top) return;
  slisp_object* fresh = with_flag(top);
  ++level;
  grow_condition_levels(level);
  dont_print[level] = 0;
  // Marks left by closed levels (numbered from this one up) are stale:
  // clear them all, also those the comparisons below would not reach.
  for (std::int32_t j = 1; j < level; ++j)
    if (dont_print[j] >= level) dont_print[j] = 0;
  if (set_up_condition_level() == 1) return;
  const std::int32_t low = low_index();
  conflict[level] = 0;
  for (std::int32_t j = level - 1; j >= low; --j)
    if (conflict[j]) return;
  std::int32_t j = level - 1;
  for (cons_cell* c = as_cons(top->cdr); c && j >= low; c = as_cons(c->cdr), --j) {
    if (dont_print[j] >= level)
      dont_print[j] = 0;
    else if (dont_print[j] != 0)
      continue;
    switch (check(fresh, with_flag(c))) {
      case -2:
      case -1: conflict[level] = 1; return;
      case 0:
      case 3: dont_print[level] = level; return;
      case 1: break;
      case 2: dont_print[j] = level; break;
      default: return;
    }
  }
}

std::int32_t set_up_condition_level() {
  cons_cell* top = as_cons(cond_stack_top);
  counter[level] = 1;
  const bool ones = top && check_temp(top->car, 1);
  bound[level] = ones ? 1 + length(as_id(nth(1, top->car))->plist) : 1;
  conflict[level] = 0;
  std::int32_t with_alternatives = 0;
  for (std::int32_t i = low_index(); i <= level; ++i)
    if (bound[i] > 1) ++with_alternatives;
  if (with_alternatives >= 2 && display_warning_message(4))
    xpt_error(kyp_name, software_name, BIF_WARNING, 15, current_line_number);
  if (bound[level] == 1 && top && (ones || check_temp(top->car, 0))) {
    const std::int32_t u = check_unreachable_in_list();
    if (u != 0) {
      grow_condition_levels(u);
      conflict[u] = 1;
      return 1;
    }
  }
  return 0;
}

int statements_unreachable() {
  grow_condition_levels(level);
  for (std::int32_t j = level; j >= 1; --j) {
    if (!conflict[j]) continue;
    if (not_reachable_at_line < current_line_number) {
      if (display_warning_message(1))
        xpt_error(kyp_name, software_name, BIF_WARNING, 9, current_line_number);
      not_reachable_at_line = current_line_number;
    }
    return 1;
  }
  return 0;
}

void guarded_emission(const std::function<void()>& print, const std::function<void()>& once,
                      const std::function<void()>& end, bool static_test) {
  grow_condition_levels(level);
  bool once_done = false;
  for (;;) {
    if (!skipped_combination() &&
        (!static_test || !cond_stack_top || check_cond_list_true_or_false(cond_stack_top) != 0)) {
      if (!once_done && once) once();
      once_done = true;
      print();
      if (end)
        end();
      else
        generate_condition_list(cond_stack_top);
    }
    const std::int32_t low = low_index();
    const std::int32_t f = level;
    if (f < low) break;
    bool all_at_bound = true;
    for (std::int32_t i = low; i <= f; ++i)
      if (counter[i] != bound[i]) all_at_bound = false;
    if (all_at_bound) break;
    for (std::int32_t i = low; i <= f; ++i) {
      if (counter[i] + 1 <= bound[i]) {
        ++counter[i];
        break;
      }
      counter[i] = 1;
    }
  }
  for (std::int32_t i = low_index(); i <= level; ++i) counter[i] = 1;
}

}  // namespace vh
