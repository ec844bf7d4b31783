// Stand-ins for later semantic-analysis routines (see sema_standins.h).
#include "vhcc/sema_standins.h"

#include "vhcc/vh_ident.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {
namespace {

// Port mode and pin direction of a mode token; false for another token.
bool mode_of(int token, int* mode, int* direction) {
  switch (token) {
    case XBUFFER:
    case XOUT: *mode = 1; *direction = 1; return true;
    case XIN: *mode = 0; *direction = 2; return true;
    case XINOUT: *mode = 2; *direction = 3; return true;
    default: return false;
  }
}

}  // namespace

slisp_object* expand_vector_list(id_record* first, int left, int right, int mode_token) {
  int mode = 0, direction = 0;
  const bool known = mode_of(mode_token, &mode, &direction);
  slisp_object* head = nullptr;
  cons_cell* tail = nullptr;
  id_record* prev = nullptr;
  const int step = left <= right ? 1 : -1;
  for (id_record* port = first; port; port = port->next) {
    cons_cell* elements = port->type ? as_cons(port->type->elements) : nullptr;
    type_record* element_type = elements ? as_type(elements->car) : nullptr;
    for (int i = left;; i += step) {
      yystype_record v{};
      v.token = new_token(XIDENT, get_pin_element(port->name, i));
      declare_ident(&v, port->id_class);
      id_record* e = v.id;
      if (!e && as_cons(v.head)) e = as_id(as_cons(v.head)->car);
      if (e) {
        e->declared = e->assigned = 1;
        e->used = 0;
        e->type = element_type;
        if (known) e->port_mode = mode;
        if (prev) prev->next = e;
        e->next = nullptr;
        prev = e;
        cons_cell* cell = new_cons(e, nullptr);
        if (tail) tail->cdr = cell; else head = cell;
        tail = cell;
      }
      if (i == right) break;
    }
  }
  return head;
}

void declare_pin_vector(id_record* first, int mode_token) {
  int mode = 0, direction = 0;
  if (!mode_of(mode_token, &mode, &direction)) return;
  for (id_record* id = first; id; id = id->next) id->port_mode = mode;
}

void build_mode(id_record* first, int mode_token) { declare_pin_vector(first, mode_token); }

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

void declare_pin_list(id_record* first) {
  for (id_record* id = first; id; id = id->next)
    putprop(id, new_cons(make_integer(inc_pin_number()), nullptr), pkey_pin_nums);
}

void check_labels(id_record*, yystype_record*, const char*, int) {}
void re_assign_pin_numbers(slisp_object*, slisp_object*) {}
void declare_registers(slisp_object*) {}
void declare_other_vars_as_registers(int) {}
void declare_all_vars_as_registers() {}

}  // namespace vh
