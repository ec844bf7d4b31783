// Identifier declaration and reference (see vh_ident.h).
#include "vhcc/vh_ident.h"

#include <cstring>
#include <strings.h>

#include "vhcc/vh_driver.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"

namespace vh {

namespace {

const char* name_of(const yystype_record* value) {
  return value->token && value->token->text ? value->token->text : "";
}

// Messages show generated element names in index form, so "data__3" prints as "data(3)". The name
// is copied first because underscore_to_index takes writable text and may return that same
// pointer.
char* display_name(const char* name) { return underscore_to_index(save_string(name)); }

// Only these two classes chain through `overload`; a second procedure of the same name is handled
// as a duplicate.
bool overloadable(int id_class) { return id_class == IC_ENUMLIT || id_class == IC_FUNCTION; }

// The class a forward declaration of class `forward` is completed by.
bool completes(int forward, int id_class) {
  return (forward == IC_FORWARD_TYPE && id_class == IC_TYPE) ||
         (forward == IC_EXTERNAL_FILE && id_class == IC_VARIABLE) ||
         (forward == IC_FORWARD_PROCEDURE && id_class == IC_PROCEDURE) ||
         (forward == IC_FORWARD_FUNCTION && id_class == IC_FUNCTION);
}

// The new record's type is ptr2unknown, never NULL, until declare_and_transfer_type or another
// caller sets it. Returns NULL when no scope is open.
id_record* enter_new(scope_record* scope, const yystype_record* value, int id_class,
                     int declared, int used, int assigned, int undeclared) {
  if (!scope) return nullptr;  // no scope open: nothing to enter into
  id_record* id = create_and_insert_id(scope, save_string(name_of(value)), id_class, declared,
                                       used, assigned, undeclared);
  if (id) {
    id->type = ptr2unknown;
    id->value = nullptr;
  }
  return id;
}

}  // namespace

// Leaves its verdict in three places: *create asks for a new record, *ok is 0 for a refused
// duplicate, and value->id holds the earlier record, or NULL if none counts. A completed forward
// declaration gives ok 1 and create 0.
void search_id_in_current_scope(yystype_record* value, int id_class, int* ok, int* create) {
  value->id = search_an_IDtree(currentscope, name_of(value), id_class);
  *ok = 1;
  id_record* e = value->id;
  if (!e) {
    *create = 1;
    return;
  }
  *create = 0;
  // A name a use clause made visible (the standard logic package's
  // enum_encoding attribute, a type of a used package) is hidden by a
  // declaration of the same name in the region, as VHDL's visibility rules
  // have it: only a second declaration in the region itself is refused.
  if (!overloadable(id_class) && !search_own_IDtree(currentscope, name_of(value))) {
    value->id = nullptr;
    *create = 1;
    return;
  }
  // value->id keeps the earlier record here, since declare_ident links the new one to it. The
  // classes must match: a function does not overload an enumeration literal but falls through to
  // the refusal.
  if (overloadable(id_class) && e->id_class == id_class) {
    *create = 1;
    return;
  }
  if (completes(e->id_class, id_class)) {
    // The forward record is completed in place, so references already pointing at it see the full
    // declaration.
    e->declared = 1;
    e->id_class = id_class;
    return;
  }
  *ok = 0;
  const char* word = idclass_name(e->id_class);
  if (!word) word = "";
  // A repeated label only draws warning 6, other classes error 10, but *ok stays 0 for both.
  xptMsgManager(package_name, module_name, id_class == IC_LABEL ? SEV_WARNING : SEV_ERROR,
                id_class == IC_LABEL ? 6 : 10, display_name(name_of(value)), vowel(word), word);
}

yystype_record* declare_ident(yystype_record* value, int id_class) {
  int ok = 0;
  int create = 0;
  search_id_in_current_scope(value, id_class, &ok, &create);
  if (create) {
    id_record* earlier = value->id;
    id_record* overloaded = nullptr;
    if (overloadable(id_class) && earlier) {
      // The earlier record leaves the tree and survives as the new one's `overload`, so the tree
      // holds just the newest. Declaring a, b, c under one name gives c -> b -> a.
      remove_id(currentscope, earlier);
      overloaded = earlier;
    } else if (overloadable(id_class) && currentscope) {
      // With nothing earlier found, the chain continues into the enclosing scopes, so their
      // overloads stay reachable from the new record.
      overloaded = search_all_IDtrees(currentscope->outer, name_of(value), id_class);
    }
    id_record* id = enter_new(currentscope, value, id_class, 1, 0, 0, 0);
    if (id && overloadable(id_class)) id->overload = overloaded;
    value->id = id;
    value->list = id;
  }
  // A refused duplicate is listed as a fresh identifier of no scope: the
  // earlier declaration is already on an identifier chain, and linking it
  // again would close the chain into a loop.
  id_record* listed = value->id;
  if (!ok && listed) listed = copy_id(listed);
  cons_cell* cell = new_cons(listed, nullptr);
  value->head = value->tail = cell;
  // Cleared only after the list cell is built: callers see NULL for a refused duplicate, which
  // makes declare_enumlitid skip the constant, while the list still has an entry.
  if (!ok) value->id = nullptr;
  return value;
}

yystype_record* declare_enumlitid(yystype_record* value) {
  declare_ident(value, IC_ENUMLIT);
  if (id_record* id = value->id) {
    const_record* c = new_const(CK_ENUMLIT);
    // The literal and its constant point at each other; refdef_ident later reads the constant from
    // id->value.
    c->value.id = id;
    id->value = c;
  }
  return value;
}

int refdef_ident(scope_record* scope, yystype_record* value, int use, int id_class) {
  value->id = search_all_IDtrees(scope, name_of(value), IC_UNKNOWN);
  int outer = 0;
  id_record* id = value->id;
  // A record of the current level that is neither declared nor marked undeclared does not count as
  // a match, so the search restarts one scope out. `outer` also tells find_ident_declaration to
  // enter a missing name there.
  if (id && currentscope && id->pof_level + id->sub_level == currentscope->level &&
      !forward_idclass(id->id_class) && !id->declared && !id->undeclared) {
    value->id = search_all_IDtrees(scope ? scope->outer : nullptr, name_of(value), IC_UNKNOWN);
    outer = 1;
  }
  const int r = find_ident_declaration(scope, value, outer, use, id_class);
  id = value->id;
  if (!id) return r;
  // `use` is 1 for a read and 2 for an assignment; other values mark neither.
  if (use == 1 && id_class != IC_LABEL) id->used = 1;
  if (use == 2) id->assigned = 1;
  if (id->decl_scope != pofscope) id->direction = 1;
  value->vtype = lookup_type(id);
  if (id->id_class == IC_CONSTANT || id->id_class == IC_ENUMLIT)
    value->constant = id->value ? copy_const(id->value) : nullptr;
  cons_cell* cell = new_cons(id, nullptr);
  value->head = value->tail = cell;
  return r;
}

// Returns 0 only when a forward reference was entered without a message; a name found, reported or
// implicitly accepted gives 1.
int find_ident_declaration(scope_record* scope, yystype_record* value, int outer, int use,
                           int id_class) {
  if (id_record* id = value->id) {
    // The placeholder left by a failed reference is found again, so each later reference repeats
    // error 11.
    if (id->undeclared) {
      const int shown = forward_idclass(id_class) ? convert_forward_idclass(id_class) : id_class;
      const char* word = idclass_cName(shown);
      xptMsgManager(package_name, module_name, SEV_ERROR, 11, word ? word : "",
                    display_name(name_of(value)));
    }
    return 1;
  }
  // Only a forward class whose search stayed in the given scope may remain pending; an ordinary
  // class such as IC_VARIABLE gives 1.
  const int undeclared = forward_idclass(id_class) && outer == 0 ? 0 : 1;
  scope_record* target = scope;
  if (outer == 1 && target && target->outer) target = target->outer;
  // Names other than record fields go to the enclosing pofscope rather than a nested level: with
  // level 3 and pof_level 2 the entry is made in pofscope.
  if (id_class != IC_FIELD && target && target->level > target->pof_level && pofscope)
    target = pofscope;
  if (!target) target = currentscope;
  id_record* id = enter_new(target, value, id_class, 0, use == 1, use == 2, undeclared);
  value->id = id;
  if (!id) return 1;
  if (in_port_map_aspect) {
    const char* name = name_of(value);
    if (strcasecmp(name, "vcc") != 0 && strcasecmp(name, "gnd") != 0 &&
        std::strcmp(name, "KYP_SUPPLY1") != 0 && std::strcmp(name, "KYP_SUPPLY0") != 0)
      xptMsgManager(package_name, module_name, SEV_WARNING, 13, display_name(name));
    // An unknown name in a port map is accepted as implicitly declared. Clearing `undeclared`
    // keeps later references from raising error 11.
    id->declared = 1;
    id->used = 1;
    id->undeclared = 0;
    return 1;
  }
  if (undeclared) {
    const int shown = forward_idclass(id_class) ? convert_forward_idclass(id_class) : id_class;
    const char* word = idclass_cName(shown);
    xptMsgManager(package_name, module_name, SEV_ERROR, 11, word ? word : "",
                  display_name(name_of(value)));
    return 1;
  }
  return 0;
}

slisp_object* declare_and_transfer_type(id_record* ids, type_record* type) {
  for (id_record* id = ids; id; id = id->next) {
    id->declared = 1;
    id->type = type;
  }
  return nullptr;
}

slisp_object* bind_value(id_record* ids, const_record* constant) {
  for (id_record* id = ids; id; id = id->next) {
    id->declared = 1;
    // Every identifier of the list shares this one constant record, so changing it through one
    // changes all; refdef_ident hands out copies.
    id->value = constant;
  }
  return nullptr;
}

// The result has two shapes: a single type, or for an overloaded name a list of types, newest
// declaration first. Callers must tell them apart.
slisp_object* lookup_type(slisp_object* object) {
  if (id_record* id = as_id(object)) {
    if (!overloadable(id->id_class) || !id->overload) return id->type;
    cons_cell* head = nullptr;
    cons_cell* tail = nullptr;
    for (id_record* e = id; e; e = e->overload) {
      cons_cell* cell = new_cons(e->type, nullptr);
      if (tail) tail->cdr = cell; else head = cell;
      tail = cell;
    }
    return head;
  }
  // Constants follow the same rule, with only enumeration literals giving a list.
  if (const_record* c = as_const(object)) {
    if (c->const_kind != CK_ENUMLIT || !c->overload) return c->type;
    cons_cell* head = nullptr;
    cons_cell* tail = nullptr;
    for (const_record* e = c; e; e = e->overload) {
      cons_cell* cell = new_cons(e->type, nullptr);
      if (tail) tail->cdr = cell; else head = cell;
      tail = cell;
    }
    return head;
  }
  return nullptr;
}

}  // namespace vh
