// Interface, identifier-list, subtype-indication, function-specification and
// attribute-specification actions (see vh_interface_actions.h).
#include "vhcc/vh_interface_actions.h"

#include <cctype>
#include <string>

#include "vhcc/vh_attrs.h"
#include "vhcc/vh_convert.h"
#include "vhcc/vh_decl.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_overload.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_typerules.h"
#include "vhcc/vh_types.h"

namespace vh {

// Grammar reductions for interface lists, function headers and attribute specifications are turned
// here into changes to scopes, identifiers and parser values. interface_action picks the case by
// production number and reads its operands at offsets from the top of the parser stack. Identifier
// lists enter bare names first; the interface element reduced later walks that list to give the
// names type and mode. A function header is handled in two halves, begin then end, that pass their
// state through the function_ globals. Attribute specifications work with small status codes that
// earlier reductions leave in the parser values.
slisp_object* portid_cellhead = nullptr;
int function_redeclared = 0;
int function_redeclaration_line = 0;
scope_record* function_outer_scope = nullptr;

// The type of a subtype indication. The type-mark actions of subtype
// indications come with the name actions; until then an unresolved mark is
// looked up here as a type name (without messages).
type_record* mark_type(yystype_record* mark) {
  // A successful lookup by name also stores the type's identifier in the mark. is_vector_mark
  // reads that field, so port_declaration calls this function first.
  if (type_record* t = as_type(mark->vtype)) return t;
  if (!mark->token || !mark->token->text) return nullptr;
  id_record* id = search_all_IDtrees(currentscope, mark->token->text, IC_TYPE);
  if (!id || id->id_class != IC_TYPE) return nullptr;
  mark->id = id;
  return id->type;
}

namespace {

const char* text_of(const yystype_record* v) { return v->token && v->token->text ? v->token->text : ""; }

void not_implemented(const char* what) { xptMsgManager(package_name, module_name, SEV_ERROR, 101, what); }

// The first identifier of a declared list: its `id`, else the identifier
// in the first cell of its list.
id_record* first_id(const yystype_record* v) {
  if (v->id) return v->id;
  // After a redeclaration error `id` is NULL, but the list still holds the conflicting identifier,
  // and that one is returned.
  cons_cell* c = as_cons(v->head);
  return c ? as_id(c->car) : nullptr;
}

// An omitted mode has no token and counts as XIN.
int mode_token_of(const yystype_record* mode) { return mode->token ? mode->token->code : XIN; }

// Changes the list in place by hanging `more` on its last cell. With an empty list the result is
// `more` itself, so the caller has to store the return value.
slisp_object* append(slisp_object* list, slisp_object* more) {
  if (!list) return more;
  cons_cell* c = as_cons(list);
  while (as_cons(c->cdr)) c = as_cons(c->cdr);
  c->cdr = more;
  return list;
}

// Identifier lists (95, 96) outside library clauses.
void identifier_list(yystype_record* value, yystype_record* list, yystype_record* ident) {
  if (declaration_suppressed) return;
  int id_class;
  // Inside an interface the names are new and get declared with this class. Anywhere else -1
  // stands for names that should exist already and are only resolved.
  if (in_entity_declaration || in_component_declaration)
    id_class = in_generic_clause ? IC_GENERIC : IC_PORT;
  else if (in_function_declaration || in_proc_declaration)
    id_class = IC_VARIABLE;
  else
    id_class = -1;
  // Work on a copy, so that the identifier's own stack entry stays as the parser left it.
  yystype_record item = *ident;
  if (id_class < 0) {
    refdef_ident(currentscope, &item, 2, current_idclass);
    item.head = item.tail = item.id ? new_cons(item.id, nullptr) : nullptr;
    item.list = item.id;
  } else {
    declare_ident(&item, id_class);
    // A name that conflicts with an earlier declaration still takes part in the list, through the
    // identifier already there.
    if (!item.id) item.id = first_id(&item);
  }
  if (!list) {
    *value = item;
    return;
  }
  *value = *list;
  if (!item.id) return;
  // The earlier names gave no cell, so the list starts with this item.
  if (!value->head) {
    *value = item;
    return;
  }
  // Link first, clear second. If a name repeats the one just before it, as in "a, a", the first
  // step points the identifier at itself and the second cuts that loop, which would otherwise trap
  // every walk along `next`.
  if (id_record* last = as_id(as_cons(value->tail)->car)) last->next = item.id;
  item.id->next = nullptr;
  link_id_list(value, &item);
  // `list` holds the newest identifier, while `id` and `head` keep pointing at the first.
  value->list = item.id;
}

// The index range of a vector type: its first range type's bounds.
bool vector_bounds(type_record* t, int* left, int* right) {
  // Both outputs are left untouched when the type has no first range, so they are valid only after
  // a true result.
  cons_cell* r = t ? as_cons(t->ranges) : nullptr;
  type_record* range = r ? as_type(r->car) : nullptr;
  if (!range) return false;
  *left = range->left;
  *right = range->right;
  return true;
}

bool is_vector_mark(const yystype_record* mark, type_record* t) {
  return (mark->id && (mark->id == stdvhdl_bit_vector_id || mark->id == stdvhdl_logic_vector_id)) ||
         (t && t->type_class == TC_ARRAY) || is_general_vector_type(t);
}

// A port or generic list of an entity or component declaration.
void port_declaration(yystype_record* value, yystype_record* ids, int mode, yystype_record* mark) {
  // Types the names first, then splits a bounded vector into one identifier per element and
  // rewrites the value to carry the elements instead of the vector. The direction or pin step at
  // the end therefore works on single pins.
  id_record* first = first_id(ids);
  *value = *ids;
  if (!first) return;
  // Collected before the expansion below, so the package's list names the ports as declared and
  // not their elements.
  if (in_package_decl) portid_cellhead = append(portid_cellhead, make_idlist(first));
  type_record* t = mark_type(mark);
  // Generics are not pins: they get a type at most and leave before any mode or pin handling.
  if (in_generic_clause) {
    if (t == ptr2int) declare_and_transfer_type(first, t);
    else not_implemented("Types of generics other than integer");
    return;
  }
  int left = 0, right = 0;
  // A range with either bound at the largest 32-bit integer is not expanded; such a port takes the
  // branch for single pins. mark_type has already run here, as is_vector_mark needs.
  if (t && is_vector_mark(mark, t) && vector_bounds(t, &left, &right) &&
      left != 2147483647 && right != 2147483647) {
    declare_and_transfer_type(first, t);
    declare_pin_vector(first, mode);
    slisp_object* elements = expand_vector_list(first, left, right, mode);
    // Without elements the value and `first` keep the vector identifiers.
    if (elements) {
      value->head = elements;
      cons_cell* last = as_cons(elements);
      while (as_cons(last->cdr)) last = as_cons(last->cdr);
      // The tail has to be the real last cell, because production 345 appends the next interface
      // element through it.
      value->tail = last;
      value->id = as_id(as_cons(elements)->car);
      value->list = as_id(last->car);
      first = value->id;
    }
  } else {
    declare_and_transfer_type(first, t);
    build_mode(first, mode);
  }
  // Ports of a component only record their direction; ports of an entity are declared as pins and
  // joined to the pin lists.
  if (in_component_declaration) {
    set_pin_direction(first, mode);
  } else {
    declare_pin_list(first);
    link_pin_list(value, mode);
  }
}

// Production 347 and the signal form 350.
void interface_element(yystype_record* value, yystype_record* ids, yystype_record* mode_value,
                       yystype_record* mark) {
  const int mode = mode_token_of(mode_value);
  if (in_entity_declaration || in_component_declaration) {
    port_declaration(value, ids, mode, mark);
    return;
  }
  id_record* first = first_id(ids);
  *value = *ids;
  // The value already carries the names at this point, so a suppressed declaration still passes
  // its list upwards.
  if (!first || declaration_suppressed) return;
  type_record* t = mark_type(mark);
  if (in_function_declaration) {
    declare_and_transfer_type(first, t);
    // Function parameters are bound to 0 whatever mode was written; only procedure parameters pass
    // the mode on.
    bind_mode(first, make_integer(0));
  } else if (in_proc_declaration) {
    declare_and_transfer_type(first, t);
    bind_proc_param_mode(first, mode);
  }
}

// $$41: a function with parameters; one declared before under that name is
// matched by its parameter and result types once the declaration's header
// has been read.
void begin_function_with_parameters(yystype_record* name) {
  // Prepares a scope for the parameters. For a name already declared as a function it is too early
  // to tell a repeated header from an overload, so the parameters go into a separate scope and
  // end_function_with_parameters decides later.
  id_record* known = search_an_IDtree(currentscope, text_of(name), IC_FUNCTION);
  // The line is kept in the value until the identifier exists and can take it as a property.
  name->vleft = yylineno;
  in_function_declaration = 1;
  if (known && known->id_class == IC_FUNCTION) {
    function_redeclared = 1;
    function_redeclaration_line = yylineno;
    function_outer_scope = currentscope;
    scope_record* fresh = build_new_pofscope();
    // The scope's outer link lets type marks in the parameter list resolve outwards as usual. Its
    // owner is provisional and is replaced if the header turns out to be an overload.
    fresh->outer = currentscope;
    fresh->owner = known;
    currentscope = pofscope = fresh;
    name->id = known;
    return;
  }
  function_redeclared = 0;
  enter_new_pof_scope(name, IC_FUNCTION);
  if (name->id) {
    name->id->saved_scope = currentscope;
    putprop(name->id, make_integer(name->vleft), pkey_line_number);
    putprop(name->id, new_cons(name->id, nullptr), pkey_subprogram_var);
  }
}

// 441: the end of a function specification with parameters.
void end_function_with_parameters(yystype_record* value, yystype_record* name,
                                  yystype_record* params, yystype_record* result) {
  // The result type is resolved before the scope changes, so its name is still looked up from the
  // parameter scope.
  type_record* result_type = mark_type(result);
  in_function_declaration = 0;
  *value = *name;
  if (function_redeclared) {
    function_redeclared = 0;
    scope_record* fresh = currentscope;
    // Return to the outer scope before declare_ident runs, because it enters names in
    // currentscope; otherwise the overload would be declared inside its own parameter scope.
    currentscope = pofscope = function_outer_scope;
    // With the same parameter and result types this is the earlier function again. The value
    // refers to that one, and the scope just filled is attached to nothing further.
    if (id_record* same = match_param_profile_all(name->id, params->head, result_type)) {
      value->id = same;
    } else {
      // Another profile: a new function of the same name, overloading the
      // earlier ones, owning the scope its parameters were declared in.
      yystype_record fn = *name;
      // Only the copy loses its identifier; `name` still refers to the earlier function, which the
      // overload link below needs.
      fn.id = nullptr;
      declare_ident(&fn, IC_FUNCTION);
      id_record* f = fn.id;
      if (f) {
        f->own_scope = fresh;
        f->saved_scope = fresh;
        fresh->owner = f;
        // Adds the link only where declare_ident has not set one, and never from a function to
        // itself, since that would make the overload chain endless.
        if (!f->overload && f != name->id) f->overload = name->id;
        putprop(f, make_integer(function_redeclaration_line), pkey_line_number);
        putprop(f, new_cons(f, nullptr), pkey_subprogram_var);
        putprop(f, params->head, pkey_formal_params);
        f->type = result_type;
        value->id = f;
      }
    }
  } else {
    // Undoes enter_new_pof_scope from the first half; pofscope then follows currentscope back out.
    leave_old_scope();
    pofscope = currentscope;
    if (name->id) {
      if (params->head) putprop(name->id, params->head, pkey_formal_params);
      name->id->type = result_type;
    }
  }
  // Either way value->id is settled by now: the matched function, the new overload, or the
  // function named in the first half.
  current_funcid = value->id;
}

std::string lower(const char* s) {
  std::string out(s ? s : "");
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which plain char can produce for bytes above 127.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// An entity designator of an attribute specification (328, 330).
void entity_designator(yystype_record* value, yystype_record* list, yystype_record* ident,
                       int attribute_status) {
  yystype_record d = *ident;
  refdef_ident(currentscope, &d, 2, IC_VARIABLE);
  id_record* id = d.id;
  if (id) {
    // Status 2 is the "mapping" attribute. It fits bits, logic states, multi-valued types and
    // vectors of them; other types draw a warning, but the name is listed all the same.
    if (attribute_status == 2) {
      const bool ok = id->type == ptr2bit || id->type == ptr2logic_state || is_MVL_type(id->type) ||
                      (id->type && (id->type->base == ptr2bit_vector || id->type->base == ptr2logic_vector ||
                                    is_MVL_vector_type(id->type)));
      if (!ok)
        xptMsgManager(package_name, module_name, SEV_WARNING, 12, lower(text_of(ident)).c_str());
    }
    // Resolving with use 2 marked the identifier assigned. Naming it in an attribute specification
    // gives it no value, so the mark is cleared.
    id->assigned = 0;
  }
  cons_cell* cell = new_cons(id, nullptr);
  if (list) {
    *value = *list;
    // A list value may exist without cells yet; the new cell then becomes its head as well as its
    // tail.
    if (value->tail) as_cons(value->tail)->cdr = cell; else value->head = cell;
    value->tail = cell;
  } else {
    *value = d;
    value->head = value->tail = cell;
  }
  // Status 1 tells attribute_specification that the names are listed explicitly, in contrast to 2
  // and 3 from productions 325 and 326.
  value->status = 1;
}

// 323: the effect of an attribute specification.
void attribute_specification(yystype_record* attribute, yystype_record* names, int entity_class,
                             yystype_record* expression) {
  cons_cell* first = as_cons(expression->head);
  // The value is the first cell of the expression's list, or its constant when the list gives
  // none.
  slisp_object* v = first ? first->car : nullptr;
  if (!v && expression->constant) v = expression->constant;
  // Entity classes are production numbers less 331, so 10 comes from production 341, 11 from 342
  // and 7 from 338. Each built-in attribute acts only with its own class, and the first two also
  // only in the right place.
  if (attribute->status == 1 && entity_class == 10 && in_entity_declaration) {
    slisp_object* values = v;
    // A single constant is wrapped as the list (lparen_tok v), so that re_assign_pin_numbers gets
    // a list here too.
    if (as_const(v)) values = new_cons(lparen_tok, new_cons(v, nullptr));
    re_assign_pin_numbers(names->head, values);
  } else if (attribute->status == 2 && entity_class == 11 && in_process) {
    if (names->status == 1) declare_registers(names->head);
    else if (names->status == 2) declare_other_vars_as_registers(1);
    else if (names->status == 3) declare_all_vars_as_registers();
  } else if (attribute->status == 3 && entity_class == 7) {
    cons_cell* n = as_cons(names->head);
    process_enum_encoding(n ? as_id(n->car) : nullptr, as_const(v));
  } else if (attribute->id) {
    cons_cell* n = as_cons(names->head);
    assign_attr_val(attribute->id, n ? as_id(n->car) : nullptr, v);
  }
}

}  // namespace

// top[0] is the last symbol of the rule and negative offsets count leftwards. In production 350
// the bus indication is top[0], the subtype top[-1], the mode top[-2], the colon top[-3] and the
// identifiers top[-4]. Changing a rule's symbols means changing the offsets here.
bool interface_action(int production, yystype_record* value, yystype_record* top, int /*length*/) {
  switch (production) {
    case 95:
      if (in_library_clause) return false;
      identifier_list(value, nullptr, &top[0]);
      return true;
    case 96:
      if (in_library_clause) return false;
      identifier_list(value, &top[-2], &top[0]);
      return true;
    case 347:
      interface_element(value, &top[-3], &top[-1], &top[0]);
      return true;
    case 348:  // XCONSTANT identifier_list XCOLON subtype_indication
    case 349:  // ... XIN subtype_indication
    {
      // The extra XIN symbol of production 349 moves the identifiers one place further from the
      // top.
      yystype_record* ids = production == 348 ? &top[-2] : &top[-3];
      if (!in_function_declaration) {
        not_implemented("Constant parameters");
      } else if (id_record* first = first_id(ids); first && !declaration_suppressed) {
        declare_and_transfer_type(first, mark_type(&top[0]));
      }
      *value = *ids;
      return true;
    }
    case 350:  // XSIGNAL identifier_list XCOLON mode subtype_indication bus_indication
      if (in_entity_declaration || in_component_declaration) {
        interface_element(value, &top[-4], &top[-2], &top[-1]);
      } else if (in_function_declaration) {
        if (id_record* first = first_id(&top[-4]); first && !declaration_suppressed)
          declare_and_transfer_type(first, mark_type(&top[-1]));
        *value = top[-4];
      } else {
        not_implemented("Signal parameters");
      }
      return true;
    case 344:
      return true;  // $$ = $1
    case 345:  // interface_list XSEMICOLON interface_element
      *value = top[-2];
      // An element without cells adds nothing, and the list so far stays as it is.
      if (top[0].head) {
        if (!value->head) {
          value->head = top[0].head;
        } else {
          // Cells only: the `next` words of entity ports belong to the pin lists.
          as_cons(value->tail)->cdr = top[0].head;
        }
        value->tail = top[0].tail;
      }
      return true;
    case 425:
      current_idclass = IC_PORT;
      return true;
    case 426:  // port_clause : XPORT $$37 left_paren interface_list right_paren XSEMICOLON
      current_idclass = 0;
      *value = top[-2];
      return true;
    case 431:  // generic_clause : XGENERIC left_paren $$38 interface_list right_paren XSEMICOLON
      // The flag can be dropped only now: the interface list before it needed it to class its
      // names as generics and to skip the pin handling.
      in_generic_clause = 0;
      *value = top[-2];
      return true;
    case 440:
      begin_function_with_parameters(&top[0]);
      return true;
    case 441:
      end_function_with_parameters(value, &top[-6], &top[-3], &top[0]);
      return true;
    // Attribute specifications.
    case 322: {  // $$29, after the attribute's name
      // VHDL names ignore case, so the comparison is made in lower case. The three built-in
      // attributes need no declaration; any other name is resolved as a reference and gets status
      // 4.
      const std::string name = lower(text_of(&top[0]));
      yystype_record v = top[0];
      if (name == "pin_no") v.status = 1;
      else if (name == "mapping") v.status = 2;
      else if (name == "enum_encoding") v.status = 3;
      else {
        var_reference(&v, IC_VARIABLE);
        v.status = 4;
      }
      *value = v;
      return true;
    }
    case 323:
      attribute_specification(&top[-7], &top[-5], top[-3].status, &top[-1]);
      value->status = 1;
      return true;
    case 324:
      value->status = 1;
      return true;
    case 325:
      value->status = 2;
      return true;
    case 326:
      value->status = 3;
      return true;
    case 327:
    case 329:
      value->status = 0;
      return true;
    case 328:
      // The attribute's status is read from an entry further down the stack. In production 330 the
      // list and its separator come in between, hence -4 instead of -2.
      entity_designator(value, nullptr, &top[0], top[-2].status);
      return true;
    case 330:
      entity_designator(value, &top[-2], &top[0], top[-4].status);
      return true;
    default:
      break;
  }
  // Maps the thirteen entity classes to 0 through 12, so production 338 yields 7.
  if (production >= 331 && production <= 343) {
    value->status = static_cast<std::uint8_t>(production - 331);
    return true;
  }
  return false;
}

}  // namespace vh
