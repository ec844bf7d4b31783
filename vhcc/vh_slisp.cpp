// The list and property-list kernel (see vh_slisp.h).
#include "vhcc/vh_slisp.h"

#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_scope.h"

namespace vh {

// Holds the list primitives, the property lists of identifiers and the predefined identifiers used
// as keys. Lists are chains of cells; identifiers are compared by address and shared by copies,
// whereas constants are compared by value and duplicated. A property list is one flat chain of
// alternating keys and values, which get, putprop and remprop search through find_key. The
// identifier handles are null until Init_SLisp has run, so it must precede any use of the keys.
// nconc and nreverse relink the cells they are given, so callers must go on with the returned
// list.
id_record* NilId = nullptr;
scope_record* predefined_SLisp_scope = nullptr;
id_record* slisp_ArrayRef_id = nullptr;
id_record* slisp_FieldRef_id = nullptr;
int SLispErr = 0;

id_record* pkey_alias_id = nullptr;
id_record* pkey_body = nullptr;
id_record* pkey_bidirectional = nullptr;
id_record* pkey_component_ports = nullptr;
id_record* pkey_concurrent = nullptr;
id_record* pkey_formal_params = nullptr;
id_record* pkey_function_attr = nullptr;
id_record* pkey_generics = nullptr;
id_record* pkey_head = nullptr;
id_record* pkey_init = nullptr;
id_record* pkey_inputs = nullptr;
id_record* pkey_last_line = nullptr;
id_record* pkey_libpath = nullptr;
id_record* pkey_line_number = nullptr;
id_record* pkey_mode = nullptr;
id_record* pkey_model_num = nullptr;
id_record* pkey_model_pin_nums = nullptr;
id_record* pkey_MVL = nullptr;
id_record* pkey_net_alias = nullptr;
id_record* pkey_outputs = nullptr;
id_record* pkey_pin_nums = nullptr;
id_record* pkey_pof = nullptr;
id_record* pkey_porttype = nullptr;
id_record* pkey_pseudo_registers = nullptr;
id_record* pkey_registers = nullptr;
id_record* pkey_signal = nullptr;
id_record* pkey_subprogram_var = nullptr;
id_record* pkey_subprograms = nullptr;
id_record* pkey_var = nullptr;

int equal_constants(const const_record* a, const const_record* b) {
  // A wide constant equals only another wide one; it never matches a plain constant, even of the
  // same number.
  if (a->wide) return b->wide ? gvEQ(a->wide, b->wide) : 0;
  if (b->wide) return 0;
  // Kinds must agree exactly: integer 1 and boolean 1 differ, and so do the two enumeration
  // literal kinds.
  if (a->const_kind != b->const_kind) return 0;
  switch (a->const_kind) {
    case CK_BOOLEAN:
    case CK_NIL:
    case CK_INTEGER: return a->value.i == b->value.i;
    case CK_CHARACTER: return a->value.c == b->value.c;
    case CK_REAL: return a->value.d == b->value.d;
    case CK_ENUMLIT:
    case CK_ENUMLIT2: return a->value.id == b->value.id && a->position == b->position;
    case CK_STRING:
      // Also covers two null strings, so the next test need only reject a single null.
      if (a->value.s == b->value.s) return 1;
      if (!a->value.s || !b->value.s) return 0;
      return std::strcmp(a->value.s, b->value.s) == 0;
    default: return 0;
  }
}

namespace {

// Equality of two objects that are not both list cells.
int equal_atoms(slisp_object* a, slisp_object* b) {
  if (a == b) return 1;
  // A null pointer and the identifier nil both stand for the empty list and compare equal.
  if (!a) return b == NilId && NilId;
  if (!b) return a == NilId && NilId;
  if (a->kind == KIND_CONST && b->kind == KIND_CONST)
    return equal_constants(static_cast<const_record*>(a), static_cast<const_record*>(b));
  // Two distinct identifiers are unequal even if their names match, and a cell never equals an
  // atom.
  return 0;
}

}  // namespace

int equal(slisp_object* a, slisp_object* b) {
  // Cars first, then cdrs, as a recursive walk would; the pending cdr pairs
  // wait on a heap stack while a car is compared.
  std::vector<std::pair<slisp_object*, slisp_object*>> pending;
  for (;;) {
    while (a != b) {
      cons_cell* ca = as_cons(a);
      cons_cell* cb = as_cons(b);
      if (!ca || !cb) {
        if (!equal_atoms(a, b)) return 0;
        break;
      }
      // For ((1) 2) and ((1) 3) the tails (2) and (3) wait here while the heads (1) are compared;
      // they are popped later, and 2 against 3 ends the walk with 0. Long or deep lists thus use
      // heap, not call stack.
      pending.emplace_back(ca->cdr, cb->cdr);
      a = ca->car;
      b = cb->car;
    }
    if (pending.empty()) return 1;
    std::tie(a, b) = pending.back();
    pending.pop_back();
  }
}

// Returns the cell where the match sits, so the caller also gets the rest of the list. The address
// comparison spares identical objects the full walk.
cons_cell* member(slisp_object* x, slisp_object* list) {
  if (!list || (NilId && list == NilId)) return nullptr;
  for (cons_cell* c = as_cons(list); c; c = as_cons(c->cdr)) {
    if (c->car == x || equal(c->car, x)) return c;
  }
  return nullptr;
}

// Gives the last cell, not its element; something that is not a list comes back unchanged, null
// included.
slisp_object* last(slisp_object* list) {
  cons_cell* c = as_cons(list);
  if (!c) return list;
  while (cons_cell* n = as_cons(c->cdr)) c = n;
  return c;
}

// With an empty list there is no cell to link to, so the tail itself is the result and must be
// taken from the return value. Appending a list to itself would close a ring on which length never
// ends.
slisp_object* nconc(slisp_object* list, slisp_object* tail) {
  if (!as_cons(list)) return tail;
  static_cast<cons_cell*>(last(list))->cdr = tail;
  return list;
}

// Counts cells; null and atoms give 0, and an atom in the final cdr is not counted.
int length(slisp_object* list) {
  int n = 0;
  for (cons_cell* c = as_cons(list); c; c = as_cons(c->cdr)) ++n;
  return n;
}

namespace {

// The key cell of key in id's property list (and the value cell before it,
// NULL when the pair is first); NULL when absent.
cons_cell* find_key(id_record* id, id_record* key, cons_cell** before) {
  cons_cell* prev_value = nullptr;
  cons_cell* k = as_cons(id->plist);
  while (k) {
    // The walk advances by two cells, so a value that happens to be an identifier used as a key is
    // not mistaken for one. In (a b b x), the search for b finds the third cell, not the second.
    if (k->car == key) {
      if (before) *before = prev_value;
      return k;
    }
    cons_cell* v = as_cons(k->cdr);
    if (!v) return nullptr;
    prev_value = v;
    k = as_cons(v->cdr);
  }
  return nullptr;
}

}  // namespace

// Null means either that the key is absent or that null was stored under it.
slisp_object* get(id_record* id, id_record* key) {
  cons_cell* k = find_key(id, key, nullptr);
  if (!k) return nullptr;
  cons_cell* v = as_cons(k->cdr);
  return v ? v->car : nullptr;
}

slisp_object* putprop(id_record* id, slisp_object* value, id_record* key) {
  if (cons_cell* k = find_key(id, key, nullptr)) {
    if (cons_cell* v = as_cons(k->cdr)) {
      // Overwriting in place keeps one pair per key; new pairs go to the front of the list.
      v->car = value;
    } else {
      k->cdr = new_cons(value, nullptr);
    }
    return value;
  }
  id->plist = new_cons(key, new_cons(value, id->plist));
  return value;
}

cons_cell* remprop(id_record* id, id_record* key) {
  cons_cell* before = nullptr;
  cons_cell* k = find_key(id, key, &before);
  if (!k) return nullptr;
  cons_cell* v = as_cons(k->cdr);
  slisp_object* next = v ? v->cdr : nullptr;
  // To drop the pair, the preceding value cell is linked past it, or the list head is moved if the
  // pair is first. Removing a from (a 1 b 2) leaves (b 2).
  if (before) {
    before->cdr = next;
  } else {
    id->plist = next;
  }
  // The returned cell still points to the remaining properties, so just its car belongs to the
  // removed pair.
  return v;
}

slisp_object* copy(slisp_object* obj) {
  // Each pending entry is a source object and the slot its copy goes to.
  // Cdr chains are copied in a loop; only cars that are lists wait.
  slisp_object* result = nullptr;
  std::vector<std::pair<slisp_object*, slisp_object**>> pending;
  pending.emplace_back(obj, &result);
  while (!pending.empty()) {
    auto [src, slot] = pending.back();
    pending.pop_back();
    for (;;) {
      cons_cell* c = as_cons(src);
      if (!c) {
        // Also reached at the end of a chain, where src is null or a final atom and goes into the
        // last cdr.
        const_record* k = as_const(src);
        *slot = k ? copy_const(k) : src;
        break;
      }
      cons_cell* n = new_cons(nullptr, nullptr);
      *slot = n;
      if (as_cons(c->car)) {
        // The slot address stays valid while the vector grows, because it points into the cell and
        // not into the vector. A sublist reachable by two paths is copied twice.
        pending.emplace_back(c->car, &n->car);
      } else {
        const_record* k = as_const(c->car);
        n->car = k ? copy_const(k) : c->car;
      }
      src = c->cdr;
      slot = &n->cdr;
    }
  }
  return result;
}

// Counts from 0; an index past the end gives null, and a negative one the first element.
slisp_object* nth(int n, slisp_object* list) {
  cons_cell* c = as_cons(list);
  for (int i = 0; c && i < n; ++i) c = as_cons(c->cdr);
  return c ? c->car : nullptr;
}

slisp_object* nreverse(slisp_object* list) {
  cons_cell* done = nullptr;
  cons_cell* c = as_cons(list);
  while (c) {
    // The successor has to be saved before the cdr is turned round, or the rest of the list would
    // be lost.
    cons_cell* next = as_cons(c->cdr);
    c->cdr = done;
    done = c;
    c = next;
  }
  return done;
}

void Init_SLisp() {
  // Cleared first, so that the predefined scope is entered with no current scope left from before.
  currentscope = nullptr;
  predefined_SLisp_scope = enter_new_scope();
  predefined_SLisp_scope->owner->name = save_string("Predefined-SLisp-Scope");
  auto enter = [](const char* name, int id_class) {
    return create_and_insert_id(predefined_SLisp_scope, save_string(name), id_class, 1, 0, 0, 0);
  };
  NilId = enter("nil", IC_VARIABLE);
  struct Key {
    id_record** handle;
    const char* name;
  };
  // Ties each handle to its name. A key without a row here would keep a null handle, and in
  // find_key all such keys would be one and the same.
  static constexpr Key kKeys[] = {
      {&pkey_alias_id, "pkey_alias_id"},
      {&pkey_body, "pkey_body"},
      {&pkey_bidirectional, "pkey_bidirectional"},
      {&pkey_component_ports, "pkey_component_ports"},
      {&pkey_concurrent, "pkey_concurrent"},
      {&pkey_formal_params, "pkey_formal_params"},
      {&pkey_function_attr, "pkey_function_attr"},
      {&pkey_generics, "pkey_generics"},
      {&pkey_head, "pkey_head"},
      {&pkey_init, "pkey_init"},
      {&pkey_inputs, "pkey_inputs"},
      {&pkey_last_line, "pkey_last_line"},
      {&pkey_libpath, "pkey_libpath"},
      {&pkey_line_number, "pkey_line_number"},
      {&pkey_mode, "pkey_mode"},
      {&pkey_model_num, "pkey_model_num"},
      {&pkey_model_pin_nums, "pkey_model_pin_nums"},
      {&pkey_MVL, "pkey_MVL"},
      {&pkey_net_alias, "pkey_net_alias"},
      {&pkey_outputs, "pkey_outputs"},
      {&pkey_pin_nums, "pkey_pin_nums"},
      {&pkey_pof, "pkey_pof"},
      {&pkey_porttype, "pkey_porttype"},
      {&pkey_pseudo_registers, "pkey_pseudo_registers"},
      {&pkey_registers, "pkey_registers"},
      {&pkey_signal, "pkey_signal"},
      {&pkey_subprogram_var, "pkey_subprogram_var"},
      {&pkey_subprograms, "pkey_subprograms"},
      {&pkey_var, "pkey_var"},
  };
  for (const Key& k : kKeys) *k.handle = enter(k.name, IC_VARIABLE);
  slisp_ArrayRef_id = enter("arrayref", IC_FUNCTION);
  slisp_FieldRef_id = enter("fieldref", IC_FUNCTION);
}

}  // namespace vh
