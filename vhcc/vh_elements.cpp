// Vector elements, port declarations and process-local copies (see
// vh_elements.h).
#include "vhcc/vh_elements.h"

#include <cstdlib>

#include "vhcc/vh_driver.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

// While this is nonzero, search_signal leaves the access marks of a signal unchanged, just as it
// does inside a port map.
int in_decode = 0;

namespace {

bool is_signal(const id_record* id) {
  return id && (id->id_class == IC_SIGNAL || id->id_class == IC_PORT);
}

// The identifier itself is not tested for NULL, so callers check it first, mostly through
// is_signal.
bool is_vector(const id_record* id) { return id->type && is_general_vector_type(id->type); }

// Port mode and pin direction of a mode token; false for another token.
bool mode_of(int token, int* mode, int* direction) {
  // For any other token the two outputs are left untouched, so callers set them to 0 beforehand
  // and test the result.
  switch (token) {
    case XBUFFER:
    case XOUT: *mode = 1; *direction = 1; return true;
    case XIN: *mode = 0; *direction = 2; return true;
    case XINOUT: *mode = 2; *direction = 3; return true;
    default: return false;
  }
}

// The array of a signal slice node (slisp_ArrayRef_id S (to|downto l h)),
// or NULL when the object is no such node.
id_record* slice_signal(slisp_object* object) {
  // Each cell is checked before the next is reached, so an object of any shape can be passed in.
  // The bounds inside the range are not read here: callers use vleft and vright of the parser
  // value instead.
  cons_cell* c0 = as_cons(object);
  if (!c0 || c0->car != slisp_ArrayRef_id) return nullptr;
  cons_cell* c1 = as_cons(c0->cdr);
  cons_cell* c2 = c1 ? as_cons(c1->cdr) : nullptr;
  id_record* array = c1 ? as_id(c1->car) : nullptr;
  cons_cell* range = c2 ? as_cons(c2->car) : nullptr;
  if (!is_signal(array) || !range) return nullptr;
  if (range->car != to_tok && range->car != downto_tok) return nullptr;
  return array;
}

// What a parser value carries: its head when that is an identifier or a
// slice node, else the first element of its head list.
slisp_object* carried(const yystype_record* value) {
  slisp_object* head = value->head;
  if (!head) return value->id;
  if (head->kind != KIND_CONS) return head;
  // The slice test has to come before the first element is taken, since the first element of a
  // slice node is the slisp_ArrayRef_id marker and not a signal.
  if (slice_signal(head)) return head;
  return static_cast<cons_cell*>(head)->car;
}

// Appends an object to the list head..tail.
void append(slisp_object** head, cons_cell** tail, slisp_object* object) {
  // The tail is kept by the caller, so appending needs no walk and the list keeps the written
  // order. A NULL tail means the list is still empty.
  cons_cell* cell = new_cons(object, nullptr);
  if (*tail) (*tail)->cdr = cell; else *head = cell;
  *tail = cell;
}

// Calls fn(element index) for every index of left..right in written order;
// a range wider than the dialect allows yields nothing.
template <typename Fn>
void for_each_index(std::int32_t left, std::int32_t right, Fn fn) {
  // Counting in 64 bits keeps the loop clear of overflow at the ends of the 32-bit range. For 7
  // and 4 the count is 4 and the indices are 7, 6, 5, 4; equal bounds give one index.
  const std::int64_t n = element_count(left, right);
  for (std::int64_t i = 0; i < n; ++i)
    fn(static_cast<int>(left < right ? left + i : left - i));
}

// The list of the element copies of `vector` over left..right, marked read.
slisp_object* element_copies(id_record* vector, std::int32_t left, std::int32_t right,
                             cons_cell** tail_out = nullptr) {
  slisp_object* head = nullptr;
  cons_cell* tail = nullptr;
  // The element is found or made in the current scope first, and search_signal then adds the read
  // mark to it.
  for_each_index(left, right, [&](int i) {
    append(&head, &tail, search_signal(expand_vector_element(vector, i), ACCESS_READ));
  });
  if (tail_out) *tail_out = tail;
  return head;
}

void report_not_signal(id_record* id) {
  // A class without a name becomes an empty word, so the message arguments are valid strings. The
  // signal's name is copied before its conversion, which therefore cannot alter the identifier.
  const char* word = idclass_name(id->id_class);
  if (!word) word = "";
  xptMsgManager(package_name, module_name, SEV_ERROR, 22, "Signal",
                underscore_to_index(save_string(id->name)), vowel(word), word);
}

// A new pin-number list for an identifier made here.
void give_pin_number(id_record* id) {
  putprop(id, new_cons(make_integer(inc_pin_number()), nullptr), pkey_pin_nums);
}

}  // namespace

// The direction does not matter: 7 to 0 and 0 to 7 both give 8. A count above MAX_VECTOR_ELEMENTS
// becomes 0, which makes for_each_index do nothing.
std::int64_t element_count(std::int64_t left, std::int64_t right) {
  const std::int64_t n = std::llabs(left - right) + 1;
  return n > MAX_VECTOR_ELEMENTS ? 0 : n;
}

// The element is looked up by name and class before it is made, so repeated references within a
// scope share one identifier and one pin number. A new element takes the first entry of the vector
// type's element list as its type and, for a port, the vector's mode. NULL comes back without a
// vector or a current scope.
id_record* expand_vector_element(id_record* vector, int index) {
  if (!vector || !currentscope) return nullptr;
  char* name = get_pin_element(vector->name ? vector->name : "", index);
  if (id_record* known = search_an_IDtree(currentscope, name, vector->id_class)) return known;
  id_record* e = create_and_insert_id(currentscope, name, vector->id_class, 1, 1, 1, 0);
  if (!e) return nullptr;
  cons_cell* elements = vector->type ? as_cons(vector->type->elements) : nullptr;
  e->type = elements ? as_type(elements->car) : nullptr;
  if (vector->id_class == IC_PORT) e->port_mode = vector->port_mode;
  give_pin_number(e);
  return e;
}

id_record* search_signal(id_record* id, int access) {
  if (!is_signal(id) || !currentscope) return id;
  id_record* copy = id;
  // A signal declared in the current scope stands for itself. One from elsewhere gets a local
  // copy, made at its first use and found again by name and class later, so access marks gather on
  // the copy and not on the outer declaration.
  if (id->decl_scope != currentscope) {
    copy = search_an_IDtree(currentscope, id->name, id->id_class);
    if (!copy) {
      copy = create_and_insert_id(currentscope, id->name, id->id_class, 1, 1, 1, 0);
      if (!copy) return id;
      copy->type = id->type;
      if (slisp_object* porttype = get(id, pkey_porttype)) putprop(copy, porttype, pkey_porttype);
      give_pin_number(copy);
    }
  }
  // The marks are bits joined by OR, so a signal both read and written keeps both.
  if (!in_port_map_aspect && !in_decode)
    copy->sub_level = static_cast<std::int8_t>(copy->sub_level | access);
  return copy;
}

void signal_reference(yystype_record* value) {
  slisp_object* object = carried(value);
  if (id_record* id = as_id(object); is_signal(id)) {
    if (!is_vector(id)) {
      value->head = search_signal(id, ACCESS_READ);
      return;
    }
    // Every element in the range is marked read, but the head is replaced only when the range is
    // one index wide. A reference to index 3 alone therefore becomes that element's identifier,
    // while 3 downto 0 keeps its head.
    id_record* single = nullptr;
    for_each_index(value->vleft, value->vright, [&](int i) {
      single = search_signal(expand_vector_element(id, i), ACCESS_READ);
    });
    if (value->vleft == value->vright && single) value->head = single;
    return;
  }
  // Called for its effect of making and marking the elements; the returned list is not needed.
  if (id_record* array = slice_signal(object)) element_copies(array, value->vleft, value->vright);
}

// A scalar signal gives a list of one cell, and a vector or slice gives one cell per element, so 3
// downto 0 gives four. Anything else is reported and yields NULL.
slisp_object* sensitivity_list(yystype_record* value) {
  slisp_object* object = carried(value);
  if (id_record* id = as_id(object)) {
    if (!is_signal(id)) {
      report_not_signal(id);
      return nullptr;
    }
    if (!is_vector(id)) return new_cons(search_signal(id, ACCESS_READ), nullptr);
    return element_copies(id, value->vleft, value->vright);
  }
  if (id_record* array = slice_signal(object))
    return element_copies(array, value->vleft, value->vright);
  xptMsgManager(package_name, module_name, SEV_HAZARD, 2, "object", "sensitivity_list");
  return nullptr;
}

void positional_expression(yystype_record* value) {
  slisp_object* object = carried(value);
  // The head is cleared only after carried has read it, so the paths that report an error leave an
  // empty list.
  value->head = value->tail = nullptr;
  if (id_record* id = as_id(object)) {
    // The two constants are replaced by references to signals named vcc and gnd, because the
    // resulting list holds signals.
    if ((id->id_class == IC_CONSTANT || id->id_class == IC_ENUMLIT) &&
        (id == stdbml_A1_id || id == stdbml_A0_id)) {
      yystype_record supply{};
      supply.token = new_token(XIDENT, save_string(id == stdbml_A1_id ? "vcc" : "gnd"));
      var_reference(&supply, IC_SIGNAL);
      if (supply.id) value->head = value->tail = new_cons(supply.id, nullptr);
      return;
    }
    if (is_signal(id)) {
      if (is_vector(id)) {
        cons_cell* tail = nullptr;
        value->head = element_copies(id, value->vleft, value->vright, &tail);
        value->tail = tail;
      } else {
        // A scalar is passed on as it is, without a local copy or a read mark, whereas vectors and
        // slices go through element_copies.
        value->head = value->tail = new_cons(id, nullptr);
      }
      return;
    }
    report_not_signal(id);
    return;
  }
  if (id_record* array = slice_signal(object)) {
    cons_cell* tail = nullptr;
    value->head = element_copies(array, value->vleft, value->vright, &tail);
    value->tail = tail;
    return;
  }
  xptMsgManager(package_name, module_name, SEV_ERROR, 108);
}

// Replaces a chain of vector ports by one chain of their elements and also returns those elements
// as a list. With ports A and B over 1 downto 0 the order is A's elements 1 and 0, then B's 1 and
// 0. An unknown mode token leaves port_mode as declare_ident set it.
slisp_object* expand_vector_list(id_record* first, int left, int right, int mode_token) {
  int mode = 0, direction = 0;
  const bool known = mode_of(mode_token, &mode, &direction);
  slisp_object* head = nullptr;
  cons_cell* tail = nullptr;
  id_record* prev = nullptr;
  for (id_record* port = first; port;) {
    id_record* following = port->next;  // the chain is relinked below
    cons_cell* elements = port->type ? as_cons(port->type->elements) : nullptr;
    type_record* element_type = elements ? as_type(elements->car) : nullptr;
    for_each_index(left, right, [&](int i) {
      yystype_record v{};
      v.token = new_token(XIDENT, get_pin_element(port->name, i));
      declare_ident(&v, port->id_class);
      id_record* e = v.id;
      // The declared identifier is taken from the value itself or, failing that, from the first
      // cell of its head list.
      if (!e && as_cons(v.head)) e = as_id(as_cons(v.head)->car);
      if (!e) return;
      e->declared = e->assigned = 1;
      e->used = 0;
      e->type = element_type;
      if (known) e->port_mode = mode;
      // prev is kept across ports, so the last element of one port links to the first element of
      // the next.
      if (prev) prev->next = e;
      e->next = nullptr;
      prev = e;
      append(&head, &tail, e);
    });
    port = following;
  }
  return head;
}

void declare_pin_vector(id_record* first, int mode_token) {
  int mode = 0, direction = 0;
  if (!mode_of(mode_token, &mode, &direction)) return;
  for (id_record* id = first; id; id = id->next) id->port_mode = mode;
}

void build_mode(id_record* first, int mode_token) { declare_pin_vector(first, mode_token); }

// Unlike declare_pin_vector, this also stores the pin direction and reports an unknown token
// instead of ignoring it.
void set_pin_direction(id_record* first, int mode_token) {
  int mode = 0, direction = 0;
  if (!mode_of(mode_token, &mode, &direction)) {
    xptMsgManager(package_name, module_name, SEV_HAZARD, 2, "direction", "set_pin_direction");
    return;
  }
  for (id_record* id = first; id; id = id->next) {
    id->port_mode = mode;
    id->direction = static_cast<std::uint8_t>(direction);
  }
}

// Pin numbers are drawn in chain order, so relinking the chain beforehand changes which identifier
// gets which number.
void declare_pin_list(id_record* first) {
  for (id_record* id = first; id; id = id->next) give_pin_number(id);
}

}  // namespace vh
