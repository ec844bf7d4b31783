// Operand type rules (see vh_typerules.h).
#include "vhcc/vh_typerules.h"

#include "vhcc/vh_decl.h"
#include "vhcc/vh_elementwise.h"
#include "vhcc/vh_overload.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"

namespace vh {

namespace {

// Looks at the first entry of the element list only. A type that is no array, or has no element
// list, gives 0.
int array_of_mvl(const type_record* type) {
  if (!type || type->type_class != TC_ARRAY) return 0;
  cons_cell* elements = as_cons(type->elements);
  return elements && is_MVL_type(as_type(elements->car));
}

// Tests the direct base only and does not climb a chain: a type whose base is a named array that
// is in turn based on bit_vector does not match.
bool on_bit_vector(const type_record* t) { return t && t->base == ptr2bit_vector; }
bool on_logic_vector(const type_record* t) { return t && t->base == ptr2logic_vector; }

// Only the widths are compared here, so direction and the actual bounds do not enter this test by
// themselves.
bool same_width(type_record* a, type_record* b) { return vector_width(a) == vector_width(b); }

// Written out both ways, so the order of the two types does not matter.
bool states_pair(const type_record* a, const type_record* b) {
  return (a == ptr2states && b == ptr2logic_state) || (a == ptr2logic_state && b == ptr2states);
}

// The value's type when it is a single type record, else NULL.
type_record* single(const yystype_record* value) {
  // An overloaded operand carries a list of candidate types, and single_type filters that case out
  // before the value is viewed as one type record.
  if (!value || !single_type(value->vtype)) return nullptr;
  return as_type(value->vtype);
}

type_record* porttype_of(const yystype_record* value) {
  id_record* id = value->id;
  // The identifier may sit in the value itself, be the first car of its tree, or be the tree. A
  // tree that starts with something other than an identifier gives NULL.
  if (!id) {
    cons_cell* c = as_cons(value->head);
    id = c ? as_id(c->car) : as_id(value->head);
  }
  return id ? as_type(get(id, pkey_porttype)) : nullptr;
}

// Bit, boolean and logic_state are recognised by record identity, so another type record derived
// from them is not accepted. MVL enumerations are recognised by their property instead.
bool scalar_logical(const type_record* t) {
  return t == ptr2bit || t == ptr2bool || t == ptr2logic_state || is_MVL_type(t);
}

bool vector_logical(const type_record* t) {
  return on_bit_vector(t) || on_logic_vector(t) || is_MVL_vector_type(t);
}

id_record* value_id(const yystype_record* value) {
  if (value->id) return value->id;
  cons_cell* c = as_cons(value->head);
  return c ? as_id(c->car) : as_id(value->head);
}

}  // namespace

int is_MVL_type(const type_record* type) {
  // The property hangs on the identifier naming the type, so an enumeration that has no name yet
  // is never MVL.
  return type && type->type_class == TC_ENUMERATION && type->name_id &&
         get(type->name_id, pkey_MVL) != nullptr;
}

int is_MVL_vector_type(const type_record* type) {
  if (!type || !type->index_types) return 0;
  // The base is tried as well because a constrained vector may be built on top of the MVL array
  // type.
  return array_of_mvl(type->base) || array_of_mvl(type);
}

type_record* valid_logical_operand_scalar_type(const yystype_record* value) {
  if (!value || !single_type(value->vtype)) return nullptr;
  type_record* t = as_type(value->vtype);
  if (t && scalar_logical(t)) return t;
  id_record* id = value_id(value);
  // The decision rests on the identifier's class, not on the type's. The stored port type is
  // returned without testing that it is scalar.
  if (id && id->id_class == IC_PORT) return as_type(get(id, pkey_porttype));
  return nullptr;
}

type_record* valid_logical_operand_vector_type(const yystype_record* value) {
  type_record* t = single(value);
  if (!t) return nullptr;
  if (vector_logical(t)) return t;
  if (is_memory_type(t)) {
    cons_cell* elements = as_cons(t->elements);
    // The word type comes from the element list when there is one, otherwise from element_type.
    // Words that are MVL vectors do not match the test below and give NULL.
    type_record* word = elements ? as_type(elements->car) : t->element_type;
    if (on_bit_vector(word) || on_logic_vector(word)) return word;
  }
  return nullptr;
}

type_record* valid_logical_operand_type(const yystype_record* value) {
  type_record* t = single(value);
  if (!t) return nullptr;
  if (scalar_logical(t) || vector_logical(t)) return t;
  // Here the type's class decides, unlike the scalar variant, which asks whether the identifier is
  // a port.
  if (t->type_class == TC_PORT) return porttype_of(value);
  return nullptr;
}

int type_equivalent(slisp_object* a_object, slisp_object* b_object) {
  type_record* a = as_type(a_object);
  type_record* b = as_type(b_object);
  if (!a || !b) return 0;
  // The same record is accepted at once, with no width taken.
  if (a == b) return 1;
  if (states_pair(a, b)) return 1;
  if (on_bit_vector(a) && on_bit_vector(b) && same_width(a, b)) return 1;
  // One-way row: a must be the MVL vector and b the one based on bit_vector. The argument order
  // therefore matters, with the expected type first.
  if (is_MVL_vector_type(a) && on_bit_vector(b) && same_width(a, b)) return 1;
  if (on_logic_vector(a) && on_logic_vector(b) && same_width(a, b)) return 1;
  return 0;
}

int relop_type_equivalent(slisp_object* a_object, slisp_object* b_object) {
  // A candidate list (an unresolved overloading) is no type record.
  type_record* a = as_type(a_object);
  type_record* b = as_type(b_object);
  if (!a || !b) return 0;
  if (a == b) return 1;
  // Two integer types match whatever their ranges are, so "0 to 9" may be compared with "0 to
  // 255".
  if (a->type_class == TC_INTEGER && b->type_class == TC_INTEGER) return 1;
  if (states_pair(a, b)) return 1;
  // Two multi-valued-logic types (std_logic against a std_ulogic literal)
  // are both one net of the logic states.
  if (is_MVL_type(a) && is_MVL_type(b)) return 1;
  // This row and the next form a pair, so bit matches logic_state or an MVL enumeration from
  // either side.
  if (a == ptr2bit && (b == ptr2logic_state || is_MVL_type(b))) return 1;
  if ((a == ptr2logic_state || is_MVL_type(a)) && b == ptr2bit) return 1;
  if (on_bit_vector(a) && on_bit_vector(b) && same_width(a, b)) return 1;
  if (on_bit_vector(a) && is_MVL_vector_type(b)) return 1;
  if (is_MVL_vector_type(a) && on_bit_vector(b) && same_width(a, b)) return 1;
  if (on_logic_vector(a) && on_logic_vector(b) && same_width(a, b)) return 1;
  // Two distinct MVL vector types meet here even when their element enumerations differ; only the
  // widths must agree.
  if (is_MVL_vector_type(a) && is_MVL_vector_type(b) && same_width(a, b)) return 1;
  return 0;
}

}  // namespace vh
