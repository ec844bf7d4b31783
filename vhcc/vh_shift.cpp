// Shift, rotate, increment and decrement (see vh_shift.h).
#include "vhcc/vh_shift.h"

#include <cstdlib>
#include <string>

#include "vhcc/vh_assign.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_temps.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

namespace {

// Turns shift and rotate calls into single-bit inserts into a fresh temporary, and checks inc and
// dec calls without rewriting them. shift_func and rotate_func run the shared argument checks,
// shift_source reduces the first operand to an identifier with bounds, and per_bit walks the
// written positions and appends an insert for each. All statements go to the current before-list
// in the order they depend on each other: the operand's temporary, then a saved leftmost bit if S
// was given, then the inserts. A failed check leaves a result with status 0.
void error(int code) { xptMsgManager(package_name, module_name, SEV_ERROR, code); }
void hazard2(const char* what, const char* where) {
  xptMsgManager(package_name, module_name, SEV_HAZARD, 2, what, where);
}

void empty(yystype_record* result) {
  result->head = result->tail = nullptr;
  result->list = nullptr;
  result->status = 0;
}

// Counts from 0 and gives null past the end, so a missing argument and a null one look alike;
// shift and rotate therefore compare the argument count before they fetch by position.
slisp_object* nth_object(slisp_object* list, int i) {
  cons_cell* c = as_cons(list);
  while (c && i-- > 0) c = as_cons(c->cdr);
  return c ? c->car : nullptr;
}

// A fill value '0'/'1' or the integers 0 and 1: 0 or 1, else -1.
int bit_constant(slisp_object* o) {
  const_record* c = as_const(o);
  if (!c) return -1;
  switch (c->const_kind) {
    case CK_INTEGER:
    case CK_BOOLEAN:
      // Booleans are read through the same integer member as integers. A value such as 2 gives -1,
      // which shift_func reports as a bad fill.
      return c->value.i == 0 || c->value.i == 1 ? c->value.i : -1;
    case CK_CHARACTER:
      return c->value.c == '0' ? 0 : c->value.c == '1' ? 1 : -1;
    case CK_ENUMLIT:
    case CK_ENUMLIT2:
      if (c->value.id && c->value.id->name) {
        const std::string name = c->value.id->name;
        // The names of enumeration literals include the quotes, so the text compared here is three
        // characters long, unlike the bare character above.
        if (name == "'0'") return 0;
        if (name == "'1'") return 1;
      }
      return -1;
    default:
      return -1;
  }
}

// The count test: an integer constant; for 2..32 bits one in 0..n (error
// `with_n` with n), for wider operands any count from 0 on (a shift past
// the width gives fill bits only, a rotate turns by the count modulo n);
// `plain` otherwise. A negative count is refused: it would name bits
// outside the operand. Returns the count or -1.
std::int64_t checked_count(slisp_object* o, std::int64_t n, int with_n, int plain) {
  const_record* c = as_const(o);
  const bool integer = c && c->const_kind == CK_INTEGER;
  const std::int64_t k = integer ? c->value.i : -1;
  const bool in_range = n >= 2 && n <= 32 ? k <= n : true;
  // For n = 8 a count of 8 passes and a shift then yields nothing but fill, while 9 is refused
  // with `with_n` and the number 8. For n = 40 a count of 100 passes as long as n does not exceed
  // MAX_VECTOR_ELEMENTS; above that limit any count is refused.
  if (integer && k >= 0 && in_range && n <= MAX_VECTOR_ELEMENTS) return k;
  if (n >= 2 && n <= 32)
    xptMsgManager(package_name, module_name, SEV_ERROR, with_n, static_cast<int>(n));
  else
    error(plain);
  return -1;
}

// The outermost cell makes a one-statement list, as append_to_before_list takes a list of
// statements. Both bounds of the insert are the same constant node, so changing one in place would
// change the other.
void append(id_record* r, std::int64_t k, slisp_object* v) {
  const_record* kc = make_integer(static_cast<std::int32_t>(k));
  append_to_before_list(new_cons(new_cons(z_insert_id, new_cons(r, new_cons(kc, new_cons(kc, new_cons(v, nullptr))))), nullptr));
}

// Index of written-order position p (0 = leftmost) of left..right.
std::int64_t index_at(std::int64_t left, std::int64_t right, std::int64_t p) {
  // For 7 downto 0 position 2 is index 5; for 0 to 7 it is index 2.
  return left < right ? left + p : left - p;
}

// The per-bit statements: position p of R (bit n-1-p) takes the source
// position from(p), or the fill when that is outside 0..n-1.
template <class From>
void per_bit(id_record* r, id_record* source, std::int64_t left, std::int64_t right, slisp_object* fill,
             From from) {
  const std::int64_t n = std::llabs(left - right) + 1;
  for (std::int64_t p = 0; p < n; ++p) {
    const std::int64_t q = from(p, n);
    // A constant fill is duplicated for each vacated place, so no two inserts share its node; an
    // identifier as fill is shared, because copy returns identifiers as they are.
    slisp_object* v = (q < 0 || q >= n) ? copy(fill) : get_element(source, index_at(left, right, q));
    // R always runs from n-1 down to 0, whatever the source's direction. Example: a 3 downto 0
    // source shifted left by 1 gives R bit 3 the source index 2 (p = 0, q = 1), and R bit 0 the
    // fill (p = 3, q = 4).
    append(r, n - 1 - p, v);
  }
}

// The source of a shift or rotate and its bounds: an operation goes into a
// temporary first.
id_record* shift_source(yystype_record* arguments, std::int64_t n, std::int64_t* left, std::int64_t* right) {
  slisp_object* first = nth_object(arguments->head, 0);
  *left = arguments->vleft;
  *right = arguments->vright;
  // An operation has no bits that can be indexed, so its value is first assigned to a temporary,
  // whose bounds n-1 and 0 then replace those of the arguments.
  if (check_logical(first) || check_relational(first) || check_arithmetic(first)) {
    id_record* t = add_new_temp_width(n);
    // Builds the record a parsed reference to the temporary would give, so that
    // variable_assignment can be used unchanged.
    yystype_record target{};
    target.status = 1;
    target.head = target.tail = t;
    target.vtype = t->type;
    target.vleft = static_cast<std::int32_t>(n - 1);
    target.vright = 0;
    // The copy keeps the type and bounds of the arguments but narrows the list to the first
    // operand, leaving the count and direction out of the assignment.
    yystype_record value = *arguments;
    value.head = value.tail = first;
    value.status = 1;
    // A begin block is opened up and its statements are appended directly; a single statement is
    // wrapped to form a list.
    if (cons_cell* block = as_cons(variable_assignment(&target, &value)))
      append_to_before_list(block->car == begin_tok ? block->cdr : new_cons(block, nullptr));
    *left = n - 1;
    *right = 0;
    return t;
  }
  if (id_record* id = as_id(first)) return id;
  cons_cell* node = as_cons(first);
  if (!node) return nullptr;
  // For an element or slice the source is the whole vector, and the bounds taken from the
  // arguments select the indices within it.
  if (node->car == z_extract_id || node->car == slisp_ArrayRef_id) return as_id(nth_object(node, 1));
  // An operand that is itself a rewritten shift or rotate has its result temporary in second
  // place. Its inserts were appended when that call was handled, so they precede those of the
  // outer call.
  if (node->car == c_or_bif_tok) return as_id(nth_object(node, 1));
  return nullptr;
}

}  // namespace

slisp_object* get_element(id_record* source, std::int64_t index) {
  if (!source) return nullptr;
  if (source->id_class == IC_VARIABLE) {
    const_record* k = make_integer(static_cast<std::int32_t>(index));
    return new_cons(z_extract_id, new_cons(source, new_cons(k, new_cons(k, nullptr))));
  }
  if (source->id_class == IC_SIGNAL || source->id_class == IC_PORT) {
    if (!source->type) return nullptr;
    if (source->type->type_class != TC_ARRAY) {
      hazard2("type", "get_element");
      return nullptr;
    }
    // A signal is addressed through its expanded element, not by an extract node, and the lookup
    // asks for read access.
    return search_signal(expand_vector_element(source, static_cast<int>(index)), ACCESS_READ);
  }
  hazard2("class", "get_element");
  return nullptr;
}

void add_shift_left_assignment(id_record* r, id_record* source, std::int64_t left, std::int64_t right,
                               std::int64_t count, slisp_object* fill) {
  // Position p takes the bit `count` places further right; positions from n - count on fall
  // outside the source and get the fill.
  per_bit(r, source, left, right, fill, [count](std::int64_t p, std::int64_t) { return p + count; });
}

void add_shift_right_assignment(id_record* r, id_record* source, std::int64_t left, std::int64_t right,
                                std::int64_t count, slisp_object* fill) {
  per_bit(r, source, left, right, fill, [count](std::int64_t p, std::int64_t) { return p - count; });
}

void add_rotate_left_assignment(id_record* r, id_record* source, std::int64_t left, std::int64_t right,
                                std::int64_t count, std::int64_t) {
  // The modulo keeps each source position within 0..n-1, so the null fill is never used. With n =
  // 4, a count of 5 acts like 1.
  per_bit(r, source, left, right, nullptr, [count](std::int64_t p, std::int64_t n) { return (p + count) % n; });
}

void add_rotate_right_assignment(id_record* r, id_record* source, std::int64_t left, std::int64_t right,
                                 std::int64_t count, std::int64_t) {
  // In C++ the remainder of a negative number is negative or zero, hence the added n and second
  // modulo: for n = 4, p = 0, count = 1, -1 becomes 3, the rightmost bit.
  per_bit(r, source, left, right, nullptr,
          [count](std::int64_t p, std::int64_t n) { return ((p - count) % n + n) % n; });
}

void replace_shift(yystype_record* result, yystype_record* arguments, std::int64_t n, std::int64_t count,
                   id_record* direction, int fill) {
  // The call is copied before the operand is processed, so the node kept beside R has its own list
  // cells and constants.
  slisp_object* second = new_cons(stdvhdl_shift_id, copy(arguments->head));
  std::int64_t left = 0, right = 0;
  // Must come before the inserts are appended, since it may append the assignment that gives the
  // source temporary its value.
  id_record* source = shift_source(arguments, n, &left, &right);
  if (!source) {
    empty(result);
    return;
  }
  slisp_object* fill_operand = nullptr;
  if (fill == 2) {
    id_record* s = add_new_temp_width(n);
    // The leftmost bit is read once into a temporary, and the vacated places refer to that
    // temporary.
    append_to_before_list(new_cons(new_cons(assignment_tok, new_cons(s, new_cons(get_element(source, left), nullptr))), nullptr));
    fill_operand = s;
  } else {
    fill_operand = make_integer(fill);
  }
  id_record* r = add_new_temp_width(n);
  if (direction == stdvhdl_l_id)
    add_shift_left_assignment(r, source, left, right, count, fill_operand);
  else
    add_shift_right_assignment(r, source, left, right, count, fill_operand);
  result->head = result->tail = new_cons(c_or_bif_tok, new_cons(r, new_cons(second, nullptr)));
  result->list = nullptr;
  result->vtype = r->type;
  result->vleft = static_cast<std::int32_t>(n - 1);
  result->vright = 0;
  result->status = 1;
}

// The checks shift and rotate share, in their message order: argument
// count (`many`/`few`), a one-bit operand (`single`), the count against the
// width (`count_low`/`count_high`), the direction (`dir`). Fills n, count
// and direction; false when a check failed (each failure is reported; a
// wrong argument count ends the checks at once and empties the result).
struct shift_checks {
  int args, many, few, single, count_low, count_high, dir;
};
// Apart from a wrong argument count, checks go on after a failure so that one call can yield
// several messages. arity_ok tells the caller which case it was: when it is false the result is
// already empty, otherwise the caller has to empty it.
static bool check_shift_arguments(yystype_record* result, yystype_record* arguments, const shift_checks& c,
                                  std::int64_t& n, std::int64_t& count, id_record*& direction, bool& arity_ok) {
  const int count_of_args = length(arguments->head);
  arity_ok = count_of_args == c.args;
  if (!arity_ok) {
    error(count_of_args > c.args ? c.many : c.few);
    empty(result);
    return false;
  }
  // Widened to 64 bits before subtracting, so that extreme bounds cannot overflow.
  n = std::llabs(static_cast<std::int64_t>(arguments->vleft) - arguments->vright) + 1;
  bool ok = true;
  if (arguments->vleft == arguments->vright) {
    error(c.single);
    ok = false;
  }
  count = checked_count(nth_object(arguments->head, 1), n, c.count_low, c.count_high);
  if (count < 0) ok = false;
  direction = as_id(nth_object(arguments->head, 2));
  if (direction != stdvhdl_l_id && direction != stdvhdl_r_id) {
    error(c.dir);
    ok = false;
  }
  return ok;
}

void shift_func(yystype_record* result, yystype_record* arguments) {
  std::int64_t n = 0, count = 0;
  id_record* direction = nullptr;
  bool arity_ok = false;
  // The numbers follow the member order of shift_checks: four arguments, then messages 124 to 129.
  // Reordering the members would silently mix up the messages.
  bool ok = check_shift_arguments(result, arguments, {4, 124, 125, 126, 127, 128, 129}, n, count, direction, arity_ok);
  if (!arity_ok) return;
  slisp_object* fill_object = nth_object(arguments->head, 3);
  // S is recognised by identity with the predefined identifier and becomes code 2; otherwise a
  // constant 0 or 1 is needed. This is tested even if an earlier check failed, so error 130 can
  // join the other messages.
  const int fill = as_id(fill_object) == stdvhdl_s_id ? 2 : bit_constant(fill_object);
  if (fill < 0) {
    error(130);
    ok = false;
  }
  if (!ok) {
    empty(result);
    return;
  }
  replace_shift(result, arguments, n, count, direction, fill);
}

void rotate_func(yystype_record* result, yystype_record* arguments) {
  std::int64_t n = 0, count = 0;
  id_record* direction = nullptr;
  bool arity_ok = false;
  if (!check_shift_arguments(result, arguments, {3, 131, 132, 133, 134, 135, 136}, n, count, direction, arity_ok)) {
    if (arity_ok) empty(result);
    return;
  }
  slisp_object* second = new_cons(stdvhdl_rotate_id, copy(arguments->head));
  std::int64_t left = 0, right = 0;
  id_record* source = shift_source(arguments, n, &left, &right);
  if (!source) {
    empty(result);
    return;
  }
  id_record* r = add_new_temp_width(n);
  if (direction == stdvhdl_l_id)
    add_rotate_left_assignment(r, source, left, right, count, n);
  else
    add_rotate_right_assignment(r, source, left, right, count, n);
  result->head = result->tail = new_cons(c_or_bif_tok, new_cons(r, new_cons(second, nullptr)));
  result->list = nullptr;
  result->vtype = r->type;
  result->vleft = static_cast<std::int32_t>(n - 1);
  result->vright = 0;
  result->status = 1;
}

void signal_inc_or_dec(id_record*, id_record* signal) { check_inout_port(signal); }

slisp_object* inc_or_dec(id_record* procedure, slisp_object* arguments) {
  // The length test must come first: it guarantees the cell whose car is then read.
  if (length(arguments) != 1 || !as_cons(arguments)->car) {
    error(49);
    return nullptr;
  }
  slisp_object* a = as_cons(arguments)->car;
  id_record* id = as_id(a);
  if (!id) {
    cons_cell* node = as_cons(a);
    // An extracted element or slice is accepted without further checks; other expressions that are
    // not identifiers get error 49.
    if (!node || node->car != z_extract_id) error(49);
    return nullptr;
  }
  auto not_vector = [&] {
    xptMsgManager(package_name, module_name, SEV_ERROR, 50, underscore_to_index(save_string(id->name)));
  };
  if (id->id_class == IC_VARIABLE) {
    if (!id->type) {
      hazard2(" nil type", "inc_or_dec");
    } else if (id->type->type_class != TC_ARRAY) {
      not_vector();
    } else {
      std::int32_t l = 0, r = 0;
      // The bounds themselves are not used; the call just establishes that the vector has some.
      if (!get_vector_bound(id, &l, &r)) hazard2("vector bound", "inc_or_dec");
    }
    return nullptr;
  }
  if (id->id_class == IC_SIGNAL || id->id_class == IC_PORT) {
    signal_inc_or_dec(procedure, id);
    return nullptr;
  }
  not_vector();
  return nullptr;
}

}  // namespace vh
