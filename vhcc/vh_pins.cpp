// Pin lists, model pin numbers and the pin-number check (see vh_pins.h).
#include "vhcc/vh_pins.h"

#include <cstdio>

#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Collects the ports of an entity or process into three lists by direction, then merges their pin
// numbers into one sorted list kept on the owner of the current scope. An entity declaration
// starts with init_entity_declaration, link_pin_list then fills the lists, and generate_cdl_file
// saves them and walks the sorted list to report gaps and numbers out of range. The lists and
// counters are globals, so the state of one declaration lasts until the next init call.
pin_list output_pins;
pin_list input_pins;
pin_list bidirectional_pins;
std::int32_t pin_number = 0;
std::int32_t total_pin_count = 0;
const char* entity_name = nullptr;

namespace {

id_record* owner() { return currentscope ? currentscope->owner : nullptr; }

char* display(id_record* id) { return id && id->name ? underscore_to_index(id->name) : nullptr; }

// The first pin number of a port, or nullptr when it has none.
const_record* first_pin(id_record* port) {
  cons_cell* nums = as_cons(get(port, pkey_pin_nums));
  return nums ? as_const(nums->car) : nullptr;
}

std::int32_t count(const pin_list& pins) { return length(pins.head); }

}  // namespace

// Resets the globals and nothing else: list cells that put_model_pin_nums has stored on an owner
// stay reachable from there.
void init_entity_declaration() {
  pin_number = 0;
  total_pin_count = 0;
  output_pins = {};
  input_pins = {};
  bidirectional_pins = {};
}

std::int32_t inc_pin_number() { return ++pin_number; }

void link_pin_list(yystype_record* value, int mode_token) {
  pin_list* pins = nullptr;
  switch (mode_token) {
    case XBUFFER:
    case XOUT: pins = &output_pins; break;
    case XIN: pins = &input_pins; break;
    case XINOUT: pins = &bidirectional_pins; break;
    default:
      std::printf("Internal error: Unknown mode %d in link_pin_list at structure\n", mode_token);
      return;
  }
  cons_cell* first = as_cons(value->head);
  if (!first) return;
  // The new cells are copied so that the value's own list stays as it was.
  for (cons_cell* c = first; c; c = c == as_cons(value->tail) ? nullptr : as_cons(c->cdr)) {
    cons_cell* cell = new_cons(c->car, nullptr);
    if (pins->tail) {
      pins->tail->cdr = cell;
      // Sets `next` on the old last port alone. The new port's own `next` stays as it came, so a
      // caller that needs a terminated chain clears it first, as add_process_pin does.
      if (id_record* prev = as_id(pins->tail->car)) prev->next = as_id(c->car);
    } else {
      pins->head = cell;
    }
    pins->tail = cell;
  }
}

void link_id_list(yystype_record* first, yystype_record* second) {
  cons_cell* tail = as_cons(first->tail);
  if (!first->head || !tail) return;
  cons_cell* add = as_cons(second->head);
  if (!add) return;
  // The cells of `second` are spliced in, not copied as in link_pin_list, so both values share
  // them afterwards.
  tail->cdr = add;
  if (id_record* last = as_id(tail->car)) last->next = as_id(add->car);
  first->tail = second->tail;
}

void put_model_pin_nums(const pin_list& pins, int kind) {
  id_record* who = owner();
  if (!who || !pins.head) return;
  id_record* key = kind == 23 ? pkey_inputs : kind == 24 ? pkey_outputs : pkey_bidirectional;
  slisp_object* first_type = nullptr;
  if (id_record* p = as_id(as_cons(pins.head)->car)) first_type = p->type;
  // The property value is a list with one entry, (ports type), where the type is that of the first
  // port.
  putprop(who, new_cons(new_cons(pins.head, new_cons(first_type, nullptr)), nullptr), key);

  for (cons_cell* c = as_cons(pins.head); c; c = as_cons(c->cdr)) {
    id_record* port = as_id(c->car);
    const_record* n = port ? first_pin(port) : nullptr;
    if (!n) continue;
    // The list is flat, number then port, so the walk below steps two cells at a time. It is
    // fetched again for each port because an insertion at the front changes its head.
    slisp_object* model = get(who, pkey_model_pin_nums);
    cons_cell* after = nullptr;  // the identifier cell of the last pair not above n
    bool duplicate = false;
    for (cons_cell* m = as_cons(model); m; m = as_cons(as_cons(m->cdr)->cdr)) {
      const_record* k = as_const(m->car);
      if (k->value.i == n->value.i) {
        xptMsgManager(package_name, module_name, SEV_ERROR, 153, n->value.i, display(port),
                      display(as_id(as_cons(m->cdr)->car)));
        duplicate = true;
        break;
      }
      if (k->value.i < n->value.i) after = as_cons(m->cdr);
    }
    if (duplicate) return;
    cons_cell* pair = new_cons(n, new_cons(port, nullptr));
    // Putting 3 c into (1 a 4 b) finds `after` at the cell of a and gives (1 a 3 c 4 b).
    if (after) {
      as_cons(pair->cdr)->cdr = after->cdr;
      after->cdr = pair;
    } else {
      // The number is below all those present, so the pair becomes the new head and the property
      // has to be stored again.
      as_cons(pair->cdr)->cdr = model;
      putprop(who, pair, pkey_model_pin_nums);
    }
  }
}

void generate_cdl_file() {
  put_model_pin_nums(input_pins, 23);
  put_model_pin_nums(output_pins, 24);
  put_model_pin_nums(bidirectional_pins, 25);
  total_pin_count = count(input_pins) + count(output_pins) + count(bidirectional_pins);
  std::int32_t expected = 1;
  id_record* who = owner();
  for (cons_cell* m = as_cons(who ? get(who, pkey_model_pin_nums) : nullptr); m;
       m = as_cons(as_cons(m->cdr)->cdr)) {
    const std::int32_t n = as_const(m->car)->value.i;
    if (n < 1) {
      // A pin number of 0 or below would reach the intermediate files as a
      // port number: refused like one above the pin count.
      xptMsgManager(package_name, module_name, SEV_ERROR, 159, n, display(as_id(as_cons(m->cdr)->car)));
      continue;
    }
    if (n > total_pin_count) {
      xptMsgManager(package_name, module_name, SEV_ERROR, 156, n,
                    display(as_id(as_cons(m->cdr)->car)), total_pin_count);
      // With three pins numbered 1, 2 and 5, the 5 gives error 156 and moves `expected` on to 6,
      // so no gap before it is reported as well.
      expected = n;
    } else {
      for (; expected < n; ++expected) xptMsgManager(package_name, module_name, SEV_ERROR, 155, expected);
    }
    expected = n + 1;
  }
  // Reports the numbers missing after the last one: three pins of which only one is numbered, with
  // 1, give error 155 for 2 and 3.
  for (; expected <= total_pin_count; ++expected)
    xptMsgManager(package_name, module_name, SEV_ERROR, 155, expected);
  entity_name = who ? who->name : nullptr;
}

}  // namespace vh
