// Interface-declaration and type-mark builders (see vh_decl.h).
#include "vhcc/vh_decl.h"

#include <utility>

#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_typerules.h"
#include "vhcc/vh_types.h"

namespace vh {

// Turns parsed type marks and index constraints into type records, and attaches modes to chains of
// identifiers. Two globals steer build_type_mark: the suppression flag makes it return its value
// untouched, and the identifier class decides whether the signal type check runs. The declaration
// actions must therefore set the class before the type mark is reduced, and clear both afterwards.
int declaration_suppressed = 0;
int current_idclass = 0;

slisp_object* make_idlist(id_record* id) {
  slisp_object* head = nullptr;
  cons_cell* tail = nullptr;
  for (; id; id = id->next) {
    cons_cell* cell = new_cons(id, nullptr);
    if (tail) tail->cdr = cell; else head = cell;
    tail = cell;
  }
  return head;
}

void bind_mode(id_record* id, const_record* mode) {
  // All identifiers of the chain share the one mode record.
  for (; id; id = id->next) putprop(id, mode, pkey_mode);
}

void bind_proc_param_mode(id_record* id, int mode_token) {
  int mode;
  switch (mode_token) {
    case XBUFFER:
    case XOUT: mode = 1; break;
    case XIN: mode = 0; break;
    case XINOUT: mode = 2; break;
    default: return;
  }
  for (; id; id = id->next) putprop(id, make_integer(mode), pkey_mode);
}

yystype_record* build_type_mark(yystype_record* value) {
  if (declaration_suppressed) return value;
  confirm_error_message();
  // Only a value that still carries a token is looked up; others keep the type they have.
  if (value->token) {
    type_reference(value);
    if (value->id && value->id == stdvhdl_bit_vector_id) {
      xptMsgManager(package_name, module_name, SEV_ERROR, 55);
    }
    // The named type serves as the element type of a new vector of 8192 elements, so the
    // predefined type itself stays unchanged.
    if (value->id && (value->id == stdvhdl_bit_vector_id || value->id == stdvhdl_logic_vector_id))
      value->vtype = build_vector_type(0, 8191, value->id->type);
  }
  if (current_idclass == IC_SIGNAL || current_idclass == IC_PORT) {
    type_record* t = as_type(value->vtype);
    id_record* id = value->id;
    const bool allowed =
        !value->vtype ||
        (id && (id == stdvhdl_bit_vector_id || id == stdvhdl_logic_vector_id ||
                id == stdvhdl_logic_state_id || id == stdvhdl_bit_id)) ||
        (t && (t->type_class == TC_ENUMERATION || t->type_class == TC_INTEGER ||
               is_MVL_vector_type(t)));
    if (!allowed) {
      xptMsgManager(package_name, module_name, SEV_ERROR, 92);
      value->vtype = nullptr;
    }
  }
  return value;
}

// Errors 98 return before any bounds are read. A range whose direction or constant bounds are not
// recognised leaves the array without index types, yet the array is still returned if the element
// has a type.
type_record* build_array_type(slisp_object* constraints, yystype_record* element) {
  cons_cell* list = as_cons(constraints);
  if (list && list->cdr)
    xptMsgManager(package_name, module_name, SEV_ERROR, 101,
                  "Type declarations for multidimemsional arrarys");
  type_record* array = new_type(TC_ARRAY);
  array->base = nullptr;
  if (!list) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 98);
    return nullptr;
  }
  cons_cell* range = as_cons(list->car);
  if (!range) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 98);
    return nullptr;
  }
  token_record* dir = as_token(range->car);
  cons_cell* second = as_cons(range->cdr);
  cons_cell* third = second ? as_cons(second->cdr) : nullptr;
  const_record* l = second ? as_const(second->car) : nullptr;
  const_record* r = third ? as_const(third->car) : nullptr;
  if (dir && (dir->code == XTO || dir->code == XDOWNTO) && l && r) {
    type_record* index = new_type(TC_INTEGER);
    index->base = ptr2int;
    // Range nodes list the lower bound first, so (downto 0 7) is swapped to give left 7 and right
    // 0, while (to 0 7) stays as it is.
    if (dir->code == XDOWNTO) std::swap(l, r);
    index->left = l->value.i;
    index->right = r->value.i;
    // type_binding falls back on these constants when it cannot get the bounds from the
    // identifier.
    array->left_const = l;
    array->right_const = r;
    array->ranges = new_cons(index, nullptr);
    array->index_types = new_cons(index, nullptr);
  }
  type_record* elem = as_type(element ? element->vtype : nullptr);
  if (!elem) return nullptr;
  array->element_type = elem;
  array->elements = new_cons(elem, nullptr);
  return array;
}

int is_memory_type(const type_record* type) {
  if (!type || type->type_class != TC_ARRAY) return 0;
  cons_cell* elements = as_cons(type->elements);
  // The elements list takes precedence; element_type is read only when that list is empty.
  const type_record* e = elements ? as_type(elements->car) : type->element_type;
  if (!e) return 0;
  if (e->name_id && (e->name_id == stdvhdl_bit_vector_id || e->name_id == stdvhdl_logic_vector_id))
    return 1;
  return is_MVL_vector_type(e) ? 1 : 0;
}

}  // namespace vh
