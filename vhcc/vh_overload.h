// Enumeration literals, encodings and overloading: character literals
// declared in enumeration types and their visibility per scope, the
// enumeration-encoding attribute, the choice among overloaded enumeration
// literals by an expected type, and the matching of function parameter
// profiles for overloaded and redeclared functions.
#pragma once

#include <string>

#include "vhcc/vh_scope.h"
#include "vhcc/vh_tree.h"

namespace vh {

// Declares the character literal of `value` (its token text's first
// character) in currentscope: a new enumeration-literal constant whose
// `overload` is the constant it hides (that slot here or in the nearest
// enclosing scope). The value's `id` word and `constant` become the constant
// (the id word read as an object, as build_enum_type's chain does) and its
// head and tail the list (constant). Returns the constant.
const_record* add_char_enumlit(yystype_record* value);

// The visible character-literal constant for the value's character, searched
// from `scope` outwards; sets the value's vtype to its type, or to NULL and
// returns NULL when no scope has one.
const_record* ref_char(scope_record* scope, yystype_record* value);

// Makes the character literals of a used package visible in currentscope:
// each set slot (codes 0..125) of the package's own scope is linked to the
// constant it hides and becomes currentscope's slot. For avl_operate over
// a scope's use tree; returns 0.
int carryover_chars_from_pkg(id_record* package);

// Applies an enumeration-encoding attribute to the type named by `type_id`:
// `encoding` is a string constant holding one word per literal. One-character
// words give a scalar (multi-valued-logic) encoding, longer words an n-bit
// vector encoding. Returns NULL.
slisp_object* process_enum_encoding(id_record* type_id, const_record* encoding);

// The scalar encoding of the literal in `literal_cell`'s car by character c
// ('0', '1', 'D', 'U', 'Z'; other characters leave it unchanged).
void update_scalar_enum_value(cons_cell* literal_cell, char c);

// A new text of `count` copies of `c` (any count).
char* make_str_of_same_char(char c, std::size_t count);

// 1 when `type` is NULL or one type record; 0 for a list of candidate types.
int single_type(slisp_object* type);

// 1 when the two types are one record, or both have the same non-null base
// and a first range type with the same left and right bounds; else 0.
int same_type(type_record* a, type_record* b);

// Chooses among the meanings of the value's first object by `expected`
// (an overloaded enumeration literal or character literal); warning 27 when
// none fits or the object is an expression. Returns `expected`.
slisp_object* resolve_overloading(type_record* expected, yystype_record* value);

// The same choice on one object: returns the chosen object and stores its
// type at `chosen_type` (left alone when nothing was chosen).
slisp_object* ya_resolve_overloading(type_record* expected, slisp_object* object,
                                     slisp_object** chosen_type);

// A new scope one level below currentscope with currentscope's pof level;
// not made current.
scope_record* build_new_pofscope();

// 1 when the formal list and declared result type match the actual list and
// result type; warning 28 and 0 when an element is an expression.
int match_param_profile(slisp_object* formals, type_record* declared_result,
                        slisp_object* actuals, type_record* result);

// The first function of `function`'s overload chain (itself first) whose
// formal parameters (pkey_formal_params) and result type match, or NULL.
// Used when a function is declared again: a match is the same function.
id_record* match_param_profile_all(id_record* function, slisp_object* formals,
                                   type_record* result);

// Non-zero when the identifier is linked to another declaration of its name.
int is_func_overloaded(const id_record* id);

// The first function of the overload chain whose formals match the actuals
// (result types not compared), or NULL.
id_record* resolve_funcid(id_record* function, slisp_object* actuals);

}  // namespace vh
