// Port maps and process pseudo-instances (see vh_ports.h).
#include "vhcc/vh_ports.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_names.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

// Binds the actuals of a port map to the formal ports of a component, and turns a process into a
// pseudo-instance with pins of its own. fetch_component sets up the binding state, then
// positional_map, or search_port followed by bind_port, stores actuals in the formals' `next`
// words, and generate_port_list reads them back in formal order. For a process,
// build_up_pseudo_ports fills the pin lists, put_pin_numbers_into_model saves them on the owner
// and create_pseudo_instantiation builds the instance from the saved list. The binding state is
// global, so one port map must end before the next component is fetched.
scope_record* part_scope = nullptr;
int pseudo_instance_count = 0;
slisp_object* pin_list_of_part = nullptr;
slisp_object* current_pin_list = nullptr;
int last_hard_error_count = 0;

namespace {

void msg(int code) { xptMsgManager(package_name, module_name, SEV_ERROR, code); }
void msg_name(int code, const char* name) {
  xptMsgManager(package_name, module_name, SEV_ERROR, code, underscore_to_index(save_string(name ? name : "")));
}

const char* text_of(const yystype_record* v) {
  return v->token && v->token->text ? v->token->text : "";
}

bool is_signal(const id_record* id) {
  return id && (id->id_class == IC_SIGNAL || id->id_class == IC_PORT);
}

id_record* new_component(yystype_record* name) {
  id_record* c = create_and_insert_id(currentscope, save_string(text_of(name)), IC_COMPONENT, 1, 1, 1, 0);
  // When the insert gives no identifier, the component is made outside the scope tree, so the
  // callers still get a record to work with.
  if (!c) {
    c = make_id(IC_COMPONENT, save_string(text_of(name)));
  }
  // A null part_scope marks a component without a known declaration: positional_map then binds
  // nothing, search_port reports error 103 and generate_port_list returns NULL.
  part_scope = nullptr;
  pin_list_of_part = current_pin_list = nullptr;
  name->id = c;
  return c;
}

// The port signal `name` of the component's scope, or NULL.
id_record* component_port(const char* name) {
  id_record* id = part_scope ? search_an_IDtree(part_scope, name, IC_PORT) : nullptr;
  return id && id->id_class == IC_PORT ? id : nullptr;
}

}  // namespace

id_record* fetch_component(yystype_record* name) {
  id_record* c = search_an_IDtree(currentscope, text_of(name), IC_COMPONENT);
  if (!c || c->id_class != IC_COMPONENT) return new_component(name);
  c->assigned = 1;
  name->id = c;
  part_scope = c->saved_scope;
  // Without a saved scope the two pin lists keep their former values, which is why the functions
  // that use them test part_scope first.
  if (part_scope) {
    last_hard_error_count = report_current_hard_error_count();
    pin_list_of_part = current_pin_list = get(c, pkey_formal_params);
    for (cons_cell* f = as_cons(pin_list_of_part); f; f = as_cons(f->cdr))
      if (id_record* formal = as_id(f->car)) {
        // `next` may still hold the actual of an earlier instance or the link of a pin list. Left
        // in place, it would look like a binding: bind_port would report error 105 and
        // generate_port_list would emit it.
        formal->next = nullptr;
        formal->port_bound = 0;
      }
  }
  return c;
}

id_record* fake_fetch_component(yystype_record* name) { return new_component(name); }

void positional_map(yystype_record* actual, int level) {
  slisp_object* e = expression_object(actual);
  if (!e && !actual->status) {
    actual->head = actual->tail = new_cons(nullptr, nullptr);
    return;
  }
  if (!in_port_map_aspect || level != 1) {
    actual->head = actual->tail = new_cons(e, nullptr);
    return;
  }
  // An integer-range signal is several nets (its encoding bits): on a
  // one-bit pin (a scalar formal, or any pin of a component without a
  // declaration) it does not fit, and taking its bits as that many actuals
  // would shift every actual after it. On a vector formal its bits bind
  // one by one.
  cons_cell* next_formal = part_scope ? as_cons(current_pin_list) : nullptr;
  id_record* formal = next_formal ? as_id(next_formal->car) : nullptr;
  // A vector formal is held as elements named like d(3), so a name without a parenthesis is a
  // scalar pin. When the formals have run out this is false, and the loop below reports the
  // surplus actual.
  const bool one_bit_pin = !part_scope || (formal && formal->name && !std::strchr(formal->name, '('));
  if (id_record* id = as_id(e); one_bit_pin && is_signal(id) && id->type && id->type->type_class == TC_INTEGER) {
    msg(110);
    actual->head = actual->tail = new_cons(nullptr, nullptr);  // its formal stays unbound
  } else {
    positional_expression(actual);
  }
  if (!part_scope) return;
  bool too_many = false;
  for (cons_cell* c = as_cons(actual->head); c; c = as_cons(c->cdr)) {
    cons_cell* f = as_cons(current_pin_list);
    if (!f) {
      too_many = true;
      break;
    }
    // An actual that expands to two signals takes two formals. An empty cell binds nothing but
    // still uses up its formal, which keeps the later actuals in step.
    if (id_record* formal = as_id(f->car)) formal->next = as_id(c->car);
    current_pin_list = f->cdr;
  }
  if (too_many) msg(111);
}

id_record* search_signal_element(id_record* port, int index) {
  if (!port || !part_scope) return nullptr;
  return component_port(get_pin_element(port->name, index));
}

int set_up_formal_min_max(yystype_record* formal, id_record* port) {
  std::int32_t dleft = 0, dright = 0;
  if (!get_vector_bound(port, &dleft, &dright)) {
    msg_name(109, port->name);
    return 0;
  }
  cons_cell* list = as_cons(formal->head);
  slisp_object* first = list ? list->car : nullptr;
  std::int32_t a = 0, b = 0;
  if (const_record* c = as_const(first); c && c->const_kind == CK_INTEGER) {
    // A single index is a range of one element, so f(5) gives 5 for both bounds.
    a = b = c->value.i;
  } else if (cons_cell* r = as_cons(first); r && (r->car == to_tok || r->car == downto_tok)) {
    // f(3 downto 0) arrives as (downto 0 3) and leaves with a = 3 and b = 0. Both bounds must
    // already be constants, or error 115 is given.
    cons_cell* lo = as_cons(r->cdr);
    cons_cell* hi = lo ? as_cons(lo->cdr) : nullptr;
    const_record* l = lo ? as_const(lo->car) : nullptr;
    const_record* h = hi ? as_const(hi->car) : nullptr;
    if (!l || !h) {
      msg(115);
      return 0;
    }
    // The range node holds the lower bound first: written order again.
    a = r->car == to_tok ? l->value.i : h->value.i;
    b = r->car == to_tok ? h->value.i : l->value.i;
  } else {
    msg(115);
    return 0;
  }
  if (!check_index_bound(port, dleft, dright, a, b)) {
    confirm_error_message();
    return 0;
  }
  formal->vleft = a;
  formal->vright = b;
  return 1;
}

void search_port(yystype_record* formal) {
  if (!part_scope) {
    msg(103);
    formal->status = 0;
    return;
  }
  cancel_error_message();
  id_record* port = component_port(text_of(formal));
  if (!port) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 114, text_of(formal));
    formal->status = 0;
    return;
  }
  formal->id = port;
  // Status 2 on entry means the formal was written with an index or a range, held in the value's
  // list; otherwise the whole port is meant.
  if (formal->status == 2) {
    formal->status = set_up_formal_min_max(formal, port) ? 2 : 0;
    return;
  }
  std::int32_t left = 0, right = 0;
  // A vector named without an index gets its full declared range, so bind_port can treat it like a
  // slice: a port declared 7 downto 0 gets vleft 7 and vright 0.
  if (get_vector_bound(port, &left, &right)) {
    formal->vleft = left;
    formal->vright = right;
    formal->status = 2;
  } else {
    formal->status = 1;
  }
}

void bind_port(id_record* formal, std::int32_t first, std::int32_t second, yystype_record* actual) {
  // Only the widths are compared, so 7 downto 0 fits 0 to 7, since both differ by 7. The
  // subtraction is done in 64 bits because two 32-bit bounds can lie further apart than 32 bits
  // can hold.
  if (std::llabs(static_cast<std::int64_t>(first) - second) !=
      std::llabs(static_cast<std::int64_t>(actual->vleft) - actual->vright)) {
    msg(104);
    return;
  }
  slisp_object* e = expression_object(actual);
  id_record* signal = as_id(e);
  id_record* vector = nullptr;
  // For an indexed actual only the vector is taken from the node; the range comes from the
  // actual's vleft and vright.
  if (cons_cell* c = as_cons(e); c && c->car == slisp_ArrayRef_id) {
    cons_cell* s = as_cons(c->cdr);
    vector = s ? as_id(s->car) : nullptr;
    if (!is_signal(vector)) vector = nullptr;
  } else if (is_signal(signal) && first != second && signal->type &&
             is_general_vector_type(signal->type)) {
    vector = signal;
  }
  if (!vector && !is_signal(signal)) {
    msg(107);
    return;
  }
  if (!vector) {
    // The name is compared without regard to case and replaced by the predefined identifier, so
    // open pins share one record.
    if (strcasecmp(signal->name ? signal->name : "", "open") == 0) signal = stdpas_open_id;
    id_record* element = search_signal_element(formal, first);
    // A scalar formal has no element of the form name(index), so the formal itself takes the
    // binding.
    if (!element) element = formal;
    if (element->next) {
      msg_name(105, element->name);
      return;
    }
    element->next = signal;
    element->port_bound = formal->port_bound;
    return;
  }
  // Elements are paired from left to right, each side in its own direction: formal 3 downto 0 with
  // actual 4 to 7 binds 3 to 4, 2 to 5, 1 to 6 and 0 to 7.
  const std::int64_t n = element_count(first, second);
  for (std::int64_t i = 0; i < n; ++i) {
    const int f = static_cast<int>(first <= second ? first + i : first - i);
    const int a = static_cast<int>(actual->vleft <= actual->vright ? actual->vleft + i : actual->vleft - i);
    id_record* element = search_signal_element(formal, f);
    id_record* bit = expand_vector_element(vector, a);
    if (!element || !bit) {
      xptMsgManager(package_name, module_name, SEV_HAZARD, 2, "identifier", "bind_port");
      continue;
    }
    if (element->next) msg_name(105, element->name);
    element->next = bit;
    element->port_bound = formal->port_bound;
  }
}

slisp_object* generate_port_list() {
  if (!part_scope) return nullptr;
  bool named = false, positional = false;
  for (cons_cell* f = as_cons(pin_list_of_part); f; f = as_cons(f->cdr))
    if (id_record* formal = as_id(f->car); formal && formal->next)
      (formal->port_bound ? named : positional) = true;
  // Pairs are built only if no bound formal is positional. In a mixed map the items are plain
  // actuals, whose place in the list shows the formal.
  const bool mixed = named && positional;
  slisp_object* head = nullptr;
  cons_cell* tail = nullptr;
  for (cons_cell* f = as_cons(pin_list_of_part); f; f = as_cons(f->cdr)) {
    id_record* formal = as_id(f->car);
    if (!formal) {
      xptMsgManager(package_name, module_name, SEV_HAZARD, 2, "Car(pin_list)", "generate_port_list");
      continue;
    }
    if (!formal->next) {
      // After another hard error since the fetch, an unbound formal may be just its consequence,
      // so error 106 is held back.
      if (report_current_hard_error_count() == last_hard_error_count) msg_name(106, formal->name);
      continue;
    }
    slisp_object* item = formal->next;
    if (formal->port_bound && !mixed) {
      item = new_cons(formal->next, formal);
      formal->port_bound = 0;
    }
    cons_cell* cell = new_cons(item, nullptr);
    if (tail) tail->cdr = cell; else head = cell;
    tail = cell;
  }
  return head;
}

namespace {

int add_process_pin(id_record* id) {
  if (!get(id, pkey_pin_nums)) return 0;
  int mode = -1, token = 0;
  // For a process identifier `sub_level` is read as access bits. One that is neither read nor
  // driven is no pin, even if it carries pin numbers.
  switch (id->sub_level & (ACCESS_READ | ACCESS_DRIVEN)) {
    case ACCESS_READ: mode = 0; token = XIN; break;
    case ACCESS_DRIVEN: mode = 1; token = XOUT; break;
    case ACCESS_READ | ACCESS_DRIVEN: mode = 2; token = XINOUT; break;
    default: return 0;
  }
  id->port_mode = mode;
  yystype_record v{};
  v.head = v.tail = new_cons(id, nullptr);
  v.id = id;
  // link_pin_list writes only the predecessor's `next`, so this one is cleared to end the chain at
  // the new pin.
  id->next = nullptr;
  link_pin_list(&v, token);
  return 0;
}

}  // namespace

void build_up_pseudo_ports(id_record* tree) { avl_operate(tree, add_process_pin); }

void put_pin_numbers_into_model() {
  put_model_pin_nums(input_pins, 23);
  put_model_pin_nums(output_pins, 24);
  put_model_pin_nums(bidirectional_pins, 25);
  total_pin_count = length(input_pins.head) + length(output_pins.head) + length(bidirectional_pins.head);
  id_record* owner = currentscope ? currentscope->owner : nullptr;
  if (!owner) return;
  int extra = 0;
  for (cons_cell* c = as_cons(get(owner, pkey_model_pin_nums)); c; c = as_cons(c->cdr)) {
    // Numbers and pins alternate in the list. This steps from the number to its pin, and the loop
    // header then steps to the next number.
    c = as_cons(c->cdr);
    if (!c) break;
    id_record* pin = as_id(c->car);
    cons_cell* numbers = pin ? as_cons(get(pin, pkey_pin_nums)) : nullptr;
    // With a total of 5 and two inout pins, these get 6 and 7 as second numbers. total_pin_count
    // and the model list are not changed, and a pin that already has two numbers is skipped.
    if (pin && pin->port_mode == 2 && numbers && !numbers->cdr)
      numbers->cdr = new_cons(make_integer(total_pin_count + ++extra), nullptr);
  }
}

slisp_object* create_pseudo_instantiation(id_record* owner) {
  id_record* label = make_id(IC_LABEL, save_string(("p" + std::to_string(++pseudo_instance_count)).c_str()));
  cons_cell* node = new_cons(label, new_cons(owner, new_cons(nullptr, nullptr)));
  // Actuals are appended behind the NIL cell, so an owner without pins gives a node of just three
  // elements.
  cons_cell* tail = as_cons(as_cons(node->cdr)->cdr);
  scope_record* level = pofscope;
  while (level && level->pof_level > 1) level = level->outer;
  // No scope of pof level 1 or below was found on the way out, so the current scope takes its
  // place.
  if (!level) level = currentscope;
  for (cons_cell* c = owner ? as_cons(get(owner, pkey_model_pin_nums)) : nullptr; c; c = as_cons(c->cdr)) {
    c = as_cons(c->cdr);
    if (!c) break;
    id_record* pin = as_id(c->car);
    if (!pin) continue;
    id_record* actual = search_an_IDtree(level, pin->name, pin->id_class);
    if (!actual || actual->id_class != pin->id_class) {
      // The pin has no counterpart of its name and class visible from this level, so a signal is
      // entered there. It takes the pin's type, and a port's mode too.
      actual = create_and_insert_id(level, pin->name, IC_SIGNAL, 1, 1, 1, 0);
      if (!actual) actual = make_id(IC_SIGNAL, pin->name);
      actual->type = pin->type;
      if (pin->id_class == IC_PORT) actual->port_mode = pin->port_mode;
    }
    cons_cell* cell = new_cons(actual, nullptr);
    tail->cdr = cell;
    tail = cell;
  }
  return node;
}

}  // namespace vh
