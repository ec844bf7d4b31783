// The grammar actions of interface lists, identifier lists of interfaces,
// subtype indications, function specifications matched against earlier
// declarations, and attribute specifications. gram_action calls
// interface_action first; it returns true when it handled the production.
#pragma once

#include "vhcc/vh_scope.h"
#include "vhcc/vh_tree.h"

namespace vh {

// Where the parser is (set by the design-unit and subprogram actions).
extern int in_entity_declaration;
extern int in_package_decl;
extern int in_component_declaration;
extern int in_proc_declaration;
extern int in_function_declaration;
extern int in_generic_clause;
extern int in_library_clause;

// Port identifiers of the components declared in a package.
extern slisp_object* portid_cellhead;
// State while a function specification with parameters names a function
// declared before: set, the line, and the scope to return to.
extern int function_redeclared;
extern int function_redeclaration_line;
extern scope_record* function_outer_scope;

// The type of a subtype-indication value: its vtype, else its name looked up
// as a type (NULL when it names none).
type_record* mark_type(yystype_record* mark);

// Runs the action of `production` when it is one of this file's (identifier
// lists outside library clauses, interface elements,
// port clauses, functions with parameters, attribute specifications); see
// gram_action for the arguments. Returns false for any other production.
bool interface_action(int production, yystype_record* value, yystype_record* top, int length);

}  // namespace vh
