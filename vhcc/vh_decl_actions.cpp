// Type and object declaration actions (see vh_decl_actions.h).
#include "vhcc/vh_decl_actions.h"

#include <climits>
#include <cstdint>

#include "vhcc/vh_aggregates.h"
#include "vhcc/vh_assign.h"
#include "vhcc/vh_attrs.h"
#include "vhcc/vh_convert.h"
#include "vhcc/vh_decl.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_overload.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_typerules.h"
#include "vhcc/vh_temps.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

int need_line_number = 0;
int in_sequential_body = 0;
int not_in_vector_index = 0;
int expression_level = 0;
id_record* target_id = nullptr;
type_record* current_type = nullptr;
std::int32_t current_left = 1, current_right = 1;

namespace {

void error(int code) { xptMsgManager(package_name, module_name, SEV_ERROR, code); }
void not_implemented(const char* what) { xptMsgManager(package_name, module_name, SEV_ERROR, 101, what); }

bool sequential() { return in_sequential_body || in_subprogram_body || in_process; }

// Copies a value into the reduction's value, keeping the reduction's token
// (the scanner's statement-start tests read the tokens on the stack).
void take(yystype_record* value, const yystype_record* from) {
  token_record* token = value->token;
  *value = *from;
  value->token = token;
}

void empty(yystype_record* value) {
  value->head = value->tail = nullptr;
  value->list = nullptr;
  value->vtype = nullptr;
}

// The first identifier of a declared list: its `id`, else the identifier in
// the first cell of its list.
id_record* first_id(const yystype_record* v) {
  if (v->id) return v->id;
  cons_cell* c = as_cons(v->head);
  return c ? as_id(c->car) : nullptr;
}

// Appends `item` to the list stored under `key` on the current
// procedure-or-function scope's owner.
// The end of the list last appended to, so that declaring many objects of
// one region does not walk its list each time.
struct PropertyEnd {
  id_record* owner = nullptr;
  id_record* key = nullptr;
  slisp_object* head = nullptr;
  cons_cell* last = nullptr;
};
PropertyEnd property_end;

void append_property(id_record* key, slisp_object* item) {
  id_record* owner = pofscope ? pofscope->owner : nullptr;
  if (!owner) return;
  cons_cell* cell = new_cons(item, nullptr);
  slisp_object* head = get(owner, key);
  PropertyEnd& end = property_end;
  if (head && end.owner == owner && end.key == key && end.head == head && end.last && !end.last->cdr) {
    end.last->cdr = cell;
  } else {
    head = nconc(head, cell);
    putprop(owner, head, key);
  }
  end = {owner, key, head, cell};
}

// ---- Enumeration literal chains ------------------------------------------

// Links `next` behind a chain element: an identifier through its `next`
// word, a character-literal constant through its value word (the chain
// build_enum_type reads).
void link_literal(slisp_object* last, slisp_object* next) {
  if (id_record* id = as_id(last)) id->next = reinterpret_cast<id_record*>(next);
  else if (const_record* c = as_const(last)) c->value.id = reinterpret_cast<id_record*>(next);
}

// ---- Ranges ----------------------------------------------------------------

// A range bound: a non-negative integer constant, a wide bit-vector constant
// (refused later with error 54), or an arithmetic expression folding to
// one of them. NULL otherwise.
const_record* range_bound(const yystype_record* v) {
  slisp_object* e = expression_object(v);
  const_record* c = as_const(e);
  if (!c && check_arithmetic(e)) c = const_from_static_expr(e);
  if (!c) return nullptr;
  if (c->const_kind == CK_WIDE) return c;
  if (c->const_kind == CK_INTEGER && c->value.i >= 0) return c;
  return nullptr;
}

// Production 67: the checks of a range and its node, lower bound first.
void form_range(yystype_record* value, yystype_record* left_value, yystype_record* first,
                yystype_record* direction, yystype_record* right_value) {
  (void)left_value;
  if (!first->status) {
    value->status = 0;
    empty(value);
    return;
  }
  const_record* left = as_const(as_cons(first->head)->car);
  const_record* right = range_bound(right_value);
  if (!right) {
    error(52);
    value->status = 0;
    empty(value);
    return;
  }
  const bool to = !(direction->token && direction->token->code == XDOWNTO);
  const_record*& upper = to ? right : left;
  const_record*& lower = to ? left : right;
  const std::int32_t limit = not_in_vector_index ? INT_MAX : MAX_VECTOR_INDEX;
  // A wide constant has no integer value here: it is refused and replaced
  // by the limit so that the range is still formed.
  if (lower->const_kind == CK_WIDE) lower = make_integer(0);
  if (upper->const_kind == CK_WIDE) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 54, limit);
    upper = make_integer(limit);
  } else if (upper->value.i < lower->value.i) {
    error(53);
  } else if (!not_in_vector_index && upper->value.i > MAX_VECTOR_INDEX) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 54, MAX_VECTOR_INDEX);
  }
  slisp_object* node = new_cons(to ? to_tok : downto_tok,
                                new_cons(lower, new_cons(upper, nullptr)));
  value->head = value->tail = new_cons(node, nullptr);
  value->status = to ? 1 : 2;
  value->vleft = left->value.i;
  value->vright = right->value.i;
  value->vtype = ptr2int;
}

// ---- Declarations ----------------------------------------------------------

// Production 49: a type declaration.
void type_declaration(yystype_record* name, yystype_record* definition) {
  type_record* t = as_type(definition->vtype);
  if (t && (t->type_class == TC_INTEGER || t->type_class == TC_ENUMERATION ||
            t->type_class == TC_ARRAY)) {
    declare_ident(name, IC_TYPE);
    if (id_record* id = first_id(name)) {
      id->type = t;
      t->name_id = id;
    }
  } else {
    not_implemented("Type declaration other than enumeration, integer or one dimemsional arrary");
  }
  declaration_suppressed = 0;
}

// Production 98: a subtype is a type of its own whose base is itself. A
// named type is copied first, so the type it names stays as it is. A
// subtype without a constraint of the predefined vector types is another
// name for that type (as an alias of the start-up file is), so that
// "subtype std_logic_vector is logic_vector" declares ports and signals
// wherever logic_vector does.
void subtype_declaration(yystype_record* name, yystype_record* indication) {
  type_record* t = as_type(indication->vtype);
  declare_ident(name, IC_TYPE);
  id_record* id = first_id(name);
  if (!id || !t) return;
  if (indication->id == stdvhdl_logic_vector_id || indication->id == stdvhdl_bit_vector_id) {
    id->type = indication->id->type;
    putprop(id, indication->id, pkey_alias_id);
    return;
  }
  // A subtype of a multi-valued-logic type (std_logic of std_ulogic) is one
  // too: its signals are single nets of the logic states like the type's.
  const bool mvl = is_MVL_type(t);
  if (t->name_id) {
    type_record* own = new_type(t->type_class);
    *own = *t;
    t = own;
  }
  t->name_id = id;
  if (mvl) putprop(id, make_integer(1), pkey_MVL);
  t->base = t;
  id->type = t;
}

// Production 114: the identifiers of an object declaration get their type.
void type_binding(yystype_record* value, yystype_record* ids, yystype_record* mark) {
  type_record* t = as_type(mark->vtype);
  id_record* first = first_id(ids);
  if (!t || !first) {
    *value = *ids;
    empty(value);
    return;
  }
  current_type = t;
  const bool vector = t == ptr2bit_vector || t == ptr2logic_vector || t->base == ptr2bit_vector ||
                      t->base == ptr2logic_vector || is_memory_type(t) || t->type_class == TC_ARRAY ||
                      is_MVL_vector_type(t);
  if (vector && (current_idclass == IC_SIGNAL || current_idclass == IC_PORT))
    declare_pin_vector(first, 0);  // an internal signal: no port mode
  declare_and_transfer_type(first, t);
  if (in_subprogram_body && current_idclass == IC_VARIABLE)
    for (id_record* id = first; id; id = id->next) append_property(pkey_subprogram_var, id);
  current_left = current_right = 1;
  if (vector && !get_vector_bound(first, &current_left, &current_right)) {
    if (t->left_const) current_left = t->left_const->value.i;
    if (t->right_const) current_right = t->right_const->value.i;
  }
  target_id = first;
  slisp_object* binding = new_cons(make_idlist(first), new_cons(t, nullptr));
  *value = *ids;
  value->id = mark->id;
  value->vtype = t;
  value->head = value->tail = new_cons(binding, nullptr);
}

// True when an initialization value carries an expression (production 118)
// rather than nothing (117).
bool has_value(const yystype_record* init) { return expression_object(init) != nullptr; }

// Production 106: a constant's value is a literal or a static expression.
void constant_declaration(yystype_record* value, yystype_record* binding, yystype_record* init) {
  if (has_value(init) && target_id) {
    slisp_object* e = expression_object(init);
    slisp_object* type = init->vtype;
    if (!type) {
      if (const_record* c = as_const(e)) type = c->type;
    }
    if (!type_equivalent(type, binding->vtype)) {
      error(119);
    } else if (const_record* c = as_const(e)) {
      bind_value(target_id, c);
    } else if (check_arithmetic(e) || check_logical(e) || check_relational(e)) {
      if (const_record* folded = const_from_static_expr(e)) bind_value(target_id, folded);
      else error(121);
    } else {
      error(120);
    }
  }
  target_id = nullptr;
  empty(value);
  value->status = 0;
  current_idclass = 0;
}

// Production 112: a variable's initial value becomes one assignment per
// identifier, filed under pkey_init; the binding goes under pkey_var.
void variable_declaration(yystype_record* binding, yystype_record* init) {
  cons_cell* b = as_cons(binding->head);
  slisp_object* bound = b ? b->car : nullptr;
  if (has_value(init) && target_id) {
    slisp_object* e = expression_object(init);
    for (id_record* id = target_id; id; id = id->next) {
      id->port_bound = 1;
      yystype_record target{};
      target.id = id;
      target.head = target.tail = new_cons(id, nullptr);
      target.vtype = id->type;
      target.vleft = current_left;
      target.vright = current_right;
      target.status = 1;
      slisp_object* built = variable_assignment(&target, init);
      slisp_object* plain = init->status == 6
                                ? static_cast<slisp_object*>(rparen_tok)
                                : new_cons(assignment_tok, new_cons(id, new_cons(e, nullptr)));
      append_property(pkey_init, new_cons(c_or_bif_tok, new_cons(built, new_cons(plain, nullptr))));
    }
  }
  if (bound) {
    if (binding->id == stdvhdl_bit_vector_id || binding->id == stdvhdl_logic_vector_id) {
      cons_cell* pair = as_cons(bound);
      bound = new_cons(pair->car, new_cons(ptr2int, nullptr));
    }
    append_property(pkey_var, bound);
  }
}

// Production 115/116: an identifier of an object declaration.
void ident_list(yystype_record* value, yystype_record* list, yystype_record* ident) {
  if (declaration_suppressed) {
    if (list) *value = *list;
    return;
  }
  yystype_record item = *ident;
  declare_ident(&item, current_idclass);
  if (!item.id) item.id = first_id(&item);
  if (!item.head && item.id) item.head = item.tail = new_cons(item.id, nullptr);
  if (!list) {
    *value = item;
    value->list = item.id;
    return;
  }
  *value = *list;
  if (!item.id) return;
  if (!value->head) {
    *value = item;
    value->list = item.id;
    return;
  }
  if (id_record* last = as_id(value->list)) last->next = item.id;
  item.id->next = nullptr;
  nconc_stack_lists(value, &item);
  value->list = item.id;
}

}  // namespace

slisp_object* expression_object(const yystype_record* value) {
  if (!value) return nullptr;
  if (cons_cell* c = as_cons(value->head)) {
    // An operation, call, bit read or slice is the list itself; any other
    // list holds the expression as its element.
    if (as_token(c->car) || c->car == z_extract_id || c->car == slisp_ArrayRef_id) return c;
    if (id_record* f = as_id(c->car);
        f && (f->id_class == IC_FUNCTION || f->id_class == IC_STANDARD_FUNCTION))
      return c;
    return c->car;
  }
  if (value->head) return value->head;
  return value->constant;
}

bool decl_action(int production, yystype_record* value, yystype_record* top, int length) {
  (void)length;
  switch (production) {
    case 49:  // XTYPE XIDENT XIS type_definition XSEMICOLON
      type_declaration(&top[-3], &top[-1]);
      return true;
    case 50:
      declaration_suppressed = 0;
      return true;
    case 52:  // type_definition : range_constraint
      if (top[0].status) {
        cons_cell* r = as_cons(top[0].head);
        value->vtype = build_int_type(r ? r->car : nullptr);
      } else {
        value->vtype = nullptr;
        value->status = 0;
        declaration_suppressed = 1;
      }
      return true;
    case 91:  // record : XRECORD
      // The element names of a refused record type are neither declared nor
      // looked up: no class is in force for them, and an identifier made
      // without one would stand in the scope as a class no check knows.
      declaration_suppressed = 1;
      return true;
    case 54:  // record type
      xptMsgManager(package_name, module_name, SEV_WARNING, 15, "Record type", "declaration");
      value->vtype = nullptr;
      declaration_suppressed = 1;
      return true;
    case 55:  // left_paren enumeration_literal_list right_paren
      if (top[-1].status) {
        take(value, &top[-1]);
        value->vtype = build_enum_type(top[-1].list);
      } else {
        value->vtype = nullptr;
        value->status = 0;
        declaration_suppressed = 1;
      }
      return true;
    case 56:
      value->vtype = nullptr;
      value->status = 0;
      declaration_suppressed = 1;
      return true;
    case 57:
      ++expression_level;
      return false;  // the value keeps its token for the scanner
    case 58:
      --expression_level;
      return false;
    case 60:  // list XCOMMA literal
      if (top[-2].status && top[0].status) {
        link_literal(top[-2].tail, top[0].list);
        value->tail = top[0].list;
      } else {
        value->status = 0;
      }
      return true;
    case 61:
      value->status = 0;
      return true;
    case 62: {  // XIDENT literal
      declare_enumlitid(value);
      id_record* id = first_id(value);
      if (id && id->id_class == IC_ENUMLIT) id->next = nullptr;
      value->list = value->tail = id;
      value->status = id ? 1 : 0;
      return true;
    }
    case 63: {  // XCHAR literal
      const_record* c = add_char_enumlit(value);
      if (c) c->value.id = nullptr;
      value->list = value->tail = c;
      value->status = c ? 2 : 0;
      return true;
    }
    case 64:  // $$5
      not_in_vector_index = 1;
      return true;
    case 65:  // XRANGE $$5 range
      not_in_vector_index = 0;
      take(value, &top[0]);
      if (!top[0].status) empty(value);
      else value->status = 1;
      return true;
    case 66: {  // $$6, after the left bound
      const_record* c = range_bound(&top[0]);
      if (c) {
        value->status = 1;
        value->head = value->tail = new_cons(c, nullptr);
      } else {
        error(52);
        value->status = 0;
      }
      return true;
    }
    case 67:  // simple_expression $$6 direction simple_expression
      form_range(value, &top[-3], &top[-2], &top[-1], &top[0]);
      return true;
    case 70:  // $$7
      not_in_vector_index = 1;
      return true;
    case 71:  // $$8
      not_in_vector_index = 0;
      return true;
    case 72:  // XARRAY $$7 index_constraint $$8 XOF subtype_indication
      value->vtype = build_array_type(top[-3].head, &top[0]);
      value->status = value->vtype ? 1 : 0;
      return true;
    case 73:
      value->vtype = nullptr;
      value->status = 0;
      return true;
    case 74:  // index constraint of ranges
    case 75:  // of expressions
      take(value, &top[-1]);
      if (top[-1].status) value->status = production == 74 ? 2 : 1;
      return true;
    case 77:  // name XRANGE XLT XGT
      type_reference(&top[-3]);
      *value = top[-3];
      return true;
    case 78:
    case 79:
    case 80:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
      value->status = 0;
      empty(value);
      return true;
    case 81:  // discrete_range_list XCOMMA range
      if (top[-2].status && top[0].status) {
        nconc_stack_lists(value, &top[0]);
      } else {
        value->status = 0;
      }
      return true;
    case 87:
      value->status = 3;
      return true;
    case 97: {  // XATTRIBUTE XIDENT XCOLON name XSEMICOLON
      declare_ident(&top[-3], IC_ATTRIBUTE);
      build_type_mark(&top[-1]);
      if (id_record* id = first_id(&top[-3])) id->type = as_type(top[-1].vtype);
      return true;
    }
    case 98:  // XSUBTYPE XIDENT XIS subtype_indication XSEMICOLON
      subtype_declaration(&top[-3], &top[-1]);
      return true;
    case 100:  // subtype_indication : name
      build_type_mark(value);
      return true;
    case 101:  // name range_constraint
      if (!declaration_suppressed) {
        confirm_error_message();
        if (top[-1].token) {
          type_reference(value);
          cons_cell* r = as_cons(top[0].head);
          value->vtype = build_subtype_by_range(as_type(value->vtype), r ? r->car : nullptr);
        }
      }
      return true;
    case 105:  // $$9
      current_idclass = IC_CONSTANT;
      return true;
    case 106:  // XCONSTANT $$9 type_binding initialization XSEMICOLON
      constant_declaration(value, &top[-2], &top[-1]);
      return true;
    case 107:
    case 113:
      target_id = nullptr;
      current_idclass = 0;
      return true;
    case 108:  // $$10
      if (sequential()) {
        xptMsgManager(package_name, module_name, SEV_ERROR, 95, "Signal",
                      in_subprogram_body ? "function bodies" : "processes", "variables");
        current_idclass = IC_VARIABLE;
      } else {
        current_idclass = IC_SIGNAL;
      }
      return true;
    case 109:  // XSIGNAL $$10 type_binding signal_kind initialization XSEMICOLON
      if (cons_cell* b = as_cons(top[-3].head)) append_property(pkey_signal, b->car);
      target_id = nullptr;
      current_idclass = 0;
      return true;
    case 110:
      xptMsgManager(package_name, module_name, SEV_INFORMATION, 6);
      target_id = nullptr;
      current_idclass = 0;
      return true;
    case 111:  // $$11
      if (!in_subprogram_body && in_architecture_declarations) {
        xptMsgManager(package_name, module_name, SEV_ERROR, 95, "Variable", "architecture bodies",
                      "signals");
        current_idclass = IC_SIGNAL;
      } else {
        current_idclass = IC_VARIABLE;
      }
      if (need_line_number) value->constant = make_integer(yylineno);
      return true;
    case 112:  // XVARIABLE $$11 type_binding initialization XSEMICOLON
      variable_declaration(&top[-2], &top[-1]);
      target_id = nullptr;
      current_idclass = 0;
      return true;
    case 114:  // ident_list XCOLON subtype_indication
      type_binding(value, &top[-2], &top[0]);
      return true;
    case 115:
      ident_list(value, nullptr, &top[0]);
      return true;
    case 116:
      ident_list(value, &top[-2], &top[0]);
      return true;
    case 117:  // initialization : (empty)
      if (current_idclass == IC_CONSTANT) not_implemented("Declaration of deferred constants");
      empty(value);
      value->constant = nullptr;
      value->status = 0;
      return true;
    case 118:  // XASSIGNMENT expression
      if (current_idclass == IC_SIGNAL || current_idclass == IC_PORT) {
        xptMsgManager(package_name, module_name, SEV_WARNING, 31, "Default expression for signals");
        empty(value);
        value->constant = nullptr;
        value->status = 0;
      } else {
        take(value, &top[0]);
        if (!value->status && expression_object(value)) value->status = 1;
      }
      return true;
    // The parameter of a for loop: a variable of type integer in a scope of
    // its own (278), closed after END LOOP (267).
    case 278: {
      enter_new_scope();
      yystype_record parameter = top[0];
      declare_ident(&parameter, IC_VARIABLE);
      if (id_record* id = first_id(&parameter)) id->type = ptr2int;
      take(value, &parameter);
      return true;
    }
    case 267:  // only a for loop opened a scope (a while loop inside one did not)
      if (top[-4].token && top[-4].token->code == XFOR && pofscope != currentscope) leave_old_scope();
      return false;
    case 120:
      xptMsgManager(package_name, module_name, SEV_WARNING, 15, "Signal kind", "register declaration");
      return true;
    case 121:
      xptMsgManager(package_name, module_name, SEV_WARNING, 15, "Signal kind", "bus declaration");
      return true;
    default:
      return false;
  }
}

}  // namespace vh
