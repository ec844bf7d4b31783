// Pin and register attributes, process marks, usage warnings (see vh_attrs.h).
#include "vhcc/vh_attrs.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include <vector>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_decl.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

void hazard2(const char* what, const char* where) {
  xptMsgManager(package_name, module_name, SEV_HAZARD, 2, what, where);
}

// Null while no pof scope is open, so callers test the result before using it.
id_record* owner() { return pofscope ? pofscope->owner : nullptr; }

bool qualifies(id_record* x) { return check_logic_or_bit_vector(x) || check_logic_state_or_bit(x); }

// Gives ((x) type): the identifier sits in a list of its own, so a reader takes the car twice to
// reach it, as declare_other_vars_as_registers does.
slisp_object* entry(id_record* x) { return new_cons(new_cons(x, nullptr), new_cons(x->type, nullptr)); }

// Stores the joined list back because the property may still be empty. Duplicates are not looked
// for: filing x twice leaves two entries.
void append_entry(id_record* key, id_record* x) {
  id_record* o = owner();
  if (!o) return;
  putprop(o, nconc(get(o, key), new_cons(entry(x), nullptr)), key);
}

// Every identifier of the owner's pkey_var declarations, in order.
std::vector<id_record*> declared_variables() {
  // The result is a separate vector, so callers can change the owner's properties while they loop
  // over it.
  std::vector<id_record*> out;
  id_record* o = owner();
  if (!o) return out;
  for (cons_cell* d = as_cons(get(o, pkey_var)); d; d = as_cons(d->cdr)) {
    cons_cell* declaration = as_cons(d->car);
    for (cons_cell* i = declaration ? as_cons(declaration->car) : nullptr; i; i = as_cons(i->cdr))
      if (id_record* x = as_id(i->car)) out.push_back(x);
  }
  return out;
}

char* display(const id_record* id) { return underscore_to_index(save_string(id && id->name ? id->name : "")); }

bool supply_name(const id_record* x) {
  return x->name && (strcasecmp(x->name, "vcc") == 0 || strcasecmp(x->name, "gnd") == 0);
}

// A process is an IC_ENTITY owner carrying the mark 'P' from add_process_property, and it is
// reported under its label, or an empty name without one. Unused components are reported only
// there; under other owners they return silently.
void unused_warning(id_record* x, int k) {
  id_record* o = owner();
  if (!o) return;
  const char* place = nullptr;
  char* place_name = nullptr;
  if (o->id_class == IC_ENTITY && o->mark == 'P') {
    place = "process";
    place_name = o->link ? display(o->link) : save_string("");
  } else if (o->id_class == IC_ENTITY) {
    if (k == IC_COMPONENT) return;
    place = idclass_name(IC_ENTITY);
    place_name = display(o);
  } else {
    if (k == IC_COMPONENT) return;
    if (o->id_class == IC_FUNCTION) {
      // This compares addresses, not values: it matches only if make_integer returns the very
      // record that was stored for 1.
      const_record* attr = as_const(get(o, pkey_function_attr));
      if (attr && attr == make_integer(1)) return;
    }
    place = idclass_name(o->id_class);
    place_name = display(o);
  }
  xptMsgManager(package_name, module_name, SEV_WARNING, 9, idclass_cName(k), display(x), place ? place : "",
                place_name);
}

bool unused(const id_record* x) { return x->declared && !x->used && !x->assigned; }

void check_one(id_record* x) {
  const int k = x->id_class;
  id_record* o = owner();
  switch (k) {
    case IC_LABEL:
      // Labels are reported in a different case from the rest: used, but never assigned.
      if (x->declared && x->used && !x->assigned && o)
        xptMsgManager(package_name, module_name, SEV_WARNING, 11, display(x), idclass_name(o->id_class), display(o));
      return;
    case IC_TYPE: {
      if (!x->declared || x->assigned) return;
      type_record* t = x->type;
      // For an enumeration, one assigned literal is enough for warning 10 instead of the plain
      // one. Setting the type's own flag makes a second walk stop at the test above.
      if (t && t->type_class == TC_VALUE_SET && t->left_const) {
        for (id_record* l = t->left_const->value.id; l; l = l->next) {
          if (l->assigned) {
            x->assigned = 1;
            if (o)
              xptMsgManager(package_name, module_name, SEV_WARNING, 10, display(x), idclass_name(o->id_class),
                            display(o), display(x));
            return;
          }
        }
      }
      // Also a type without a type record: the plain unused warning.
      unused_warning(x, k);
      return;
    }
    case IC_VARIABLE:
    case IC_SIGNAL:
      if (unused(x) && !supply_name(x)) unused_warning(x, k);
      return;
    case IC_PORT:
      if (unused(x)) {
        if (!supply_name(x)) unused_warning(x, k);
        // Set for supply names too, so a port counts as touched from here on and a later walk
        // stays silent about it.
        x->used = x->assigned = 1;
      }
      return;
    case IC_PACKAGE:
    case IC_LIBRARY:
    case IC_ENTITY:
      return;
    default:
      if (k < 1 || k > 29) {
        yyerror("Compiler error in \"check_id_for_warnings\", bad class");
        return;
      }
      if (unused(x)) unused_warning(x, k);
  }
}

}  // namespace

// The element must already have a pkey_pin_nums list; only the value in its first cell is
// replaced, in place, so the property needs no new putprop.
void assign_pin_number(const char* name, int index, slisp_object* constant) {
  id_record* e = search_all_IDtrees(currentscope, get_pin_element(name, index), IC_PORT);
  cons_cell* pins = e ? as_cons(get(e, pkey_pin_nums)) : nullptr;
  if (!pins) {
    hazard2("pkey_pin_nums property list", "assign_pin_number");
    return;
  }
  pins->car = constant;
}

void re_assign_pin_numbers(slisp_object* designators, slisp_object* values) {
  cons_cell* d = as_cons(designators);
  id_record* p = d ? as_id(d->car) : nullptr;
  cons_cell* v = as_cons(values);
  if (!p || !v) return;
  // The first cell holds the opening token, so the constants start at its cdr. An empty rest fails
  // the count test for a vector and leaves a scalar port unchanged.
  slisp_object* constants = v->cdr;
  type_record* t = p->type;
  if (t && (t->base == ptr2logic_vector || t->base == ptr2bit_vector)) {
    cons_cell* ranges = as_cons(t->ranges);
    type_record* range = ranges ? as_type(ranges->car) : nullptr;
    std::int64_t l = 0, r = 0;
    // Constant bounds of the first range come first, then its plain bounds, then the constants of
    // the type itself. With none of them both bounds stay 0, which means one element.
    if (range && range->left_const && range->right_const) {
      l = range->left_const->value.i;
      r = range->right_const->value.i;
    } else if (range) {
      l = range->left;
      r = range->right;
    } else if (t->left_const && t->right_const) {
      l = t->left_const->value.i;
      r = t->right_const->value.i;
    }
    const std::int64_t n = std::llabs(l - r) + 1;
    const int given = length(constants);
    // Tested before any element is touched, so a wrong count leaves every pin number as it was.
    if (given != n) {
      std::fputs("Error in re_assign_pin_numbers\n", stdout);
      std::fflush(stdout);
      xptMsgManager(package_name, module_name, SEV_ERROR, 154, display(p), given, "PIN_NO", static_cast<int>(n));
      return;
    }
    // The values follow the declared direction. For 7 downto 0, n is 8 and step is -1: the first
    // value goes to element 7 and the last to element 0. For 0 to 3 the index climbs instead.
    const std::int64_t step = l > r ? -1 : 1;
    std::int64_t i = l;
    for (cons_cell* c = as_cons(constants); c; c = as_cons(c->cdr), i += step)
      assign_pin_number(p->name, static_cast<int>(i), c->car);
    return;
  }
  cons_cell* pins = as_cons(get(p, pkey_pin_nums));
  cons_cell* first = as_cons(constants);
  if (!pins) {
    hazard2("pkey_pin_nums property list", "re_assign_pin_number");
    return;
  }
  if (first) pins->car = first->car;
}

void declare_registers(slisp_object* designators) {
  for (cons_cell* c = as_cons(designators); c; c = as_cons(c->cdr))
    if (id_record* x = as_id(c->car); x && qualifies(x)) append_entry(pkey_registers, x);
}

void declare_all_vars_as_registers() {
  for (id_record* x : declared_variables())
    if (qualifies(x)) append_entry(pkey_registers, x);
}

// Variables are matched to registers by name, ignoring case. Only the register list as it stood on
// entry is searched, so a second call with actual 0 would file the pseudo registers again. Unlike
// declare_registers, this also accepts other vector and memory types, and it puts new entries at
// the front of the list.
void declare_other_vars_as_registers(int actual) {
  id_record* o = owner();
  if (!o) return;
  slisp_object* registers = get(o, pkey_registers);
  id_record* key = actual ? pkey_registers : pkey_pseudo_registers;
  for (id_record* x : declared_variables()) {
    bool filed = false;
    for (cons_cell* r = as_cons(registers); r && !filed; r = as_cons(r->cdr)) {
      cons_cell* e = as_cons(r->car);
      cons_cell* ids = e ? as_cons(e->car) : nullptr;
      id_record* y = ids ? as_id(ids->car) : nullptr;
      filed = y && y->name && x->name && strcasecmp(y->name, x->name) == 0;
    }
    if (filed) continue;
    if (qualifies(x) || check_vector_type(x) || (x->type && is_memory_type(x->type)))
      putprop(o, new_cons(entry(x), get(o, key)), key);
  }
}

void add_process_property(yystype_record* label, yystype_record* process) {
  if (!process || !process->id) return;
  id_record* p = process->id;
  p->link = label && label->id ? label->id : nullptr;
  p->mark = 'P';
}

// Reads pofscope, so it must run before the finished scope is left, as end_process does.
void check_for_warnings() {
  if (!pofscope || pofscope->level < 0 || !pofscope->ids) return;
  check_id_for_warnings(pofscope->ids);
}

void check_id_for_warnings(id_record* node) {
  // Pre-order without the machine stack: a scope may hold very many names.
  std::vector<id_record*> pending{node};
  while (!pending.empty()) {
    id_record* x = pending.back();
    pending.pop_back();
    if (!x) continue;
    check_one(x);
    // The right child is pushed first so that the left one is popped first: a node M with children
    // C and T is checked as M, C, T. Null children are pushed too and dropped when popped.
    pending.push_back(x->right);
    pending.push_back(x->left);
  }
}

}  // namespace vh
