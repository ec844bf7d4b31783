// Declaring and referencing identifiers for the grammar actions.
//
// A declaration enters the name of a parser value into the current scope,
// reporting a redeclaration (error 10, warning 6 for labels), completing a
// forward declaration, or chaining an overloading enumeration literal or
// function to the earlier one through `overload`. A reference resolves a name
// from a scope outwards; an undeclared name is entered marked `undeclared`
// (error 11 at every use) so that the parse goes on. Both fill the parser
// value: `id`, `vtype`, `constant` and a one-element list in head/tail.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// Declares the value's name (its token's text) in currentscope with the
// class. Afterwards `id` is the identifier (NULL after a redeclaration
// error), `list` the identifier when a new one was entered, head/tail a
// one-element list of the new, completed or conflicting identifier.
yystype_record* declare_ident(yystype_record* value, int id_class);
// declare_ident with class enumeration literal; a resulting identifier gets
// a new enumeration-literal constant whose value word is the identifier.
yystype_record* declare_enumlitid(yystype_record* value);
// The redeclaration check of declare_ident: ok 0 after a conflict (reported),
// create 1 when a new identifier is to be entered.
void search_id_in_current_scope(yystype_record* value, int id_class, int* ok, int* create);
// Resolves the value's name seen from scope; use 1 marks it used, 2
// assigned. Returns 1 when it resolved or an error was reported, 0 when an
// identifier of a forward class was entered silently.
int refdef_ident(scope_record* scope, yystype_record* value, int use, int id_class);
// The undeclared-name handling under refdef_ident (see there).
int find_ident_declaration(scope_record* scope, yystype_record* value, int outer, int use,
                           int id_class);
// Marks each identifier along `next` declared with that type. Returns NULL.
slisp_object* declare_and_transfer_type(id_record* ids, type_record* type);
// Marks each identifier along `next` declared with that (shared) value.
// Returns NULL.
slisp_object* bind_value(id_record* ids, const_record* constant);
// The type of an identifier or constant; for an overloaded literal or
// function a new list of the candidate types in chain order; NULL for any
// other object.
slisp_object* lookup_type(slisp_object* object);

}  // namespace vh
