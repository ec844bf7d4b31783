// Aggregate choices and static values (see vh_aggregates.h).
#include "vhcc/vh_aggregates.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

// A range node's two numbers (lower first); false for anything else.
bool range_numbers(slisp_object* choice, std::int64_t* first, std::int64_t* second) {
  cons_cell* c = as_cons(choice);
  // A range node is the list (to|downto a b), with the keyword first and the two numbers in the
  // next two cells. The numbers come back as written, not sorted, so callers must test for from >
  // to themselves.
  if (!c || (c->car != to_tok && c->car != downto_tok)) return false;
  cons_cell* a = as_cons(c->cdr);
  cons_cell* b = a ? as_cons(a->cdr) : nullptr;
  const_record* x = a ? as_const(a->car) : nullptr;
  const_record* y = b ? as_const(b->car) : nullptr;
  // Exactly two constant operands are required. The outputs are written only after this test, so
  // on false the caller's variables keep their values.
  if (!x || !y || b->cdr) return false;
  *first = x->value.i;
  *second = y->value.i;
  return true;
}

}  // namespace

// Keeps one counter per position, lets check_vector_association report counters above 1, and
// returns how many are not zero, so a duplicate still counts once. Example: for 7 downto 0, two
// positional values set counters 0 and 1, a choice 1 raises counter 1 to 2, and others fills 2 to
// 7; position 1 is reported and the result is 8.
int count_vector_association(slisp_object* associations) {
  position_table counters{};
  const std::int64_t lo = std::min(current_left, current_right);
  const std::int64_t hi = std::max(current_left, current_right);
  // Only positions inside the target range and the table are counted.
  const std::int64_t first_position = std::max<std::int64_t>(lo, 0);
  // Clamping both ends keeps every later index inside the table: bounds 0 to 9000 are counted as 0
  // to 8191. If nothing is left, last_position is below first_position and inside() refuses
  // everything.
  const std::int64_t last_position = std::min<std::int64_t>(hi, POSITION_TABLE_SIZE - 1);
  auto inside = [&](std::int64_t p) { return p >= first_position && p <= last_position; };
  cons_cell* a = as_cons(associations);
  // The positional part is recognised by its NIL car. Values beyond the end of the range are not
  // counted.
  if (cons_cell* first = a ? as_cons(a->car) : nullptr; first && !first->car) {
    std::int64_t p = first_position;
    for (cons_cell* e = as_cons(first->cdr); e && p <= last_position; e = as_cons(e->cdr), ++p)
      counters[static_cast<std::size_t>(p)] = 1;
    a = as_cons(a->cdr);
  }
  for (; a; a = as_cons(a->cdr)) {
    cons_cell* association = as_cons(a->car);
    if (!association) continue;
    for (cons_cell* c = as_cons(association->car); c; c = as_cons(c->cdr)) {
      std::int64_t from = 0, to = 0;
      if (range_numbers(c->car, &from, &to)) {
        // An empty range such as 3 to 1 adds nothing.
        if (from > to) continue;
        // A range with one end outside is left out as a whole, not clipped.
        if (!inside(from) || !inside(to)) continue;  // refused when parsed (error 96)
        for (std::int64_t p = from; p <= to; ++p) ++counters[static_cast<std::size_t>(p)];
      } else if (const_record* k = as_const(c->car); k && k->const_kind == CK_INTEGER) {
        if (inside(k->value.i)) ++counters[static_cast<std::size_t>(k->value.i)];
      } else if (c->car == others_tok) {
        // Only counters still at zero are raised, so others never creates a duplicate itself. A
        // choice counted after it would raise a filled counter to 2, so others has to come last.
        for (std::int64_t p = first_position; p <= last_position; ++p)
          if (!counters[static_cast<std::size_t>(p)]) counters[static_cast<std::size_t>(p)] = 1;
      }
    }
  }
  check_vector_association(counters);
  return static_cast<int>(std::count_if(counters.begin(), counters.end(), [](std::int32_t n) { return n != 0; }));
}

// Joins neighbouring duplicates into runs: counters above 1 at 2, 3, 4 and 7 give "2 to 4, 7".
std::string duplicate_positions_text(const position_table& counters) {
  std::string text;
  int p = 0;
  while (p < POSITION_TABLE_SIZE) {
    if (counters[static_cast<std::size_t>(p)] <= 1) {
      ++p;
      continue;
    }
    int end = p;
    while (end + 1 < POSITION_TABLE_SIZE && counters[static_cast<std::size_t>(end + 1)] > 1) ++end;
    text += (text.empty() ? "" : ", ") + std::to_string(p);
    if (end > p) text += " to " + std::to_string(end);
    // The run ended at end, so the scan resumes just behind it and no position is listed twice.
    p = end + 1;
  }
  return text;
}

void check_vector_association(const position_table& counters) {
  const auto duplicates = std::count_if(counters.begin(), counters.end(), [](std::int32_t n) { return n > 1; });
  if (duplicates == 0) return;
  if (duplicates == 1) {
    const auto at = std::find_if(counters.begin(), counters.end(), [](std::int32_t n) { return n > 1; });
    xptMsgManager(package_name, module_name, SEV_ERROR, 90, static_cast<int>(at - counters.begin()));
    return;
  }
  std::string text = duplicate_positions_text(counters);
  xptMsgManager(package_name, module_name, SEV_ERROR, 91, underscore_to_index(save_string(text.c_str())));
}

// prev is the last cell kept so far, or NULL while everything before c has been dropped. Example:
// (1 (to 3 5) 9) becomes (1 3 4 5 9). If all choices are empty ranges the result is NULL, so
// callers must use the returned head.
slisp_object* replace_range_by_enumeration(slisp_object* choices) {
  slisp_object* head = choices;
  cons_cell* prev = nullptr;
  for (cons_cell* c = as_cons(head); c;) {
    std::int64_t from = 0, to = 0;
    if (!range_numbers(c->car, &from, &to)) {
      prev = c;
      c = as_cons(c->cdr);
      continue;
    }
    cons_cell* after = as_cons(c->cdr);
    if (from > to) {  // an empty range covers nothing: the choice goes
      if (prev) prev->cdr = after; else head = after;
      c = after;
      continue;
    }
    // The range's own cell takes the first number, so the link from prev stays valid and only the
    // remaining numbers need new cells.
    c->car = make_integer(static_cast<std::int32_t>(from));
    cons_cell* last = c;
    for (std::int64_t n = from + 1; n <= to; ++n) {
      // Each new cell already points to after, so the rest of the list stays attached at every
      // step.
      cons_cell* cell = new_cons(make_integer(static_cast<std::int32_t>(n)), after);
      last->cdr = cell;
      last = cell;
    }
    prev = last;
    c = after;
  }
  return head;
}

namespace {

// A copy of the expression with every constant or generic identifier
// replaced by its value, so that the generator's evaluator (which reads only
// literals, true/false and loop variables) folds named constants too. The
// copy is made by an explicit walk: long operator chains take no stack.
slisp_object* substitute_constants(slisp_object* e) {
  auto value_of_name = [](slisp_object* o) -> slisp_object* {
    id_record* id = as_id(o);
    // An identifier without a value stays in place. The value found is not walked in its turn, so
    // the walk does not write into the declaration's own tree.
    if (id && (id->id_class == IC_CONSTANT || id->id_class == IC_GENERIC) && id->value) return id->value;
    return o;
  };
  if (!as_cons(e)) return value_of_name(e);
  slisp_object* root = copy(e);
  std::vector<cons_cell*> todo{as_cons(root)};
  while (!todo.empty()) {
    cons_cell* c = todo.back();
    todo.pop_back();
    for (; c; c = as_cons(c->cdr)) {
      if (cons_cell* inner = as_cons(c->car))
        todo.push_back(inner);
      else
        c->car = value_of_name(c->car);
    }
  }
  return root;
}

}  // namespace

const_record* const_from_static_expr(slisp_object* expression) {
  // A wide constant is already the result and is returned as the same record, without evaluation.
  if (const_record* c = as_const(expression); c && c->const_kind == CK_WIDE) return c;
  static_value* v = evaluate(substitute_constants(expression));
  if (!v) return nullptr;
  if (v->tag == SV_INTEGER) return make_integer(v->i);
  if (v->tag == SV_WIDE) {
    const_record* c = new_const(CK_WIDE);
    c->wide = v->gv;
    return c;
  }
  // Any tag other than integer or wide is taken as boolean, and its value is normalised to 0 or 1.
  const_record* c = new_const(CK_BOOLEAN);
  c->value.i = v->i ? 1 : 0;
  return c;
}

}  // namespace vh
