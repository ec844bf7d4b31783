// Operand type rules (see vh_typerules.h).
#include "vhcc/vh_typerules.h"

#include "vhcc/vh_slisp.h"

namespace vh {

namespace {

int array_of_mvl(const type_record* type) {
  if (!type || type->type_class != TC_ARRAY) return 0;
  cons_cell* elements = as_cons(type->elements);
  return elements && is_MVL_type(as_type(elements->car));
}

}  // namespace

int is_MVL_type(const type_record* type) {
  return type && type->type_class == TC_ENUMERATION && type->name_id &&
         get(type->name_id, pkey_MVL) != nullptr;
}

int is_MVL_vector_type(const type_record* type) {
  if (!type || !type->index_types) return 0;
  return array_of_mvl(type->base) || array_of_mvl(type);
}

}  // namespace vh
