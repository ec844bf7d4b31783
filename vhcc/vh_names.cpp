// Indexed names, slices, function calls and attributes (see vh_names.h).
#include "vhcc/vh_names.h"

#include <string>

#include "vhcc/vh_attrs.h"
#include "vhcc/vh_convert.h"
#include "vhcc/vh_decl.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_overload.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_typerules.h"
#include "vhcc/vh_types.h"

namespace vh {

// Gives meaning to a name followed by a parenthesised list or an attribute, rewriting the parser's
// value record in place. slice_or_index_name looks the name up and branches on its class; objects
// pass through variable_id, which first works out bounds and type and then has the expression
// built for a variable, memory or port, while functions go to function_id. The status field
// carries the outcome: 0 for failure, 1 for a usable expression, 2 for a raw list passed on inside
// a port map.
int overlapped = 0;

namespace {

void msg(int severity, int code) { xptMsgManager(package_name, module_name, severity, code); }

const char* text_of(const yystype_record* v) {
  return v->token && v->token->text ? v->token->text : "";
}

char* display(const char* name) { return underscore_to_index(save_string(name ? name : "")); }

// Marks the record as failed. The id, vtype, vleft and vright fields keep whatever was stored
// before, so status is the field that tells whether they mean anything.
void clear(yystype_record* v) {
  v->head = v->tail = nullptr;
  v->list = nullptr;
  v->status = 0;
}

bool is_signal(const id_record* id) {
  return id && (id->id_class == IC_SIGNAL || id->id_class == IC_PORT);
}

// The first index of the argument list, its count.
slisp_object* first_index(const yystype_record* args) {
  cons_cell* c = as_cons(args->head);
  return c ? c->car : nullptr;
}

// Succeeds only when both bounds are constants, and leaves the outputs untouched otherwise. The
// first operand is the left bound of a "to" but the right bound of a "downto": 7 downto 0 is held
// as (downto 0 7) and gives low = 0, high = 7.
bool range_node(slisp_object* e, bool* to, std::int32_t* low, std::int32_t* high) {
  cons_cell* c = as_cons(e);
  if (!c || (c->car != to_tok && c->car != downto_tok)) return false;
  cons_cell* a = as_cons(c->cdr);
  cons_cell* b = a ? as_cons(a->cdr) : nullptr;
  const_record* l = a ? as_const(a->car) : nullptr;
  const_record* h = b ? as_const(b->car) : nullptr;
  if (!l || !h) return false;
  *to = c->car == to_tok;
  *low = l->value.i;
  *high = h->value.i;
  return true;
}

// Unlike range_node, this also accepts bounds that are not constants.
bool is_range(slisp_object* e) {
  cons_cell* c = as_cons(e);
  return c && (c->car == to_tok || c->car == downto_tok);
}

const_record* int_const(slisp_object* e) {
  const_record* c = as_const(e);
  return c && c->const_kind == CK_INTEGER ? c : nullptr;
}

type_record* element_type_of(const id_record* id) {
  cons_cell* e = id->type ? as_cons(id->type->elements) : nullptr;
  type_record* t = e ? as_type(e->car) : nullptr;
  return t ? t : ptr2unknown;
}

// The list (z_extract object a b) carried by the result.
void carry_extract(yystype_record* result, id_record* object, slisp_object* a, slisp_object* b) {
  cons_cell* last = new_cons(b, nullptr);
  result->head = new_cons(z_extract_id, new_cons(object, new_cons(a, last)));
  result->tail = last;
}

// Here head and tail hold the identifier itself, not a list cell as in the forms built by
// carry_extract.
void carry_element(yystype_record* result, id_record* element) {
  result->id = element;
  result->list = element;
  result->head = result->tail = element;
}

void carry_slice(yystype_record* result, id_record* s, slisp_object* range, slisp_object* tail) {
  result->head = new_cons(slisp_ArrayRef_id, new_cons(s, new_cons(range, nullptr)));
  result->tail = tail;
}

}  // namespace

void slice_or_index_name(yystype_record* name, yystype_record* list) {
  id_record* id = search_all_IDtrees(currentscope, text_of(name), IC_UNKNOWN);
  // In a port map, a name that is undeclared or not a signal keeps its list unprocessed, with
  // status 2 to say so. This has to come before the null test below, or such a name would be
  // delayed as undeclared.
  if (in_port_map_aspect && !is_signal(id)) {
    name->head = list->head;
    name->tail = list->tail;
    name->vleft = list->vleft;
    name->vright = list->vright;
    name->status = 2;
    return;
  }
  if (!id) {
    // The report waits because its wording depends on what follows: change_error_message asks for
    // a procedure name, while confirm_error_message and yyerror ask for an array, type or
    // function.
    delay_error_message(text_of(name));
    clear(name);
    return;
  }
  name->id = id;
  if (!id->type) {
    if (id->id_class == IC_PROCEDURE)
      xptMsgManager(package_name, module_name, SEV_ERROR, 24, display(id->name), "procedure");
    else if (id->id_class == IC_STANDARD_PROCEDURE)
      xptMsgManager(package_name, module_name, SEV_ERROR, 24, display(id->name), "predefined procedure");
    else
      delay_error_message(text_of(name));
    clear(name);
    return;
  }
  switch (id->id_class) {
    case IC_CONSTANT:
      xptMsgManager(package_name, module_name, SEV_ERROR, 101, "Slice or index name of a constant");
      clear(name);
      break;
    case IC_TYPE:
      type_id(name, list);
      if (!name->vtype) name->status = 0;
      break;
    case IC_VARIABLE:
    case IC_SIGNAL:
    case IC_PORT:
      variable_id(id, name, list);
      // Status 2 must leave here, since the end of this method would turn it into 1 and the raw
      // list would pass for a finished expression.
      if (name->status == 2) return;
      break;
    case IC_FUNCTION:
    case IC_STANDARD_FUNCTION:
      function_id(id, name, list);
      break;
    case IC_ENTITY:
      name->head = name->tail = nullptr;
      name->list = nullptr;
      break;
    default:
      xptMsgManager(package_name, module_name, SEV_ERROR, 25, display(id->name),
                    "an array, a type identifier or a function name");
      name->head = name->tail = nullptr;
      name->list = nullptr;
      name->status = 0;
      break;
  }
  id->assigned = 1;
  if (name->status) name->status = 1;
}

void function_id(id_record* function, yystype_record* result, yystype_record* arguments) {
  if (arguments->status == 2 || arguments->status == 0) {
    if (arguments->status == 2) msg(SEV_ERROR, 113);
    clear(result);
    return;
  }
  // These predefined functions are matched by identity and return before overload resolution, as
  // each helper fills in the result itself.
  if (function == stdvhdl_up_edge_id || function == stdvhdl_down_edge_id) {
    up_edge_or_down_edge(function, result, arguments);
    return;
  }
  if (function == stdvhdl_encode_id || function == stdvhdl_bit2int_id) {
    bit2int_or_encode(function, result, arguments);
    return;
  }
  if (function == stdvhdl_int2vec_id) {
    int2vec_function(function, result, arguments);
    return;
  }
  if (function == stdvhdl_shift_id) {
    shift_func(result, arguments);
    return;
  }
  if (function == stdvhdl_rotate_id) {
    rotate_func(result, arguments);
    return;
  }
  id_record* chosen = function;
  // A failed resolution is only a warning; the call goes on with the function first found, so
  // chosen is not null afterwards.
  if (is_func_overloaded(function)) {
    chosen = resolve_funcid(function, arguments->head);
    if (!chosen) {
      xptMsgManager(package_name, module_name, SEV_WARNING, 26, function->name);
      chosen = function;
    }
  }
  if (get(chosen, pkey_function_attr) == make_integer(1)) {
    cons_cell* first = as_cons(arguments->head);
    result->head = result->tail = new_cons(first ? first->car : nullptr, nullptr);
  } else {
    // The new cell shares the argument list instead of copying it, so f(a, b) becomes (f a b).
    // Without arguments the loop does not run and tail is the call cell itself.
    cons_cell* node = new_cons(chosen, arguments->head);
    result->head = node;
    cons_cell* last = node;
    while (as_cons(last->cdr)) last = as_cons(last->cdr);
    result->tail = last;
  }
  result->id = chosen;
  result->vtype = chosen->type;
  if (function->type && function->type->type_class == TC_ARRAY && chosen->type) {
    cons_cell* indexes = as_cons(chosen->type->index_types);
    type_record* index = indexes ? as_type(indexes->car) : nullptr;
    if (index && index->left_const && index->right_const) {
      result->vleft = index->left_const->value.i;
      result->vright = index->right_const->value.i;
    } else if (index) {
      result->vleft = index->left;
      result->vright = index->right;
    }
  }
  if (!result->status) result->status = 1;
}

void variable_id(id_record* id, yystype_record* result, yystype_record* arguments) {
  // Runs before the kind of object is examined, so index bounds are checked in one place. For a
  // memory, memory_id later replaces the index bounds and type with those of a word.
  set_up_min_max(id, result, arguments);
  type_record* t = id->type;
  if (t && t->type_class == TC_ARRAY) {
    if (id->id_class == IC_VARIABLE) {
      if (is_memory_type(t)) {
        result->vtype = t;
        memory_id(id, result, arguments);
      } else {
        register_id(id, result, arguments);
      }
    } else if (is_signal(id)) {
      if (t->base == ptr2bit_vector || t->base == ptr2logic_vector || is_MVL_vector_type(t))
        port_id(id, result, arguments);
      else if (is_memory_type(t))
        memory_id(id, result, arguments);
    } else {
      xptMsgManager(package_name, module_name, SEV_HAZARD, 2, "class", "variable_id");
      result->head = result->tail = nullptr;
      result->list = nullptr;
    }
    return;
  }
  // An object that is no array is not yet an error inside a port map: the raw list goes up with
  // status 2.
  if (in_port_map_aspect) {
    result->head = arguments->head;
    result->tail = arguments->tail;
    result->vleft = arguments->vleft;
    result->vright = arguments->vright;
    result->status = 2;
    return;
  }
  xptMsgManager(package_name, module_name, SEV_ERROR, 25, display(id->name), "an array");
  clear(result);
}

// Works from the first index alone. A constant 5 gives bounds 5 and 5 and the element type; 7
// downto 4 gives 7 and 4 and a new vector type. An identifier has no value known here and gets 0
// and 0, while an empty list gets -1 and -1 with the object's own type.
void set_up_min_max(id_record* id, yystype_record* result, yystype_record* arguments) {
  std::int32_t dleft = 0, dright = 0;
  const bool vector = get_vector_bound(id, &dleft, &dright) != 0;
  slisp_object* first = first_index(arguments);
  bool to = true;
  std::int32_t low = 0, high = 0;
  if (const_record* c = int_const(first)) {
    result->vleft = result->vright = c->value.i;
    if (vector) check_index_bound(id, dleft, dright, c->value.i, c->value.i);
    result->vtype = element_type_of(id);
  } else if (as_id(first)) {
    result->vleft = result->vright = 0;
    result->vtype = element_type_of(id);
  } else if (range_node(first, &to, &low, &high)) {
    const std::int32_t left = to ? low : high, right = to ? high : low;
    result->vleft = left;
    result->vright = right;
    const bool ok = !vector || check_index_bound(id, dleft, dright, left, right);
    type_record* base = id->type ? id->type->base : nullptr;
    result->vtype = ok ? build_vector_type(left, right, base) : id->type;
    if (ok) as_type(result->vtype)->base = base;
  } else if (as_cons(first)) {
    result->vleft = result->vright = 0;
    result->vtype = element_type_of(id);
  } else {
    result->vleft = result->vright = -1;
    result->vtype = id->type;
  }
}

// Returns 1 when the slice fits, else 0. For an object declared 7 downto 0, the slice 8 downto 4
// is outside because 8 > 7, while 0 to 3 runs against the declared direction and counts as a null
// slice. Equal declared bounds are treated as "to".
int check_index_bound(id_record* id, std::int32_t dleft, std::int32_t dright, std::int32_t left,
                      std::int32_t right) {
  const bool declared_to = dright >= dleft;
  const char* word = declared_to ? " to " : " downto ";
  bool null_slice = false, outside = false;
  if (declared_to) {
    if (right < left) null_slice = true;
    else outside = left < dleft || right > dright;
  } else {
    if (left < right) null_slice = true;
    else outside = left > dleft || right < dright;
  }
  if (!null_slice && !outside) return 1;
  const char* name = id && id->name ? id->name : "";
  // Inside a port map the finding is only held, and confirm_error_message or cancel_error_message
  // settles it later. Either way the text gives the declared bounds, not those of the slice.
  if (in_port_map_aspect) {
    if (null_slice) hold_nullslice_message(name, dleft, word, dright);
    else hold_error_message(name, dleft, word, dright);
  } else {
    xptMsgManager(package_name, module_name, SEV_ERROR, null_slice ? 97 : 96, name, dleft, word, dright);
  }
  return 0;
}

void register_id(id_record* id, yystype_record* result, yystype_record* arguments) {
  if (in_port_map_aspect) {
    xptMsgManager(package_name, module_name, SEV_HAZARD, 2, "registertype", "register_id");
    return;
  }
  if (length(arguments->head) > 1) {
    msg(SEV_ERROR, 89);
    clear(result);
    return;
  }
  slisp_object* first = first_index(arguments);
  cons_cell* r = as_cons(first);
  // The operands return to source order: (downto 0 3) becomes (z_extract id 3 0), and (to 0 3)
  // becomes (z_extract id 0 3). Bounds that are not constants take this path too.
  if (is_range(first)) {
    cons_cell* a = as_cons(r->cdr);
    cons_cell* b = a ? as_cons(a->cdr) : nullptr;
    slisp_object* low = a ? a->car : nullptr;
    slisp_object* high = b ? b->car : nullptr;
    if (r->car == to_tok) carry_extract(result, id, low, high);
    else carry_extract(result, id, high, low);
  } else {
    // A single index is a slice of width one, so the same operand is given twice.
    carry_extract(result, id, first, first);
  }
}

void memory_id(id_record* id, yystype_record* result, yystype_record* arguments) {
  if (in_port_map_aspect) {
    xptMsgManager(package_name, module_name, SEV_HAZARD, 2, "registertype", "memory_id");
    return;
  }
  if (length(arguments->head) > 1) {
    msg(SEV_ERROR, 89);
    clear(result);
    return;
  }
  slisp_object* first = first_index(arguments);
  if (is_range(first)) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 101, "Slice names of memory objects");
    clear(result);
    return;
  }
  carry_extract(result, id, first, first);
  cons_cell* e = id->type ? as_cons(id->type->elements) : nullptr;
  type_record* word = e ? as_type(e->car) : nullptr;
  // The result now describes one word: with words declared 7 downto 0, index 3 changes vleft and
  // vright from 3 and 3 to 7 and 0. A bound without a constant keeps its earlier value.
  if (word) {
    result->vtype = word;
    if (word->left_const) result->vleft = word->left_const->value.i;
    if (word->right_const) result->vright = word->right_const->value.i;
  }
}

void port_id(id_record* id, yystype_record* result, yystype_record* arguments) {
  const int n = length(arguments->head);
  if (n != 1) {
    if (n > 1) msg(SEV_ERROR, 60);
    clear(result);
    return;
  }
  slisp_object* first = first_index(arguments);
  bool to = true;
  std::int32_t low = 0, high = 0;
  if (const_record* c = int_const(first)) {
    carry_element(result, expand_vector_element(id, c->value.i));
  } else if (range_node(first, &to, &low, &high)) {
    // A slice such as 5 downto 5 means the same as index 5, so it takes the element form; wider
    // ranges stay array references.
    if (low == high) carry_element(result, expand_vector_element(id, low));
    else carry_slice(result, id, first, arguments->tail);
  } else if (as_id(first) || as_cons(first)) {
    // An index without a constant value cannot select one element identifier here, so index i is
    // written as the range (to i i).
    slisp_object* range = new_cons(to_tok, new_cons(first, new_cons(first, nullptr)));
    carry_slice(result, id, range, arguments->tail);
  } else {
    msg(SEV_ERROR, 59);
    clear(result);
  }
}

void attribute_name(yystype_record* prefix, yystype_record* attribute) {
  // A token means a plain name still to be looked up. Without one the prefix has already been
  // processed, so an error held or delayed by that step is confirmed now.
  if (prefix->token) var_reference(prefix, IC_VARIABLE);
  else confirm_error_message();
  id_record* object = prefix->id;
  if (in_process) {
    signal_reference(prefix);
    if (!in_decode) check_output_port(expression_object(prefix));
    // Notes a prefix that reads bits of the object being assigned. This method never lowers the
    // flag, so one overlap persists over later calls.
    if (!overlapped && object && object == target_id &&
        check_overlap(prefix->vleft, prefix->vright, current_left, current_right))
      overlapped = 1;
  }
  var_reference(attribute, IC_VARIABLE);
  // Failure is assumed from here on; only the event expression and a found attribute value set
  // status to 1.
  prefix->status = 0;
  id_record* attr = attribute->id;
  if (!object || !attr) {
    prefix->head = prefix->tail = nullptr;
    return;
  }
  object->assigned = attr->assigned = 1;
  if (attr == stdvhdl_event_attribute_id) {
    id_record* owner = pofscope ? pofscope->owner : nullptr;
    if (!owner || owner->id_class != IC_ENTITY) {
      msg(SEV_ERROR, 144);
      prefix->head = prefix->tail = nullptr;
      return;
    }
    // Equal bounds stand for a single bit, so a wider slice gets error 48.
    if (!is_signal(object) || prefix->vleft != prefix->vright) {
      xptMsgManager(package_name, module_name, SEV_ERROR, 48, "Event attribute");
      return;
    }
    slisp_object* s = expression_object(prefix);
    // An event is an edge in either direction, so the result is an "or" of the two edge calls,
    // which share the node s.
    slisp_object* node =
        new_cons(or_tok, new_cons(new_cons(stdvhdl_up_edge_id, new_cons(s, nullptr)),
                                  new_cons(new_cons(stdvhdl_down_edge_id, new_cons(s, nullptr)), nullptr)));
    prefix->head = node;
    prefix->tail = as_cons(as_cons(node)->cdr)->cdr;
    prefix->vtype = ptr2bool;
    prefix->status = 1;
    return;
  }
  slisp_object* v = get(object, attr);
  if (!v && is_signal(object) && object->decl_scope) {
    // A process-local copy: the attribute was given to the signal itself.
    id_record* original = search_all_IDtrees(object->decl_scope->outer, object->name, object->id_class);
    if (original) v = get(original, attr);
  }
  if (!v) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 58, attr->name, object->name);
    prefix->head = prefix->tail = nullptr;
    return;
  }
  // The attribute's value replaces the prefix. Clearing the token matters, because this method
  // would look up a record that still has one as a plain name.
  prefix->head = prefix->tail = new_cons(v, nullptr);
  prefix->constant = as_const(v);
  prefix->vtype = attr->type;
  prefix->vleft = attribute->vleft;
  prefix->vright = attribute->vright;
  prefix->token = nullptr;
  prefix->status = 1;
}

// Owner top with label p1 gives top___p1, and without a label, number 3 gives top___3. With no
// owner the label is ignored and the result is dummy___3, so unlabelled names differ only by the
// number passed in.
token_record* generate_process_name(const yystype_record* label, const id_record* owner, int number) {
  std::string name;
  if (!owner) name = "dummy___" + std::to_string(number);
  else if (label && label->id && label->id->name)
    name = std::string(owner->name ? owner->name : "") + "___" + label->id->name;
  else
    name = std::string(owner->name ? owner->name : "") + "___" + std::to_string(number);
  return new_token(XIDENT, save_string(name.c_str()));
}

}  // namespace vh
