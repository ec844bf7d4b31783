// Type marks, object references and type builders (see vh_types.h).
#include "vhcc/vh_types.h"

#include <cmath>
#include <cstdlib>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_typerules.h"

namespace vh {

namespace {

// Gives an empty string rather than NULL when the value has no token or spelling, so the message
// routines can take the result as it is.
const char* name_of(const yystype_record* value) {
  return value->token && value->token->text ? value->token->text : "";
}

// The conversion gets a private copy, so the shared token spelling cannot be altered by it.
char* display_name(const char* name) { return underscore_to_index(save_string(name)); }

type_record* first_range(const type_record* type) {
  cons_cell* r = type ? as_cons(type->ranges) : nullptr;
  return r ? as_type(r->car) : nullptr;
}

// A range node (direction first second): the bounds in declaration order.
// False when the node is not a `to` or `downto` range of two constants.
bool range_bounds(slisp_object* range, const_record** left, const_record** right, bool* to) {
  // The node must have at least three cells: direction, first and second. The result pointers are
  // written only on success. A `downto` node holds its bounds in the opposite order to the source,
  // so (downto 0 7) gives left 7 and right 0, while (to 0 7) gives left 0 and right 7.
  cons_cell* c0 = as_cons(range);
  cons_cell* c1 = c0 ? as_cons(c0->cdr) : nullptr;
  cons_cell* c2 = c1 ? as_cons(c1->cdr) : nullptr;
  if (!c2) return false;
  token_record* direction = as_token(c0->car);
  // Directions are compared by address, so the node must hold the shared token records themselves
  // and not equal copies.
  if (!direction || (direction != to_tok && direction != downto_tok)) return false;
  const_record* first = as_const(c1->car);
  const_record* second = as_const(c2->car);
  if (!first || !second) return false;
  *to = direction == to_tok;
  *left = *to ? first : second;
  *right = *to ? second : first;
  return true;
}

type_record* new_int_range(std::int32_t left, std::int32_t right) {
  type_record* t = new_type(TC_INTEGER);
  t->base = ptr2int;
  t->left = left;
  t->right = right;
  return t;
}

void report_class(const char* expected, const char* text, const yystype_record* value,
                  const id_record* id) {
  const char* word = idclass_name(id->id_class);
  // A class outside the word table has no word, and the message then gets an empty one.
  if (!word) word = "";
  xptMsgManager(package_name, module_name, SEV_ERROR, 23, expected, text,
                display_name(name_of(value)), vowel(word), word);
}

}  // namespace

type_record* encoding_range(std::int64_t n, bool to) {
  // The bit count needed for n distinct values is the base-2 logarithm rounded up. For n = 5 that
  // is 3, giving 2 downto 0, or 0 to 2 when `to` is set. For n of 0 or 1 the logarithm is skipped,
  // b is 0 and the bounds become -1 and 0.
  const int b = n > 1 ? static_cast<int>(std::ceil(std::log2(static_cast<double>(n)))) : 0;
  return to ? new_int_range(0, b - 1) : new_int_range(b - 1, 0);
}

yystype_record* type_reference(yystype_record* value) {
  // When the lookup fails, the value goes back just as refdef_ident left it, with no further
  // message from here.
  if (!refdef_ident(pofscope, value, 2, IC_TYPE) || !value->id) return value;
  id_record* id = value->id;
  if (id->id_class == IC_TYPE) {
    value->vtype = id->type;
    return value;
  }
  // The identifier exists but names no type. The unknown type is put in its place so that later
  // steps still find a type record; value->id stays set.
  report_class(idclass_cName(IC_TYPE), "", value, id);
  value->constant = nullptr;
  value->head = value->tail = nullptr;
  value->vtype = ptr2unknown;
  return value;
}

yystype_record* var_reference(yystype_record* value, int id_class) {
  // Inside a port map the name is looked up as a signal, whatever class the caller asked for.
  const int wanted = in_port_map_aspect ? IC_SIGNAL : id_class;
  if (!refdef_ident(currentscope, value, 1, wanted) || !value->id) {
    // Without an identifier there is no tree, and clearing both ends keeps a caller from using an
    // old one.
    value->head = value->tail = nullptr;
    return value;
  }
  id_record* id = value->id;
  if (!variable_idclass(id->id_class)) {
    report_class("Variable, Siganl or Constant", "\n        ", value, id);
    value->head = value->tail = nullptr;
    value->status = 0;
    value->constant = nullptr;
    value->vtype = ptr2unknown;
    return value;
  }
  // Such a name is replaced by its value. State constants, predefined constants and literals with
  // an overload keep their identifier in the tree, so later steps can still see which name was
  // used.
  const bool plain_constant =
      (id->id_class == IC_CONSTANT && !check_bml_state(id) && !is_predefined_constid(id)) ||
      (id->id_class == IC_ENUMLIT && !id->overload);
  type_record* tested = nullptr;
  bool bounded = false;
  if (plain_constant) {
    // The cell holds the identifier's own constant record, not a copy, so writing to it through
    // the tree would change the declaration.
    cons_cell* cell = new_cons(id->value, nullptr);
    value->head = value->tail = cell;
    value->status = 1;
    // The type tested is the one the lookup put into the value, while the bounds below are read
    // from the identifier's own type.
    tested = as_type(value->vtype);
    bounded = true;
  } else if (id->id_class == IC_ATTRIBUTE) {
    cons_cell* cell = new_cons(id, nullptr);
    value->head = value->tail = cell;
    value->status = 1;
    value->vtype = id->type;
    tested = id->type;
    bounded = true;
  } else {
    cons_cell* cell = new_cons(id, nullptr);
    value->head = value->tail = cell;
  }
  if (bounded) {
    // A vector takes its bounds from the type's bound constants, and a missing constant leaves
    // that side of the value untouched. Anything else gets 1 and 1, which counts as a width of one
    // bit (|1 - 1| + 1).
    if (tested && (tested->base == ptr2bit_vector || tested->base == ptr2logic_vector ||
                   is_MVL_vector_type(tested))) {
      type_record* own = id->type;
      if (own && own->left_const) value->vleft = own->left_const->value.i;
      if (own && own->right_const) value->vright = own->right_const->value.i;
    } else {
      value->vleft = value->vright = 1;
    }
  } else if (id->id_class == IC_VARIABLE || id->id_class == IC_SIGNAL ||
             id->id_class == IC_PORT) {
    // Integers and enumerations pass this test too, and their first range is the encoding, not the
    // declared range. A variable of an integer type built from "0 to 9" therefore gets bounds 0
    // and 3. Objects that fail the test keep the bounds the value had.
    if (is_general_vector_type(id->type)) {
      if (type_record* r = first_range(id->type)) {
        value->vleft = r->left;
        value->vright = r->right;
      }
    }
  }
  return value;
}

yystype_record* type_id(yystype_record* mark, yystype_record* constraint) {
  // Resolves the name first and fills mark->id and mark->vtype, which everything below depends on.
  // The result is delivered in mark, where a NULL vtype tells the caller that no type could be
  // built.
  type_reference(mark);
  auto clear = [mark] {
    mark->vtype = nullptr;
    mark->list = mark->head = mark->tail = nullptr;
    mark->id = nullptr;
  };
  id_record* id = mark->id;
  type_record* mark_type = as_type(mark->vtype);
  // The two register names are reported, but work goes on with logic_vector so that the constraint
  // is still checked and a usable type comes out.
  if (id && id == stdbml_actual_register_id) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 62);
    mark_type = ptr2logic_vector;
  } else if (id && id == stdbml_pseudo_register_id) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 63);
    mark_type = ptr2logic_vector;
  }
  // The two predefined vector types are accepted by identity; any other mark must be of the array
  // class.
  if (!mark_type || (mark_type != ptr2bit_vector && mark_type != ptr2logic_vector &&
                     mark_type->type_class != TC_ARRAY)) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 99, display_name(name_of(mark)));
    clear();
    return mark;
  }
  slisp_object* constraints = constraint ? constraint->head : nullptr;
  // Several ranges are reported but do not stop the work: the first one is used and the rest are
  // ignored.
  if (length(constraints) > 1) xptMsgManager(package_name, module_name, SEV_ERROR, 56);
  cons_cell* first = as_cons(constraints);
  const_record* left = nullptr;
  const_record* right = nullptr;
  bool to = true;
  // Covers an absent constraint, an empty one and a range whose bounds are not constants, since
  // the type below needs two known numbers.
  if (!first || !range_bounds(first->car, &left, &right, &to)) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 98);
    clear();
    return mark;
  }
  type_record* t = new_type(TC_ARRAY);
  t->base = mark_type;
  // Predefined vectors get a new one-cell element list. Any other array shares the list of its
  // mark, so that list must not be changed through the new type.
  if (mark_type == ptr2bit_vector)
    t->elements = new_cons(ptr2bit, nullptr);
  else if (mark_type == ptr2logic_vector)
    t->elements = new_cons(ptr2logic_state, nullptr);
  else
    t->elements = mark_type->elements;
  // One record serves as both the range and the index type. Bounds are stored as numbers for width
  // work and as constants for readers of left_const and right_const. For "7 downto 0", left is 7
  // and right is 0.
  type_record* r = new_int_range(left->value.i, right->value.i);
  r->left_const = left;
  r->right_const = right;
  t->ranges = new_cons(r, nullptr);
  t->index_types = new_cons(r, nullptr);
  t->left_const = left;
  t->right_const = right;
  mark->vtype = t;
  return mark;
}

int get_vector_bound(id_record* id, std::int32_t* left, std::int32_t* right) {
  if (!id || (id->id_class != IC_VARIABLE && id->id_class != IC_SIGNAL &&
              id->id_class != IC_PORT))
    return 0;
  // Accepts MVL vectors without a range list as well, so the range still has to be tested below.
  // On each return of 0 the caller's two bounds are left untouched.
  if (!is_general_vector_type(id->type)) return 0;
  type_record* r = first_range(id->type);
  if (!r) return 0;
  *left = r->left;
  *right = r->right;
  return 1;
}

int is_general_vector_type(const type_record* type) {
  if (!type) return 0;
  // Integers and enumerations count as vectors once they have a range list, because that list
  // describes the bits that encode them. An integer type without one is not a vector here.
  if ((type->type_class == TC_INTEGER || type->type_class == TC_ENUMERATION ||
       type->type_class == TC_ARRAY) &&
      type->ranges)
    return 1;
  return is_MVL_vector_type(type);
}

type_record* build_vector_type(std::int32_t left, std::int32_t right, type_record* base) {
  type_record* t = new_type(TC_ARRAY);
  t->base = base;
  // Any base other than bit_vector gets logic_state elements.
  type_record* element = base == ptr2bit_vector ? ptr2bit : ptr2logic_state;
  t->elements = new_cons(element, nullptr);
  t->element_type = element;
  t->ranges = new_cons(new_int_range(left, right), nullptr);
  // Unlike in type_id, the index is a separate record of class TC_INDEX. It shares its bound
  // constants with the array type.
  type_record* index = new_type(TC_INDEX);
  index->base = ptr2int;
  t->index_types = new_cons(index, nullptr);
  // 2147483647 marks an open bound: the range keeps the number, but the constant stays NULL.
  // Bounds 0 to 32 use the shared constants of make_integer.
  t->left_const = left == 2147483647 ? nullptr : make_integer(left);
  t->right_const = right == 2147483647 ? nullptr : make_integer(right);
  index->left_const = t->left_const;
  index->right_const = t->right_const;
  return t;
}

type_record* build_enum_type(slisp_object* chain) {
  type_record* t = new_type(TC_ENUMERATION);
  cons_cell* literals_tail = nullptr;
  const_record* first_const = nullptr;
  const_record* last_const = nullptr;
  std::int64_t n = 0;
  // Each element is linked to the next in a way that depends on its kind, so every branch has to
  // find the successor itself. n counts the elements and is also the position given to the current
  // literal, starting at 0.
  for (slisp_object* element = chain; element; ++n) {
    slisp_object* next = nullptr;
    const_record* literal_const = nullptr;
    if (id_record* id = as_id(element); id && id->id_class == IC_ENUMLIT) {
      next = id->next;
      literal_const = id->value;
      // The position goes into the literal's constant, and an identifier without a value is still
      // listed and counted.
      if (literal_const) literal_const->position = static_cast<std::int32_t>(n);
      id->type = t;
    } else if (const_record* c = as_const(element); c && c->const_kind == CK_ENUMLIT) {
      // A character literal links its successor through its value word:
      // take the successor before the word is cleared.
      next = reinterpret_cast<slisp_object*>(c->value.id);
      c->value.id = nullptr;
      c->type = t;
      c->position = static_cast<std::int32_t>(n);
      literal_const = c;
    } else {
      // An element of another kind is reported, yet still listed and counted. The walk goes on
      // only if it is an identifier; otherwise next stays NULL and the loop ends.
      xptMsgManager(package_name, module_name, SEV_HAZARD, 2, "objectclass", "build_enum_type");
      if (id_record* other = as_id(element)) next = other->next;
    }
    // The first and last constants become the type's bounds, and either may be NULL when its
    // element had no constant.
    if (n == 0) first_const = literal_const;
    last_const = literal_const;
    cons_cell* cell = new_cons(element, nullptr);
    if (literals_tail) literals_tail->cdr = cell; else t->literals = cell;
    literals_tail = cell;
    element = next;
  }
  // Three literals need two bits, so the range is 1 downto 0. An enumeration's encoding always
  // runs downward.
  t->ranges = new_cons(encoding_range(n, false), nullptr);
  t->left_const = first_const;
  t->right_const = last_const;
  return t;
}

type_record* build_int_type(slisp_object* range) {
  type_record* t = new_type(TC_INTEGER);
  const_record* left = nullptr;
  const_record* right = nullptr;
  bool to = true;
  // Without constant bounds the result is a bare integer type: left and right are 0 and there is
  // no range list, so is_general_vector_type rejects it.
  if (!range_bounds(range, &left, &right, &to)) return t;
  t->left = left->value.i;
  t->right = right->value.i;
  // 64-bit: the full int range has 2^32 - 1 values.
  const std::int64_t n =
      std::llabs(static_cast<std::int64_t>(t->right) - static_cast<std::int64_t>(t->left)) + 1;
  // The encoding keeps the declared direction: "0 to 9" has 10 values and gives 0 to 3, while "9
  // downto 0" gives 3 downto 0. The declared bounds themselves stay in left and right.
  t->ranges = new_cons(encoding_range(n, to), nullptr);
  return t;
}

type_record* build_subtype_by_range(type_record* base, slisp_object* range) {
  if (!base) return nullptr;
  // Only the class of `base` is used. The new type is based on the predefined integer type, and
  // the range is not checked against the bounds of `base`.
  if (base->type_class == TC_INTEGER) return build_int_type(range);
  if (base->type_class == TC_ENUMERATION) return new_type(TC_ENUMERATION);
  return nullptr;
}

id_record* assign_attr_val(id_record* attribute, id_record* ids, slisp_object* value) {
  // Every identifier of the declaration gets the same value object, so a later change to it shows
  // in all of them. The attribute's identifier is the property key and goes last in the call. An
  // empty chain stores nothing.
  for (id_record* id = ids; id; id = id->next) putprop(id, value, attribute);
  return attribute;
}

}  // namespace vh
