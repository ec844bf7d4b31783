// Conversion and edge functions (see vh_convert.h).
#include "vhcc/vh_convert.h"

#include <cstdlib>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_assign.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_temps.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

namespace {

// Checks the arguments of the conversion and edge calls and rewrites them as list nodes.
// Conversions into an integer or a signal pass through a fresh temporary: the whole value is
// stored in it first, then single bits are read from it, or it stands in for the operand. The two
// decode entry points share one dispatcher that picks the signal builders by the target's class
// and returns NULL when no block is built. The encode path instead files its statements in the
// current before-list, so the node it returns relies on them running first.
void error(int code) { xptMsgManager(package_name, module_name, SEV_ERROR, code); }
void hazard2(const char* what, const char* where) {
  xptMsgManager(package_name, module_name, SEV_HAZARD, 2, what, where);
}

cons_cell* list3(slisp_object* a, slisp_object* b, slisp_object* c) {
  return new_cons(a, new_cons(b, new_cons(c, nullptr)));
}

bool is_signal_class(const id_record* id) {
  return id && (id->id_class == IC_SIGNAL || id->id_class == IC_PORT);
}

// Builds (assign signal value (delay 0)), a signal assignment with zero delay.
slisp_object* drive(slisp_object* signal, slisp_object* value) {
  return new_cons(assign_tok, new_cons(signal, new_cons(value, new_cons(new_cons(delay_tok, new_cons(make_integer(0), nullptr)), nullptr))));
}

// Both bounds are the same constant record, so the node selects exactly bit k of v.
slisp_object* extract(id_record* v, std::int64_t k) {
  const_record* kc = make_integer(static_cast<std::int32_t>(k));
  return new_cons(z_extract_id, list3(v, kc, kc));
}

// The shared steps of decode and int2vec; `decode` tells which messages and
// which target types apply.
slisp_object* convert_into(slisp_object* arguments, bool decode) {
  const int count_error = decode ? 66 : 69, target_error = decode ? 67 : 70;
  const char* routine = decode ? "int2bit_or_decode" : "int2vlb_or_int2vec";
  if (length(arguments) != 2) {
    error(count_error);
    return nullptr;
  }
  cons_cell* first = as_cons(arguments);
  slisp_object* target = first->car;
  slisp_object* value = as_cons(first->cdr)->car;
  if (!target) {
    error(target_error);
    return nullptr;
  }
  // A missing value yields NULL without any message, unlike a missing target.
  if (!value) return nullptr;
  id_record* id = as_id(target);
  if (!id) {
    // An extract target gets no block and no error, while a signal slice goes bit by bit through
    // the temporary.
    if (check_extract(target)) return nullptr;
    if (check_signal_slice(target)) return replace_signal_decode(target, value);
    error(target_error);
    return nullptr;
  }
  if (id->id_class == IC_VARIABLE) {
    if (!id->type) {
      hazard2("type", routine);
      return nullptr;
    }
    const int tc = id->type->type_class;
    if (tc == TC_LOGIC_STATE) return nullptr;
    // Only decode accepts bit, boolean and integer variables; for int2vec an integer variable
    // falls through to error 70.
    if (decode && (check_bit_or_boolean_type(id) || tc == TC_INTEGER)) return nullptr;
    if (tc == TC_ARRAY) {
      std::int32_t l = 0, r = 0;
      // An array variable passes only if its bounds can be found; otherwise control drops to the
      // target error below.
      if (get_vector_bound(id, &l, &r)) return nullptr;
    }
    error(target_error);
    return nullptr;
  }
  if (is_signal_class(id)) {
    // A signal without a type fails this test and is treated as a one-bit signal.
    if (id->type && id->type->type_class == TC_ARRAY) return replace_signal_decode(target, value);
    return replace_simple_signal_decode(target, value);
  }
  error(target_error);
  return nullptr;
}

}  // namespace

slisp_object* int2bit_or_decode(slisp_object* arguments) { return convert_into(arguments, true); }
slisp_object* int2vlb_or_int2vec(slisp_object* arguments) { return convert_into(arguments, false); }

// Takes a whole signal or a slice node whose third element is (direction low high). In both cases
// a becomes the leftmost index and b the rightmost, so one loop serves both directions.
slisp_object* replace_signal_decode(slisp_object* target, slisp_object* value) {
  id_record* s = as_id(target);
  std::int64_t a = 0, b = 0;
  if (s) {
    std::int32_t l = 0, r = 0;
    if (!get_vector_bound(s, &l, &r)) return nullptr;
    a = l;
    b = r;
  } else {
    cons_cell* node = as_cons(target);
    cons_cell* sc = node ? as_cons(node->cdr) : nullptr;
    s = sc ? as_id(sc->car) : nullptr;
    cons_cell* range = sc && as_cons(sc->cdr) ? as_cons(as_cons(sc->cdr)->car) : nullptr;
    cons_cell* lo = range ? as_cons(range->cdr) : nullptr;
    cons_cell* hi = lo ? as_cons(lo->cdr) : nullptr;
    const_record* low = lo ? as_const(lo->car) : nullptr;
    const_record* high = hi ? as_const(hi->car) : nullptr;
    if (!s || !low || !high) return nullptr;
    const bool to = range->car == to_tok;
    // The range node keeps its lower bound first whatever the direction: (downto 4 7) gives a = 7
    // and b = 4, (to 4 7) gives a = 4 and b = 7.
    a = to ? low->value.i : high->value.i;
    b = to ? high->value.i : low->value.i;
  }
  // The indices are 64-bit, so the difference of two 32-bit bounds cannot overflow.
  const std::int64_t top = std::llabs(a - b);
  // Too wide a target is turned down before a temporary is made, with no message from here.
  if (top + 1 > MAX_VECTOR_ELEMENTS) return nullptr;
  id_record* t = add_new_temp_width(top + 1);
  // The temporary is assigned at the head of the block because each drive after it reads one of
  // its bits.
  cons_cell* statements = new_cons(list3(assignment_tok, t, value), nullptr);
  cons_cell* tail = statements;
  const std::int64_t step = a < b ? 1 : -1;
  std::int64_t c = a;
  // k counts bits down while c walks the indices from a to b. For 7 downto 4, top is 3: element 7
  // gets bit 3 and element 4 gets bit 0. When a equals b the loop runs once, so the step does not
  // matter.
  for (std::int64_t k = top; k >= 0; --k, c += step) {
    id_record* e = search_signal(expand_vector_element(s, static_cast<int>(c)), ACCESS_DRIVEN);
    tail->cdr = new_cons(drive(e, extract(t, k)), nullptr);
    tail = as_cons(tail->cdr);
  }
  return new_cons(begin_tok, statements);
}

slisp_object* replace_simple_signal_decode(slisp_object* target, slisp_object* value) {
  id_record* s = as_id(target);
  if (!s) return nullptr;
  id_record* t = add_new_temp_width(1);
  return new_cons(begin_tok, new_cons(list3(assignment_tok, t, value),
                                      new_cons(drive(search_signal(s, ACCESS_DRIVEN), extract(t, 0)), nullptr)));
}

void bit2int_or_encode(id_record*, yystype_record* result, yystype_record* arguments) {
  slisp_object* args = arguments->head;
  result->list = nullptr;
  if (!args) {
    result->head = result->tail = nullptr;
    return;
  }
  const std::int64_t l = arguments->vleft, r = arguments->vright;
  // The value 2147483647 marks an open bound; int2vec_function sets it as the right bound, so a
  // value still carrying those bounds is refused here.
  if (length(args) != 1 || l == 2147483647 || r == 2147483647) {
    error(65);
    result->head = result->tail = nullptr;
    return;
  }
  slisp_object* a = as_cons(args)->car;
  slisp_object* node = nullptr;
  // The operand is used directly if it has a single element or is a vector variable ending at 0,
  // such as 7 downto 0. A variable 0 to 7 ends at 7 and takes the temporary.
  if (l == r || (check_vector_variable(a) && r == 0)) {
    node = list3(c_or_bif_tok, a, copy(a));
  } else {
    // For bounds 7 and 4 the width is 4, and the temporary is assigned as 3 downto 0, which brings
    // the rightmost element to bit 0.
    const std::int64_t width = std::llabs(l - r) + 1;
    if (width > MAX_VECTOR_ELEMENTS) {
      error(65);
      result->head = result->tail = nullptr;
      return;
    }
    id_record* t = add_new_temp_width(width);
    yystype_record target{};
    target.status = 1;
    target.head = target.tail = t;
    target.vtype = t->type;
    target.vleft = static_cast<std::int32_t>(width - 1);
    target.vright = 0;
    yystype_record source = *arguments;
    source.head = source.tail = a;
    source.status = 1;
    // A begin block is spliced in without its begin token; any other statement is wrapped in a
    // one-element list, so the before-list receives a list of statements either way.
    if (cons_cell* block = as_cons(variable_assignment(&target, &source)))
      append_to_before_list(block->car == begin_tok ? block->cdr : new_cons(block, nullptr));
    // For an aggregate both forms read the temporary, so the second form also needs the
    // before-list statements; only this branch raises the flag.
    if (is_aggregate(a)) {
      node = list3(c_or_bif_tok, t, t);
      bif_add_before_list = 1;
    } else {
      node = list3(c_or_bif_tok, t, copy(a));
    }
  }
  result->head = node;
  // The node has three cells, and tail must point at the last one.
  result->tail = as_cons(as_cons(node)->cdr)->cdr;
  result->vtype = ptr2int;
  result->vleft = result->vright = 1;
}

void int2vec_function(id_record* function, yystype_record* result, yystype_record* arguments) {
  cons_cell* args = as_cons(arguments->head);
  if (length(args) > 1) error(69);
  result->list = nullptr;
  result->head = result->tail = new_cons(args ? args->car : nullptr, nullptr);
  result->id = function;
  result->vtype = ptr2unconstrained_bit_vector;
  result->vleft = 0;
  result->vright = 2147483647;
  // A status the caller has already set is kept; only zero becomes 1.
  if (!result->status) result->status = 1;
}

void up_edge_or_down_edge(id_record* function, yystype_record* result, yystype_record* arguments) {
  // Any function other than up_edge is handled as down_edge.
  const bool up = function == stdvhdl_up_edge_id;
  id_record* owner = pofscope ? pofscope->owner : nullptr;
  result->list = nullptr;
  if (!owner || owner->id_class != IC_ENTITY) {
    error(up ? 45 : 46);
    result->head = result->tail = nullptr;
    return;
  }
  if (length(arguments->head) != 1) {
    error(47);
    result->head = result->tail = nullptr;
    return;
  }
  slisp_object* a = as_cons(arguments->head)->car;
  id_record* s = as_id(a);
  // An argument that is not an identifier counts as no signal, whereas a signal whose type is
  // still NULL passes without error 48.
  if (!is_signal_class(s) || (s->type && (s->type->type_class == TC_ARRAY || s->type->type_class == TC_RECORD)))
    xptMsgManager(package_name, module_name, SEV_ERROR, 48, up ? "Up_edge function" : "Down_edge function");
  cons_cell* node = new_cons(function, new_cons(a, nullptr));
  result->head = node;
  result->tail = node->cdr;
  result->vtype = ptr2bool;
}

}  // namespace vh
