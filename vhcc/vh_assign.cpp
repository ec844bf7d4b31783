// Variable and signal assignment building (see vh_assign.h).
#include "vhcc/vh_assign.h"

#include <cstdlib>

#include "vhcc/vh_decl.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_elementwise.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_names.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_temps.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

namespace {

// Both bounds are included, so 7 downto 0 gives 8 and equal bounds give 1. The subtraction is done
// in 64 bits so that extreme bounds do not overflow.
std::int64_t count_of(const yystype_record* v) {
  return std::llabs(static_cast<std::int64_t>(v->vleft) - v->vright) + 1;
}

// Index of element i (from 1) of left..right in written order.
std::int64_t index_of(std::int64_t left, std::int64_t right, std::int64_t i) {
  // For 7 downto 0 element 3 has index 5, for 0 to 7 it has index 2. Equal bounds take the second
  // branch, which gives left for i = 1.
  return left < right ? left + (i - 1) : left - (i - 1);
}

void hazard2(const char* what, const char* where) {
  xptMsgManager(package_name, module_name, SEV_HAZARD, 2, what, where);
}

void report_class(id_record* id, const char* word) {
  const char* cls = idclass_name(id->id_class);
  // An unnamed class becomes an empty string, so vowel and the message receive a string rather
  // than NULL.
  if (!cls) cls = "";
  xptMsgManager(package_name, module_name, SEV_ERROR, 22, word,
                underscore_to_index(save_string(id->name)), vowel(cls), cls);
}

cons_cell* list3(slisp_object* a, slisp_object* b, slisp_object* c) {
  return new_cons(a, new_cons(b, new_cons(c, nullptr)));
}

// Cell i (from 0) of a list, or NULL.
cons_cell* nth_cell(slisp_object* list, int i) {
  cons_cell* c = as_cons(list);
  while (c && i-- > 0) c = as_cons(c->cdr);
  return c;
}

// Collects statements in order, with tail giving direct access to the end. Whoever appends through
// head and tail directly must keep both in step.
struct Statements {
  slisp_object* head = nullptr;
  slisp_object* tail = nullptr;
  void add(slisp_object* statement) {
    cons_cell* cell = new_cons(statement, nullptr);
    if (!head) head = cell; else as_cons(tail)->cdr = cell;
    tail = cell;
  }
  void add_list(slisp_object* list) {
    // Each statement gets a new list cell, so the links of the source list are left alone.
    for (cons_cell* c = as_cons(list); c; c = as_cons(c->cdr)) add(c->car);
  }
  slisp_object* block() const { return new_cons(begin_tok, head); }
};

// Builds (z_insert_id target k k value); the same constant serves as both bounds, which selects
// one element.
slisp_object* z_insert(slisp_object* target, std::int64_t k, slisp_object* value) {
  const_record* kc = make_integer(static_cast<std::int32_t>(k));
  return new_cons(z_insert_id, new_cons(target, list3(kc, kc, value)));
}

bool is_signal_class(const id_record* id) {
  return id && (id->id_class == IC_SIGNAL || id->id_class == IC_PORT);
}

// The signal of a slice node (arrayref S (to|downto a b)) with a to/downto
// range, else NULL; *same is set when both numbers are one record.
id_record* slice_signal(slisp_object* node, bool* same) {
  cons_cell* c = as_cons(node);
  if (!c || c->car != slisp_ArrayRef_id) return nullptr;
  cons_cell* s = as_cons(c->cdr);
  cons_cell* r = s ? as_cons(s->cdr) : nullptr;
  cons_cell* range = r ? as_cons(r->car) : nullptr;
  if (!range || (range->car != to_tok && range->car != downto_tok)) return nullptr;
  id_record* signal = s ? as_id(s->car) : nullptr;
  if (!is_signal_class(signal)) return nullptr;
  cons_cell* a = as_cons(range->cdr);
  cons_cell* b = a ? as_cons(a->cdr) : nullptr;
  // This compares records, not numbers. It is written only when a signal is returned, so callers
  // set their flag to false beforehand.
  if (same) *same = a && b && a->car == b->car;
  return signal;
}

}  // namespace

// Equal counts always pass. Without exact, a longer value also passes if both types have the same
// integer, enumeration or array class: 8 elements fit a target of 4, and the callers' loops then
// use only elements 1 to 4. A shorter value is always error 77.
bool assignment_counts_agree(const yystype_record* target, const yystype_record* value, bool exact) {
  const std::int64_t n = count_of(target), m = count_of(value);
  if (n == m) return true;
  if (!exact && m > n) {
    type_record* a = as_type(target->vtype);
    type_record* b = as_type(value->vtype);
    if (a && b && a->type_class == b->type_class &&
        (a->type_class == TC_INTEGER || a->type_class == TC_ENUMERATION || a->type_class == TC_ARRAY))
      return true;
  }
  xptMsgManager(package_name, module_name, SEV_ERROR, 77);
  return false;
}

// Builds one insert per element. Without overlap they go straight to the target; with overlapped
// set, the value is first gathered in a temporary. NULL means that no variable was found or that
// the counts disagreed.
slisp_object* slice_assignment(yystype_record* target, yystype_record* value) {
  slisp_object* object = expression_object(target);
  id_record* v = as_id(object);
  if (!v) {
    cons_cell* node = as_cons(object);
    // A slice target is an extract node whose second cell holds the variable.
    if (node && node->car == z_extract_id) v = nth_cell(node, 1) ? as_id(nth_cell(node, 1)->car) : nullptr;
  }
  if (!v) return nullptr;
  const std::int64_t left = target->vleft, right = target->vright;
  Statements out;
  if (!overlapped) {
    if (!assignment_counts_agree(target, value, false)) return nullptr;
    // For a memory type the insert applies to the object as written, which may be an extract node;
    // otherwise it applies to the variable itself.
    slisp_object* written = v->type && is_memory_type(v->type) ? object : v;
    const std::int64_t n = count_of(target);
    for (std::int64_t i = 1; i <= n; ++i) {
      // Each pass starts from a fresh copy, so element i does not depend on what
      // replace_expression did for the element before. For a target 7 downto 4, element 1 goes to
      // index 7 and element 4 to index 4.
      slisp_object* e = replace_expression(copy(expression_object(value)), static_cast<int>(i));
      out.add(z_insert(written, index_of(left, right, i), e));
    }
    return out.block();
  }
  // The temporary runs from a down to 0 whatever the target's direction. A target 7 downto 4 gives
  // a = 3 and width 4; element 1 goes to bit 3 and element 4 to bit 0.
  const std::int64_t a = std::llabs(left - right);
  yystype_record temp_value{};
  temp_value.vleft = static_cast<std::int32_t>(a);
  temp_value.vright = 0;
  // temp_value carries bounds but no type, so the lenient rule could not be applied here; the
  // counts must be equal.
  if (!assignment_counts_agree(&temp_value, value, true)) return nullptr;
  id_record* temp = add_new_temp_width(a + 1);
  for (std::int64_t i = 1; i <= a + 1; ++i) {
    slisp_object* e = replace_expression(copy(expression_object(value)), static_cast<int>(i));
    out.add(z_insert(temp, a - (i - 1), e));
  }
  // This comes after all inserts into the temporary, so the whole value has been read before the
  // target changes. The statements are appended through out's own head and tail.
  add_variable_assignment(v, left, right, temp, a, 0, &out.head, &out.tail);
  return out.block();
}

// Chooses the form by the target: scalars and one-element arrays get a plain assignment if the
// value's status is set, a whole vector with matching bounds gets one too, and other arrays go to
// slice_assignment. NULL means no statement was built.
slisp_object* variable_assignment(yystype_record* target, yystype_record* value) {
  slisp_object* object = target ? expression_object(target) : nullptr;
  slisp_object* e = value ? expression_object(value) : nullptr;
  if (!object || !e) return nullptr;
  if (id_record* v = as_id(object)) {
    if (v->id_class != IC_VARIABLE || !v->type) return nullptr;
    switch (v->type->type_class) {
      case TC_INTEGER:
      case TC_ENUMERATION:
      case 13:
      case TC_VALUE_SET:
      case TC_LOGIC_STATE:
        return value->status ? list3(assignment_tok, v, e) : nullptr;
      case TC_ARRAY:
        if (target->vleft == target->vright)
          return value->status ? list3(assignment_tok, v, e) : nullptr;
        // Both bounds must match exactly, not just the count: a value 0 to 7 for a target 7 downto
        // 0 is assigned element by element.
        if (check_vector_variable(e) && value->vleft == target->vleft &&
            value->vright == target->vright)
          return list3(assignment_tok, v, e);
        return slice_assignment(target, value);
      case TC_UNKNOWN:
        // An unknown type gives no statement and no message, unlike the default case, which
        // reports a hazard.
        return nullptr;
      default:
        hazard2("type", "variable_assignment");
        return nullptr;
    }
  }
  if (cons_cell* node = as_cons(object)) {
    if (node->car != z_extract_id) return nullptr;
    if (target->vleft != target->vright) return slice_assignment(target, value);
    // The extract node is turned into the insert in place: (extract v k k) becomes (insert v k k
    // e), the shape z_insert builds. The target expression is changed by this, so
    // error_checking_for_variable_target must run earlier or it would report error 73.
    node->car = z_insert_id;
    nconc(node, new_cons(e, nullptr));
    return node;
  }
  hazard2("object", "variable_assignment");
  return nullptr;
}

// Only reports and returns nothing, so the caller cannot see the outcome here. A missing target is
// passed over in silence.
void error_checking_for_variable_target(yystype_record* target) {
  slisp_object* object = target ? expression_object(target) : nullptr;
  if (!object) return;
  if (id_record* id = as_id(object)) {
    if (id->id_class == IC_VARIABLE) return;
    if (is_signal_class(id))
      xptMsgManager(package_name, module_name, SEV_ERROR, 72);
    else
      report_class(id, "Variable");
    return;
  }
  if (cons_cell* node = as_cons(object)) {
    if (node->car != z_extract_id) xptMsgManager(package_name, module_name, SEV_ERROR, 73);
    return;
  }
  xptMsgManager(package_name, module_name, SEV_ERROR, 74);
}

// Every target element gets its own copy of all waveform items, with target and value narrowed to
// that element. Two items on a target 3 downto 0 give eight statements in one block.
slisp_object* slice_signal_assignment(yystype_record* target, yystype_record* waveform) {
  if (!assignment_counts_agree(target, waveform, false)) return nullptr;
  slisp_object* object = expression_object(target);
  id_record* s = as_id(object);
  if (!s) s = slice_signal(object, nullptr);
  if (!s) return nullptr;
  const std::int64_t left = target->vleft, right = target->vright;
  const std::int64_t n = count_of(target);
  Statements out;
  for (std::int64_t i = 1; i <= n; ++i) {
    id_record* e = expand_vector_element(s, static_cast<int>(index_of(left, right, i)));
    // An element that is itself a signal is replaced by its record for driven access; other
    // results of the expansion are used as they are.
    if (is_signal_class(e)) e = search_signal(e, ACCESS_DRIVEN);
    // The loop overwrites the target and value cells of each item, so without a copy the second
    // element would start from the values narrowed for the first.
    slisp_object* items = copy(waveform->head);
    for (cons_cell* c = as_cons(items); c; c = as_cons(c->cdr)) {
      // In a waveform item, cell 1 holds the target and cell 2 the value, counting from 0.
      cons_cell* target_cell = nth_cell(c->car, 1);
      cons_cell* value_cell = nth_cell(c->car, 2);
      if (target_cell) target_cell->car = e;
      if (value_cell) value_cell->car = replace_expression(value_cell->car, static_cast<int>(i));
    }
    out.add_list(items);
  }
  // The block is wrapped in a one-element list, the same result shape as in signal_assignment.
  return new_cons(out.block(), nullptr);
}

slisp_object* signal_assignment(yystype_record* target, yystype_record* waveform) {
  slisp_object* object = target ? expression_object(target) : nullptr;
  if (!object || !waveform || !waveform->head) return nullptr;
  if (id_record* id = as_id(object)) {
    if (!is_signal_class(id)) return nullptr;
    // Vectors leave before the status test below, which applies only to the undivided assignment.
    if (id->type && is_general_vector_type(id->type)) return slice_signal_assignment(target, waveform);
    if (!waveform->status) return nullptr;
    id_record* copy_id = search_signal(id, ACCESS_DRIVEN);
    // The driven signal is written into the waveform's own items, not into a copy, so
    // waveform->head is changed after this call.
    for (cons_cell* c = as_cons(waveform->head); c; c = as_cons(c->cdr))
      if (cons_cell* t = nth_cell(c->car, 1)) t->car = copy_id;
    return new_cons(new_cons(begin_tok, waveform->head), nullptr);
  }
  if (cons_cell* node = as_cons(object)) {
    bool same = false;
    if (node->car != slisp_ArrayRef_id || !slice_signal(node, &same)) return nullptr;
    if (same) return nullptr;
    return slice_signal_assignment(target, waveform);
  }
  hazard2("object", "variable_signal_assignment");
  return nullptr;
}

slisp_object* original_signal_assignment(yystype_record* target, yystype_record* waveform) {
  if (!waveform || !waveform->head || !waveform->status) return nullptr;
  // Here the items are copied and the target is put in as written, without driven access or
  // splitting into elements. Since cell 1 is overwritten in the copy, a target stored earlier by
  // signal_assignment does no harm.
  slisp_object* items = copy(waveform->head);
  for (cons_cell* c = as_cons(items); c; c = as_cons(c->cdr))
    if (cons_cell* t = nth_cell(c->car, 1)) t->car = target ? expression_object(target) : nullptr;
  return new_cons(new_cons(begin_tok, items), nullptr);
}

// Signals, ports and slices of them pass silently. A variable gives error 78, another class error
// 22, and any other node error 79.
void error_checking_for_signal_target(yystype_record* target) {
  slisp_object* object = target ? expression_object(target) : nullptr;
  if (!object) return;
  if (id_record* id = as_id(object)) {
    if (is_signal_class(id)) return;
    if (id->id_class == IC_VARIABLE)
      xptMsgManager(package_name, module_name, SEV_ERROR, 78);
    else
      report_class(id, "Signal");
    return;
  }
  if (cons_cell* node = as_cons(object)) {
    bool same = false;
    if (node->car == slisp_ArrayRef_id && slice_signal(node, &same)) return;
    xptMsgManager(package_name, module_name, SEV_ERROR, 79);
    return;
  }
  hazard2("object", "error_checking_for_signal_target");
}

}  // namespace vh
